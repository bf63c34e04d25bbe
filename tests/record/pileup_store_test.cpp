// SPDX-License-Identifier: GPL-3.0-or-later
// The pileup's tables: brought into a record of an older version with what
// it held left as it was, its runs and QSOs read back as written, the best
// runs, days and busted calls summed, and all of it written out as CSV.
#include <sqlite3.h>

#include <cmath>
#include <functional>

#include "record/callsign_store.h"
#include "record/csv_export.h"
#include "record/exchange_store.h"
#include "record/pileup_store.h"
#include "record/qso_store.h"
#include "tests/record/record_fixture.h"

namespace kl {
namespace {

class PileupStore : public RecordFolder {
 public:
  static int count(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return n;
  }

  // A run of `language` with what matters to the ranking; the rest plain.
  static PileupRunRow run(const char* at, int language, int logged, int right, double rate) {
    PileupRunRow r;
    r.startedAt = at;
    r.language = language;
    r.ownCall = language == 2 ? "JA1ZZZ" : "K1ZZ";
    r.callers = 3;
    r.plannedSeconds = 300;
    r.ranSeconds = 300;
    r.speedLpm = 120;
    r.logged = logged;
    r.right = right;
    r.ratePerHour = rate;
    return r;
  }
};

// A schema-5 file: the callsign test's tables, none of the pileup's nor of
// the steps after it.
void backToSchema5(sqlite3* db) {
  std::string sql;
  for (const char* table : {kPileupTables[1], kPileupTables[0]}) sql += std::string("DROP TABLE ") + table + ";";
  for (const char* table : kExchangeTables) sql += std::string("DROP TABLE ") + table + ";";
  for (const char* table : kQsoTables) sql += std::string("DROP TABLE ") + table + ";";
  execute(db, (sql + "PRAGMA user_version = 5;").c_str(), "cannot be set back");
}

TEST_F(PileupStore, GivenARecordOfAnOlderVersionWeShouldAddTheTablesAndLeaveWhatItHeldAlone) {
  const struct {
    const char* name;
    std::function<void(sqlite3*)> setBack;
    bool keepsCallsignRuns;
  } olderFiles[] = {
      {"1.2 (schema 2)", backToReleasedSchema, false},
      {"schema 5", backToSchema5, true},
  };
  for (const auto& older : olderFiles) {
    SCOPED_TRACE(older.name);
    const std::string path = pathOf((std::string(older.name[0] == '1' ? "released" : "five") + ".db").c_str());
    {
      RecordDb db = openRecord(path);
      addAnswer(db.get(), answer("2026-12-20 10:00:00", 'K', 'M', 412));
      addCallsignRun(db.get(), {0, "2027-01-02 20:00:00", 1, 50, 0, 100, 10, 100, 0, false});
      older.setBack(db.get());
    }
    RecordDb db = openRecord(path);
    EXPECT_EQ(schemaVersion(db.get()), kRecordSchemaVersion);
    EXPECT_EQ(count(db.get(), "SELECT count(*) FROM pileup_runs"), 0);
    EXPECT_EQ(count(db.get(), "SELECT count(*) FROM pileup_qsos"), 0);
    EXPECT_EQ(pileupRunCount(db.get()), 0);
    EXPECT_EQ(answersCsv(db.get()), "time,language,tempo,expected,typed,verdict,replays,reaction_ms\r\n"
                                    "2026-12-20 10:00:00,ENGLISH,140,K,M,wrong,0,412\r\n");
    EXPECT_EQ(callsignRunCount(db.get()), older.keepsCallsignRuns ? 1 : 0);
    // The new tables take a run at once.
    EXPECT_EQ(addPileupRun(db.get(), run("2027-01-04 06:00:00", 1, 1, 1, 12)), 1);
  }
}

TEST_F(PileupStore, GivenARunAndItsQsosWeShouldReadThemBackAndWriteThemAsCsv) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  PileupRunRow written = run("2027-01-04 06:10:00", 2, 4, 1, 24);
  written.ownCall = "JH1XYZ";
  written.callers = 6;
  written.ranSeconds = 150;  // Esc after two and a half minutes
  written.underConditions = true;
  written.bustedCall = 1;
  written.bustedExchange = 1;
  written.notInLog = 1;
  written.id = addPileupRun(db.get(), written);
  const PileupQsoRow qsos[] = {
      {written.id, 1, "2027-01-04 06:10:31", 31, "JA1ABC", "599 13", "JA1ABC", "599 13", "right", 0},
      {written.id, 2, "2027-01-04 06:11:02", 62, "JA1ABD", "599 10", "JA1ABE", "599 10", "busted call", 1},
      {written.id, 3, "2027-01-04 06:11:40", 100, "7K4XYZ", "599 25, H", "7K4XYZ", "599 25H", "busted exchange", 2},
      {written.id, 4, "2027-01-04 06:12:20", 140, "JR2\x8F", "599", "", "", "not in log", 0},
  };
  for (const PileupQsoRow& q : qsos) addPileupQso(db.get(), q);

  const std::optional<PileupRunRow> last = lastPileupRun(db.get(), 2);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->id, written.id);
  EXPECT_EQ(last->startedAt, "2027-01-04 06:10:00");
  EXPECT_EQ(last->ownCall, "JH1XYZ");
  EXPECT_EQ(last->callers, 6);
  EXPECT_EQ(last->plannedSeconds, 300);
  EXPECT_EQ(last->ranSeconds, 150);
  EXPECT_EQ(last->speedLpm, 120);
  EXPECT_TRUE(last->underConditions);
  EXPECT_EQ(std::tie(last->logged, last->right, last->bustedCall, last->bustedExchange, last->notInLog,
                     last->duplicates),
            std::make_tuple(4, 1, 1, 1, 1, 0));
  EXPECT_EQ(last->ratePerHour, 24);
  EXPECT_FALSE(lastPileupRun(db.get(), 1).has_value());

