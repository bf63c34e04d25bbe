// SPDX-License-Identifier: GPL-3.0-or-later
// What the opening and closing signals consist of, as characters of the code
// table; CWSTART and CWEND sound them one after another.
#include "morse/signals.h"

#include "runtime/text.h"

namespace kl {
namespace {

constexpr int kEnglish = 1;
constexpr int kJapanese = 2;

}  // namespace

std::vector<std::string> openingSignal(int language) {
  // HR HR, a word space, BT or the Wabun opening signal, a word space.
  std::vector<std::string> characters{"@", " "};
  if (language == kEnglish) characters.push_back("=");
  if (language == kJapanese) characters.push_back("#");
  characters.push_back(" ");
  return characters;
}

std::vector<std::string> closingSignal(int language) {
  // AR or the Wabun closing signal; no space after it.
  if (language == kEnglish) return {sj("ﾝ")};
  if (language == kJapanese) return {"$"};
  return {};
}

}  // namespace kl
