// SPDX-License-Identifier: GPL-3.0-or-later
// 4: LEARN by typing and 5: ANSWER by typing, whole lessons on the fake
// platform, and the rule that judges an answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "lessons/answer_judgement.h"
#include "morse/synth.h"
#include "tests/lessons/interactive_lesson_fixture.h"
#include "tests/morse/signal_analysis.h"

namespace kl::test {
namespace {

using TypingLessons = InteractiveLessonTest;

const std::string kRight = "        You're right！";
const std::string kWrong = "      Wrong！ Answer is";

std::string lower(const std::string& c) { return std::string(1, static_cast<char>(std::tolower(c[0]))); }
std::string otherLetter(const std::string& c) { return c == "Q" ? "Z" : "Q"; }

// The verdicts and score lines among what Text10 showed (not the blanks).
std::vector<std::string> shownResults() {
  std::vector<std::string> results;
  for (const std::string& t : texts("Text10"))
    if (t.rfind("→", 0) == 0 || t.find("letters OK of") != std::string::npos) results.push_back(t);
  return results;
}

TEST(AnswerJudgement, GivenATypedKeyWeShouldJudgeItAgainstTheAskedCharacter) {
  const struct {
    const char* asked;
    const char* typed;  // UTF-8, one character
    Judgement expected;
  } cases[] = {
      {"A", "A", judgedRight},
      {"A", "B", judgedWrong},
      {"ｱ", "ｱ", judgedRight},
      {"ｱ", "ｲ", judgedWrong},
      {"ｱ", "A", kanaLockNeeded},          // a Latin key for a kana
      {"A", "ｱ", kanaLockToRelease},       // a kana for a letter
      {"7", "ﾔ", kanaLockToRelease},       // the digit key with the lock on
      {"､", ",", kanaLockNeeded},          // the Japanese signs count as kana
      {"｡", ".", kanaLockNeeded},
      {"｣", "]", kanaLockNeeded},
      {"､", "､", judgedRight},
      {"(", "(", judgedRight},             // the brackets do not
      {")", "(", judgedWrong},
      {"(", "ｱ", kanaLockToRelease},
      {"A", "\t", judgedWrong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.asked) + " <- " + c.typed);
    const std::string typed = cp932FromUtf8(c.typed);
    EXPECT_EQ(judgeAnswer(typed, static_cast<unsigned char>(typed[0]), cp932FromUtf8(c.asked)), c.expected);
  }
}

TEST(AnswerJudgement, GivenTheRepeatKeysWeShouldTakeStarAndTheSpaceBarAndNoAnswer) {
  for (const char* key : {"*", " "}) EXPECT_TRUE(asksRepeat(key)) << key;
  // With the kana lock on, Shift+8 gives the small yu: an answer, not a repeat.
  for (const char* key : {"ｭ", "8", "A", "\t", "\r"}) EXPECT_FALSE(asksRepeat(cp932FromUtf8(key))) << key;
}

TEST(AnswerJudgement, GivenALowerCaseAnswerWeShouldFoldItToTheCapital) {
  EXPECT_EQ(foldedAnswer("a", 'a'), "A");
  EXPECT_EQ(foldedAnswer("z", 'z'), "Z");
  EXPECT_EQ(foldedAnswer("A", 'A'), "A");
  EXPECT_EQ(foldedAnswer("*", '*'), "*");
  const std::string kana = cp932FromUtf8("ｱ");
  EXPECT_EQ(foldedAnswer(kana, static_cast<unsigned char>(kana[0])), kana);
}

TEST_F(TypingLessons, GivenAPassOfAnswersWeShouldJudgeEachAndShowTheScoreThenStartANewPass) {
  const std::vector<std::string> passes = questionTexts(2);
  const std::string& q = passes[0];
  ASSERT_EQ(q.size(), 50u);
  ASSERT_TRUE(std::all_of(q.begin(), q.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) << q;
  const std::string first(1, q[0]), second(1, q[1]), third(1, q[2]);

  // a lower-case right answer, a replay and a right one, a wrong one, the
  // rest right; a key at the score; Enter during the next pass's first question
  std::string typed = lower(first) + "*" + second + otherLetter(third) + q.substr(3) + "x" + "\r";
  fake::keysAt(0, typed);
  EXPECT_TRUE(run(ANSWERTYPE));

  EXPECT_EQ(texts("Text9").front(), " [*]REPEAT  Press [Enter] for quit   [Space]REPEAT (kana lock on or off)");
  const std::vector<std::string> results = shownResults();
  ASSERT_EQ(results.size(), 51u);
  EXPECT_EQ(results[0], "→" + first + kRight + first);
  EXPECT_EQ(results[1], "→" + second + kRight + second);
  EXPECT_EQ(results[2], "→" + otherLetter(third) + kWrong + third);
  EXPECT_EQ(results[49], "→" + q.substr(49) + kRight + q.substr(49));
  EXPECT_EQ(results[50], " 49letters OK of 50letters");
  EXPECT_EQ(count(SoundCall::Beep), 2);  // the wrong answer, in turn with the sound
  EXPECT_EQ(fake::beepCount(), 0);

  // every question once, the replay once more, and the next pass's first
  EXPECT_EQ(count(SoundCall::Open), 52);
  EXPECT_EQ(count(SoundCall::Close), 52);
  EXPECT_EQ(fake::logLines("enable Button1=0").size(), 2u);  // each pass disables the controls
  // Enter during a question: no second score, the display's size back
  EXPECT_EQ(fake::control("Text10").fontPoints, lesson.savedFontSize);
  EXPECT_EQ(fake::control("Text1").text, " 1:RECEIVE SENTENCE");
  EXPECT_TRUE(controlsEnabled());
}

TEST_F(TypingLessons, GivenEnterOrEscAtTheScoreWeShouldEndTheLesson) {
  for (const char* key : {"\r", "\x1b"}) {
    SCOPED_TRACE(key[0] == '\r' ? "Enter" : "ESC");
    SetUp();
    const std::string q = questionTexts(1)[0];
    fake::keysAt(0, q + key);
    EXPECT_TRUE(run(ANSWERTYPE));
    EXPECT_EQ(shownResults().back(), " 50letters OK of 50letters");
    EXPECT_EQ(count(SoundCall::Open), 50);
    EXPECT_EQ(lesson.lessonMode, 1);
    EXPECT_TRUE(controlsEnabled());
  }
}

TEST_F(TypingLessons, GivenTheSpaceBarOrStarForAKanaWeShouldSoundItAgainWithoutAVerdict) {
  // The space bar gives a blank with the kana lock on as off, where "*" needs
  // the lock off (Shift+8 gives "(" with it on).
  settings.language = 2;
  fake::setKanaLock(true);
  const std::string q = questionTexts(1)[0];
  ASSERT_GT(static_cast<unsigned char>(q[0]), 127);
  const std::string kana(1, q[0]);
  fake::keysAt(0, "  *" + kana + "\r");
  EXPECT_TRUE(run(ANSWERTYPE));

  EXPECT_EQ(shownResults(), std::vector<std::string>{"→" + utf8FromCp932(kana) + kRight + utf8FromCp932(kana)});
  EXPECT_EQ(fake::beepCount(), 0);
  EXPECT_EQ(count(SoundCall::Open), 5) << "the kana four times, then the next question";
  EXPECT_EQ(texts("Text9").front(), " [*]REPEAT  Press [Enter] for quit   [Space]REPEAT (kana lock on or off)");
}

// Esc typed while a question sounds leaves the lesson; once the question has
// been heard, Esc is a key like any other and is judged.
TEST_F(TypingLessons, GivenEscWhileAnAnswerIsAwaitedWeShouldJudgeItAsAWrongAnswer) {
  const std::string q = questionTexts(1)[0];
  fake::keysAt(0, q.substr(0, 1));
  fake::keysAt(5000, "\x1b");  // the second question has sounded long before
  fake::keysAt(9000, "\r");
  EXPECT_TRUE(run(ANSWERTYPE));
  const std::vector<std::string> shown = shownResults();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "→" + q.substr(0, 1) + kRight + q.substr(0, 1));
  EXPECT_TRUE(shown[1].ends_with(kWrong + q.substr(1, 1))) << shown[1];
  EXPECT_EQ(count(SoundCall::Beep), 2) << "the wrong answer's pair";
  EXPECT_EQ(lesson.lessonMode, 1);
  EXPECT_TRUE(controlsEnabled());
}

TEST_F(TypingLessons, GivenALatinKeyForAKanaWeShouldAskForTheKanaLockAndSoundTheSameKanaAgain) {
  settings.language = 2;
  const std::string q = questionTexts(1)[0];
  ASSERT_GT(static_cast<unsigned char>(q[0]), 127);
  const std::string kana(1, q[0]);
  fake::keysAt(0, "A" + kana + "\r");
  EXPECT_TRUE(run(ANSWERTYPE));

  EXPECT_EQ(shownResults(), (std::vector<std::string>{
                                "→A   かなキーを押してください！",
                                "→" + utf8FromCp932(kana) + kRight + utf8FromCp932(kana),
                            }));
  EXPECT_EQ(count(SoundCall::Beep), 1);
  EXPECT_EQ(fake::beepCount(), 0);
  EXPECT_EQ(count(SoundCall::Open), 3);  // the kana, the kana again, the next question
  EXPECT_EQ(fake::logLines("fontsize Text10=34").size(), 2u);
}

TEST_F(TypingLessons, GivenJapaneseWithSymbolsOnWeShouldSoundEveryQuestion) {
  settings.language = 2;
  lesson.lettersRatio = 1;
  lesson.symbolsRatio = 10;
  const std::string q = questionTexts(1)[0];
  ASSERT_EQ(q.size(), 50u);
  fake::keysAt(0, q + "\r");
  EXPECT_TRUE(run(ANSWERTYPE));
  EXPECT_EQ(shownResults().back(), " 50letters OK of 50letters");
  // Each question, from opening the device to closing it, plays a tone.
  int questions = 0, silent = 0;
  bool toned = false;
  for (const SoundCall& call : calls) {
    if (call.kind == SoundCall::Open) toned = false;
    if (call.kind == SoundCall::Note && call.value != 0) toned = true;
    if (call.kind == SoundCall::Close) {
      ++questions;
      silent += !toned;
    }
  }
  EXPECT_EQ(questions, 50);
  EXPECT_EQ(silent, 0) << utf8FromCp932(q);
}

TEST_F(TypingLessons, GivenAKanaForALetterWeShouldAskToReleaseTheKanaLock) {
  const std::string q = questionTexts(1)[0];
  fake::keysAt(0, cp932FromUtf8("ｱ") + q.substr(0, 1) + "\r");
  EXPECT_TRUE(run(ANSWERTYPE));
  EXPECT_EQ(shownResults(), (std::vector<std::string>{
                                "→ｱ   かなキーを解除してください",
                                "→" + q.substr(0, 1) + kRight + q.substr(0, 1),
                            }));
  EXPECT_EQ(count(SoundCall::Beep), 1);
  EXPECT_EQ(fake::beepCount(), 0);
}

TEST_F(TypingLessons, GivenCommandsDuringAQuestionWeShouldStillJudgeTheRightAnswerRight) {
  // Mode 1 and DISPLAY are chosen while the first question sounds; the
  // lesson keeps its own mode (no closing signal) and its own character.
  const std::string q = questionTexts(1)[0];
  fake::menuAt(5, "LTXT");
  fake::menuAt(6, "DSP");
  fake::keysAt(0, q.substr(0, 2) + "\r");
  EXPECT_TRUE(run(ANSWERTYPE));
  const std::vector<std::string> results = shownResults();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], "→" + q.substr(0, 1) + kRight + q.substr(0, 1));
  EXPECT_EQ(results[1], "→" + q.substr(1, 1) + kRight + q.substr(1, 1));
  EXPECT_EQ(count(SoundCall::Start), 3);  // one per question sounded, no signal
}

