// SPDX-License-Identifier: GPL-3.0-or-later
// QSO COPY: the judge and the marked QSO as tables, and whole lessons on the
// fake platform's virtual clock by a student who answers once the QSO has
// sounded, into a record of its own. The QSO is the grammar's own for a
// seed given as a test gives it to the real program.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "lessons/qso_copy.h"
#include "lessons/qso_grammar.h"
#include "lessons/qso_questions.h"
#include "lessons/qso_settings.h"
#include "lessons/total_lesson.h"
#include "morse/conditions.h"
#include "morse/speed_units.h"
#include "record/qso_store.h"
#include "record/recorder.h"
#include "tests/lessons/interactive_lesson_fixture.h"
#include "tests/record/record_fixture.h"

namespace kl::test {
namespace {

TEST(QsoAnswer, GivenAnswersOfEveryKindWeShouldJudgeCaseAndBlanksFreeAndForgiveOneSlipInALongWord) {
  struct Case {
    const char* sent;
    const char* typed;
    bool right;
  };
  const Case cases[] = {
      {"BOB", "BOB", true},
      {"BOB", "bob", true},                // case
      {"NEW YORK", "  new   york ", true},  // runs of blanks, blanks at the ends
      {"NEW YORK", "NEWYORK", true},       // a blank less between words
      {"BOB", "ROB", false},               // short words are exact
      {"BOB", "BO", false},
      {"599", "589", false},               // a number is exact
      {"100W", "100", false},
      {"CHICAGO", "CHICGO", true},         // one dropped in a long word
      {"CHICAGO", "CHICAAGO", true},       // one added
      {"CHICAGO", "CHICACO", true},        // one swapped
      {"CHICAGO", "CHIKGO", false},        // two
      {"TOKYO", "TOKIO", false},           // five characters: exact
      {"145000", "145001", false},         // a long number: exact
      {"BOB", "", false},                  // nothing typed
      {"BOB", "   ", false},
      {"\xC0\xDB\xB3", "\xC0\xDB\xB3", true},  // ﾀﾛｳ
      {"\xC0\xDB\xB3", "\xC0\xDB", false},
  };
  for (const Case& c : cases) EXPECT_EQ(judgeQsoAnswer(c.sent, c.typed), c.right) << c.sent << " / '" << c.typed << "'";
}

TEST(QsoKeyLock, GivenKeysTheKanaLockTurnedWeShouldSaySoWhereTheAnswerCannotHoldThem) {
  struct Case {
    const char* sent;
    unsigned char key;
    int language;
    Judgement lock;
  };
  const Case cases[] = {
      {"599", 0xB5, 2, kanaLockToRelease},      // ｵ for 5: the lock on for a number
      {"JA1ABC", 0xC1, 1, kanaLockToRelease},    // a kana in the English edition
      {"\xC0\xDB\xB3", 0xC0, 2, judgedRight},   // ﾀ for ﾀﾛｳ
      {"\xC0\xDB\xB3", 'q', 2, kanaLockNeeded}, // the lock off for a kana name
      {"\xC0\xDB\xB3", '1', 2, judgedRight},    // a digit may be a slip, not the lock
      {"\xC0\xDB\xB3", 'q', 1, judgedRight},    // no kana lock in the English edition
      {"100W \xB1\xDD\xC3\xC5", 'w', 2, judgedRight},  // kana and letters both
      {"BOB", 'x', 1, judgedRight},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qsoKeyLock(c.sent, c.key, c.language), c.lock) << c.sent << " / " << static_cast<int>(c.key);
}

Qso fixedQso() {
  Qso q;
  q.language = 1;
  q.callA = "JA1ABC";
  q.callB = "W1AW";
  q.overs = {"CQ CQ DE JA1ABC K", "JA1ABC DE W1AW UR RST 599 599 NAME BOB BOB QTH NEWINGTON CT K",
             "W1AW DE JA1ABC R TNX RST 579 NAME TARO QTH TOKYO 73 K"};
  q.facts = {{"rst", "RST?", "599"}, {"name", "NAME?", "BOB"}, {"qth", "QTH?", "NEWINGTON CT"},
             {"rst", "MY RST?", "579"}, {"name", "OP?", "TARO"}, {"qth", "HIS QTH?", "TOKYO"}};
  return q;
}

TEST(QsoQuestions, GivenASeedWeShouldAskThatManyDistinctFactsInTheOrderTold) {
  const Qso qso = fixedQso();
  std::set<std::vector<std::size_t>> drawn;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    const std::vector<std::size_t> asked = chooseQsoQuestions(qso, 4, seed);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
    EXPECT_EQ(std::set<std::size_t>(asked.begin(), asked.end()).size(), 4u);
    EXPECT_EQ(asked, chooseQsoQuestions(qso, 4, seed));
    drawn.insert(asked);
  }
  EXPECT_GT(drawn.size(), 5u);  // chosen at random, not always the first four
  EXPECT_EQ(chooseQsoQuestions(qso, 6, 3), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  Qso few = qso;
  few.facts.resize(3);
  EXPECT_EQ(chooseQsoQuestions(few, 5, 3).size(), 3u);  // it told fewer than asked for
}

TEST(QsoResult, GivenAnswersRightAndWrongWeShouldMarkEachFactWhereItWasToldAndListTheVerdicts) {
  const Qso qso = fixedQso();
  const std::string shown =
      qsoResultText(qso, {{0, "599", true}, {2, "newington  ct", true}, {3, "", false}, {4, "TARA", false}});
  EXPECT_EQ(utf8FromCp932(shown),
            "CQ CQ DE JA1ABC K\r"
            "JA1ABC DE W1AW UR RST [1 599] 599 NAME BOB BOB QTH [2\r"
            "NEWINGTON CT] K\r"
            "W1AW DE JA1ABC R TNX RST [3 579] NAME [4 TARO] QTH TOKYO 73\r"
            "K\r"
            "\r"
            "2 of 4 right\r"
            "1 RST?    →599           ○\r"
            "2 QTH?    →NEWINGTON CT  ○\r"
            "3 MY RST? →(nothing)     ×  579\r"
            "4 OP?     →TARA          ×  TARO");
}

TEST(QsoResult, GivenAnAnswerToldInsideAWordOrTwiceWeShouldMarkItOnceWhereItStands) {
  Qso qso;
  qso.overs = {"\xB7\xB5\xDD 20\xC4\xDE 599 599", "R 599"};  // ｷｵﾝ 20ﾄﾞ 599 599 / R 599
  qso.facts = {{"temp", "T?", "20"}, {"rst", "A?", "599"}, {"rst", "B?", "599"}, {"name", "N?", "BOB"}};
  const std::string shown = qsoResultText(qso, {{0, "20", true}, {1, "599", true}, {2, "599", true}, {3, "", false}});
  EXPECT_EQ(shown.substr(0, shown.find("\r\r")), "\xB7\xB5\xDD [1 20]\xC4\xDE [2 599] [3 599]\rR 599");
}

TEST(QsoForm, GivenTheSpeedBoxAndTheConditionsWeShouldOfferThemAndTakeTheAnswerWithinRange) {
  resetForTests();
  settings.tempo = tempoForSpeed(120);
  conditions.effectiveLpm = 60;
  const platform::FormRequest form = qsoSettingsRequest(defaultQsoCopySettings());
  ASSERT_EQ(form.fields.size(), 4u);
  EXPECT_EQ(form.fields[0].value, 120);
  EXPECT_EQ(form.fields[1].value, 60);
  EXPECT_EQ(form.fields[1].lowestText, "off");
  EXPECT_EQ(form.fields[2].value, 5);
  EXPECT_EQ(form.fields[2].lowest, kFewestQsoQuestions);
  EXPECT_EQ(form.fields[2].highest, kMostQsoQuestions);
  EXPECT_EQ(form.fields[3].value, 0);
  const QsoCopySettings s = qsoSettingsOfAnswer({150, 150, 9, 1});
  EXPECT_EQ(s.speedLpm, 150);
  EXPECT_EQ(s.effectiveLpm, 0);  // not below the speed: off
  EXPECT_EQ(s.questions, kMostQsoQuestions);
  EXPECT_TRUE(s.underConditions);
  EXPECT_EQ(qsoSettingsOfAnswer({100, 4, 4, 0}).effectiveLpm, 0);  // the field's "off"
  EXPECT_EQ(qsoSettingsOfAnswer({100, 40, 4, 0}).effectiveLpm, 40);
  conditions.effectiveLpm = 150;  // above the speed box's: off
  EXPECT_EQ(defaultQsoCopySettings().effectiveLpm, 0);
  resetForTests();
}

constexpr std::uint64_t kQsoSeed = 4242;

class QsoLesson : public InteractiveLessonTest {
 protected:
  void SetUp() override {
    InteractiveLessonTest::SetUp();
    setenv("KEYLARK_QSO_SEED", std::to_string(kQsoSeed).c_str(), 1);
    resetQsoStore();
    recorder.path = folder.pathOf("keylark.db");
    onSoundCall = [this](const SoundCall& call) { listen(call); };
  }

