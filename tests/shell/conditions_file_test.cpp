// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions' settings file: read at start-up, its defaults for what
// cannot be used, one note, and para.ini left alone.
#include "morse/conditions.h"
#include "platform/dialogs.h"
#include "shell/conditions_file.h"
#include "tests/shell/program_fixture.h"

namespace kl {
namespace {

class ConditionsFile : public ProgramTest {};

TEST_F(ConditionsFile, GivenEveryConditionSetWeShouldWriteReadableLinesAndReadThemBack) {
  Conditions c;
  c.effectiveLpm = 25;
  c.wordSpaceUnits = 3;
  c.riseMs = 8;
  c.noise = true;
  c.snrDb = -10;
  c.filterHz = 500;
  c.qsbDepthDb = 10;
  c.qsbPeriodS = 12;
  c.qrmStations = 2;
  c.qrnPerMinute = 6;
  c.qrnStrengthDb = 3;
  c.headCopy = true;
  EXPECT_EQ(conditionsText(c),
            "effective_lpm=25\nword_space=3\nrise_ms=8\nsnr=-10\nfilter=500\nqsb_depth=10\nqsb_period=12\nqrm=2\n"
            "qrn_rate=6\nqrn_strength=3\nshow_text=after the play\n");
  std::string reason;
  ASSERT_TRUE(writeConditionsFile(c, &reason));
  std::string note = "untouched";
  EXPECT_EQ(readConditionsFile(&note), c);
  EXPECT_EQ(note, "untouched");
  EXPECT_EQ(conditionsText(Conditions{}),
            "effective_lpm=off\nword_space=0\nrise_ms=5\nsnr=off\nfilter=2400\nqsb_depth=0\nqsb_period=10\nqrm=0\n"
            "qrn_rate=0\nqrn_strength=6\nshow_text=as heard\n");
}

TEST_F(ConditionsFile, GivenUnusableValuesWeShouldReadEachAsItsDefaultAndNoteTheFirst) {
  const ConditionsRead read = parseConditions(
      "snr=12\r\nrise_ms=abc\nfilter=300\n  qrm = 2 \nqrn_rate=61\nnonsense\nlater_key=1\n# a comment\n");
  Conditions expected;
  expected.noise = true;
  expected.snrDb = 12;
  expected.qrmStations = 2;
  EXPECT_EQ(read.conditions, expected);
  EXPECT_EQ(read.unusable, "rise_ms=abc");
  EXPECT_EQ(parseConditions(std::string("\0\xff\xfe", 3)).conditions, Conditions{});
}

TEST_F(ConditionsFile, GivenADamagedFileWeShouldStartWithTheDefaultsAndOneNote) {
  fake::putFile("cond.ini", "snr=loud\nqrm=9\nfilter=500\n");
  fake::putFile("para.ini", " 200 \r\n 45 \r\n");
  fake::answerMessageBox(platform::ansOk);
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  Conditions expected;
  expected.filterHz = 500;
  EXPECT_EQ(conditions, expected);
  EXPECT_EQ(fake::logLines("msgbox"),
            std::vector<std::string>{"msgbox CONDITIONS|cond.ini: \"snr=loud\" could not be used; that value starts "
                                     "from its default.|0|3 -> 0"});
  EXPECT_EQ(*fake::fileBytes("para.ini"), " 200 \r\n 45 \r\n");
}

TEST_F(ConditionsFile, GivenAFileLongerThanItsLimitWeShouldLeaveOutTheLineCutThereAndSaySo) {
  constexpr std::size_t kLimit = 64 * 1024;
  // A comment line of `bytes` bytes, its line end included.
  const auto comment = [](std::size_t bytes) { return "#" + std::string(bytes - 2, '-') + "\n"; };
  const std::string head = "qrm=2\n";
  struct Case {
    std::string bytes;
    int qrnPerMinute;
    std::string note;
  } cases[] = {
      // "qrn_rate=60" is read as far as "qrn_rate=6": that line is not used.
      {head + comment(kLimit - head.size() - 10) + "qrn_rate=60\nqsb_depth=9\n", 0,
       "cond.ini is longer than 64 KiB and was read only that far: the line cut there (\"qrn_rate=6\") and the rest "
       "are ignored."},
      // The limit falls at a line's end: every line read is whole.
      {head + "qrn_rate=60\n" + comment(kLimit - head.size() - 12) + "qsb_depth=9\n", 60,
       "cond.ini is longer than 64 KiB and was read only that far: the rest is ignored."},
      // One line longer than the limit, and a value that cannot be used: both said in the one note.
      {"snr=loud\n" + std::string(kLimit, 'x'), 0,
       "cond.ini is longer than 64 KiB and was read only that far: the line cut there (\"" + std::string(60, 'x') +
           "\") and the rest are ignored.\rcond.ini: \"snr=loud\" could not be used; that value starts from its "
           "default."},
  };
  for (const Case& c : cases) {
    fake::putFile("cond.ini", c.bytes);
    std::string note;
    const Conditions read = readConditionsFile(&note);
    EXPECT_EQ(read.qrnPerMinute, c.qrnPerMinute) << c.note;
    EXPECT_EQ(read.qsbDepthDb, 0) << c.note;  // past the limit
    EXPECT_EQ(read.qrmStations, c.bytes.starts_with(head) ? 2 : 0) << c.note;
    EXPECT_EQ(note, c.note);
  }
  // At start-up the note is the one box; the file stays as it was.
  fake::putFile("cond.ini", cases[0].bytes);
  fake::answerMessageBox(platform::ansOk);
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(conditions.qrnPerMinute, 0);
  EXPECT_EQ(fake::logLines("msgbox"), std::vector<std::string>{"msgbox CONDITIONS|" + cases[0].note + "|0|3 -> 0"});
  EXPECT_EQ(*fake::fileBytes("cond.ini"), cases[0].bytes);
}

TEST_F(ConditionsFile, GivenAFolderInItsPlaceWeShouldStartWithTheDefaultsAndOneNote) {
  fake::putUnreadableFile("cond.ini");
  fake::answerMessageBox(platform::ansOk);
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(conditions, Conditions{});
  EXPECT_EQ(fake::logLines("msgbox").size(), 1u);
}

}  // namespace
}  // namespace kl