TEST_F(TypingLessons, GivenALongOutputLatencyWeShouldKeepTheLastVerdictUntilTheQuestionHasBeenHeard) {
  constexpr int kRate = 8000, kLatencyFrames = 2000;  // 250 ms behind the fill
  fake::setAudioFormat({kRate, 40, kLatencyFrames, false});
  fake::captureAudio(true);
  settings.tempo = 253;
  const std::string q = questionTexts(1)[0];
  fake::keysAt(0, q.substr(0, 2) + "\r");  // two right answers, Enter at the third question
  ASSERT_FALSE(fake::audioRunning());
  const std::int64_t outputStartUs = fake::nowUs();
  EXPECT_TRUE(run(ANSWERTYPE));

  const Crossings edges = crossingsOf(envelopeOf(fake::audioSamples(), noteHz(settings.toneNote), kRate), 0.25);
  const std::vector<fake::TimedLine> clears = fake::timedLogLines("text Text10=  ");
  ASSERT_EQ(clears.size(), 3u);
  std::size_t marks = 0;
  for (std::size_t k = 0; k < clears.size(); ++k) {
    for (const VoiceNote& note : notesOf(q.substr(k, 1), 1, settings.toneNote)) marks += note.value != 0;
    ASSERT_LE(marks, edges.down.size());
    const double heardUs = static_cast<double>(outputStartUs) + (edges.down[marks - 1] + kLatencyFrames) * 1e6 / kRate;
    EXPECT_EQ(clears[k].line, "text Text10=  ");
    EXPECT_GE(static_cast<double>(clears[k].us) - heardUs, -1000) << "question " << k << " cleared before it was heard";
    EXPECT_LE(static_cast<double>(clears[k].us) - heardUs, 20000) << "question " << k;
  }
  EXPECT_EQ(shownResults().size(), 2u);
}

