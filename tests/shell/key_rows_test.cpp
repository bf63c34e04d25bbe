// SPDX-License-Identifier: GPL-3.0-or-later
// The key's settings are rows of a table of the conditions' form: key.ini's
// reader and writer and the KEY dialog take every row, so that a setting
// added as a row is read, kept, refused and shown without another edit.
#include <span>
#include <string>
#include <vector>

#include "morse/key_fields.h"
#include "seams/dialogs.h"
#include "shell/key_file.h"
#include "shell/key_on.h"
#include "shell/setting_form.h"
#include "tests/shell/program_fixture.h"

namespace kl {
namespace {

class KeyRows : public ProgramTest {};

// A value of the row other than its default, as the file writes it: for a
// number its lowest or its highest, for a choice its first or its last, for
// a device's name one that is not the default.
std::string changedText(const KeyField& row) {
  if (row.text) return std::string(row.key) == "midi_port" ? "24:0 Vail adapter MIDI 1" : "/dev/ttyACM1";
  const int unchanged = fieldValue(row, KeySettings{});
  return fieldText(row, lowestOnValue(row) != unchanged ? lowestOnValue(row) : highestFieldValue(row));
}

TEST_F(KeyRows, GivenEachRowChangedAloneWeShouldReadItWriteItAndShowItInItsField) {
  const std::span<const KeyField> rows = keyFields();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const KeyField& row = rows[i];
    SCOPED_TRACE(row.key);
    const std::string text = changedText(row);
    const std::string line = std::string(row.key) + "=" + text + "\n";

    const KeySettingsRead read = parseKeySettings(line);
    EXPECT_EQ(read.unusable, "");
    EXPECT_NE(read.settings, KeySettings{});
    EXPECT_EQ(fieldTextOf(row, read.settings), text);

    EXPECT_NE(keySettingsText(read.settings).find(line), std::string::npos) << keySettingsText(read.settings);
    std::string reason, note;
    ASSERT_TRUE(writeKeyFile(read.settings, &reason)) << reason;
    EXPECT_EQ(readKeyFile(&note), read.settings);
    EXPECT_EQ(note, "");

    // The dialog shows it, and its answer unchanged gives it back.
    const platform::FormRequest request = keyRequest(read.settings);
    ASSERT_EQ(request.fields.size(), rows.size());
    const platform::FormField& field = request.fields[i];
    EXPECT_EQ(field.caption, row.caption);
    EXPECT_FALSE(field.description.empty());
    if (field.kind == platform::FormField::Choice) {
      ASSERT_LT(static_cast<std::size_t>(field.value), field.choices.size());
      EXPECT_EQ(field.choices[field.value], text);
    } else {
      EXPECT_EQ(std::to_string(field.value), text);
    }
    std::vector<int> answer;
    for (const platform::FormField& f : request.fields) answer.push_back(f.value);
    EXPECT_EQ(keySettingsOfAnswer(KeySettings{}, request, answer), read.settings);
  }
}

// Values that no row takes, and those that are not its own.
TEST_F(KeyRows, GivenAValueARowCannotTakeWeShouldReadItsDefaultAndSayWhichLine) {
  for (const KeyField& row : keyFields()) {
    SCOPED_TRACE(row.key);
    std::vector<std::string> refused = {std::string(kMostSettingTextBytes + 1, 'x')};
    if (row.text) {
      refused.push_back("/dev/tty\x01USB0");
      if (*row.offText == '\0') refused.push_back("");
    } else {
      refused.insert(refused.end(), {"", "-", "banana", "3.", "1e3"});
      if (row.words.empty() && row.values.empty())
        refused.insert(refused.end(), {std::to_string(row.lowest - 1), std::to_string(row.highest + 1)});
      if (!row.values.empty()) refused.insert(refused.end(), {"2.4", "4.6", "3.05"});
    }
    for (const std::string& value : refused) {
      const std::string line = std::string(row.key) + "=" + value;
      // A setting changed before it keeps its change: only the one line is refused.
      const KeySettingsRead read = parseKeySettings("keyer=ultimatic\n" + line + "\n");
      EXPECT_EQ(read.unusable, line.substr(0, 60)) << value;
      KeySettings expected;
      expected.keyer = static_cast<int>(KeyerKind::Ultimatic);
      EXPECT_EQ(read.settings, expected) << value;
    }
  }
}

TEST_F(KeyRows, GivenTheDefaultsWeShouldWriteEveryRowInItsOrder) {
  EXPECT_EQ(keySettingsText(KeySettings{}),
            "input=keyboard\n"
            "keyer=straight\n"
            "lpm=100\n"
            "weight=3.0\n"
            "keyboard_paddles=Left and Right Ctrl\n"
            "swap_paddles=no\n"
            "midi_port=\n"
            "midi_dit_note=61\n"
            "midi_dah_note=62\n"
            "midi_mode_message=no\n"
            "serial_device=/dev/ttyUSB0\n"
            "serial_dit_line=CTS\n"
            "serial_dah_line=DSR\n");
  EXPECT_EQ(parseKeySettings(keySettingsText(KeySettings{})).settings, KeySettings{});
  // The weight in tenths, and a whole number read as its tenths.
  EXPECT_EQ(parseKeySettings("weight=3.5\n").settings.weightTenths, 35);
  EXPECT_EQ(parseKeySettings("weight=4\n").settings.weightTenths, 40);
  // Each choice of words is the number its enum gives it.
  EXPECT_EQ(parseKeySettings("input=serial\n").settings.input, static_cast<int>(KeyInputKind::Serial));
  EXPECT_EQ(parseKeySettings("keyer=iambic B\n").settings.keyer, static_cast<int>(KeyerKind::IambicB));
  EXPECT_EQ(parseKeySettings("serial_dah_line=DCD\n").settings.serialDahLine,
            static_cast<int>(platform::SerialLine::Dcd));
}

TEST(KeySpeed, GivenASpeedWeShouldSayItInLettersAndWordsPerMinute) {
  EXPECT_EQ(keySpeedText(100), "100 letters/min (20 WPM)");
  EXPECT_EQ(keySpeedText(181), "181 letters/min (36.2 WPM)");
  EXPECT_EQ(keySpeedText(25), "25 letters/min (5 WPM)");
}

// The devices there are now, for a row of the test's own.
std::vector<std::string> twoPorts() { return {"/dev/ttyACM0", "/dev/ttyUSB0"}; }

TEST(KeyDeviceChoices, GivenTheDevicesThereAreNowWeShouldOfferThemAndTheOneKept) {
  KeyField row{.key = "serial_device", .caption = "Serial de&vice", .text = &KeySettings::serialDevice,
               .present = &twoPorts};
  KeySettings kept;
  const std::span<const KeyField> rows(&row, 1);

  // The one kept is among them: it is chosen where it is.
  platform::FormField field = formFieldOf(row, kept);
  EXPECT_EQ(field.choices, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyUSB0"}));
  EXPECT_EQ(field.value, 1);
  platform::FormRequest request{"KEY", "", {field}};
  EXPECT_EQ(settingsOfAnswer(rows, kept, request, {0}).serialDevice, "/dev/ttyACM0");

  // Unplugged, it is kept first and chosen, so that OK loses nothing.
  kept.serialDevice = "/dev/ttyUSB3";
  field = formFieldOf(row, kept);
  EXPECT_EQ(field.choices, (std::vector<std::string>{"/dev/ttyUSB3", "/dev/ttyACM0", "/dev/ttyUSB0"}));
  EXPECT_EQ(field.value, 0);
  request.fields = {field};
  EXPECT_EQ(settingsOfAnswer(rows, kept, request, {0}).serialDevice, "/dev/ttyUSB3");

  // A row that allows none shows it first, and its first choice is none.
  row.offText = "the first that looks like a key";
  kept.serialDevice = "";
  field = formFieldOf(row, kept);
  EXPECT_EQ(field.choices,
            (std::vector<std::string>{"the first that looks like a key", "/dev/ttyACM0", "/dev/ttyUSB0"}));
  EXPECT_EQ(field.value, 0);
  request.fields = {field};
  EXPECT_EQ(settingsOfAnswer(rows, kept, request, {0}).serialDevice, "");
  EXPECT_EQ(settingsOfAnswer(rows, kept, request, {2}).serialDevice, "/dev/ttyUSB0");
}

}  // namespace
}  // namespace kl
