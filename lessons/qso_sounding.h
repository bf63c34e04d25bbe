// SPDX-License-Identifier: GPL-3.0-or-later
// A QSO sounded whole for head copy, at the speed and effective speed of
// QSO COPY's form, in the code of its language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lessons/qso_settings.h"

namespace kl {

// Sounds `text` (CP932) in `language` (a Japanese QSO's letters and digits
// sound in the international code, its kana in Wabun, each by the code
// table's own row) and returns once its last mark has been heard. Keys typed
// meanwhile are dropped, as nothing is written while a QSO is copied in the
// head; Esc among them silences the sound at once and returns false.
bool soundQso(const std::string& text, int language, const QsoCopySettings& chosen);


}  // namespace kl
