// SPDX-License-Identifier: GPL-3.0-or-later
// The fist report's own window: the figures as text (a screen reader reads
// them), the keying graph drawn under them, and the buttons that save the
// graph as a picture and the figures as a table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "seams/window.h"

namespace kl::platform {

// The keying graph: the ideal marks of what was meant above the marks as
// keyed, on one time line [units from the first key-down], each decoded
// character named under its first mark.
struct KeyingGraphView {
  struct Mark {
    double fromUnits = 0, toUnits = 0;
  };
  std::vector<Mark> ideal, sent;
  struct Label {
    double atUnits = 0;
    std::string text;  // CP932
  };
  std::vector<Label> labels;
  double lengthUnits = 0;
};

struct FistDialogRequest {
  std::string title;   // CP932
  std::string report;  // CP932, a CR (13) a line break
  KeyingGraphView graph;
};

enum class FistDialogAnswer { Close, SaveGraph, SaveFigures };

// Shows the report until Close, Esc, the close box, or one of the save
// buttons (the dialog then closes and says which).
FistDialogAnswer fistDialog(WindowId owner, const FistDialogRequest& request);

// The graph drawn as a PNG picture `width` pixels wide (its height its own),
// as bytes to be written like any file KEYLARK writes.
std::string keyingGraphPng(const KeyingGraphView& graph, int width);

// Where to save: the chosen path (native bytes), or nothing on Cancel. The
// dialog asks before replacing a file. `typeName` "PNG picture", `suffix` "png".
std::optional<std::string> saveFileDialog(WindowId owner, const std::string& title, const std::string& typeName,
                                          const std::string& suffix, const std::string& suggestedName);

}  // namespace kl::platform
