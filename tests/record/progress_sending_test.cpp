// SPDX-License-Identifier: GPL-3.0-or-later
// Sending's part of PROGRESS and of the export, from a record of sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/course_store.h"
#include "record/send_store.h"
#include "shell/progress_sending.h"
#include "tests/record/record_fixture.h"

namespace kl::test {
namespace {

class ProgressSendingTest : public RecordFolder {
 protected:
  static SentCharacter send(const char* at, char intended, const std::string& decoded, std::vector<double> marks,
                            double lpm = 100) {
    SentCharacter s;
    s.sentAt = at;
    s.intended = static_cast<std::uint8_t>(intended);
    s.decoded = decoded;
    s.right = decoded == std::string(1, intended);
    s.marksUnits = std::move(marks);
    s.gapsUnits.assign(s.marksUnits.size() > 0 ? s.marksUnits.size() - 1 : 0, 1.0);
    s.lettersPerMinute = lpm;
    return s;
  }
};

TEST_F(ProgressSendingTest, GivenSendsWeShouldShowEachLearntCharacterTheConfusionsWithTheirCauseAndTheDays) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  addCourseCharacter(db.get(), 1, {0, {'K', "2027-01-01"}});
  addCourseCharacter(db.get(), 1, {1, {'M', "2027-01-01"}});
  std::vector<SentCharacter> sends;
  for (int i = 0; i < 20; ++i) sends.push_back(send("2027-01-03 10:00:00", 'K', "K", {3, 1, 3}, 90));
  sends.push_back(send("2027-01-04 10:00:00", 'M', "M", {3, 3}, 110));
  for (int i = 0; i < 3; ++i) sends.push_back(send("2027-01-04 10:01:00", 'P', "W", {1, 3, 4}, 110));  // the last dah and dit run together
  addSentCharacters(db.get(), sends);
  const platform::ProgressSending view = progressSending(db.get(), 1);
  EXPECT_TRUE(view.notice.empty());
  ASSERT_EQ(view.characters.size(), 3u);
  EXPECT_EQ(view.characters[0].character, "K");
  EXPECT_TRUE(view.characters[0].learnt);
  EXPECT_TRUE(view.characters[0].sendable);
  EXPECT_EQ(view.characters[0].rightPercent, 100);
  EXPECT_EQ(view.characters[1].character, "M");
  EXPECT_FALSE(view.characters[1].sendable) << "one send is not twenty";
  EXPECT_EQ(view.characters[2].character, "P");
  EXPECT_FALSE(view.characters[2].learnt);
  ASSERT_EQ(view.confusions.size(), 1u);
  EXPECT_EQ(view.confusions[0].intended, "P");
  EXPECT_EQ(view.confusions[0].decoded, "W");
  EXPECT_EQ(view.confusions[0].count, 3);
  EXPECT_EQ(view.confusions[0].cause, "dit gap swallowed");
  ASSERT_EQ(view.days.size(), 2u);
  EXPECT_DOUBLE_EQ(view.days[0].lettersPerMinute, 90);
  EXPECT_NEAR(view.days[0].dahDitRatio, 3, 1e-9);
  EXPECT_EQ(view.days[1].day, 4);
}

TEST_F(ProgressSendingTest, GivenNothingSentWeShouldSaySoAndExportNothing) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  EXPECT_EQ(progressSending(db.get(), 2).notice,
            "Nothing sent in JAPANESE recorded yet. Choose MENU > \"9:SEND\": what you send, how right and how even, "
            "is shown here.");
  EXPECT_EQ(exportSending(db.get(), pathOf("keylark.csv")), "");
}

TEST_F(ProgressSendingTest, GivenSendsWeShouldExportEveryOneBesideTheAnswers) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  addSentCharacter(db.get(), send("2027-01-04 10:00:00", 'A', "A", {1, 3}));
  EXPECT_EQ(sendingCsv(db.get()),
            "time,language,intended,decoded,verdict,input,keyer,marks_units,gaps_units,letters_per_minute\r\n"
            "2027-01-04 10:00:00,ENGLISH,A,A,right,keyboard,straight,1.00 3.00,1.00,100.0\r\n");
}

TEST_F(ProgressSendingTest, GivenTheSendingGateSetWeShouldKeepItPerLanguageAndJudgeByIt) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  addCourseCharacter(db.get(), 1, {0, {'K', "2027-01-01"}});
  std::vector<SentCharacter> sends;
  for (int i = 0; i < 20; ++i) sends.push_back(send("2027-01-03 10:00:00", 'K', i < 3 ? "T" : "K", {3, 1, 3}));
  addSentCharacters(db.get(), sends);  // 85 % right
  EXPECT_FALSE(progressSending(db.get(), 1).characters[0].sendable);
  EXPECT_EQ(setSendGateFromProgress(db.get(), 1, 49, 25),
            "The sending gate takes 50 to 100 % right and a spread of 5 to 100 %.");
  EXPECT_EQ(setSendGateFromProgress(db.get(), 1, 85, 30), "The sending gate is now 85 % right with spreads under 30 %.");
  const platform::ProgressSending view = progressSending(db.get(), 1);
  EXPECT_TRUE(view.characters[0].sendable);
  EXPECT_EQ(view.gateAccuracyPercent, 85);
  EXPECT_EQ(view.gateSpreadLimitPercent, 30);
  EXPECT_EQ(progressSending(db.get(), 2).gateAccuracyPercent, 90) << "each language has its own";
}

}  // namespace
}  // namespace kl::test
