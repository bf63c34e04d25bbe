// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/qso_template.h"

#include <algorithm>
#include <stdexcept>

#include "morse/code_table.h"
#include "runtime/kana.h"
#include "runtime/text.h"
#include "runtime/utf8.h"

namespace kl {
namespace {

using Kind = QsoNode::Kind;

// Reads the text of a QSO grammar into a tree of nodes for each rule, and answers two lookups: the
// plain entries of a list rule, and the keys that a call sign gives. The reader goes line by line;
// addAlternatives sets the text and position that group, sequence, angle and slot then share and
// advance, calling one another for nested parts. Names are checked after the last line, so a rule
// may be used above its definition. A fault throws std::runtime_error with the file's name and,
// where there is one, the line.
bool isNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// Must start with a letter, so that a name is never taken for a number.
bool isName(std::string_view s) {
  if (s.empty() || !(s[0] >= 'a' && s[0] <= 'z')) return false;
  for (char c : s)
    if (!isNameChar(c)) return false;
  return true;
}

// At most six digits, so 999999 is the highest and std::stoi cannot overflow an int of 32 bits.
bool isWhole(std::string_view s) {
  return !s.empty() && s.size() <= 6 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Drops a CR at the end too, so lines ended by CR LF read like those ended by LF. The result is a
// view into the caller's text.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The single-byte kana of CP932, with their punctuation.
bool isKanaByte(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }
bool isLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// Deeper than any grammar needs, and shallow enough for the reader's and the
// draw's recursion.
constexpr int kDeepestGroups = 16;

// Reads the grammar line by line; `line` is the one being read, for the faults.
class GrammarReader {
 public:
  // Fills the caller's grammar in place. Its fileName and language must be set before read(), as
  // the faults name the one and textNode goes by the other.
  GrammarReader(QsoGrammar& grammar) : g_(grammar) {}

  void read(std::string_view text) {
    std::string current;  // the rule that a continued line adds to
    std::size_t start = 0;
    // With <=, a last line without a line feed is read too; an empty text counts as one empty line
    // and then fails in check().
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      ++line_;
      readLine(text.substr(start, end - start), current);
      start = end + 1;
    }
    line_ = 0;
    check();
  }

 private:
  [[noreturn]] void fault(const std::string& why, int line) const {
    throw std::runtime_error(g_.fileName + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + why);
  }
  [[noreturn]] void fault(const std::string& why) const { fault(why, line_); }

  void readLine(std::string_view raw, std::string& current) {
    const std::string_view t = trimmed(raw);
    // Returns with `current` untouched, so blank lines and comments may stand between a rule and
    // its continued lines.
    if (t.empty() || t[0] == '#') return;
    // Tested on the raw line, since the trimmed one has lost the indent that marks a continuation.
    if (raw[0] == ' ' || raw[0] == '\t') {
      if (current.empty()) fault("a continued line without a rule before it");
      if (t[0] != '|') fault("a continued line starts with \"|\"");
      addAlternatives(current, t.substr(1));
      return;
    }
    if (t[0] == '@') {
      // A directive ends the rule before it: a continued line after it is a fault.
      current.clear();
      directive(t);
      return;
    }
    const std::size_t equals = t.find('=');
    const std::string_view name = equals == std::string_view::npos ? t : trimmed(t.substr(0, equals));
    if (equals == std::string_view::npos || !isName(name))
      fault("a rule is NAME = ALTERNATIVES, its name in lower-case letters, digits and \"_\"");
    current = std::string(name);
    // try_emplace leaves an existing rule as it was, so the fault can still name the line of the
    // first definition.
    const auto [rule, added] = g_.rules.try_emplace(current);
    if (!added)
      fault("rule <" + current + "> is defined twice (first on line " + std::to_string(rule->second.line) + ")");
    rule->second.line = line_;
    rule->second.choice.kind = Kind::Choice;
    rule->second.choice.line = line_;
    // Parsing an empty rest would add an empty alternative. A rule may thus start with its name
    // and "=" alone and get its alternatives from continued lines; check() refuses it if none
    // come.
    if (!trimmed(t.substr(equals + 1)).empty()) addAlternatives(current, t.substr(equals + 1));
  }

  void directive(std::string_view t) {
    const std::size_t blank = t.find(' ');
    const std::string_view word = t.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? std::string_view() : trimmed(t.substr(blank));
    if (word == "@wabun" && rest.empty()) {
      g_.wabunSignals = true;
    } else if (word == "@ask") {
      const std::size_t gap = rest.find(' ');
      const std::string key(rest.substr(0, gap));
      if (!isName(key) || gap == std::string_view::npos) fault("a question is @ask KEY QUESTION");
      // A second @ask for the same key replaces the first question, and its line with it.
      g_.asks[key] = cp932FromUtf8(trimmed(rest.substr(gap)));
      askLines_[key] = line_;
    } else if ((word == "@distinct" || word == "@by-call") && !rest.empty()) {
      std::size_t at = 0;
      while (at < rest.size()) {
        std::size_t gap = rest.find(' ', at);
        if (gap == std::string_view::npos) gap = rest.size();
        const std::string key(rest.substr(at, gap - at));
        // Blanks in a row give empty keys, which are passed over.
        if (!key.empty()) {
          if (!isName(key)) fault(std::string(word) + " names the keys of slots");
          (word == "@distinct" ? g_.distinct : g_.byCall).push_back(key);
          // Keeps the line where the key was first named, unlike @ask above.
          askLines_.try_emplace(key, line_);
        }
        at = gap + 1;
      }
    } else {
      fault("not a directive: " + std::string(t) + " (@wabun, @ask KEY QUESTION, @distinct KEYS, @by-call KEYS)");
    }
  }

  // Adds to what the rule has already, so a continued line extends its choice. A line such as "a |
  // b" arrives as one group with two parts, and each part becomes an alternative of the rule.
  void addAlternatives(const std::string& rule, std::string_view body) {
    text_ = body;
    at_ = 0;
    QsoNode top = group('\0');
    for (QsoNode& alternative : top.parts) g_.rules[rule].choice.parts.push_back(std::move(alternative));
  }

  // Alternatives up to `close` (')' or ']'; '\0' the end of the line).
  QsoNode group(char close) {
    // The whole line, with `close` '\0', is not counted as a group. A 17th open group is a fault.
    if (close && ++depth_ > kDeepestGroups) fault("groups nested deeper than " + std::to_string(kDeepestGroups));
    QsoNode node;
    node.line = line_;
    char separator = 0;
    for (;;) {
      // Runs at least once and again after each separator, so "(a|)" has two alternatives, the
      // second empty.
      node.parts.push_back(sequence());
      if (at_ >= text_.size()) {
        if (close) fault(std::string("\"") + (close == ')' ? '(' : '[') + "\" is not closed");
        break;
      }
      const char c = text_[at_++];
      // Tested before the separators; for the whole line no bracket matches, so a stray ")" or "]"
      // falls through to the fault below.
      if (c == close) break;
      if (c == '|' || c == '&') {
        if (separator && separator != c)
          fault("a group is either alternatives (|) or parts in any order (&), not both");
        separator = c;
        continue;
      }
      fault(std::string("\"") + c + "\" closes no group");
    }
    // Checked once the group is complete: "&" within [ ] or directly in a rule is refused, where
    // "[(a & b)]" is accepted.
    if (separator == '&' && close != ')') fault("parts in any order (&) go in ( )");
    if (close) --depth_;
    // An Optional keeps its alternatives as parts too, so "[a|b]" is one node with two parts.
    node.kind = close == ']' ? Kind::Optional : separator == '&' ? Kind::AllOf : Kind::Choice;
    return node;
  }

  // Parts up to "|", "&", ")", "]" or the end of the line.
  QsoNode sequence() {
    // Stops on the separator or closing bracket without consuming it; group() reads it next.
    QsoNode node;
    node.line = line_;
    std::string literal;
    // Must run before another kind of part is added, or the text gathered so far would land after
    // it. An empty literal adds nothing.
    auto flush = [&] {
      if (!literal.empty()) node.parts.push_back(textNode(literal));
      literal.clear();
    };
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '|' || c == '&' || c == ')' || c == ']') break;
      if (c == ' ' || c == '\t') {
        flush();
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
        // A run of blanks or tabs makes one Space. One at the start or end of an alternative is
        // kept here too.
        if (node.parts.empty() || node.parts.back().kind != Kind::Space) node.parts.push_back(leaf(Kind::Space));
      } else if (c == '(' || c == '[') {
        flush();
        ++at_;
        node.parts.push_back(group(c == '(' ? ')' : ']'));
      } else if (c == '<') {
        flush();
        node.parts.push_back(angle());
      } else if (c == '{') {
        flush();
        node.parts.push_back(slot());
      } else if (c == '>' || c == '}') {
        fault(std::string("\"") + c + "\" without its \"" + (c == '>' ? '<' : '{') + "\"");
      } else if ((c == 'A' || c == 'B') && literal.empty() && at_ + 1 < text_.size() && text_[at_ + 1] == ':') {
        // "A:" or "B:" counts only where no literal is under way, so a colon later in a word does
        // not start an over. The station is 0 for A and 1 for B, as in Qso::sentBy.
        QsoNode over = leaf(Kind::Over);
        over.station = c - 'A';
        node.parts.push_back(over);
        at_ += 2;
      } else {
        literal += c;
        ++at_;
      }
    }
    flush();
    return node;
  }

