// SPDX-License-Identifier: GPL-3.0-or-later
// Offline renders measured in samples: timing, pitch, keying edges, spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "morse/synth.h"
#include "morse/synth_engine.h"
#include "runtime/key_edge.h"
#include "tests/morse/signal_analysis.h"

namespace kl::test {
namespace {

constexpr int kRate = 48000;
constexpr double kTone33Hz = 698.4564628660078;  // 110 * 2^(32/12)

std::vector<VoiceNote> notesOfText(const std::string& text, int toneNote = 33) {
  std::vector<VoiceNote> notes;
  for (char c : text)
    for (const VoiceNote& n : notesOf(std::string(1, c), 1, toneNote)) notes.push_back(n);
  return notes;
}

double unitFrames(int tempo, int rate) { return 8.4 / tempo * rate; }

// The ideal key-down and key-up instants of a list of notes [frames].
Crossings idealInstants(const std::vector<VoiceNote>& notes, int tempo, int rate) {
  Crossings ideal;
  double t = leadInFrames(rate);
  for (const VoiceNote& note : notes) {
    const double duration = 30.0 / note.length * unitFrames(tempo, rate);
    if (note.value != 0) {
      ideal.up.push_back(t);
      ideal.down.push_back(t + duration);
    }
    t += duration;
  }
  return ideal;
}

void expectWithin(const std::vector<double>& measured, const std::vector<double>& ideal, double frames) {
  ASSERT_EQ(measured.size(), ideal.size());
  for (size_t i = 0; i < ideal.size(); ++i) EXPECT_NEAR(measured[i], ideal[i], frames) << "edge " << i;
}

TEST(Render, givenParisAndASpaceWeShouldLastExactlyFiftyUnitsAtTempo140And141) {
  for (int tempo : {140, 141}) {
    SCOPED_TRACE(tempo);
    const double unit = unitFrames(tempo, kRate);
    EXPECT_EQ(renderedFrames(notesOfText("PARIS "), tempo, kRate),
              static_cast<std::int64_t>(std::ceil(leadInFrames(kRate) + 50 * unit)));
    // The next word's first key-down falls exactly fifty units after this one's.
    const std::vector<float> samples = renderNotes(notesOfText("PARIS P"), tempo, kRate);
    const Crossings edges = crossingsOf(envelopeOf(samples, kTone33Hz, kRate), 0.25);
    ASSERT_EQ(edges.up.size(), 18u);
    EXPECT_NEAR(edges.up[14] - edges.up[0], 50 * unit, 0.5);
  }
}

TEST(Render, givenAMarkWeShouldFindItsHalfAmplitudePointsOnTheIdealInstants) {
  for (int tempo : {140, 255}) {
    SCOPED_TRACE(tempo);
    const std::vector<VoiceNote> notes = notesOfText("PARIS ");
    const std::vector<float> samples = renderNotes(notes, tempo, kRate);
    const std::vector<double> envelope = envelopeOf(samples, kTone33Hz, kRate);
    // Full level is half of full scale: headroom for the beep and no clipping.
    EXPECT_NEAR(*std::max_element(envelope.begin(), envelope.end()), 0.5, 0.002);
    EXPECT_LE(*std::max_element(samples.begin(), samples.end()), 0.5f);
    const Crossings measured = crossingsOf(envelope, 0.25);
    const Crossings ideal = idealInstants(notes, tempo, kRate);
    expectWithin(measured.up, ideal.up, 0.5);
    expectWithin(measured.down, ideal.down, 0.5);
  }
}

TEST(Render, givenAMarkWeShouldRiseAndFallAlongARaisedCosineOfFiveMilliseconds) {
  const std::vector<VoiceNote> notes = {{1, 0, 15, 1}, {1, 33, 10, 1}, {1, 0, 15, 1}};
  const std::vector<float> samples = renderNotes(notes, 140, kRate);
  // The ideal: a sine keyed by raised-cosine edges of 5 ms centred on the
  // ideal instants, measured the same way.
  const Crossings instants = idealInstants(notes, 140, kRate);
  const double width = 0.005 * kRate;
  const auto edge = [width](double x) {
    return x <= -width / 2 ? 0.0 : x >= width / 2 ? 1.0 : 0.5 + 0.5 * std::sin(std::numbers::pi * x / width);
  };
  std::vector<float> ideal(samples.size());
  for (size_t i = 0; i < ideal.size(); ++i) {
    const double t = static_cast<double>(i);
    const double level = 0.5 * (edge(t - instants.up[0]) - edge(t - instants.down[0]));
    ideal[i] = static_cast<float>(level * std::sin(2 * std::numbers::pi * kTone33Hz / kRate * t));
  }
  const std::vector<double> measured = envelopeOf(samples, kTone33Hz, kRate);
  const std::vector<double> expected = envelopeOf(ideal, kTone33Hz, kRate);
  double worst = 0;
  for (size_t i = 0; i < samples.size(); ++i) worst = std::max(worst, std::abs(measured[i] - expected[i]));
  EXPECT_LT(worst, 0.001);
  // And a hard-keyed edge would not pass for it.
  std::vector<float> hard(samples.size());
  for (size_t i = 0; i < hard.size(); ++i) {
    const double t = static_cast<double>(i);
    const bool down = t >= instants.up[0] && t < instants.down[0];
    hard[i] = down ? static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * kTone33Hz / kRate * t)) : 0.0f;
  }
  const std::vector<double> hardEnvelope = envelopeOf(hard, kTone33Hz, kRate);
  double difference = 0;
  for (size_t i = 0; i < samples.size(); ++i) difference = std::max(difference, std::abs(hardEnvelope[i] - expected[i]));
  EXPECT_GT(difference, 0.01);
}

