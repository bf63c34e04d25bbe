// SPDX-License-Identifier: GPL-3.0-or-later
// Draws a QSO from the grammar: A calls CQ, B answers; each over binds the
// slots to its sender ({my.name} the sender's name, {ur.name} the other's),
// and a station's value is drawn once, the first time it is said, so that
// both stations keep to what they have told.
#include "lessons/qso_grammar.h"

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>

#include "lessons/callsigns.h"
#include "lessons/course_data.h"
#include "lessons/qso_template.h"

namespace kl {
namespace {

using Kind = QsoNode::Kind;

// How many times a value is drawn again before it is let be the same as the
// other station's (a list of one entry).
constexpr int kDistinctTries = 16;

bool isKanaByte(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }
bool isLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// The words of `text`, one blank between, none at either end.
std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

class QsoDraw {
 public:
  QsoDraw(const QsoGrammar& grammar, std::uint64_t seed) : g_(grammar), state_(seed ^ 0x51A3C0DE2027ull) {
    // Seeds next to each other draw calls of their own.
    CallsignDraw calls(grammar.language, next());
    qso_.language = grammar.language;
    qso_.callA = calls.next();
    qso_.callB = calls.next();
    values_[0]["call"] = qso_.callA;
    values_[1]["call"] = qso_.callB;
  }

  Qso run() {
    expand(g_.rules.at("qso").choice);
    endOver();
    return std::move(qso_);
  }

 private:
  [[noreturn]] void fault(const std::string& why, int line) const {
    throw std::runtime_error(g_.fileName + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + why);
  }

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

  // Whether `node` can be said now: it speaks of nothing the other station
  // has not yet told. What follows a new over in it is not looked at.
  bool canSay(const QsoNode& node) const {
    switch (node.kind) {
      case Kind::Slot:
        if (speaker_ < 0) return true;  // a fault, said when it is drawn
        if (node.fresh) return !told_[speaker_].contains(node.text);
        return node.mine || node.text == "call" || told_[1 - speaker_].contains(node.text);
      case Kind::Rule:
        return canSay(g_.rules.at(node.text).choice);
      case Kind::Optional:
        return true;
      case Kind::Choice:
        for (const QsoNode& part : node.parts)
          if (canSay(part)) return true;
        return false;
      case Kind::Sequence:
        for (const QsoNode& part : node.parts) {
          if (part.kind == Kind::Over) return true;
          if (!canSay(part)) return false;
        }
        return true;
      case Kind::AllOf:
        for (const QsoNode& part : node.parts)
          if (!canSay(part)) return false;
        return true;
      default:
        return true;
    }
  }

  // One of the parts that can be said now; nullptr none.
  const QsoNode* pick(const QsoNode& node) {
    std::vector<const QsoNode*> open;
    for (const QsoNode& part : node.parts)
      if (canSay(part)) open.push_back(&part);
    return open.empty() ? nullptr : open[static_cast<std::size_t>(below(static_cast<int>(open.size())))];
  }

  void expand(const QsoNode& node) {
    switch (node.kind) {
      case Kind::Text:
        if (speaker_ < 0) fault("text before the first over (A: or B:)", node.line);
        over_ += node.text;
        break;
      case Kind::Space:
        over_ += ' ';
        break;
      case Kind::Number:
        over_ += std::to_string(node.low + below(node.high - node.low + 1));
        break;
      case Kind::Rule:
        expand(g_.rules.at(node.text).choice);
        break;
      case Kind::Sequence:
        for (const QsoNode& part : node.parts) expand(part);
        break;
      case Kind::Choice: {
        const QsoNode* part = pick(node);
        if (!part)
          fault("none of its alternatives can be said here: each speaks of what the other station has not told",
                node.line);
        expand(*part);
        break;
      }
      case Kind::Optional:
        if (below(2) == 0)
          if (const QsoNode* part = pick(node)) expand(*part);
        break;
      case Kind::AllOf: {
        std::vector<const QsoNode*> order;
        for (const QsoNode& part : node.parts) order.push_back(&part);
        for (std::size_t i = order.size(); i > 1; --i)
          std::swap(order[i - 1], order[static_cast<std::size_t>(below(static_cast<int>(i)))]);
        for (const QsoNode* part : order) {
          expand(*part);
          over_ += ' ';
        }
        break;
      }
      case Kind::Over:
        if (drawingValue_) fault("a new over inside a slot's value", node.line);
        endOver();
        speaker_ = node.station;
        break;
      case Kind::Slot:
        slot(node);
        break;
    }
  }

