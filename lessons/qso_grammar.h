// SPDX-License-Identifier: GPL-3.0-or-later
// Whole QSOs drawn from a grammar kept as data (lessons/course_data/qso_*.txt):
// greeting, RST, name, QTH, rig and power, antenna, weather, age or years
// licensed, 73, varied in order and phrasing as real ones are. English ones
// in the international code; Japanese ones a domestic QSO in Wabun with its
// usual kana phrases (the calls and the RST in the international code's
// letters and digits, as sent on the air).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kl {

// One fact the QSO gives, that a question can ask after.
struct QsoFact {
  std::string key;       // "name", "qth", "rst", "rig", "power", "antenna", "weather", "temp", "age", "years"
  std::string question;  // CP932, as asked, with the call it asks about: "NAME OF W1AW?" / "JA1ABCの名前?"
  std::string answer;    // CP932, as sent
  std::string call;      // the station that told it (callA or callB); "rst" is the report it gave the other
};

struct Qso {
  int language = 1;                // 1 ENGLISH, 2 JAPANESE
  std::string callA, callB;        // the two stations (ASCII)
  std::vector<std::string> overs;  // CP932, each over as sent, in order
  std::vector<int> sentBy;         // for each over, who sent it: 0 callA (who called CQ), 1 callB
  std::vector<QsoFact> facts;      // what it told, in the order first sent
};

// A QSO of `language` drawn from `seed` (the same seed, the same QSO). Every
// character of it is one the language's code table sends; throws
// std::runtime_error when the grammar's data is not well formed (a build
// fault, which the tests catch).
Qso drawQso(int language, std::uint64_t seed);

// A QSO drawn from `grammar` (lessons/qso_template.h), as drawQso does from
// the built-in one; throws std::runtime_error where the grammar cannot be
// drawn (an over that speaks of what the other station has not told).
struct QsoGrammar;
Qso drawQso(const QsoGrammar& grammar, std::uint64_t seed);

// The built-in grammar of `language`, read once.
const QsoGrammar& qsoGrammar(int language);

// The whole QSO as one text: its overs with a blank between (CP932).
std::string qsoText(const Qso& qso);

}  // namespace kl
