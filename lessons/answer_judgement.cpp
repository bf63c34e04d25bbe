// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/answer_judgement.h"

#include "lessons/typed_key.h"

namespace kl {
namespace {

// Codes above 127 are half-width kana and the Japanese signs "､｡｣".
constexpr unsigned char kLastSingleByteAscii = 127;

}  // namespace

bool asksRepeat(const std::string& keyIn) { return keyIn == "*" || keyIn == " "; }

std::string foldedAnswer(const std::string& keyIn, unsigned char keyCode) {
  if (keyCode < 97 || keyCode > 126) return keyIn;
  return std::string(1, static_cast<char>(keyCode - 32));
}

Judgement judgeAnswer(const std::string& keyIn, unsigned char keyCode, const std::string& question) {
  const auto asked = static_cast<unsigned char>(question.at(0));
  if (keyCode < kLastSingleByteAscii && asked > kLastSingleByteAscii) return kanaLockNeeded;
  if (keyCode > kLastSingleByteAscii && asked < kLastSingleByteAscii) return kanaLockToRelease;
  if (keyCode == keyTab || keyIn != question) return judgedWrong;
  return judgedRight;
}

}  // namespace kl
