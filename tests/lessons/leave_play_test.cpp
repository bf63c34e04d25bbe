// SPDX-License-Identifier: GPL-3.0-or-later
// Esc during a play, in every mode that plays: the play stops at once, at the
// speaker too, nothing of it is shown any more, and the main loop is back.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "morse/speed_tone.h"
#include "morse/synth.h"
#include "tests/lessons/lessons_fixture.h"

namespace kl::test {
namespace {

constexpr int kRate = 8000;             // [Hz] of the fake output
constexpr int kLatencyFrames = 2000;    // 250 ms: several characters' display writes still due
constexpr std::int16_t kSlowTempo = 28; // 20 letters per minute: a unit of 300 ms
constexpr std::int16_t kFastTempo = 253; // 181 letters per minute: a unit of 33 ms

struct Case {
  const char* name;
  const char* menu;             // the mode's MENU item
  std::int16_t advanceMode;     // MANUAL where a box would follow the play's end
  std::function<void()> start;  // what starts the play after the menu item (at 0 ms)
  std::int64_t escMs;           // [ms] well inside the play at 20 letters per minute
  std::int64_t escFastMs;       // [ms] the same at 181
};

class LeavePlay : public LessonsTest {
 protected:
  void SetUp() override {
    LessonsTest::SetUp();
    notesAtUs.clear();
    silencedAtUs.clear();
    outputStartUs = -1;
    playOpenedUs = -1;
    fake::setAudioFormat({kRate, 40, kLatencyFrames, false, 40});
    fake::captureAudio(true);
    onSoundCall = [this](const SoundCall& call) {
      if (call.kind == SoundCall::Open && outputStartUs < 0) outputStartUs = fake::nowUs();  // the output starts here
      if (call.kind == SoundCall::Open && playOpenedUs < 0 && fake::nowUs() > 0) playOpenedUs = fake::nowUs();
      if (call.kind == SoundCall::Note) notesAtUs.push_back(fake::nowUs());
      if (call.kind == SoundCall::Silence) silencedAtUs.push_back(fake::nowUs());
    };
    settings.tempo = tempo;
    SPEED();
    fake::clearLog();
  }

  // Samples that reached the speaker after `us`, by the fake output's clock:
  // frame f is heard at the output's start + (f + latency) / rate.
  std::size_t soundingSamplesHeardAfter(std::int64_t us) const {
    const std::vector<float>& samples = fake::audioSamples();
    const auto first = static_cast<std::size_t>(
        std::max<std::int64_t>(0, (us - outputStartUs) * kRate / 1000000 - kLatencyFrames));
    std::size_t sounding = 0;
    for (std::size_t i = first; i < samples.size(); ++i) sounding += std::fabs(samples[i]) > 1e-6f;
    return sounding;
  }

  std::int16_t tempo = kSlowTempo;
  // At the speaker from `us` on: the level there falls along one edge,
  // never in a step, and nothing sounds in the half second after it.
  void expectFallFrom(std::int64_t us) const {
    const std::vector<float>& samples = fake::audioSamples();
    const auto from = static_cast<std::size_t>(
        std::max<std::int64_t>(0, (us - outputStartUs) * kRate / 1000000 - kLatencyFrames));
    const std::size_t cycle = kRate / 600 + 1;  // a period of the tone and a little more
    if (from < cycle || from >= samples.size()) return;
    float before = 0;  // the level at the speaker when Esc came, within the tone's period
    for (std::size_t i = from - cycle; i < from; ++i) before = std::max(before, std::fabs(samples[i]));
    const double ramp = rampFrames(kRate);
    float after = 0;
    for (std::size_t i = from; i < std::min(samples.size(), from + kRate / 2); ++i) {
      const double t = (static_cast<double>(i - from) - cycle) / ramp;
      const double bound = t <= 0 ? 1.0 : t >= 1 ? 0.0 : 0.5 + 0.5 * std::cos(std::numbers::pi * t);
      ASSERT_LE(std::fabs(samples[i]), 1.02 * before * bound + 1e-6) << "frame " << i - from << " after Esc";
      if (i < from + cycle) after = std::max(after, std::fabs(samples[i]));
    }
    // A mark on its top (its peak is 0.5) goes on as loud for a while.
    if (before >= 0.45f) EXPECT_GE(after, 0.8f * before) << "a step down at the Esc: a click";
  }

