// SPDX-License-Identifier: GPL-3.0-or-later
// The sidetone: the key's edges handed from any thread, taken by the fill of
// the sidetone output, run through the keyer on the output's own frames and
// rendered as a keyed sine; the marks that end handed back to the program.
//
// The fill never waits for another thread: it takes what the inputs handed
// with a try_lock, and what it cannot take now it takes in the next fill.
// The keyer runs half an edge ahead of the fill, so that the rising edge of
// a key-down taken at a fill starts on the fill's very first frame and is
// centred half an edge later; every edge is shifted alike, so marks and gaps
// keep their lengths.
#include "morse/sidetone.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>

#include "morse/synth.h"
#include "runtime/audio_mutex.h"
#include "runtime/key_edge.h"
#include "seams/clock.h"
#include "seams/event_loop.h"
#include "seams/key_input.h"
#include "seams/sidetone_output.h"

namespace kl {
namespace {

constexpr double kFullLevel = 0.5;     // a mark's peak at volume 255, as the synthesizer's marks
// Edges between two fills; in a flood the oldest are dropped, so the last state stands.
constexpr int kEdgeCapacity = 512;
constexpr int kMarkCapacity = 256;     // ended marks the program thread has not taken yet
constexpr int kSoundingCapacity = 64;  // marks whose sound still reaches a fill
// Edges taken together keep their own spacing (a burst handed late), but
// none is placed further ahead of the keyer than this [s].
constexpr double kLongestBurstSeconds = 0.25;
constexpr double kOpen = std::numeric_limits<double>::infinity();

// A mark as the fill hands it back: on the straight keyer in the edges' own
// times, otherwise in the output's frames, turned into times by the program
// thread through the output's clock; while that is not known (an output
// gone idle after the mark) by the fill's own time and the latency the
// output said at its start.
struct RawMark {
  bool inFrames = false;
  double downFrame = 0, upFrame = 0;       // [frames]
  std::int64_t downUs = 0, upUs = 0;       // [us]
  bool automatic = false;
  std::int64_t anchorFrame = 0, anchorUs = 0;  // a frame of the fill that made it, and when it is heard
  int sampleRate = 0;                      // [Hz]
};

// What the program thread and the inputs' threads share with the fill.
struct Shared {
  AudioMutex mutex;
  std::array<platform::KeyEdge, kEdgeCapacity> edges{};  // a ring
  int edgeFirst = 0, edgeCount = 0;
  SidetoneSetup setup{};
  unsigned setupGeneration = 0;
  std::array<RawMark, kMarkCapacity> marks{};
  int markCount = 0;
  // Without the lock:
  std::atomic<int> sampleRate{0};     // 0 until the output has said its format
  std::atomic<int> latencyFrames{0};  // what the output said it holds ahead of the speaker [frames]
  std::atomic<unsigned> session{0};   // a new start: the fill begins afresh
  std::atomic<bool> keyDown{false};
  std::atomic<bool> downInFrames{false};
  std::atomic<double> downFrame{0};
  std::atomic<std::int64_t> downUs{0};
  std::atomic<std::int64_t> anchorFrame{0}, anchorUs{0};
};

Shared& shared() {
  static Shared s;
  return s;
}

struct PendingEdge {
  platform::KeyEdge edge;
  std::int64_t frame = 0;  // where the keyer takes it [frames]
};

// A mark whose sound still reaches the fills [frames].
struct Sounding {
  double down = 0, up = kOpen;
  double amplitude = 0;
};

// The fill's own state, touched only by the output's thread (and by a start
// while no fill runs).
struct FillState {
  bool started = false;
  unsigned session = 0;
  unsigned generation = 0;
  int sampleRate = 0;                   // [Hz]
  double rampWidth = 0;                 // [frames]
  std::int64_t halfRamp = 0;            // how far the keyer runs ahead of the fill [frames]
  std::int64_t keyerAt = 0;             // the frame the keyer has been run to
  SidetoneSetup setup{};
  bool setupOwed = false;               // a new setup waits for the next edge
  SidetoneSetup owedSetup{};
  Keyer keyer;
  std::array<platform::KeyEdge, kEdgeCapacity> take{};  // the edges of one take
  std::array<PendingEdge, kEdgeCapacity> pending{};
  int pendingFirst = 0, pendingCount = 0;
  std::uint8_t held = 0;                // the contacts held, one bit each
  std::int64_t straightDownUs = 0;      // the straight keyer's mark began [us]
  bool keyedDown = false;
  double keyedDownFrame = 0;
  bool keyedAutomatic = false;
  std::array<Sounding, kSoundingCapacity> sounding{};
  int soundingCount = 0;
  double phase = 0;                     // [cycles, 0..1)
  double cyclesPerFrame = 0;
  double amplitude = 0;
  std::vector<KeyedEdge> keyed;
  std::array<RawMark, kMarkCapacity> unhanded{};
  int unhandedCount = 0;
  std::int64_t fillFrame = 0;           // the fill's first frame, and when it ran
  std::int64_t fillUs = 0;
};

FillState& fillState() {
  static FillState f;
  return f;
}

bool running = false;

std::uint8_t bitOf(platform::KeyContact c) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(c)); }