  // The lesson with its form answered by `form`.
  bool runQso() {
    fake::answerForm([this](const platform::FormRequest&) { return std::optional<std::vector<int>>(form); });
    return run(QSOCOPY);
  }
  void TearDown() override {
    unsetenv("KEYLARK_QSO_SEED");
    resetRecorder();
    resetQsoStore();
    InteractiveLessonTest::TearDown();
  }

  Qso qso() const { return drawQso(settings.language, kQsoSeed); }
  std::vector<std::size_t> questions() const { return chooseQsoQuestions(qso(), form[2], kQsoSeed); }
  std::vector<std::string> rightAnswers() const {
    std::vector<std::string> answers;
    for (std::size_t i : questions()) answers.push_back(qso().facts[i].answer);
    return answers;
  }

  // After each sounding the student types what `afterSounding` says for
  // it: by default the answers, each and Enter, then Enter, which leaves.
  void listen(const SoundCall& call) {
    calls.push_back(call);
    if (call.kind == SoundCall::Open) heard.emplace_back();
    if (call.kind == SoundCall::Start) {
      heard.back() += settings.currentChar;
      tempos.insert({settings.tempo, userTempo()});
      languages.insert(settings.language);
      effective.insert(playConditions().effectiveLpm);
      if (escAtCharacter && heard.size() == escInSounding && heard.back().size() == escAtCharacter) fake::keysAt(fake::nowMs() + 5, "\x1b");
      if (heard.back().size() == 3) fake::keysAt(fake::nowMs() + 5, "xyz");  // written while it sounds: dropped
    }
    if (call.kind == SoundCall::Close && !heard.back().empty()) {
      if (heard.size() == 1) questionsShownBeforeTheEnd = questionsShown();
      if (onSounded) onSounded(heard.size());
      const std::size_t i = heard.size() - 1;
      fake::keysAt(fake::nowMs() + 300, i < afterSounding.size() ? afterSounding[i] : answered() + "\r");
    }
  }
  std::string answered(const std::string& then = "") const {
    std::string keys;
    for (const std::string& a : answers) keys += a + "\r";
    return keys + then;
  }
  static int questionsShown() {
    int n = 0;
    for (const std::string& t : texts("Text10")) n += t.starts_with("Question ");
    return n;
  }
  std::vector<QsoCopyRow> kept() const {
    RecordDb db = openRecord(recorder.path);
    return qsoCopies(db.get());
  }

