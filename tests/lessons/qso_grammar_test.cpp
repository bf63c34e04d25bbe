// SPDX-License-Identifier: GPL-3.0-or-later
// The QSO grammar: a thousand draws of each language distinct, sendable,
// hanging together (the two calls, the names, the facts as told), the Wabun
// signals around every kana run; the template language's parts on small
// grammars of its own; and malformed data reported with its file and line.
#include "lessons/qso_grammar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "lessons/callsigns.h"
#include "lessons/qso_template.h"
#include "morse/code_table.h"
#include "runtime/text.h"

namespace kl::test {
namespace {

// The language numbers as drawQso, qsoGrammar, findRow and wellFormedCall take them. The same
// character can be sendable in one language and not in the other, so each check must be given the
// language its QSO was drawn in.
constexpr int kEnglish = 1;
constexpr int kJapanese = 2;
constexpr int kDraws = 1000;

// Splits at blanks, and a run of blanks gives no empty word: " R  K" becomes "R" and "K". The
// checks below compare whole words, so a call or a signal only counts when it stands by itself.
std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The blank added at the end closes the last word, which would otherwise never be pushed.
  for (char c : text + ' ') {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Half-width katakana are the single bytes 0xA1 to 0xDF in CP932. Where char is signed these bytes
// are negative, so without the casts the comparison would find no kana at all.
bool isKana(char c) { return static_cast<unsigned char>(c) >= 0xA1 && static_cast<unsigned char>(c) <= 0xDF; }
// Capitals only. A digit is neither letter nor kana, so the Wabun check lets it stand on either
// side of the signals.
bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }

// A name as addressed: "BOB", or in Japanese also "ﾀﾅｶｻﾝ".
std::string bareName(const std::string& word) {
  const std::string& san = sj("ｻﾝ");
  // The word must be longer than the suffix: a word that is nothing but ｻﾝ comes back whole, not
  // as an empty name.
  if (word.size() > san.size() && word.ends_with(san)) return word.substr(0, word.size() - san.size());
  return word;
}

// Gives the answer of the first fact with this key about this station, or an empty string when
// there is none. Callers test for the empty string to find a fact that was never told.
std::string factOf(const Qso& qso, const std::string& key, const std::string& call) {
  for (const QsoFact& fact : qso.facts)
    if (fact.key == key && fact.call == call) return fact.answer;
  return "";
}

// The QTHs a station of `call` draws from.
std::vector<std::string> qthsOf(const QsoGrammar& grammar, const std::string& call) {
  // The keys run from the narrowest to the widest and the first list with entries wins. For JA1ABC
  // that is qth_ja1, qth_ja, qth_j1, qth_j, and the plain qth list only when all four are empty.
  for (const std::string& key : callKeys(call))
    if (std::vector<std::string> list = qsoListEntries(grammar, "qth_" + key); !list.empty()) return list;
  return qsoListEntries(grammar, "qth");
}

// Everything one QSO must be; `names` the grammar's list of names.
void expectWellMade(const Qso& qso, int language, const std::set<std::string>& names) {
  // Overs and senders are parallel lists, and the loops below index both with the same number, so
  // unequal sizes must stop here. A failed ASSERT leaves only this function, which is why the
  // caller looks for failures itself.
  ASSERT_EQ(qso.overs.size(), qso.sentBy.size());
  ASSERT_GE(qso.overs.size(), 4u);
  EXPECT_NE(qso.callA, qso.callB);
  // Indexed by the station number used in sentBy: 0 is callA, 1 is callB. With me as the sender,
  // calls[1 - me] is therefore the other station.
  const std::string calls[2] = {qso.callA, qso.callB};
  EXPECT_EQ(qso.sentBy.front(), 0);
  EXPECT_TRUE(qso.overs.front().starts_with("CQ ")) << qso.overs.front();
  EXPECT_NE(qso.overs.front().find("DE " + qso.callA), std::string::npos) << qso.overs.front();

  // Sendable in the language, character by character.
  for (char c : qsoText(qso)) EXPECT_NE(findRow(std::string(1, c), language), nullptr) << utf8FromCp932(qsoText(qso));

  // Collected for the search for strange calls further down: an answer may happen to have the form
  // of a call, and must not then be taken for a third station.
  std::set<std::string> answers;
  for (const QsoFact& fact : qso.facts) {
    answers.insert(fact.answer);
    // Fatal, because the next step takes every call that is not callA for callB.
    ASSERT_TRUE(fact.call == qso.callA || fact.call == qso.callB) << fact.call;
    EXPECT_NE(fact.question.find(fact.call), std::string::npos) << utf8FromCp932(fact.question);
    const int station = fact.call == qso.callA ? 0 : 1;
    bool told = false;
    // The answer has to be in an over sent by the station the fact is about; the other one
    // repeating it does not count. It is searched for in the whole over, not word by word, so an
    // answer of several words is found too.
    for (std::size_t i = 0; i < qso.overs.size(); ++i)
      told = told || (qso.sentBy[i] == station && qso.overs[i].find(fact.answer) != std::string::npos);
    EXPECT_TRUE(told) << fact.key << " " << utf8FromCp932(fact.answer) << " is not in an over of " << fact.call;
  }
  EXPECT_GE(qso.facts.size(), 6u) << "too few facts for a lesson's questions";
  for (const char* key : {"rst", "name", "qth"})
    for (const std::string& call : calls) EXPECT_NE(factOf(qso, key, call), "") << key << " of " << call;
  // The names must differ for the check of who addresses whom: with one name for both, each
  // mention would pass as the sender's own.
  EXPECT_NE(factOf(qso, "name", qso.callA), factOf(qso, "name", qso.callB));
  for (const std::string& call : calls) {
    const std::vector<std::string> qths = qthsOf(qsoGrammar(language), call);
    EXPECT_NE(std::find(qths.begin(), qths.end(), factOf(qso, "qth", call)), qths.end())
        << utf8FromCp932(factOf(qso, "qth", call)) << " is no QTH of " << call;
  }

  // Who speaks to whom: "X DE Y" is the other's call and the sender's; no
  // other call is heard; a name is the sender's own or one the other has told.
  std::set<std::string> toldNames[2];
  // The overs must be walked in the order sent, since toldNames grows on the way. If A sends NAME
  // BOB, BOB enters toldNames[0], and from then on B may say BOB; a BOB from B before that fails.
  for (std::size_t i = 0; i < qso.overs.size(); ++i) {
    const int me = qso.sentBy[i];
    const std::vector<std::string> words = wordsOf(qso.overs[i]);
    SCOPED_TRACE(utf8FromCp932(qso.overs[i]));
    for (std::size_t w = 0; w < words.size(); ++w) {
      if (words[w] == "DE") {
        // Fatal, since the word after DE is read next.
        ASSERT_LT(w + 1, words.size());
        EXPECT_EQ(words[w + 1], calls[me]);
        // An over may begin with DE, so there may be no word before it. CQ and QRZ? call no
        // station in particular; any other word in that place must be the other station's call.
        if (w > 0 && words[w - 1] != "CQ" && words[w - 1] != "QRZ?") {
          EXPECT_EQ(words[w - 1], calls[1 - me]);
        }
      }
      if (wellFormedCall(words[w], language) && !answers.contains(words[w])) {
        EXPECT_TRUE(words[w] == qso.callA || words[w] == qso.callB) << words[w];
      }
      const std::string name = bareName(words[w]);
      // Words outside the grammar's list of names say nothing about who is addressed.
      if (!names.contains(name)) continue;
      if (name == factOf(qso, "name", calls[me])) {
        toldNames[me].insert(name);
      } else {
        EXPECT_EQ(name, factOf(qso, "name", calls[1 - me])) << utf8FromCp932(name) << " is neither station's name";
        EXPECT_TRUE(toldNames[1 - me].contains(name)) << utf8FromCp932(name) << " addressed before it was told";
      }
    }
  }
}

// The sets are made anew for each language, so each must reach the counts and show all the fact
// keys by itself.
TEST(QsoGrammar, GivenAThousandDrawsOfEachLanguageWeShouldGetAThousandDistinctWellMadeQsos) {
  for (int language : {kEnglish, kJapanese}) {
    SCOPED_TRACE(testing::Message() << "language " << language);
    const std::vector<std::string> list = qsoListEntries(qsoGrammar(language), "name");
    ASSERT_GE(list.size(), 40u);
    const std::set<std::string> names(list.begin(), list.end());
    std::set<std::string> texts;
    std::set<std::string> keys;
    std::set<std::vector<std::string>> orders;  // the order in which the facts come
    for (std::uint64_t seed = 0; seed < kDraws; ++seed) {
      SCOPED_TRACE(testing::Message() << "seed " << seed);
      const Qso qso = drawQso(language, seed);
      EXPECT_EQ(qso.language, language);
      expectWellMade(qso, language, names);
      // Stops at the first bad seed and prints its overs, so one fault in the grammar does not
      // fill the log a thousand times. The seed and language come from the traces.
      if (HasFatalFailure() || HasFailure()) {
        for (const std::string& over : qso.overs) ADD_FAILURE() << utf8FromCp932(over);
        return;
      }
      texts.insert(qsoText(qso));
      std::vector<std::string> order;
      for (const QsoFact& fact : qso.facts) {
        keys.insert(fact.key);
        // The key and the station together, such as "rstA" or "nameB", so the same facts told by
        // the stations in another order count as another order.
        order.push_back(fact.key + (fact.call == qso.callA ? "A" : "B"));
      }
      orders.insert(order);
    }
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(kDraws));
    // An exact match: a fact key added to the grammar must be added here, and one that never turns
    // up in the thousand draws fails as well.
    EXPECT_EQ(keys, (std::set<std::string>{"age", "antenna", "name", "power", "qth", "rig", "rst", "temp", "weather",
                                           "years"}));
    EXPECT_GE(orders.size(), 200u) << "the facts should come in many orders";
  }
}

TEST(QsoGrammar, GivenTheSameSeedWeShouldDrawTheSameQsoAndGivenAnotherAnother) {
  for (int language : {kEnglish, kJapanese}) {
    EXPECT_EQ(qsoText(drawQso(language, 7)), qsoText(drawQso(language, 7)));
    EXPECT_NE(qsoText(drawQso(language, 7)), qsoText(drawQso(language, 8)));
  }
}

// Every run of kana is sent between the Wabun opening signal and the closing
// one; letters only outside them, and every over ends outside.
TEST(QsoGrammar, GivenJapaneseQsosWeShouldFindEveryKanaRunBetweenTheWabunSignals) {
  // Counted so that the test cannot pass by finding no kana: more than 400 runs in 200 QSOs is
  // over two in each on average.
  int runs = 0;
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    for (const std::string& over : drawQso(kJapanese, seed).overs) {
      SCOPED_TRACE(utf8FromCp932(over));
      // Starts afresh with each over, so a run left open in one cannot be closed in the next.
      bool inWabun = false;
      for (const std::string& word : wordsOf(over)) {
        if (word == "#") {
          EXPECT_FALSE(inWabun);
          inWabun = true;
          ++runs;
        } else if (word == "$") {
          EXPECT_TRUE(inWabun);
          inWabun = false;
        } else {
          for (char c : word) {
            if (isKana(c)) {
              EXPECT_TRUE(inWabun) << utf8FromCp932(word);
            }
            if (isLetter(c)) {
              EXPECT_FALSE(inWabun) << word;
            }
          }
        }
      }
      EXPECT_FALSE(inWabun);
    }
  }
  EXPECT_GT(runs, 400);
}

