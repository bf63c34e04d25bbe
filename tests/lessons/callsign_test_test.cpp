// SPDX-License-Identifier: GPL-3.0-or-later
// CALLSIGN SPEED TEST: its rules as a table, and whole runs on the fake
// platform's virtual clock by a student who copies by ear, about 300 ms
// after each call has sounded, into a record of its own.
#include <sqlite3.h>

#include <functional>
#include <map>
#include <set>

#include "lessons/callsign_run.h"
#include "lessons/callsign_score.h"
#include "lessons/callsign_test.h"
#include "lessons/callsigns.h"
#include "lessons/total_lesson.h"
#include "morse/speed_units.h"
#include "record/callsign_store.h"
#include "record/recorder.h"
#include "tests/lessons/interactive_lesson_fixture.h"
#include "tests/record/record_fixture.h"

namespace kl::test {
namespace {

TEST(CallPoints, GivenCallsOfEachLengthSpeedErrorsAndRepeatWeShouldScoreTheRule) {
  struct Case {
    int length, speedLpm, errors;
    bool repeated;
    int points;
  };
  const Case cases[] = {
      {4, 100, 0, false, 40},   // W1AW copied right at 100
      {6, 120, 0, false, 72},   // DL1ABC
      {6, 120, 1, false, 60},   // one character wrong: five copied
      {6, 120, 1, true, 30},    // and heard twice: half
      {6, 125, 0, true, 38},    // 37.5: halves up
      {5, 25, 0, false, 13},    // 12.5 at the slowest
      {8, 181, 0, false, 145},  // JA1ABC/P at the fastest: 144.8
      {5, 100, 5, false, 0},    // nothing copied
      {5, 100, 7, false, 0},    // more faults than characters: never below none
      {0, 100, 0, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(callPoints(c.length, c.speedLpm, c.errors, c.repeated), c.points)
        << c.length << " characters at " << c.speedLpm << ", " << c.errors << " wrong" << (c.repeated ? ", repeated" : "");
}

TEST(CallCopy, GivenCopiesOfACallWeShouldCountTheFewestEdits) {
  EXPECT_EQ(judgeCallCopy("DL1ABC", "dl1abc").errors, 0);
  EXPECT_TRUE(judgeCallCopy("DL1ABC", " DL1ABC ").right);
  EXPECT_EQ(judgeCallCopy("DL1ABC", "DL1AB").errors, 1);     // dropped
  EXPECT_EQ(judgeCallCopy("DL1ABC", "DLL1ABC").errors, 1);   // added
  EXPECT_EQ(judgeCallCopy("DL1ABC", "DL1ABD").errors, 1);    // swapped
  EXPECT_EQ(judgeCallCopy("DL1ABC", "").errors, 6);
  EXPECT_EQ(judgeCallCopy("DL1ABC", "").length, 6);
}

TEST(CallSpeed, GivenRightAndWrongCopiesWeShouldStepTheSpeedWithinItsLimits) {
  EXPECT_EQ(nextCallSpeed(100, 10, true), 110);
  EXPECT_EQ(nextCallSpeed(100, 10, false), 90);
  EXPECT_EQ(nextCallSpeed(175, 10, true), 181);  // the fastest KEYLARK sends
  EXPECT_EQ(nextCallSpeed(181, 10, true), 181);
  EXPECT_EQ(nextCallSpeed(30, 10, false), 25);
  EXPECT_EQ(nextCallSpeed(25, 10, false), 25);
  EXPECT_EQ(callSpeedInRange(speedForTempo(slowestTempo)), 25);  // the speed box's slowest, 23
  EXPECT_EQ(kFastestCallLpm, speedForTempo(fastestTempo));
}

TEST(RunCalls, GivenCallsMissedBeforeWeShouldBringBackAFifthSpreadOverTheRunWithNoTwoTheSame) {
  const std::vector<std::string> missed = {"K1AA", "K2BB", "K3CC", "K4DD", "K5EE", "K6FF", "K7GG",
                                           "K8HH", "K9II", "K0JJ", "W1KK", "W2LL", "W3MM"};
  const std::vector<RunCall> run = chooseRunCalls(50, 1, missed, 7);
  ASSERT_EQ(run.size(), 50u);
  std::vector<std::size_t> at;
  std::set<std::string> calls;
  for (std::size_t i = 0; i < run.size(); ++i) {
    calls.insert(run[i].call);
    if (run[i].returning) at.push_back(i);
  }
  EXPECT_EQ(calls.size(), 50u);
  EXPECT_EQ(at, (std::vector<std::size_t>{2, 7, 12, 17, 22, 27, 32, 37, 42, 47}));  // the first ten, longest missed first
  EXPECT_EQ(run[2].call, "K1AA");
  EXPECT_EQ(run[47].call, "K0JJ");
  EXPECT_EQ(returningShare(5), 1);
  EXPECT_EQ(returningShare(12), 2);
  // Fewer missed than the share: all of them; none: all fresh.
  EXPECT_EQ(std::count_if(run.begin(), run.end(), [](const RunCall& c) { return c.returning; }), 10);
  const std::vector<RunCall> fresh = chooseRunCalls(10, 2, {}, 7);
  EXPECT_EQ(std::count_if(fresh.begin(), fresh.end(), [](const RunCall& c) { return c.returning; }), 0);
  const std::vector<RunCall> two = chooseRunCalls(20, 1, {"K1AA", "K1AA", "K2BB"}, 7);
  EXPECT_EQ(std::count_if(two.begin(), two.end(), [](const RunCall& c) { return c.returning; }), 2);
}

// One call as the record keeps it.
struct KeptCall {
  long long run;
  std::string sent, typed;
  int speedLpm, errors, points;
  bool repeated, returning;
  std::optional<int> reactionMs;
};

std::vector<KeptCall> keptCalls(const std::string& path) {
  RecordDb db = openRecord(path);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db.get(),
                     "SELECT run_id, sent, typed, speed_lpm, errors, points, repeated, came_back, reaction_ms"
                     " FROM callsign_calls ORDER BY id",
                     -1, &s, nullptr);
  std::vector<KeptCall> calls;
  while (sqlite3_step(s) == SQLITE_ROW) {
    KeptCall c{sqlite3_column_int64(s, 0), reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
               std::string(static_cast<const char*>(sqlite3_column_blob(s, 2)) ? static_cast<const char*>(sqlite3_column_blob(s, 2)) : "",
                           static_cast<std::size_t>(sqlite3_column_bytes(s, 2))),
               sqlite3_column_int(s, 3), sqlite3_column_int(s, 4), sqlite3_column_int(s, 5),
               sqlite3_column_int(s, 6) != 0, sqlite3_column_int(s, 7) != 0, std::nullopt};
    if (sqlite3_column_type(s, 8) != SQLITE_NULL) c.reactionMs = sqlite3_column_int(s, 8);
    calls.push_back(c);
  }
  sqlite3_finalize(s);
  return calls;
}

class CallsignRun : public InteractiveLessonTest {
 protected:
  void SetUp() override {
    InteractiveLessonTest::SetUp();
    recorder.path = folder.pathOf("keylark.db");
    onSoundCall = [this](const SoundCall& call) { listen(call); };
  }

  // The form answered with `form` for the first run; each next one is
  // answered as the student asks for it.
  bool runTest() {
    answerForm();
    return run(CALLSIGNTEST);
  }
  void answerForm() {
    fake::answerForm([this](const platform::FormRequest&) { return std::optional<std::vector<int>>(form); });
  }
  void TearDown() override {
    resetRecorder();
    InteractiveLessonTest::TearDown();
  }

  // The student copies what was heard, wrong where `wrongAt` says (the
  // last character turned into another), and after the run's last call
  // asks for a new run or leaves.
  void listen(const SoundCall& call) {
    if (call.kind == SoundCall::Open) heard.clear();
    if (call.kind == SoundCall::Start) heard += settings.currentChar;
    if (call.kind == SoundCall::Start) soundedIn.insert(settings.language);
    if (call.kind == SoundCall::Silence) ++silences;
    if (call.kind == SoundCall::Start && escWhileSounding && sentCalls.size() + 1 == static_cast<std::size_t>(escWhileSounding) &&
        heard.size() == 2)
      fake::keysAt(fake::nowMs() + 5, "\x1b\r");  // Esc as the call's second character sounds
    if (call.kind == SoundCall::Start) tempos.insert({settings.tempo, userTempo()});
    if (call.kind != SoundCall::Close || heard.empty()) return;
    const std::int64_t at = fake::nowMs() + 300;
    if (repeatAt && sentCalls.size() + 1 == static_cast<std::size_t>(repeatAt) && !repeatedOnce) {
      repeatedOnce = true;
      fake::keysAt(at, "*");
      return;
    }
    sentCalls.push_back(heard);
    answeredAtMs.push_back(at);
    const int n = static_cast<int>(sentCalls.size());
    if (n == escAt) return fake::keysAt(at, "\x1b\r");
    std::string copy = heard;
    if (wrongAt && wrongAt(n)) copy.back() = copy.back() == 'Q' ? 'X' : 'Q';
    if (n == kanaAt) copy = "\xB1" + copy;  // ｱ: the kana lock was on for the first key
    const bool runEnds = n % form[0] == 0, another = n < runs * form[0];
    if (runEnds && another) answerForm();
    fake::keysAt(at, copy + "\r" + (runEnds ? (another ? "n" : "\r") : ""));
  }

  std::string heard;
  std::vector<std::string> sentCalls;  // every call heard, in order, repeats once
  std::vector<std::int64_t> answeredAtMs;  // when each was answered [fake ms]
  std::vector<int> form = {5, 10, 0};  // calls in a run, step, conditions off
  int runs = 1;
  int escAt = 0;
  int repeatAt = 0;
  bool repeatedOnce = false;
  std::function<bool(int)> wrongAt;
  std::set<int> soundedIn;  // the codes the calls' characters were sounded in
  std::set<std::pair<int, int>> tempos;  // the tempo sounded at, and the user's meanwhile
  int kanaAt = 0;
  int escWhileSounding = 0;  // Esc while this call sounds (0: none)
  int silences = 0;
  TempFolder folder;
};

TEST_F(CallsignRun, GivenTheJapaneseEditionWeShouldSendItsCallsInTheInternationalCodeAndKeepTheEdition) {
  settings.language = 2;
  EXPECT_TRUE(runTest());
  ASSERT_EQ(sentCalls.size(), 5u);
  for (const std::string& call : sentCalls) EXPECT_TRUE(wellFormedCall(call, 2)) << call;
  EXPECT_EQ(soundedIn, std::set<int>{1});
  EXPECT_EQ(settings.language, 2);
  RecordDb db = openRecord(recorder.path);
  EXPECT_EQ(bestCallsignRuns(db.get(), 2, 5).size(), 1u);
  EXPECT_TRUE(bestCallsignRuns(db.get(), 1, 5).empty());
}

TEST_F(CallsignRun, GivenAStudentRightThriceThenWrongWeShouldStepTheSpeedScoreByTheRuleAndRecordEveryCall) {
  form = {8, 10, 0};
  wrongAt = [](int n) { return n % 4 == 0; };
  EXPECT_TRUE(runTest());
  ASSERT_EQ(sentCalls.size(), 8u);
  const std::vector<KeptCall> kept = keptCalls(recorder.path);
  ASSERT_EQ(kept.size(), 8u);
  // From the speed box's 100: up three steps, down one, and again.
  std::vector<int> speeds;
  int score = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    speeds.push_back(kept[i].speedLpm);
    EXPECT_EQ(kept[i].sent, sentCalls[i]);
    EXPECT_EQ(kept[i].errors, (i + 1) % 4 == 0 ? 1 : 0);
    EXPECT_EQ(kept[i].points, callPoints(static_cast<int>(kept[i].sent.size()), kept[i].speedLpm, kept[i].errors, false));
    ASSERT_TRUE(kept[i].reactionMs.has_value());
    EXPECT_NEAR(*kept[i].reactionMs, 300, 20);
    score += kept[i].points;
  }
  EXPECT_EQ(speeds, (std::vector<int>{100, 110, 120, 130, 120, 130, 140, 150}));
  RecordDb db = openRecord(recorder.path);
  const std::vector<CallsignRunRow> best = bestCallsignRuns(db.get(), 1, 5);
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0].score, score);
  EXPECT_EQ(best[0].topLpm, 150);
  EXPECT_EQ(best[0].callsAnswered, 8);
  // The end: the score, the top speed and the list, a wrong copy beside its call.
  const std::vector<std::string> display = texts("Text10");
  ASSERT_FALSE(display.empty());
  const std::string result = display.back();
  EXPECT_EQ(result.substr(0, result.find('\r')),
            "Score " + std::to_string(score) + "   top speed 150 letters/min   6 of 8 right");
  std::string fourth = sentCalls[3];
  fourth.back() = fourth.back() == 'Q' ? 'X' : 'Q';
  EXPECT_NE(result.find(" 4 " + sentCalls[3]), std::string::npos) << result;
  EXPECT_NE(result.find(fourth), std::string::npos) << result;
  EXPECT_TRUE(controlsEnabled());
}

