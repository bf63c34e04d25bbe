#include "export/run_export.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "export/audio_file.h"
#include "export/export_error.h"
#include "export/progress.h"
#include "export/text_input.h"
#include "export/text_notes.h"
#include "morse/synth.h"
#include "sentences/sentence_file.h"

namespace kl::exporter {
namespace {

bool isStandardInput(const std::string& path) { return path.empty() || path == "-"; }

std::string readAll(const std::string& path) {
  const bool standardInput = isStandardInput(path);
  const std::string name = standardInput ? "standard input" : path;
  if (standardInput && isatty(STDIN_FILENO))
    std::cerr << "keylark-export: reading the text from the terminal; end it with Ctrl-D\n";
  std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw ExportError("cannot read " + name + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  if (!standardInput) std::fclose(file);
  if (failed) throw ExportError("cannot read " + name + ": " + std::strerror(error));
  return bytes;
}

struct Sentences {
  std::vector<std::string> list;
  std::vector<std::string> unconvertible;  // UTF-8, characters of a text file that CP932 lacks, each once
  std::int64_t unconvertibleCount = 0;     // every occurrence
  std::vector<std::string> notes;          // what the user should know about the reading
};

Sentences sentencesOfFile(const std::string& path) {
  const SentenceFileRead read = parseSentenceFile(readAll(path), 0, 0);
  Sentences sentences{read.all, {}, 0, {}};
  switch (read.end) {
    case SentenceFileEnd::EndOfFile:
      break;
    case SentenceFileEnd::EndMarker:
      sentences.notes.push_back("the list ends at line " + std::to_string(read.endLine) +
                                " (an empty line or /E); the lines after it were not sent");
      break;
    case SentenceFileEnd::FullRange:
      sentences.notes.push_back("the reading stopped at " + std::to_string(maxSentences) +
                                " sentences of one language, as FILES > LOAD stops; the lines after them were not sent");
      break;
    case SentenceFileEnd::LineTooLong:
      throw ExportError(path + ": line " + std::to_string(read.endLine) + " is longer than " +
                        std::to_string(maxSentenceBytes) + " bytes");
  }
  return sentences;
}

Sentences sentencesOfText(const std::string& path) {
  InputText text = textFromBytes(readAll(path));
  return {std::move(text.sentences), std::move(text.unconvertible), text.unconvertibleCount, {}};
}

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

// "1 character", "2 characters".
std::string counted(std::int64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string skippedList(const std::vector<std::string>& characters) {
  std::string list;
  for (const std::string& c : characters) {
    if (!list.empty()) list += ' ';
    list += c.starts_with("U+") ? c : "\"" + c + "\"";
  }
  return list;
}

}  // namespace

int runExport(const ExportRequest& request) {
  OutputFormat format = formatForPath(request.output, request.sampleRate);
  const Sentences sentences =
      request.sentencesFile.empty() ? sentencesOfText(request.input) : sentencesOfFile(request.sentencesFile);

  const TextNotes text = notesOfText(sentences.list, {request.language, request.toneNote, request.signals});
  const bool anyMark = std::any_of(text.notes.begin(), text.notes.end(), [](const VoiceNote& n) { return n.value != 0; });
  if (!anyMark)
    throw ExportError("nothing to send: the input has no character with Morse code");

  const std::int64_t totalFrames = renderedFrames(text.notes, request.tempo, request.sampleRate);
  format = formatForLength(format, totalFrames);
  AudioFileWriter file(request.output, format, request.sampleRate);
  Progress progress = startProgress(totalFrames);
  std::int64_t framesDone = 0;
  try {
    renderNotesTo(text.notes, request.tempo, request.sampleRate, 255, [&](const float* samples, int frames) {
      file.write(samples, static_cast<std::size_t>(frames));
      framesDone += frames;
      updateProgress(progress, framesDone, static_cast<double>(framesDone) / request.sampleRate);
    });
    file.commit();
  } catch (...) {
    endProgress(progress);  // the message starts on a clean line
    throw;
  }
  endProgress(progress);

  const double seconds = static_cast<double>(framesDone) / request.sampleRate;
  std::cout << request.output << ": " << format.name << ", " << request.sampleRate << " Hz, " << clockText(seconds)
            << " (" << secondsText(seconds) << " s)\n"
            << counted(text.characters, "character") << " at " << request.lpm << " letters per minute (tempo " << request.tempo
            << "), tone " << shownHz(request.toneNote) << " Hz (note " << request.toneNote << ")"
            << (request.language == 2 ? ", JAPANESE" : "") << (request.signals ? ", with opening and closing signals" : "")
            << "\n";
  if (text.skippedCount > 0)
    std::cout << "skipped " << counted(text.skippedCount, "character") << " without Morse code: " << skippedList(text.skipped)
              << "\n";
  if (!sentences.unconvertible.empty())
    std::cout << "skipped " << counted(sentences.unconvertibleCount, "character")
              << " that code page 932 lacks: "
              << skippedList(sentences.unconvertible) << "\n";
  for (const std::string& note : sentences.notes) std::cout << "note: " << note << "\n";
  return exitDone;
}

}  // namespace kl::exporter
