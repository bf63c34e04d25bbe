// SPDX-License-Identifier: GPL-3.0-or-later
// CHANGE SENTENCES: each answer against each state of the store.
#include "runtime/text.h"
#include "sentences_fixture.h"

namespace kl {
namespace {

using ChangeSentences = SentencesTest;

struct BunCase {
  const char* store;          // which sentences are loaded
  int answer;
  float skipBefore;
  std::vector<std::string> log;
  float skipAfter;
};

TEST_F(ChangeSentences, GivenEachAnswerAndStoreWeShouldShowTheBoxesAndSetTheSwitch) {
  const std::string ask = "msgbox Change sentences|Use the default sentences？|3|1 -> ";
  const std::string dontUse = "msgbox Change sentences|Don't use defaults|0|4 -> 0";
  const std::string noneLoaded = "msgbox Change sentences|No sentences loaded|0|4 -> 0";
  const std::vector<BunCase> cases{
      {"built-in only", platform::ansNo, 1, {"text Text10= 10 10", ask + "6", "text Text10= 6 10 10", noneLoaded}, 0},
      {"English loaded", platform::ansNo, 0, {"text Text10= 11 10", ask + "6", "text Text10= 6 11 10", dontUse}, 1},
      {"kana loaded", platform::ansNo, 0, {"text Text10= 10 11", ask + "6", "text Text10= 6 10 11", dontUse}, 1},
      {"built-in only", platform::ansYes, 1, {"text Text10= 10 10", ask + "5", "text Text10= 5 10 10"}, 0},
      {"English loaded", platform::ansYes, 1, {"text Text10= 11 10", ask + "5", "text Text10= 5 11 10"}, 0},
      {"built-in only", platform::ansCancel, 1, {"text Text10= 10 10", ask + "1", "text Text10= 1 10 10"}, 1},
      {"English loaded", platform::ansCancel, 0, {"text Text10= 11 10", ask + "1", "text Text10= 1 11 10"}, 0},
      {"kana loaded", platform::ansCancel, 1, {"text Text10= 10 11", ask + "1", "text Text10= 1 10 11"}, 1},
  };
  for (const BunCase& c : cases) {
    SCOPED_TRACE(std::string(c.store) + ", answer " + std::to_string(c.answer));
    resetSentenceStore();
    DATALOAD();
    if (std::string(c.store) == "English loaded") addEnglishSentence("LOADED");
    if (std::string(c.store) == "kana loaded") addJapaneseSentence(sj("ﾛｰﾄﾞ"));
    sentenceStore.skipDefaults = c.skipBefore;
    fake::clearLog();
    fake::answerMessageBox(c.answer);
    if (c.answer == platform::ansNo) fake::answerMessageBox(platform::ansOk);

    BUN_ON(platform::WindowId::MainForm);

    EXPECT_EQ(fake::log(), c.log);
    EXPECT_EQ(sentenceStore.skipDefaults, c.skipAfter);
  }
}

}  // namespace
}  // namespace kl
