// SPDX-License-Identifier: GPL-3.0-or-later
// Answers that another program's hold kept from the record until the
// program ended: kept in the journal beside it, said in the QUIT box, and
// written, in order, at the next start; a journal that is damaged, not a
// file, too big or of a newer version said once and never lost further.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "record/answer_journal.h"
#include "record/recorder.h"
#include "tests/record/program_runs_fixture.h"
#include "tests/record/record_fixture.h"
#include "platform/fake/fake_platform.h"
#include "runtime/failure.h"
#include "shell/program.h"
#include "shell/reset_for_tests.h"
#include "shell/shell_handlers.h"
#include "shell/shell_state.h"

namespace kl {
namespace {

const char* const kQuitBox =
    "msgbox  KEYLARK for Windows JAPANESE Version|Thank you very much!\r\r  CU AGN 73! de DITHAM";

class AnswerJournal : public ProgramRuns {
 protected:
  static void answer(const char* key, bool right = true) {
    recordSounded();
    recordAnswer(key, right ? key : "Q", right);
  }
  // The order of the answers the record holds, by the character asked.
  std::string recorded() const {
    std::string order;
    RecordDb db = openRecord(pathOf("keylark.db"));
    forEachAnswer(db.get(), [&order](const Answer& a) { order += static_cast<char>(a.expected); });
    return order;
  }
  std::string journal() const { return pathOf("keylark.db.waiting"); }
  // Start-up, then the main flow until the program ends.
  static void runProgram() {
    try {
      startUp();
      mainFlow();
    } catch (const ProgramEnd&) {
    }
  }
};

TEST_F(AnswerJournal, GivenALockHeldAcrossQuitWeShouldKeepTheAnswersSayHowManyAndWriteThemAtTheNextStart) {
  answer("A");  // the record is open before the hold, as in a lesson
  {
    OtherProgramsLock lock(recorder.path);
    for (const char* key : {"B", "C", "D"}) answer(key, key[0] != 'C');
    setShellTexts();
    fake::answerMessageBox(0);
    try {
      BUTTON2_ON(platform::WindowId::MainForm);
      FAIL() << "QUIT did not end the program";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exitCode, 0);
    }
    EXPECT_EQ(fake::logLines("msgbox"),
              std::vector<std::string>{std::string(kQuitBox) +
                                       "\r\r3 answers could not be written to keylark.db (another program holds it): "
                                       "kept in keylark.db.waiting, they are recorded at the next start.|0|4 -> 0"});
    EXPECT_TRUE(recorder.unwritten.empty());
  }
  EXPECT_EQ(recorded(), "A");

