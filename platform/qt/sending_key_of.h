// SPDX-License-Identifier: GPL-3.0-or-later
// Which of the window's keys and buttons can be a key's contact: Space,
// the two Ctrl keys told apart, "[" and "]", the left and right buttons.
#pragma once

#include <Qt>
#include <optional>

#include "seams/key_input.h"

class QKeyEvent;

namespace kl::platform::qt {

std::optional<SendingKey> sendingKeyOf(const QKeyEvent& event);
std::optional<SendingKey> sendingKeyOf(Qt::MouseButton button);

}  // namespace kl::platform::qt
