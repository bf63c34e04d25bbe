// SPDX-License-Identifier: GPL-3.0-or-later
// The RATIO menu: LEX0_ON .. LEX10_ON, NUX0_ON .. NUX10_ON and SYX0_ON ..
// SYX10_ON, each setting one weight of the random groups and nothing else.
// The menu table names each instance with its item.
#pragma once

#include <cstdint>

#include "lessons/lesson_state.h"
#include "seams/window.h"

namespace kl {

template <std::int16_t LessonState::*Weight, std::int16_t Value>
void setWeight(platform::WindowId) {
  lesson.*Weight = Value;
}

}  // namespace kl
