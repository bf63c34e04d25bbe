#include "export/audio_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
  // Every signal whose default is to end the program.
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXFSZ, SIGXCPU,
                           SIGVTALRM, SIGPROF})
    sigaction(signalNumber, &action, nullptr);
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

namespace {

[[noreturn]] void cannotWrite(const std::string& path, int error) {
  throw ExportError("cannot write " + path + ": " + std::strerror(error));
}

// The temporary name beside `target`: ".NAME.XXXXXX", or a shorter one when
// that would be longer than the folder allows a name to be.
std::string temporaryPattern(const std::filesystem::path& folder, const std::string& name) {
  long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  const std::string own = "." + name + ".XXXXXX";
  return (folder / (static_cast<long>(own.size()) <= longest ? own : std::string(".keylark-export.XXXXXX"))).string();
}

}  // namespace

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

OutputTarget outputTarget(const std::string& path) {
  std::filesystem::path target(path);
  // Follow symbolic links as the kernel would, but to the end: the new file
  // replaces the one the link names, and the link stays.
  for (int hops = 0;; ++hops) {
    struct stat link {};
    if (lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    if (hops == 40) cannotWrite(path, ELOOP);
    char named[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), named, sizeof named - 1);
    if (length < 0) cannotWrite(path, errno);
    const std::filesystem::path next(std::string(named, static_cast<size_t>(length)));
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  OutputTarget result;
  result.path = target.string();
  result.folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  struct stat existing {};
  if (stat(result.path.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) cannotWrite(path, EISDIR);
    result.exists = true;
    result.mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    result.mode = 0666 & ~mask;
  }
  struct stat folder {};
  if (stat(result.folder.c_str(), &folder) != 0) cannotWrite(path, errno);
  if (!S_ISDIR(folder.st_mode)) cannotWrite(path, ENOTDIR);
  return result;
}

std::int64_t freeBytes(const std::string& folder, const std::string& output) {
  struct statvfs space {};
  if (statvfs(folder.c_str(), &space) != 0) cannotWrite(output, errno);
  return static_cast<std::int64_t>(space.f_bavail) * static_cast<std::int64_t>(space.f_frsize);
}

AudioFileWriter::AudioFileWriter(const OutputTarget& target, const std::string& shownPath, const OutputFormat& format,
                                 int sampleRate)
    : path_(target.path), shownPath_(shownPath) {
  const std::filesystem::path output(target.path);
  std::string pattern = temporaryPattern(target.folder, output.filename().string());
  const int fd = mkstemp(pattern.data());
  if (fd < 0) cannotWrite(shownPath_, errno);
  temporaryPath_ = pattern;
  watchPending(temporaryPath_);
  // mkstemp makes the file private; the output keeps the permissions of the
  // file it replaces, or gets the usual ones.
  fchmod(fd, static_cast<mode_t>(target.mode));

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
    throw ExportError("cannot write " + shownPath_ + ": " + reason);
  }
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioFileWriter::~AudioFileWriter() {
  if (!committed_) discard();
}

void AudioFileWriter::write(const float* samples, std::size_t frames) {
  if (frames == 0) return;
  const sf_count_t written = sf_writef_float(file_, samples, static_cast<sf_count_t>(frames));
  if (written != static_cast<sf_count_t>(frames)) throw ExportError("cannot write " + shownPath_ + ": " + sf_strerror(file_));
}

void AudioFileWriter::commit() {
  const int closed = sf_close(file_);
  file_ = nullptr;
  if (closed != 0) throw ExportError("cannot write " + shownPath_ + ": " + sf_error_number(closed));
  const int descriptor = fd_;
  fd_ = -1;
  if (fsync(descriptor) != 0 || close(descriptor) != 0) cannotWrite(shownPath_, errno);
  if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) cannotWrite(shownPath_, errno);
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
