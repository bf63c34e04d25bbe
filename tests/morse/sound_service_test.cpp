// SPDX-License-Identifier: GPL-3.0-or-later
// The live sound service on the fake platform's virtual audio output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "morse/band.h"
#include "morse/cwcode.h"
#include "morse/synth.h"
#include "tests/morse/morse_fixture.h"
#include "tests/morse/signal_analysis.h"

namespace kl::test {
namespace {

// The fake output: 8000 Hz, fills of 40 frames, 40 frames of latency.
constexpr int kRate = 8000;
constexpr int kBuffer = 40;
constexpr double kTone33Hz = 698.4564628660078;

class SoundService : public MorseTest {
 protected:
  void SetUp() override {
    MorseTest::SetUp();
    fake::captureAudio(true);
    OpenSound();
    SetVoiceAccent(1, 140, 255, 1, 200);
  }
  static void play(const std::string& text) {
    for (char c : text) {
      settings.currentChar = std::string(1, c);
      CWCODE();
    }
  }
  int countCalls() const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const SoundCall& c) { return c.kind == SoundCall::Count; }));
  }
};

TEST_F(SoundService, givenACharacterWeShouldReturnOnceWhatIsLeftFitsTheBufferAndTheProgramsSlack) {
  calls.clear();
  play("E");
  // E's mark starts one lead-in (20 frames) after the output's first frame
  // and lasts one unit of 480 frames, its silence three: the queue ends at
  // frame 1940. It counts as drained within a buffer (40), the program's
  // slack (0.2 s, 1600) and half an edge (20) of the fill position, so at
  // the fill that reaches frame 280 (35 ms), long before the mark is heard
  // at frame 540 (67.5 ms; the speaker is 40 frames behind the fill). The
  // three units of silence after it stay queued.
  const int heardAt = leadInFrames(kRate) + 480 + kBuffer;
  EXPECT_EQ(heardAt, 540);
  ASSERT_TRUE(lastMarkHeardAtUs().has_value());
  EXPECT_EQ(*lastMarkHeardAtUs(), 67500);
  EXPECT_EQ(fake::nowUs(), 35000);
  EXPECT_EQ(*queueHeardAtUs(), 67500 + 3 * 60000);
  EXPECT_LE(countCalls(), 3);  // before the wait, at the deadline, and after
}

TEST_F(SoundService, givenCharactersPlayedOneByOneWeShouldSoundExactlyTheOfflineRenderOfTheText) {
  play("PARIS ");
  pauseSteps(60);  // the word space still queued plays out
  std::vector<VoiceNote> notes;
  for (char c : std::string("PARIS "))
    for (const VoiceNote& n : notesOf(std::string(1, c), 1, 33)) notes.push_back(n);
  const std::vector<float> offline = renderNotes(notes, 140, kRate);
  const std::vector<float>& live = fake::audioSamples();
  ASSERT_GE(live.size() + kBuffer + leadInFrames(kRate) + 20, offline.size());
  const size_t common = std::min(live.size(), offline.size());
  for (size_t i = 0; i < common; ++i) ASSERT_EQ(live[i], offline[i]) << "sample " << i;
  // And every character followed the one before with no added gap.
  for (const SoundCall& call : calls)
    if (call.kind == SoundCall::Start && call.addedGapFrames >= 0) {
      EXPECT_EQ(call.addedGapFrames, 0);
    }
}

TEST_F(SoundService, givenTwoCharactersWeShouldSeparateThemByExactlyThreeUnitsOnTheOutput) {
  play("AB");
  pauseSteps(10);  // let the last character's silence play out
  const Crossings edges = crossingsOf(envelopeOf(fake::audioSamples(), kTone33Hz, kRate), 0.25);
  ASSERT_EQ(edges.up.size(), 6u);
  EXPECT_NEAR(edges.up[2] - edges.down[1], 3 * 480, 0.5);
}

TEST_F(SoundService, givenAClosedDeviceWeShouldReturnAtOnceWithoutSound) {
  CloseSound();
  calls.clear();
  play("PARIS");
  EXPECT_EQ(fake::nowUs(), 0);
  EXPECT_EQ(CountVoiceNotes(1), 0);
  EXPECT_TRUE(fake::audioSamples().empty());
  CloseSound();  // harmless when closed
  EXPECT_FALSE(soundOpen());
}

