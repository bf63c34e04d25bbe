// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/pileup_settings.h"

#include <algorithm>
#include <cctype>

#include "morse/air.h"
#include "morse/speed_units.h"
#include "seams/files.h"
#include "runtime/failure.h"
#include "runtime/text.h"

namespace kl {
namespace {

// Carries the run's settings between the lines of the settings file, the struct a run uses, and
// the form with its answer. What comes in is checked on the way: a file value out of range is
// passed over and the default stands, while a form number is clamped into its range. The exchange
// passes through languageKind on both paths, since the language may have changed after it was
// kept. The form's answer is a bare list of numbers, so the function that builds the form and the
// one that reads its answer must agree on the fields' order.
constexpr std::size_t kMostBytesRead = 4096;  // a handful of short lines; more is not ours
constexpr int kSlowestLpm = 23, kFastestLpm = fastestLpm;  // [letters/min] the speed box's range

struct KindName {
  ExchangeKind kind;
  const char* key;     // in the file
  const char* choice;  // in the form
};
constexpr KindName kKindNames[] = {
    {ExchangeKind::RstSerial, "serial", "RST and serial number (5NN 001)"},
    {ExchangeKind::RstZone, "zone", "RST and CQ zone (5NN 14)"},
    {ExchangeKind::RstArea, "area", "RST and prefecture number (5NN 10)"},
    {ExchangeKind::RstAreaPower, "area_power", "RST, prefecture number and power (5NN 10H)"},
};
// A kind without a row gets the first row's names, so the reference returned is valid for whatever
// value comes in.
const KindName& nameOf(ExchangeKind kind) {
  for (const KindName& k : kKindNames)
    if (k.kind == kind) return k;
  return kKindNames[0];
}

// Both arrays are indexed by CutChoice's value, so their order must follow the enum's.
constexpr const char* kCutKeys[] = {"none", "usual", "with_a"};
constexpr const char* kCutChoices[] = {"none (599 001)", "599 as 5NN, 0 as T", "5NN, 0 as T and 1 as A"};

// Keeps `wanted` when the language offers it, otherwise takes the first kind offered, or RstSerial
// when the list is empty.
ExchangeKind languageKind(ExchangeKind wanted, int language) {
  const std::vector<ExchangeKind> kinds = exchangeKinds(language);
  if (std::find(kinds.begin(), kinds.end(), wanted) != kinds.end()) return wanted;
  return kinds.empty() ? ExchangeKind::RstSerial : kinds.front();
}

// At most four digits are taken, so `n` stays within 9999 and cannot overflow. Leading zeros pass
// ("007" is 7); a sign or a blank refuses the text. `out` is written only on success.
bool readNumber(const std::string& text, int lowest, int highest, int& out) {
  if (text.empty() || text.size() > 4) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < lowest || n > highest) return false;
  out = n;
  return true;
}

}  // namespace

// Usual leaves nineAsN and zeroAsT as CutNumbers sets them by itself; only None clears them.
// oneAsA is set for each choice.
CutNumbers cutNumbersOf(CutChoice choice) {
  CutNumbers cut;
  if (choice == CutChoice::None) cut.nineAsN = cut.zeroAsT = false;
  cut.oneAsA = choice == CutChoice::WithA;
  return cut;
}

std::string defaultOwnCall(int language) { return language == 2 ? "JH1KLK" : "K1KLK"; }

std::string ownCallOf(const std::string& typed) {
  std::string call;
  bool letter = false, digit = false;
  std::size_t from = typed.find_first_not_of(' '), to = typed.find_last_not_of(' ');
  // Must come before the loop: with nothing but blanks both positions are npos, and the loop would
  // index past the text.
  if (from == std::string::npos) return {};
  for (std::size_t i = from; i <= to; ++i) {
    const unsigned char c = static_cast<unsigned char>(typed[i]);
    if (c >= 'a' && c <= 'z') {
      call += static_cast<char>(c - 32);
      letter = true;
    } else if (c >= 'A' && c <= 'Z') {
      call += static_cast<char>(c);
      letter = true;
    } else if (c >= '0' && c <= '9') {
      call += static_cast<char>(c);
      digit = true;
    } else if (c == '/') {
      call += '/';
    } else {
      // One other character, a blank in the middle included, refuses the whole text: " k1klk/p "
      // gives "K1KLK/P", but "K1 KLK" gives nothing.
      return {};
    }
  }
  if (call.size() < 3 || call.size() > kLongestOwnCall || !letter || !digit) return {};
  if (call.front() == '/' || call.back() == '/') return {};
  return call;
}

