// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the rendered samples to an audio file through libsndfile.
//
// The file is made as a NewFile (export/output_file.h): it takes the
// output's name only once it is complete, so a failed or interrupted export
// never leaves a partial file behind (an existing file of that name stays as
// it was until the new one replaces it whole).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "export/output_file.h"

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

class AudioFileWriter {
 public:
  // Starts a new file for `target`; throws ExportError.
  AudioFileWriter(const OutputTarget& target, const std::string& shownPath, const OutputFormat& format, int sampleRate);
  ~AudioFileWriter();
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  // Appends mono samples in [-1, 1]; throws ExportError.
  void write(const float* samples, std::size_t frames);
  // Ends the audio and puts the file on the disk; throws ExportError. Then
  // file() takes the target's place (replaceTogether).
  void finish();
  NewFile& file() { return file_; }

  // What libsndfile writes goes through here, so that every failed write is
  // seen, whatever a format's encoder makes of it.
  struct Sink {
    int fd = -1;
    int error = 0;  // the first write that failed, as errno
  };

 private:
  [[noreturn]] void failed(const std::string& reason);

  NewFile file_;
  Sink sink_;
  SNDFILE* sound_ = nullptr;
};

}  // namespace kl::exporter
