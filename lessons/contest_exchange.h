// SPDX-License-Identifier: GPL-3.0-or-later
// Contest exchanges: what a station sends after the calls in the contests of
// each language, keyed with cut numbers as the option says, and a typed copy
// judged field by field.
//
// English: RST and a serial number ("5NN 001"), or RST and a CQ zone
// ("5NN 14"). Japanese (domestic contests): RST and a prefecture or district
// number ("599 10" / "5NN 1T"), with a power letter where the contest uses
// one ("5NN 10H"). Exchanges are plain ASCII, sent in the international code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kl {

enum class ExchangeKind : std::uint8_t {
  RstSerial = 1,       // RST and a serial number
  RstZone = 2,         // RST and a CQ zone (1..40)
  RstArea = 3,         // Japanese: RST and a prefecture / district number
  RstAreaPower = 4,    // Japanese: the same and a power letter (P, L, M, H)
};

// Which digits are sent as letters ("cut numbers"). The defaults are the
// usual: 599 as 5NN, 0 as T, 9 as N.
struct CutNumbers {
  bool nineAsN = true;    // 9 -> N (5NN)
  bool zeroAsT = true;    // 0 -> T
  bool oneAsA = false;    // 1 -> A
  bool fiveAsE = false;   // 5 -> E (never in the RST)
};

struct ExchangeField {
  std::string name;   // "RST", "NR", "ZONE", "AREA", "POWER"
  std::string value;  // in full digits / letters: "599", "7", "14", "10", "H"
};

struct Exchange {
  ExchangeKind kind = ExchangeKind::RstSerial;
  std::vector<ExchangeField> fields;  // in the order sent
};

// The kinds a language's contests use.
std::vector<ExchangeKind> exchangeKinds(int language);
// The names of a kind's fields, in the order sent.
std::vector<std::string> exchangeFieldNames(ExchangeKind kind);

// An exchange of `kind`; `serial` is the station's serial number for
// RstSerial (1 up), ignored otherwise. The rest is drawn from `seed`.
Exchange drawExchange(ExchangeKind kind, int serial, std::uint64_t seed);
// A serial number as a station met in a contest has got to: under 100 (the
// leading zeros keyed) about as often as 100 to 999, now and then more.
int contestSerial(std::uint64_t seed);

// The fields' full values with one blank between ("599 10 H"), as the
// record keeps them, and the exchange of a kind read back from them
// (nothing when the count of values is not the kind's).
std::string exchangeValues(const Exchange& exchange);
std::optional<Exchange> exchangeOfValues(ExchangeKind kind, const std::string& values);

// As keyed: the fields with one blank between, digits cut as `cut` says,
// a serial number of under three digits led by zeros ("5NN TT7").
std::string sentExchange(const Exchange& exchange, const CutNumbers& cut);

// A typed field read as its full value: cut letters read as their digits
// ("5NN" -> "599", "TT7" -> "007", "1T" -> "10"), numbers compared without
// their leading zeros where the field is a number.
std::string uncutField(const std::string& typed, const std::string& fieldName);

struct FieldVerdict {
  std::string name;
  std::string sent;   // full value
  std::string typed;  // as typed ("" missing)
  bool right = false;
};
// The name of a verdict for a word typed beyond the fields (sent "").
inline constexpr const char* kExtraField = "EXTRA";
// A copy typed as blank-separated fields in the order sent (any case; cut
// or not; a power letter on its number or apart) judged field by field: a
// field missing or one too many is wrong. The words are laid against the
// fields in order with the fewest faults, so "123" for "5NN 123" is the
// RST missing and the number right.
std::vector<FieldVerdict> judgeExchange(const Exchange& sent, const std::string& typed);
bool allRight(const std::vector<FieldVerdict>& verdicts);
int fieldsWrong(const std::vector<FieldVerdict>& verdicts);
// The verdicts as the learner reads them: "RST right, NR 123 typed 132",
// "ZONE 14 missing", "one too many: 55".
std::string verdictsText(const std::vector<FieldVerdict>& verdicts);

}  // namespace kl
