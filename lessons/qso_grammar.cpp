// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the grammar is written: one fixed QSO.
#include "lessons/qso_grammar.h"

namespace kl {

Qso drawQso(int language, std::uint64_t) {
  Qso q;
  q.language = language;
  q.callA = "JA1ABC";
  q.callB = "W1AW";
  q.overs = {"CQ CQ DE JA1ABC K", "JA1ABC DE W1AW UR RST 599 NAME BOB BOB QTH CT K"};
  q.facts = {{"rst", "RST?", "599"}, {"name", "NAME?", "BOB"}, {"qth", "QTH?", "CT"}};
  return q;
}

std::string qsoText(const Qso& qso) {
  std::string text;
  for (const std::string& over : qso.overs) text += (text.empty() ? "" : " ") + over;
  return text;
}

}  // namespace kl
