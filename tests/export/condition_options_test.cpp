// SPDX-License-Identifier: GPL-3.0-or-later
// keylark-export's condition options are made from the conditions' rows:
// every row with an option is taken on the command line as its cond.ini line
// is read, and rows that share an option take one value each.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/command_line.h"
#include "morse/condition_fields.h"
#include "morse/conditions.h"

namespace kl::exporter::test {
namespace {

// A value of the row other than its default that the command line takes:
// its lowest that is heard, or its highest when that is the default.
int changedValue(const ConditionField& row) {
  const int unchanged = fieldValue(row, Conditions{});
  return lowestOnValue(row) != unchanged ? lowestOnValue(row) : highestFieldValue(row);
}

TEST(ExportConditionOptions, GivenEachRowsOptionWeShouldSetWhatItsSettingsFileLineSets) {
  const std::span<const ConditionField> rows = conditionFields();
  for (std::size_t first = 0; first < rows.size();) {
    std::size_t end = first + 1;
    while (end < rows.size() && std::string_view(rows[end].option) == rows[first].option) ++end;
    const std::string option = rows[first].option;
    std::string value, lines;
    for (std::size_t i = first; i < end; ++i) {
      const std::string text = fieldText(rows[i], changedValue(rows[i]));
      value += (i == first ? "" : ",") + text;
      lines += std::string(rows[i].key) + "=" + text + "\n";
    }
    first = end;
    if (option.empty()) continue;
    SCOPED_TRACE(option + " " + value);
    const char* argv[] = {"keylark-export", "-o", "out.wav", option.c_str(), value.c_str()};
    int exitCode = -1;
    const std::optional<ExportRequest> request = parseCommandLine(5, argv, exitCode);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->conditions, parseConditions(lines).conditions) << lines;
    EXPECT_NE(request->conditions, Conditions{});
  }
}

TEST(ExportConditionOptions, GivenHelpWeShouldShowEachRowsOptionWithItsRangeFilledIn) {
  const char* argv[] = {"keylark-export", "--help"};
  int exitCode = -1;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(parseCommandLine(2, argv, exitCode));
  const std::string help = testing::internal::GetCapturedStdout();
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(help.find('{'), std::string::npos) << help;
  for (const ConditionField& row : conditionFields()) {
    if (*row.option) {
      EXPECT_NE(help.find(std::string(row.option) + " "), std::string::npos) << row.option;
    }
  }
  EXPECT_NE(help.find("Band noise: the tone's power over the noise's in 500 Hz around it, -10 to 30 dB"),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("Fading: DEPTH dB (1 to 30) every PERIOD seconds or so (2 to 60)"),
            std::string::npos)
      << help;
}

}  // namespace
}  // namespace kl::exporter::test
