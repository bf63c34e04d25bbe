// SPDX-License-Identifier: GPL-3.0-or-later
// The learner's own transmissions in PILEUP (CQ, a call and the exchange,
// AGN?, TU): each queued whole on the sound service at the learner's speed,
// in the international code, so that the callers' answers can be timed from
// its end. What the learner sends is not shown as heard: they know it.
#pragma once

#include <string>
#include <vector>

#include "morse/voice_note.h"

namespace kl {

// The notes of `text` (ASCII; a blank a word space) at `tempo`, spaced by
// the play's conditions, as sendOwn queues them.
std::vector<VoiceNote> notesOfTransmission(const std::string& text, int tempo);
// Queues `text` after whatever still sounds and starts it; returns at once.
// The sound service is open, at the learner's accent.
void sendOwn(const std::string& text, int tempo);

}  // namespace kl
