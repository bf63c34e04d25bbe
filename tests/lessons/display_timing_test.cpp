// SPDX-License-Identifier: GPL-3.0-or-later
// The display of a play follows the ear: each character appears when its last
// mark has ended at the speaker, whatever the output's latency, while the next
// character is still queued on the very sample where the last one ended.
#include <string>
#include <vector>

#include "morse/synth.h"
#include "tests/lessons/lessons_fixture.h"
#include "tests/morse/signal_analysis.h"

namespace kl::test {
namespace {

// The fake output at 8000 Hz with fills of 40 frames (5 ms); the speaker lags
// the fill by the latency.
constexpr int kRate = 8000;
constexpr int kBuffer = 40;

class DisplayTiming : public LessonsTest {
 protected:
  void useLatency(int latencyMs) {
    latencyFrames = latencyMs * kRate / 1000;
    fake::setAudioFormat({kRate, kBuffer, latencyFrames, false});
  }
  int latencyFrames = 0;
};

// Marks of one character as it sounds in English.
int marksOf(const std::string& character) {
  int marks = 0;
  for (const VoiceNote& note : notesOf(character, 1, settings.toneNote)) marks += note.value != 0;
  return marks;
}

TEST_F(DisplayTiming, givenAnyOutputLatencyWeShouldShowEachCharacterWithin20MsAfterItsLastMarkEndsAtTheSpeaker) {
  const std::string text = "PARIS PARIS";
  for (int tempo : {140, 253}) {      // 100 and 181 letters per minute
    for (int latencyMs : {5, 60, 150, 250}) {
      SCOPED_TRACE("tempo " + std::to_string(tempo) + ", latency " + std::to_string(latencyMs) + " ms");
      SetUp();
      useLatency(latencyMs);
      fake::captureAudio(true);
      std::vector<double> addedGaps;
      onSoundCall = [&](const SoundCall& call) {
        if (call.kind == SoundCall::Start && call.addedGapFrames >= 0) addedGaps.push_back(call.addedGapFrames);
      };
      settings.tempo = tempo;
      lesson.advanceMode = 1;
      lesson.playText = text;
      ASSERT_FALSE(fake::audioRunning());
      const std::int64_t outputStartUs = fake::nowUs();  // the play starts the output
      CWSOUND(2);  // random groups: between the opening and closing signals

      // When each mark ended at the speaker: its key-up in the recording,
      // plus the latency.
      const Crossings edges =
          crossingsOf(envelopeOf(fake::audioSamples(), noteHz(settings.toneNote), kRate), 0.25);
      std::vector<double> markHeardUs;
      for (double keyUp : edges.down)
        markHeardUs.push_back(static_cast<double>(outputStartUs) + (keyUp + latencyFrames) * 1e6 / kRate);
      std::size_t marks = 0;
      for (const std::string& c : openingSignal(1)) marks += static_cast<std::size_t>(marksOf(c));

      const std::vector<fake::TimedLine> writes = fake::timedLogLines("text Text10=");
      ASSERT_EQ(writes.size(), 1 + text.size()) << "the blank, then one write a character";
      for (std::size_t c = 0; c < text.size(); ++c) {
        // A character without a mark is shown with the one before it.
        marks += static_cast<std::size_t>(marksOf(text.substr(c, 1)));
        ASSERT_LE(marks, markHeardUs.size());
        const fake::TimedLine& write = writes[1 + c];
        EXPECT_EQ(write.line, "text Text10=" + text.substr(0, c + 1));
        const double lagUs = static_cast<double>(write.us) - markHeardUs[marks - 1];
        EXPECT_GE(lagUs, -1000) << "character " << c << " shown before it was heard";
        EXPECT_LE(lagUs, 20000) << "character " << c << " shown late";
      }
      for (const std::string& c : closingSignal(1)) marks += static_cast<std::size_t>(marksOf(c));
      EXPECT_EQ(marks, markHeardUs.size()) << "every mark sounded";
      EXPECT_EQ(addedGaps, std::vector<double>(addedGaps.size(), 0.0)) << "no gap added between characters";
      EXPECT_EQ(addedGaps.size(), openingSignal(1).size() + text.size() + closingSignal(1).size() - 1);
      EXPECT_EQ(pendingShowCount(), 0u);
    }
  }
}

TEST_F(DisplayTiming, givenALongLatencyWeShouldShowTheCharacterHeardBeforeThePauseBoxAndLeaveNothingPendingWhenClosed) {
  struct Case {
    const char* name;
    bool keyDuringPlay;  // else the window is closed mid-play
  };
  for (const Case c : {Case{"a key during the play", true}, Case{"the window closed mid-play", false}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    useLatency(250);
    settings.tempo = 253;
    sentenceStore.slots[1] = "ABC";
    scriptRandom({0.0});
    std::string shownWhenBoxOpened;
    std::size_t pendingAtClose = 0;
    fake::clickAt(0, "Button1");
    if (c.keyDuringPlay) {
      fake::answerMessageBox(platform::ansOk, [&] { shownWhenBoxOpened = utf8FromCp932(fake::control("Text10").text); });
      // While A is heard: 30 ms after it begins at the speaker.
      onSoundCall = [&](const SoundCall& call) {
        if (call.kind == SoundCall::Start && settings.currentChar == "A")
          fake::keysAt(*startHeardAtUs(lastStart()) / 1000 + 30, "x");
      };
      runMainLoopUntil(60000);
      EXPECT_EQ(pauseBoxes(), std::vector<std::string>{"msgbox PAUSE|Are you ready？|0|0 -> 0"});
      // A quarter of a second of latency: the output had taken B (queued a
      // buffer and the slack ahead of it) before A began at the speaker; B is
      // dropped from it once A has been heard, so the box still comes after A.
      EXPECT_EQ(shownWhenBoxOpened, "A");
      EXPECT_EQ(fake::audioDrops(), 1);
      EXPECT_EQ(soundedText(), framed("ABC", 1));
    } else {
      // The window closes as B starts to sound, before A has been heard.
      onSoundCall = [&](const SoundCall& call) {
        if (call.kind != SoundCall::Start || settings.currentChar != "B") return;
        pendingAtClose = pendingShowCount();
        fake::closeMainWindow();
      };
      EXPECT_THROW(MAINLOOP(), ProgramEnd);
      EXPECT_EQ(pendingAtClose, 1u) << "A";
      std::string opening;
      for (const std::string& signal : openingSignal(1)) opening += utf8FromCp932(signal);
      EXPECT_EQ(soundedText(), opening + "AB");
      EXPECT_EQ(utf8FromCp932(fake::control("Text10").text), " ");
    }
    EXPECT_EQ(pendingShowCount(), 0u);
  }
}

// Mode 3 follows each letter with 0.8 s of silence at the speaker, beyond the
// letter's own three units, however early CWCODE returns before the letter
// has been heard.
TEST_F(DisplayTiming, givenLearnLettersAtAnyLatencyWeShouldHearEightTenthsOfASecondAfterEachLetter) {
  for (int latencyMs : {5, 250}) {
    SCOPED_TRACE("latency " + std::to_string(latencyMs) + " ms");
    SetUp();
    useLatency(latencyMs);
    fake::captureAudio(true);
    settings.tempo = 253;
    lesson.playText = "EIT";
    CWSOUND(3);
    const double unitMs = unitSeconds(settings.tempo) * 1000;
    const Crossings edges = crossingsOf(envelopeOf(fake::audioSamples(), noteHz(settings.toneNote), kRate), 0.25);
    // E, I and T: marks 0 | 1 2 | 3.
    ASSERT_EQ(edges.up.size(), 4u);
    for (const auto& [before, after] : {std::pair{0, 1}, std::pair{2, 3}}) {
      const double silenceMs = (edges.up[after] - edges.down[before]) * 1000.0 / kRate;
      EXPECT_NEAR(silenceMs, 3 * unitMs + 800, 10) << "after mark " << before;
    }
  }
}

}  // namespace
}  // namespace kl::test
