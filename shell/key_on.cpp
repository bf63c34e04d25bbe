// SPDX-License-Identifier: GPL-3.0-or-later
// The key's dialog: one field per row of the key's settings, and the try area.
#include "shell/key_on.h"

#include "morse/key_fields.h"
#include "morse/key_session.h"
#include "seams/key_dialog.h"
#include "shell/key_file.h"
#include "shell/key_try.h"
#include "shell/setting_form.h"

namespace kl {
namespace {

constexpr const char* kHelp =
    "Key in the try area below to hear the sidetone and see what is read, with the input and keyer above.\r"
    "A word per minute is 5 letters per minute: 100 letters/min is 20 WPM.\r"
    "OK keeps the values in key.ini.";

// Listening ends with the dialog, however it ends (the window closed while
// it was open included).
struct TryStops {
  ~TryStops() {
    if (keySessionRunning()) stopKeySession();
  }
};

}  // namespace

platform::FormRequest keyRequest(const KeySettings& current) {
  platform::FormRequest request{"KEY", kHelp, {}};
  for (const KeyField& setting : keyFields()) request.fields.push_back(formFieldOf(setting, current));
  return request;
}

KeySettings keySettingsOfAnswer(const KeySettings& current, const platform::FormRequest& request,
                                const std::vector<int>& values) {
  return settingsOfAnswer(keyFields(), current, request, values);
}

void KEY_ON(platform::WindowId) {
  const platform::FormRequest request = keyRequest(keySettings);
  KeyTryContext context{&request, keySettings};
  std::optional<std::vector<int>> values;
  {
    const TryStops stops;
    startKeyTry(keySettings);
    values = platform::keyDialog(platform::WindowId::MainForm, request, keyTryArea(context));
  }
  if (!values) return;
  keySettings = keySettingsOfAnswer(keySettings, request, *values);
  std::string reason;
  if (!writeKeyFile(keySettings, &reason))
    platform::messageBox(platform::WindowId::MainForm, "KEY",
                         std::string(keyFileName) + " could not be written (" + reason +
                             "): the key's settings hold until KEYLARK ends.",
                         0, 2);
}

}  // namespace kl