TEST(Render, givenTwoCharactersOneAfterTheOtherWeShouldSeparateThemByExactlyTheirGap) {
  const double unit = unitFrames(140, kRate);
  const std::pair<std::string, double> texts[] = {{"AB", 3}, {"A B", 7}, {"A  B", 11}};
  for (const auto& [text, gapUnits] : texts) {
    SCOPED_TRACE(text);
    const Crossings edges =
        crossingsOf(envelopeOf(renderNotes(notesOfText(text), 140, kRate), kTone33Hz, kRate), 0.25);
    ASSERT_EQ(edges.up.size(), 6u);
    EXPECT_NEAR(edges.up[2] - edges.down[1], gapUnits * unit, 0.5);
  }
}

TEST(Render, givenAThousandCharactersWeShouldEndTheLastWithinOneSampleOfItsIdealTime) {
  constexpr int rate = 8000;
  std::vector<VoiceNote> notes;
  for (int i = 0; i < 1000; ++i) notes.insert(notes.end(), {{1, 33, 30, 1}, {1, 0, 30, 1}, {1, 0, 15, 1}});
  const std::vector<float> samples = renderNotes(notes, 141, rate);
  const double ideal = leadInFrames(rate) + 999 * 4 * unitFrames(141, rate);
  const size_t from = static_cast<size_t>(ideal) - 400;
  const std::vector<float> tail(samples.begin() + static_cast<long>(from), samples.end());
  const Crossings edges = crossingsOf(envelopeOf(tail, kTone33Hz, rate), 0.25);
  ASSERT_FALSE(edges.up.empty());
  EXPECT_NEAR(static_cast<double>(from) + edges.up.back(), ideal, 1.0);
  EXPECT_NEAR(static_cast<double>(from) + edges.down.back(), ideal + unitFrames(141, rate), 1.0);
}

TEST(Render, givenNote33WeShouldSound698Point46HzAndTheOtherNotesOnTheirSemitones) {
  const std::pair<int, double> notes[] = {{33, 698.46}, {1, 110.0}, {13, 220.0}, {80, 10548.08}};
  for (const auto& [value, hz] : notes) {
    SCOPED_TRACE(value);
    // One long note (length 1: thirty units), measured on its steady part.
    const std::vector<float> samples = renderNotes({{1, static_cast<std::int16_t>(value), 1, 1}}, 140, kRate);
    EXPECT_NEAR(frequencyOf(samples, kRate / 10, samples.size() - kRate / 10, kRate), hz, 0.005);
  }
  EXPECT_NEAR(noteHz(33), 698.46, 0.005);
}