TEST_F(TypingLessons, GivenANewPassWeShouldGiveTheWindowTheKeysBeforeTheFirstQuestionSounds) {
  // START had the focus and is disabled: the kana lock key pressed while the
  // first question sounds must reach the window.
  platform::setFocus(platform::Control::Start);
  std::string focusAtFirstSound = "(none)";
  onSoundCall = [&](const SoundCall& call) {
    if (call.kind == SoundCall::Open && focusAtFirstSound == "(none)") focusAtFirstSound = fake::focused();
  };
  fake::keysAt(0, "\r");
  EXPECT_TRUE(run(ANSWERTYPE));
  EXPECT_EQ(focusAtFirstSound, "");  // the main window itself
}

TEST_F(TypingLessons, GivenEnterTypedAtAnyStepOfAQuestionSoundingAgainWeShouldTakeItAtTheAnswerAndEndTheLesson) {
  // A kana for a letter: the beep, the verdict, the same letter again; Enter
  // comes while that plays, at each of its steps: in the beep, in the three
  // units after it, in the marks, in the silence after them and around the
  // moment it is heard, at 29 and 181 letters per minute, through a short
  // and a deep output.
  const std::int64_t afterBeepMs[] = {0, 50, 130, 300, 600, 900, 1300, 2000, 3000};
  for (const std::int16_t tempo : {41, 253})
    for (const int latencyFrames : {40, 2000})
      for (const std::int64_t offsetMs : afterBeepMs) {
        SCOPED_TRACE("tempo " + std::to_string(tempo) + ", latency " + std::to_string(latencyFrames) +
                     " frames, Enter " + std::to_string(offsetMs) + " ms after the beep was queued");
        SetUp();
        fake::setAudioFormat({8000, 40, latencyFrames, false});
        settings.tempo = tempo;
        SPEED();
        fake::clearLog();
        std::int64_t beepUs = -1, enterUs = -1;
        onSoundCall = [&](const SoundCall& call) {
          calls.push_back(call);
          if (call.kind != SoundCall::Beep || beepUs >= 0) return;
          beepUs = fake::nowUs();
          enterUs = beepUs + offsetMs * 1000;
          fake::keysAt(enterUs / 1000, "\r");
        };
        fake::keysAt(0, cp932FromUtf8("ｱ"));
        ASSERT_TRUE(run(ANSWERTYPE));
        ASSERT_GE(beepUs, 0);
        EXPECT_EQ(shownResults(), std::vector<std::string>{"→ｱ   かなキーを解除してください"}) << "Enter was never judged";
        EXPECT_EQ(count(SoundCall::Start), 2) << "the question, then once again";
        EXPECT_GE(fake::nowUs(), enterUs);
      }
}

