// SPDX-License-Identifier: GPL-3.0-or-later
// 9:SEND on the fake platform's virtual clock: a sender who keys the
// window's Space as a straight key, exactly or with a fist of their own.
#include <functional>
#include <string>
#include <vector>

#include "lessons/course_state.h"
#include "lessons/send_lesson.h"
#include "morse/code_table.h"
#include "morse/key_settings.h"
#include "morse/settings.h"
#include "platform/fake/fake_fist_dialog.h"
#include "platform/fake/fake_sending_keys.h"
#include "record/recorder.h"
#include "record/send_store.h"
#include "tests/lessons/interactive_lesson_fixture.h"
#include "tests/record/record_fixture.h"

namespace kl::test {
namespace {

using platform::SendingKey;

class SendLesson : public InteractiveLessonTest {
 protected:
  void SetUp() override {
    InteractiveLessonTest::SetUp();
    recorder.path = folder.pathOf("keylark.db");
    keySettings = KeySettings{};  // the keyboard, a straight key on Space
    fake::resetFistDialog();
    onSoundCall = [this](const SoundCall& call) { listen(call); };
  }
  void TearDown() override {
    resetRecorder();
    resetSendStore();
    InteractiveLessonTest::TearDown();
  }

  // Keys `text` from `atMs` on Space, one unit `unitMs`; a character of
  // `runTogether` is followed by an element gap instead of a character gap.
  // Returns when the last key-up is.
  std::int64_t key(const std::string& text, std::int64_t atMs, std::int64_t unitMs = 60) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ' ') {
        atMs += 4 * unitMs;
        continue;
      }
      const CodeRow* row = findRow(std::string(1, text[i]), settings.language);
      for (char e : row->pattern) {
        fake::sendingKeyAt(atMs, SendingKey::Space, true, lateMs);
        atMs += (e == '-' ? 3 : 1) * unitMs;
        fake::sendingKeyAt(atMs, SendingKey::Space, false, lateMs);
        atMs += unitMs;
      }
      atMs += 2 * unitMs;
    }
    return atMs;
  }

  // What was heard is keyed back 300 ms after it ended; after `items` of
  // them, Enter.
  void listen(const SoundCall& call) {
    if (call.kind == SoundCall::Open) heard.clear();
    if (call.kind == SoundCall::Start) heard += settings.currentChar;
    if (call.kind != SoundCall::Close || heard.empty()) return;
    if (++items > stopAfter) return;  // sounded before the Enter was read
    sent.push_back(keyed ? keyed(heard) : heard);
    const std::int64_t end = key(sent.back(), fake::nowMs() + 300);
    doneAtMs.push_back(end + kItemDoneMs);
    if (items >= stopAfter) fake::keysAt(end + kItemDoneMs + 500, "\r");
  }

  std::vector<SentCharacter> kept() const {
    RecordDb db = openRecord(recorder.path);
    return allSends(db.get());
  }

  TempFolder folder;
  std::string heard;
  std::vector<std::string> sent;
  std::vector<std::int64_t> doneAtMs;  // when each item keyed was done [fake ms]
  int items = 0, stopAfter = 3;
  std::int64_t lateMs = 0;
  std::function<std::string(const std::string&)> keyed;  // what the sender keys of what was heard
};

