// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions' settings are rows of one table: the file's reader and
// writer and the dialog take every row, so that a setting added as a row is
// read, kept and shown without another edit.
#include <span>
#include <string>
#include <vector>

#include "morse/condition_fields.h"
#include "morse/conditions.h"
#include "morse/speed_units.h"
#include "platform/dialogs.h"
#include "shell/conditions_file.h"
#include "shell/conditions_on.h"
#include "tests/shell/program_fixture.h"

namespace kl {
namespace {

class ConditionRows : public ProgramTest {};

// A value of the row other than its default: its lowest that is heard, or
// its highest when that is the default.
int changedValue(const ConditionField& row) {
  const int unchanged = fieldValue(row, Conditions{});
  return lowestOnValue(row) != unchanged ? lowestOnValue(row) : highestFieldValue(row);
}

TEST_F(ConditionRows, GivenEachRowChangedAloneWeShouldReadItWriteItAndShowItInItsField) {
  const std::span<const ConditionField> rows = conditionFields();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ConditionField& row = rows[i];
    SCOPED_TRACE(row.key);
    const int value = changedValue(row);
    const std::string line = std::string(row.key) + "=" + fieldText(row, value) + "\n";

    const ConditionsRead read = parseConditions(line);
    EXPECT_EQ(read.unusable, "");
    EXPECT_NE(read.conditions, Conditions{});
    EXPECT_EQ(fieldValue(row, read.conditions), value);

    EXPECT_NE(conditionsText(read.conditions).find(line), std::string::npos) << conditionsText(read.conditions);
    std::string reason, note;
    ASSERT_TRUE(writeConditionsFile(read.conditions, &reason)) << reason;
    EXPECT_EQ(readConditionsFile(&note), read.conditions);
    EXPECT_EQ(note, "");

    const platform::FormRequest request = conditionsRequest(read.conditions, defaultTempo);
    ASSERT_EQ(request.fields.size(), rows.size());
    EXPECT_EQ(request.fields[i].caption, row.caption);
    EXPECT_EQ(request.fields[i].value, value);
    std::vector<int> answer;
    for (const platform::FormField& field : request.fields) answer.push_back(field.value);
    EXPECT_EQ(conditionsOfAnswer(Conditions{}, defaultTempo, answer), read.conditions);
  }
}

TEST_F(ConditionRows, GivenARowThatCanBeOffWeShouldReadItsOffAndShowItAsTheFieldsLowest) {
  for (const ConditionField& row : conditionFields()) {
    if (row.off == ConditionField::Off::None) continue;
    SCOPED_TRACE(row.key);
    Conditions on;
    setFieldValue(row, on, changedValue(row));
    const std::string offText = row.off == ConditionField::Off::BelowLowest ? row.offText : std::to_string(row.lowest);
    const ConditionsRead read = parseConditions(conditionsText(on) + row.key + "=" + offText + "\n");
    EXPECT_EQ(read.unusable, "");
    EXPECT_EQ(fieldValue(row, read.conditions), lowestFieldValue(row));
    for (const platform::FormField& field : conditionsRequest(read.conditions, defaultTempo).fields)
      if (field.caption == row.caption) {
        EXPECT_EQ(field.value, field.lowest);
        EXPECT_EQ(field.lowestText, "off");
      }
  }
}

}  // namespace
}  // namespace kl
