// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson's side of the record on the fake platform's virtual clock, with
// a real database file: what one answer keeps, and a record that cannot be
// used said once while the answers go on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "morse/settings.h"
#include "platform/fake/fake_platform.h"
#include "runtime/runtime.h"
#include "record/recorder.h"
#include "tests/record/record_fixture.h"

namespace kl {
namespace {

class Recorder : public RecordFolder {
 protected:
  void SetUp() override {
    RecordFolder::SetUp();
    fake::reset();
    resetRuntime();
    resetSettings();
    resetRecorder();
    recorder.path = pathOf("keylark.db");
  }
  void TearDown() override {
    resetRecorder();
    RecordFolder::TearDown();
  }
  // The question sounds at `soundedMs`; the key `key` is typed at `typedMs`.
  // `afterSounding` runs between the sounding and the key read.
  static void question(std::int64_t soundedMs, std::int64_t typedMs, const std::string& key,
                       const std::function<void()>& afterSounding = {}) {
    fake::keysAt(typedMs, key);
    waitUntil([] { return false; }, soundedMs);
    recordSounded();
    if (afterSounding) afterSounding();
    waitKeys(1);
  }
};

TEST_F(Recorder, GivenJudgedAnswersWeShouldKeepARowEachWithItsReplaysAndReaction) {
  settings.language = 2;
  settings.tempo = 180;
  recordPassStart();
  question(1000, 1412, "*");
  recordReplay();
  question(2000, 2655, "\xC7");  // heard again, answered 655 ms after the replay's end
  recordAnswer("\xC7", "\xC7", true);
  // typed while the mark still sounded: no reaction to the whole character;
  // a language change after the sounding is not the question's
  question(3000, 2990, "\xD2", [] { settings.language = 1; });
  recordAnswer("\xC8", "\xD2", false);
  // a menu command between the sounding and the key: no reaction time
  question(4000, 4600, "E", [] { fake::commandAt(4300, platform::kNoHandler); });
  recordAnswer("E", "E", true);

  std::vector<Answer> rows;
  forEachAnswer(recorder.db.get(), [&rows](const Answer& a) { rows.push_back(a); });
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].answeredAt, "2026-12-20 10:00:02");
  EXPECT_EQ(rows[0].language, 2);
  EXPECT_EQ(rows[0].tempo, 180);
  EXPECT_EQ(rows[0].expected, 0xC7);
  EXPECT_TRUE(rows[0].right);
  EXPECT_EQ(rows[0].replays, 1);
  EXPECT_EQ(rows[0].reactionMs, 655);
  EXPECT_EQ(rows[1].typed, 0xD2);
  EXPECT_FALSE(rows[1].right);
  EXPECT_EQ(rows[1].replays, 0);
  EXPECT_EQ(rows[1].language, 2);
  EXPECT_EQ(rows[1].reactionMs, std::nullopt);
  EXPECT_EQ(rows[2].reactionMs, std::nullopt);
  EXPECT_TRUE(rows[2].right);
  EXPECT_TRUE(fake::logLines("msgbox").empty());
}

