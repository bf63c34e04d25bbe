// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/copy_blocks.h"

#include <sstream>

#include "lessons/course_data.h"
#include "runtime/basic.h"
#include "runtime/kana.h"
#include "runtime/text.h"

namespace kl {
namespace {

bool spelt(const std::string& text, const std::string& learnt) {
  if (text.empty()) return false;
  for (char c : text)
    if (learnt.find(c) == std::string::npos) return false;
  return true;
}

std::string anyOf(const std::string& characters) {
  return characters.substr(static_cast<std::size_t>(randomChoice(static_cast<int>(characters.size())) - 1), 1);
}

const std::string& anyOf(const std::vector<std::string>& entries) {
  return entries[static_cast<std::size_t>(randomChoice(static_cast<int>(entries.size())) - 1)];
}

std::string learntOf(const std::string& learnt, char first, char last) {
  std::string picked;
  for (char c : learnt)
    if (c >= first && c <= last) picked += c;
  return picked;
}

std::string group(const std::string& learnt) {
  std::string g;
  for (int i = 0; i < kCopyGroupLength; ++i) g += anyOf(learnt);
  return g;
}

}  // namespace

std::vector<std::string> spellableEntries(const char* list, int language, const std::string& learnt) {
  std::vector<std::string> entries;
  std::istringstream lines(list);
  std::string line;
  while (std::getline(lines, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string entry = cp932FromUtf8(language == 2 ? kana::foldUtf8(line) : line);
    if (spelt(entry, learnt)) entries.push_back(entry);
  }
  return entries;
}

std::string makeCallsign(const std::string& learnt) {
  const std::string digits = learntOf(learnt, '0', '9');
  const std::string letters = learntOf(learnt, 'A', 'Z');
  const std::vector<std::string> prefixes = spellableEntries(course_data::callsignPrefixes, 1, learnt);
  if (digits.empty() || letters.empty() || prefixes.empty()) return "";
  std::string call = anyOf(prefixes) + anyOf(digits);
  const int suffix = randomChoice(3);
  for (int i = 0; i < suffix; ++i) call += anyOf(letters);
  return call;
}

std::string buildCopyBlock(const std::string& learnt, int language, int items) {
  if (learnt.empty()) return "";
  std::vector<std::vector<std::string>> lists;
  if (language == 2) {
    lists.push_back(spellableEntries(course_data::kanaWords, 2, learnt));
  } else {
    lists.push_back(spellableEntries(course_data::englishWords, 1, learnt));
    lists.push_back(spellableEntries(course_data::abbreviations, 1, learnt));
    lists.push_back(spellableEntries(course_data::qCodes, 1, learnt));
  }
  const bool questionMark = learnt.find('?') != std::string::npos;
  std::string block;
  for (int i = 0; i < items; ++i) {
    // Kind 1 is a group, then the lists, then (in ENGLISH) a callsign.
    const int kinds = 1 + static_cast<int>(lists.size()) + (language == 2 ? 0 : 1);
    const int kind = randomChoice(kinds);
    std::string item;
    if (kind >= 2 && kind - 2 < static_cast<int>(lists.size())) {
      const std::vector<std::string>& list = lists[static_cast<std::size_t>(kind - 2)];
      if (!list.empty()) item = anyOf(list);
      // A Q-code is as often a question as not, once "?" can be sent.
      if (language == 1 && kind - 2 == 2 && !item.empty() && questionMark && randomChoice(2) == 1) item += '?';
    } else if (kind >= 2) {
      item = makeCallsign(learnt);
    }
    if (item.empty()) item = group(learnt);
    if (!block.empty()) block += ' ';
    block += item;
  }
  return block;
}

}  // namespace kl
