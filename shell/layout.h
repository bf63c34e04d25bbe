// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' layouts and the menu bar, as data.
#pragma once

#include <vector>

#include "seams/window.h"

namespace kl {

const platform::WindowLayout& mainFormLayout();
const platform::WindowLayout& form2Layout();
const std::vector<platform::MenuEntry>& formMenu();

}  // namespace kl