  std::vector<int> form = {150, 4, 5, 0};  // speed, effective off (4), questions, conditions off
  std::vector<std::string> answers;        // typed once the QSO has sounded
  std::vector<std::string> afterSounding;  // the keys typed after each sounding
  std::function<void(std::size_t)> onSounded;
  std::vector<std::string> heard;          // each sounding's characters (CP932)
  std::set<std::pair<int, int>> tempos;    // the tempo sounded at, and the user's meanwhile
  std::set<int> languages, effective;
  std::size_t escAtCharacter = 0, escInSounding = 1;  // Esc as this character of this sounding starts
  int questionsShownBeforeTheEnd = -1;
  TempFolder folder;
};

TEST_F(QsoLesson, GivenRightAnswersWeShouldSoundTheQsoWholeBeforeAnyQuestionAndKeepItRight) {
  answers = rightAnswers();
  answers[0] = " " + answers[0] + "  ";  // blanks at the ends
  for (char& c : answers[1]) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));  // lower case
  EXPECT_TRUE(runQso());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], qsoText(qso()));
  EXPECT_EQ(questionsShownBeforeTheEnd, 0);
  // Nothing but that it sounds while it sounds (the keys typed then are dropped).
  const std::vector<std::string> shown = texts("Text10");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "  The QSO is sounding: listen to the end.");
  const std::vector<QsoCopyRow> rows = kept();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].sent, qsoText(qso()));
  EXPECT_EQ(rows[0].language, 1);
  EXPECT_EQ(rows[0].speedLpm, 150);
  EXPECT_EQ(rows[0].effectiveLpm, 0);
  EXPECT_FALSE(rows[0].underConditions);
  EXPECT_EQ(rows[0].repeats, 0);
  const std::size_t n = questions().size();
  EXPECT_EQ(rows[0].questionsPlanned, static_cast<int>(n));
  ASSERT_EQ(rows[0].answers.size(), n);
  for (std::size_t q = 0; q < n; ++q) {
    const QsoFact fact = qso().facts[questions()[q]];
    EXPECT_EQ(rows[0].answers[q].key, fact.key);
    EXPECT_EQ(rows[0].answers[q].question, fact.question);
    EXPECT_EQ(rows[0].answers[q].expected, fact.answer);
    EXPECT_EQ(rows[0].answers[q].typed, fact.answer);  // as judged: capitals, no blanks at the ends
    EXPECT_TRUE(rows[0].answers[q].right) << q;
  }
  std::vector<AskedFact> asked;
  for (std::size_t q = 0; q < n; ++q) asked.push_back({questions()[q], answers[q], true});
  EXPECT_EQ(shown.back(), utf8FromCp932(qsoResultText(qso(), asked)));
}