TEST_F(SoundService, givenNotesQueuedButNotStartedWeShouldCountThemAndStopShouldEmptyTheQueue) {
  SetVoiceNote(1, 33, 30, 1);
  SetVoiceNote(1, 0, 30, 1);
  EXPECT_EQ(CountVoiceNotes(1), 2);
  EXPECT_EQ(CountVoiceNotes(2), 0);
  StopSound();
  EXPECT_EQ(CountVoiceNotes(1), 0);
  StartSound();
  EXPECT_EQ(CountVoiceNotes(1), 0);
}

TEST_F(SoundService, givenAStopInTheMiddleOfAMarkWeShouldBringItDownAlongItsEdgeWithoutAClick) {
  SetVoiceNote(1, 33, 1, 1);  // thirty units
  StartSound();
  pauseSteps(10);
  EXPECT_EQ(CountVoiceNotes(1), 1);
  StopSound();
  EXPECT_EQ(CountVoiceNotes(1), 0);
  pauseSteps(10);
  const std::vector<float>& samples = fake::audioSamples();
  const size_t stoppedAt = 800;  // 100 ms
  // Full level before the stop, silence one edge after it, and no sample
  // jumps more than a full-level sine can move in one frame.
  const auto peakIn = [&](size_t from, size_t to) {
    float peak = 0;
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(samples[i]));
    return peak;
  };
  EXPECT_NEAR(peakIn(stoppedAt - 40, stoppedAt), 0.5, 0.01);
  EXPECT_EQ(peakIn(stoppedAt + 40, samples.size()), 0.0f);
  const double maxStep = 0.5 * 2 * std::sin(std::numbers::pi * kTone33Hz / kRate) + 0.02;
  for (size_t i = 1; i < samples.size(); ++i) ASSERT_LE(std::abs(samples[i] - samples[i - 1]), maxStep) << i;
}

TEST_F(SoundService, givenATempoBelowOneWeShouldPlayAtTempoOneAndStillEnd) {
  SetVoiceAccent(1, -5, 255, 1, 200);
  play("E");
  // A mark of one unit of 8.4 s, heard.
  EXPECT_NEAR(static_cast<double>(fake::nowUs()), 8.4e6, 10e3);
}

TEST_F(SoundService, givenTheOutputRestartedBehindTheServiceWeShouldFollowItsClock) {
  play("E");
  pauseSteps(30);  // its silence played out
  fake::reset();  // a new output, its frame count back at 0
  fake::captureAudio(true);
  OpenSound();
  const std::int64_t before = fake::nowUs();
  play("E");
  // One E's drain (as above), not a wait for the old output's frame count.
  EXPECT_GE(fake::nowUs() - before, 35000);
  EXPECT_LE(fake::nowUs() - before, 40000);
}

}  // namespace
}  // namespace kl::test

