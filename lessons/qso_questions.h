// SPDX-License-Identifier: GPL-3.0-or-later
// QSO COPY's questions: which facts of a QSO are asked after, how a typed
// answer is judged, and the QSO shown afterwards with the answers marked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lessons/answer_judgement.h"
#include "lessons/qso_grammar.h"

namespace kl {

// `count` of the QSO's facts (all of them when it told fewer), drawn from
// `seed`, in the order the QSO told them: indexes into qso.facts.
std::vector<std::size_t> chooseQsoQuestions(const Qso& qso, int count, std::uint64_t seed);

// An answer is right when it is what was sent, a to z as their capitals
// and blanks not counted (runs of blanks, blanks at the ends, a blank more
// or less between words); an answer of six characters or more that is not
// a number may be one character off (dropped, added or swapped).
bool judgeQsoAnswer(const std::string& sent, const std::string& typed);

// A key typed for an answer that the kana lock turned into what the answer
// cannot hold: kanaLockToRelease for a kana where the answer has none;
// kanaLockNeeded, in JAPANESE, for a letter a to z where the answer is kana
// and no letter. judgedRight (the key is taken) otherwise. Such a key is no
// part of the answer: it beeps and is not taken.
Judgement qsoKeyLock(const std::string& sent, unsigned char keyCode, int language);

// One question as asked and answered.
struct AskedFact {
  std::size_t fact = 0;  // index into qso.facts
  std::string typed;     // CP932, as typed
  bool right = false;
};

// The whole QSO, one over a line (wrapped at blanks), each fact asked
// after in brackets with its question's number, "[2 BOB]"; then a line of
// the score and one line a question: its number, the question, the answer
// typed, ○ right or × wrong with what was sent, in columns as wide as their
// longest entry. CP932, lines ended by CR.
std::string qsoResultText(const Qso& qso, const std::vector<AskedFact>& asked);

inline constexpr std::size_t kQsoResultColumns = 60;  // a line of the QSO is wrapped after this many bytes

}  // namespace kl
