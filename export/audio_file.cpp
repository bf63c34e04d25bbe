#include "export/audio_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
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

bool canWrite(int sndfileFormat, int sampleRate) {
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

// The temporary file being written, removed if a signal ends the program.
// A fixed buffer: the handler may only touch what is async-signal-safe.
char pendingPath[4096];

void removePendingAndDie(int signalNumber) {
  if (pendingPath[0] != '\0') unlink(pendingPath);
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void watchPending(const std::string& path) {
  if (path.size() >= sizeof pendingPath) return;
  std::memcpy(pendingPath, path.c_str(), path.size() + 1);
  struct sigaction action {};
  action.sa_handler = removePendingAndDie;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

void forgetPending() { pendingPath[0] = '\0'; }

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

OutputFormat formatForPath(const std::string& path, int sampleRate) {
  const std::string extension = lowerExtension(path);
  for (const Extension& e : kExtensions) {
    if (extension != e.extension) continue;
    if (!canWrite(e.sndfileFormat, sampleRate))
      throw ExportError(std::string("cannot write ") + e.name + " at " + std::to_string(sampleRate) +
                        " Hz with this machine's libsndfile (" + sf_version_string() + "); use one of " +
                        supportedExtensions());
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

AudioFileWriter::AudioFileWriter(const std::string& path, const OutputFormat& format, int sampleRate) : path_(path) {
  const std::filesystem::path output(path);
  const std::filesystem::path folder = output.has_parent_path() ? output.parent_path() : std::filesystem::path(".");
  std::string pattern = (folder / ("." + output.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw ExportError("cannot write " + path + ": " + std::strerror(errno));
  temporaryPath_ = pattern;
  watchPending(temporaryPath_);
  // mkstemp makes the file private; the output gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);

  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  info.format = format.sndfileFormat;
  fd_ = fd;
  // The descriptor stays ours (closed in commit or discard), whatever libsndfile does.
  file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (file_ == nullptr) {
    const std::string reason = sf_strerror(nullptr);
    discard();
    throw ExportError("cannot write " + path + ": " + reason);
  }
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioFileWriter::~AudioFileWriter() {
  if (!committed_) discard();
}

void AudioFileWriter::write(const float* samples, std::size_t frames) {
  if (frames == 0) return;
  const sf_count_t written = sf_writef_float(file_, samples, static_cast<sf_count_t>(frames));
  if (written != static_cast<sf_count_t>(frames)) throw ExportError("cannot write " + path_ + ": " + sf_strerror(file_));
}

void AudioFileWriter::commit() {
  const int closed = sf_close(file_);
  file_ = nullptr;
  if (closed != 0) throw ExportError("cannot write " + path_ + ": " + sf_error_number(closed));
  const int descriptor = fd_;
  fd_ = -1;
  if (fsync(descriptor) != 0 || close(descriptor) != 0)
    throw ExportError("cannot write " + path_ + ": " + std::strerror(errno));
  if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0)
    throw ExportError("cannot write " + path_ + ": " + std::strerror(errno));
  committed_ = true;
  forgetPending();
}

void AudioFileWriter::discard() {
  if (file_ != nullptr) sf_close(file_);
  file_ = nullptr;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
  forgetPending();
}

}  // namespace kl::exporter
