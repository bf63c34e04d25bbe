// SPDX-License-Identifier: GPL-3.0-or-later
// VER > PROGRESS over the pileup's runs on the fake platform: the best runs,
// the rate by day and the calls busted most of the language shown, the
// notice of an empty record or a damaged table, and the CSV export of the
// runs and their QSOs.
#include <gtest/gtest.h>

#include "record/pileup_store.h"
#include "shell/progress_on.h"
#include "tests/record/recorded_lesson_fixture.h"

namespace kl::test {
namespace {

using platform::ProgressAction;

class ProgressPileup : public RecordedLessonTest {
 public:
  // Two runs on two days in ENGLISH (K1AB busted in both), one in JAPANESE.
  void prepare() {
    RecordDb db = openRecord(recorder.path);
    const auto addRun = [&db](const char* at, int language, int ranSeconds, std::vector<const char*> verdicts) {
      PileupRunRow run{0, at, language, language == 2 ? "JH1XYZ" : "K1ZZ", 4, 300, ranSeconds, 120, false};
      for (const std::string v : verdicts) {
        ++run.logged;
        run.right += v == "right";
        run.bustedCall += v == "busted call";
        run.bustedExchange += v == "busted exchange";
        run.notInLog += v == "not in log";
        run.duplicates += v == "duplicate";
      }
      run.ratePerHour = run.right * 3600.0 / ranSeconds;
      run.id = addPileupRun(db.get(), run);
      int position = 0;
      for (const std::string v : verdicts) {
        const bool busted = v == "busted call";
        addPileupQso(db.get(), {run.id, ++position, at, 30 * position, busted ? "K1AC" : "W2CD", "599 5",
                                busted ? "K1AB" : v == "not in log" ? "" : "W2CD", "599 5", v, 0});
      }
    };
    addRun("2026-12-19 20:00:00", 1, 300, {"right", "busted call", "right"});
    addRun("2026-12-20 20:00:00", 1, 240, {"right", "right", "busted call", "busted exchange", "not in log",
                                           "duplicate", "right", "right"});
    addRun("2026-12-20 21:00:00", 2, 300, {"right"});
  }
  static void open() { PROGRESS_ON(platform::WindowId::MainForm); }
  static const platform::ProgressView& lastView() { return fake::progressViews().back(); }
};

TEST_F(ProgressPileup, GivenRunsInTheRecordWeShouldShowTheBestRunsTheRateByDayAndTheCallsBustedMost) {
  prepare();
  settings.language = 1;
  fake::answerProgress({ProgressAction::Choose, 2, platform::periodAll});
  fake::answerProgress({ProgressAction::Close});
  open();
  ASSERT_EQ(fake::progressViews().size(), 2u);
  const platform::ProgressPileup& english = fake::progressViews()[0].pileup;
  EXPECT_EQ(english.notice, "");
  ASSERT_EQ(english.best.size(), 2u);
  const platform::ProgressPileupRun& best = english.best[0];
  EXPECT_EQ(best.startedAt, "2026-12-20 20:00:00");
  EXPECT_EQ(std::tie(best.right, best.logged, best.callers, best.ranSeconds), std::make_tuple(4, 8, 4, 240));
  EXPECT_EQ(best.ratePerHour, 60);
  EXPECT_EQ(std::tie(best.bustedCalls, best.bustedExchanges, best.notInLog, best.duplicates),
            std::make_tuple(1, 1, 1, 1));
  EXPECT_EQ(english.best[1].ratePerHour, 24);
  ASSERT_EQ(english.days.size(), 2u);
  EXPECT_EQ(std::tie(english.days[0].year, english.days[0].month, english.days[0].day), std::make_tuple(2026, 12, 19));
  EXPECT_EQ(english.days[0].ratePerHour, 24);
  EXPECT_EQ(english.days[1].ratePerHour, 60);
  ASSERT_EQ(english.busted.size(), 1u);
  EXPECT_EQ(english.busted[0].call, "K1AB");
  EXPECT_EQ(english.busted[0].busted, 2);
  EXPECT_EQ(english.busted[0].logged, 2);
  const platform::ProgressPileup& japanese = fake::progressViews()[1].pileup;
  ASSERT_EQ(japanese.best.size(), 1u);
  EXPECT_EQ(japanese.best[0].ratePerHour, 12);
  EXPECT_TRUE(japanese.busted.empty());
  // No answers, but runs: the export is there for them.
  EXPECT_TRUE(fake::progressViews()[0].exportEnabled);
}

TEST_F(ProgressPileup, GivenNoRunWeShouldExplainWhereTheyComeFrom) {
  settings.language = 2;
  fake::answerProgress({ProgressAction::Close});
  open();
  EXPECT_EQ(lastView().pileup.notice,
            "No pileup in JAPANESE recorded yet. Choose MENU > \"PILEUP\": your best runs, your rate day by day and "
            "the calls you bust are shown here.");
  EXPECT_FALSE(lastView().exportEnabled);
}

TEST_F(ProgressPileup, GivenTheRunsTableOfAnotherShapeWeShouldSayWhyInTheWindow) {
  {
    RecordDb db = openRecord(recorder.path);
    execute(db.get(), "DROP TABLE pileup_qsos; DROP TABLE pileup_runs; CREATE TABLE pileup_runs (id INTEGER)", "damage");
  }
  fake::answerProgress({ProgressAction::Close});
  open();
  EXPECT_EQ(lastView().notice,
            "keylark.db cannot be read: no such column: started_at\r\rThe practice record cannot be shown. Move the "
            "file away to start a new record; KEYLARK never overwrites it.");
}

TEST_F(ProgressPileup, GivenTheExportWeShouldWriteTheRunsAndTheQsosBesideTheAnswers) {
  prepare();
  fake::answerProgress({ProgressAction::Export});
  fake::answerExportFile("progress.csv");
  fake::answerProgress({ProgressAction::Close});
  open();
  RecordDb db = openRecord(recorder.path);
  EXPECT_EQ(fake::fileBytes("progress-pileup-runs.csv"), pileupRunsCsv(db.get()));
  EXPECT_EQ(fake::fileBytes("progress-pileup-qsos.csv"), pileupQsosCsv(db.get()));
  EXPECT_EQ(fake::progressViews()[1].status,
            "Exported 0 answers to progress.csv. 3 pileup runs to progress-pileup-runs.csv and "
            "progress-pileup-qsos.csv.");
}

}  // namespace
}  // namespace kl::test
