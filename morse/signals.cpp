#include "morse/signals.h"

#include "morse/cwcode.h"
#include "morse/settings.h"
#include "platform/text.h"

namespace kl {
namespace {

constexpr std::int16_t kLastFramedMode = 2;  // modes 1 and 2 receive framed texts
constexpr std::int16_t kEnglish = 1;
constexpr std::int16_t kJapanese = 2;

void sound(const std::string& character) {
  settings.currentChar = character;
  CWCODE();
}

}  // namespace

void CWSTART(std::int16_t lessonMode) {
  if (lessonMode > kLastFramedMode) return;
  sound("@");
  sound(" ");
  if (settings.language == kEnglish) sound("=");
  if (settings.language == kJapanese) sound("#");
  sound(" ");
}

void CWEND(std::int16_t lessonMode) {
  if (lessonMode > kLastFramedMode) return;
  if (settings.language == kEnglish) sound(sj("ﾝ"));
  if (settings.language == kJapanese) sound("$");
}

}  // namespace kl