  QsoNode leaf(Kind kind) const {
    QsoNode node;
    node.kind = kind;
    node.line = line_;
    return node;
  }

  // Called with at_ on the opening mark, and leaves it just past the closing one. For "<5..35>"
  // from 0, the end is 6, the inside "5..35" and at_ becomes 7.
  std::string_view until(char close, const char* what) {
    const std::size_t end = text_.find(close, at_);
    if (end == std::string_view::npos) fault(std::string("\"") + what + "\" is not closed");
    const std::string_view inside = text_.substr(at_ + 1, end - at_ - 1);
    at_ = end + 1;
    return inside;
  }

  QsoNode angle() {
    const std::string_view inside = until('>', "<");
    const std::size_t dots = inside.find("..");
    // A name cannot hold a dot, so whatever has ".." and is not two whole numbers falls through to
    // the fault below. "5..35" splits at 1 into 5 and 35, and equal ends are allowed.
    if (dots != std::string_view::npos && isWhole(inside.substr(0, dots)) && isWhole(inside.substr(dots + 2))) {
      QsoNode node = leaf(Kind::Number);
      node.low = std::stoi(std::string(inside.substr(0, dots)));
      node.high = std::stoi(std::string(inside.substr(dots + 2)));
      if (node.low > node.high) fault("a number runs from the lower to the higher: <" + std::string(inside) + ">");
      return node;
    }
    if (!isName(inside)) fault("<" + std::string(inside) + "> is neither a rule nor a number (<5..35>)");
    QsoNode node = leaf(Kind::Rule);
    node.text = inside;
    return node;
  }

