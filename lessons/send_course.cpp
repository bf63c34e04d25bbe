// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/send_course.h"

#include <algorithm>
#include <cmath>

#include "record/record_db.h"

namespace kl {
namespace {

double spreadOf(const std::vector<double>& lengths) {
  if (lengths.size() < 2) return 0;
  double sum = 0;
  for (double v : lengths) sum += v;
  const double mean = sum / static_cast<double>(lengths.size());
  if (mean <= 0) return 0;
  double squares = 0;
  for (double v : lengths) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / static_cast<double>(lengths.size() - 1)) / mean;
}

// The largest spread of one position's lengths over the sends.
double largestSpread(const std::vector<const SentCharacter*>& sends, std::vector<double> SentCharacter::*lengths) {
  double largest = 0;
  for (std::size_t k = 0;; ++k) {
    std::vector<double> at;
    for (const SentCharacter* s : sends)
      if (k < (s->*lengths).size()) at.push_back((s->*lengths)[k]);
    if (at.empty()) return largest;
    largest = std::max(largest, spreadOf(at));
  }
}

std::string elementName(char e) { return e == '-' ? "dah" : "dit"; }

}  // namespace

SendGateRule sendGateOf(sqlite3* db, int language) {
  SendGateRule rule;
  if (!db) return rule;
  try {
    if (const auto stored = readSendGate(db, language)) rule = SendGateRule{stored->first, stored->second};
  } catch (const RecordFailure&) {
    // Held or unreadable for now: the defaults this once.
  }
  return rule;
}

SendFigures sendFigures(const std::vector<SentCharacter>& sends, const SendGateRule& rule) {
  SendFigures f;
  const std::size_t first = sends.size() > kSendsJudged ? sends.size() - kSendsJudged : 0;
  std::vector<const SentCharacter*> right;
  for (std::size_t i = first; i < sends.size(); ++i) {
    ++f.sends;
    if (sends[i].right) {
      ++f.right;
      right.push_back(&sends[i]);
    }
  }
  f.spread = std::max(largestSpread(right, &SentCharacter::marksUnits), largestSpread(right, &SentCharacter::gapsUnits));
  f.sendable = f.sends >= kSendsJudged && f.right * 100 >= rule.accuracyPercent * f.sends &&
               f.spread * 100 < rule.spreadLimitPercent;
  return f;
}

double sendWeight(const SendFigures& f, const SendGateRule& rule) {
  if (f.sends == 0) return 4;  // never sent: asked as often as a character mostly missed
  const double errors = 1.0 - static_cast<double>(f.right) / f.sends;
  const double overSpread = std::max(0.0, f.spread * 100 / rule.spreadLimitPercent - 0.5);
  const double few = static_cast<double>(kSendsJudged - std::min(f.sends, kSendsJudged)) / kSendsJudged;
  return 1 + 6 * errors + 2 * overSpread + 2 * few;
}

std::string confusionCause(const std::string& intended, const std::string& decoded) {
  if (decoded.find(' ') != std::string::npos) return "a character gap inside it";
  if (intended == decoded) return "";
  // Two elements keyed as one: the one-unit gap between them (the dit gap)
  // swallowed, so that they read as one long mark, a dah.
  if (decoded.size() + 1 == intended.size())
    for (std::size_t k = 0; k + 1 < intended.size(); ++k)
      if (decoded == intended.substr(0, k) + "-" + intended.substr(k + 2)) return "dit gap swallowed";
  if (decoded.size() == intended.size()) {
    int differ = 0;
    std::size_t at = 0;
    for (std::size_t k = 0; k < intended.size(); ++k)
      if (intended[k] != decoded[k]) ++differ, at = k;
    if (differ == 1) return intended[at] == '-' ? "a dah too short" : "a dit too long";
    return "the lengths of several elements";
  }
  if (decoded.size() + 1 == intended.size())
    for (std::size_t k = 0; k < intended.size(); ++k)
      if (decoded == intended.substr(0, k) + intended.substr(k + 1)) return "a " + elementName(intended[k]) + " missing";
  if (decoded.size() == intended.size() + 1)
    for (std::size_t k = 0; k < decoded.size(); ++k)
      if (intended == decoded.substr(0, k) + decoded.substr(k + 1)) return "an extra " + elementName(decoded[k]);
  return decoded.size() < intended.size() ? "elements missing" : "elements too many";
}

}  // namespace kl
