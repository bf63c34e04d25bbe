// SPDX-License-Identifier: GPL-3.0-or-later
// Random letter groups: the text most lessons play, mixed from letters,
// numbers and symbols by the RATIO weights. No window is touched here, so a
// tool without one can build random text too (seed RND with seedRandom for a
// repeatable text).
#pragma once

#include <cstdint>

namespace kl {

// Builds lesson.playText from the mode, settings.language, the three ratios,
// settings.spacing and settings.tempo; in modes 6 and 7 the letters are the
// ones the lesson left in lesson.playText. Mode 9 builds nothing. The first
// form builds for lesson.lessonMode; an interactive lesson passes its own.
// All three weights 0 set the letters weight to 10 first.
void CWMAKE();
void CWMAKE(std::int16_t mode);

}  // namespace kl
