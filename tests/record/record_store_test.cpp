// SPDX-License-Identifier: GPL-3.0-or-later
// The record's database on disk: created, migrated, written and read back,
// refused with its reason when the file is not a record, and as CSV.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "runtime/text.h"
#include "record/csv_export.h"
#include "tests/record/record_fixture.h"

namespace kl {
namespace {

class RecordStore : public RecordFolder {
 public:
  void write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void sql(const std::string& path, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
};

TEST_F(RecordStore, GivenNoFileOrAnEmptyOneWeShouldMakeAnEmptyRecordOfTheCurrentSchema) {
  const std::string fresh = pathOf("keylark.db");
  const std::string empty = pathOf("empty.db");
  write(empty, "");  // what `touch keylark.db` leaves: an SQLite database of schema 0
  for (const std::string& path : {fresh, empty}) {
    SCOPED_TRACE(path);
    {
      RecordDb db = openRecord(path);
      EXPECT_EQ(schemaVersion(db.get()), kRecordSchemaVersion);
    }
    EXPECT_EQ(scalar(path, "SELECT count(*) FROM answers"), 0);
    EXPECT_EQ(scalar(path, "PRAGMA user_version"), kRecordSchemaVersion);
  }
}

TEST_F(RecordStore, GivenAnswersWrittenWeShouldReadThemBackInOrderAfterReopening) {
  const std::string path = pathOf("keylark.db");
  const std::vector<Answer> given = {
      answer("2026-12-19 21:00:05", 'A', 'A', 412),
      answer("2026-12-20 09:30:00", '\xC7', '\xD2', std::nullopt, 2),  // ﾇ heard as ﾒ, no reaction known
      answer("2026-12-20 09:30:04", '4', 'V', -35),                    // typed while the mark still sounded
  };
  {
    RecordDb db = openRecord(path);
    for (Answer a : given) {
      a.replays = a.language;  // something other than 0
      addAnswer(db.get(), a);
    }
  }
  RecordDb db = openRecord(path);
  std::vector<Answer> back;
  forEachAnswer(db.get(), [&back](const Answer& a) { back.push_back(a); });
  ASSERT_EQ(back.size(), given.size());
  for (std::size_t i = 0; i < given.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].answeredAt, given[i].answeredAt);
    EXPECT_EQ(back[i].language, given[i].language);
    EXPECT_EQ(back[i].tempo, 140);
    EXPECT_EQ(back[i].expected, given[i].expected);
    EXPECT_EQ(back[i].typed, given[i].typed);
    EXPECT_EQ(back[i].right, given[i].right);
    EXPECT_EQ(back[i].replays, given[i].language);
    EXPECT_EQ(back[i].reactionMs, given[i].reactionMs);
  }
}

TEST_F(RecordStore, GivenAFileThatIsNoRecordWeShouldRefuseItWithItsReasonAndLeaveItAsItWas) {
  const struct {
    const char* what;
    std::function<std::string(RecordStore&)> make;  // returns the path to open
    const char* message;
  } cases[] = {
      {"random bytes",
       [](RecordStore& t) {
         t.write(t.pathOf("keylark.db"), std::string(4096, '\x5A'));
         return t.pathOf("keylark.db");
       },
       "keylark.db cannot be opened: file is not a database"},
      {"a damaged header",
       [](RecordStore& t) {
         const std::string path = t.pathOf("keylark.db");
         openRecord(path);
         std::string bytes = read(path);
         bytes.replace(0, 16, "SQLite format 2");
         t.write(path, bytes);
         return path;
       },
       "keylark.db cannot be opened: file is not a database"},
      {"a directory",
       [](RecordStore& t) {
         std::filesystem::create_directory(t.pathOf("keylark.db"));
         return t.pathOf("keylark.db");
       },
       "keylark.db is not a regular file"},
      {"a FIFO",
       [](RecordStore& t) {
         mkfifo(t.pathOf("keylark.db").c_str(), 0600);
         return t.pathOf("keylark.db");
       },
       "keylark.db is not a regular file"},
      {"a newer schema",
       [](RecordStore& t) {
         sql(t.pathOf("keylark.db"), "CREATE TABLE answers (x); PRAGMA user_version = 99;");
         return t.pathOf("keylark.db");
       },
       "keylark.db was written by a newer version of KEYLARK (schema 99)"},
      {"another program's database",
       [](RecordStore& t) {
         sql(t.pathOf("keylark.db"), "CREATE TABLE contacts (callsign TEXT);");
         return t.pathOf("keylark.db");
       },
       "keylark.db is a database of another program, not a practice record"},
      {"a folder that cannot hold files",
       [](RecordStore& t) {
         t.write(t.pathOf("not-a-folder"), "x");
         return t.pathOf("not-a-folder") + "/keylark.db";
       },
       "keylark.db cannot be opened: unable to open database file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const std::string path = c.make(*this);
    const std::string before = std::filesystem::is_regular_file(path) ? read(path) : "";
    try {
      openRecord(path);
      ADD_FAILURE() << "opened";
    } catch (const RecordFailure& failure) {
      EXPECT_STREQ(failure.what(), c.message);
    }
    if (std::filesystem::is_regular_file(path)) {
      EXPECT_EQ(read(path), before);
    }
  }
}

TEST_F(RecordStore, GivenAnswersWeShouldExportOneCsvRowEachInUtf8) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  Answer blank = answer("2026-12-20 10:00:09", 'E', ' ', 300);
  blank.replays = 2;
  for (const Answer& a : {answer("2026-12-20 10:00:03", '\xC7', '\xD2', 412, 2), answer("2026-12-20 10:00:05", '4', '4', std::nullopt),
                          answer("2026-12-20 10:00:07", ',', '"', 650), blank, answer("2026-12-20 10:00:11", 'T', '\t', 90)})
    addAnswer(db.get(), a);
  EXPECT_EQ(answersCsv(db.get()),
            "time,language,tempo,expected,typed,verdict,replays,reaction_ms\r\n"
            "2026-12-20 10:00:03,JAPANESE,140,ﾇ,ﾒ,wrong,0,412\r\n"
            "2026-12-20 10:00:05,ENGLISH,140,4,4,right,0,\r\n"
            "2026-12-20 10:00:07,ENGLISH,140,\",\",\"\"\"\",wrong,0,650\r\n"
            "2026-12-20 10:00:09,ENGLISH,140,E,\" \",wrong,2,300\r\n"
            "2026-12-20 10:00:11,ENGLISH,140,T,\"\t\",wrong,0,90\r\n");
}

}  // namespace
}  // namespace kl
