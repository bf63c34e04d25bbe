// SPDX-License-Identifier: GPL-3.0-or-later
// EXCHANGE COPY: whole runs on the fake platform's virtual clock by a
// student who copies what was heard about 300 ms after it has sounded, as
// the script says (cut as heard, uncut, a field wrong, the call typed too,
// a repeat asked, Esc), into a record of its own.
#include <functional>
#include <map>
#include <set>

#include "lessons/drill_speed.h"
#include "lessons/exchange_drill.h"
#include "morse/speed_units.h"
#include "lessons/exchange_record.h"
#include "record/exchange_store.h"
#include "record/recorder.h"
#include "tests/lessons/interactive_lesson_fixture.h"
#include "tests/record/record_fixture.h"

namespace kl::test {
namespace {

// A copy of `heard` ("JA1ABC 5NN TT7") as the student types it.
using Typist = std::function<std::string(const std::string& heard)>;

std::string exchangeOnly(const std::string& heard) { return heard.substr(heard.find(' ') + 1); }

std::string uncut(std::string text) {
  for (char& c : text)
    if (c == 'T') c = '0';
    else if (c == 'N') c = '9';
  return text;
}

// The last digit of the exchange's number one more (9 to 0): one field wrong.
std::string lastDigitWrong(std::string text) {
  for (std::size_t i = text.size(); i-- > 0;) {
    const char c = text[i];
    if (c >= '0' && c <= '8') return text[i] = static_cast<char>(c + 1), text;
    if (c == '9' || c == 'N' || c == 'T') return text[i] = c == 'T' ? '1' : '0', text;
  }
  return text + "1";
}

class ExchangeCopy : public InteractiveLessonTest {
 protected:
  void SetUp() override {
    InteractiveLessonTest::SetUp();
    recorder.path = folder.pathOf("keylark.db");
    onSoundCall = [this](const SoundCall& call) { listen(call); };
  }
  void TearDown() override {
    lock.reset();
    resetRecorder();
    resetExchangeRecord();
    InteractiveLessonTest::TearDown();
  }

  bool runDrill() {
    fake::answerForm([this](const platform::FormRequest& r) {
      asked.push_back(r);
      return std::optional<std::vector<int>>(form);
    });
    return run(EXCHANGECOPY);
  }

  void listen(const SoundCall& call) {
    calls.push_back(call);
    if (call.kind == SoundCall::Open) heard.clear();
    if (call.kind == SoundCall::Start) {
      heard += settings.currentChar;
      soundedIn.insert(settings.language);
      tempos.insert({settings.tempo, tempoKeptByDrill().value_or(-1)});
      if (closeWhile && sounded.size() + 1 == closeWhile && heard.size() == 3) fake::closeMainWindowAt(fake::nowMs() + 5);
    }
    if (call.kind != SoundCall::Close || heard.empty()) return;
    const std::int64_t at = fake::nowMs() + 300;
    if (repeatAt && sounded.size() + 1 == static_cast<std::size_t>(repeatAt) && !repeated) {
      repeated = true;
      fake::keysAt(at, "*");
      return;
    }
    sounded.push_back(heard);
    const std::size_t n = sounded.size();
    if (n == releaseAfter) {
      waitingAtRelease = exchangeAnswersWaiting();
      lock.reset();
    }
    if (n > typists.size()) return fake::keysAt(at, "\x1b\r");  // Esc ends the run; Enter leaves
    const bool runEnds = n == static_cast<std::size_t>(form[0]);
    fake::keysAt(at, typists[n - 1](heard) + "\r" + (runEnds ? "\r" : ""));  // the last: Enter leaves too
  }

  std::vector<ExchangeAnswer> kept() const { return exchangeAnswers(openRecord(recorder.path).get()); }

