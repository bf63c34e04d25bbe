// SPDX-License-Identifier: GPL-3.0-or-later
// The fake sidetone output on the virtual clock: fill k is asked for when the
// clock reaches the stream's start plus k fills, and reaches the speaker the
// format's latency after.
#include "platform/fake/fake_sidetone.h"

#include <map>
#include <utility>

#include "platform/fake/fake_state.h"
#include "seams/sidetone_output.h"

namespace kl::fake {
namespace {

struct SidetoneFake {
  platform::AudioFormat format{48000, 240, 240, false, 0};
  platform::AudioFill fill = nullptr;
  void* user = nullptr;
  std::int64_t startUs = 0;
  std::int64_t pulledEnd = 0;  // where what the fills rendered ends [frames]
  int fills = 0;
  bool lastActive = false;
  bool idlesWhenQuiet = false;  // the real output's rule, when asked
  bool quiet = false;           // the fill said it had nothing to play: none runs until an edge
  bool capture = false;
  std::vector<float> buffer, samples;
  std::map<std::pair<std::int64_t, long>, platform::KeyEdge> edges;  // (when handed, order) -> edge
  long order = 0;
};

SidetoneFake& fakeSidetone() {
  static SidetoneFake s;
  return s;
}

std::int64_t usOfFrame(const SidetoneFake& s, std::int64_t frame) {
  return s.startUs + frame * 1000000 / s.format.sampleRate;
}

// A quiet output woken by an edge handed at `us` fills again at once, its
// frames counting on from where they stopped.
void wakeAt(SidetoneFake& s, std::int64_t us) {
  s.quiet = false;
  s.startUs = us - s.pulledEnd * 1000000 / s.format.sampleRate;
}

void handEdgesDueBy(std::int64_t us) {
  SidetoneFake& s = fakeSidetone();
  while (!s.edges.empty() && s.edges.begin()->first.first <= us) {
    const std::int64_t handedUs = s.edges.begin()->first.first;
    const platform::KeyEdge edge = s.edges.begin()->second;
    s.edges.erase(s.edges.begin());
    platform::handKeyEdge(edge);
    if (s.quiet && s.fill) wakeAt(s, std::max(handedUs, usOfFrame(s, s.pulledEnd)));
  }
}

void runFill() {
  SidetoneFake& s = fakeSidetone();
  const int frames = s.format.bufferFrames;
  handEdgesDueBy(usOfFrame(s, s.pulledEnd));
  s.buffer.assign(static_cast<std::size_t>(frames), 0.0f);
  s.lastActive = s.fill(s.buffer.data(), frames, s.pulledEnd, s.user);
  s.quiet = s.idlesWhenQuiet && !s.lastActive;
  s.pulledEnd += frames;
  ++s.fills;
  if (s.capture) s.samples.insert(s.samples.end(), s.buffer.begin(), s.buffer.end());
}

}  // namespace

void setSidetoneFormat(platform::AudioFormat format) { fakeSidetone().format = format; }
void captureSidetone(bool on) { fakeSidetone().capture = on; }
const std::vector<float>& sidetoneSamples() { return fakeSidetone().samples; }
std::int64_t sidetoneStartUs() { return fakeSidetone().startUs; }
int sidetoneFills() { return fakeSidetone().fills; }
bool sidetoneLastFillActive() { return fakeSidetone().lastActive; }
void sidetoneIdlesWhenQuiet(bool on) { fakeSidetone().idlesWhenQuiet = on; }

void keyEdgeAt(std::int64_t atUs, platform::KeyContact contact, bool down, std::int64_t handedLateUs,
               platform::KeySource source) {
  SidetoneFake& s = fakeSidetone();
  s.edges.emplace(std::make_pair(atUs + handedLateUs, s.order++), platform::KeyEdge{contact, down, atUs, source});
}

bool sidetoneStreaming() { return fakeSidetone().fill != nullptr; }

void sidetoneStep() {
  SidetoneFake& s = fakeSidetone();
  if (!s.fill) return;
  if (s.quiet) {  // time moves on to the next edge, a fill's time at most
    std::int64_t nextUs = state().nowUs + s.format.bufferFrames * std::int64_t{1000000} / s.format.sampleRate;
    if (!s.edges.empty()) nextUs = std::min(nextUs, std::max(state().nowUs, s.edges.begin()->first.first));
    state().nowUs = nextUs;
    handEdgesDueBy(nextUs);
    if (s.quiet) return;
  }
  state().nowUs = std::max(state().nowUs, usOfFrame(s, s.pulledEnd));
  runFill();
}

void sidetoneCatchUp() {
  SidetoneFake& s = fakeSidetone();
  if (s.quiet) handEdgesDueBy(state().nowUs);
  while (s.fill && !s.quiet && usOfFrame(s, s.pulledEnd) <= state().nowUs) runFill();
  handEdgesDueBy(state().nowUs);
}

void runSidetoneUntilUs(std::int64_t us) {
  SidetoneFake& s = fakeSidetone();
  while (s.fill) {
    if (s.quiet ? (s.edges.empty() || s.edges.begin()->first.first > us) : usOfFrame(s, s.pulledEnd) > us) break;
    sidetoneStep();
  }
  state().nowUs = std::max(state().nowUs, us);
  handEdgesDueBy(us);
}

void resetFakeSidetone() { fakeSidetone() = SidetoneFake{}; }

}  // namespace kl::fake

namespace kl::platform {

AudioFormat startSidetoneOutput(AudioFill fill, void* user) {
  fake::SidetoneFake& s = fake::fakeSidetone();
  if (!s.fill) {
    s.fill = fill;
    s.user = user;
    s.startUs = fake::state().nowUs;
    s.pulledEnd = 0;
    s.quiet = false;
    s.samples.clear();
  }
  return s.format;
}

void stopSidetoneOutput() {
  fake::SidetoneFake& s = fake::fakeSidetone();
  s.fill = nullptr;
  s.user = nullptr;
}

bool sidetoneOutputRunning() { return fake::fakeSidetone().fill != nullptr; }

// The fake speaker lags what the fills rendered by the format's latency.
AudioClock sidetoneClock() {
  const fake::SidetoneFake& s = fake::fakeSidetone();
  if (!s.fill || s.pulledEnd == 0 || s.quiet) return {};
  return {true, s.pulledEnd, fake::usOfFrame(s, s.pulledEnd + s.format.latencyFrames), s.format.sampleRate};
}

}  // namespace kl::platform
