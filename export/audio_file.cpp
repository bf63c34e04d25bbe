// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/audio_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "export/export_error.h"

namespace kl::exporter {
namespace {

struct Extension {
  const char* extension;
  int sndfileFormat;
  const char* name;
};

constexpr Extension kExtensions[] = {
    {".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAV"},
    {".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "FLAC"},
    {".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis"},
    {".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "MP3"},
};

// MPEG audio carries only these sample rates (MPEG-1, 2 and 2.5), which
// libsndfile's format check does not know; it fails only once the file is
// being written.
constexpr int kMpegRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};  // [Hz]

bool canWrite(int sndfileFormat, int sampleRate) {
  if ((sndfileFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG &&
      std::find(std::begin(kMpegRates), std::end(kMpegRates), sampleRate) == std::end(kMpegRates))
    return false;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  info.format = sndfileFormat;
  return sf_format_check(&info) == SF_TRUE;
}

std::string lowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

std::string supportedExtensions() {
  std::string list;
  for (const Extension& e : kExtensions) {
    if (!canWrite(e.sndfileFormat, 48000)) continue;
    if (!list.empty()) list += ", ";
    list += e.extension;
  }
  return list;
}

namespace {

// The usual sample rates this machine's libsndfile writes in a format.
std::string ratesFor(int sndfileFormat) {
  std::string list;
  for (int rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000, 176400, 192000}) {
    if (!canWrite(sndfileFormat, rate)) continue;
    if (!list.empty()) list += ", ";
    list += std::to_string(rate);
  }
  return list;
}

}  // namespace

OutputFormat formatForPath(const std::string& path, int sampleRate) {
  const std::string extension = lowerExtension(path);
  for (const Extension& e : kExtensions) {
    if (extension != e.extension) continue;
    if (!canWrite(e.sndfileFormat, sampleRate)) {
      const std::string rates = ratesFor(e.sndfileFormat);
      if (!rates.empty())
        throw ExportError(std::string(e.name) + " cannot carry a sample rate of " + std::to_string(sampleRate) +
                              " Hz; give --rate " + rates,
                          exitBadCommand);
      throw ExportError(std::string("cannot write ") + e.name + " with this machine's libsndfile (" +
                            sf_version_string() + "); use one of " + supportedExtensions(),
                        exitBadCommand);
    }
    return {e.sndfileFormat, e.name};
  }
  throw ExportError("the output's extension does not name an audio format: " + path + " (use one of " +
                        supportedExtensions() + ")",
                    exitBadCommand);
}

OutputFormat formatForLength(const OutputFormat& format, std::int64_t frames) {
  // A WAV file counts its bytes in 32 bits; 16-bit mono, with room for the header.
  constexpr std::int64_t kLargestWavFrames = (0xFFFFFFFFLL - 1024) / 2;
  if ((format.sndfileFormat & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || frames <= kLargestWavFrames) return format;
  return {SF_FORMAT_RF64 | SF_FORMAT_PCM_16, "RF64 (WAV beyond 4 GB)"};
}

std::int64_t forecastBytes(const OutputFormat& format, std::int64_t frames, int sampleRate) {
  const std::int64_t pcm = 2 * frames;  // 16-bit mono
  const double seconds = static_cast<double>(frames) / sampleRate;
  switch (format.sndfileFormat & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV: return 44 + pcm;
    case SF_FORMAT_RF64: return 80 + pcm;
    // Measured on Morse text: FLAC 14 % (48 kHz) to 26 % (8 kHz) of the
    // samples, Vorbis 1.7 kB/s, MP3 4.3 kB/s at its default rates.
    case SF_FORMAT_FLAC: return 4096 + pcm * 3 / 10;
    case SF_FORMAT_OGG: return 4096 + std::min(pcm, static_cast<std::int64_t>(seconds * 2500));
    default: return 4096 + std::min(pcm, static_cast<std::int64_t>(seconds * 5000));
  }
}

namespace {

// libsndfile's file operations on the sink's descriptor.
using Sink = AudioFileWriter::Sink;

sf_count_t sinkLength(void* data) {
  struct stat status {};
  return fstat(static_cast<Sink*>(data)->fd, &status) == 0 ? status.st_size : -1;
}

sf_count_t sinkSeek(sf_count_t offset, int whence, void* data) { return lseek(static_cast<Sink*>(data)->fd, offset, whence); }

sf_count_t sinkRead(void* buffer, sf_count_t count, void* data) {
  auto* sink = static_cast<Sink*>(data);
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(sink->fd, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

sf_count_t sinkWrite(const void* buffer, sf_count_t count, void* data) {
  auto* sink = static_cast<Sink*>(data);
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(sink->fd, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (sink->error == 0) sink->error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += n;
  }
  return done;
}

sf_count_t sinkTell(void* data) { return lseek(static_cast<Sink*>(data)->fd, 0, SEEK_CUR); }

}  // namespace

AudioFileWriter::AudioFileWriter(const OutputTarget& target, const std::string& shownPath, const OutputFormat& format,
                                 int sampleRate)
    : file_(target, shownPath) {
  sink_.fd = file_.descriptor();
  SF_VIRTUAL_IO io{sinkLength, sinkSeek, sinkRead, sinkWrite, sinkTell};
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  info.format = format.sndfileFormat;
  sound_ = sf_open_virtual(&io, SFM_WRITE, &info, &sink_);
  if (sound_ == nullptr) failed(sf_strerror(nullptr));
  sf_command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioFileWriter::~AudioFileWriter() {
  if (sound_ != nullptr) sf_close(sound_);
}

void AudioFileWriter::failed(const std::string& reason) {
  if (sink_.error != 0) cannotWrite(file_.shownPath(), sink_.error);
  throw ExportError("cannot write " + file_.shownPath() + ": " + reason);
}

void AudioFileWriter::write(const float* samples, std::size_t frames) {
  if (frames == 0) return;
  const sf_count_t written = sf_writef_float(sound_, samples, static_cast<sf_count_t>(frames));
  if (written != static_cast<sf_count_t>(frames) || sink_.error != 0) failed(sf_strerror(sound_));
}

void AudioFileWriter::finish() {
  // The encoder's last frames and the header's sizes are written here.
  const int closed = sf_close(sound_);
  sound_ = nullptr;
  if (closed != 0 || sink_.error != 0) failed(sf_error_number(closed));
  file_.finish();
}

}  // namespace kl::exporter