  std::vector<std::int64_t> notesAtUs, silencedAtUs;
  std::int64_t outputStartUs = -1;
  std::int64_t playOpenedUs = -1;  // [us] the play's OpenSound (after the lesson's own start at 0)
};

TEST_F(LeavePlay, GivenEscDuringAPlayInEveryModeThatPlaysWeShouldStopItAtOnceAndBeBackInTheMainLoop) {
  const Case cases[] = {
      {"1:RECEIVE SENTENCE, in the text", "LTXT", 2, [] { fake::clickAt(10, "Button1"); }, 20000, 2500},
      {"2:RECEIVE RANDOM LETTERS, in the opening signal", "LRDM", 2, [] { fake::clickAt(10, "Button1"); }, 4000, 500},
      {"2:RECEIVE RANDOM LETTERS, in the groups", "LRDM", 2, [] { fake::clickAt(10, "Button1"); }, 30000, 4000},
      {"3:LEARN LETTERS", "LTR", 2, [] { fake::clickAt(10, "Button1"); }, 6000, 1500},
      {"4:LEARN by typing, in a key's character", "LBK", 2, [] { fake::keysAt(100, "0"); }, 1000, 300},
      {"5:ANSWER by typing, in a question", "CHK", 1, [] {}, 150, 60},
      {"6:CRAM LESSON, in the drill", "KYOUKA", 2, [] { fake::keysAt(100, "ABC\r"); }, 8000, 1500},
      {"7:TOTAL LESSON, in a part", "SOUGOU", 2, [] { fake::answerInputBox("1"); }, 3000, 600},
      {"0:SPEED TEST", "TEST", 1, [] { fake::clickAt(10, "Button1"); }, 5000, 1000},
  };
  for (const std::int16_t caseTempo : {kSlowTempo, kFastTempo})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (caseTempo == kSlowTempo ? " at 20 letters/min" : " at 181 letters/min"));
    tempo = caseTempo;
    SetUp();
    sentenceStore.slots[1] = "PARIS PARIS PARIS";
    scriptRandom({0.0});  // mode 1: the first sentence
    lesson.advanceMode = c.advanceMode;
    const float userSpacing = settings.spacing;
    fake::menuAt(0, c.menu);
    c.start();
    const std::int64_t escMs = tempo == kSlowTempo ? c.escMs : c.escFastMs;
    const std::int64_t escUs = escMs * 1000;
    fake::keysAt(escMs, "\x1b");
    // A box after the play would find no scripted answer and fail the test.
    runMainLoopUntil(escMs + 20000);

    ASSERT_FALSE(notesAtUs.empty());
    EXPECT_LT(notesAtUs.front(), escUs) << "the play was under way";
    // START clicked holds the focus, and a key typed into a control is that
    // control's: the window takes the keys before the first note sounds.
    bool focusedBeforeSound = false;
    const auto firstPlayed = std::find_if(notesAtUs.begin(), notesAtUs.end(), [this](std::int64_t us) { return us >= playOpenedUs; });
    ASSERT_NE(firstPlayed, notesAtUs.end());
    for (const fake::TimedLine& line : fake::timedLogLines("focus MainForm"))
      focusedBeforeSound = focusedBeforeSound || (line.us >= playOpenedUs && line.us <= *firstPlayed);
    EXPECT_TRUE(focusedBeforeSound);
    EXPECT_LE(notesAtUs.back(), escUs) << "no note is queued after the Esc";
    EXPECT_EQ(silencedAtUs, std::vector<std::int64_t>{escUs}) << "silenced the moment Esc was typed";
    EXPECT_EQ(fake::audioDrops(), 1) << "what the output held is dropped";
    // At the speaker: at most the fall of the mark that was sounding (one
    // 5 ms edge) after the Esc.
    EXPECT_LE(soundingSamplesHeardAfter(escUs), static_cast<std::size_t>(std::ceil(rampFrames(kRate))) + 2);
    expectFallFrom(escUs);

