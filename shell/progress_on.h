// SPDX-License-Identifier: GPL-3.0-or-later
// VER > PROGRESS: the progress window over the practice record.
#pragma once

#include "seams/progress_window.h"
#include "seams/window.h"

namespace kl {

// Opens the progress window for the current language over all the record,
// and serves it until it is closed: another language or period, the CSV
// export, and the cram button, which closes it and starts "6:CRAM LESSON"
// with the weakest characters typed in.
void PROGRESS_ON(platform::WindowId source);

// The view of the record for a language and period, with the status line
// `status` (CP932). `cramKeys` gets the characters the cram button types.
platform::ProgressView progressView(int language, int period, const std::string& status, std::string* cramKeys);

}  // namespace kl
