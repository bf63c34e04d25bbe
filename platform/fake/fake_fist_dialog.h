// SPDX-License-Identifier: GPL-3.0-or-later
// The fist report's window on the fake platform: scripted answers, and
// every request kept.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "seams/fist_dialog.h"

namespace kl::fake {

void answerFistDialog(platform::FistDialogAnswer answer);
void answerSaveFile(std::optional<std::string> path);  // nullopt for Cancel
const std::vector<platform::FistDialogRequest>& fistRequests();
void resetFistDialog();

}  // namespace kl::fake