    EXPECT_TRUE(pauseBoxes().empty()) << "no box follows a play left by Esc";
    // The main loop is back: idle, in mode 1 after a lesson, START focused,
    // and the display shows nothing of the abandoned play.
    bool idleAgain = false;
    for (const fake::TimedLine& line : fake::timedLogLines("focus Button1")) idleAgain = idleAgain || line.us >= escUs;
    EXPECT_TRUE(idleAgain);
    for (const fake::TimedLine& line : fake::timedLogLines("text Text10=")) {
      if (line.us > escUs) {
        EXPECT_EQ(line.line, "text Text10= ") << line.us;
      }
    }
    EXPECT_EQ(fake::control("Text10").text, " ");
    EXPECT_EQ(fake::control("Text2").text, " ");
    EXPECT_EQ(pendingShowCount(), 0u);
    EXPECT_FALSE(soundOpen());
    const bool lessonMode = std::string(c.menu) != "LTXT" && std::string(c.menu) != "LRDM" &&
                            std::string(c.menu) != "LTR" && std::string(c.menu) != "TEST";
    if (lessonMode) {
      EXPECT_EQ(fake::control("Text1").text, " 1:RECEIVE SENTENCE") << "a lesson left by Esc ends";
    }
    EXPECT_TRUE(fake::control("Button1").enabled);
    // The total lesson gives the user's speed and spacing back.
    EXPECT_EQ(settings.tempo, tempo);
    EXPECT_EQ(settings.spacing, userSpacing);
    EXPECT_EQ(fake::control("Edit1").text, tempo == kSlowTempo ? "  20" : "  181");
  }
}

TEST_F(LeavePlay, GivenEscAfterAnotherKeyInOneCharacterWeShouldShowThatKeysBoxThenLeaveThePlay) {
  sentenceStore.slots[1] = "PARIS PARIS PARIS";
  scriptRandom({0.0});
  lesson.advanceMode = 2;  // MANUAL: a box at the end would be a second one
  fake::answerMessageBox(platform::ansOk);
  fake::clickAt(10, "Button1");
  fake::keysAt(20000, "x\x1b");
  runMainLoopUntil(60000);
  EXPECT_EQ(pauseBoxes(), std::vector<std::string>{"msgbox PAUSE|Are you ready？|0|0 -> 0"});
  EXPECT_EQ(silencedAtUs.size(), 1u) << "the Esc waited behind the box and then left";
  EXPECT_EQ(fake::control("Text10").text, " ");
}

TEST_F(LeavePlay, GivenEscWhileTheCourseSoundsANewCharacterWeShouldSilenceItAtOnceAndKeepTheKeyForTheAnswer) {
  fake::menuAt(0, "COURSE");
  constexpr std::int64_t kEscMs = 1500;  // in the first sounding of the first new character
  fake::keysAt(kEscMs, "\x1b\r");
  runMainLoopUntil(60000);
  ASSERT_FALSE(silencedAtUs.empty());
  EXPECT_EQ(silencedAtUs.front(), kEscMs * 1000) << "silenced the moment Esc was typed";
  // Nothing but the fall of the mark that sounded in the half second after
  // it (the Esc then reaches the answer wait, and what follows is its).
  const std::vector<float>& samples = fake::audioSamples();
  const auto escFrame = static_cast<std::size_t>((kEscMs * 1000 - outputStartUs) * kRate / 1000000 - kLatencyFrames);
  std::size_t sounding = 0;
  for (std::size_t i = escFrame; i < std::min(samples.size(), escFrame + kRate / 2); ++i) sounding += std::fabs(samples[i]) > 1e-6f;
  EXPECT_LE(sounding, static_cast<std::size_t>(std::ceil(rampFrames(kRate))) + 2);
  expectFallFrom(kEscMs * 1000);
  EXPECT_EQ(fake::control("Text1").text, " 1:RECEIVE SENTENCE") << "the course was left";
}

}  // namespace
}  // namespace kl::test
