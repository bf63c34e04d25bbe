// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window's part for the callsign speed test: the best runs,
// the speed reached by day as a chart, and the calls missed most.
#pragma once

#include <QGroupBox>

#include "seams/progress_window.h"

namespace kl::platform::qt {

QGroupBox* makeCallsignPart(QWidget* owner);
void fillCallsignPart(QGroupBox* part, const ProgressCallsigns& view);

}  // namespace kl::platform::qt
