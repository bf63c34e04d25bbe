// SPDX-License-Identifier: GPL-3.0-or-later
// ANSWER by typing feeding the record, a whole lesson on the fake platform
// with a real database file: one row per judged answer, "*" counted as a
// replay, nothing for the kana-lock messages, a record that cannot be used
// said once while the lesson goes on, and the answers kept when the window
// is closed mid-pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <memory>

#include "tests/record/recorded_lesson_fixture.h"

namespace kl::test {
namespace {

constexpr std::int64_t kReactionMs = 400;  // every key comes this long after its question sounded

class AnswerRecord : public RecordedLessonTest {
 public:

  // Each question sounding gets the next of `answers`: keys typed
  // kReactionMs after it, or an action ("" keys) run then.
  struct Reply {
    std::string keys;
    std::function<void()> action = {};
  };
  void replyToEachSounding(std::vector<Reply> replies) {
    auto pending = std::make_shared<std::deque<Reply>>(replies.begin(), replies.end());
    setSoundObserver([this, pending](const SoundCall& call) {
      calls.push_back(call);
      if (call.kind != SoundCall::Close || pending->empty()) return;
      Reply reply = std::move(pending->front());
      pending->pop_front();
      const std::int64_t at = fake::nowMs() + kReactionMs;
      // What the record should measure: from the end of the mark at the
      // speaker, by the audio clock, to the key.
      const std::optional<std::int64_t> heardUs = lastMarkHeardAtUs();
      EXPECT_TRUE(heardUs);
      reactions.push_back(static_cast<int>(roundHalfAway((at * 1000 - heardUs.value_or(0)) / 1000.0)));
      if (!reply.keys.empty()) fake::keysAt(at, reply.keys);
      if (reply.action) fake::at(at, reply.action);
    });
  }

  std::vector<Answer> rows() {
    std::vector<Answer> all;
    RecordDb db = openRecord(recorder.path);
    forEachAnswer(db.get(), [&all](const Answer& a) { all.push_back(a); });
    return all;
  }

  std::vector<int> reactions;  // [ms] measured from each sounding's mark end to the key typed for it
};

std::string otherKana(const std::string& c) { return c == sj("ｱ") ? sj("ｲ") : sj("ｱ"); }
std::string otherLetter(const std::string& c) { return c == "Q" ? "Z" : "Q"; }

std::string scoreShown() {
  std::string score;
  for (const std::string& t : texts("Text10"))
    if (t.find("letters OK of") != std::string::npos) score = t;
  return score;
}

TEST_F(AnswerRecord, GivenAPassInJapaneseWeShouldKeepOneRowPerJudgedAnswer) {
  settings.language = 2;
  const std::string q = questionTexts(1)[0];
  ASSERT_EQ(q.size(), 50u);
  ASSERT_TRUE(static_cast<unsigned char>(q[2]) > 127);
  std::vector<Reply> replies = {
      {q.substr(0, 1)},        // right
      {"*"},                   // a replay of the second
      {q.substr(1, 1)},        // right after one replay
      {"A"},                   // a Latin key for a kana: the lock message, not an answer
      {otherKana(q.substr(2, 1))},  // wrong
  };
  for (std::size_t i = 3; i < q.size(); ++i) replies.push_back({q.substr(i, 1)});
  replies.back().keys += "\r";  // Enter at the score
  replyToEachSounding(replies);

  EXPECT_TRUE(run(ANSWERTYPE));

  const std::vector<Answer> kept = rows();
  ASSERT_EQ(kept.size(), 50u);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kept[i].expected, static_cast<unsigned char>(q[i]));
    EXPECT_EQ(kept[i].right, i != 2);
    EXPECT_EQ(kept[i].replays, i == 1 ? 1 : 0);
    // Soundings: 0, 1 (the replay) and 2, 3 (the lock message) and 4, then one each.
    const std::size_t sounding = i == 0 ? 0 : i == 1 ? 2 : i + 2;
    EXPECT_EQ(kept[i].reactionMs, reactions.at(sounding));
    EXPECT_GE(*kept[i].reactionMs, kReactionMs);      // the mark ended before CWCODE returned,
    EXPECT_LE(*kept[i].reactionMs, kReactionMs + 6);  // by no more than the output's latency
    EXPECT_EQ(kept[i].language, 2);
    EXPECT_EQ(kept[i].tempo, 140);
    EXPECT_EQ(kept[i].answeredAt.substr(0, 14), "2026-12-20 10:");
  }
  EXPECT_EQ(kept[2].typed, static_cast<unsigned char>(otherKana(q.substr(2, 1))[0]));
  EXPECT_EQ(scoreShown(), " 49letters OK of 50letters");
  EXPECT_TRUE(fake::logLines("msgbox").empty());
}

