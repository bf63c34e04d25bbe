// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "export/audio_file.h"
#include "export/export_error.h"
#include "export/text_input.h"
#include "export/text_notes.h"
#include "lessons/pools.h"
#include "morse/condition_fields.h"
#include "morse/synth.h"
#include "runtime/basic.h"
#include "runtime/text.h"

namespace kl::exporter {
namespace {

constexpr const char* kProgram = "keylark-export";

[[noreturn]] void refuse(const std::string& message) { throw CLI::ValidationError(message); }

// A decimal number given on the command line, the whole argument: digits
// with at most one point, as the speed box reads a number (no sign, no
// exponent, no hexadecimal); nothing otherwise.
std::optional<double> numberArgument(const std::string& text) {
  const std::size_t point = text.find('.');
  const bool digitsOnly = text.find_first_not_of("0123456789.") == std::string::npos;
  if (!digitsOnly || text.find_first_of("0123456789") == std::string::npos ||
      (point != std::string::npos && text.find('.', point + 1) != std::string::npos))
    return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A typed speed is rounded to a tempo, and only the tempos that the speed
// box shows again as more than 22 and less than 182 letters per minute (23 to
// 181) are taken: slowestTempo to fastestTempo.
CLI::Validator speedValidator() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::optional<double> lpm = numberArgument(text);
        if (!lpm) return text + " is not a number of letters per minute";
        if (!typedSpeedAccepted(*lpm) || tempoForSpeed(*lpm) < slowestTempo || tempoForSpeed(*lpm) > fastestTempo)
          return text + " is out of range: give 22.5 to 181.78 letters per minute (what the speed box sends as 23 to 181)";
        return {};
      },
      "", "speed");
}

// RND's seed: a whole number that fits 64 bits, never folded into them.
CLI::Validator seedValidator() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        std::uint64_t seed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return text + " is not a whole number";
        if (error == std::errc::result_out_of_range || end != text.data() + text.size())
          return text + " is out of range: give a whole number from 0 to 18446744073709551615";
        return {};
      },
      "", "seed");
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

// A whole number within a range; one that may fall below zero (an SNR, a
// crash's strength) takes a leading "-".
CLI::Validator wholeRange(int lowest, int highest, const char* what) {
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        const bool negative = lowest < 0 && text.starts_with('-');
        std::optional<double> value = numberArgument(negative ? text.substr(1) : text);
        if (value && negative) value = -*value;
        if (!value || *value != std::floor(*value)) return text + " is not a whole number";
        if (*value < lowest || *value > highest)
          return text + " is out of range: give " + what + " from " + std::to_string(lowest) + " to " + std::to_string(highest);
        return {};
      },
      "", what);
}

// "L,N,S": the three RATIO weights, 0 to 10 each.
CLI::Validator ratioValidator() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        int weights[3];
        char end = 0;
        if (std::sscanf(text.c_str(), "%d,%d,%d%c", &weights[0], &weights[1], &weights[2], &end) != 3 ||
            text.find_first_not_of("0123456789,") != std::string::npos)
          return text + " is not three weights L,N,S (letters, numbers, symbols)";
        for (int weight : weights)
          if (weight < 0 || weight > 10) return text + " is out of range: give each weight from 0 to 10";
        return {};
      },
      "", "ratio");
}

// The cram letters as the cram lesson takes them from the keys: a space and
// a repeated letter dropped, at most 20, in ENGLISH the codes 33 to 160, in
// JAPANESE the kana, the digits and the Japanese signs; in either only the
// characters that sound.
std::string cramLetters(const std::string& utf8, int language) {
  Unconvertible unconvertible;
  const std::string folded = cp932OfUtf8Text(isUtf8(utf8) ? utf8 : utf8FromCp932(utf8), unconvertible);
  if (!unconvertible.characters.empty())
    refuse("--cram: \"" + unconvertible.characters.front() + "\" is not a character the cram lesson takes");
  const char* edition = language == 2 ? "JAPANESE" : "ENGLISH";
  std::string letters;
  for (std::string_view c : cp932Characters(folded)) {
    if (c == " " || letters.find(c) != std::string::npos) continue;
    const std::string character(c);
    if (!inCramSet(character, language))
      refuse("--cram: \"" + utf8FromCp932(c) + "\" is not a character the cram lesson takes in " + edition +
             (language == 2 ? " (kana, digits and " + utf8FromCp932(symbolPoolOf(2)) + ")" : std::string(" (no kana)")));
    if (!soundsInEdition(character, language))
      refuse("--cram: \"" + utf8FromCp932(c) + "\" has no Morse code in " + edition);
    letters += c;
  }
  if (letters.empty()) refuse("--cram: give the characters to cram");
  if (letters.size() > 20) refuse("--cram: at most 20 characters, as the cram lesson takes");
  return letters;
}

