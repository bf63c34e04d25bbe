// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/fake_sending_keys.h"

#include "platform/fake/fake_platform.h"
#include "seams/window.h"

namespace kl {
namespace {

platform::SendingKeyReceiver receiver = nullptr;

}  // namespace

namespace platform {

void setSendingKeys(SendingKeyReceiver r) { receiver = r; }

}  // namespace platform

namespace fake {

void sendingKeyAt(std::int64_t ms, platform::SendingKey key, bool down, std::int64_t lateMs) {
  at(ms + lateMs, [ms, key, down] {
    // A key the window would type while no lesson takes the keys is no edge.
    if (receiver) receiver(key, down, ms * 1000);
  });
}

bool sendingKeysTaken() { return receiver != nullptr; }

}  // namespace fake
}  // namespace kl
