// SPDX-License-Identifier: GPL-3.0-or-later
// VER > PROGRESS over the callsign speed test's runs on the fake platform:
// the best runs, the top speed by day and the calls missed most of the
// language shown, and the CSV export of its runs and calls.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "record/callsign_store.h"
#include "shell/progress_on.h"
#include "tests/record/recorded_lesson_fixture.h"

namespace kl::test {
namespace {

using platform::ProgressAction;

class ProgressCallsigns : public RecordedLessonTest {
 public:
  // Two runs on two days in ENGLISH (K1AB missed twice, W2CD once), one in JAPANESE.
  void prepare() {
    RecordDb db = openRecord(recorder.path);
    const auto addRun = [&db](const char* at, int language, int score, int top,
                              std::vector<std::tuple<const char*, int, int>> calls) {
      CallsignRunRow run{0, at, language, 50, static_cast<int>(calls.size()), 100, 10, top, score, false};
      run.id = addCallsignRun(db.get(), run);
      int position = 0;
      for (const auto& [call, speed, errors] : calls)
        addCallsignCall(db.get(), {run.id, ++position, at, call, errors ? "X" : call, speed, errors, 10, false, false, 500});
    };
    addRun("2026-12-19 20:00:00", 1, 120, 110, {{"K1AB", 100, 1}, {"W2CD", 90, 0}, {"DL3EF", 100, 0}});
    addRun("2026-12-20 20:00:00", 1, 300, 130, {{"K1AB", 110, 1}, {"W2CD", 100, 1}, {"G4GH", 110, 0}, {"F5IJ", 120, 0}});
    addRun("2026-12-20 21:00:00", 2, 80, 100, {{"JA1KL", 100, 0}});
  }
  static void open() { PROGRESS_ON(platform::WindowId::MainForm); }
  static const platform::ProgressView& lastView() { return fake::progressViews().back(); }
};

TEST_F(ProgressCallsigns, GivenRunsInTheRecordWeShouldShowTheBestRunsTheTopSpeedByDayAndTheCallsMissedMost) {
  prepare();
  settings.language = 1;
  fake::answerProgress({ProgressAction::Choose, 2, platform::periodAll});
  fake::answerProgress({ProgressAction::Close});
  open();
  ASSERT_EQ(fake::progressViews().size(), 2u);
  const platform::ProgressCallsigns& english = fake::progressViews()[0].callsigns;
  EXPECT_EQ(english.notice, "");
  ASSERT_EQ(english.best.size(), 2u);
  EXPECT_EQ(english.best[0].startedAt, "2026-12-20 20:00:00");
  EXPECT_EQ(english.best[0].score, 300);
  EXPECT_EQ(english.best[0].topLpm, 130);
  EXPECT_EQ(english.best[0].right, 2);
  EXPECT_EQ(english.best[0].calls, 4);
  ASSERT_EQ(english.days.size(), 2u);
  EXPECT_EQ(english.days[0].day, 19);
  EXPECT_EQ(english.days[0].topLpm, 100);  // the fastest copied right: DL3EF
  EXPECT_EQ(english.days[1].topLpm, 120);
  ASSERT_EQ(english.missed.size(), 2u);
  EXPECT_EQ(english.missed[0].call, "K1AB");
  EXPECT_EQ(english.missed[0].missed, 2);
  EXPECT_EQ(english.missed[1].call, "W2CD");
  EXPECT_EQ(english.missed[1].sent, 2);
  const platform::ProgressCallsigns& japanese = fake::progressViews()[1].callsigns;
  ASSERT_EQ(japanese.best.size(), 1u);
  EXPECT_TRUE(japanese.missed.empty());
  // No answers, but runs: the export is there for them.
  EXPECT_TRUE(fake::progressViews()[0].exportEnabled);
}

TEST_F(ProgressCallsigns, GivenNoRunWeShouldExplainWhereTheyComeFrom) {
  fake::answerProgress({ProgressAction::Close});
  open();
  EXPECT_EQ(lastView().callsigns.notice,
            "No callsign speed test in ENGLISH recorded yet. Choose MENU > \"CALLSIGN SPEED TEST\": its runs, the "
            "speed you reach and the calls you miss are shown here.");
}

TEST_F(ProgressCallsigns, GivenTheExportWeShouldWriteTheRunsAndTheCallsBesideTheAnswers) {
  prepare();
  fake::answerProgress({ProgressAction::Export});
  fake::answerExportFile("progress.csv");
  fake::answerProgress({ProgressAction::Close});
  open();
  RecordDb db = openRecord(recorder.path);
  EXPECT_EQ(fake::fileBytes("progress-callsign-runs.csv"), callsignRunsCsv(db.get()));
  EXPECT_EQ(fake::fileBytes("progress-callsign-calls.csv"), callsignCallsCsv(db.get()));
  EXPECT_EQ(fake::progressViews()[1].status,
            "Exported 0 answers to progress.csv. 3 callsign runs to progress-callsign-runs.csv and "
            "progress-callsign-calls.csv.");
}

}  // namespace
}  // namespace kl::test