  QsoNode slot() {
    const std::string_view inside = until('}', "{");
    // {new.KEY} is also `mine`, so the checks treat it as a draw from the station's own rule.
    const bool fresh = inside.starts_with("new."), mine = fresh || inside.starts_with("my."),
               theirs = inside.starts_with("ur.");
    // "new." is four characters long, "my." and "ur." three.
    const std::string_view key = inside.substr(fresh ? 4 : 3);
    if (!(mine || theirs) || !isName(key))
      fault("{" + std::string(inside) + "} is not a slot: {my.KEY}, {new.KEY} or {ur.KEY}");
    QsoNode node = leaf(Kind::Slot);
    node.mine = mine;
    node.fresh = fresh;
    node.text = key;
    if (fresh && key == "call") fault("{new.call}: a call is no news");
    return node;
  }

  // A literal, folded to the trainer's kana in JAPANESE; every character must
  // be one the language's code table sends.
  QsoNode textNode(const std::string& utf8) const {
    // Folded before the lookup, so the table is asked for the kana that will be sent, while the
    // faults quote the text as written.
    const std::string folded = g_.language == 2 ? kana::foldUtf8(utf8) : utf8;
    QsoNode node = leaf(Kind::Text);
    bool letters = false, kanaToo = false;
    for (char32_t c : utf8::decode(folded)) {
      const std::string one = cp932FromUtf8(utf8::encode(c));
      if (one == "@" || one == "#" || one == "$")
        fault("\"" + one + "\" is a procedure signal, which the grammar puts in itself (in \"" + utf8 + "\")");
      // One byte for each character is required. A "?" that comes from any other character is
      // taken as a failed conversion and not as a question mark.
      if (one.size() != 1 || (c != U'?' && one == "?") || !findRow(one, g_.language))
        fault("\"" + utf8::encode(c) + "\" has no Morse code in " + (g_.language == 2 ? "Japanese" : "English") +
              " (in \"" + utf8 + "\")");
      letters = letters || isLetter(static_cast<unsigned char>(one[0]));
      kanaToo = kanaToo || isKanaByte(static_cast<unsigned char>(one[0]));
      node.text += one;
    }
    // Looks at one literal at a time, and at @wabun as read so far: the directive has an effect
    // here only on the lines below it.
    if (g_.wabunSignals && letters && kanaToo)
      fault("\"" + utf8 + "\" mixes letters and kana in one word: a space between them lets the Wabun signals in");
    return node;
  }

