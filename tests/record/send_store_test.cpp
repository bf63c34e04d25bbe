// SPDX-License-Identifier: GPL-3.0-or-later
// The characters sent on the key, as the record keeps them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "record/answers.h"
#include "record/send_store.h"
#include "tests/record/record_fixture.h"

namespace kl::test {
namespace {

class SendStore : public RecordFolder {
 protected:
  static SentCharacter sent(char intended, const std::string& decoded, double dit) {
    SentCharacter s;
    s.sentAt = "2027-01-04 10:00:00";
    s.language = 1;
    s.intended = static_cast<std::uint8_t>(intended);
    s.decoded = decoded;
    s.right = decoded == std::string(1, intended);
    s.input = 3;
    s.keyer = 2;
    s.marksUnits = {dit, 3.05};
    s.gapsUnits = {0.98};
    s.lettersPerMinute = 101.5;
    return s;
  }
};

TEST_F(SendStore, GivenSendsWrittenWeShouldReadThemBackWholeAndEachCharactersLastInOrder) {
  const std::string path = pathOf("keylark.db");
  {
    RecordDb db = openRecord(path);
    for (int i = 0; i < 30; ++i) addSentCharacter(db.get(), sent(i % 2 ? 'A' : 'N', i == 29 ? "\x81\xac" : "A", 1 + i / 100.0));
  }
  RecordDb db = openRecord(path);
  EXPECT_EQ(sendCount(db.get()), 30);
  const std::vector<SentCharacter> lastA = lastSendsOf(db.get(), 1, 'A', 5);
  ASSERT_EQ(lastA.size(), 5u);
  EXPECT_DOUBLE_EQ(lastA.front().marksUnits[0], 1.21);  // the 21st of 30, oldest of the last five A
  EXPECT_EQ(lastA.back().decoded, "\x81\xac");           // a double-byte placeholder kept as it is
  EXPECT_FALSE(lastA.back().right);
  EXPECT_EQ(lastA.back().gapsUnits, std::vector<double>{0.98});
  EXPECT_EQ(lastA.back().input, 3);
  EXPECT_EQ(lastA.back().keyer, 2);
  EXPECT_DOUBLE_EQ(lastA.back().lettersPerMinute, 101.5);
  EXPECT_TRUE(lastSendsOf(db.get(), 2, 'A', 5).empty());
}

TEST_F(SendStore, GivenARecordOfTheLastReleaseWeShouldAddTheSendsAndKeepItsAnswers) {
  const std::string path = pathOf("keylark.db");
  {
    RecordDb db = openRecord(path);
    Answer a;
    a.answeredAt = "2027-01-03 09:00:00";
    a.expected = a.typed = 'K';
    a.right = true;
    addAnswer(db.get(), a);
    backToReleasedSchema(db.get());
  }
  RecordDb db = openRecord(path);
  EXPECT_EQ(schemaVersion(db.get()), kRecordSchemaVersion);
  EXPECT_EQ(answerCount(db.get()), 1);
  addSentCharacter(db.get(), sent('K', "K", 1));
  EXPECT_EQ(sendCount(db.get()), 1);
}

TEST(SendUnits, GivenLengthsWeShouldKeepThemToTwoDecimalsAndReadNoneFromAnythingElse) {
  EXPECT_EQ(unitsText({1, 3.004, 0.996}), "1.00 3.00 1.00");
  EXPECT_EQ(unitsOfText("1.00 3.10"), (std::vector<double>{1.0, 3.1}));
  EXPECT_EQ(unitsOfText(""), std::vector<double>{});
  for (const char* bad : {"x", "1.0 y", "-1", "nan", "1e9"}) EXPECT_EQ(unitsOfText(bad), std::vector<double>{}) << bad;
}

}  // namespace
}  // namespace kl::test