TEST(QsoGrammar, GivenEnglishQsosWeShouldHearTheUsualAnswersOfAnOver) {
  std::map<std::string, int> heard;
  const std::vector<std::string> phrases = {"TNX FER CALL", "R R",      "BK", "HW?", "FB",
                                            "CUAGN",        "73 ES GL", "SK", "E E", "QSL"};
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    // Blanks at both ends let a phrase match as whole words even where it opens or closes the
    // text. Each QSO adds at most one to a phrase's count, so 15 means 15 QSOs of the 300.
    const std::string text = " " + qsoText(drawQso(kEnglish, seed)) + " ";
    for (const std::string& phrase : phrases) heard[phrase] += text.find(" " + phrase + " ") != std::string::npos;
  }
  for (const std::string& phrase : phrases) EXPECT_GE(heard[phrase], 15) << phrase;
}

struct Malformed {
  const char* text;
  const char* message;
};

Qso drawFrom(const std::string& text, std::uint64_t seed, int language = kEnglish) {
  return drawQso(*readQsoGrammar(text, "test.txt", language), seed);
}

TEST(QsoTemplate, GivenACallWeShouldLookItsSlotsUpByItsPrefixDigitAndArea) {
  struct Case {
    const char* call;
    std::vector<std::string> keys;
  };
  // A figure after the stroke replaces the call's own digit (JA1ABC/3 gives ja3), a P changes
  // nothing, and a prefix before the stroke takes over (DL/G4ABC gives dl). With a one-letter
  // prefix the long and short forms coincide and are listed once.
  const Case cases[] = {
      {"JA1ABC", {"ja1", "ja", "j1", "j"}},
      {"7K3XYZ", {"7k3", "7k", "73", "7"}},
      {"JA1ABC/3", {"ja3", "ja", "j3", "j"}},
      {"DL/G4ABC", {"dl", "d"}},
      {"G4ABC/P", {"g4", "g"}},
      {"K1AB", {"k1", "k"}},
      {"KH6XX", {"kh6", "kh", "k6", "k"}},
      {"9A1AA", {"9a1", "9a", "91", "9"}},
  };
  for (const Case& c : cases) EXPECT_EQ(callKeys(c.call), c.keys) << c.call;
  const std::string grammar =
      "@by-call qth\nqso = A: {my.qth} B: {my.qth}\nqth = ANY\nqth_j = JAPAN\nqth_j3 = OSAKA\nqth_71 = <qth_j1>\n"
      "qth_j1 = TOKYO\n";
  // The grammar's rules again, as the test expects them: 71 reaches TOKYO through its reference to
  // qth_j1. A 7K1 call finds it under its third key, while a 7K3 call finds nothing and gets ANY.
  const std::map<std::string, std::string> rules = {{"j1", "TOKYO"}, {"71", "TOKYO"}, {"j3", "OSAKA"}, {"j", "JAPAN"}};
  std::set<std::string> drawn;
  for (std::uint64_t seed = 0; seed < 100; ++seed) {
    const Qso qso = drawFrom(grammar, seed, kJapanese);
    const std::string calls[2] = {qso.callA, qso.callB};
    for (int station : {0, 1}) {
      std::string expected = "ANY";
      for (const std::string& key : callKeys(calls[station]))
        if (rules.contains(key)) {
          expected = rules.at(key);
          break;
        }
      EXPECT_EQ(qso.overs[station], expected) << calls[station];
      drawn.insert(qso.overs[station]);
    }
  }
  // All four must have come up, or some branch of the lookup went untried in the hundred draws.
  EXPECT_EQ(drawn, (std::set<std::string>{"ANY", "JAPAN", "OSAKA", "TOKYO"}));
}