namespace kl::test {
namespace {

// The audio clock under any latency: CWCODE returns no later than a fill
// after its character's last mark has ended at the (fake) speaker, which lags
// the fill by the output's latency, and earlier when the next character must
// be queued; either way lastMarkHeardAtUs() then tells when that mark is
// heard (the moment the display and reaction times are timed to), and no gap
// is added between characters, also where the device takes its whole buffer
// (the latency) in one go, before the program can answer.
class DisplayTiming : public MorseTest, public ::testing::WithParamInterface<std::tuple<int, int, bool>> {};

TEST_P(DisplayTiming, givenAnyLatencyWeShouldReturnByTheHeardMomentTellItAndAddNoGap) {
  const auto [latencyFrames, tempo, wholeBufferInOneGo] = GetParam();
  fake::setAudioFormat({kRate, kBuffer, latencyFrames, false, wholeBufferInOneGo ? latencyFrames : 0});
  fake::captureAudio(true);
  OpenSound();
  SetVoiceAccent(1, tempo, 255, 1, 200);
  const std::string text = "PARIS PARIS";
  std::vector<std::int64_t> returnedUs, toldUs;
  for (char c : text) {
    settings.currentChar = std::string(1, c);
    CWCODE();
    returnedUs.push_back(fake::nowUs());
    toldUs.push_back(lastMarkHeardAtUs().value_or(-1));
  }
  pauseSteps(50);
  const Crossings edges = crossingsOf(envelopeOf(fake::audioSamples(), kTone33Hz, kRate), 0.25);
  size_t mark = 0;
  for (size_t c = 0; c < text.size(); ++c) {
    int marks = 0;
    for (const VoiceNote& n : notesOf(std::string(1, text[c]), 1, 33)) marks += n.value != 0;
    if (marks == 0) continue;
    mark += static_cast<size_t>(marks);
    ASSERT_LE(mark, edges.down.size());
    const double heardUs = (edges.down[mark - 1] + latencyFrames) * 1e6 / kRate;
    EXPECT_LE(static_cast<double>(returnedUs[c]), heardUs + 20000) << "character " << c << " '" << text[c] << "'";
    EXPECT_NEAR(static_cast<double>(toldUs[c]), heardUs, 1000) << "character " << c << " '" << text[c] << "'";
  }
  EXPECT_EQ(mark, edges.down.size());
  for (const SoundCall& call : calls)
    if (call.kind == SoundCall::Start && call.addedGapFrames >= 0) {
      EXPECT_EQ(call.addedGapFrames, 0);
    }
}

// Under a band the receiver's filter takes the wanted tone too: a character
// is heard later by the filter's group delay at the tone, and both the moment
// told (reaction times) and the display handed over keep to it; what the
// output holds may be dropped only once the mark has rung out.
TEST_F(MorseTest, givenTheReceiversFilterWeShouldTellAndShowACharacterLaterByItsGroupDelayAndDropAfterItsRing) {
  struct Heard {
    std::int64_t toldUs = -1, shownUs = -1, queueEndUs = -1;
    std::int64_t dropFromUs = -1;  // for the next character: when the output may drop what it holds
    double delaySeconds = 0, ringSeconds = 0;
  };
  auto heardUnder = [this](const Conditions& on) {
    resetForTests();
    setSoundObserver([this](const SoundCall& call) { calls.push_back(call); });
    setPlayConditions(on);
    OpenSound();
    SetVoiceAccent(1, 210, 255, 1, 200);
    settings.currentChar = "E";
    CWCODE();
    Heard heard;
    heard.toldUs = lastMarkHeardAtUs().value_or(-1);
    heard.queueEndUs = queueHeardAtUs().value_or(-1);
    showWhenHeard([&heard] { heard.shownUs = fake::nowUs(); });
    waitForPendingShows();
    settings.currentChar = "T";
    CWCODE();
    heard.dropFromUs = markBeforeStartHeardAtUs(lastStart()).value_or(-1);
    Band band;
    bandStart(band, on, kRate, kTone33Hz, 0.5, 40, 1);
    heard.delaySeconds = bandWantedDelaySeconds(band);
    heard.ringSeconds = bandWantedRingSeconds(band);
    CloseSound();
    clearPlayConditions();
    return heard;
  };
  const Heard plain = heardUnder(Conditions{});
  // The display is made at the first wake at or after the moment told: the
  // fake output's fills come every 5 ms.
  constexpr std::int64_t kFillUs = 1000000 * kBuffer / kRate;
  ASSERT_GT(plain.toldUs, 0);
  EXPECT_GE(plain.shownUs, plain.toldUs);
  EXPECT_LT(plain.shownUs, plain.toldUs + kFillUs);
  EXPECT_EQ(plain.delaySeconds, 0);
  // 5.4 and 2.7 ms at the centre of the narrow filters, under 1 ms at the
  // tone near the bottom of the wide one.
  const struct {
    int filterHz;
    double leastMs, mostMs;
  } cases[] = {{250, 5.3, 5.5}, {500, 2.6, 2.8}, {2400, 0.3, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.filterHz) + " Hz");
    Conditions on;
    on.noise = true;
    on.filterHz = c.filterHz;
    const Heard filtered = heardUnder(on);
    EXPECT_GT(filtered.delaySeconds * 1e3, c.leastMs);
    EXPECT_LT(filtered.delaySeconds * 1e3, c.mostMs);
    // Within the rounding to the microsecond.
    const double delayUs = filtered.delaySeconds * 1e6;
    EXPECT_NEAR(static_cast<double>(filtered.toldUs - plain.toldUs), delayUs, 1.0);
    EXPECT_NEAR(static_cast<double>(filtered.queueEndUs - plain.queueEndUs), delayUs, 1.0);
    // A drop waits for the mark's ring too.
    EXPECT_NEAR(static_cast<double>(filtered.dropFromUs - plain.dropFromUs), delayUs + filtered.ringSeconds * 1e6, 2.0);
    EXPECT_GE(filtered.shownUs, filtered.toldUs);
    EXPECT_LT(filtered.shownUs, filtered.toldUs + kFillUs);
  }
}

// Latencies of 5, 60, 150 and 250 ms; 100 and 181 letters per minute; a fill
// at a time, or the whole buffer at once.
INSTANTIATE_TEST_SUITE_P(LatencyAndTempo, DisplayTiming,
                         ::testing::Combine(::testing::Values(40, 480, 1200, 2000), ::testing::Values(140, 253),
                                            ::testing::Bool()));

}  // namespace
}  // namespace kl::test