TEST_F(TypingLessons, GivenKeysInLearnByTypingWeShouldSoundAndShowEachLarge) {
  fake::keysAt(0, "a");
  fake::keysAt(3000, "A");
  fake::keysAt(6000, "[");  // no Morse code: shown, not sounded
  fake::keysAt(9000, "\r");
  EXPECT_TRUE(run(LEARNTYPE));

  const std::vector<std::string> shown = texts("Text10");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "    A"), 2);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "    ["), 1);
  EXPECT_EQ(fake::logLines("fontsize Text10=120").size(), 3u);
  EXPECT_EQ(fake::logLines("check Radio1=0").size(), 4u);  // before each key
  EXPECT_EQ(fake::logLines("check Radio2=0").size(), 4u);
  EXPECT_EQ(texts("Text9").front(), "  Press [Enter] for quit");
  EXPECT_EQ(count(SoundCall::Note), 2 * static_cast<int>(notesOf("A", 1, settings.toneNote).size()));
  EXPECT_TRUE(fake::logLines("msgbox").empty());  // AUTO: no pause box
  EXPECT_EQ(settings.language, 1);
  EXPECT_EQ(fake::control("Text1").text, " 1:RECEIVE SENTENCE");
  EXPECT_TRUE(controlsEnabled());
}

TEST_F(TypingLessons, GivenManualModeInLearnByTypingWeShouldShowThePauseBoxAfterEachKey) {
  lesson.advanceMode = 2;
  fake::answerMessageBox(0);
  fake::answerMessageBox(0);
  fake::keysAt(0, "e");
  fake::keysAt(3000, "t");
  fake::keysAt(6000, "\r");
  EXPECT_TRUE(run(LEARNTYPE));
  EXPECT_EQ(fake::logLines("msgbox PAUSE|Are you ready？|0|0 -> 0").size(), 2u);
}

}  // namespace
}  // namespace kl::test
