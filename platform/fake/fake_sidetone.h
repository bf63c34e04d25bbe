// SPDX-License-Identifier: GPL-3.0-or-later
// The fake sidetone output: the sidetone's real fill run on the virtual
// clock, one fill every bufferFrames, the samples kept when asked, and the
// key's edges handed at virtual times, on time or late.
//
//   given a dit paddle held from 10 ms to 500 ms,
//   fake::keyEdgeAt(10000, KeyContact::Dit, true); fake::keyEdgeAt(500000, KeyContact::Dit, false);
//   fake::runSidetoneUntilUs(800000);
//   we should see  fake::sidetoneSamples() hold the dits
#pragma once

#include <cstdint>
#include <vector>

#include "seams/audio_output.h"
#include "seams/key_input.h"

namespace kl::fake {

// The format the fake sidetone output reports; the default is 48000 Hz,
// 240-frame fills (5 ms) and 240 frames of latency.
void setSidetoneFormat(platform::AudioFormat format);
// When on, every sample the fills rendered is kept, from the stream's start
// (the first sample is frame 0).
void captureSidetone(bool on);
const std::vector<float>& sidetoneSamples();
// When the stream started [us] (frame 0 is rendered then and reaches the
// speaker the latency later), and how many fills it ran.
std::int64_t sidetoneStartUs();
int sidetoneFills();
// What the last fill said: whether the source had something to play.
bool sidetoneLastFillActive();
// When on, as the real output does: once a fill says its source has
// nothing to play, no fill runs (and the clock says nothing) until an edge
// handed by keyEdgeAt wakes the output, which then fills at once, its frames
// counting on from where they stopped. Off by default: a fill every buffer.
void sidetoneIdlesWhenQuiet(bool on);

// An edge of `contact` that happened at `atUs` (its time stamp), handed to
// the key's receiver `handedLateUs` after it, as a busy input thread would:
// at the first fill (or wait's step) at or after that moment.
void keyEdgeAt(std::int64_t atUs, platform::KeyContact contact, bool down, std::int64_t handedLateUs = 0,
               platform::KeySource source = platform::KeySource::Keyboard);
// The clock on to `us` outside any wait of the program, the edges handed and
// the sidetone's fills run as they come due.
void runSidetoneUntilUs(std::int64_t us);

// For the fake's own clock (fake_platform.cpp): whether the sidetone output
// runs; the clock on to its next fill and that fill; every fill and edge due
// by now; back to nothing.
bool sidetoneStreaming();
void sidetoneStep();
void sidetoneCatchUp();
void resetFakeSidetone();

}  // namespace kl::fake
