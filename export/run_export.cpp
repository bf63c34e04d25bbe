// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/run_export.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <random>

#include "export/audio_file.h"
#include "export/export_error.h"
#include "export/input_file.h"
#include "export/output_file.h"
#include "export/progress.h"
#include "export/random_text.h"
#include "export/sentence_list.h"
#include "export/text_input.h"
#include "export/text_notes.h"
#include "morse/synth.h"
#include "runtime/text.h"
#include "sentences/text_check.h"

namespace kl::exporter {
namespace {

// The conditions asked for, as the summary names them; "" for none.
std::string conditionsSummary(const Conditions& c, int tempo) {
  std::string out;
  auto add = [&out](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
  if (farnsworthGapRatio(tempo, c.effectiveLpm) != 1) add("effective " + std::to_string(c.effectiveLpm) + " letters per minute");
  if (c.wordSpaceUnits > 0) add("word space +" + std::to_string(c.wordSpaceUnits) + " units");
  if (c.riseMs != Conditions{}.riseMs) add("rise " + std::to_string(c.riseMs) + " ms");
  if (c.noise) add("SNR " + std::to_string(c.snrDb) + " dB in 500 Hz");
  if (c.qsbDepthDb > 0) add("fading " + std::to_string(c.qsbDepthDb) + " dB every " + std::to_string(c.qsbPeriodS) + " s or so");
  if (c.qrmStations > 0) add(std::to_string(c.qrmStations) + (c.qrmStations == 1 ? " other station" : " other stations"));
  if (c.qrnPerMinute > 0)
    add(std::to_string(c.qrnPerMinute) + " crashes a minute at " + std::to_string(c.qrnStrengthDb) + " dB");
  if (bandOn(c)) add("filter " + std::to_string(c.filterHz) + " Hz");
  return out;
}

// --- the text, as many times as it is read ---------------------------------------

// The text to send: a text file read as a stream, a sentence file's list, or
// random groups.
// Each reading makes a fresh stream of notes from the start.
class Text {
 public:
  explicit Text(const ExportRequest& request, const GroupsRequest& groups)
      : framing_{request.language, request.toneNote, request.signals, request.tempo, request.conditions},
        drill_(request.drill),
        seed_(groups.seed),
        leadInSeconds_(static_cast<double>(leadInFrames(request.sampleRate, riseSecondsOf(request.conditions))) /
                       request.sampleRate) {
    if (drill_.style != DrillStyle::Plain)
      framing_.pauseUnits = std::max(1.0, drill_.pauseSeconds / unitSeconds(request.tempo));
    if (drill_.style == DrillStyle::Callsigns) {
      // Calls are sent in the international code, Japanese calls too, as
      // they are on the air.
      callsLanguage_ = request.language;
      framing_.language = 1;
      name_ = "calls";
      return;
    }
    if (groups.on) {
      random_ = std::make_unique<RandomText>(groups, request.tempo, request.language);
      name_ = "random groups";
      return;
    }
    if (!request.sentencesFile.empty()) {
      sentences_ = sentencesOfFile(request.sentencesFile);
      name_ = request.sentencesFile;
      // No text to LOAD is none to send either: the list tallied as LOAD
      // tallies it, so that a file is a text to both or to neither.
      TextTally tally;
      for (const std::string& sentence : sentences_.list) tallyCp932(sentence, tally);
      if (!isText(tally)) throw ExportError(name_ + " is not a text file: " + notTextShare(tally));
      return;
    }
    input_ = std::make_unique<InputFile>(request.input);
    name_ = input_->name();
    TextScan scan;
    char block[65536];
    for (std::size_t got = 0; (got = input_->read(block, sizeof block)) > 0;) {
      scan.add(std::string_view(block, got));
      if (scan.firstNul() >= 0)
        throw ExportError(name_ + " is not a text file: it holds NUL bytes (the first at byte " +
                          std::to_string(scan.firstNul()) +
                          "); a UTF-16 text must be saved as UTF-8 or code page 932 first");
    }
    scan.finish();
    utf8_ = scan.utf8();
  }

  const std::string& name() const { return name_; }
  const std::vector<std::string>& notes() const { return sentences_.notes; }
  const Unconvertible& unconvertible() const { return reader_ ? reader_->unconvertible() : sentences_.unconvertible; }
  // The random groups, when the text is random groups.
  const RandomText* random() const { return random_.get(); }

  // The drill's pieces and key, for a style other than plain.
  DrillPieces* drill() { return drillPieces_.get(); }

  // A new stream of the text's notes, from its start.
  NoteStream& read() {
    NoteStream::NextPiece pieces;
    if (drill_.style == DrillStyle::Callsigns) {
      // No text: the calls are the drill's own.
    } else if (random_) {
      random_->restart();
      pieces = [this](TextPiece& piece) { return random_->next(piece, stream_->counts().units); };
    } else if (input_) {
      input_->rewind();
      reader_ = std::make_unique<TextReader>(
          [this](char* buffer, std::size_t size) { return input_->read(buffer, size); }, utf8_);
      pieces = [this](TextPiece& piece) { return reader_->next(piece); };
    } else {
      next_ = 0;
      pieces = [this](TextPiece& piece) {
        if (next_ == sentences_.list.size()) return false;
        piece = {sentences_.list[next_++], true, true};
        return true;
      };
    }
    if (drill_.style == DrillStyle::Plain) {
      stream_ = std::make_unique<NoteStream>(std::move(pieces), framing_);
      return *stream_;
    }
    drillPieces_ = drill_.style == DrillStyle::Callsigns
                       ? std::make_unique<DrillPieces>(drill_, callsLanguage_, seed_)
                       : std::make_unique<DrillPieces>(std::move(pieces), drill_, framing_.language);
    stream_ = std::make_unique<NoteStream>([this](TextPiece& piece) { return drillPieces_->next(piece); }, framing_);
    // Where the render starts a note: its lead-in, then every note before
    // it at its length.
    stream_->watchSentences([this](double units) {
      drillPieces_->started(leadInSeconds_ + units * unitSeconds(framing_.tempo));
    });
    return *stream_;
  }

 private:
  Framing framing_;
  std::string name_;
  SentenceList sentences_;
  std::size_t next_ = 0;
  std::unique_ptr<InputFile> input_;
  bool utf8_ = false;
  std::unique_ptr<TextReader> reader_;
  std::unique_ptr<NoteStream> stream_;
  std::unique_ptr<RandomText> random_;
  DrillRequest drill_;
  std::uint64_t seed_;
  double leadInSeconds_;  // [s]
  int callsLanguage_ = 1;
  std::unique_ptr<DrillPieces> drillPieces_;
};

// --- what the user reads ---------------------------------------------------------

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

// "812 bytes", "288 kB", "1.23 MB", "45.6 GB".
std::string bytesText(std::int64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " bytes";
  const char* units[] = {"kB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(bytes) / 1000;
  int unit = 0;
  while (value >= 999.5 && unit < 4) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 9.995 ? "%.2f %s" : value < 99.95 ? "%.1f %s" : "%.0f %s", value, units[unit]);
  return text;
}

// The letters per minute that a tempo sends (tempo x 5 / 7), to a tenth:
// "100", "180.7".
std::string speedText(int tempo) {
  if (tempo * 5 % 7 == 0) return std::to_string(tempo * 5 / 7);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", tempo * 5.0 / 7.0);
  return text;
}

// "1 character", "2 characters".
std::string counted(std::int64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The characters, each once; a long list is cut short.
std::string skippedList(const std::vector<std::string>& characters) {
  constexpr size_t kShown = 20;
  std::string list;
  for (size_t i = 0; i < characters.size() && i < kShown; ++i) {
    if (!list.empty()) list += ' ';
    list += characters[i].starts_with("U+") ? characters[i] : "\"" + characters[i] + "\"";
  }
  if (characters.size() > kShown) list += " and " + std::to_string(characters.size() - kShown) + " more";
  return list;
}

// A text that is mostly characters without Morse code is not a text to
// send; nor is a file with more than a trace of control characters or of
// bytes that are no character (random bytes, a binary file), whatever share
// of its bytes happen to look like letters.
void refuseGarbage(const std::string& name, const TextCounts& counts, const Unconvertible& unconvertible) {
  if (counts.letters == 0) throw ExportError("nothing to send: the input has no character with Morse code");
  const std::int64_t without = counts.skippedCount + unconvertible.count;
  const std::int64_t all = without + counts.letters;  // spaces left out
  const std::int64_t notText = counts.controls + unconvertible.invalid;
  auto share = [all](std::int64_t part) { return std::to_string(part) + " of its " + std::to_string(all) + " characters (" +
                                                 std::to_string(part * 100 / all) + "%)"; };
  const TextTally tally{all, notText};
  if (!isText(tally)) throw ExportError(name + " is not a text file: " + notTextShare(tally));
  if (without > counts.letters) throw ExportError(name + " is not a text to send: " + share(without) + " have no Morse code");
}

}  // namespace

int runExport(const ExportRequest& request) {
  // A file size limit (ulimit -f) is a failed write like a full disk: the
  // export says so and leaves the old files, instead of dying of SIGXFSZ.
  std::signal(SIGXFSZ, SIG_IGN);
  OutputFormat format = formatForPath(request.output, request.sampleRate);
  const OutputTarget target = outputTarget(request.output);
  GroupsRequest groups = request.groups;
  const bool band = bandOn(request.conditions);
  const DrillStyle style = request.drill.style;
  if ((groups.on || band || style == DrillStyle::Callsigns) && !request.seedGiven)
    groups.seed = (std::uint64_t{std::random_device{}()} << 32) | std::random_device{}();
  const bool withAnswers = (groups.on || style != DrillStyle::Plain) && !groups.answers.empty();
  const OutputTarget answersTarget = withAnswers ? outputTarget(groups.answers) : OutputTarget{};
  if (withAnswers && sameFile(target, answersTarget))
    throw ExportError("--answers " + groups.answers + " is the same file as the output " + request.output, exitBadCommand);
  Text text(request, groups);

  // A first reading measures the text, so that nothing is written for a
  // text that cannot be sent or an output that cannot fit.
  NoteStream& measuring = text.read();
  const std::int64_t totalFrames = renderedFrames(std::ref(measuring), request.tempo, request.sampleRate, request.conditions);
  refuseGarbage(text.name(), measuring.counts(), text.unconvertible());

  format = formatForLength(format, totalFrames);
  const std::int64_t bytes = forecastBytes(format, totalFrames, request.sampleRate);
  const std::int64_t free = freeBytes(target.folder, request.output);
  const bool exact = format.name == "WAV" || format.name.starts_with("RF64");  // the size of PCM is known
  const std::string size = (exact ? "" : "about ") + bytesText(bytes);
  if (bytes > free)
    throw ExportError("cannot write " + request.output + ": it would take " + size + " and its folder has only " +
                      bytesText(free) + " free");
  const double seconds = static_cast<double>(totalFrames) / request.sampleRate;
  std::cout << request.output << ": " << format.name << ", " << request.sampleRate << " Hz, " << clockText(seconds) << " ("
            << secondsText(seconds) << " s), " << size << std::endl;

  clearOrphans(target.folder);
  if (withAnswers) clearOrphans(answersTarget.folder);
  NoteStream& sending = text.read();
  AudioFileWriter audio(target, request.output, format, request.sampleRate);
  Progress progress = startProgress(totalFrames);
  std::int64_t framesDone = 0;
  try {
    // A drill's key is written as the render reaches each item, a block at
    // a time, so that a long text's key is never held whole.
    std::optional<NewFile> answers;
    std::string keyBlock;
    if (withAnswers && text.drill()) {
      answers.emplace(answersTarget, groups.answers);
      text.drill()->keyTo([&](const std::string& line) {
        keyBlock += line;
        if (keyBlock.size() < 65536) return;
        answers->write(keyBlock);
        keyBlock.clear();
      });
    }
    renderNotesTo(std::ref(sending), request.tempo, request.sampleRate, 255, request.conditions, groups.seed,
                  [&](const float* samples, int frames) {
      audio.write(samples, static_cast<std::size_t>(frames));
      framesDone += frames;
      updateProgress(progress, framesDone, static_cast<double>(framesDone) / request.sampleRate);
    });
    audio.finish();
    // The answers are written whole before either file takes its place:
    // the audio and its answers are replaced together or not at all.
    if (withAnswers) {
      if (!answers) {
        answers.emplace(answersTarget, groups.answers);
        answers->write(text.random()->shown());
      }
      answers->write(keyBlock);
      answers->finish();
    }
    std::vector<NewFile*> files{&audio.file()};
    if (answers) files.push_back(&*answers);
    replaceTogether(files);
  } catch (...) {
    endProgress(progress);  // the message starts on a clean line
    throw;
  }
  endProgress(progress);

  const TextCounts& counts = sending.counts();
  std::cout << counted(counts.characters, "character") << " at " << speedText(request.tempo)
            << " letters per minute (tempo " << request.tempo << "), tone " << shownHz(request.toneNote) << " Hz (note "
            << request.toneNote << ")" << (request.language == 2 && style != DrillStyle::Callsigns ? ", JAPANESE" : "")
            << (request.signals ? ", with opening and closing signals" : "") << "\n";
  if (const std::string shown = conditionsSummary(request.conditions, request.tempo); !shown.empty())
    std::cout << "conditions: " << shown
              << (band && !text.random() && style != DrillStyle::Callsigns ? ", seed " + std::to_string(groups.seed) : "")
              << "\n";
  if (const RandomText* random = text.random()) {
    std::cout << "random groups: " << counted(random->builds(), "build") << ", ratio " << groups.lettersRatio << ","
              << groups.numbersRatio << "," << groups.symbolsRatio << ", space "
              << (groups.spacing == 10 ? std::string("random") : std::to_string(static_cast<int>(groups.spacing)));
    if (!groups.cram.empty()) std::cout << ", cram " << utf8FromCp932(groups.cram);
    std::cout << ", seed " << groups.seed << "\n";
    if (!groups.answers.empty() && style == DrillStyle::Plain) std::cout << "the text sent is in " << groups.answers << "\n";
  }
  if (const DrillPieces* drill = text.drill()) {
    char pause[32];
    std::snprintf(pause, sizeof pause, "%g", request.drill.pauseSeconds);
    if (style == DrillStyle::Callsigns)
      std::cout << "callsigns: " << counted(drill->items(), request.language == 2 ? "Japanese call" : "call")
                << ", a pause of " << pause << " s after each, seed " << groups.seed << "\n";
    else
      std::cout << "repeat: " << counted(drill->items(), "item") << ", each sounded twice, a pause of " << pause
                << " s after each sounding\n";
    if (!groups.answers.empty()) std::cout << "the answer key is in " << groups.answers << "\n";
  }
  if (counts.skippedCount > 0)
    std::cout << "skipped " << counted(counts.skippedCount, "character") << " without Morse code: "
              << skippedList(counts.skipped) << "\n";
  const Unconvertible& unconvertible = text.unconvertible();
  if (unconvertible.count > 0)
    std::cout << "skipped " << counted(unconvertible.count, "character") << " that code page 932 lacks: "
              << skippedList(unconvertible.characters) << "\n";
  for (const std::string& note : text.notes()) std::cout << "note: " << note << "\n";
  return exitDone;
}

}  // namespace kl::exporter
