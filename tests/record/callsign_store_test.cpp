// SPDX-License-Identifier: GPL-3.0-or-later
// The callsign speed test's tables: brought into a record of the version
// before them with its answers and course left as they were, and written
// out as CSV.
#include <sqlite3.h>

#include "record/callsign_store.h"
#include "record/course_store.h"
#include "record/csv_export.h"
#include "tests/record/record_fixture.h"

namespace kl {
namespace {

class CallsignStore : public RecordFolder {};

int count(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
  sqlite3_finalize(s);
  return n;
}

TEST_F(CallsignStore, GivenARecordOfTheVersionBeforeWeShouldAddTheTablesAndLeaveItsAnswersAndCourseAlone) {
  const std::string path = pathOf("keylark.db");
  {
    // A record as the last release left it: its answers and a course begun.
    RecordDb db = openRecord(path);
    addAnswer(db.get(), answer("2026-12-20 10:00:00", 'K', 'M', 412));
    addCourseCharacter(db.get(), 1, {0, {'K', "2026-12-20"}});
    backToReleasedSchema(db.get());
  }
  const std::string answersBefore = answersCsv(openRecord(path).get());
  RecordDb db = openRecord(path);
  EXPECT_EQ(schemaVersion(db.get()), kRecordSchemaVersion);
  EXPECT_EQ(count(db.get(), "SELECT count(*) FROM callsign_runs"), 0);
  EXPECT_EQ(count(db.get(), "SELECT count(*) FROM callsign_calls"), 0);
  EXPECT_EQ(answersCsv(db.get()), answersBefore);
  EXPECT_EQ(answersBefore, "time,language,tempo,expected,typed,verdict,replays,reaction_ms\r\n"
                           "2026-12-20 10:00:00,ENGLISH,140,K,M,wrong,0,412\r\n");
  ASSERT_EQ(readCourse(db.get(), 1).learnt.size(), 1u);
  EXPECT_EQ(readCourse(db.get(), 1).learnt[0].learnt.addedOn, "2026-12-20");
}

TEST_F(CallsignStore, GivenTheTablesDroppedByHandWeShouldMakeThemAgainEmpty) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  execute(db.get(), "DROP TABLE callsign_calls", "drop");
  EXPECT_EQ(restoreMissingTables(db.get()), std::vector<std::string>{"callsign_calls"});
  EXPECT_EQ(count(db.get(), "SELECT count(*) FROM callsign_calls"), 0);
}

TEST_F(CallsignStore, GivenARunWeShouldWriteItsRowAndItsCallsAsCsv) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  CallsignRunRow run;
  run.startedAt = "2027-01-04 02:00:00";
  run.language = 2;
  run.callsPlanned = 50;
  run.callsAnswered = 2;
  run.startLpm = 100;
  run.stepLpm = 10;
  run.topLpm = 110;
  run.score = 96;
  run.id = addCallsignRun(db.get(), run);
  CallsignCallRow right{run.id, 1, "2027-01-04 02:00:05", "JA1ABC", "JA1ABC", 100, 0, 60, false, false, 412};
  CallsignCallRow wrong{run.id, 2, "2027-01-04 02:00:09", "7K4XYZ", "7K4XY,", 110, 1, 36, true, true, std::nullopt};
  addCallsignCall(db.get(), right);
  addCallsignCall(db.get(), wrong);
  EXPECT_EQ(callsignRunsCsv(db.get()),
            "run,time,language,calls_planned,calls_answered,start_lpm,step_lpm,top_lpm,score,conditions\r\n"
            "1,2027-01-04 02:00:00,JAPANESE,50,2,100,10,110,96,off\r\n");
  EXPECT_EQ(callsignCallsCsv(db.get()),
            "run,position,time,sent,typed,speed_lpm,errors,points,repeated,returning,reaction_ms\r\n"
            "1,1,2027-01-04 02:00:05,JA1ABC,JA1ABC,100,0,60,no,no,412\r\n"
            "1,2,2027-01-04 02:00:09,7K4XYZ,\"7K4XY,\",110,1,36,yes,yes,\r\n");
  const std::vector<CallsignRunRow> best = bestCallsignRuns(db.get(), 2, 10);
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0].callsRight, 1);
  ASSERT_EQ(callsignDays(db.get(), 2).size(), 1u);
  EXPECT_EQ(callsignDays(db.get(), 2)[0].topLpm, 100);  // the fastest copied right
  EXPECT_TRUE(bestCallsignRuns(db.get(), 1, 10).empty());
}

}  // namespace
}  // namespace kl