TEST(Render, givenAKeyedToneWeShouldKeepEverythingThreeHundredHertzAwaySixtyDecibelsDown) {
  constexpr int rate = 8000;
  // A dah in the middle of silence, and a whole word.
  std::vector<VoiceNote> dah = {{1, 0, 10, 1}, {1, 0, 10, 1}, {1, 33, 10, 1}, {1, 0, 10, 1}, {1, 0, 10, 1}};
  for (const auto& [name, notes] : {std::pair{"dah", dah}, std::pair{"PARIS", notesOfText("PARIS PARIS ")}}) {
    SCOPED_TRACE(name);
    const std::vector<double> samples = windowed(renderNotes(notes, 140, rate));
    const double peak = spectrumAt(samples, kTone33Hz, rate);
    double worst = 0, worstHz = 0;
    for (double hz = 10; hz < rate / 2.0; hz += 2) {
      if (std::abs(hz - kTone33Hz) < 300) continue;
      const double level = spectrumAt(samples, hz, rate);
      if (level > worst) worst = level, worstHz = hz;
    }
    EXPECT_LT(decibels(worst / peak), -60) << "at " << worstHz << " Hz";
    std::printf("%s: worst level 300 Hz or more from the tone %.1f dB at %.0f Hz\n", name, decibels(worst / peak),
                worstHz);
  }
}

TEST(Render, givenAnyTempoToneOrLengthWeShouldNeitherFailNorAlias) {
  constexpr int rate = 8000;
  // Tempos below 1 play as tempo 1.
  EXPECT_EQ(renderNotes(notesOfText("E"), 0, rate), renderNotes(notesOfText("E"), 1, rate));
  EXPECT_EQ(renderedFrames(notesOfText("E"), -300, rate), renderedFrames(notesOfText("E"), 1, rate));
  // A tone above what 8000 Hz carries plays at the highest note it can.
  EXPECT_EQ(highestNote(rate), 61);
  EXPECT_LE(noteHz(highestNote(kRate)), 0.45 * kRate);
  EXPECT_EQ(renderNotes({{1, 200, 10, 1}}, 140, rate), renderNotes({{1, 61, 10, 1}}, 140, rate));
  // Extreme values give finite samples within full scale.
  const std::vector<VoiceNote> extreme = {{1, 32767, 30, 1}, {1, -32768, 30, 1}, {1, 33, 0, 1}, {1, 33, -5, 1},
                                          {1, 33, 32767, 1}};
  for (int tempo : {1, 32767}) {
    for (float s : renderNotes(extreme, tempo, rate)) {
      ASSERT_TRUE(std::isfinite(s));
      ASSERT_LE(std::abs(s), 0.5f);
    }
  }
  EXPECT_EQ(unitSeconds(-1), 8.4);
  // Volume 0 is silent.
  for (float s : renderNotes(notesOfText("E"), 140, rate, 0)) ASSERT_EQ(s, 0.0f);
}

TEST(Render, givenSmallBlocksWeShouldStreamTheSameSamplesAsOneRender) {
  const std::vector<VoiceNote> notes = notesOfText("PARIS ");
  std::vector<float> streamed;
  renderNotesTo(
      notes, 141, 8000, 255, [&](const float* block, int frames) { streamed.insert(streamed.end(), block, block + frames); },
      37);
  EXPECT_EQ(streamed, renderNotes(notes, 141, 8000));
}

