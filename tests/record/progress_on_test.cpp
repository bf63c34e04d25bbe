// SPDX-License-Identifier: GPL-3.0-or-later
// VER > PROGRESS on the fake platform, over real record files: the figures
// of a prepared record as the window gets them, the explanation of an empty
// or unreadable record, another period, the CSV export, and the cram button
// starting the cram lesson with the weakest characters typed in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "lessons/course_record.h"
#include "lessons/course_state.h"
#include "record/csv_export.h"
#include "shell/progress_on.h"
#include "tests/record/recorded_lesson_fixture.h"

namespace kl::test {
namespace {

using platform::ProgressAction;
using platform::ProgressRequest;

class ProgressWindow : public RecordedLessonTest {
 public:

  // A record of two days: E and T sure and quick, Q slow,
  // ﾇ heard as ﾒ once in JAPANESE.
  void prepare() {
    RecordFolder::addAnswers(recorder.path, {
             RecordFolder::answer("2026-12-19 21:00:00", 'E', 'E', 300),
             RecordFolder::answer("2026-12-19 21:00:04", 'T', 'T', 350),
             RecordFolder::answer("2026-12-20 09:00:00", 'E', 'E', 320),
             RecordFolder::answer("2026-12-20 09:00:03", 'Q', 'Y', 900),
             RecordFolder::answer("2026-12-20 09:00:07", 'Q', 'Q', 1100),
             RecordFolder::answer("2026-12-20 09:10:00", '\xC7', '\xD2', 700, 2),  // ﾇ heard as ﾒ
             RecordFolder::answer("2026-12-20 09:10:04", '\xC7', '\xC7', 800, 2),
             RecordFolder::answer("2026-12-20 09:10:08", '\xD2', '\xD2', 400, 2),
             RecordFolder::answer("2026-12-20 09:10:12", '5', '5', 500, 2),
         });
  }

