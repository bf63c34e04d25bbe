// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/qso_questions.h"

#include <algorithm>
#include <random>

#include "lessons/copy_score.h"
#include "runtime/text.h"

namespace kl {
namespace {

// Picks which facts of a QSO to ask after, judges typed keys and answers, and builds the marked
// QSO with its score. The indexes chosen go into AskedFact entries with the typed text and the
// verdict, and from these the result text is made. Overs, answers and typed text pass through
// normalCopy there, so that they are searched and shown in one form. Nothing is kept between
// calls, and positions and widths count bytes.
constexpr int kLongAnswer = 6;  // characters from which one slip is forgiven

// Blanks among the digits still leave a number. However long, it is forgiven no slip, as one wrong
// digit makes another number.
bool isNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == ' '; });
}

// A position at or past the end counts as a boundary, and so does the CR that parts two overs.
bool boundary(const std::string& text, std::size_t at) { return at >= text.size() || text[at] == ' ' || text[at] == '\r'; }

// Where `answer` stands in `text` from `from` on, as whole words when
// `words`; npos if nowhere.
std::size_t findAnswer(const std::string& text, const std::string& answer, std::size_t from, bool words) {
  // std::string::find finds an empty string at once, which would mark a fact of no length.
  if (answer.empty()) return std::string::npos;
  for (std::size_t at = text.find(answer, from); at != std::string::npos; at = text.find(answer, at + 1))
    if (!words || ((at == 0 || boundary(text, at - 1)) && boundary(text, at + answer.size()))) return at;
  return std::string::npos;
}

// A stretch to be bracketed: `at` and `length` in bytes of the joined text before any bracket goes
// in, `number` the question's, counted from 1.
struct Span {
  std::size_t at, length, number;
};

