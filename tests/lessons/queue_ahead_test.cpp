// SPDX-License-Identifier: GPL-3.0-or-later
// The next character is queued a buffer and the program's slack ahead, so a
// late program thread adds no silence; a key typed while a character is heard
// still opens the pause box after that one, the character queued after it
// taken back unless the output has taken it already.
#include <string>
#include <vector>

#include "morse/synth.h"
#include "tests/lessons/lessons_fixture.h"
#include "tests/morse/signal_analysis.h"

namespace kl::test {
namespace {

constexpr int kRate = 8000;
constexpr int kBuffer = 40;
constexpr int kLatencyFrames = 40;

class QueueAhead : public LessonsTest {};

TEST_F(QueueAhead, givenTheProgramAnsweringADrainWake150MsLateWeShouldAddNoSilenceBetweenCharacters) {
  for (int tempo : {253, 32}) {  // 181 and 23 letters per minute
    SCOPED_TRACE("tempo " + std::to_string(tempo));
    SetUp();
    fake::setAudioFormat({kRate, kBuffer, kLatencyFrames, false});
    fake::setWakeDelayMs(150);
    std::vector<double> addedGaps;
    onSoundCall = [&](const SoundCall& call) {
      if (call.kind == SoundCall::Start && call.addedGapFrames >= 0) addedGaps.push_back(call.addedGapFrames);
    };
    settings.tempo = tempo;
    lesson.advanceMode = 1;
    lesson.playText = "PARIS PARIS";
    CWSOUND(2);
    EXPECT_EQ(addedGaps.size(), openingSignal(1).size() + lesson.playText.size() + closingSignal(1).size() - 1);
    EXPECT_EQ(addedGaps, std::vector<double>(addedGaps.size(), 0.0));
  }
}

TEST_F(QueueAhead, givenAKeyTypedWhileACharacterIsHeardWeShouldOpenTheBoxAfterItUnlessTheNextIsAboutToSound) {
  struct Case {
    const char* name;
    const char* keyDuring;  // the character heard when the key is typed
    int afterStartMs;       // that long after it begins at the speaker
    const char* shown;      // the display when the box opens
    std::size_t marksBeforeBox;
    int latencyFrames = kLatencyFrames;
    int drops = 0;  // what the output held dropped for it
    const char* text = "MOTE";
  };
  const Case cases[] = {
      {"M heard, O not queued yet", "M", 10, "M", 2},
      {"M heard, O queued, not taken by the output", "M", 250, "M", 2},
      {"O heard, taken by the output", "O", 10, "MO", 5},
      // O lasts 365 ms; a quarter of a second of latency: T is taken 215 ms
      // into O, and dropped from the output once O has been heard.
      {"O heard, T taken by a deep output but not yet heard", "O", 300, "MO", 5, 2000, 1},
      // In the silence after O, T to begin within the drop's own time: the
      // box after T, E dropped from the output.
      {"T taken by a deep output and due too soon", "O", 445, "MOT", 6, 2000, 1},
      // A word space has no mark of its own: T's first decides. Its display
      // write, due with O's, has been made by then; it shows nothing.
      {"O heard, the space and T taken by a deep output", "O", 300, "MO ", 5, 2000, 1, "MO TE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    fake::setAudioFormat({kRate, kBuffer, c.latencyFrames, false});
    fake::captureAudio(true);
    settings.tempo = 253;
    lesson.advanceMode = 1;
    lesson.playText = c.text;
    std::string shownAtBox;
    std::size_t soundedAtBox = 0;
    std::int64_t boxUs = 0;
    fake::answerMessageBox(platform::ansOk, [&] {
      shownAtBox = fake::control("Text10").text;
      soundedAtBox = sounded.size();
      boxUs = fake::nowUs();
    });
    onSoundCall = [&](const SoundCall& call) {
      if (call.kind == SoundCall::Start && settings.currentChar == c.keyDuring && boxUs == 0)
        fake::keysAt(*startHeardAtUs(lastStart()) / 1000 + c.afterStartMs, "x");
    };
    const std::int64_t outputStartUs = fake::nowUs();
    CWSOUND(2);
    EXPECT_EQ(pauseBoxes(), std::vector<std::string>{"msgbox PAUSE|Are you ready？|0|0 -> 0"});
    EXPECT_EQ(shownAtBox, c.shown);
    // A blank shown with the letter before it was taken back unsounded.
    const std::size_t letters = std::string(c.shown).find_last_not_of(' ') + 1;
    EXPECT_EQ(soundedAtBox, openingSignal(1).size() + letters) << "nothing more was left queued";
    EXPECT_EQ(soundedText(), framed(c.text, 1));
    EXPECT_EQ(fake::audioDrops(), c.drops);

    // From the recording: the opening signal's marks, then M's two and O's three.
    const Crossings edges = crossingsOf(envelopeOf(fake::audioSamples(), noteHz(settings.toneNote), kRate), 0.25);
    std::size_t opening = 0;
    for (const std::string& s : openingSignal(1))
      for (const VoiceNote& note : notesOf(s, 1, settings.toneNote)) opening += note.value != 0;
    const std::size_t lastBeforeBox = opening + c.marksBeforeBox - 1;
    ASSERT_GT(edges.up.size(), lastBeforeBox + 1);
    const auto heardUs = [&](double frame) { return outputStartUs + (frame + c.latencyFrames) * 1e6 / kRate; };
    EXPECT_LE(heardUs(edges.down[lastBeforeBox]), static_cast<double>(boxUs) + 1000) << "the box after it was heard";
    EXPECT_GE(heardUs(edges.up[lastBeforeBox + 1]), static_cast<double>(boxUs)) << "nothing more before the box";
    const double gapUnits = (edges.up[lastBeforeBox + 1] - edges.down[lastBeforeBox]) / (unitSeconds(253) * kRate);
    EXPECT_GE(gapUnits, 3 - 0.05) << "its own three units of silence kept";
  }
}

TEST_F(QueueAhead, givenThePauseMenuOpenedWhileACharacterIsHeardWeShouldHoldTheOneQueuedAfterItUntilTheMenuCloses) {
  constexpr int kMenuMs = 3000;
  fake::setAudioFormat({kRate, kBuffer, kLatencyFrames, false});
  fake::captureAudio(true);
  settings.tempo = 253;
  lesson.advanceMode = 1;
  lesson.playText = "MOT";
  std::int64_t closedUs = 0;
  // The menu opens 250 ms into M at the speaker, when O is queued and not yet taken by the output.
  onSoundCall = [&](const SoundCall& call) {
    if (call.kind == SoundCall::Start && settings.currentChar == "M" && closedUs == 0) {
      const std::int64_t openedMs = *startHeardAtUs(lastStart()) / 1000 + 250;
      fake::menuHoldAt(openedMs, true);
      fake::menuHoldAt(openedMs + kMenuMs, false);
      closedUs = (openedMs + kMenuMs) * 1000;
    }
  };
  const std::int64_t outputStartUs = fake::nowUs();
  CWSOUND(2);
  EXPECT_TRUE(pauseBoxes().empty());
  EXPECT_EQ(soundedText(), framed("MOT", 1)) << "O withdrawn once and sounded once";

  const Crossings edges = crossingsOf(envelopeOf(fake::audioSamples(), noteHz(settings.toneNote), kRate), 0.25);
  std::size_t opening = 0;
  for (const std::string& signal : openingSignal(1))
    for (const VoiceNote& note : notesOf(signal, 1, settings.toneNote)) opening += note.value != 0;
  const std::size_t mEnd = opening + 1, oStart = opening + 2, oEnd = opening + 4, tStart = opening + 5;
  ASSERT_GT(edges.up.size(), tStart);
  const auto heardUs = [&](double frame) { return outputStartUs + (frame + kLatencyFrames) * 1e6 / kRate; };
  const double unitFrames = unitSeconds(253) * kRate;
  EXPECT_GE(heardUs(edges.up[oStart]), static_cast<double>(closedUs)) << "nothing of O while the menu is open";
  EXPECT_LE(heardUs(edges.up[oStart]), static_cast<double>(closedUs) + 200000) << "O follows once the menu closes";
  EXPECT_GT(edges.up[oStart] - edges.down[mEnd], 3 * unitFrames + kMenuMs / 2 * kRate / 1000.0)
      << "the menu's pause lies between M and O";
  // O and T as keyed: dah-dah-dah, then T three units after O.
  for (std::size_t m = oStart; m <= oEnd; ++m)
    EXPECT_NEAR((edges.down[m] - edges.up[m]) / unitFrames, 3, 0.05) << "mark " << m - oStart << " of O";
  for (std::size_t m = oStart; m < oEnd; ++m)
    EXPECT_NEAR((edges.up[m + 1] - edges.down[m]) / unitFrames, 1, 0.05) << "gap " << m - oStart << " in O";
  EXPECT_NEAR((edges.up[tStart] - edges.down[oEnd]) / unitFrames, 3, 0.05) << "O to T: the gap between characters";
}

}  // namespace
}  // namespace kl::test
