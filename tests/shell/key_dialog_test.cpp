// SPDX-License-Identifier: GPL-3.0-or-later
// MENU > OPTION > KEY on the fake platform: the dialog shows the key's
// settings in force, its try area listens while it is open, OK puts its
// values in force and in key.ini, and they are there again after a restart.
#include <map>

#include "morse/key_fields.h"
#include "morse/key_session.h"
#include "morse/key_settings.h"
#include "platform/fake/fake_key_dialog.h"
#include "platform/fake/fake_key_input.h"
#include "seams/dialogs.h"
#include "tests/shell/program_fixture.h"

namespace kl {
namespace {

// The tests script the fake platform first (the dialog's answer, the menu choice, the closing of
// the window) and then call runProgram, which plays the script to its end. What they check
// afterwards is what the run left behind.
class KeyDialog : public ProgramTest {
 protected:
  // Captions are held in CP932 and turned to UTF-8 here, so the tests can name fields by plain
  // literals. The map sorts by caption, so the order of the fields is not compared through it.
  static std::map<std::string, int> valuesOf(const platform::FormRequest& r) {
    std::map<std::string, int> v;
    for (const platform::FormField& f : r.fields) v[utf8FromCp932(f.caption)] = f.value;
    return v;
  }
  // The values of a request with the named fields changed.
  static std::vector<int> changed(const platform::FormRequest& r, const std::map<std::string, int>& changes) {
    // An answer is matched to the fields by position, so each field gives one value, changed or
    // not. With the defaults, {"&Keyer", 2} gives 0, 2, 100, 5 and so on. A name that matches no
    // field is passed over in silence.
    std::vector<int> values;
    for (const platform::FormField& f : r.fields) {
      const auto c = changes.find(utf8FromCp932(f.caption));
      values.push_back(c == changes.end() ? f.value : c->second);
    }
    return values;
  }
  // Answers as OK does, without touching the try area. The changes are copied into the lambda,
  // since it is called later, while the program runs.
  static fake::KeyDialogAnswer setting(std::map<std::string, int> changes) {
    return [changes](const platform::FormRequest& r, fake::KeyTryDriver&) {
      return std::optional<std::vector<int>>(changed(r, changes));
    };
  }
  // For a choice the number is its index, not its value: weight 10 is the eleventh choice from 2.5
  // in steps of 0.1, which is 3.5. The MIDI port and the serial device are left out, as their
  // choices depend on the devices present.
  static const std::map<std::string, int>& everyFieldChanged() {
    static const std::map<std::string, int> changes{
        {"&Input", 2},       {"&Keyer", 3},           {"&Speed", 181},          {"&Weight (dah:dit)", 10},
        {"Keyboard &paddles", 1}, {"Swap paddl&es", 1}, {"MIDI &dit note", 60}, {"MIDI d&ah note", 64},
        {"Send the MIDI &mode message", 1}, {"Serial dit li&ne", 2}, {"Serial da&h line", 0}};
    return changes;
  }
  // The same changes as the program stores them, written out by hand so that the step from form
  // value to setting is checked and not repeated. The two device names keep their defaults.
  static KeySettings everyFieldChangedSettings() {
    KeySettings s;
    s.input = static_cast<int>(KeyInputKind::Midi);
    s.keyer = static_cast<int>(KeyerKind::IambicB);
    s.lettersPerMinute = 181;
    // Tenths, so 3.5 is 35, where the form's value is the index 10.
    s.weightTenths = 35;
    s.keyboardPaddles = 1;
    s.swapPaddles = true;
    s.midiDitNote = 60;
    s.midiDahNote = 64;
    s.midiModeMessage = true;
    s.serialDitLine = 2;
    s.serialDahLine = 0;
    return s;
  }
};

TEST_F(KeyDialog, GivenEveryFieldChangedWeShouldPutTheValuesInForceKeepThemAndShowThemAfterARestart) {
  fake::answerKeyDialog(setting(everyFieldChanged()));
  fake::menuAt(500, "KEY");
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  const KeySettings expected = everyFieldChangedSettings();
  EXPECT_EQ(keySettings, expected);
  // Read before the reset below, which is why the file has to be put back for the second run.
  const std::string saved = file("key.ini");
  EXPECT_EQ(saved, keySettingsText(expected));
  EXPECT_EQ(fake::logLines("msgbox"), std::vector<std::string>{});

  // A restart with that file: the settings are read back, the dialog opens
  // on them, and Cancel changes nothing.
  resetForTests();
  fake::putFile("key.ini", saved);
  // No value is the answer of Cancel.
  fake::answerKeyDialog([](const platform::FormRequest&, fake::KeyTryDriver&) { return std::nullopt; });
  fake::menuAt(500, "KEY");
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(keySettings, expected) << "Cancel changes nothing";
  // One and not two: the reset dropped the first run's request, so the entry read next belongs to
  // the restart.
  ASSERT_EQ(fake::keyDialogRequests().size(), 1u);
  std::map<std::string, int> shown = valuesOf(fake::keyDialogRequests()[0]);
  // everyFieldChanged does not name the two device fields, so they are taken out before the maps
  // are compared.
  shown.erase("MIDI po&rt");
  shown.erase("Serial de&vice");
  EXPECT_EQ(shown, everyFieldChanged());
  EXPECT_EQ(file("key.ini"), saved);
  EXPECT_FALSE(keySessionRunning());
}

TEST_F(KeyDialog, GivenTheDefaultsWeShouldShowEveryFieldItsRangeOrChoicesAndTheHelp) {
  // OK with no changes, so the values shown are also the ones saved at the end of the test.
  fake::answerKeyDialog(setting({}));
  fake::menuAt(500, "KEY");
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  ASSERT_EQ(fake::keyDialogRequests().size(), 1u);
  const platform::FormRequest& r = fake::keyDialogRequests()[0];
  EXPECT_EQ(r.title, "KEY");
  std::vector<std::string> shown;
  for (const platform::FormField& f : r.fields) {
    EXPECT_FALSE(f.description.empty()) << f.caption;
    std::string choices;
    for (const std::string& c : f.choices) choices += (choices.empty() ? "" : ", ") + c;
    // Each field becomes one line of caption, value and range. More than five choices are cut to
    // the first and the last, which shortens the weight; the keyer has exactly five and is listed
    // in full.
    shown.push_back(f.caption + " " + std::to_string(f.value) + " [" +
                    (f.kind == platform::FormField::Choice
                         ? (f.choices.size() > 5 ? f.choices.front() + " .. " + f.choices.back() : choices)
                         : std::to_string(f.lowest) + ".." + std::to_string(f.highest) + f.unit) +
                    "]");
  }
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "&Input 0 [keyboard, mouse, MIDI, serial]",
                       "&Keyer 0 [straight, bug, iambic A, iambic B, ultimatic]",
                       "&Speed 100 [25..250 letters/min]",
                       "&Weight (dah:dit) 5 [2.5 .. 4.5]",
                       "Keyboard &paddles 0 [Left and Right Ctrl, [ and ]]",
                       "Swap paddl&es 0 [no, yes]",
                       "MIDI po&rt 0 [the first that looks like a key]",
                       "MIDI &dit note 61 [0..127]",
                       "MIDI d&ah note 62 [0..127]",
                       "Send the MIDI &mode message 0 [no, yes]",
                       "Serial de&vice 0 [/dev/ttyUSB0]",
                       "Serial dit li&ne 0 [CTS, DSR, DCD]",
                       "Serial da&h line 1 [CTS, DSR, DCD]",
                   }));
  EXPECT_NE(r.help.find("100 letters/min is 20 WPM"), std::string::npos) << r.help;
  EXPECT_NE(r.help.find("key.ini"), std::string::npos) << r.help;
  // OK with nothing changed keeps the defaults, in the file too.
  EXPECT_EQ(keySettings, KeySettings{});
  // OK writes the file even when nothing differs from the defaults.
  EXPECT_EQ(file("key.ini"), keySettingsText(KeySettings{}));
}

