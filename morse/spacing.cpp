// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/spacing.h"

#include "morse/settings.h"
#include "runtime/basic.h"

namespace kl {
namespace {

constexpr float kRandomSpacing = 10;

void choose(float spacing, platform::WindowId source) {
  settings.spacing = spacing;
  SPC_ON(source);
}

}  // namespace

void SP0_ON(platform::WindowId source) { choose(0, source); }
void SP1_ON(platform::WindowId source) { choose(1, source); }
void SP2_ON(platform::WindowId source) { choose(2, source); }
void SP3_ON(platform::WindowId source) { choose(3, source); }
void SP4_ON(platform::WindowId source) { choose(4, source); }
void SP5_ON(platform::WindowId source) { choose(5, source); }
void SP6_ON(platform::WindowId source) { choose(6, source); }
void SP7_ON(platform::WindowId source) { choose(7, source); }
void SP8_ON(platform::WindowId source) { choose(8, source); }
void SP9_ON(platform::WindowId source) { choose(9, source); }
void SP10_ON(platform::WindowId source) { choose(kRandomSpacing, source); }

void SPC_ON(platform::WindowId) {
  settings.spacingLabel = settings.spacing == kRandomSpacing ? std::string("RANDOM") : numberText(settings.spacing);
}

}  // namespace kl