TEST(Render, givenNotesPulledCharacterByCharacterWeShouldRenderTheSameSamplesAsOneList) {
  // More notes than the synthesizer holds at once, some characters silent.
  const std::string text = "PARIS ~ " + std::string(120, 'Q') + " ?";
  const std::vector<VoiceNote> notes = notesOfText(text);
  size_t next = 0;
  const NoteSource oneByOne = [&](std::vector<VoiceNote>& more) {
    if (next == text.size()) return false;
    for (const VoiceNote& n : notesOf(std::string(1, text[next++]), 1, 33)) more.push_back(n);
    return true;
  };
  std::vector<float> pulled;
  const std::int64_t frames = renderNotesTo(
      oneByOne, 140, 8000, 255, [&](const float* block, int count) { pulled.insert(pulled.end(), block, block + count); }, 500);
  EXPECT_EQ(pulled, renderNotes(notes, 140, 8000));
  EXPECT_EQ(frames, static_cast<std::int64_t>(pulled.size()));
  next = 0;
  EXPECT_EQ(renderedFrames(oneByOne, 140, 8000), frames);
}

TEST(Silence, givenASoundingMarkSilencedAtAnyPointWeShouldBringItDownAlongItsEdgeNeverInAStep) {
  // A dah at 20 letters per minute (900 ms), silenced at the start of its
  // rise, inside it, on the top, and just before its own fall, under the
  // plain edge and a rise time of 10 ms: from the silencing fill on, the
  // level never exceeds the raised cosine falling from where it was, and
  // is zero one edge later.
  constexpr int kFill = 1024;
  for (const double rise : {kRampSeconds, 0.010}) {
    for (const double silencedAtMs : {0.5, 2.0, 300.0, 896.0}) {
      SCOPED_TRACE("rise " + std::to_string(rise * 1000) + " ms, silenced " + std::to_string(silencedAtMs) + " ms in");
      Synth synth;
      synth.wakeOnDrain = false;
      synth.riseSeconds = rise;
      synthConfigure(synth, kRate, 0);
      const QueuedNote dah{{1, 33, 10, 0}, 28, 255};  // length 10: three units
      const AppendResult queued = synthAppend(synth, &dah, 1);
      const double ramp = rampFrames(kRate, rise);
      const auto cut = static_cast<std::int64_t>(queued.startFrame + silencedAtMs * kRate / 1000);
      std::vector<float> out;
      std::vector<float> fill(kFill);
      // Rendered up to the fill boundary at or before the cut, silenced there.
      std::int64_t position = 0;
      while (position + kFill <= cut) {
        synthFill(fill.data(), kFill, position, &synth);
        out.insert(out.end(), fill.begin(), fill.end());
        position += kFill;
      }
      synthSilence(synth);
      for (int f = 0; f < 4; ++f) {
        synthFill(fill.data(), kFill, position, &synth);
        out.insert(out.end(), fill.begin(), fill.end());
        position += kFill;
      }
      const double from = static_cast<double>(out.size() - 4 * kFill);  // the first frame rendered after it
      // The level the mark had reached there, as keyed without the silence.
      const double peak = 0.5;
      const double reached = keyedLevel(from, queued.startFrame, queued.endFrame, ramp);
      for (std::size_t i = static_cast<std::size_t>(from); i < out.size(); ++i) {
        const double t = (static_cast<double>(i) - from) / ramp;
        const double bound = t >= 1 ? 0 : reached * (0.5 + 0.5 * std::cos(std::numbers::pi * t));
        ASSERT_LE(std::fabs(out[i]), peak * std::max(bound, reached * 0.02) + 1e-6) << "frame " << i - from;
        if (t >= 1) ASSERT_EQ(out[i], 0.0f) << "frame " << i - from;
      }
      // No step: the first samples after the silencing are as loud as the
      // mark was (within a cycle of the tone).
      if (reached > 0.9) {
        float loudest = 0;
        for (std::size_t i = static_cast<std::size_t>(from); i < static_cast<std::size_t>(from) + kRate / 600; ++i)
          loudest = std::max(loudest, std::fabs(out[i]));
        EXPECT_GE(loudest, 0.8 * peak * reached);
      }
    }
  }
}

}  // namespace
}  // namespace kl::test
