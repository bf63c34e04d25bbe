// Writing the rendered samples to an audio file through libsndfile.
//
// The file is written under a temporary name in the output's own folder and
// renamed to the output's name only once it is complete, so a failed or
// interrupted export never leaves a partial file behind (an existing file of
// that name stays as it was until the new one replaces it whole).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace kl::exporter {

struct OutputFormat {
  int sndfileFormat = 0;  // SF_FORMAT_* major and subtype
  std::string name;       // "WAV", "FLAC", "Ogg Vorbis", "MP3"
};

// The format that the output's extension asks for (.wav, .flac, .ogg, .mp3,
// any case). Throws ExportError for an extension without a format, or a
// format this machine's libsndfile cannot write.
OutputFormat formatForPath(const std::string& path, int sampleRate);

// The format for a file of `frames`: a WAV too long for WAV's 32-bit sizes
// becomes RF64, the 64-bit WAV; every other format stays as it is.
OutputFormat formatForLength(const OutputFormat& format, std::int64_t frames);

// The extensions accepted, for messages and help: ".wav, .flac, .ogg" and
// ".mp3" when the installed libsndfile writes MP3.
std::string supportedExtensions();

// About how many bytes a file of `frames` takes: exact for WAV, from the
// rates this tool's Morse audio measures at for the compressed formats
// (rounded up, so that a forecast errs on the large side).
std::int64_t forecastBytes(const OutputFormat& format, std::int64_t frames, int sampleRate);

// Where an output named `path` is written: a symbolic link is followed to
// the file it names (which may not exist yet).
struct OutputTarget {
  std::string path;       // the file that will be replaced or made
  std::string folder;     // its folder
  bool exists = false;    // a file of that name is there now
  unsigned mode = 0;      // permissions the new file gets: the existing file's, else the usual ones
};
// Throws ExportError when the output cannot be a file there (a folder of
// that name, no such folder).
OutputTarget outputTarget(const std::string& path);

// Bytes free for an ordinary user in `folder`; throws ExportError.
std::int64_t freeBytes(const std::string& folder, const std::string& output);

class AudioFileWriter {
 public:
  // Creates the temporary file beside the target; throws ExportError.
  AudioFileWriter(const OutputTarget& target, const std::string& shownPath, const OutputFormat& format, int sampleRate);
  ~AudioFileWriter();  // removes the temporary file unless committed
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  // Appends mono samples in [-1, 1]; throws ExportError.
  void write(const float* samples, std::size_t frames);
  // Finishes the file and gives it the output's name; throws ExportError.
  void commit();

 private:
  void discard();

  std::string path_;       // the file written
  std::string shownPath_;  // the output as the user named it, for messages
  std::string temporaryPath_;
  int fd_ = -1;
  SNDFILE* file_ = nullptr;
  bool committed_ = false;
};

}  // namespace kl::exporter
