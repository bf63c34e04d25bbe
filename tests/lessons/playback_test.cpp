// SPDX-License-Identifier: GPL-3.0-or-later
// The playback driver: START in the sentence, random-group, learn-letters and
// speed-test modes, the display after each character, the pause box, REPEAT.
#include <algorithm>

#include "morse/conditions.h"
#include "morse/sound_service.h"
#include "morse/synth.h"
#include "tests/lessons/lessons_fixture.h"

namespace kl::test {
namespace {

class Playback : public LessonsTest {
 protected:
  // What Text10 showed when each character began to sound (UTF-8).
  std::vector<std::string> shownAtEachStart;

  void SetUp() override {
    LessonsTest::SetUp();
    shownAtEachStart.clear();
    onSoundCall = [this](const SoundCall& call) {
      if (call.kind == SoundCall::Start && soundOpen()) shownAtEachStart.push_back(utf8FromCp932(fake::control("Text10").text));
    };
  }
};

TEST_F(Playback, GivenStartInSentenceModeWeShouldSoundTheFramedSentenceAndShowEachCharacterOnceItHasSounded) {
  struct Case {
    int advanceMode;
    bool pauseBox;
  };
  for (Case c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.advanceMode);
    SetUp();
    sentenceStore.slots[1] = "Ab c";
    lesson.advanceMode = static_cast<std::int16_t>(c.advanceMode);
    scriptRandom({0.0});  // the first sentence
    std::string shownWhileBoxOpen;
    if (c.pauseBox) fake::answerMessageBox(platform::ansOk, [&] { shownWhileBoxOpen = fake::control("Text10").text; });
    fake::clickAt(0, "Button1");
    runMainLoopUntil(60000);

    EXPECT_EQ(soundedText(), framed("AB C", 1));
    // The opening signal sounds over a blank display; each character is
    // queued well before it is heard, and appears only once it has been.
    EXPECT_EQ(shownAtEachStart, (std::vector<std::string>{" ", " ", " ", " ", " ", " ", "A", "AB ", "AB "}));
    const std::vector<std::string> writes = text10Writes();
    const auto first = std::find(writes.begin(), writes.end(), "A");
    ASSERT_GE(writes.end() - first, 4);
    EXPECT_EQ(std::vector<std::string>(first, first + 4), (std::vector<std::string>{"A", "AB", "AB ", "AB C"}));
    const auto last = std::find(writes.begin(), writes.end(), "AB C");
    ASSERT_NE(last, writes.end());
    EXPECT_EQ(*(last + 1), " ") << "the main loop clears the display once the play is over";
    EXPECT_EQ(pauseBoxes().size(), c.pauseBox ? 1u : 0u);
    if (c.pauseBox) {
      EXPECT_EQ(pauseBoxes()[0], "msgbox PAUSE|Are you ready？|0|0 -> 0");
      EXPECT_EQ(shownWhileBoxOpen, "AB C") << "in MANUAL the text stays until the box is closed";
    }
    EXPECT_EQ(lesson.lastPlayLanguage, 1);
    EXPECT_EQ(deviceOpens, 1);
  }
}

TEST_F(Playback, GivenJapaneseTextWeShouldShowFullWidthFormsAndWiWeButKeepBlanksSingle) {
  sentenceStore.slots[101] = sj("ｱｨ abﾞｪ.");
  settings.language = 2;
  scriptRandom({0.0});
  fake::clickAt(0, "Button1");
  runMainLoopUntil(60000);
  EXPECT_EQ(soundedText(), framed("ｱｨ ABﾞｪ.", 2));
  const std::vector<std::string> writes = text10Writes();
  const auto last = std::find(writes.begin(), writes.end(), "アヰ ＡＢ゛ヱ．");
  ASSERT_NE(last, writes.end()) << "the whole text";
  ASSERT_NE(last, writes.begin());
  EXPECT_EQ(*(last - 1), "アヰ ＡＢ゛ヱ") << "each character appears once it has sounded";
}

TEST_F(Playback, GivenATwoByteCharacterInALoadedSentenceWeShouldShowItWholeAndSoundNeitherOfItsBytes) {
  sentenceStore.slots[1] = "A" + sj("あ") + "B";
  scriptRandom({0.0});
  fake::clickAt(0, "Button1");
  runMainLoopUntil(60000);
  EXPECT_EQ(soundedText(), framed("AB", 1));
  const std::vector<std::string> writes = text10Writes();
  EXPECT_NE(std::find(writes.begin(), writes.end(), "Aあ"), writes.end());
  EXPECT_NE(std::find(writes.begin(), writes.end(), "AあB"), writes.end());
}

TEST_F(Playback, GivenRandomLettersModeWeShouldPlayTheBuiltTextBetweenTheSignals) {
  fake::menuAt(0, "LRDM");
  fake::clickAt(10, "Button1");
  runMainLoopUntil(600000);
  ASSERT_EQ(lesson.playText.size(), 199u + 39u);
  EXPECT_EQ(soundedText(), framed(lesson.playText, 1));
  const std::vector<std::string> writes = text10Writes();
  EXPECT_NE(std::find(writes.begin(), writes.end(), lesson.playText), writes.end()) << "the whole text";
}

TEST_F(Playback, GivenLearnLettersModeWeShouldSoundEachLetterWithoutSignalsAndWaitEightTenthsOfASecondAfterEach) {
  fake::menuAt(0, "LTR");
  fake::clickAt(10, "Button1");
  runMainLoopUntil(600000);
  ASSERT_EQ(lesson.playText.size(), 26u);
  EXPECT_EQ(soundedText(), lesson.playText);
  // CWCODE returns when the letter's last mark has been heard; the pause
  // counts from the end of the letter's own three units of silence (at the
  // speaker, the test of the display timing).
  const double unitMs = unitSeconds(settings.tempo) * 1000;
  for (std::size_t i = 1; i < sounded.size(); ++i) {
    const std::int64_t silence = sounded[i].startMs - sounded[i - 1].endMs;
    EXPECT_GE(silence, 800) << i;
    EXPECT_LT(silence, 850 + 3 * unitMs) << i;
  }
}

TEST_F(Playback, GivenTheSpeedTestInJapaneseWeShouldSwitchToEnglishPlayParisTwentyTimesAndAlwaysEndWithTheBox) {
  settings.language = 2;
  bool radio1AtFirstSound = false, radio2AtFirstSound = true;
  std::string secondsWhileBoxOpen;
  fake::answerMessageBox(platform::ansOk, [&] { secondsWhileBoxOpen = fake::control("Text2").text; });
  onSoundCall = [&](const SoundCall& call) {
    if (call.kind == SoundCall::Start && sounded.empty()) {
      radio1AtFirstSound = fake::control("Radio1").checked;
      radio2AtFirstSound = fake::control("Radio2").checked;
    }
  };
  fake::menuAt(0, "TEST");
  fake::clickAt(10, "Button1");
  runMainLoopUntil(600000);

  std::string paris;
  for (int i = 0; i < 20; ++i) paris += i ? " PARIS" : "PARIS";
  EXPECT_EQ(soundedText(), paris) << "no opening or closing signal";
  EXPECT_TRUE(radio1AtFirstSound);
  EXPECT_FALSE(radio2AtFirstSound);
  EXPECT_DOUBLE_EQ(units, 996);
  // At 60 ms a unit the test lasts 59.76 s, and the read-out counts up to it.
  const std::vector<std::string> seconds = fake::logLines("text Text2=");
  const auto first = std::find(seconds.begin(), seconds.end(), "text Text2= 0");
  const auto cleared = std::find(first, seconds.end(), "text Text2= ");
  EXPECT_EQ(cleared - first, 120) << "before each of the 119 characters and after the last";
  EXPECT_TRUE(std::is_sorted(first, cleared, [](const std::string& a, const std::string& b) {
    return std::stoi(a.substr(11)) < std::stoi(b.substr(11));
  }));
  EXPECT_EQ(secondsWhileBoxOpen, " 59");
  EXPECT_EQ(pauseBoxes().size(), 1u) << "the speed test ends with the box in AUTO too";
  EXPECT_EQ(settings.language, 1);
  EXPECT_EQ(lesson.lastPlayLanguage, 1);
  EXPECT_EQ(lesson.lessonMode, 9) << "the mode stays the speed test";
}

TEST_F(Playback, GivenOneCharacterInLearnByTypingModeWeShouldShowItAfterFourBlanksIn120Points) {
  lesson.playText = "q";
  CWSOUND(4);
  EXPECT_EQ(soundedText(), "Q");
  EXPECT_EQ(utf8FromCp932(fake::control("Text10").text), "    Q");
  EXPECT_EQ(fake::control("Text10").fontPoints, 120);
}

TEST_F(Playback, GivenAKeyDuringAPlayWeShouldShowThePauseBoxAfterTheCurrentCharacterAndThenGoOn) {
  sentenceStore.slots[1] = "ABC";
  scriptRandom({0.0});
  std::size_t soundedWhenBoxOpened = 0;
  fake::answerMessageBox(platform::ansOk, [&] { soundedWhenBoxOpened = sounded.size(); });
  fake::clickAt(0, "Button1");
  fake::keysAt(100, "x");  // during the opening signal, which sounds whole
  runMainLoopUntil(60000);
  EXPECT_EQ(pauseBoxes(), std::vector<std::string>{"msgbox PAUSE|Are you ready？|0|0 -> 0"});
  EXPECT_EQ(soundedWhenBoxOpened, 4u) << "the four opening characters; A, queued, was taken back";
  EXPECT_EQ(soundedText(), framed("ABC", 1));
}

TEST_F(Playback, GivenRepeatWeShouldRefuseItBeforeAnyStartAndAfterALanguageSwitchAndReplayOnceTheLanguageIsBack) {
  sentenceStore.slots[1] = "EE";
  scriptRandom({0.0});
  fake::clickAt(0, "Button9");         // before any START: a beep
  fake::clickAt(100, "Button1");       // plays EE
  fake::menuAt(20000, "JAP");
  fake::clickAt(20100, "Button9");     // another language: a beep
  fake::menuAt(20200, "ENG");
  fake::clickAt(20300, "Button9");     // the same text again
  runMainLoopUntil(60000);
  EXPECT_EQ(fake::beepCount(), 2);
  EXPECT_EQ(soundedText(), framed("EE", 1) + framed("EE", 1));
}

TEST_F(Playback, GivenAnEmptyTextWeShouldPlayNothingAndLeaveTheDeviceClosed) {
  lesson.playText.clear();
  CWSOUND();
  EXPECT_EQ(deviceOpens, 0);
  EXPECT_TRUE(fake::log().empty());
}

TEST_F(Playback, GivenOnlyBuiltInSentencesWithTheDefaultsSwitchedOffWeShouldBeepAndSayThereIsNothingToPlay) {
  sentenceStore.skipDefaults = 1;
  fake::answerMessageBox(platform::ansOk);
  fake::clickAt(0, "Button1");
  runMainLoopUntil(10000);
  EXPECT_EQ(fake::beepCount(), 1);
  EXPECT_EQ(fake::logLines("msgbox"),
            std::vector<std::string>{"msgbox START|There are no loaded sentences in this language.|0|2 -> 0"});
  EXPECT_TRUE(sounded.empty());
  EXPECT_EQ(deviceOpens, 0);
}

TEST_F(Playback, GivenALoadedSentenceWithTheDefaultsSwitchedOffWeShouldDrawAgainUntilWeReachIt) {
  addEnglishSentence("TEST");
  sentenceStore.skipDefaults = 1;
  scriptRandom({0.0, 0.5, 0.95});  // sentences 1, 6 and 11
  fake::clickAt(0, "Button1");
  runMainLoopUntil(60000);
  EXPECT_EQ(soundedText(), framed("TEST", 1));
  EXPECT_EQ(scriptedRandomLeft(), 0u);
}

TEST_F(Playback, GivenStartOrRepeatDuringALessonsPlayWeShouldRefuseThemAndLetTheLessonSoundToTheEnd) {
  // A lesson's play runs in the main flow, where waiting commands run at once.
  lesson.playText = "EEEEE";
  lesson.lastPlayLanguage = 1;
  fake::clickAt(300, "Button1");
  fake::clickAt(350, "Button9");
  fake::menuAt(400, "LTR");  // another mode meanwhile: the play keeps its own
  CWSOUND(2);
  EXPECT_EQ(fake::beepCount(), 2);
  EXPECT_EQ(deviceOpens, 1);
  EXPECT_EQ(soundedText(), framed("EEEEE", 1)) << "signals of mode 2, every character sounded";
  for (std::size_t i = 1; i < sounded.size(); ++i) EXPECT_LT(sounded[i].startMs - sounded[i - 1].endMs, 100) << i;
  EXPECT_EQ(lesson.lessonMode, 3);
  EXPECT_EQ(utf8FromCp932(fake::control("Text1").text), " 3:LEARN LETTERS");
}

}  // namespace
}  // namespace kl::test

