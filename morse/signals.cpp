// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/signals.h"

#include "morse/cwcode.h"
#include "morse/settings.h"

namespace kl {
namespace {

constexpr std::int16_t kLastFramedMode = 2;  // modes 1 and 2 receive framed texts

bool sound(const std::string& character, const std::function<bool()>& leave) {
  settings.currentChar = character;
  return CWCODE(leave);
}

}  // namespace

bool framedMode(std::int16_t lessonMode) { return lessonMode <= kLastFramedMode; }

bool CWSTART(std::int16_t lessonMode, const std::function<bool()>& leave) {
  if (lessonMode > kLastFramedMode) return true;
  for (const std::string& character : openingSignal(settings.language))
    if (!sound(character, leave)) return false;
  return true;
}

bool CWEND(std::int16_t lessonMode, const std::function<bool()>& leave) {
  if (lessonMode > kLastFramedMode) return true;
  for (const std::string& character : closingSignal(settings.language))
    if (!sound(character, leave)) return false;
  return true;
}

}  // namespace kl