TEST_F(CallsignRun, GivenCallsMissedWeShouldBringThemBackUntilCopiedRightTwice) {
  form = {5, 10, 0};
  runs = 4;
  // Every call wrong in the first run; from then on every call right.
  wrongAt = [](int n) { return n <= 5; };
  EXPECT_TRUE(runTest());
  ASSERT_EQ(sentCalls.size(), 20u);
  const std::vector<KeptCall> kept = keptCalls(recorder.path);
  ASSERT_EQ(kept.size(), 20u);
  // A run of five brings back one: the longest missed first, until right twice.
  std::vector<std::string> returning;
  for (const KeptCall& c : kept)
    if (c.returning) returning.push_back(c.sent);
  EXPECT_EQ(returning, (std::vector<std::string>{sentCalls[0], sentCalls[0], sentCalls[1]}));
  EXPECT_EQ(kept[7].sent, sentCalls[0]);   // the middle of the second run
  EXPECT_EQ(kept[12].sent, sentCalls[0]);  // and of the third
  EXPECT_EQ(kept[17].sent, sentCalls[1]);  // the first retired, the second comes
  RecordDb db = openRecord(recorder.path);
  EXPECT_EQ(callsToComeBack(db.get(), 1), (std::vector<std::string>{sentCalls[1], sentCalls[2], sentCalls[3], sentCalls[4]}));
  const std::vector<MissedCall> most = mostMissedCalls(db.get(), 1, 10);
  ASSERT_EQ(most.size(), 5u);
  EXPECT_EQ(most[0].missed, 1);
  EXPECT_EQ(callsignRunCount(db.get()), 4);
}

