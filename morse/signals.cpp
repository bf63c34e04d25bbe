#include "morse/signals.h"

#include "morse/cwcode.h"
#include "morse/settings.h"

namespace kl {
namespace {

constexpr std::int16_t kLastFramedMode = 2;  // modes 1 and 2 receive framed texts

void sound(const std::string& character) {
  settings.currentChar = character;
  CWCODE();
}

}  // namespace

void CWSTART(std::int16_t lessonMode) {
  if (lessonMode > kLastFramedMode) return;
  for (const std::string& character : openingSignal(settings.language)) sound(character);
}

void CWEND(std::int16_t lessonMode) {
  if (lessonMode > kLastFramedMode) return;
  for (const std::string& character : closingSignal(settings.language)) sound(character);
}

}  // namespace kl