// The template language on grammars of its own.
TEST(QsoTemplate, GivenItsPartsWeShouldDrawWhatEachSays) {
  const std::string grammar =
      "@ask name NAME OF {call}?\n"
      "qso = A: CQ DE {my.call} B: {ur.call} DE {my.call} ( HI {ur.name} | HI ) [NAME {my.name}] A: <end>\n"
      "end = R ( {ur.name} | ) (<one> & <two>) {new.name} <1..3>\n"
      "   | R R <1..3>\n"
      "one = ONE\n"
      "two = TWO\n"
      "name = BOB | JIM\n";
  // A's last overs without their closing number: "R BOB ONE TWO JIM 2" is kept as "R BOB ONE TWO
  // JIM". There B has told BOB, the & parts came in the order written, and JIM is A's own name.
  std::set<std::string> ends;
  std::set<std::string> seconds;
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    const Qso qso = drawFrom(grammar, seed);
    ASSERT_EQ(qso.overs.size(), 3u);
    EXPECT_EQ(qso.sentBy, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(qso.overs[0], "CQ DE " + qso.callA);
    // A never told a name, so B's greeting cannot name A.
    EXPECT_TRUE(qso.overs[1].starts_with(qso.callA + " DE " + qso.callB + " HI")) << qso.overs[1];
    EXPECT_EQ(qso.overs[1].find("HI BOB"), std::string::npos);
    EXPECT_EQ(qso.overs[1].find("HI JIM"), std::string::npos);
    seconds.insert(qso.overs[1].substr(qso.overs[1].find(" HI")));
    ends.insert(qso.overs[2].substr(0, qso.overs[2].find_last_of(' ')));
    // Only when B's optional part was drawn is the first fact B's. Otherwise it is A's from the
    // last over, or there is none when that over was R R.
    if (qso.overs[1].find("NAME") != std::string::npos) {
      ASSERT_GE(qso.facts.size(), 1u);  // B's told name, then A's in the end
      EXPECT_EQ(qso.facts[0].question, "NAME OF " + qso.callB + "?");
      EXPECT_EQ(qso.overs[1], qso.callA + " DE " + qso.callB + " HI NAME " + qso.facts[0].answer);
    }
  }
  EXPECT_EQ(seconds, (std::set<std::string>{" HI", " HI NAME BOB", " HI NAME JIM"}));
  // The parts in any order, the other's name once told, a number, a choice.
  for (const char* end : {"R R", "R ONE TWO BOB", "R TWO ONE JIM", "R BOB ONE TWO JIM", "R JIM ONE TWO BOB"})
    EXPECT_TRUE(ends.contains(end)) << end << testing::PrintToString(ends);
}