TEST_F(Recorder, GivenARecordThatCannotBeUsedWeShouldSaySoOnceAndGoOnWithoutIt) {
  const struct {
    const char* what;
    std::function<void(Recorder&)> make;
    const char* reason;
  } cases[] = {
      {"a damaged file",
       [](Recorder&) { std::ofstream(recorder.path, std::ios::binary) << std::string(2048, '\x01'); },
       "keylark.db cannot be opened: file is not a database"},
      {"a folder that cannot hold it",
       [](Recorder& t) {
         std::ofstream(t.pathOf("folder"), std::ios::binary) << "x";
         recorder.path = t.pathOf("folder") + "/keylark.db";
       },
       "keylark.db cannot be opened: unable to open database file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetRecorder();
    recorder.path = pathOf("keylark.db");
    fake::clearLog();
    c.make(*this);
    fake::answerMessageBox(0);
    for (int i = 0; i < 3; ++i) {
      recordSounded();
      recordAnswer("E", "E", true);
    }
    EXPECT_EQ(fake::logLines("msgbox"),
              std::vector<std::string>{std::string("msgbox Practice record|") + c.reason +
                                       "\rThe lesson goes on; your answers are not recorded until KEYLARK is started "
                                       "again.|0|2 -> 0"});
    EXPECT_TRUE(recorder.off);
    EXPECT_EQ(recordDatabase(), nullptr);
  }
}

TEST_F(Recorder, GivenAWriteThatFailsMidPassWeShouldSaySoOnceAndKeepTheAnswersBefore) {
  fake::answerMessageBox(0);
  for (int i = 0; i < 5; ++i) {
    if (i == 2) {
      // As a full disk would: every later write of this file fails.
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open(recorder.path.c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other,
                             "CREATE TRIGGER full BEFORE INSERT ON answers BEGIN SELECT RAISE(ABORT, 'database or "
                             "disk is full'); END",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(other);
    }
    recordSounded();
    recordAnswer("E", "E", true);
  }
  EXPECT_EQ(fake::logLines("msgbox"),
            std::vector<std::string>{"msgbox Practice record|keylark.db cannot be written: database or disk is full"
                                     "\rThe lesson goes on; your answers are not recorded until KEYLARK is started "
                                     "again.|0|2 -> 0"});
  EXPECT_EQ(scalar(recorder.path, "SELECT count(*) FROM answers"), 2);
}

TEST_F(Recorder, GivenARecordHeldByAnotherProgramWeShouldKeepTheAnswersAndWriteThemOnceItIsFree) {
  recordSounded();
  recordAnswer("A", "A", true);  // the record is open before the lock, as in a lesson
  {
    OtherProgramsLock lock(recorder.path);
    for (const char* key : {"B", "C"}) {
      recordSounded();
      recordAnswer(key, key, true);
    }
    EXPECT_EQ(recorder.unwritten.size(), 2u);
    lock.release();
    for (const char* key : {"D", "E"}) {
      recordSounded();
      recordAnswer(key, key, key[0] != 'E');
    }
  }
  EXPECT_TRUE(recorder.unwritten.empty());
  EXPECT_FALSE(recorder.off);
  EXPECT_TRUE(fake::logLines("msgbox").empty());  // a lock is no failure of the record
  std::string order;
  forEachAnswer(recorder.db.get(), [&order](const Answer& a) { order += static_cast<char>(a.expected); });
  EXPECT_EQ(order, "ABCDE");
  EXPECT_EQ(scalar(recorder.path, "SELECT count(*) FROM answers WHERE right = 0"), 1);
}

TEST_F(Recorder, GivenARecordLockedBeforeItWasOpenedWeShouldWriteTheAnswerAtTheProgramsEnd) {
  addAnswers(recorder.path, {});  // a record of an earlier run
  OtherProgramsLock lock(recorder.path);
  recordSounded();
  recordAnswer("E", "E", true);  // the first answer of the run opens the record: locked
  EXPECT_EQ(recorder.unwritten.size(), 1u);
  lock.release();
  const KeptAnswers kept = keepUnwrittenAnswers();
  EXPECT_EQ(kept.waiting, 0u);
  EXPECT_EQ(kept.lost, 0u);
  EXPECT_EQ(keptAnswersNote(kept), "");
  EXPECT_EQ(scalar(recorder.path, "SELECT count(*) FROM answers"), 1);
  EXPECT_FALSE(std::filesystem::exists(pathOf("keylark.db.waiting")));
  EXPECT_TRUE(fake::logLines("msgbox").empty());
}

TEST_F(Recorder, GivenControlCharactersTypedAsAnswersWeShouldKeepNoneOfThem) {
  for (const char* key : {"\x1B", "\t", "\b", "\x7F", ""}) {
    recordSounded();
    recordAnswer("E", key, false);
  }
  recordSounded();
  recordAnswer("E", "E", true);
  EXPECT_EQ(scalar(recorder.path, "SELECT count(*) FROM answers"), 1);
  EXPECT_EQ(scalar(recorder.path, "SELECT typed FROM answers"), 'E');
}

}  // namespace
}  // namespace kl
