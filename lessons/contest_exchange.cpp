// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/contest_exchange.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kl {
namespace {

// splitmix64: each seed starts a full-length sequence, 0 too.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>((static_cast<unsigned __int128>(next()) * static_cast<unsigned>(n)) >> 64); }

 private:
  std::uint64_t state_;
};

// A choice and how often it comes, out of the sum of the weights.
struct Weighted {
  const char* value;
  int weight;
};

template <std::size_t N>
const char* pick(const std::array<Weighted, N>& table, Draw& draw) {
  int total = 0;
  for (const Weighted& w : table) total += w.weight;
  int at = draw.below(total);
  for (const Weighted& w : table)
    if ((at -= w.weight) < 0) return w.value;
  return table.back().value;
}

// Nearly every contest report is 599; now and then an honest one.
constexpr std::array<Weighted, 4> kReports = {{{"599", 90}, {"589", 4}, {"579", 4}, {"569", 2}}};

// The power letters of the domestic contests: P 5 W or less, L 10 W or
// less, M 100 W or less, H more.
constexpr std::array<Weighted, 4> kPowers = {{{"P", 1}, {"L", 2}, {"M", 4}, {"H", 3}}};

// The domestic contests' numbers: the prefectures 02 (Aomori) to 48
// (Ogasawara), Hokkaido by its districts 101 (Soya) to 114 (Oshima), as the
// all-Japan contests have it; 01 is Hokkaido as a whole, which those
// contests do not send.
constexpr int kFirstPrefecture = 2, kLastPrefecture = 48;
constexpr int kFirstDistrict = 101, kLastDistrict = 114;
constexpr int kFirstZone = 1, kLastZone = 40;

std::string areaNumber(Draw& draw) {
  const int prefectures = kLastPrefecture - kFirstPrefecture + 1;
  const int at = draw.below(prefectures + kLastDistrict - kFirstDistrict + 1);
  if (at >= prefectures) return std::to_string(kFirstDistrict + at - prefectures);
  const int n = kFirstPrefecture + at;
  return (n < 10 ? "0" : "") + std::to_string(n);
}

bool isNumberField(const std::string& name) { return name != "POWER"; }

