// SPDX-License-Identifier: GPL-3.0-or-later
// DISPLAY and FONTS on Text10.
#include "sentences_fixture.h"

namespace kl {
namespace {

using Display = SentencesTest;

TEST_F(Display, GivenTheBuiltInStoreWeShouldShowItsTwentyTwoEntriesInSlotOrderForAFifthOfASecondEach) {
  DSP_ON(platform::WindowId::MainForm);
  const std::vector<std::string> writes = fake::logLines("text Text10=");
  ASSERT_EQ(writes.size(), 22u);
  EXPECT_EQ(writes.front(), "text Text10= 0:ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(writes[1].rfind("text Text10= 1:THE TRANSMITTER", 0), 0u);
  EXPECT_EQ(writes[10].rfind("text Text10= 10:A STATION", 0), 0u);
  EXPECT_EQ(writes[11].rfind("text Text10= 100:", 0), 0u);
  EXPECT_EQ(writes[21].rfind("text Text10= 110:", 0), 0u);
  EXPECT_EQ(fake::nowMs(), 22 * 200);
  EXPECT_EQ(text10(), entryText(110, slot(110)));
}

TEST_F(Display, GivenLoadedSentencesWeShouldShowThemInTheirSlotsTurn) {
  addEnglishSentence("LOADED");
  DSP_ON(platform::WindowId::MainForm);
  const std::vector<std::string> writes = fake::logLines("text Text10=");
  ASSERT_EQ(writes.size(), 23u);
  EXPECT_EQ(writes[11], "text Text10= 11:LOADED");
}

using Fonts = SentencesTest;

TEST_F(Fonts, GivenAChosenFontWeShouldGiveItToText10AndChangeNothingOnCancel) {
  const platform::FontSpec chosen{"DejaVu Sans", 20, true, false, true, true, false};
  fake::answerFont(chosen);
  FONTS_ON(platform::WindowId::MainForm);
  const platform::FontSpec now = fake::control("Text10").font;
  EXPECT_EQ(now.face, "DejaVu Sans");
  EXPECT_EQ(now.points, 20);
  EXPECT_TRUE(now.bold);
  EXPECT_FALSE(now.italic);
  EXPECT_TRUE(now.underline);
  EXPECT_TRUE(now.strikeout);

  fake::answerFont(std::nullopt);
  FONTS_ON(platform::WindowId::MainForm);
  EXPECT_EQ(fake::control("Text10").font.face, "DejaVu Sans");
  EXPECT_EQ(fake::control("Text10").font.points, 20);
}

}  // namespace
}  // namespace kl