  static void open() { PROGRESS_ON(platform::WindowId::MainForm); }
  static const platform::ProgressView& lastView() { return fake::progressViews().back(); }
};

std::string shown(const std::vector<platform::ProgressCharacterRow>& rows) {
  std::string s;
  for (const auto& r : rows)
    s += (s.empty() ? "" : " ") + utf8FromCp932(r.character) + ":" + std::to_string(r.answers) + "/" +
         std::to_string(r.right) + "/" + (r.medianReactionMs ? std::to_string(*r.medianReactionMs) : "-");
  return s;
}

TEST_F(ProgressWindow, GivenAPreparedRecordWeShouldShowItsFiguresInTheDisplaysForms) {
  prepare();
  settings.language = 2;
  fake::answerProgress({ProgressAction::Choose, 1, platform::periodToday});
  fake::answerProgress({ProgressAction::Close});
  open();

  ASSERT_EQ(fake::progressViews().size(), 2u);
  const platform::ProgressView& japanese = fake::progressViews()[0];
  EXPECT_EQ(japanese.language, 2);
  EXPECT_EQ(japanese.period, platform::periodAll);
  EXPECT_EQ(japanese.answers, 4);
  EXPECT_EQ(japanese.notice, "");
  EXPECT_EQ(shown(japanese.characters), "５:1/1/500 ヌ:2/1/800 メ:1/1/400");  // full-width, as the display shows them
  ASSERT_EQ(japanese.confusions.size(), 1u);
  EXPECT_EQ(utf8FromCp932(japanese.confusions[0].heard) + ">" + utf8FromCp932(japanese.confusions[0].typed) + "*" +
                std::to_string(japanese.confusions[0].count),
            "ヌ>メ*1");
  ASSERT_EQ(japanese.days.size(), 1u);
  EXPECT_EQ(japanese.days[0].day, 20);
  EXPECT_EQ(japanese.days[0].right, 3);
  EXPECT_EQ(utf8FromCp932(japanese.cramLetters), "ヌ５メ");  // ﾇ 50 %; then 5 slower than ﾒ
  EXPECT_TRUE(japanese.cramEnabled);
  EXPECT_TRUE(japanese.exportEnabled);

  const platform::ProgressView& englishToday = fake::progressViews()[1];
  EXPECT_EQ(englishToday.language, 1);
  EXPECT_EQ(englishToday.period, platform::periodToday);
  EXPECT_EQ(shown(englishToday.characters), "E:1/1/320 Q:2/1/1100");
  EXPECT_EQ(utf8FromCp932(englishToday.cramLetters), "QE");
  EXPECT_FALSE(fake::progressOpen());
  EXPECT_EQ(settings.language, 2);  // looking changes nothing
}

TEST_F(ProgressWindow, GivenNoRecordOrAnUnreadableOneWeShouldExplainInsteadOfFigures) {
  fake::answerProgress({ProgressAction::Choose, 1, platform::periodToday});
  fake::answerProgress({ProgressAction::Close});
  open();
  ASSERT_EQ(fake::progressViews().size(), 2u);
  for (const auto& view : fake::progressViews()) {
    EXPECT_TRUE(view.characters.empty() && view.days.empty());
    EXPECT_FALSE(view.cramEnabled);
    EXPECT_FALSE(view.exportEnabled);
  }
  EXPECT_EQ(utf8FromCp932(fake::progressViews()[0].notice).substr(0, 46), "No answers in ENGLISH recorded yet.\r\rChoose ME");
  EXPECT_EQ(utf8FromCp932(fake::progressViews()[1].notice).substr(0, 37), "No answers in ENGLISH recorded today.");
  EXPECT_FALSE(std::filesystem::exists(recorder.path));  // looking makes no file

  std::ofstream(recorder.path, std::ios::binary) << std::string(1024, '\x13');
  fake::answerProgress({ProgressAction::Close});
  open();
  EXPECT_EQ(utf8FromCp932(lastView().notice).substr(0, 53), "keylark.db cannot be opened: file is not a database\r\r");
  EXPECT_TRUE(fake::logLines("msgbox").empty());
}

TEST_F(ProgressWindow, GivenAnswersWhoseTimeIsNoDateWeShouldCountThemButChartNoDayForThem) {
  RecordFolder::addAnswers(recorder.path, {RecordFolder::answer("2026-12-20 09:00:00", 'E', 'E', 300),
                                           RecordFolder::answer("yesterday, about noon", 'E', 'T', 400),
                                           RecordFolder::answer("2026-13-45 99:99:99", 'E', 'E', 500)});
  fake::answerProgress({ProgressAction::Close});
  open();
  EXPECT_EQ(shown(lastView().characters), "E:3/2/400");
  ASSERT_EQ(lastView().days.size(), 1u);
  EXPECT_EQ(lastView().days[0].day, 20);
}

TEST_F(ProgressWindow, GivenTheExportWeShouldWriteTheWholeRecordAsCsvAndSaySo) {
  prepare();
  fake::answerProgress({ProgressAction::Export});
  fake::answerExportFile("progress.csv");
  fake::answerProgress({ProgressAction::Export});
  fake::answerExportFile(std::nullopt);  // Cancel
  fake::answerProgress({ProgressAction::Export});
  fake::answerExportFile("progress.csv");  // again: replaces the first
  fake::answerProgress({ProgressAction::Close});
  open();
  RecordDb db = openRecord(recorder.path);
  EXPECT_EQ(fake::fileBytes("progress.csv"), answersCsv(db.get()));
  ASSERT_EQ(fake::progressViews().size(), 4u);
  EXPECT_EQ(fake::progressViews()[1].status, "Exported 9 answers to progress.csv.");
  EXPECT_EQ(fake::progressViews()[2].status, "");
  EXPECT_EQ(fake::progressViews()[3].status, "Exported 9 answers to progress.csv.");

  fake::makeWritesFail(true);
  fake::answerProgress({ProgressAction::Export});
  fake::answerExportFile("elsewhere.csv");
  fake::answerProgress({ProgressAction::Close});
  open();
  EXPECT_EQ(lastView().status, "The export failed: Read-only file system");
}

TEST_F(ProgressWindow, GivenTheCramButtonWeShouldStartTheCramLessonWithTheWeakestEnteredAsTyped) {
  prepare();
  fake::answerProgress({ProgressAction::Choose, 2, platform::periodAll});
  fake::answerProgress({ProgressAction::Cram});
  open();
  EXPECT_FALSE(fake::progressOpen());
  EXPECT_EQ(lesson.lessonMode, 6);
  EXPECT_EQ(settings.language, 2);  // the figures' language

  // The lesson itself, unchanged, reads them as typed keys; ESC after them.
  fake::keysAt(fake::nowMs() + 1000, "\x1b");
  EXPECT_TRUE(run(CRAMLESSON));
  EXPECT_EQ(texts("Text10").back(), "ﾇ5ﾒ");
  EXPECT_EQ(fake::beepCount(), 0);
}

TEST_F(ProgressWindow, GivenALessonUnderWayWeShouldGreyTheCramButton) {
  prepare();
  lesson.inLesson = true;
  fake::answerProgress({ProgressAction::Cram});
  fake::answerProgress({ProgressAction::Close});
  open();
  EXPECT_FALSE(fake::progressViews()[0].cramEnabled);
  EXPECT_EQ(fake::progressViews()[0].cramNote, "Leave the lesson under way to cram these.");
  EXPECT_EQ(fake::beepCount(), 1);
  EXPECT_EQ(lesson.lessonMode, 1);
  EXPECT_FALSE(platform::takeKey());
}

TEST_F(ProgressWindow, GivenTheMainWindowClosedWhileItIsOpenWeShouldEndWithItClosed) {
  prepare();
  fake::closeMainWindowAt(5000);
  EXPECT_THROW(open(), ProgramEnd);
  EXPECT_FALSE(fake::progressOpen());
}

// The answers that bring the gate of a K M course to its boundary: 50 to
// K, `wrongK` of them wrong; then 50 to M, right, `newestMs` each.
void answerToTheGate(int wrongK, int newestMs) {
  for (int i = 0; i < 50; ++i) courseAnswer(1, {'K', static_cast<std::uint8_t>(i < wrongK ? 'M' : 'K'), i >= wrongK, 400});
  for (int i = 0; i < 50; ++i) courseAnswer(1, {'M', 'M', true, newestMs});
}

TEST_F(ProgressWindow, GivenACourseUnderWayWeShouldShowItsCharactersTheirDaysAndTheGate) {
  fake::answerProgress({ProgressAction::Close});
  open();
  EXPECT_EQ(utf8FromCp932(lastView().course.notice),
            "The ENGLISH course has not begun.\rChoose MENU > \"8:COURSE\": it starts with two characters and adds the "
            "next one when you know them.");
  EXPECT_FALSE(lastView().course.gateEditable);

  loadCourse(1);
  answerToTheGate(15, 1100);  // 85 % over the last 100: short of 90 %, and K 35 of 50
  fake::answerProgress({ProgressAction::Close});
  open();
  const platform::ProgressCourse& c = lastView().course;
  EXPECT_EQ(c.notice, "");
  ASSERT_EQ(c.learnt.size(), 2u);
  EXPECT_EQ(c.learnt[0].character + c.learnt[0].addedOn + c.learnt[1].character + c.learnt[1].addedOn,
            "K2026-12-20M2026-12-20");
  EXPECT_EQ(std::to_string(c.learnt[0].answers) + "/" + std::to_string(c.learnt[0].right) + "/" +
                std::to_string(c.learnt[0].medianReactionMs.value_or(-1)),
            "50/35/400");  // K's last 50 answers
  EXPECT_EQ(c.characterAnswers, 50);
  EXPECT_EQ(c.next, "U");
  EXPECT_EQ(std::to_string(c.gateRight) + " of " + std::to_string(c.gateAnswers) + "/" +
                std::to_string(c.gateAnswersNeeded),
            "85 of 100/100");
  EXPECT_EQ(std::to_string(c.newestRight) + " of " + std::to_string(c.newestAnswers) + "/" +
                std::to_string(c.newestAnswersNeeded) + " " + std::to_string(c.newestMedianMs.value_or(-1)),
            "50 of 50/50 1100");
  EXPECT_EQ(c.accuracyPercent, 90);
  EXPECT_EQ(c.reactionLimitMs, 1000);
  EXPECT_FALSE(c.newestKnown);  // 1100 ms is not under 1000 ms
  EXPECT_FALSE(c.gateHolds);
  EXPECT_TRUE(c.gateEditable);
  EXPECT_EQ(c.holding + " " + std::to_string(c.holdingRight) + " of " + std::to_string(c.holdingAnswers), "K 35 of 50");
  EXPECT_EQ(c.gateState,
            "2 characters learnt.  Last 100 answers: 85 of 100 right (90 % needed).\r"
            "Newest \"M\": 50 of its last 50 right (47 needed), median reaction 1100 ms (under 1000 ms needed).\r"
            "\"K\" holds the course: 35 of its last 50 right (45 needed); it is asked more until then.\r"
            "Next to learn: U.");
}

// The learner sets 85 % and 1200 ms in the window; the gate then opens at
// exactly those figures (K at least 43 of its last 50 right) and not one
// answer or millisecond short of them.
TEST_F(ProgressWindow, GivenTheGateSetInTheWindowWeShouldKeepItAndAddTheNextCharacterExactlyAtItsNewBoundary) {
  struct Case {
    int wrongK, newestMs;
    const char* learnt;
  };
  for (const Case& k : {Case{7, 1100, "KMU"}, Case{8, 1100, "KM"}, Case{7, 1199, "KMU"}, Case{7, 1200, "KM"}}) {
    SCOPED_TRACE(std::to_string(k.wrongK) + " wrong, " + std::to_string(k.newestMs) + " ms");
    resetRecorder();
    resetCourse();
    std::filesystem::remove(recorder.path = temp.pathOf("keylark.db"));
    loadCourse(1);
    resetCourse();  // the window finds the course in the record, not yet read this run
    ProgressRequest set{ProgressAction::SetGate};
    set.accuracyPercent = 85;
    set.reactionLimitMs = 1200;
    fake::answerProgress(set);
    fake::answerProgress({ProgressAction::Close});
    open();
    EXPECT_EQ(utf8FromCp932(lastView().status),
              "The gate of the ENGLISH course: 85 % right and a median reaction under 1200 ms.");
    EXPECT_EQ(lastView().course.accuracyPercent, 85);
    EXPECT_EQ(lastView().course.reactionLimitMs, 1200);
    answerToTheGate(k.wrongK, k.newestMs);
    EXPECT_EQ(learntText(courseOf(1)), k.learnt);

    resetCourse();  // another run: the gate is read back from the record
    loadCourse(1);
    EXPECT_EQ(courseOf(1).gate.accuracyPercent, 85);
    EXPECT_EQ(courseOf(1).gate.reactionLimitMs, 1200);
  }
}

TEST_F(ProgressWindow, GivenAGateOutOfItsRangeWeShouldLeaveTheGateAsItWas) {
  loadCourse(1);
  for (auto [percent, ms] : {std::pair{49, 1000}, std::pair{101, 1000}, std::pair{90, 199}, std::pair{90, 5001}}) {
    ProgressRequest set{ProgressAction::SetGate};
    set.accuracyPercent = percent;
    set.reactionLimitMs = ms;
    fake::answerProgress(set);
  }
  fake::answerProgress({ProgressAction::Close});
  open();
  EXPECT_EQ(utf8FromCp932(lastView().status), "The gate takes 50 to 100 % and 200 to 5000 ms; it is left as it was.");
  EXPECT_EQ(courseOf(1).gate.accuracyPercent, 90);
  EXPECT_EQ(courseOf(1).gate.reactionLimitMs, 1000);
}

}  // namespace
}  // namespace kl::test
