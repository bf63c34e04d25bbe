// SPDX-License-Identifier: GPL-3.0-or-later
// EXCHANGE COPY's table: brought into a record of an older version, made
// again when dropped, and every column of an answer read back as written.
#include <sqlite3.h>

#include "record/exchange_store.h"
#include "tests/record/record_fixture.h"

namespace kl {
namespace {

class ExchangeStore : public RecordFolder {};

ExchangeAnswer answerOf(int position, const char* sent, const char* typed, bool right) {
  ExchangeAnswer a;
  a.answeredAt = "2027-01-04 06:00:0" + std::to_string(position);
  a.runStartedAt = "2027-01-04 06:00:00";
  a.language = 2;
  a.position = position;
  a.planned = 20;
  a.kind = 4;
  a.cut = "NT";
  a.speedLpm = 125;
  a.underConditions = true;
  a.callBefore = true;
  a.caller = "JA1ABC";
  a.sent = sent;
  a.keyed = "5NN 1TH";
  a.typed = typed;
  a.fieldsWrong = right ? 0 : 1;
  a.right = right;
  a.repeated = !right;
  if (right) a.reactionMs = 412;
  return a;
}

TEST_F(ExchangeStore, GivenARecordOfAnOlderVersionWeShouldAddTheTableAndMakeItAgainWhenDropped) {
  const std::string path = pathOf("keylark.db");
  {
    RecordDb db = openRecord(path);
    addAnswer(db.get(), answer("2026-12-20 10:00:00", 'K', 'M', 412));
    backToReleasedSchema(db.get());
  }
  RecordDb db = openRecord(path);
  EXPECT_EQ(schemaVersion(db.get()), kRecordSchemaVersion);
  EXPECT_TRUE(exchangeAnswers(db.get()).empty());
  EXPECT_EQ(scalar(path, "SELECT count(*) FROM answers"), 1);
  execute(db.get(), "DROP TABLE exchange_answers", "drop");
  EXPECT_EQ(restoreMissingTables(db.get()), std::vector<std::string>{"exchange_answers"});
  EXPECT_FALSE(lastExchangeAnswer(db.get(), 2).has_value());
}

TEST_F(ExchangeStore, GivenAnswersWeShouldReadEveryColumnBackAndTheLanguagesNewest) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  const ExchangeAnswer right = answerOf(1, "599 10 H", "5NN 1TH", true);
  ExchangeAnswer wrong = answerOf(2, "599 25 M", std::string("5NN 25\xB1", 7).c_str(), false);  // a stray byte kept
  addExchangeAnswer(db.get(), right);
  addExchangeAnswer(db.get(), wrong);
  ExchangeAnswer english = answerOf(3, "599 7", "5NN TT7", true);
  english.language = 1;
  english.kind = 1;
  addExchangeAnswer(db.get(), english);
  const std::vector<ExchangeAnswer> all = exchangeAnswers(db.get());
  ASSERT_EQ(all.size(), 3u);
  const auto same = [](const ExchangeAnswer& a, const ExchangeAnswer& b) {
    return a.answeredAt == b.answeredAt && a.runStartedAt == b.runStartedAt && a.language == b.language &&
           a.position == b.position && a.planned == b.planned && a.kind == b.kind && a.cut == b.cut &&
           a.speedLpm == b.speedLpm && a.underConditions == b.underConditions && a.callBefore == b.callBefore &&
           a.caller == b.caller && a.sent == b.sent && a.keyed == b.keyed && a.typed == b.typed &&
           a.fieldsWrong == b.fieldsWrong && a.right == b.right && a.repeated == b.repeated &&
           a.reactionMs == b.reactionMs;
  };
  EXPECT_TRUE(same(all[0], right));
  EXPECT_TRUE(same(all[1], wrong));
  EXPECT_FALSE(all[1].reactionMs.has_value());
  ASSERT_TRUE(lastExchangeAnswer(db.get(), 2).has_value());
  EXPECT_EQ(lastExchangeAnswer(db.get(), 2)->position, 2);
  EXPECT_EQ(lastExchangeAnswer(db.get(), 1)->sent, "599 7");
}

TEST_F(ExchangeStore, GivenAnAnswerOutsideTheTablesRulesWeShouldRefuseIt) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  ExchangeAnswer bad = answerOf(1, "599 7", "599 7", true);
  bad.kind = 9;
  EXPECT_THROW(addExchangeAnswer(db.get(), bad), RecordFailure);
  EXPECT_TRUE(exchangeAnswers(db.get()).empty());
}

}  // namespace
}  // namespace kl
