// SPDX-License-Identifier: GPL-3.0-or-later
// Modal dialogs. All texts are CP932; a CR (13) inside a message box text is
// a line break.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "seams/window.h"

namespace kl::platform {

// Button sets: 0 OK, 1 OK Cancel, 2 Abort Retry Ignore, 3 Yes No Cancel,
// 4 Yes No, 5 Retry Cancel. Icons: 0 stop, 1 question, 2 exclamation,
// 3 information, 4 none.
// Answers: 0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No.
enum Answer { ansOk = 0, ansCancel = 1, ansAbort = 2, ansRetry = 3, ansIgnore = 4, ansYes = 5, ansNo = 6 };

int messageBox(WindowId owner, const std::string& caption, const std::string& text, int buttons, int icon);

// The same box with a name of the file system (native bytes) between two
// CP932 texts. The name is shown as the file system names it, whatever its
// characters (see shownFileName), which CP932 could not always hold.
int messageBoxWithPath(WindowId owner, const std::string& caption, const std::string& before, const std::string& path,
                       const std::string& after, int buttons, int icon);

// The typed text (at most 64 characters), or the single character ESC (27)
// on Cancel.
std::string inputBox(WindowId owner, const std::string& caption, const std::string& prompt,
                     const std::string& defaultText);

struct OpenFileRequest {
  std::string title;          // "Open file"
  std::string initialName;    // "*.DAT"
  std::string typeDescription;// "text (*.DAT) "
  std::string typePattern;    // "*.DAT"
  bool mustExist = true;
};
// The chosen path (native bytes), or nothing on Cancel. Never changes the
// program's working folder.
std::optional<std::string> openFileDialog(WindowId owner, const OpenFileRequest& request);

// Font choice: starts empty (the dialog offers the system font); offers
// underline and strikeout, no colour. Nothing on Cancel.
std::optional<FontSpec> fontDialog(WindowId owner);

// A form of settings, each a whole number: a number in a range, or one of
// a few choices. The core owns what the fields mean; the dialog only shows
// them, one under the other with its caption, in the order given (the Tab
// order), then OK and Cancel (Enter is OK, Esc Cancel). All texts CP932.
struct FormField {
  enum Kind { Number, Choice } kind = Number;
  std::string caption;      // "&" marks the mnemonic; also the name a screen reader says
  std::string description;  // what a screen reader adds to the name
  int value = 0;            // Number: the value; Choice: the index of the choice
  int lowest = 0, highest = 0;  // Number: the range
  std::string lowestText;   // Number: shown instead of the lowest value ("off"); "" shows the number
  std::string unit;         // Number: shown after the number (" dB")
  std::vector<std::string> choices;  // Choice: the choices' texts
};
struct FormRequest {
  std::string title;
  std::string help;  // shown under the fields; a CR (13) is a line break
  std::vector<FormField> fields;
};
// The fields' values in their order on OK (each within its range), or
// nothing on Cancel, Esc or the close box.
std::optional<std::vector<int>> formDialog(WindowId owner, const FormRequest& request);

}  // namespace kl::platform