TEST_F(QsoLesson, GivenWrongAndEmptyAnswersAndARepeatWeShouldJudgeEachAndHearTheQsoAgain) {
  answers = rightAnswers();
  answers[0] += "Q";  // one added: wrong when short, forgiven when long and no number
  answers[1] = "";
  afterSounding = {answered("*"), "\r"};  // the result asks for the QSO again
  EXPECT_TRUE(runQso());
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1], heard[0]);
  const std::vector<QsoCopyRow> rows = kept();
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_GE(rows[0].answers.size(), 2u);
  const std::string first = qso().facts[questions()[0]].answer;
  EXPECT_EQ(rows[0].answers[0].right, judgeQsoAnswer(first, first + "Q"));
  EXPECT_EQ(rows[0].answers[1].typed, "");
  EXPECT_FALSE(rows[0].answers[1].right);
  for (std::size_t q = 2; q < rows[0].answers.size(); ++q) EXPECT_TRUE(rows[0].answers[q].right);
  // The result stays in sight while the QSO sounds again.
  const std::vector<std::string> shown = texts("Text10");
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown.back().find("(nothing)") != std::string::npos);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "  The QSO is sounding: listen to the end."), 1);
}

TEST_F(QsoLesson, GivenREPEATClickedAmongTheQuestionsWeShouldSoundTheQsoAgainAsStarDoes) {
  answers = rightAnswers();
  onSounded = [this](std::size_t soundings) {
    if (soundings == 1) fake::clickAt(fake::nowMs() + 200, "Button9");  // before the first answer
  };
  afterSounding = {"", answered() + "\r"};  // the answers after the QSO heard again
  EXPECT_TRUE(runQso());
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1], heard[0]);
  const std::vector<QsoCopyRow> rows = kept();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].repeats, 1);
  for (const QsoAnswerRow& a : rows[0].answers) EXPECT_TRUE(a.right);
}

TEST_F(QsoLesson, GivenEscWhileTheQsoSoundsWeShouldSilenceItAtOnceAskNothingAndKeepNothing) {
  escAtCharacter = 10;
  EXPECT_TRUE(runQso());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_LT(heard[0].size(), 13u);
  EXPECT_EQ(count(SoundCall::Silence), 1);
  EXPECT_EQ(questionsShown(), 0);
  EXPECT_TRUE(controlsEnabled());
  EXPECT_FALSE(std::filesystem::exists(recorder.path));  // nothing to keep: never opened
}

