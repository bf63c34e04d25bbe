// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the air is written: nobody is heard.
#include "morse/air.h"

namespace kl {
namespace {
bool open = false;
}

void airOpen(std::uint64_t) { open = true; }
void airClose() { open = false; }
bool airIsOpen() { return open; }
void airSetCaller(int, const CallerSetting&) {}
void airRemoveCaller(int) {}
std::optional<std::int64_t> airSend(int, const std::string&, double) { return std::nullopt; }
bool airSending(int) { return false; }
void airHush(int) {}

}  // namespace kl
