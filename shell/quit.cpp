// SPDX-License-Identifier: GPL-3.0-or-later
// QUIT: the thank-you box, the settings written, the end of the program.
#include "lessons/total_lesson.h"
#include "morse/settings.h"
#include "platform/dialogs.h"
#include "record/recorder.h"
#include "runtime/failure.h"
#include "runtime/text.h"
#include "shell/settings_file.h"
#include "shell/shell_handlers.h"
#include "shell/shell_state.h"

namespace kl {

void BUTTON2_ON(platform::WindowId source) {
  const std::string caption = shell.productTitle + "JAPANESE Version";
  // Answers that another program's hold kept from the record wait for the
  // next start; the box says how many, after its own text.
  const std::string kept = keptAnswersNote(keepUnwrittenAnswers());
  platform::messageBox(source, caption, kept.empty() ? shell.quitText : shell.quitText + "\r\r" + cp932FromUtf8(kept),
                       0, 4);
  std::string reason;
  if (!writeSettingsFile(userTempo(), settings.toneNote, &reason)) {
    // The settings are not lost silently: the user hears why, and can QUIT
    // again once the folder is writable, or close the window.
    platform::messageBox(source, caption,
                         sj("The speed and tone could not be saved in ") + settingsFileName + ":\r" + reason +
                             "\r\r" + sj("KEYLARK goes on running."),
                         0, 2);
    return;
  }
  endProgram(0);
}

}  // namespace kl
