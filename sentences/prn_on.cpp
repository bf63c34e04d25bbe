// PRINT OUT: the whole store, with a dated heading, on the printer.
#include "platform/clock.h"
#include "runtime/failure.h"
#include "platform/printing.h"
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

  std::string failure;
  if (platform::printDocument(job, &failure) == platform::PrintResult::Failed)
    fail(errDevice, "printer: " + failure);
}

}  // namespace kl
