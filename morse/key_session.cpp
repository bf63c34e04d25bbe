// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until listening to the key is written.
#include "morse/key_session.h"

namespace kl {
namespace {
KeyDecoder decoder;
std::string status;
bool running = false;
}  // namespace

void startKeySession(const KeySettings&, int language, int) {
  running = true;
  decoder.reset(language);
}
void stopKeySession() { running = false; }
bool keySessionRunning() { return running; }
void keySessionSendingKey(platform::SendingKey, bool, std::int64_t) {}
void updateKeySession(std::int64_t) {}
const KeyDecoder& keySessionDecoder() { return decoder; }
std::optional<std::int64_t> keySessionRefreshAtUs() { return std::nullopt; }
const std::string& keySessionStatus() { return status; }
void clearKeySession() { decoder.reset(1); }
void resetKeySession() {
  running = false;
  decoder.reset(1);
  status.clear();
}

}  // namespace kl