void takeTone(FillState& f, const SidetoneSetup& setup) {
  f.setup = setup;
  const int note = std::clamp(setup.toneNote, 1, highestNote(f.sampleRate));
  f.cyclesPerFrame = noteHz(note) / f.sampleRate;
  f.amplitude = kFullLevel * std::clamp(setup.volume, 0, 255) / 255.0;
}

// The fastest keyer whose unit is no shorter than an edge [letters/min].
constexpr int kFastestLettersPerMinute = static_cast<int>(6 / kRampSeconds);

void resetKeyer(FillState& f) {
  const int lettersPerMinute = std::clamp(f.setup.lettersPerMinute, 1, kFastestLettersPerMinute);
  f.keyer.reset(f.setup.keyer, KeyerTiming{f.sampleRate, lettersPerMinute, f.setup.weight});
  f.keyer.run(f.keyerAt, f.keyed);
}

void begin(FillState& f, int sampleRate, std::int64_t framePosition, unsigned session) {
  std::vector<KeyedEdge> keyed = std::move(f.keyed);
  Keyer keyer = std::move(f.keyer);
  f = FillState{};
  f.keyed = std::move(keyed);
  f.keyed.clear();
  if (f.keyed.capacity() < 64) f.keyed.reserve(64);
  f.keyer = std::move(keyer);
  f.started = true;
  f.session = session;
  f.sampleRate = sampleRate;
  f.rampWidth = rampFrames(sampleRate);
  f.halfRamp = static_cast<std::int64_t>(std::ceil(f.rampWidth / 2));
  f.keyerAt = framePosition + f.halfRamp;
  f.generation = ~0u;  // the setup is taken with the first edges
  resetKeyer(f);
}

RawMark straightMark(std::int64_t downUs, std::int64_t upUs) {
  RawMark mark;
  mark.downUs = downUs;
  mark.upUs = upUs;
  return mark;
}

void keepMark(FillState& f, const RawMark& mark) {
  if (f.unhandedCount < kMarkCapacity) f.unhanded[static_cast<size_t>(f.unhandedCount++)] = mark;
}

void keyedEdge(FillState& f, const KeyedEdge& e) {
  if (e.down) {
    if (f.soundingCount == kSoundingCapacity) {
      std::move(f.sounding.begin() + 1, f.sounding.end(), f.sounding.begin());
      --f.soundingCount;
    }
    f.sounding[static_cast<size_t>(f.soundingCount++)] = Sounding{e.frame, kOpen, f.amplitude};
    f.keyedDown = true;
    f.keyedDownFrame = e.frame;
    f.keyedAutomatic = e.automatic;
    return;
  }
  if (f.soundingCount > 0) f.sounding[static_cast<size_t>(f.soundingCount - 1)].up = e.frame;
  if (!f.keyedDown) return;
  f.keyedDown = false;
  if (f.setup.keyer == KeyerKind::Straight) return;  // its marks are the edges' own
  RawMark mark;
  mark.inFrames = true;
  mark.downFrame = f.keyedDownFrame;
  mark.upFrame = e.frame;
  mark.automatic = f.keyedAutomatic;
  mark.anchorFrame = f.fillFrame;
  mark.anchorUs = f.fillUs + shared().latencyFrames.load() * std::int64_t{1000000} / f.sampleRate;
  mark.sampleRate = f.sampleRate;
  keepMark(f, mark);
}