// These grammars read without fault and fail only when drawn. A slot standing alone is reported
// itself; where a rule has alternatives, the fault is that none of them can be used, with the line
// of that rule.
TEST(QsoTemplate, GivenASlotTheOtherHasNotToldAndNoWayAroundItWeShouldSaySo) {
  const Malformed cases[] = {
      {"qso = A: CQ B: HI {ur.name}\nname = BOB\n", "test.txt:1: {ur.name} before the other station has told it"},
      {"qso = A: CQ B: <hi>\nhi = HI {ur.name} | {ur.name}\nname = BOB\n",
       "test.txt:2: none of its alternatives can be said here: each speaks of what the other station has not told"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      drawFrom(c.text, 1);
      ADD_FAILURE() << "drawn without a fault";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(QsoTemplate, GivenMalformedDataWeShouldReportItWithItsFileAndLine) {
  const Malformed cases[] = {
      {"qso = A: <greting>\n", "test.txt:1: no rule <greting>"},
      {"# a comment\nqso = A: (HI | HELLO\n", "test.txt:2: \"(\" is not closed"},
      {"qso = A: [HI | HELLO)\n", "test.txt:1: \")\" closes no group"},
      {"qso = A: HI)\n", "test.txt:1: \")\" closes no group"},
      {"qso = A: hi\n", "test.txt:1: \"h\" has no Morse code in English (in \"hi\")"},
      {"qso = A: HI: THERE\n", "test.txt:1: \":\" has no Morse code in English (in \"HI:\")"},
      {"qso = A: {me.name}\n", "test.txt:1: {me.name} is not a slot: {my.KEY}, {new.KEY} or {ur.KEY}"},
      {"qso = A: (HI | HO & HA)\n",
       "test.txt:1: a group is either alternatives (|) or parts in any order (&), not both"},
      {"qso = A: [HI & HO]\n", "test.txt:1: parts in any order (&) go in ( )"},
      {"qso = A: HI & HO\n", "test.txt:1: parts in any order (&) go in ( )"},
      {"qso = A: <9..5>\n", "test.txt:1: a number runs from the lower to the higher: <9..5>"},
      {"qso = A: <Name>\n", "test.txt:1: <Name> is neither a rule nor a number (<5..35>)"},
      {"qso = A: <name\n", "test.txt:1: \"<\" is not closed"},
      {"qso = A: HI}\n", "test.txt:1: \"}\" without its \"{\""},
      {"qso = A: {my.name}\n", "test.txt:1: no rule <name> to draw {my.name} from"},
      {"qso = A: HI\n\n  | HO\n  HA\n", "test.txt:4: a continued line starts with \"|\""},
      {"  | HI\nqso = A: HI\n", "test.txt:1: a continued line without a rule before it"},
      {"qso = A: HI\nhi = HI\nhi = HO\n", "test.txt:3: rule <hi> is defined twice (first on line 2)"},
      {"qso = A: <a>\na = <b>\nb = X <a>\n", "test.txt:2: rule <a> refers to itself"},
      {"qso = A: ((((((((((((((((((HI))))))))))))))))))\n", "test.txt:1: groups nested deeper than 16"},
      {"qso = A: HI\nQSO = A: HI\n",
       "test.txt:2: a rule is NAME = ALTERNATIVES, its name in lower-case letters, digits and \"_\""},
      {"qso =\nhi = HI\n", "test.txt:1: rule <qso> has no alternatives"},
      {"hi = HI\n", "test.txt: no rule <qso>, the whole QSO"},
      {"@ask name NAME?\nqso = A: HI\n", "test.txt:1: no rule <name> to draw {my.name} from"},
      {"@wabun please\nqso = A: HI\n",
       "test.txt:1: not a directive: @wabun please (@wabun, @ask KEY QUESTION, @distinct KEYS, @by-call KEYS)"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // Nothing is drawn here: each fault must already be found on reading, whatever a seed would
      // have chosen.
      readQsoGrammar(c.text, "test.txt", kEnglish);
      ADD_FAILURE() << "read without a fault";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(QsoTemplate, GivenJapaneseDataWeShouldFoldItsKanaAndRefuseWhatWabunCannotSend) {
  const Qso qso = drawFrom("@wabun\nqso = A: CQ DE {my.call} コンニチハ 599 ジョウトウ\n", 3, kJapanese);
  // Full-width kana become half-width ones, a voiced kana becomes two characters and a small one
  // its large form: ジョ is sent as ｼﾞﾖ. The 599 between kana words stays inside the same pair of
  // signals.
  EXPECT_EQ(qso.overs, (std::vector<std::string>{"CQ DE " + qso.callA + " # " + sj("ｺﾝﾆﾁﾊ 599 ｼﾞﾖｳﾄｳ") + " $"}));
  // The message quotes the refused character as folded but the word as written, so "｡" is reported
  // in "ハイ。".
  const Malformed cases[] = {
      {"qso = A: ハイ。\n", "test.txt:1: \"｡\" has no Morse code in Japanese (in \"ハイ。\")"},
      {"qso = A: 漢字\n", "test.txt:1: \"漢\" has no Morse code in Japanese (in \"漢字\")"},
      {"@wabun\nqso = A: QTHハ\n",
       "test.txt:2: \"QTHハ\" mixes letters and kana in one word: a space between them lets the Wabun signals in"},
      {"qso = A: HI #\n", "test.txt:1: \"#\" is a procedure signal, which the grammar puts in itself (in \"#\")"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      readQsoGrammar(c.text, "test.txt", kJapanese);
      ADD_FAILURE() << "read without a fault";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace kl::test
