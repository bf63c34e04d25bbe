// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window's part for sending: per character its accuracy,
// spread and whether it is sendable; the confusions sent most; the speed
// and the dah:dit ratio by day as a chart.
#pragma once

#include <QGroupBox>

#include "seams/progress_window.h"

namespace kl::platform::qt {

QGroupBox* makeSendingPart(QWidget* owner);
void fillSendingPart(QGroupBox* part, const ProgressSending& view);

}  // namespace kl::platform::qt