TEST_F(SendLesson, GivenItemsKeyedBackExactlyWeShouldJudgeThemRightAndRecordEveryCharacterWithItsTiming) {
  fake::keysAt(0, "1c");
  EXPECT_TRUE(run(SENDLESSON));
  ASSERT_EQ(sent.size(), 3u);
  // Each item's report, shown once and kept until the next is keyed.
  std::vector<std::string> reports;
  for (const std::string& d : texts("Text10"))
    if (d.rfind("→", 0) == 0 && (reports.empty() || reports.back() != d)) reports.push_back(d);
  ASSERT_EQ(reports.size(), 3u);
  for (std::size_t i = 0; i < reports.size(); ++i)
    EXPECT_EQ(reports[i].substr(0, reports[i].find('\r')), "→" + sent[i] + "   You're right！");
  std::size_t characters = 0;
  for (const std::string& s : sent) characters += s.size();
  const std::vector<SentCharacter> sends = kept();
  ASSERT_EQ(sends.size(), characters);
  for (const SentCharacter& s : sends) {
    EXPECT_TRUE(s.right);
    for (double m : s.marksUnits) EXPECT_TRUE(std::abs(m - 1) < 0.05 || std::abs(m - 3) < 0.05) << m;
    for (double g : s.gapsUnits) EXPECT_NEAR(g, 1, 0.05);
    EXPECT_NEAR(s.lettersPerMinute, 100, 2);
  }
  EXPECT_FALSE(fake::sendingKeysTaken()) << "the keys are typed again once the lesson has ended";
}

TEST_F(SendLesson, GivenTheWindowClosedMidLessonWeShouldEndTheProgramKeepingEveryItemKeyed) {
  stopAfter = 1000;
  constexpr std::int64_t closeMs = 20000;
  fake::closeMainWindowAt(closeMs);
  fake::keysAt(0, "1c");
  EXPECT_FALSE(run(SENDLESSON));
  std::size_t characters = 0, done = 0;
  for (std::size_t i = 0; i < doneAtMs.size(); ++i)
    if (doneAtMs[i] < closeMs) characters += sent[i].size(), ++done;
  ASSERT_GE(done, 2u);
  EXPECT_EQ(kept().size(), characters);
}

TEST_F(SendLesson, GivenTheWindowDeliveringTheKeysLateWeShouldJudgeByTheirOwnTimes) {
  lateMs = 35;
  fake::keysAt(0, "1g");  // groups by the ratios: letters
  EXPECT_TRUE(run(SENDLESSON));
  for (const SentCharacter& s : kept()) {
    EXPECT_TRUE(s.right);
    for (double g : s.gapsUnits) EXPECT_NEAR(g, 1, 0.05);
  }
}

TEST_F(SendLesson, GivenAWrongCharacterKeyedWeShouldShowWhatWasSentAndRecordItAsWrong) {
  stopAfter = 1;
  keyed = [](const std::string& heard) { return heard == "E" ? std::string("T") : std::string("E"); };
  fake::keysAt(0, "1c");
  EXPECT_TRUE(run(SENDLESSON));
  const std::vector<std::string> display = texts("Text10");
  bool shown = false;
  for (const std::string& d : display) shown = shown || d.find("Sent: ") != std::string::npos;
  EXPECT_TRUE(shown);
  const std::vector<SentCharacter> sends = kept();
  ASSERT_FALSE(sends.empty());
  EXPECT_FALSE(sends.front().right);
}

TEST_F(SendLesson, GivenGAfterAnItemWeShouldShowItsReportAndGraphAndSaveTheFigures) {
  stopAfter = 2;
  fake::answerFistDialog(platform::FistDialogAnswer::SaveFigures);
  fake::answerSaveFile("fist.csv");
  fake::answerFistDialog(platform::FistDialogAnswer::Close);
  fake::keysAt(0, "1c");
  onSoundCall = [this](const SoundCall& call) {
    const bool second = call.kind == SoundCall::Open && items == 1;
    listen(call);
    if (second) fake::keysAt(fake::nowMs() + 1, "G");
  };
  EXPECT_TRUE(run(SENDLESSON));
  ASSERT_EQ(fake::fistRequests().size(), 2u);
  EXPECT_EQ(fake::fistRequests()[0].title, "FIST: THE LAST ITEM");
  EXPECT_FALSE(fake::fistRequests()[0].graph.sent.empty());
  EXPECT_EQ(fake::fistRequests()[0].graph.sent.size(), fake::fistRequests()[0].graph.ideal.size());
  EXPECT_NE(fake::fileBytes("fist.csv").value_or("").find("figure,mean_units,spread,count"), std::string::npos);
}

}  // namespace
}  // namespace kl::test
