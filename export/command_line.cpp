#include "export/command_line.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>

#include "export/audio_file.h"
#include "export/export_error.h"
#include "morse/synth.h"
#include "platform/basic.h"

namespace kl::exporter {
namespace {

constexpr const char* kProgram = "keylark-export";

// A number given on the command line, the whole argument; nothing otherwise.
std::optional<double> numberArgument(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

CLI::Validator speedValidator() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::optional<double> lpm = numberArgument(text);
        if (!lpm) return text + " is not a number of letters per minute";
        if (!typedSpeedAccepted(*lpm)) return text + " is out of range: give more than 22 and less than 182 letters per minute";
        return {};
      },
      "", "speed");
}

CLI::Validator hzValidator() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::optional<double> hz = numberArgument(text);
        if (!hz) return text + " is not a frequency in hertz";
        if (!noteForHz(*hz))
          return text + " Hz is out of range: the tones run from " + std::to_string(shownHz(kLowestNote)) + " Hz (note 1) to " +
                 std::to_string(shownHz(kHighestNote)) + " Hz (note 80)";
        return {};
      },
      "", "hertz");
}

CLI::Validator wholeRange(int lowest, int highest, const char* what) {
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        const std::optional<double> value = numberArgument(text);
        if (!value || *value != std::floor(*value)) return text + " is not a whole number";
        if (*value < lowest || *value > highest)
          return text + " is out of range: give " + what + " from " + std::to_string(lowest) + " to " + std::to_string(highest);
        return {};
      },
      "", what);
}

// CLI11 writes the usage line from the options; ours names -o as required.
class UsageFormatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App*, std::string) const override {
    return std::string("\nUsage: ") + kProgram + " [options] [INPUT] -o OUTPUT\n";
  }
};

[[noreturn]] void refuse(const std::string& message) { throw CLI::ValidationError(message); }

}  // namespace

std::optional<int> noteForHz(double hz) {
  if (!(hz > 0) || !std::isfinite(hz)) return std::nullopt;
  const double note = roundHalfAway(1 + 12 * std::log2(hz / 110));
  if (note < kLowestNote || note > kHighestNote) return std::nullopt;
  return static_cast<int>(note);
}

int shownHz(int note) { return shownHzForNote(note); }

std::optional<ExportRequest> parseCommandLine(int argc, const char* const* argv, int& exitCode) {
  ExportRequest request;
  std::string hzText;

  CLI::App app{"Renders text as Morse code into an audio file, with the tone and timing of the KEYLARK trainer.", kProgram};
  app.formatter(std::make_shared<UsageFormatter>());
  app.footer(
      "INPUT is a text file in CP932 or UTF-8 (kana in any form are sent in Wabun); each line is a sentence.\n"
      "OUTPUT's extension picks the format: " + supportedExtensions() + ".\n"
      "\n"
      "Examples:\n"
      "  keylark-export lesson.txt -o lesson.flac\n"
      "  echo 'CQ CQ DE JA1ZZZ' | keylark-export --lpm 60 --hz 600 -o cq.mp3\n"
      "  keylark-export --sentences MY.DAT --japanese --signals -o wabun.ogg");

  CLI::Option* input = app.add_option("INPUT", request.input, "Text file to send (standard input when absent or -)")
      ->type_name("FILE");
  app.add_option("--sentences", request.sentencesFile, "Send a sentence file instead, read as FILES > LOAD reads it")
      ->type_name("FILE")
      ->excludes(input);
  app.add_option("-o,--output", request.output, "Audio file to write (.wav, .flac, .ogg or .mp3)")->required()->type_name("OUTPUT");
  app.add_option("--lpm", request.lpm, "Speed in letters per minute (more than 22, less than 182)")
      ->check(speedValidator())
      ->default_val(100)
      ->type_name("N");
  CLI::Option* note = app.add_option("--tone-note", request.toneNote, "Tone as a note value, 1 (110 Hz) to 80; 33 is 698 Hz")
                          ->check(wholeRange(kLowestNote, kHighestNote, "a note"))
                          ->default_val(33)
                          ->type_name("N");
  app.add_option("--hz", hzText, "Tone in hertz, 110 to 10548; the nearest note is used")->check(hzValidator())->excludes(note)->type_name("F");
  bool japanese = false;
  app.add_flag("--japanese", japanese, "The JAPANESE edition: \"(\" and \")\" by their Wabun rows, Wabun signals");
  app.add_flag("--signals", request.signals, "Open each sentence with HR HR and BT (Wabun: the opening signal), close it with AR (Wabun: the closing signal)");
  app.add_option("--rate", request.sampleRate, "Sample rate in hertz, 8000 to 192000")
      ->check(wholeRange(kLowestRate, kHighestRate, "a sample rate"))
      ->default_val(48000)
      ->type_name("HZ");

  try {
    app.parse(argc, argv);
    if (!hzText.empty()) request.toneNote = *noteForHz(*numberArgument(hzText));
    request.tempo = tempoForSpeed(request.lpm);
    request.language = japanese ? 2 : 1;
    if (!request.output.empty()) {
      // The format and its sample rate are settled before any work.
      try {
        formatForPath(request.output, request.sampleRate);
      } catch (const ExportError& error) {
        refuse(error.what());
      }
    }
    if (request.toneNote > highestNote(request.sampleRate))
      refuse("a tone of " + std::to_string(shownHz(request.toneNote)) + " Hz needs a higher --rate than " +
             std::to_string(request.sampleRate) + " (the highest tone at that rate is " +
             std::to_string(shownHz(highestNote(request.sampleRate))) + " Hz)");
  } catch (const CLI::CallForHelp& help) {
    exitCode = app.exit(help);
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    std::cerr << kProgram << ": " << error.what() << "\n"
              << "Run " << kProgram << " --help for the options.\n";
    exitCode = exitBadCommand;
    return std::nullopt;
  }
  return request;
}

}  // namespace kl::exporter