void runKeyerTo(FillState& f, std::int64_t frame) {
  f.keyed.clear();
  f.keyer.run(frame, f.keyed);
  for (const KeyedEdge& e : f.keyed) keyedEdge(f, e);
  f.keyerAt = std::max(f.keyerAt, frame);
}

// A new setup, from this edge on: a mark sounding is ended here, the keyer
// starts afresh with the contacts still held.
void applyOwedSetup(FillState& f, const PendingEdge& p) {
  f.setupOwed = false;
  if (f.keyer.keyDown()) keyedEdge(f, KeyedEdge{false, static_cast<double>(p.frame), true});
  const bool wasStraight = f.setup.keyer == KeyerKind::Straight;
  const bool isStraight = f.owedSetup.keyer == KeyerKind::Straight;
  if (wasStraight && !isStraight && f.held != 0) keepMark(f, straightMark(f.straightDownUs, p.edge.atUs));
  if (!wasStraight && isStraight && f.held != 0) f.straightDownUs = p.edge.atUs;
  takeTone(f, f.owedSetup);
  resetKeyer(f);
  for (auto c : {platform::KeyContact::Straight, platform::KeyContact::Dit, platform::KeyContact::Dah})
    if (f.held & bitOf(c)) f.keyer.contact(c, true, p.frame);
}

void applyEdge(FillState& f, const PendingEdge& p) {
  if (f.setupOwed) applyOwedSetup(f, p);
  const std::uint8_t before = f.held;
  f.held = p.edge.down ? (f.held | bitOf(p.edge.contact)) : (f.held & ~bitOf(p.edge.contact));
  if (f.setup.keyer == KeyerKind::Straight) {
    if (before == 0 && f.held != 0) f.straightDownUs = p.edge.atUs;
    if (before != 0 && f.held == 0) keepMark(f, straightMark(f.straightDownUs, p.edge.atUs));
  }
  f.keyer.contact(p.edge.contact, p.edge.down, p.frame);
}

// The edges of one take, in the order they were handed (each input hands
// its own in order): the first is placed where the keyer is (the least
// latency), the others of the same take (a burst, handed late) as far after
// it as they happened, so that a tap handed whole is heard whole; never
// before the edge before them, nor further ahead than a burst may reach.
void queueTake(FillState& f, const platform::KeyEdge* edges, int count) {
  if (count == 0) return;
  const double longest = kLongestBurstSeconds * f.sampleRate;  // [frames]
  std::int64_t first = f.keyerAt;
  if (f.pendingCount > 0) {
    const int last = (f.pendingFirst + f.pendingCount - 1) % kEdgeCapacity;
    first = std::max(first, f.pending[static_cast<size_t>(last)].frame);
  }
  const std::int64_t latest = f.keyerAt + static_cast<std::int64_t>(longest);
  std::int64_t previous = first;
  for (int i = 0; i < count; ++i) {
    const double apart =
        std::clamp(static_cast<double>(edges[i].atUs - edges[0].atUs) * f.sampleRate / 1e6, 0.0, longest);
    const std::int64_t frame =
        std::clamp<std::int64_t>(first + std::llround(apart), previous, std::max(latest, previous));
    previous = frame;
    if (f.pendingCount == kEdgeCapacity) {  // a flood: the oldest goes
      f.pendingFirst = (f.pendingFirst + 1) % kEdgeCapacity;
      --f.pendingCount;
    }
    f.pending[static_cast<size_t>((f.pendingFirst + f.pendingCount++) % kEdgeCapacity)] = PendingEdge{edges[i], frame};
  }
}

