// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's option handlers on the fake platform: the language commands
// set `language` and nothing else; the check boxes change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "morse/settings.h"
#include "platform/fake/fake_platform.h"
#include "runtime/runtime.h"
#include "shell/check_handlers.h"
#include "shell/language_handlers.h"
#include "shell/layout.h"
#include "shell/reset_for_tests.h"

namespace kl {
namespace {

class OptionHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    resetForTests();
    platform::createMainWindow(mainFormLayout(), formMenu());
    fake::clearLog();
  }
  // Runs every command given so far, as the main loop would.
  static void runCommands() {
    while (runQueuedCommand()) {
    }
  }
};

TEST_F(OptionHandlers, GivenTheLanguageCommandsWeShouldSetLanguageAndNothingElse) {
  const Settings before = settings;
  const struct {
    const char* what;
    std::function<void()> give;
    int language;
  } cases[] = {
      {"LANG. > JAPANESE", [] { fake::menu("JAP"); }, 2},
      {"LANG. > ENGLISH", [] { fake::menu("ENG"); }, 1},
      {"the JAPANESE option button", [] { fake::click("Radio2"); }, 2},
      {"the ENGLISH option button", [] { fake::click("Radio1"); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.give();
    runCommands();
    EXPECT_EQ(settings.language, c.language);
    EXPECT_EQ(settings.tempo, before.tempo);
    EXPECT_EQ(settings.toneNote, before.toneNote);
    EXPECT_EQ(settings.spacingLabel, before.spacingLabel);
    EXPECT_TRUE(fake::log().empty()) << fake::log().front();  // the window is the main loop's to update
  }
}

TEST_F(OptionHandlers, GivenAClickOnACheckBoxWeShouldChangeNoState) {
  settings.language = 2;
  const Settings before = settings;
  for (const char* box : {"Check1", "Check2", "Check3"}) {
    SCOPED_TRACE(box);
    const auto& controls = mainFormLayout().controls;
    const auto entry = std::find_if(controls.begin(), controls.end(),
                                    [box](const platform::ControlLayout& c) { return std::string(c.name) == box; });
    ASSERT_NE(entry, controls.end());
    ASSERT_NE(entry->click.run, nullptr);
    fake::click(box);
    runCommands();
    EXPECT_EQ(settings.language, before.language);
    EXPECT_EQ(settings.tempo, before.tempo);
    EXPECT_EQ(settings.spacing, before.spacing);
    EXPECT_TRUE(fake::log().empty());
  }
}

}  // namespace
}  // namespace kl
