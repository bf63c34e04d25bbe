// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the air is written: nobody is heard.
#include "morse/air.h"

namespace kl {
namespace {
bool open = false;
AirObserver observer;
void tell(const AirCall& call) {
  if (observer) observer(call);
}
}  // namespace

void airOpen(std::uint64_t) {
  open = true;
  tell({AirCall::Open});
}
void airClose() {
  open = false;
  tell({AirCall::Close});
}
bool airIsOpen() { return open; }
void airSetCaller(int slot, const CallerSetting& setting) { tell({AirCall::SetCaller, slot, setting}); }
void airRemoveCaller(int slot) { tell({AirCall::RemoveCaller, slot}); }
std::optional<std::int64_t> airSend(int slot, const std::string& text, double delayS) {
  tell({AirCall::Send, slot, {}, text, delayS});
  return std::nullopt;
}
bool airSending(int) { return false; }
void airHush(int slot) { tell({AirCall::Hush, slot}); }
void setAirObserver(AirObserver o) { observer = std::move(o); }
void resetAir() {
  open = false;
  observer = {};
}

}  // namespace kl