TEST_F(KeyDialog, GivenAFileThatCannotBeReplacedWeShouldSayWhyAndKeepTheValuesInForce) {
  fake::answerKeyDialog([](const platform::FormRequest& r, fake::KeyTryDriver&) {
    // Switched on while the dialog is open, so it is the write after OK that fails.
    fake::makeReplaceFail(true);
    return std::optional<std::vector<int>>(changed(r, {{"&Keyer", 4}}));
  });
  fake::answerMessageBox(platform::ansOk);
  fake::menuAt(500, "KEY");
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  // The new keyer is in force although the file could not be written: a failed save does not undo
  // the answer.
  EXPECT_EQ(keySettings.keyer, static_cast<int>(KeyerKind::Ultimatic));
  EXPECT_EQ(file("key.ini"), "(none)");
  EXPECT_EQ(fake::logLines("msgbox"),
            std::vector<std::string>{"msgbox KEY|key.ini could not be written (Is a directory): the key's settings "
                                     "hold until KEYLARK ends.|0|2 -> 0"});
}

TEST_F(KeyDialog, GivenAFileWithAValueThatCannotBeUsedWeShouldStartWithItsDefaultAndOneNote) {
  // One usable line and two that are not: 999 is above the highest speed of 250, and "banana" is
  // no number.
  const std::string bytes = "keyer=iambic A\nlpm=999\nweight=banana\n";
  fake::putFile("key.ini", bytes);
  fake::answerMessageBox(platform::ansOk);
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  // Only the keyer differs from the defaults: a refused line costs its own value and leaves the
  // others as read.
  KeySettings expected;
  expected.keyer = static_cast<int>(KeyerKind::IambicA);
  EXPECT_EQ(keySettings, expected);
  // Both bad lines fall back to their defaults, but the note names the first alone, and there is
  // one box, not two.
  EXPECT_EQ(fake::logLines("msgbox"),
            std::vector<std::string>{"msgbox KEY|key.ini: \"lpm=999\" could not be used; that value starts from its "
                                     "default.|0|3 -> 0"});
  // Neither the start nor the end of the program writes the file back, so the user's own text is
  // still there to correct.
  EXPECT_EQ(*fake::fileBytes("key.ini"), bytes) << "the file stays as it was";
}