// Wraps one line at blanks after kQsoResultColumns bytes; a word longer than a line stays whole.
std::string wrapped(const std::string& line) {
  std::string out, current;
  std::size_t start = 0;
  // With <=, an empty line or one ending in a blank gives a last empty word, and then `start`
  // passes the end.
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(start, end - start);
    // The 1 is the blank before the word: after 55 bytes a word of 4 makes 60 and stays, a word of
    // 5 makes 61 and starts the next line.
    if (!current.empty() && current.size() + 1 + word.size() > kQsoResultColumns) {
      out += current + "\r";
      current.clear();
    }
    current += (current.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + current;
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

// Shuffles all indexes, keeps the first `count` and sorts those back into the order told: a
// shuffle 6 2 0 7 cut to 3 gives 0 2 6. A count below 0 is taken as 0. The standard does not fix
// how std::shuffle uses its draws, so another library may choose otherwise from the same seed.
std::vector<std::size_t> chooseQsoQuestions(const Qso& qso, int count, std::uint64_t seed) {
  std::vector<std::size_t> all(qso.facts.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  std::mt19937_64 draw(seed ^ 0x9E3779B97F4A7C15ULL);  // not the QSO's own draws from the seed
  std::shuffle(all.begin(), all.end(), draw);
  all.resize(std::min(all.size(), static_cast<std::size_t>(std::max(count, 0))));
  std::sort(all.begin(), all.end());
  return all;
}

// Nothing typed is wrong before any scoring. One slip passes from six characters on: "BOSTON"
// typed as "BOSTN" is right, "DAVE" typed as "DAVF" is wrong.
bool judgeQsoAnswer(const std::string& sent, const std::string& typed) {
  if (normalCopy(typed).empty()) return false;
  const CopyScore s = scoreCopy(sent, typed);
  const int errors = s.dropped + s.added + s.swapped;
  if (errors == 0) return true;
  return errors == 1 && s.sent >= kLongAnswer && !isNumber(normalCopy(sent));
}

// Looks at the whole answer, not at the place reached in it, so an answer holding both kana and
// letters takes either. Digits and signs always pass.
Judgement qsoKeyLock(const std::string& sent, unsigned char keyCode, int language) {
  // Compared as unsigned, since where plain char is signed a kana byte would be negative.
  const auto kana = [](char c) { return static_cast<unsigned char>(c) > 127; };
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const bool sentKana = std::any_of(sent.begin(), sent.end(), kana);
  const bool sentLetters = std::any_of(sent.begin(), sent.end(), letter);
  if (keyCode > 127 && !sentKana) return kanaLockToRelease;
  if (language == 2 && letter(static_cast<char>(keyCode)) && sentKana && !sentLetters) return kanaLockNeeded;
  return judgedRight;
}

// Each `fact` in `asked` must be an index into qso.facts. The brackets go in before the wrapping,
// so they count toward a line's bytes.
std::string qsoResultText(const Qso& qso, const std::vector<AskedFact>& asked) {
  std::string text;
  for (const std::string& over : qso.overs) text += (text.empty() ? "" : "\r") + normalCopy(over);
  // Each fact asked after where it was first told: as whole words after the
  // one told before it (facts come in the order told), else as whole words
  // anywhere, else inside a word ("20" of a Japanese "20ﾄﾞ"); never across a
  // fact already marked.
  std::vector<Span> spans;
  std::size_t from = 0;
  for (std::size_t q = 0; q < asked.size(); ++q) {
    const std::string answer = normalCopy(qso.facts[asked[q].fact].answer);
    const auto crosses = [&spans, &answer](std::size_t at) {
      // Two half-open ranges overlap when each starts before the other ends: a span at 5 of length
      // 2 is crossed by 3 bytes at 3, as 3 < 7 and 5 < 6.
      return std::any_of(spans.begin(), spans.end(),
                         [&](const Span& s) { return at < s.at + s.length && s.at < at + answer.size(); });
    };
    const auto firstFree = [&](std::size_t start, bool words) {
      std::size_t at = findAnswer(text, answer, start, words);
      while (at != std::string::npos && crosses(at)) at = findAnswer(text, answer, at + 1, words);
      return at;
    };
    std::size_t at = firstFree(from, true);
    if (at == std::string::npos) at = firstFree(0, true);
    if (at == std::string::npos) at = firstFree(0, false);
    // A fact found nowhere gets no brackets and leaves `from` where it was; its question still has
    // its line below the score.
    if (at == std::string::npos) continue;
    spans.push_back({at, answer.size(), q + 1});
    from = at + answer.size();
  }
  // From the last span to the first, so that an insertion never shifts a position still to be
  // used.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.at > b.at; });
  for (const Span& s : spans) {
    // The closing bracket goes first for the same reason: for question 2 on "BOB" at 10, "]" goes
    // in at 13, then "[2 " at 10.
    text.insert(s.at + s.length, "]");
    text.insert(s.at, "[" + std::to_string(s.number) + " ");
  }
  std::string shown;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    shown += (shown.empty() ? "" : "\r") + wrapped(text.substr(start, end - start));
    start = end + 1;
  }
  const auto right = std::count_if(asked.begin(), asked.end(), [](const AskedFact& a) { return a.right; });
  shown += "\r\r" + std::to_string(right) + " of " + std::to_string(asked.size()) + " right";
  // The columns as wide as their longest entry, and a blank or more between.
  std::vector<std::string> typedShown;
  std::size_t questionWidth = 0, typedWidth = 0;
  for (const AskedFact& a : asked) {
    const std::string typed = normalCopy(a.typed);
    typedShown.push_back(typed.empty() ? std::string("(nothing)") : typed);
    // The 1 keeps a blank before the arrow: "NAME OF W1AW?" has 13 bytes and makes the column 14
    // wide.
    questionWidth = std::max(questionWidth, qso.facts[a.fact].question.size() + 1);
    typedWidth = std::max(typedWidth, typedShown.back().size() + 2);
  }
  for (std::size_t q = 0; q < asked.size(); ++q) {
    const QsoFact& fact = qso.facts[asked[q].fact];
    shown += "\r" + std::to_string(q + 1) + " " + padded(fact.question, questionWidth) + sj("→") +
             padded(typedShown[q], typedWidth) + (asked[q].right ? sj("○") : sj("×  ") + normalCopy(fact.answer));
  }
  return shown;
}

}  // namespace kl
