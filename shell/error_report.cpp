#include "shell/error_report.h"

#include "platform/basic.h"
#include "platform/text.h"
#include "platform/window.h"

namespace kl {

std::string errorReportText(int number, int location) {
  return sj("Error occured！No click! Just hit any key and send me the numbers as follows= ERR=") + numberText(number) +
         " ERL=" + numberText(location);
}

void ERRORREPORT(const RunError& failure) {
  for (int i = 0; i < 3; ++i) platform::beep();
  platform::setText("Text10", errorReportText(failure.number, failure.location));
}

}  // namespace kl