TEST_F(KeyDialog, GivenAFolderInItsPlaceWeShouldStartWithTheDefaultsAndSayWhy) {
  fake::putUnreadableFile("key.ini");
  fake::answerMessageBox(platform::ansOk);
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(keySettings, KeySettings{});
  const std::vector<std::string> boxes = fake::logLines("msgbox");
  // Fatal, because the lines below index the first box.
  ASSERT_EQ(boxes.size(), 1u);
  // rfind from position 0 tests for a prefix. The reason in the parentheses is left open, and only
  // the text on both sides of it is compared.
  EXPECT_EQ(boxes[0].rfind("msgbox KEY|key.ini could not be read (", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("): the key's settings start from their defaults.|0|3 -> 0"), std::string::npos) << boxes[0];
}

// The try area listens from the dialog's opening to its closing, and keys
// and is read at the times the user keys.
TEST_F(KeyDialog, GivenKeyingInTheTryAreaWeShouldListenWhileItIsOpenAndShowAViewAfterEveryKey) {
  // Filled in by the answer while the dialog is open and checked after the run, when the dialog is
  // gone.
  bool listening = false;
  std::int64_t keyedAtUs = 0;
  fake::answerKeyDialog([&](const platform::FormRequest& r, fake::KeyTryDriver& area) {
    // Asked before any key or change, so it shows that the opening alone starts the listening.
    listening = keySessionRunning();
    // Gives the try area another keyer without OK, so the check of the settings at the end can
    // tell a trial from a kept value.
    area.valuesChanged(changed(r, {{"&Keyer", 2}}));
    area.key(platform::SendingKey::LeftControl, true, 2000000);
    area.key(platform::SendingKey::LeftControl, false, 2060000);
    // The driver takes the fake clock along to the time of each key, so it stands at the release,
    // 60 ms after the press.
    keyedAtUs = fake::nowUs();
    const platform::KeyTryView cleared = area.clear();
    EXPECT_EQ(cleared.decoded, "");
    EXPECT_EQ(cleared.openPattern, "");
    // Holds no value, so the dialog ends as if cancelled.
    return std::optional<std::vector<int>>();
  });
  fake::menuAt(500, "KEY");
  // Later than in the other tests, since the keying goes on until 2060000 us.
  fake::closeMainWindowAt(3000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_TRUE(listening);
  EXPECT_EQ(keyedAtUs, 2060000);
  // One view each for the press, the release and the clear. The change of values adds none.
  EXPECT_EQ(fake::keyTryViews().size(), 3u);
  EXPECT_FALSE(keySessionRunning()) << "the dialog's closing stops listening";
  EXPECT_EQ(keySettings, KeySettings{}) << "the try area's values are not kept without OK";
  EXPECT_EQ(file("key.ini"), "(none)");
}

TEST_F(KeyDialog, GivenAMidiKeyWeShouldShowTheLastNoteHeardSoThatAPaddlesNoteCanBeLearnt) {
  fake::setMidiPorts({"24:0 Vail Adapter MIDI 1"});
  // Note 64 is neither of the default notes, 61 and 62, so it is one the settings do not yet key
  // with.
  fake::midiNoteAt(2000000, 64, 127);
  std::string before, after;
  fake::answerKeyDialog([&](const platform::FormRequest& r, fake::KeyTryDriver& area) {
    // The saved input is still the keyboard; MIDI is chosen for the try area only.
    area.valuesChanged(changed(r, {{"&Input", 2}}));
    // One second before the note: the status is empty, so the port gives no complaint and no note
    // is named yet.
    before = area.viewAt(1000000).status;
    // 100 ms after the note, which by then has been heard and is named by its number.
    after = area.viewAt(2100000).status;
    return std::optional<std::vector<int>>();
  });
  fake::menuAt(500, "KEY");
  fake::closeMainWindowAt(3000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(before, "");
  EXPECT_EQ(after, "MIDI note 64 heard last: set it as the dit or dah note to key with it.");
}

}  // namespace
}  // namespace kl