TEST_F(CallsignRun, GivenCallsAtTheRunsSpeedWeShouldKeepTheUsersSpeedForQuitAndTheSpeedBox) {
  EXPECT_TRUE(runTest());
  // 100, 110, ... 140 letters per minute sounded; the user's 140 (100) kept.
  EXPECT_EQ(tempos, (std::set<std::pair<int, int>>{{140, 140}, {154, 140}, {168, 140}, {182, 140}, {196, 140}}));
  EXPECT_EQ(settings.tempo, 140);
}

TEST_F(CallsignRun, GivenAKanaTypedWeShouldSayTheKanaLockAndKeepItOutOfTheCopy) {
  kanaAt = 1;
  EXPECT_TRUE(runTest());
  const std::vector<std::string> display = texts("Text10");
  EXPECT_NE(std::find(display.begin(), display.end(), "   かなキーを解除してください"), display.end());
  const std::vector<KeptCall> kept = keptCalls(recorder.path);
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept[0].errors, 0);
  EXPECT_EQ(kept[0].typed, sentCalls[0]);
}

TEST_F(CallsignRun, GivenARepeatWeShouldHalveThatCallsPointsAndRecordIt) {
  form = {5, 10, 0};
  repeatAt = 2;
  EXPECT_TRUE(runTest());
  const std::vector<KeptCall> kept = keptCalls(recorder.path);
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_TRUE(kept[1].repeated);
  EXPECT_EQ(kept[1].points, callPoints(static_cast<int>(kept[1].sent.size()), 110, 0, true));
  EXPECT_FALSE(kept[0].repeated);
}