// False when another thread held the store: what it holds waits for the next fill.
bool takeShared(FillState& f) {
  Shared& s = shared();
  if (!s.mutex.try_lock()) return false;
  if (s.setupGeneration != f.generation) {
    const bool first = f.generation == ~0u;
    f.generation = s.setupGeneration;
    if (first) {
      takeTone(f, s.setup);
      resetKeyer(f);
    } else {
      f.owedSetup = s.setup;
      f.setupOwed = true;
    }
  }
  const int taken = s.edgeCount;
  for (int i = 0; i < taken; ++i)
    f.take[static_cast<size_t>(i)] = s.edges[static_cast<size_t>((s.edgeFirst + i) % kEdgeCapacity)];
  s.edgeFirst = s.edgeCount = 0;
  s.mutex.unlock();
  queueTake(f, f.take.data(), taken);
  return true;
}

void handMarks(FillState& f) {
  if (f.unhandedCount == 0) return;
  Shared& s = shared();
  if (!s.mutex.try_lock()) return;
  const int room = kMarkCapacity - s.markCount;
  const int handed = std::min(room, f.unhandedCount);
  std::copy_n(f.unhanded.begin(), handed, s.marks.begin() + s.markCount);
  s.markCount += handed;
  f.unhandedCount = 0;  // what found no room is lost: the program has not looked for a long time
  s.mutex.unlock();
  platform::postWake();
}

void render(FillState& f, float* out, int frames, std::int64_t framePosition) {
  const double half = f.rampWidth / 2;
  const double start = static_cast<double>(framePosition);
  int kept = 0;
  for (int k = 0; k < f.soundingCount; ++k)
    if (f.sounding[static_cast<size_t>(k)].up + half > start)
      f.sounding[static_cast<size_t>(kept++)] = f.sounding[static_cast<size_t>(k)];
  f.soundingCount = kept;
  if (kept == 0 || f.sounding[0].down - half >= start + frames) {
    std::fill(out, out + frames, 0.0f);
    f.phase += f.cyclesPerFrame * frames;
    f.phase -= std::floor(f.phase);
    return;
  }
  for (int i = 0; i < frames; ++i) {
    const double t = start + i;
    double level = 0;
    for (int k = 0; k < f.soundingCount; ++k) {
      const Sounding& m = f.sounding[static_cast<size_t>(k)];
      level += m.amplitude * keyedLevel(t, m.down, m.up, f.rampWidth);
    }
    out[i] = level == 0 ? 0.0f : static_cast<float>(level * std::sin(2 * std::numbers::pi * f.phase));
    f.phase += f.cyclesPerFrame;
    f.phase -= std::floor(f.phase);
  }
}

void publishState(const FillState& f) {
  Shared& s = shared();
  const bool straight = f.setup.keyer == KeyerKind::Straight;
  s.downInFrames.store(!straight);
  if (straight) s.downUs.store(f.straightDownUs);
  else s.downFrame.store(f.keyedDownFrame);
  s.anchorFrame.store(f.fillFrame);
  s.anchorUs.store(f.fillUs + s.latencyFrames.load() * std::int64_t{1000000} / f.sampleRate);
  s.keyDown.store(straight ? f.held != 0 : f.keyedDown);
}

bool sidetoneFill(float* out, int frames, std::int64_t framePosition, void*) {
  FillState& f = fillState();
  const int sampleRate = shared().sampleRate.load();
  if (sampleRate <= 0) {  // the output has not said its rate yet
    std::fill(out, out + frames, 0.0f);
    return true;
  }
  const unsigned session = shared().session.load();
  if (!f.started || f.session != session || f.sampleRate != sampleRate || framePosition + f.halfRamp < f.keyerAt)
    begin(f, sampleRate, framePosition, session);
  f.fillFrame = framePosition;
  f.fillUs = platform::monotonicUs();  // when this fill's first frame is made; it is heard a latency later
  const std::int64_t runEnd = framePosition + frames + f.halfRamp;
  runKeyerTo(f, framePosition + f.halfRamp);
  const bool taken = takeShared(f);
  while (f.pendingCount > 0 && f.pending[static_cast<size_t>(f.pendingFirst)].frame < runEnd) {
    const PendingEdge p = f.pending[static_cast<size_t>(f.pendingFirst)];
    f.pendingFirst = (f.pendingFirst + 1) % kEdgeCapacity;
    --f.pendingCount;
    runKeyerTo(f, p.frame);
    applyEdge(f, p);
  }
  runKeyerTo(f, runEnd);
  render(f, out, frames, framePosition);
  handMarks(f);
  publishState(f);
  // Something to play while a contact is held, an element or its gap runs,
  // a tone still falls, an edge waits (also one this fill could not take),
  // or a mark is still to be handed.
  return !(taken && f.keyer.idle() && f.soundingCount == 0 && f.pendingCount == 0 && f.unhandedCount == 0);
}