  void slot(const QsoNode& node) {
    if (drawingValue_) fault("a slot inside a slot's value", node.line);
    if (speaker_ < 0) fault("a slot before the first over (A: or B:)", node.line);
    const int station = node.mine ? speaker_ : 1 - speaker_;
    const std::string& key = node.text;
    if (!node.mine && key != "call" && !told_[station].contains(key))
      fault("{ur." + key + "} before the other station has told it", node.line);
    auto found = values_[station].find(key);
    if (found == values_[station].end()) found = values_[station].emplace(key, drawValue(station, key)).first;
    const std::string value = found->second;  // the map may grow below
    over_ += value;
    if (!node.mine || !told_[station].insert(key).second) return;
    const auto ask = g_.asks.find(key);
    if (ask == g_.asks.end()) return;
    const std::string& call = station == 0 ? qso_.callA : qso_.callB;
    std::string question = ask->second;
    for (std::size_t at; (at = question.find("{call}")) != std::string::npos;) question.replace(at, 6, call);
    qso_.facts.push_back({key, question, value, call});
  }

  std::string drawValue(int station, const std::string& key) {
    const auto other = values_[1 - station].find(key);
    const bool distinct = other != values_[1 - station].end() &&
                          std::find(g_.distinct.begin(), g_.distinct.end(), key) != g_.distinct.end();
    std::string value;
    for (int attempt = 0; attempt < kDistinctTries; ++attempt) {
      const std::string before = std::move(over_);
      over_.clear();
      drawingValue_ = true;
      expand(valueRule(station, key).choice);
      drawingValue_ = false;
      value = joined(wordsOf(over_));
      over_ = before;
      if (!distinct || value != other->second) break;
    }
    if (value.empty()) fault("the value of {my." + key + "} came out empty", g_.rules.at(key).line);
    return value;
  }

  // The rule a station's slot is drawn from: with @by-call, the one of the
  // station's call ("qth_ja1") where there is one.
  const QsoRule& valueRule(int station, const std::string& key) const {
    if (std::find(g_.byCall.begin(), g_.byCall.end(), key) != g_.byCall.end())
      for (const std::string& callKey : callKeys(station == 0 ? qso_.callA : qso_.callB))
        if (const auto found = g_.rules.find(key + "_" + callKey); found != g_.rules.end()) return found->second;
    return g_.rules.at(key);
  }

  static std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
  }

  void endOver() {
    std::vector<std::string> words = wordsOf(over_);
    over_.clear();
    if (words.empty()) return;
    if (g_.wabunSignals) words = framed(words);
    qso_.overs.push_back(joined(words));
    qso_.sentBy.push_back(speaker_);
  }

  // 'k' kana, 'l' letters, 'n' neither (digits, signs), which either code sends.
  char classOf(const std::string& word) const {
    bool letters = false, kana = false;
    for (char c : word) {
      letters = letters || isLetter(static_cast<unsigned char>(c));
      kana = kana || isKanaByte(static_cast<unsigned char>(c));
    }
    if (letters && kana) fault("\"" + word + "\" mixes letters and kana in one word", 0);
    return kana ? 'k' : letters ? 'l' : 'n';
  }

  // The over with each run of kana between the Wabun opening signal ("#")
  // and the closing one ("$"), as sent on the air; digits and signs between
  // two kana words stay inside the run.
  std::vector<std::string> framed(const std::vector<std::string>& words) const {
    std::vector<char> classes;
    for (const std::string& word : words) classes.push_back(classOf(word));
    std::vector<std::string> out;
    bool inKana = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (classes[i] == 'k' && !inKana) {
        out.push_back("#");
        inKana = true;
      } else if (inKana && classes[i] != 'k') {
        std::size_t j = i;
        while (j < words.size() && classes[j] == 'n') ++j;
        if (j == words.size() || classes[j] == 'l') {
          out.push_back("$");
          inKana = false;
        }
      }
      out.push_back(words[i]);
    }
    if (inKana) out.push_back("$");
    return out;
  }

  const QsoGrammar& g_;
  std::uint64_t state_;
  Qso qso_;
  int speaker_ = -1;  // who sends the over being drawn: 0 A, 1 B; -1 before the first
  std::string over_;
  bool drawingValue_ = false;
  std::map<std::string, std::string> values_[2];  // each station's slots, as drawn
  std::set<std::string> told_[2];                 // the slots each station has said
};

}  // namespace

Qso drawQso(const QsoGrammar& grammar, std::uint64_t seed) { return QsoDraw(grammar, seed).run(); }

const QsoGrammar& qsoGrammar(int language) {
  static const std::shared_ptr<const QsoGrammar> english =
      readQsoGrammar(course_data::qsoEnglish, "qso_english.txt", 1);
  static const std::shared_ptr<const QsoGrammar> japanese =
      readQsoGrammar(course_data::qsoJapanese, "qso_japanese.txt", 2);
  return language == 2 ? *japanese : *english;
}

Qso drawQso(int language, std::uint64_t seed) { return drawQso(qsoGrammar(language), seed); }

std::string qsoText(const Qso& qso) {
  std::string text;
  for (const std::string& over : qso.overs) text += (text.empty() ? "" : " ") + over;
  return text;
}

}  // namespace kl