TEST_F(CallsignRun, GivenEscAtTheThirdCallWeShouldEndTheRunAtOnceScoringWhatWasAnswered) {
  form = {5, 10, 0};
  escAt = 3;
  EXPECT_TRUE(runTest());
  EXPECT_EQ(sentCalls.size(), 3u);
  EXPECT_EQ(keptCalls(recorder.path).size(), 2u);
  RecordDb db = openRecord(recorder.path);
  const std::optional<CallsignRunRow> last = lastCallsignRun(db.get(), 1);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->callsAnswered, 2);
  EXPECT_EQ(last->callsPlanned, 5);
  const std::vector<std::string> display = texts("Text10");
  ASSERT_FALSE(display.empty());
  EXPECT_EQ(display.back().substr(0, display.back().find('\r')), "Score " + std::to_string(last->score) +
                                                                      "   top speed 110 letters/min   2 of 2 right");
}

TEST_F(CallsignRun, GivenEscWhileACallSoundsWeShouldSilenceItAtOnceAndEndTheRun) {
  escWhileSounding = 2;
  EXPECT_TRUE(runTest());
  ASSERT_EQ(sentCalls.size(), 2u);
  EXPECT_EQ(sentCalls[1].size(), 2u);  // the second call cut in its second character, never answered
  EXPECT_EQ(silences, 1);
  EXPECT_EQ(keptCalls(recorder.path).size(), 1u);
  const std::vector<std::string> display = texts("Text10");
  ASSERT_FALSE(display.empty());
  EXPECT_EQ(display.back().substr(0, display.back().find('\r')), "Score " + std::to_string(keptCalls(recorder.path)[0].points) +
                                                                      "   top speed 100 letters/min   1 of 1 right");
}

