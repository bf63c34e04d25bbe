// SPDX-License-Identifier: GPL-3.0-or-later
// The beeps of "5:ANSWER by typing" never cover a question: the next
// character's first mark reaches the speaker three units after the beep has
// died away, found on what the fake output played, and the reaction to it
// is still timed from that character's last mark.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "morse/speed_units.h"
#include "morse/synth.h"
#include "seams/audio_output.h"
#include "record/recorder.h"
#include "tests/lessons/interactive_lesson_fixture.h"

namespace kl::test {
namespace {

constexpr int kRate = 8000;           // [Hz]
constexpr int kBuffer = 40;           // 5 ms fills
constexpr int kLatencyFrames = 480;   // 60 ms between a fill and the speaker

using BeepSpacing = InteractiveLessonTest;

// The runs of sound in what the output played: first and last sample that
// is not silent; a lone zero crossing inside a tone does not split it.
std::vector<std::pair<long, long>> soundRuns(const std::vector<float>& samples) {
  constexpr long kSilentSplit = kRate / 1000;  // 1 ms of exact silence ends a run [frames]
  std::vector<std::pair<long, long>> runs;
  for (long i = 0; i < static_cast<long>(samples.size()); ++i) {
    if (samples[static_cast<size_t>(i)] == 0.0f) continue;
    if (runs.empty() || i - runs.back().second > kSilentSplit)
      runs.push_back({i, i});
    else
      runs.back().second = i;
  }
  return runs;
}

int marksOf(const std::string& character) {
  int marks = 0;
  for (const VoiceNote& note : notesOf(character, 1, settings.toneNote)) marks += note.value != 0;
  return marks;
}

TEST_F(BeepSpacing, GivenABeepBeforeTheNextSoundWeShouldStartItsFirstMarkThreeUnitsAfterTheBeepEnds) {
  const struct {
    const char* what;
    bool wrong;  // a wrong letter (two beeps, the next question) or a kana (one beep, the same again)
    int beeps;
  } answers[] = {{"a wrong answer", true, 2}, {"a kana for a letter", false, 1}};
  for (const auto& answer : answers) {
    for (int lettersPerMinute : {23, 181}) {
      for (int answerMs : {0, 3000}) {  // typed ahead of the question's silence, or on an idle output
        SCOPED_TRACE(std::string(answer.what) + " at " + std::to_string(lettersPerMinute) + " letters/min, typed at " +
                     std::to_string(answerMs) + " ms");
        SetUp();
        fake::setAudioFormat({kRate, kBuffer, kLatencyFrames, false});
        fake::captureAudio(true);
        settings.tempo = tempoForSpeed(lettersPerMinute);
        SPEED();
        const std::string q = questionTexts(1)[0];
        const std::string first = q.substr(0, 1);
        const std::string next = answer.wrong ? q.substr(1, 1) : first;
        const std::string typed = answer.wrong ? (first == "Q" ? "Z" : "Q") : cp932FromUtf8("ｱ");
        fake::keysAt(answerMs, typed);
        fake::keysAt(answerMs + 20000, "\r");  // during the next question: the lesson ends
        EXPECT_TRUE(run(ANSWERTYPE));
        ASSERT_EQ(count(SoundCall::Beep), answer.beeps);
        EXPECT_EQ(fake::beepCount(), 0) << "no beep mixed over the sound";

        // The question's marks, the beeps, the next character's marks.
        const std::vector<std::pair<long, long>> runs = soundRuns(fake::audioSamples());
        const std::size_t firstBeep = static_cast<std::size_t>(marksOf(first));
        const std::size_t nextMark = firstBeep + static_cast<std::size_t>(answer.beeps);
        ASSERT_EQ(runs.size(), nextMark + static_cast<std::size_t>(marksOf(next)));
        const double beepFrames = (platform::kBeepSeconds + kRampSeconds) * kRate;  // edges included
        for (std::size_t b = firstBeep; b < nextMark; ++b)
          EXPECT_NEAR(static_cast<double>(runs[b].second - runs[b].first + 1), beepFrames, 2) << "beep " << b;
        EXPECT_GE(runs[firstBeep].first, runs[firstBeep - 1].second) << "the beep after the question";

        const double unitFrames = unitSeconds(settings.tempo) * kRate;
        const long silence = runs[nextMark].first - runs[nextMark - 1].second;  // [frames]
        EXPECT_GE(static_cast<double>(silence), 3 * unitFrames);
        EXPECT_LE(static_cast<double>(silence), 3 * unitFrames + kRampSeconds * kRate + 2) << "and no more";

        // The answer to it is timed from its last mark's end at the speaker
        // (half an edge before the sound dies away), not from a beep.
        ASSERT_TRUE(recorder.markEndUs.has_value());
        const double lastMarkEndUs =
            (static_cast<double>(runs.back().second) - kRampSeconds * kRate / 2 + kLatencyFrames) * 1e6 / kRate;
        EXPECT_NEAR(static_cast<double>(*recorder.markEndUs), lastMarkEndUs, 1000);
      }
    }
  }
}

}  // namespace
}  // namespace kl::test
