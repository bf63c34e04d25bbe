// SPDX-License-Identifier: GPL-3.0-or-later
// How a played character is shown in the main display.
#pragma once

#include <string>

namespace kl {

// "ｨ" shows as "ヰ" and "ｪ" as "ヱ"; in JAPANESE (language 2) every other
// character but the blank shows in its full-width form (letters, digits and
// marks, katakana, the sound marks). A character without a full-width form,
// or a two-byte one, is shown as it is. CP932 in and out.
std::string shownForm(const std::string& character, int language);

}  // namespace kl