  // Every rule named exists, none refers to itself, the questions ask slots.
  void check() {
    if (!g_.rules.contains("qso")) fault("no rule <qso>, the whole QSO", 0);
    for (const auto& [name, rule] : g_.rules) {
      if (rule.choice.parts.empty()) fault("rule <" + name + "> has no alternatives", rule.line);
      // Done for all rules before the walk below, which looks rules up with at() and relies on
      // their being there.
      checkNames(rule.choice);
    }
    // Covers the keys of @ask, @distinct and @by-call alike.
    for (const auto& [key, line] : askLines_)
      if (!g_.rules.contains(key)) fault("no rule <" + key + "> to draw {my." + key + "} from", line);
    std::map<std::string, int> state;  // 1 being walked, 2 done
    for (const auto& [name, rule] : g_.rules) walk(name, state);
  }

  // Goes down through nested groups. "call" needs no rule in a slot, whether it is one's own or
  // the other's.
  void checkNames(const QsoNode& node) const {
    if (node.kind == Kind::Rule && !g_.rules.contains(node.text)) fault("no rule <" + node.text + ">", node.line);
    if (node.kind == Kind::Slot && node.text != "call" && !g_.rules.contains(node.text))
      fault("no rule <" + node.text + "> to draw {" + (node.mine ? "my." : "ur.") + node.text + "} from", node.line);
    for (const QsoNode& part : node.parts) checkNames(part);
  }

  // Walks depth first. A rule met again while still marked 1 is on the path being walked: with a =
  // <b> and b = <a>, the walk goes a, b and finds a at 1. A rule marked 2 is finished, so one
  // shared by several others is walked once.
  void walk(const std::string& name, std::map<std::string, int>& state) const {
    int& mark = state[name];
    if (mark == 2) return;
    if (mark == 1) fault("rule <" + name + "> refers to itself", g_.rules.at(name).line);
    mark = 1;
    walkNode(g_.rules.at(name).choice, state);
    // Marked done after its parts, as marking it earlier would hide a loop through them.
    state[name] = 2;
  }

  // Follows what would draw a rule: <RULE>, {my.KEY} and {new.KEY}. {ur.KEY} refers to what the
  // other station has told, so two stations' slots may name each other's keys without a loop.
  void walkNode(const QsoNode& node, std::map<std::string, int>& state) const {
    if (node.kind == Kind::Rule || (node.kind == Kind::Slot && node.mine && node.text != "call"))
      walk(node.text, state);
    for (const QsoNode& part : node.parts) walkNode(part, state);
  }

  QsoGrammar& g_;
  int line_ = 0;
  // A view into the text given to read(), so it holds only while that text lives.
  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;  // the groups open where the reader is
  std::map<std::string, int> askLines_;  // where each @ask and @distinct key is named
};