  restart();
  EXPECT_EQ(replayAnswerJournal(), "");  // nothing to say: they are recorded
  answer("E");
  EXPECT_EQ(recorded(), "ABCDE");
  EXPECT_EQ(scalar(recorder.path, "SELECT count(*) FROM answers WHERE right = 0"), 1);
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_TRUE(fake::logLines("msgbox").empty());
}

TEST_F(AnswerJournal, GivenTheRecordStillHeldAtTheNextStartWeShouldWriteTheJournalFirstOnceItIsFree) {
  answer("A");
  {
    OtherProgramsLock lock(recorder.path);
    answer("B");
    // The close box: the program's end keeps them as QUIT does.
    const KeptAnswers kept = keepUnwrittenAnswers();
    EXPECT_EQ(kept.waiting, 1u);
    EXPECT_EQ(kept.lost, 0u);
    restart();
    EXPECT_EQ(replayAnswerJournal(), "");
    EXPECT_TRUE(recorder.journalWaiting);
    answer("C");  // held still: waits behind the journal
    EXPECT_EQ(keepUnwrittenAnswers().waiting, 2u);  // and joins it at this run's end
    restart();
    EXPECT_EQ(replayAnswerJournal(), "");
    answer("D");
  }
  answer("E");  // free: the journal, then this run's answers
  EXPECT_EQ(recorded(), "ABCDE");
  EXPECT_FALSE(std::filesystem::exists(journal()));
}

TEST_F(AnswerJournal, GivenAJournalAtTheStartWeShouldReplayItThroughStartUpAndSayWhatCouldNotBeRead) {
  const std::string good = answerJournalLine(RecordFolder::answer("2026-12-19 20:00:00", 'K', 'K', 400));
  const std::string bytes = answerJournalHeader() + good + "2026-12-19 20:00:01 1 140 77 77 1 0 x\n" + good +
                            "2026-12-19 20:00:0";
  std::ofstream(journal(), std::ios::binary) << bytes;
  fake::answerMessageBox(0);
  fake::closeMainWindowAt(1000);
  runProgram();
  EXPECT_EQ(fake::logLines("msgbox"),
            std::vector<std::string>{"msgbox Practice record|2 lines of keylark.db.waiting could not be read; the 2 "
                                     "answers it held besides are recorded, and it is kept as "
                                     "keylark.db.waiting.damaged.|0|2 -> 0"});
  EXPECT_EQ(recorded(), "KK");
  EXPECT_EQ(scalar(recorder.path, "SELECT reaction_ms FROM answers LIMIT 1"), 400);
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(fileBytes(journal() + ".damaged"), bytes);
}

TEST_F(AnswerJournal, GivenAJournalThatCannotBeTakenWeShouldSaySoOnceAndLeaveItAsItIs) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* note;
  } cases[] = {
      {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "keylark.db.waiting is not a regular file"},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
       "keylark.db.waiting is not a regular file"},
      {"too big (sparse)",
       [](const std::string& path) {
         { std::ofstream(path, std::ios::binary) << answerJournalHeader(); }
         std::filesystem::resize_file(path, kMostJournalBytes + 1);
       },
       "keylark.db.waiting is larger than any list of answers"},
      {"a newer version",
       [](const std::string& path) { std::ofstream(path, std::ios::binary) << "KEYLARK answers 2\nnew lines\n"; },
       "keylark.db.waiting was written by a newer version of KEYLARK"},
      {"not a journal", [](const std::string& path) { std::ofstream(path, std::ios::binary) << "\x89PNG\r\n"; },
       "keylark.db.waiting is not a list of answers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(journal());
    std::filesystem::remove(pathOf("keylark.db"));
    restart();
    c.make(journal());
    const bool regular = std::filesystem::is_regular_file(journal());
    const std::string before = regular ? fileBytes(journal()) : "";
    EXPECT_EQ(replayAnswerJournal(), std::string(c.note) + ": its answers are not recorded, and it is left as it is.");
    EXPECT_FALSE(std::filesystem::exists(pathOf("keylark.db")));  // nothing made for it
    if (regular) {
      EXPECT_EQ(fileBytes(journal()), before);
    }

    // Nor does this run's end add to what it cannot read: its answers are said lost.
    OtherProgramsLock lock(recorder.path);
    answer("E");
    const KeptAnswers kept = keepUnwrittenAnswers();
    EXPECT_EQ(kept.lost, 1u);
    EXPECT_EQ(keptAnswersNote(kept), std::string("1 answer could not be recorded: ") + c.note + ".");
    if (regular) {
      EXPECT_EQ(fileBytes(journal()), before);
    }
  }
}

TEST_F(AnswerJournal, GivenAnswersAndAJournalWeShouldReadBackWhatWasWrittenAndNoLineCutShort) {
  std::vector<Answer> answers = {RecordFolder::answer("2026-12-19 20:00:00", 'K', 'K', 400),
                                 RecordFolder::answer("2026-12-19 20:00:02", '\xB1', '\xB2', std::nullopt, 2)};
  answers[1].replays = 3;
  std::string reason;
  ASSERT_TRUE(addToAnswerJournal(journal(), {answers[0]}, &reason)) << reason;
  { std::ofstream(journal(), std::ios::binary | std::ios::app) << "2026-12-19 20:0"; }  // a write cut short
  ASSERT_TRUE(addToAnswerJournal(journal(), {answers[1]}, &reason)) << reason;
  const JournalFile read = readAnswerJournal(journal());
  ASSERT_EQ(read.kind, JournalFile::Read);
  EXPECT_EQ(read.text.damagedLines, 1);
  ASSERT_EQ(read.text.answers.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const Answer& a = read.text.answers[i];
    EXPECT_EQ(a.answeredAt, answers[i].answeredAt);
    EXPECT_EQ(a.language, answers[i].language);
    EXPECT_EQ(a.expected, answers[i].expected);
    EXPECT_EQ(a.typed, answers[i].typed);
    EXPECT_EQ(a.right, answers[i].right);
    EXPECT_EQ(a.replays, answers[i].replays);
    EXPECT_EQ(a.reactionMs, answers[i].reactionMs);
  }

  // A link is followed: the file it names takes the answers, the link stays.
  std::filesystem::rename(journal(), pathOf("elsewhere"));
  std::filesystem::create_symlink(pathOf("elsewhere"), journal());
  ASSERT_TRUE(addToAnswerJournal(journal(), {answers[0]}, &reason)) << reason;
  EXPECT_TRUE(std::filesystem::is_symlink(journal()));
  EXPECT_EQ(readAnswerJournal(pathOf("elsewhere")).text.answers.size(), 3u);
}

}  // namespace
}  // namespace kl
