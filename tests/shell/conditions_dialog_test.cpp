// SPDX-License-Identifier: GPL-3.0-or-later
// MENU > OPTION > CONDITIONS on the fake platform: the dialog shows the
// conditions in force, OK puts its values in force and in cond.ini, and they
// are there again after a restart.
#include <map>

#include "morse/conditions.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "platform/dialogs.h"
#include "tests/shell/program_fixture.h"

namespace kl {
namespace {

class ConditionsDialog : public ProgramTest {
 protected:
  // The values of a request by caption, for the script to change.
  static std::map<std::string, int> valuesOf(const platform::FormRequest& r) {
    std::map<std::string, int> v;
    for (const platform::FormField& f : r.fields) v[utf8FromCp932(f.caption)] = f.value;
    return v;
  }
  // The answer that sets the named fields and keeps the others.
  static fake::FormAnswer setting(std::map<std::string, int> changes) {
    return [changes](const platform::FormRequest& r) {
      std::vector<int> values;
      for (const platform::FormField& f : r.fields) {
        const auto c = changes.find(utf8FromCp932(f.caption));
        values.push_back(c == changes.end() ? f.value : c->second);
      }
      return std::optional<std::vector<int>>(values);
    };
  }
};

TEST_F(ConditionsDialog, GivenEveryFieldChangedWeShouldPutTheValuesInForceKeepThemAndShowThemAfterARestart) {
  fake::answerForm(setting({{"&Effective speed", 25},
                            {"Extra &word space", 3},
                            {"&Rise and fall time", 8},
                            {"&Noise", -10},
                            {"Receiver &filter", 1},
                            {"Fading &depth", 10},
                            {"Fading &period", 12},
                            {"Other stat&ions", 2},
                            {"&Static crashes", 6},
                            {"Static s&trength", 3},
                            {"S&how the text", 1}}));
  fake::menuAt(500, "COND");
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  Conditions expected;
  expected.effectiveLpm = 25;
  expected.wordSpaceUnits = 3;
  expected.riseMs = 8;
  expected.noise = true;
  expected.snrDb = -10;
  expected.filterHz = 500;
  expected.qsbDepthDb = 10;
  expected.qsbPeriodS = 12;
  expected.qrmStations = 2;
  expected.qrnPerMinute = 6;
  expected.qrnStrengthDb = 3;
  expected.headCopy = true;
  EXPECT_EQ(conditions, expected);
  const std::string saved = file("cond.ini");
  EXPECT_EQ(saved, conditionsText(expected));
  const std::string para = file("para.ini");

  // A restart with the files of the first run: the conditions are read back,
  // and the dialog opens on them.
  resetForTests();
  fake::putFile("cond.ini", saved);
  if (para != "(none)") fake::putFile("para.ini", para);
  fake::answerForm([](const platform::FormRequest&) { return std::nullopt; });
  fake::menuAt(500, "COND");
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(conditions, expected) << "Cancel changes nothing";
  ASSERT_EQ(fake::formRequests().size(), 1u);
  EXPECT_EQ(valuesOf(fake::formRequests()[0]),
            (std::map<std::string, int>{{"&Effective speed", 25},
                                        {"Extra &word space", 3},
                                        {"&Rise and fall time", 8},
                                        {"&Noise", -10},
                                        {"Receiver &filter", 1},
                                        {"Fading &depth", 10},
                                        {"Fading &period", 12},
                                        {"Other stat&ions", 2},
                                        {"&Static crashes", 6},
                                        {"Static s&trength", 3},
                                        {"S&how the text", 1}}));
  EXPECT_EQ(file("cond.ini"), saved);
}

TEST_F(ConditionsDialog, GivenTheDefaultsWeShouldShowEveryConditionOffTheRangesAndTheHelp) {
  fake::answerForm(setting({}));
  fake::menuAt(500, "COND");
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  ASSERT_EQ(fake::formRequests().size(), 1u);
  const platform::FormRequest& r = fake::formRequests()[0];
  EXPECT_EQ(r.title, "CONDITIONS");
  std::vector<std::string> shown;
  for (const platform::FormField& f : r.fields) {
    EXPECT_FALSE(f.description.empty()) << f.caption;
    shown.push_back(f.caption + " " + std::to_string(f.value) + " [" +
                    (f.kind == platform::FormField::Choice
                         ? std::to_string(f.choices.size()) + " choices"
                         : (f.lowestText.empty() ? "" : f.lowestText + "=") + std::to_string(f.lowest) + ".." +
                               std::to_string(f.highest) + f.unit) +
                    "]");
  }
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "&Effective speed 4 [off=4..100 letters/min]",  // up to the character speed
                       "Extra &word space 0 [0..20 units]",
                       "&Rise and fall time 5 [1..10 ms]",
                       "&Noise -11 [off=-11..30 dB SNR]",
                       "Receiver &filter 2 [3 choices]",
                       "Fading &depth 0 [off=0..30 dB]",
                       "Fading &period 10 [2..60 s]",
                       "Other stat&ions 0 [0..3]",
                       "&Static crashes 0 [off=0..60 a minute]",
                       "Static s&trength 6 [-10..20 dB]",
                       "S&how the text 0 [2 choices]",
                   }));
  EXPECT_NE(r.help.find("in 500 Hz centred on the tone"), std::string::npos);
  EXPECT_NE(r.help.find("The speed test \"0:SPEED TEST\" always sounds the plain code"), std::string::npos);
  // OK with nothing changed keeps the defaults, in the file too.
  EXPECT_EQ(conditions, Conditions{});
  EXPECT_EQ(file("cond.ini"), conditionsText(Conditions{}));
}