void listOf(const QsoGrammar& grammar, const std::string& rule, std::vector<std::string>& entries, bool& plain,
            int depth);

// Appends what is fixed text and clears `plain` at anything that depends on a draw. `plain` is
// never set back to true, so one such part spoils the whole list.
void joinText(const QsoNode& node, std::string& out, bool& plain) {
  switch (node.kind) {
    case Kind::Text:
      out += node.text;
      break;
    case Kind::Space:
      out += ' ';
      break;
    case Kind::Sequence:
      for (const QsoNode& part : node.parts) joinText(part, out, plain);
      break;
    default:
      plain = false;
  }
}

void listOf(const QsoGrammar& grammar, const std::string& rule, std::vector<std::string>& entries, bool& plain,
            int depth) {
  const auto found = grammar.rules.find(rule);
  // The rule asked for is at depth 0, and lists up to eight below it are followed. A rule not
  // found or a deeper chain makes the result not plain.
  if (found == grammar.rules.end() || depth > 8) {
    plain = false;
    return;
  }
  for (const QsoNode& alternative : found->second.choice.parts) {
    const QsoNode* only = nullptr;  // the one part of an alternative that names another list
    int parts = 0;
    for (const QsoNode& part : alternative.parts)
      if (part.kind != Kind::Space) only = ++parts == 1 ? &part : nullptr;
    // An alternative that is just <other> is replaced by the entries of that list, in place. With
    // more beside it, as in "<other> X", it goes to joinText, which clears `plain`.
    if (only && only->kind == Kind::Rule) {
      listOf(grammar, only->text, entries, plain, depth + 1);
      continue;
    }
    std::string text;
    joinText(alternative, text, plain);
    // Trimmed because the blanks around "|" were kept as Space nodes. An empty alternative gives
    // an empty entry.
    entries.push_back(std::string(trimmed(text)));
  }
}

}  // namespace

// A language other than 2 is read as 1. Throws at the first fault, so a grammar that is returned
// has passed all the checks, and it is const from then on.
std::shared_ptr<const QsoGrammar> readQsoGrammar(std::string_view text, const std::string& fileName, int language) {
  auto grammar = std::make_shared<QsoGrammar>();
  grammar->fileName = fileName;
  grammar->language = language == 2 ? 2 : 1;
  GrammarReader(*grammar).read(text);
  return grammar;
}

// All or nothing: if a part is not plain text, the entries gathered so far are dropped. An unknown
// rule gives an empty result too, without a throw.
std::vector<std::string> qsoListEntries(const QsoGrammar& grammar, const std::string& rule) {
  std::vector<std::string> entries;
  bool plain = true;
  listOf(grammar, rule, entries, plain, 0);
  return plain ? entries : std::vector<std::string>{};
}

// Lower-case keys from the most particular to the widest: "JA1ABC" gives ja1, ja, j1, j. "W1AW"
// gives w1 and w, since its one-letter prefix repeats them.
std::vector<std::string> callKeys(std::string_view call) {
  std::string base(call.substr(0, call.find('/')));
  const std::size_t slash = call.find('/');
  const std::string_view after = slash == std::string_view::npos ? std::string_view() : call.substr(slash + 1);
  // Starts at 1 because a prefix may begin with a digit: "7K1ABC" splits into "7K" and "1". With
  // no digit further on, the whole base is the prefix and the digit stays empty.
  std::size_t digitAt = 1;
  while (digitAt < base.size() && !(base[digitAt] >= '0' && base[digitAt] <= '9')) ++digitAt;
  std::string prefix = base.substr(0, digitAt), digit = digitAt < base.size() ? base.substr(digitAt, 1) : "";
  // A single digit after the slash replaces the call's own: "JA1ABC/3" gives ja3, ja, j3, j.
  // Another ending, such as "/P", changes nothing.
  if (after.size() == 1 && after[0] >= '0' && after[0] <= '9') digit = std::string(after);
  for (char& c : prefix) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  std::vector<std::string> keys;
  for (const std::string& key : {prefix + digit, prefix, prefix.substr(0, 1) + digit, prefix.substr(0, 1)})
    if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  return keys;
}

}  // namespace kl
