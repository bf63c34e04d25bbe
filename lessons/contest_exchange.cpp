// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the exchanges are written: a serial-number exchange,
// judged as one field.
#include "lessons/contest_exchange.h"

namespace kl {

std::vector<ExchangeKind> exchangeKinds(int language) {
  return language == 2 ? std::vector<ExchangeKind>{ExchangeKind::RstArea} : std::vector<ExchangeKind>{ExchangeKind::RstSerial};
}

Exchange drawExchange(ExchangeKind kind, int serial, std::uint64_t) {
  return {kind, {{"RST", "599"}, {"NR", std::to_string(serial)}}};
}

std::string sentExchange(const Exchange& exchange, const CutNumbers&) {
  std::string text;
  for (const ExchangeField& f : exchange.fields) text += (text.empty() ? "" : " ") + f.value;
  return text;
}

std::string uncutField(const std::string& typed, const std::string&) { return typed; }

std::vector<FieldVerdict> judgeExchange(const Exchange& sent, const std::string& typed) {
  const std::string whole = sentExchange(sent, {});
  return {{"ALL", whole, typed, whole == typed}};
}

bool allRight(const std::vector<FieldVerdict>& verdicts) {
  for (const FieldVerdict& v : verdicts)
    if (!v.right) return false;
  return true;
}

}  // namespace kl
