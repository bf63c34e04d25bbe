// SPDX-License-Identifier: GPL-3.0-or-later
// VER > HELP, the help window's close button, and VER > about.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "seams/window.h"

namespace kl {

inline constexpr const char* helpDocumentName = "KLK.DOC";

// Opens the help window with the help document, or closes it when it is open.
// A missing document leaves the window open and empty.
void HLP_ON(platform::WindowId source);
// The help window's "閉じる" button.
void BUTTON10_ON(platform::WindowId source);
// The about box.
void CW_ON(platform::WindowId source);

// The help document's lines: CR LF, a lone CR or a lone LF ends a line, NUL
// bytes are dropped; a last line without a line end counts.
std::vector<std::string> helpLines(std::string_view bytes);

}  // namespace kl