// The digit a letter stands for when numbers are cut; 0 for none.
char digitOfCut(char c) {
  switch (c) {
    case 'T': return '0';
    case 'N': return '9';
    case 'A': return '1';
    case 'E': return '5';
    default: return 0;
  }
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A number's digits without its leading zeros ("007" -> "7", "000" -> "0").
std::string withoutLeadingZeros(const std::string& s) {
  std::size_t at = 0;
  while (at + 1 < s.size() && s[at] == '0') ++at;
  return s.substr(at);
}

std::string cutDigits(const std::string& digits, const CutNumbers& cut, bool isReport) {
  std::string keyed;
  for (char d : digits) {
    if (d == '9' && cut.nineAsN) d = 'N';
    else if (d == '0' && cut.zeroAsT) d = 'T';
    else if (d == '1' && cut.oneAsA) d = 'A';
    else if (d == '5' && cut.fiveAsE && !isReport) d = 'E';
    keyed += d;
  }
  return keyed;
}

std::vector<std::string> blankSeparated(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool isPowerLetter(char c) { return c == 'P' || c == 'L' || c == 'M' || c == 'H'; }

// The typed words of a copy, upper case; where the exchange has a power
// letter, one glued to the number before it ("10H", as it is sent) is a
// field of its own.
std::vector<std::string> typedWords(const Exchange& sent, const std::string& typed) {
  const bool hasPower = std::any_of(sent.fields.begin(), sent.fields.end(),
                                    [](const ExchangeField& f) { return f.name == "POWER"; });
  std::vector<std::string> words;
  for (const std::string& w : blankSeparated(upper(typed))) {
    if (hasPower && w.size() > 1 && isPowerLetter(w.back())) {
      words.push_back(w.substr(0, w.size() - 1));
      words.push_back(w.substr(w.size() - 1));
    } else {
      words.push_back(w);
    }
  }
  return words;
}

bool fieldRight(const ExchangeField& field, const std::string& typedWord) {
  const std::string full = uncutField(typedWord, field.name);
  if (!isNumberField(field.name)) return full == field.value;
  return withoutLeadingZeros(full) == withoutLeadingZeros(field.value);
}

}  // namespace

std::vector<ExchangeKind> exchangeKinds(int language) {
  if (language == 2) return {ExchangeKind::RstArea, ExchangeKind::RstAreaPower};
  return {ExchangeKind::RstSerial, ExchangeKind::RstZone};
}

std::vector<std::string> exchangeFieldNames(ExchangeKind kind) {
  switch (kind) {
    case ExchangeKind::RstSerial: return {"RST", "NR"};
    case ExchangeKind::RstZone: return {"RST", "ZONE"};
    case ExchangeKind::RstArea: return {"RST", "AREA"};
    case ExchangeKind::RstAreaPower: return {"RST", "AREA", "POWER"};
  }
  return {};
}

Exchange drawExchange(ExchangeKind kind, int serial, std::uint64_t seed) {
  Draw draw(seed);
  Exchange exchange{kind, {{"RST", pick(kReports, draw)}}};
  switch (kind) {
    case ExchangeKind::RstSerial:
      exchange.fields.push_back({"NR", std::to_string(std::max(serial, 1))});
      break;
    case ExchangeKind::RstZone:
      exchange.fields.push_back({"ZONE", std::to_string(kFirstZone + draw.below(kLastZone - kFirstZone + 1))});
      break;
    case ExchangeKind::RstArea:
      exchange.fields.push_back({"AREA", areaNumber(draw)});
      break;
    case ExchangeKind::RstAreaPower:
      exchange.fields.push_back({"AREA", areaNumber(draw)});
      exchange.fields.push_back({"POWER", pick(kPowers, draw)});
      break;
  }
  return exchange;
}

int contestSerial(std::uint64_t seed) {
  Draw draw(seed);
  const int band = draw.below(10);
  if (band < 4) return 1 + draw.below(99);
  if (band < 9) return 100 + draw.below(900);
  return 1000 + draw.below(2000);
}

std::optional<Exchange> exchangeOfValues(ExchangeKind kind, const std::string& values) {
  const std::vector<std::string> names = exchangeFieldNames(kind);
  const std::vector<std::string> words = blankSeparated(values);
  if (names.empty() || words.size() != names.size()) return std::nullopt;
  Exchange exchange{kind, {}};
  for (std::size_t i = 0; i < names.size(); ++i) exchange.fields.push_back({names[i], words[i]});
  return exchange;
}

std::string exchangeValues(const Exchange& exchange) {
  std::string text;
  for (const ExchangeField& f : exchange.fields) text += (text.empty() ? "" : " ") + f.value;
  return text;
}

std::string sentExchange(const Exchange& exchange, const CutNumbers& cut) {
  std::string text;
  for (const ExchangeField& f : exchange.fields) {
    if (f.name == "POWER") {  // keyed on the number before it, as "10H"
      text += f.value;
      continue;
    }
    std::string digits = f.value;
    if (f.name == "NR" && digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    if (f.name == "ZONE" && digits.size() < 2) digits.insert(0, 1, '0');
    if (!text.empty()) text += ' ';
    text += cutDigits(digits, cut, f.name == "RST");
  }
  return text;
}

std::string uncutField(const std::string& typed, const std::string& fieldName) {
  std::string full = upper(typed);
  if (!isNumberField(fieldName)) return full;
  for (char& c : full)
    if (const char d = digitOfCut(c)) c = d;
  return full;
}

std::vector<FieldVerdict> judgeExchange(const Exchange& sent, const std::string& typed) {
  const std::vector<std::string> words = typedWords(sent, typed);
  const std::size_t n = sent.fields.size(), m = words.size();
  // The fewest faults over the ways the words can be laid against the
  // fields in order: a word on a field is right or one fault, a field left
  // without a word (missing) or a word left over (one too many) one fault.
  std::vector<std::vector<int>> faults(n + 1, std::vector<int>(m + 1, 0));
  for (std::size_t i = 0; i <= n; ++i)
    for (std::size_t j = 0; j <= m; ++j) {
      if (i == 0 || j == 0) {
        faults[i][j] = static_cast<int>(i + j);
        continue;
      }
      const int paired = faults[i - 1][j - 1] + (fieldRight(sent.fields[i - 1], words[j - 1]) ? 0 : 1);
      faults[i][j] = std::min({paired, faults[i - 1][j] + 1, faults[i][j - 1] + 1});
    }
  // Back from the end: of equal ways, a word left over at the end first
  // ("5NN 12 3": the 3 is one too many), then a word on its field.
  std::vector<FieldVerdict> verdicts;
  std::size_t i = n, j = m;
  while (i > 0 || j > 0) {
    if (j > 0 && faults[i][j] == faults[i][j - 1] + 1) {
      verdicts.push_back({kExtraField, "", words[j - 1], false});
      --j;
      continue;
    }
    if (i > 0 && j > 0) {
      const bool right = fieldRight(sent.fields[i - 1], words[j - 1]);
      if (faults[i][j] == faults[i - 1][j - 1] + (right ? 0 : 1)) {
        verdicts.push_back({sent.fields[i - 1].name, sent.fields[i - 1].value, words[j - 1], right});
        --i, --j;
        continue;
      }
    }
    verdicts.push_back({sent.fields[i - 1].name, sent.fields[i - 1].value, "", false});
    --i;
  }
  std::reverse(verdicts.begin(), verdicts.end());
  return verdicts;
}

bool allRight(const std::vector<FieldVerdict>& verdicts) {
  for (const FieldVerdict& v : verdicts)
    if (!v.right) return false;
  return true;
}

int fieldsWrong(const std::vector<FieldVerdict>& verdicts) {
  return static_cast<int>(std::count_if(verdicts.begin(), verdicts.end(), [](const FieldVerdict& v) { return !v.right; }));
}

std::string verdictsText(const std::vector<FieldVerdict>& verdicts) {
  std::string text;
  for (const FieldVerdict& v : verdicts) {
    if (!text.empty()) text += ", ";
    if (v.name == kExtraField)
      text += "one too many: " + v.typed;
    else if (v.right)
      text += v.name + " right";
    else if (v.typed.empty())
      text += v.name + " " + v.sent + " missing";
    else
      text += v.name + " " + v.sent + " typed " + v.typed;
  }
  return text.empty() ? std::string("nothing sent") : text;
}

}  // namespace kl