TEST_F(QsoLesson, GivenEscAmongTheQuestionsWeShouldLeaveAtOnceKeepingTheAnswersGiven) {
  answers = rightAnswers();
  answers.resize(1);
  afterSounding = {answered("\x1b")};
  EXPECT_TRUE(runQso());
  EXPECT_EQ(questionsShown() > 0, true);
  const std::vector<QsoCopyRow> rows = kept();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].questionsPlanned, static_cast<int>(questions().size()));
  ASSERT_EQ(rows[0].answers.size(), 1u);
  EXPECT_TRUE(rows[0].answers[0].right);
  EXPECT_EQ(fake::control("Text10").fontPoints, lesson.savedFontSize);
}

TEST_F(QsoLesson, GivenTheWindowClosedAmongTheQuestionsWeShouldEndTheProgramKeepingTheAnswersGiven) {
  answers = rightAnswers();
  answers.resize(1);
  afterSounding = {answered()};  // then nothing more, till the window is closed
  onSounded = [](std::size_t) { fake::closeMainWindowAt(fake::nowMs() + 5000); };
  EXPECT_FALSE(runQso());
  const std::vector<QsoCopyRow> rows = kept();
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].answers.size(), 1u);
  EXPECT_TRUE(rows[0].answers[0].right);
}

TEST_F(QsoLesson, GivenEscWhileTheQsoSoundsAgainAmongTheQuestionsWeShouldKeepTheAnswersGivenWithTheRepeat) {
  answers = rightAnswers();
  answers.resize(1);
  afterSounding = {answered("*")};  // the second question asks for the QSO again
  escInSounding = 2;
  escAtCharacter = 10;
  EXPECT_TRUE(runQso());
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_LT(heard[1].size(), 13u);
  const std::vector<QsoCopyRow> rows = kept();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].repeats, 1);
  ASSERT_EQ(rows[0].answers.size(), 1u);
  EXPECT_TRUE(rows[0].answers[0].right);
}

TEST_F(QsoLesson, GivenTheFormsSpeedAndEffectiveSpeedWeShouldSoundAtThemInTheLanguagesCodeAndGiveTheSpeedBack) {
  settings.language = 2;
  const std::int16_t userTempoBefore = settings.tempo;
  form = {60, 30, 4, 0};
  answers = rightAnswers();
  EXPECT_TRUE(runQso());
  EXPECT_EQ(heard.at(0), qsoText(drawQso(2, kQsoSeed)));
  EXPECT_EQ(tempos, (std::set<std::pair<int, int>>{{tempoForSpeed(60), userTempoBefore}}));
  EXPECT_EQ(languages, std::set<int>{2});
  EXPECT_EQ(effective, std::set<int>{30});
  EXPECT_EQ(settings.tempo, userTempoBefore);
  EXPECT_EQ(settings.language, 2);
  ASSERT_EQ(kept().size(), 1u);
  EXPECT_EQ(kept()[0].language, 2);
  EXPECT_EQ(kept()[0].effectiveLpm, 30);
}

TEST_F(QsoLesson, GivenTheFormCancelledWeShouldLeaveWithNothingSounded) {
  fake::answerForm([](const platform::FormRequest&) { return std::optional<std::vector<int>>(); });
  EXPECT_TRUE(run(QSOCOPY));
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(controlsEnabled());
}

TEST_F(QsoLesson, GivenTheRecordHeldByAnotherProgramWeShouldKeepTheQsoUntilItIsFreeAndLoseNothing) {
  { RecordDb db = openRecord(recorder.path); }
  auto lock = std::make_unique<OtherProgramsLock>(recorder.path);
  answers = rightAnswers();
  afterSounding = {answered("n")};  // a second QSO, the record still held while the first is kept
  onSounded = [&lock, this](std::size_t n) {
    if (n == 2) {
      EXPECT_EQ(RecordFolder::scalar(recorder.path, "SELECT count(*) FROM qso_copies"), -1);  // held: unreadable
      lock.reset();
    }
  };
  EXPECT_TRUE(runQso());
  const std::vector<QsoCopyRow> rows = kept();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].answers.size(), questions().size());
  EXPECT_EQ(rows[1].answers.size(), questions().size());
  EXPECT_LE(rows[0].copiedAt, rows[1].copiedAt);
  EXPECT_TRUE(fake::logLines("msgbox").empty());  // a hold is no failure
}

}  // namespace
}  // namespace kl::test
