// SPDX-License-Identifier: GPL-3.0-or-later
// How an answer typed for a question character is judged.
#pragma once

#include <string>

namespace kl {

enum Judgement {
  judgedRight = 0,
  judgedWrong = 1,
  kanaLockNeeded = 2,    // a kana was asked, a key without the kana lock was typed
  kanaLockToRelease = 3, // a kana was typed where a letter, digit or sign was asked
};

// `keyIn` is the typed character after case folding, `keyCode` its code as
// typed. The kana-lock verdicts win over a plain wrong answer: they are not
// answers at all, the same character is asked again.
Judgement judgeAnswer(const std::string& keyIn, unsigned char keyCode, const std::string& question);

// The keys that sound the question again instead of answering it: "*", and
// the space bar, which gives a blank whatever the kana lock (with the lock
// on, the "*" key gives a kana or "("). No question is a blank.
bool asksRepeat(const std::string& keyIn);

// a to z (and the four signs after them) become the character 32 lower, so
// that a lower-case answer counts for the capital that was sounded.
std::string foldedAnswer(const std::string& keyIn, unsigned char keyCode);

}  // namespace kl
