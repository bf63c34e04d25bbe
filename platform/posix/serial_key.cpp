// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the serial-port key is written.
#include "seams/key_input.h"

namespace kl::platform {

std::vector<std::string> serialKeyPorts() { return {}; }
bool openSerialKey(const SerialKeyInput&, std::string& why) {
  why = "serial keys are not there yet";
  return false;
}
void closeSerialKey() {}

}  // namespace kl::platform