TEST_F(CallsignRun, GivenTheWindowClosedMidRunWeShouldEndTheProgramKeepingEveryCallAnswered) {
  form = {20, 10, 0};
  constexpr std::int64_t closeMs = 15000;
  fake::closeMainWindowAt(closeMs);
  EXPECT_FALSE(runTest());
  const auto answered = std::count_if(answeredAtMs.begin(), answeredAtMs.end(), [](std::int64_t at) { return at < closeMs; });
  ASSERT_GE(answered, 2);
  EXPECT_EQ(static_cast<long>(keptCalls(recorder.path).size()), answered);
  RecordDb db = openRecord(recorder.path);
  const std::optional<CallsignRunRow> last = lastCallsignRun(db.get(), 1);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->callsAnswered, answered);
}

TEST_F(CallsignRun, GivenTheFormCancelledWeShouldLeaveWithNothingSoundedOrRecorded) {
  fake::answerForm([](const platform::FormRequest&) { return std::optional<std::vector<int>>(); });
  EXPECT_TRUE(run(CALLSIGNTEST));
  EXPECT_TRUE(sentCalls.empty());
  EXPECT_FALSE(std::filesystem::exists(recorder.path) && callsignRunCount(openRecord(recorder.path).get()) > 0);
  EXPECT_TRUE(controlsEnabled());
}

TEST_F(CallsignRun, GivenARunDoneWeShouldAskTheNextWithItsSettings) {
  form = {6, 7, 1};
  EXPECT_TRUE(runTest());
  std::vector<int> shown;
  fake::answerForm([&shown](const platform::FormRequest& r) {
    for (const platform::FormField& f : r.fields) shown.push_back(f.value);
    return std::optional<std::vector<int>>();
  });
  EXPECT_TRUE(run(CALLSIGNTEST));
  EXPECT_EQ(shown, (std::vector<int>{6, 7, 1}));
}

}  // namespace
}  // namespace kl::test