TEST_F(AnswerRecord, GivenARecordThatCannotBeUsedWeShouldSaySoOnceAndTheLessonShouldGoOn) {
  const struct {
    const char* what;
    std::function<void(AnswerRecord&)> make;
    const char* reason;
  } cases[] = {
      {"a damaged file",
       [](AnswerRecord&) { std::ofstream(recorder.path, std::ios::binary) << std::string(3000, '\x7F'); },
       "keylark.db cannot be opened: file is not a database"},
      {"a folder that cannot hold it",
       [](AnswerRecord& t) {
         std::ofstream(t.temp.pathOf("folder"), std::ios::binary) << "x";
         recorder.path = t.temp.pathOf("folder") + "/keylark.db";
       },
       "keylark.db cannot be opened: unable to open database file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetRecorder();
    recorder.path = temp.pathOf("keylark.db");
    std::filesystem::remove(recorder.path);
    c.make(*this);
    fake::clearLog();
    const std::string q = questionTexts(1)[0];
    fake::answerMessageBox(0);
    replyToEachSounding({{q.substr(0, 1)}, {q.substr(1, 1)}, {otherLetter(q.substr(2, 1))}, {"\r"}});

    EXPECT_TRUE(run(ANSWERTYPE));

    EXPECT_EQ(fake::logLines("msgbox"),
              std::vector<std::string>{std::string("msgbox Practice record|") + c.reason +
                                       "\rThe lesson goes on; your answers are not recorded until KEYLARK is started "
                                       "again.|0|2 -> 0"});
    const std::vector<std::string> shown = texts("Text10");
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const std::string& t) { return t.rfind("→", 0) == 0; }), 3);
  }
}

TEST_F(AnswerRecord, GivenControlCharactersTypedAsAnswersWeShouldJudgeThemButKeepNone) {
  const std::string q = questionTexts(1)[0];
  std::vector<Reply> replies = {{"\x1b"}, {"\b"}, {"\t"}};  // ESC, Backspace, Tab: each judged, none a character
  for (std::size_t i = 3; i < q.size(); ++i) replies.push_back({q.substr(i, 1)});
  replies.back().keys += "\r";
  replyToEachSounding(replies);

  EXPECT_TRUE(run(ANSWERTYPE));

  const std::vector<std::string> shown = texts("Text10");
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "→" + std::string(i == 0 ? "\x1b" : i == 1 ? "\b" : "\t") +
                                                         "      Wrong！ Answer is" + q.substr(i, 1)), 1) << i;
  EXPECT_EQ(scoreShown(), " 47letters OK of 50letters");
  const std::vector<Answer> kept = rows();
  ASSERT_EQ(kept.size(), 47u);
  EXPECT_EQ(kept[0].expected, static_cast<unsigned char>(q[3]));
  EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), [](const Answer& a) { return a.right; }));
}

TEST_F(AnswerRecord, GivenTheWindowClosedMidPassWeShouldKeepEveryAnswerGiven) {
  const std::string q = questionTexts(1)[0];
  replyToEachSounding({{q.substr(0, 1)}, {q.substr(1, 1)}, {"*"}, {q.substr(2, 1)}, {"", [] { fake::closeMainWindow(); }}});

  EXPECT_FALSE(run(ANSWERTYPE));

  recorder.db.reset();  // as the program's end leaves the file
  const std::vector<Answer> kept = rows();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[2].expected, static_cast<unsigned char>(q[2]));
  EXPECT_EQ(kept[2].replays, 1);
}

}  // namespace
}  // namespace kl::test
