// SPDX-License-Identifier: GPL-3.0-or-later
// PRINT OUT: the whole store, with a dated heading, on the printer.
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "runtime/failure.h"
#include "seams/printing.h"
#include "runtime/text.h"
#include "sentences/printout.h"
#include "sentences/sentence_handlers.h"

namespace kl {

void PRN_ON(platform::WindowId) {
  platform::PrintJob job;
  job.documentName = "CWTEXT_dat";
  job.fontFace = sj("ＭＳ ゴシック");
  job.fontPoints = 11;
  job.lines = printoutLines(sentenceStore, platform::localNow());

  std::string failure, file;
  switch (platform::printDocument(job, &failure, &file)) {
    case platform::PrintResult::Failed:
      fail(errDevice, "printer: " + failure);
    case platform::PrintResult::FileFailed:
      // A full disk or a folder that cannot be written is the user's to fix:
      // say so, and the program goes on.
      platform::messageBoxWithPath(platform::WindowId::MainForm, "PRINT OUT", "The printout could not be written to\r",
                                   file, ":\r" + cp932FromUtf8(failure) + "\rA file of that name was kept as it was.",
                                   0, 2);
      return;
    case platform::PrintResult::Printed:
    case platform::PrintResult::Cancelled:
      return;
  }
}

}  // namespace kl