void receiveEdge(const platform::KeyEdge& edge, void*) {
  Shared& s = shared();
  std::lock_guard<AudioMutex> lock(s.mutex);
  if (s.edgeCount == kEdgeCapacity) {  // a flood: the oldest goes
    s.edgeFirst = (s.edgeFirst + 1) % kEdgeCapacity;
    --s.edgeCount;
  }
  s.edges[static_cast<size_t>((s.edgeFirst + s.edgeCount++) % kEdgeCapacity)] = edge;
}

std::int64_t usOf(double frame, const platform::AudioClock& clock, std::int64_t anchorFrame, std::int64_t anchorUs,
                  int sampleRate) {
  if (clock.known && clock.sampleRate > 0)
    return clock.monotonicUs + std::llround((frame - static_cast<double>(clock.frame)) * 1e6 / clock.sampleRate);
  if (sampleRate <= 0) return anchorUs;
  return anchorUs + std::llround((frame - static_cast<double>(anchorFrame)) * 1e6 / sampleRate);
}

}  // namespace

void startSidetone(const SidetoneSetup& setup) {
  Shared& s = shared();
  {
    std::lock_guard<AudioMutex> lock(s.mutex);
    s.setup = setup;
    ++s.setupGeneration;
    if (!running) {
      s.edgeFirst = s.edgeCount = 0;
      s.markCount = 0;
    }
  }
  if (running) return;
  running = true;
  s.sampleRate.store(0);
  s.session.fetch_add(1);
  s.keyDown.store(false);
  platform::setKeyEdgeReceiver(&receiveEdge, nullptr);
  const platform::AudioFormat format = platform::startSidetoneOutput(&sidetoneFill, nullptr);
  s.latencyFrames.store(std::max(format.latencyFrames, 0));
  s.sampleRate.store(format.sampleRate > 0 ? format.sampleRate : 48000);
}

void stopSidetone() {
  if (!running) return;
  platform::setKeyEdgeReceiver(nullptr, nullptr);
  platform::stopSidetoneOutput();
  running = false;
  shared().keyDown.store(false);
}

bool sidetoneRunning() { return running; }

std::vector<KeyedMark> takeKeyedMarks() {
  Shared& s = shared();
  std::array<RawMark, kMarkCapacity> raw;
  int count = 0;
  {
    std::lock_guard<AudioMutex> lock(s.mutex);
    count = s.markCount;
    std::copy_n(s.marks.begin(), count, raw.begin());
    s.markCount = 0;
  }
  std::vector<KeyedMark> marks;
  if (count == 0) return marks;
  const platform::AudioClock clock = platform::sidetoneClock();
  marks.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const RawMark& m = raw[static_cast<size_t>(i)];
    if (!m.inFrames) {
      marks.push_back(KeyedMark{m.downUs, m.upUs, m.automatic});
      continue;
    }
    marks.push_back(KeyedMark{usOf(m.downFrame, clock, m.anchorFrame, m.anchorUs, m.sampleRate),
                              usOf(m.upFrame, clock, m.anchorFrame, m.anchorUs, m.sampleRate), m.automatic});
  }
  return marks;
}

bool sidetoneKeyDown() { return running && shared().keyDown.load(); }

std::int64_t sidetoneDownSinceUs() {
  const Shared& s = shared();
  if (!s.downInFrames.load()) return s.downUs.load();
  return usOf(s.downFrame.load(), platform::sidetoneClock(), s.anchorFrame.load(), s.anchorUs.load(),
              s.sampleRate.load());
}

void resetSidetone() {
  stopSidetone();
  Shared& s = shared();
  std::lock_guard<AudioMutex> lock(s.mutex);
  s.edgeFirst = s.edgeCount = 0;
  s.markCount = 0;
  s.setup = SidetoneSetup{};
  s.keyDown.store(false);
  s.downUs.store(0);
  s.downFrame.store(0);
}

}  // namespace kl
