// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window's part for PILEUP: the best runs, the rate by day as a
// chart, and the calls busted most.
#pragma once

#include <QGroupBox>

#include "seams/progress_window.h"

namespace kl::platform::qt {

QGroupBox* makePileupPart(QWidget* owner);
void fillPileupPart(QGroupBox* part, const ProgressPileup& view);

}  // namespace kl::platform::qt
