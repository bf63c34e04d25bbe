// Placeholder dialogs until the window layer lands.
#include <QMessageBox>

#include "platform/dialogs.h"
#include "platform/qt/qt_internal.h"

namespace kl::platform {

int messageBox(WindowId, const std::string& caption, const std::string& text, int, int) {
  QMessageBox::information(nullptr, qt::fromCp932(caption), qt::fromCp932(text));
  return ansOk;
}

std::string inputBox(WindowId, const std::string&, const std::string&, const std::string&) { return "\x1b"; }

}  // namespace kl::platform