  std::vector<int> form = {10, 125, 0, 2, 0, 1};  // 10 exchanges at 125, the first kind, N and T cut, plain, the call
  std::vector<Typist> typists;
  std::size_t repeatAt = 0;
  std::size_t releaseAfter = 0;
  std::size_t waitingAtRelease = 0;
  std::size_t closeWhile = 0;  // the window closed while this exchange sounds (0: never)
  bool repeated = false;
  std::string heard;
  std::vector<std::string> sounded;  // every exchange heard with its call, a repeat once
  std::set<int> soundedIn;
  std::set<std::pair<int, int>> tempos;  // the tempo sounded at, and the user's meanwhile
  std::vector<platform::FormRequest> asked;
  std::unique_ptr<OtherProgramsLock> lock;
  TempFolder folder;
};

TEST_F(ExchangeCopy, GivenCopiesCutUncutWrongWithTheCallAndRepeatedWeShouldJudgeEachFieldAndRecordIt) {
  typists = {
      [](const std::string& h) { return exchangeOnly(h); },                        // cut, as heard
      [](const std::string& h) { return uncut(exchangeOnly(h)); },                 // in full digits
      [](const std::string& h) { return lastDigitWrong(exchangeOnly(h)); },        // the number wrong
      [](const std::string& h) { return h; },                                      // the call typed too
      [](const std::string& h) { return uncut(exchangeOnly(h)); },                 // after a repeat
  };
  repeatAt = 5;
  EXPECT_TRUE(runDrill());
  ASSERT_EQ(sounded.size(), 6u);  // the sixth one left with Esc
  const std::vector<ExchangeAnswer> rows = kept();
  ASSERT_EQ(rows.size(), 5u);
  std::vector<bool> right;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ExchangeAnswer& a = rows[i];
    right.push_back(a.right);
    EXPECT_EQ(a.caller + " " + a.keyed, sounded[i]);
    EXPECT_EQ(a.position, static_cast<int>(i) + 1);
    EXPECT_EQ(a.kind, 1);
    EXPECT_EQ(a.cut, "NT");
    EXPECT_EQ(a.speedLpm, 125);
    EXPECT_EQ(a.planned, 10);
    EXPECT_EQ(a.repeated, i == 4);
    EXPECT_EQ(a.fieldsWrong, i == 2 ? 1 : 0);
    ASSERT_TRUE(a.reactionMs.has_value());
    EXPECT_NEAR(*a.reactionMs, 300, 20);
    // The row holds what the judgement is made from.
    const std::optional<Exchange> sent = exchangeOfValues(static_cast<ExchangeKind>(a.kind), a.sent);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sentExchange(*sent, cutOfChoice(cutChoiceOfLetters(a.cut))), a.keyed);
    EXPECT_EQ(fieldsWrong(judgeExchange(*sent, a.typed)), a.fieldsWrong);
  }
  EXPECT_EQ(right, (std::vector<bool>{true, true, false, true, true}));
  EXPECT_EQ(rows[0].typed, exchangeOnly(sounded[0]));
  EXPECT_EQ(rows[3].typed, exchangeOnly(sounded[3]));  // the call left out of the copy
  // The wrong one shown by field, the exchange beside it.
  const std::vector<std::string> display = texts("Text10");
  const std::optional<Exchange> third = exchangeOfValues(ExchangeKind::RstSerial, rows[2].sent);
  const std::string shown = "→" + rows[2].typed + "   RST right, NR " + third->fields[1].value + " typed " +
                            rows[2].typed.substr(rows[2].typed.find(' ') + 1) + "\r(" + sounded[2] + ")\r\r2 of 3 right";
  EXPECT_NE(std::find(display.begin(), display.end(), shown), display.end()) << shown;
  EXPECT_EQ(display.back().substr(0, display.back().find('\r')),
            "4 of 5 right   fields 9 of 10 right   125 letters/min");
  EXPECT_NE(display.back().find(" 3 " + rows[2].keyed), std::string::npos) << display.back();
  EXPECT_EQ(beeps(), 2);  // the wrong one's two
  EXPECT_TRUE(controlsEnabled());
}

