// SPDX-License-Identifier: GPL-3.0-or-later
// The course's place in a real record file: kept across a restart, and a
// damaged one met with one note, a fresh course and the file left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "lessons/copy_score.h"
#include "lessons/course_order.h"
#include "lessons/course_record.h"
#include "lessons/course_state.h"
#include "platform/fake/fake_platform.h"
#include "record/course_store.h"
#include "record/recorder.h"
#include "shell/reset_for_tests.h"
#include "tests/record/program_runs_fixture.h"
#include "tests/record/record_fixture.h"

namespace kl {
namespace {

class CoursePlace : public ProgramRuns {
 protected:
  // The learner answers the course's questions right, quickly, until `learnt` characters are learnt.
  static void learnUntil(std::size_t learnt) {
    for (int i = 0; i < 2000 && courseOf(1).learnt.size() < learnt; ++i) {
      const std::uint8_t c = nextQuestion(1);
      courseAnswer(1, {c, c, true, 400});
    }
  }
  // As the course's lesson answers: the answer recorded, then taken by the
  // course. Returns how many were given.
  static int answerAndRecord(std::size_t learnt, int most = 2000) {
    int given = 0;
    for (; given < most && courseOf(1).learnt.size() < learnt; ++given) {
      const std::uint8_t c = nextQuestion(1);
      const std::string asked(1, static_cast<char>(c));
      recordSounded();
      recordAnswer(asked, asked, true);
      courseAnswer(1, {c, c, true, 400});
    }
    return given;
  }
};

TEST_F(CoursePlace, GivenACourseUnderWayWeShouldFindItsPlaceAndGateAgainAfterARestart) {
  loadCourse(1);
  EXPECT_EQ(learntText(courseOf(1)), "KM");
  setCourseGate(1, GateRule{85, 1200});
  learnUntil(4);
  ASSERT_EQ(learntText(courseOf(1)), "KMUR");

  restart();
  loadCourse(1);
  EXPECT_EQ(learntText(courseOf(1)), "KMUR");
  EXPECT_EQ(courseOf(1).learnt[0].addedOn.size(), 10u);
  EXPECT_EQ(courseOf(1).gate.accuracyPercent, 85);
  EXPECT_EQ(courseOf(1).gate.reactionLimitMs, 1200);
  loadCourse(2);  // the other language's course is its own
  EXPECT_EQ(learntText(courseOf(2)), courseOrder(2).substr(0, 2));
  EXPECT_TRUE(fake::logLines("msgbox").empty());
}

TEST_F(CoursePlace, GivenAFileThatIsNoRecordWeShouldStartAfreshWithOneNoteAndLeaveTheFileAlone) {
  { std::ofstream(pathOf("keylark.db"), std::ios::binary) << std::string(4096, '\x5a'); }
  const std::string before = fileBytes(pathOf("keylark.db"));
  fake::answerMessageBox(0);
  loadCourse(1);
  learnUntil(3);
  loadCourse(2);
  EXPECT_EQ(learntText(courseOf(1)), "KMU");
  EXPECT_EQ(fake::logLines("msgbox"),
            std::vector<std::string>{"msgbox Practice record|keylark.db cannot be opened: file is not a database"
                                     "\rThe lesson goes on; your answers are not recorded until KEYLARK is started "
                                     "again.|0|2 -> 0"});
  EXPECT_EQ(fileBytes(pathOf("keylark.db")), before);
}

TEST_F(CoursePlace, GivenAPlaceOutOfTheCoursesOrderWeShouldStartAfreshWithOneNoteAndKeepTheStoredPlace) {
  {
    RecordDb db = openRecord(pathOf("keylark.db"));
    addCourseCharacter(db.get(), 1, {0, 'K', "2026-12-01"});
    addCourseCharacter(db.get(), 1, {1, 'X', "2026-12-01"});
  }
  fake::answerMessageBox(0);
  loadCourse(1);
  EXPECT_EQ(learntText(courseOf(1)), "KM");
  learnUntil(3);
  EXPECT_EQ(fake::logLines("msgbox"),
            std::vector<std::string>{"msgbox Practice record|The course's place in keylark.db cannot be read (a character "
                                     "out of the course's order).\rThe course starts afresh; the record is left as it "
                                     "is.|0|2 -> 0"});
  RecordDb db = openRecord(pathOf("keylark.db"));
  const StoredCourse stored = readCourse(db.get(), 1);
  ASSERT_EQ(stored.learnt.size(), 2u);
  EXPECT_EQ(stored.learnt[1].learnt.character, 'X');
}

TEST_F(CoursePlace, GivenARecordHeldByAnotherProgramAtTheStartWeShouldNotStartAfreshButReadThePlaceOnceItIsFree) {
  loadCourse(1);
  learnUntil(3);
  restart();
  {
    OtherProgramsLock lock(pathOf("keylark.db"));
    EXPECT_FALSE(loadCourse(1));
    EXPECT_FALSE(loadCourse(1));  // tried again, still held
    EXPECT_TRUE(courseOf(1).learnt.empty());
    EXPECT_FALSE(courseOf(1).loaded);
  }
  ASSERT_TRUE(loadCourse(1));
  EXPECT_EQ(learntText(courseOf(1)), "KMU");
  EXPECT_FALSE(recorder.off);
  EXPECT_TRUE(fake::logLines("msgbox").empty());  // a hold is no damage of the place
  RecordDb db = openRecord(pathOf("keylark.db"));
  EXPECT_EQ(readCourse(db.get(), 1).learnt.size(), 3u);  // nothing begun again over it
}

TEST_F(CoursePlace, GivenARecordHeldWhileTheCourseGoesOnWeShouldKeepItsPlaceAndWriteItOnceItIsFree) {
  loadCourse(1);
  courseAnswer(1, {'K', 'K', true, 400});  // the record is open before the hold, as in a lesson
  {
    OtherProgramsLock lock(pathOf("keylark.db"));
    learnUntil(3);  // U added while held
    setCourseGate(1, GateRule{80, 1500});
    recordCopyBlock(1, "KUR MUK", "KUR MK", scoreCopy("KUR MUK", "KUR MK"));
    ASSERT_EQ(learntText(courseOf(1)), "KMU");
    EXPECT_EQ(courseOf(1).writtenLearnt, 2u);
    EXPECT_EQ(course.unwrittenBlocks.size(), 1u);
  }
  courseAnswer(1, {'U', 'U', true, 400});  // the next answer finds the record free
  EXPECT_FALSE(recorder.off);
  EXPECT_TRUE(fake::logLines("msgbox").empty());
  EXPECT_TRUE(course.unwrittenBlocks.empty());
  RecordDb db = openRecord(pathOf("keylark.db"));
  EXPECT_EQ(copyBlockCount(db.get()), 1);
  restart();
  ASSERT_TRUE(loadCourse(1));
  EXPECT_EQ(learntText(courseOf(1)), "KMU");
  EXPECT_EQ(courseOf(1).gate.accuracyPercent, 80);
  EXPECT_EQ(courseOf(1).gate.reactionLimitMs, 1500);
}

TEST_F(CoursePlace, GivenASecondProgramThatWroteThePlaceFirstWeShouldTakeItAndGoOnRecordingEveryAnswer) {
  const struct {
    const char* what;
    std::string othersAdded;  // what the other program's gate added first, from the third place on
    const char* learnt;       // the place both end with
  } cases[] = {
      {"the same character", "U", "KMUR"},
      {"more characters", "URE", "KMURE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(pathOf("keylark.db"));
    restart();
    fake::answerMessageBox(0);
    loadCourse(1);  // both programs began the course at K M
    {
      // The other program, on a connection of its own to the same file.
      RecordDb other = openRecord(pathOf("keylark.db"));
      for (std::size_t i = 0; i < c.othersAdded.size(); ++i)
        addCourseCharacter(other.get(), 1, {static_cast<int>(2 + i), static_cast<std::uint8_t>(c.othersAdded[i]),
                                            "2026-12-18"});
    }
    const int given = answerAndRecord(4);  // this program's gate passes for U over the other's
    answerAndRecord(std::strlen(c.learnt));
    EXPECT_EQ(learntText(courseOf(1)), c.learnt);
    EXPECT_EQ(courseOf(1).learnt[2].addedOn, "2026-12-18");  // the record's date
    EXPECT_FALSE(recorder.off);
    EXPECT_TRUE(fake::logLines("msgbox").empty());
    EXPECT_GE(scalar(pathOf("keylark.db"), "SELECT count(*) FROM answers"), given);
    restart();
    ASSERT_TRUE(loadCourse(1));
    EXPECT_EQ(learntText(courseOf(1)), c.learnt);
  }
}

TEST_F(CoursePlace, GivenACourseTableDroppedOrChangedWeShouldSayItOnceAndRecordEveryAnswer) {
  const struct {
    const char* what;
    const char* sql;   // done to the record before the run
    const char* note;
    bool kept;         // the place, the gate and the copy block are found again after a restart
  } cases[] = {
      {"course_gate dropped", "DROP TABLE course_gate",
       "keylark.db had lost the course's table course_gate: made again, empty.\rThe course goes on from what the "
       "record still holds.",
       true},
      {"course_characters dropped", "DROP TABLE course_characters",
       "keylark.db had lost the course's table course_characters: made again, empty.\rThe course goes on from what "
       "the record still holds.",
       true},
      {"copy_blocks dropped", "DROP TABLE copy_blocks",
       "keylark.db had lost the course's table copy_blocks: made again, empty.\rThe course goes on from what the "
       "record still holds.",
       true},
      {"course_gate of another shape", "DROP TABLE course_gate; CREATE TABLE course_gate (language INTEGER)",
       "The course's place in keylark.db cannot be read (no such column: accuracy_percent).\rThe course starts "
       "afresh; the record is left as it is.",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(pathOf("keylark.db"));
    {
      RecordDb db = openRecord(pathOf("keylark.db"));
      execute(db.get(), c.sql, "cannot be written");
    }
    restart();
    fake::answerMessageBox(0);
    loadCourse(1);
    EXPECT_EQ(answerAndRecord(100, 10), 10);
    recordCopyBlock(1, "KM MK", "KM MK", scoreCopy("KM MK", "KM MK"));
    setCourseGate(1, GateRule{85, 1200});
    EXPECT_EQ(answerAndRecord(100, 10), 10);
    EXPECT_EQ(fake::logLines("msgbox"), std::vector<std::string>{std::string("msgbox Practice record|") + c.note +
                                                                 "|0|2 -> 0"});
    EXPECT_FALSE(recorder.off);
    EXPECT_EQ(scalar(pathOf("keylark.db"), "SELECT count(*) FROM answers"), 20);

    restart();
    fake::answerMessageBox(0);
    ASSERT_TRUE(loadCourse(1));
    EXPECT_EQ(courseOf(1).gate.accuracyPercent, c.kept ? 85 : 90);
    EXPECT_EQ(fake::logLines("msgbox").size(), c.kept ? 0u : 1u);  // only what a restart cannot mend is said again
    if (c.kept) {
      EXPECT_EQ(scalar(pathOf("keylark.db"), "SELECT count(*) FROM copy_blocks"), 1);
    }
  }
}

TEST_F(CoursePlace, GivenKeysTypedBeforeTheMarkEndedInAnOlderRecordWeShouldNotReadThemAsFast) {
  RecordFolder::addAnswers(pathOf("keylark.db"), {RecordFolder::answer("2026-12-19 10:00:00", 'K', 'K', -200),
                                                  RecordFolder::answer("2026-12-19 10:00:01", 'M', 'M', 300)});
  ASSERT_TRUE(loadCourse(1));
  const AnswerHistory& history = courseOf(1).history;
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history.front().reactionMs, std::nullopt);
  EXPECT_EQ(history.back().reactionMs, 300);
}

}  // namespace
}  // namespace kl