// A later line of the same key replaces an earlier one, but an unusable later value leaves the
// earlier in place. Lines without "=" and unknown keys are passed over without a note.
PileupSettings parsePileupSettings(const std::string& bytes, int language, std::string* note) {
  PileupSettings s;
  s.kind = languageKind(s.kind, language);
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    // The last line may lack its newline; `at` then lands past the end and the loop stops.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t eq = line.find('=');
    if (line.empty() || eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    bool used = true;
    int n = 0;
    if (key == "call") {
      const std::string call = ownCallOf(value);
      used = !call.empty();
      if (used) s.ownCall = call;
    } else if (key == "callers") {
      used = readNumber(value, kFewestCallers, kMostCallers, n);
      if (used) s.callers = n;
    } else if (key == "minutes") {
      used = readNumber(value, kShortestRunMinutes, kLongestRunMinutes, n);
      if (used) s.minutes = n;
    } else if (key == "exchange") {
      used = false;
      for (const KindName& k : kKindNames)
        if (value == k.key) {
          // A kind known here but not offered in this language still counts as used: it is
          // replaced without a note.
          s.kind = languageKind(k.kind, language);
          used = true;
        }
    } else if (key == "cut") {
      used = false;
      for (int c = 0; c < 3; ++c)
        if (value == kCutKeys[c]) {
          s.cut = static_cast<CutChoice>(c);
          used = true;
        }
    } else if (key == "conditions") {
      used = value == "on" || value == "off";
      if (used) s.underConditions = value == "on";
    }
    // Only a note still empty is filled, which keeps the first unusable line. It is cut to 60
    // bytes, and bytes outside printable ASCII become "?", so it can be shown as it is.
    if (!used && note && note->empty()) {
      for (unsigned char c : line.substr(0, 60)) *note += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
  }
  return s;
}

std::string pileupSettingsText(const PileupSettings& s) {
  std::string text;
  // An empty call is left out, because "call=" read back would be reported as unusable.
  if (!s.ownCall.empty()) text += "call=" + s.ownCall + "\n";
  text += "callers=" + std::to_string(s.callers) + "\n";
  text += "minutes=" + std::to_string(s.minutes) + "\n";
  text += std::string("exchange=") + nameOf(s.kind).key + "\n";
  text += std::string("cut=") + kCutKeys[static_cast<int>(s.cut)] + "\n";
  text += std::string("conditions=") + (s.underConditions ? "on" : "off") + "\n";
  return text;
}

PileupSettings readPileupSettings(int language, std::string* note) {
  const platform::FileRead read = platform::readFileStart(pileupFileName, kMostBytesRead);
  if (read.error) {
    // A missing file is no failure worth telling, so `note` stays untouched for it.
    if (note && read.error != errFileNotFound)
      *note = std::string(pileupFileName) + " could not be read (" + cp932FromUtf8(read.message) +
              "): PILEUP starts from its defaults.";
    PileupSettings s;
    s.kind = languageKind(s.kind, language);
    return s;
  }
  std::string unusable;
  // A file longer than we read: the line the limit cut is left out with the rest.
  std::string bytes = read.bytes;
  // Without this a cut line could pass as a whole one: "minutes=15" cut after the 1 would read as
  // one minute. With no newline in what was read, nothing is kept.
  if (read.truncated) bytes.resize(bytes.rfind('\n') == std::string::npos ? 0 : bytes.rfind('\n') + 1);
  PileupSettings s = parsePileupSettings(bytes, language, &unusable);
  if (note && !unusable.empty())
    *note = std::string(pileupFileName) + ": \"" + unusable + "\" could not be used; that value starts from its default.";
  return s;
}

bool writePileupSettings(const PileupSettings& settings, std::string* reason) {
  std::string tempPath, message;
  const std::string text = pileupSettingsText(settings);
  // The text goes to a new file first, which then takes the old one's place; when creating it
  // fails, the replacement is not tried and the old settings stay.
  if (platform::createFileBeside(pileupFileName, text, &tempPath, &message) != 0 ||
      platform::replaceFile(tempPath, pileupFileName, &message) != 0) {
    if (reason) *reason = cp932FromUtf8(message);
    return false;
  }
  return true;
}

platform::FormRequest pileupSettingsRequest(const PileupSettings& current, int language) {
  platform::FormRequest request{"PILEUP",
                                "F1 sends your CQ; the stations answer at once. Type a call (a part of one with ?) "
                                "and Enter, then the exchange and Enter: TU logs it. F5 asks AGN?, Esc ends the run.\r"
                                "OK asks your call next; these are kept for the next run.",
                                {}};
  platform::FormField callers;
  callers.caption = "&Stations calling at once";
  callers.description = "the most stations that call you at one time";
  callers.lowest = kFewestCallers;
  callers.highest = kMostCallers;
  callers.value = std::clamp(current.callers, kFewestCallers, kMostCallers);
  platform::FormField minutes;
  minutes.caption = "&Length of the run";
  minutes.description = "minutes until the run ends by itself";
  minutes.lowest = kShortestRunMinutes;
  minutes.highest = kLongestRunMinutes;
  minutes.unit = " min";
  minutes.value = std::clamp(current.minutes, kShortestRunMinutes, kLongestRunMinutes);
  platform::FormField speed;
  speed.caption = "&Your speed";
  speed.description = "letters per minute of your own sending; the stations call around it";
  speed.lowest = kSlowestLpm;
  speed.highest = kFastestLpm;
  speed.unit = " letters/min";
  speed.value = std::clamp(current.speedLpm, kSlowestLpm, kFastestLpm);
  platform::FormField kind;
  kind.kind = platform::FormField::Choice;
  kind.caption = "&Exchange";
  kind.description = "what each station sends after its call";
  const std::vector<ExchangeKind> kinds = exchangeKinds(language);
  // The field's value is a position in this language's list, not the enum's number;
  // pileupSettingsOfAnswer looks it up in the same list.
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    kind.choices.push_back(nameOf(kinds[i]).choice);
    if (kinds[i] == current.kind) kind.value = static_cast<int>(i);
  }
  platform::FormField cut;
  cut.kind = platform::FormField::Choice;
  cut.caption = "C&ut numbers";
  cut.description = "which digits the stations send as letters";
  cut.choices = {kCutChoices[0], kCutChoices[1], kCutChoices[2]};
  cut.value = static_cast<int>(current.cut);
  platform::FormField air;
  air.kind = platform::FormField::Choice;
  air.caption = "Under the C&ONDITIONS";
  air.description = "the stations under MENU, OPTION, CONDITIONS";
  air.choices = {"off", "on"};
  air.value = current.underConditions ? 1 : 0;
  // This order is what pileupSettingsOfAnswer counts on: values[0] is callers, values[5] the
  // conditions.
  request.fields = {callers, minutes, speed, kind, cut, air};
  return request;
}

// Starts from `current`, so the call, which is no field, and the fields a short answer lacks keep
// their values.
PileupSettings pileupSettingsOfAnswer(const std::vector<int>& values, const PileupSettings& current, int language) {
  PileupSettings s = current;
  const std::vector<ExchangeKind> kinds = exchangeKinds(language);
  if (values.size() > 0) s.callers = std::clamp(values[0], kFewestCallers, kMostCallers);
  if (values.size() > 1) s.minutes = std::clamp(values[1], kShortestRunMinutes, kLongestRunMinutes);
  if (values.size() > 2) s.speedLpm = std::clamp(values[2], kSlowestLpm, kFastestLpm);
  // A position outside the list keeps the current kind instead of being clamped to a neighbour.
  if (values.size() > 3 && values[3] >= 0 && values[3] < static_cast<int>(kinds.size()))
    s.kind = kinds[static_cast<std::size_t>(values[3])];
  if (values.size() > 4) s.cut = static_cast<CutChoice>(std::clamp(values[4], 0, 2));
  if (values.size() > 5) s.underConditions = values[5] == 1;
  // Needed when the kind came from `current` and not from the list: it may belong to another
  // language.
  s.kind = languageKind(s.kind, language);
  return s;
}

}  // namespace kl