// The help of a setting's row with its range and default filled in.
std::string conditionHelp(const ConditionField& field) {
  std::string help = field.help;
  const Conditions defaults;
  const std::pair<std::string, std::string> fills[] = {
      {"{range}", fieldRangeText(field)},
      {"{lowest}", std::to_string(lowestOnValue(field))},
      {"{default}", fieldText(field, fieldValue(field, defaults))},
  };
  for (const auto& [name, text] : fills)
    for (std::size_t at = help.find(name); at != std::string::npos; at = help.find(name, at + text.size()))
      help.replace(at, name.size(), text);
  return help;
}

// A choice of numbers taken as written: "250", never "0250".
CLI::Validator choiceValidator(const ConditionField& field) {
  return CLI::Validator(
      [&field](std::string& text) -> std::string {
        for (int i = 0; i <= highestFieldValue(field); ++i)
          if (text == fieldText(field, i)) return {};
        return text + " is not " + field.what + ": give " + fieldRangeText(field);
      },
      "", field.key);
}

// Several settings in one option, "DEPTH,PERIOD": whole numbers without a
// sign, one for each row, separated by commas.
std::optional<std::vector<int>> partsOf(const std::string& text, std::size_t count) {
  if (text.find_first_not_of("0123456789,") != std::string::npos) return std::nullopt;
  std::vector<int> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    if (comma == from) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + from, text.data() + comma, value);
    parts.push_back(error == std::errc() ? value : std::numeric_limits<int>::max());
    if (comma == text.size()) break;
    from = comma + 1;
  }
  if (parts.size() != count) return std::nullopt;
  return parts;
}

CLI::Validator partsValidator(std::span<const ConditionField> rows) {
  return CLI::Validator(
      [rows](std::string& text) -> std::string {
        const std::optional<std::vector<int>> parts = partsOf(text, rows.size());
        std::string names, whats, ranges;
        for (std::size_t i = 0; i < rows.size(); ++i) {
          names += (i == 0 ? "" : ",") + std::string(rows[i].typeName);
          whats += (i == 0 ? "" : ", ") + std::string(rows[i].what);
          ranges += (i == 0 ? "" : " and ") + std::string(rows[i].partName) + " from " + fieldRangeText(rows[i]) +
                    rows[i].unit;
        }
        if (!parts) return text + " is not " + names + " (" + whats + ")";
        for (std::size_t i = 0; i < rows.size(); ++i)
          if ((*parts)[i] < lowestOnValue(rows[i]) || (*parts)[i] > rows[i].highest)
            return text + " is out of range: give " + ranges;
        return {};
      },
      "", rows.front().key);
}

// One option of the conditions' rows, and how its value reaches them.
struct ConditionOption {
  CLI::Option* option;
  std::span<const ConditionField> rows;  // one row, or the rows that share the option
  std::shared_ptr<int> number;           // the value of a one-row option
  std::shared_ptr<std::string> text;     // the values of a shared one

  void apply(Conditions& conditions) const {
    if (option->count() == 0) return;
    if (rows.size() > 1) {
      const std::vector<int> parts = *partsOf(*text, rows.size());
      for (std::size_t i = 0; i < rows.size(); ++i) setFieldValue(rows[i], conditions, parts[i]);
      return;
    }
    const ConditionField& field = rows.front();
    int value = *number;
    if (!field.values.empty())
      value = static_cast<int>(std::find(field.values.begin(), field.values.end(), value) - field.values.begin());
    setFieldValue(field, conditions, value);
  }
};