  EXPECT_EQ(pileupRunsCsv(db.get()),
            "run,time,language,own_call,callers,planned_seconds,ran_seconds,speed_lpm,conditions,logged,right,"
            "busted_call,busted_exchange,not_in_log,duplicates,rate_per_hour\r\n"
            "1,2027-01-04 06:10:00,JAPANESE,JH1XYZ,6,300,150,120,on,4,1,1,1,1,0,24.0\r\n");
  // A byte outside ASCII in what was typed is shown as "?".
  EXPECT_EQ(pileupQsosCsv(db.get()),
            "run,position,time,at_seconds,call,exchange,station_call,station_exchange,verdict,repeats\r\n"
            "1,1,2027-01-04 06:10:31,31,JA1ABC,599 13,JA1ABC,599 13,right,0\r\n"
            "1,2,2027-01-04 06:11:02,62,JA1ABD,599 10,JA1ABE,599 10,busted call,1\r\n"
            "1,3,2027-01-04 06:11:40,100,7K4XYZ,\"599 25, H\",7K4XYZ,599 25H,busted exchange,2\r\n"
            "1,4,2027-01-04 06:12:20,140,JR2?,599,,,not in log,0\r\n");
}

TEST_F(PileupStore, GivenRunsWeShouldRankThemByRateAndSumTheirDaysAndTheirBustedCalls) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  const long long slow = addPileupRun(db.get(), run("2027-01-02 20:00:00", 1, 3, 2, 24));
  const long long fast = addPileupRun(db.get(), run("2027-01-03 20:00:00", 1, 5, 5, 60));
  const long long equal = addPileupRun(db.get(), run("2027-01-03 21:00:00", 1, 3, 2, 24));
  addPileupRun(db.get(), run("2027-01-03 22:00:00", 1, 0, 0, 0));   // left before its first QSO
  addPileupRun(db.get(), run("2027-01-03 23:00:00", 2, 9, 9, 108));  // the other language
  const auto qso = [&db](long long runId, const char* call, const char* station, const char* verdict) {
    addPileupQso(db.get(), {runId, 1, "2027-01-03 20:01:00", 60, call, "599 5", station, "599 5", verdict, 0});
  };
  qso(slow, "K1AC", "K1AB", "busted call");
  qso(fast, "K1AB", "K1AB", "right");
  qso(equal, "K1AD", "K1AB", "busted call");
  qso(equal, "W2C", "W2CD", "busted call");
  qso(equal, "W2CD", "W2CD", "busted exchange");
  qso(equal, "N0PE", "", "not in log");

  std::vector<long long> order;
  for (const PileupRunRow& r : bestPileupRuns(db.get(), 1, 10)) order.push_back(r.id);
  EXPECT_EQ(order, (std::vector<long long>{fast, equal, slow}));  // the newer of two equal first
  EXPECT_EQ(bestPileupRuns(db.get(), 1, 1).size(), 1u);
  EXPECT_EQ(bestPileupRuns(db.get(), 2, 10).size(), 1u);

  const std::vector<PileupDay> days = pileupDays(db.get(), 1);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].day, "2027-01-02");
  EXPECT_EQ(days[0].runs, 1);
  EXPECT_EQ(days[0].ratePerHour, 24);
  EXPECT_EQ(days[1].day, "2027-01-03");
  EXPECT_EQ(days[1].runs, 2);
  EXPECT_EQ(days[1].right, 7);
  EXPECT_EQ(days[1].ranSeconds, 600);
  EXPECT_EQ(days[1].ratePerHour, 42);  // 7 right in 10 minutes
  EXPECT_EQ(days[1].bestRatePerHour, 60);

  const std::vector<BustedCall> busted = mostBustedCalls(db.get(), 1, 10);
  ASSERT_EQ(busted.size(), 2u);
  EXPECT_EQ(std::tie(busted[0].call, busted[0].busted, busted[0].logged), std::make_tuple("K1AB", 2, 3));
  EXPECT_EQ(std::tie(busted[1].call, busted[1].busted, busted[1].logged), std::make_tuple("W2CD", 1, 2));
  EXPECT_TRUE(mostBustedCalls(db.get(), 2, 10).empty());
}

TEST_F(PileupStore, GivenRowsTheTablesDoNotAllowWeShouldRefuseThemAndARateOfNoNumberShouldBeNone) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  EXPECT_THROW(addPileupRun(db.get(), run("2027-01-04 06:00:00", 3, 1, 1, 12)), RecordFailure);  // no language 3
  const long long id = addPileupRun(db.get(), run("2027-01-04 06:00:00", 1, 1, 1, 12));
  EXPECT_THROW(addPileupQso(db.get(), {id, 1, "2027-01-04 06:01:00", 60, "K1AB", "5NN 5", "K1AB", "599 5", "good", 0}),
               RecordFailure);
  EXPECT_EQ(pileupRunCount(db.get()), 1);
  EXPECT_EQ(count(db.get(), "SELECT count(*) FROM pileup_qsos"), 0);
  // A run of no time at all, whose rate came out as no number, is kept with none.
  for (const double rate : {std::nan(""), HUGE_VAL}) {
    const long long none = addPileupRun(db.get(), run("2027-01-04 06:05:00", 1, 1, 1, rate));
    EXPECT_EQ(lastPileupRun(db.get(), 1)->id, none);
    EXPECT_EQ(lastPileupRun(db.get(), 1)->ratePerHour, 0);
  }
}

}  // namespace
}  // namespace kl