TEST_F(ConditionsDialog, GivenTheValuesSetWeShouldSoundTheNextPlayUnderThem) {
  fake::answerForm(setting({{"&Noise", 20}, {"Fading &depth", 10}}));
  fake::menuAt(500, "COND");
  fake::clickAt(1000, "Radio3");  // AUTO, so that the play needs no box
  fake::menuAt(1500, "LRDM");
  fake::clickAt(2000, "Button1");
  fake::closeMainWindowAt(20000);
  Conditions atStart;
  setSoundObserver([&atStart](const SoundCall& call) {
    if (call.kind == SoundCall::Start) atStart = playConditions();
  });
  EXPECT_EQ(runProgram(), 0);
  setSoundObserver({});
  Conditions expected;
  expected.noise = true;
  expected.snrDb = 20;
  expected.qsbDepthDb = 10;
  EXPECT_EQ(atStart, expected);
}

TEST_F(ConditionsDialog, GivenTheTextShownAfterThePlayWeShouldHoldItWithABoxThatAsksOrTheManualModesStopSign) {
  // "S&how the text" after the play; a sentence in AUTO, then in MANUAL,
  // whose own box after the play is the one that holds the text then.
  for (const char* advance : {"Radio3", "Radio4"}) {
    resetForTests();
    fake::answerForm(setting({{"S&how the text", 1}}));
    fake::answerMessageBox(platform::ansOk);
    fake::menuAt(500, "COND");
    fake::clickAt(1000, advance);
    fake::menuAt(1500, "LTXT");
    fake::clickAt(2000, "Button1");
    fake::closeMainWindowAt(300000);  // long after the longest sentence
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(fake::logLines("msgbox"),
              std::vector<std::string>{std::string("msgbox PAUSE|Are you ready？|0|") +
                                       (advance == std::string("Radio3") ? "1" : "0") + " -> 0"})
        << advance;
  }
}

TEST_F(ConditionsDialog, GivenAFileThatCannotBeReplacedWeShouldSayWhyAndKeepTheValuesInForce) {
  fake::answerForm([](const platform::FormRequest& r) {
    fake::makeReplaceFail(true);
    return setting({{"Other stat&ions", 3}})(r);
  });
  fake::answerMessageBox(platform::ansOk);
  fake::menuAt(500, "COND");
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(conditions.qrmStations, 3);
  EXPECT_EQ(file("cond.ini"), "(none)");
  const std::vector<std::string> boxes = fake::logLines("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "msgbox CONDITIONS|cond.ini could not be written (Is a directory): the conditions hold until "
                      "KEYLARK ends.|0|2 -> 0");
}

}  // namespace
}  // namespace kl