// An option for every row of the conditions that has one, in the rows' order.
std::vector<ConditionOption> addConditionOptions(CLI::App& app) {
  std::vector<ConditionOption> options;
  const std::span<const ConditionField> fields = conditionFields();
  for (std::size_t first = 0; first < fields.size();) {
    std::size_t end = first + 1;
    while (end < fields.size() && std::string_view(fields[end].option) == fields[first].option) ++end;
    const std::span<const ConditionField> rows = fields.subspan(first, end - first);
    first = end;
    const ConditionField& field = rows.front();
    if (*field.option == '\0') continue;
    ConditionOption made{nullptr, rows, std::make_shared<int>(0), std::make_shared<std::string>()};
    if (rows.size() > 1) {
      std::string help, typeName;
      for (const ConditionField& row : rows) {
        help += conditionHelp(row);
        typeName += (typeName.empty() ? "" : ",") + std::string(row.typeName);
      }
      made.option = app.add_option(field.option, *made.text, help)->check(partsValidator(rows))->type_name(typeName);
    } else {
      made.option = app.add_option(field.option, *made.number, conditionHelp(field))
                        ->check(field.values.empty()
                                    ? wholeRange(lowestOnValue(field), field.highest, field.what)
                                    : choiceValidator(field))
                        ->type_name(field.typeName);
    }
    options.push_back(made);
  }
  return options;
}

