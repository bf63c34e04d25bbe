// SPDX-License-Identifier: GPL-3.0-or-later
// FONTS: the user chooses Text10's font.
#include "seams/dialogs.h"
#include "sentences/sentence_handlers.h"

namespace kl {

using platform::Control;

void FONTS_ON(platform::WindowId) {
  const std::optional<platform::FontSpec> chosen = platform::fontDialog(platform::WindowId::MainForm);
  if (chosen) platform::setFont(Control::Display, *chosen);
}

}  // namespace kl