namespace kl::test {
namespace {

TEST_F(Playback, GivenHeadCopyWeShouldShowNothingWhileTheTextPlaysAndTheWholeTextAtItsEndHeldByTheBox) {
  sentenceStore.slots[1] = "Ab c";
  conditions.headCopy = true;
  conditions.effectiveLpm = 40;
  scriptRandom({0.0});
  // AUTO mode, where a play ends without a box and the display is cleared at
  // once: the text to check would be gone before it could be read.
  ASSERT_EQ(lesson.advanceMode, 1);
  std::string shownWhileBoxOpen;
  fake::answerMessageBox(0, [&] { shownWhileBoxOpen = utf8FromCp932(fake::control("Text10").text); });
  std::vector<double> extras;
  onSoundCall = [this, &extras](const SoundCall& call) {
    if (call.kind == SoundCall::Start && soundOpen()) shownAtEachStart.push_back(utf8FromCp932(fake::control("Text10").text));
    if (call.kind == SoundCall::Note && call.extraUnits > 0) extras.push_back(call.extraUnits);
  };
  fake::clickAt(0, "Button1");
  runMainLoopUntil(60000);
  EXPECT_EQ(soundedText(), framed("AB C", 1));
  EXPECT_EQ(shownAtEachStart, std::vector<std::string>(9, " "));
  const std::vector<std::string> writes = text10Writes();
  const auto whole = std::find(writes.begin(), writes.end(), "AB C");
  ASSERT_NE(whole, writes.end());
  EXPECT_EQ(std::count_if(writes.begin(), whole, [](const std::string& w) { return w != " "; }), 0)
      << "nothing of the text before its end";
  EXPECT_EQ(fake::logLines("msgbox").size(), 1u);
  EXPECT_EQ(shownWhileBoxOpen, "AB C") << "the PAUSE box holds the whole text on display";
  EXPECT_FALSE(extras.empty()) << "the play is spaced by the conditions";
  EXPECT_EQ(playConditions(), Conditions{}) << "and the conditions end with it";
}

}  // namespace
}  // namespace kl::test