// CLI11 writes the usage line from the options; ours names -o as required.
class UsageFormatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App*, std::string) const override {
    return std::string("\nUsage: ") + kProgram + " [options] [INPUT] -o OUTPUT\n";
  }
};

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
      "  keylark-export --sentences MY.DAT --japanese --signals -o wabun.ogg\n"
      "  keylark-export --groups --ratio 10,5,0 --minutes 15 --answers sent.txt -o groups.mp3\n"
      "  keylark-export --style callsigns --lpm 120 --calls 30 --answers calls.txt -o calls.mp3\n"
      "  keylark-export --lpm 100 --effective-lpm 40 --snr 10 --filter 500 --qsb 10,8 --qrm 1 --qrn 4 --seed 7 lesson.txt -o air.flac");

  CLI::Option* input = app.add_option("INPUT", request.input, "Text file to send (standard input when absent or -)")
      ->type_name("FILE");
  app.add_option("--sentences", request.sentencesFile, "Send a sentence file instead, read as FILES > LOAD reads it")
      ->type_name("FILE")
      ->excludes(input);
  app.add_option("-o,--output", request.output, "Audio file to write (.wav, .flac, .ogg or .mp3)")->required()->type_name("OUTPUT");
  app.add_option("--lpm", request.lpm, "Speed in letters per minute, 22.5 to 181.78 (the speed box's 23 to 181)")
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

  GroupsRequest& groups = request.groups;
  CLI::Option* groupsFlag =
      app.add_flag("--groups", groups.on, "Send random letter groups as \"2:RECEIVE RANDOM LETTERS\" builds them, instead of a text")
          ->excludes(input);
  std::string ratioText = "10,0,0", spaceText = "5", cramText;
  CLI::Option* ratio = app.add_option("--ratio", ratioText, "Random groups: weights of letters, numbers and symbols, 0 to 10 each (default 10,0,0)")
                           ->check(ratioValidator())
                           ->type_name("L,N,S");
  CLI::Option* space = app.add_option("--space", spaceText, "Random groups: the SPACE setting, 0 to 9 characters a group or random (default 5)")
                           ->check(CLI::Validator(
                               [](std::string& text) -> std::string {
                                 if (text == "random" || (text.size() == 1 && text[0] >= '0' && text[0] <= '9')) return {};
                                 return text + " is not a SPACE setting: give 0 to 9 or random";
                               },
                               "", "space"))
                           ->type_name("N|random");
  CLI::Option* cram = app.add_option("--cram", cramText, "Random groups of these characters, as \"6:CRAM LESSON\" drills them (at most 20)")
                          ->excludes(input)
                          ->type_name("CHARS");
  CLI::Option* minutes = app.add_option("--minutes", groups.minutes, "Random groups: as many builds as fill M minutes (default one build)")
                             ->check(CLI::Validator(
                                 [](std::string& text) -> std::string {
                                   const std::optional<double> value = numberArgument(text);
                                   if (!value || !(*value > 0) || *value > 1440)
                                     return text + " is out of range: give more than 0 and at most 1440 minutes";
                                   return {};
                                 },
                                 "", "minutes"))
                             ->type_name("M");
  Conditions& on = request.conditions;
  const std::vector<ConditionOption> conditionOptions = addConditionOptions(app);
  CLI::Option* seed = app.add_option("--seed", groups.seed, "The seed of the random groups and of the band (noise, fading, stations, static), for a file that can be made again")
                          ->check(seedValidator())
                          ->type_name("N");
  CLI::Option* answers = app.add_option("--answers", groups.answers, "Random groups: write the text that was sent to FILE (UTF-8); repeat and callsigns: the answer key, each item with its time in the audio")
                             ->type_name("FILE");
  DrillRequest& drill = request.drill;
  std::string styleText = "plain";
  app.add_option("--style", styleText, "How the text is sent: plain (as it is), repeat (each word or group, a pause, the same again) or callsigns (the callsign speed test's calls instead of a text, each once, with --answers the answer key)")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            if (text == "plain" || text == "repeat" || text == "callsigns") return {};
            return text + " is not a style: give plain, repeat or callsigns";
          },
          "", "style"))
      ->type_name("plain|repeat|callsigns");
  CLI::Option* calls = app.add_option("--calls", drill.calls, "Callsigns: how many calls, 1 to 1000 (default 50, as the speed test's run)")
                           ->check(wholeRange(kFewestCalls, kMostCalls, "calls"))
                           ->type_name("N");
  CLI::Option* pause = app.add_option("--pause", drill.pauseSeconds, "Repeat and callsigns: the pause after each sounding, 0.5 to 60 seconds (default 3)")
                           ->check(CLI::Validator(
                               [](std::string& text) -> std::string {
                                 const std::optional<double> value = numberArgument(text);
                                 if (!value) return text + " is not a number of seconds";
                                 if (*value < kShortestPause || *value > kLongestPause)
                                   return text + " is out of range: give 0.5 to 60 seconds";
                                 return {};
                               },
                               "", "seconds"))
                           ->type_name("S");
  groupsFlag->excludes(app.get_option("--sentences"));
  cram->excludes(app.get_option("--sentences"));

  try {
    app.parse(argc, argv);
    if (!hzText.empty()) request.toneNote = *noteForHz(*numberArgument(hzText));
    request.tempo = tempoForSpeed(request.lpm);
    request.language = japanese ? 2 : 1;
    for (const ConditionOption& option : conditionOptions) option.apply(on);
    const bool band = std::ranges::any_of(std::initializer_list<const char*>{"--snr", "--qsb", "--qrm", "--qrn"},
                                          [&](const char* name) { return app.get_option(name)->count() > 0; });
    drill.style = styleText == "repeat" ? DrillStyle::Repeat : styleText == "callsigns" ? DrillStyle::Callsigns : DrillStyle::Plain;
    const bool callsigns = drill.style == DrillStyle::Callsigns;
    if (callsigns)
      for (CLI::Option* option : {input, app.get_option("--sentences"), groupsFlag, cram})
        if (*option) refuse("--style callsigns sends calls of its own: no " + option->get_name() + " with it");
    if (callsigns && !*answers) refuse("--style callsigns needs --answers FILE for its answer key");
    if (drill.style != DrillStyle::Plain && request.signals) refuse("--signals goes only with --style plain");
    if (*calls && !callsigns) refuse("--calls needs --style callsigns");
    if (*pause && drill.style == DrillStyle::Plain) refuse("--pause needs --style repeat or callsigns");
    for (CLI::Option* option : {ratio, space, minutes, answers})
      if (*option && !*groupsFlag && !*cram && !(option == answers && drill.style != DrillStyle::Plain))
        refuse(option->get_name() + " needs --groups or --cram");
    if (*seed && !*groupsFlag && !*cram && !band && !callsigns)
      refuse("--seed needs --groups, --cram or a band condition (--snr, --qsb, --qrm, --qrn)");
    request.seedGiven = seed->count() > 0;
    if (app.get_option("--effective-lpm")->count() > 0 && on.effectiveLpm >= request.lpm)
      refuse("--effective-lpm " + std::to_string(on.effectiveLpm) + " is not below --lpm: the effective speed is slower than the characters'");
    if (*cram) {
      groups.on = true;
      groups.cram = cramLetters(cramText, request.language);
    }
    if (groups.on) {
      std::sscanf(ratioText.c_str(), "%d,%d,%d", &groups.lettersRatio, &groups.numbersRatio, &groups.symbolsRatio);
      groups.spacing = spaceText == "random" ? 10.0f : static_cast<float>(spaceText[0] - '0');
    }
    // The format and its sample rate are settled before any work (an empty
    // name names none).
    try {
      formatForPath(request.output, request.sampleRate);
    } catch (const ExportError& error) {
      refuse(error.what());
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