TEST_F(ExchangeCopy, GivenTheJapaneseEditionWeShouldSendDomesticExchangesInTheInternationalCodeAtTheRunsSpeed) {
  settings.language = 2;
  form = {5, 140, 1, 1, 0, 0};  // with the power letter, 9 as N only, no call
  const Typist glued = [](const std::string& h) { return h; };
  typists = {glued, glued, glued, glued, glued};
  EXPECT_TRUE(runDrill());
  const std::vector<ExchangeAnswer> rows = kept();
  ASSERT_EQ(rows.size(), 5u);
  for (const ExchangeAnswer& a : rows) {
    EXPECT_EQ(a.kind, static_cast<int>(ExchangeKind::RstAreaPower));
    EXPECT_EQ(a.language, 2);
    EXPECT_TRUE(a.right) << a.keyed << " typed " << a.typed;
    EXPECT_EQ(a.caller, "");
    EXPECT_EQ(a.keyed.substr(2, 2), "N ");  // 5NN, now and then 58N
    EXPECT_TRUE(std::string("PLMH").find(a.keyed.back()) != std::string::npos) << a.keyed;
  }
  EXPECT_EQ(soundedIn, std::set<int>{1});
  EXPECT_EQ(settings.language, 2);
  EXPECT_EQ(tempos, (std::set<std::pair<int, int>>{{tempoForSpeed(140), 140}}));
  EXPECT_EQ(settings.tempo, 140);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].fields[2].choices.size(), 2u);
  EXPECT_EQ(asked[0].fields[2].choices[1], "RST, prefecture or district number and power (5NN 1TH)");
}

TEST_F(ExchangeCopy, GivenNoRecordWeShouldOfferAContestSpeedAndThenTheLastRunsSettings) {
  settings.tempo = tempoForSpeed(150);  // a learner faster than the contest speed
  typists = {};
  EXPECT_TRUE(runDrill());
  ASSERT_EQ(asked.size(), 1u);
  std::vector<int> offered;
  for (const platform::FormField& f : asked[0].fields) offered.push_back(f.value);
  EXPECT_EQ(offered, (std::vector<int>{20, 170, 0, 2, 0, 1}));
  form = {7, 110, 1, 4, 1, 0};
  typists = {[](const std::string& h) { return h; }};
  sounded.clear();
  asked.clear();
  EXPECT_TRUE(runDrill());
  sounded.clear();
  fake::answerForm([this](const platform::FormRequest& r) {
    asked.push_back(r);
    return std::optional<std::vector<int>>();
  });
  EXPECT_TRUE(run(EXCHANGECOPY));
  ASSERT_EQ(asked.size(), 2u);
  offered.clear();
  for (const platform::FormField& f : asked[1].fields) offered.push_back(f.value);
  EXPECT_EQ(offered, (std::vector<int>{7, 110, 1, 4, 1, 0}));
  EXPECT_TRUE(sounded.empty());  // Cancel: nothing sounded
}

TEST_F(ExchangeCopy, GivenARecordHeldByAnotherProgramWeShouldKeepTheAnswersAndWriteThemOnceItIsFree) {
  { RecordDb made = openRecord(recorder.path); }
  lock = std::make_unique<OtherProgramsLock>(recorder.path);
  releaseAfter = 3;  // held while the first two are answered
  const Typist right = [](const std::string& h) { return exchangeOnly(h); };
  typists = {right, right, right, right};
  EXPECT_TRUE(runDrill());
  const std::vector<ExchangeAnswer> rows = kept();
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].position, static_cast<int>(i) + 1);
  EXPECT_EQ(waitingAtRelease, 2u);  // the first two waited for it in memory
  EXPECT_EQ(exchangeAnswersWaiting(), 0u);
  EXPECT_TRUE(fake::logLines("msgbox").empty());
}

TEST_F(ExchangeCopy, GivenTheWindowClosedWhileAnExchangeSoundsWeShouldEndWithTheAnswersKeptAndTheUsersSpeed) {
  settings.language = 2;
  form = {10, 160, 0, 2, 0, 1};
  const Typist right = [](const std::string& h) { return exchangeOnly(h); };
  typists = {right, right, right, right};
  closeWhile = 3;
  EXPECT_FALSE(runDrill());
  EXPECT_EQ(sounded.size(), 2u);
  EXPECT_EQ(kept().size(), 2u);
  EXPECT_EQ(settings.tempo, 140);
  EXPECT_EQ(settings.language, 2);
  EXPECT_FALSE(tempoKeptByDrill().has_value());
  EXPECT_FALSE(exchangeCopyWaits());
}

}  // namespace
}  // namespace kl::test
