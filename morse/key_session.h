// SPDX-License-Identifier: GPL-3.0-or-later
// Listening to the key, on the program thread: the input the settings name
// opened, the sidetone started with their keyer, and what is keyed decoded.
// The KEY dialog's try area and the sending lessons both listen through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "morse/key_decoder.h"
#include "morse/key_settings.h"
#include "seams/key_dialog.h"

namespace kl {

// Opens what `settings` ask for in `language` (1 ENGLISH, 2 JAPANESE) at the
// tone `toneNote`; an input that cannot be opened is said in status() and
// the window's keys still key. A second call changes to the new settings.
void startKeySession(const KeySettings& settings, int language, int toneNote);
void stopKeySession();
bool keySessionRunning();

// A key or button of the window moved (the sending area): handed to the
// sidetone as the contact the settings make it, or ignored.
void keySessionSendingKey(platform::SendingKey key, bool down, std::int64_t atUs);

// Takes what the sidetone and the inputs have given since the last call into
// the decoder, and lets it close a character at `nowUs`.
void updateKeySession(std::int64_t nowUs);
const KeyDecoder& keySessionDecoder();
// When updateKeySession should next run even if nothing is keyed [us].
std::optional<std::int64_t> keySessionRefreshAtUs();
// The input's news, "" none.
const std::string& keySessionStatus();
void clearKeySession();

// For tests: nothing running, nothing decoded.
void resetKeySession();

}  // namespace kl
