// SPDX-License-Identifier: GPL-3.0-or-later
// The keyers: what the key's contacts make of the sound.
//
//   Straight   the key sounds while its contact is down.
//   Bug        the dit paddle makes dits by itself while held; the dah side is
//              a straight key.
//   IambicA    a paddle held makes its elements; both held alternate them
//              (squeeze). Each paddle is remembered when it is pressed during
//              the other's element (dot and dash memory), so a quick tap is
//              never lost.
//   IambicB    as A, and when both paddles are released during an element of
//              a squeeze, the element after it is still sent.
//   Ultimatic  while both are held, the paddle pressed last wins and its
//              elements repeat; a tap of the other paddle during an element
//              is remembered as under the iambic keyers.
//
// An element is its mark and the one unit of gap after it (a dit one unit,
// a dah `weight` units); "during an element" takes in its gap. At the gap's
// end the keyer looks at the paddles and starts the next element on that
// very instant, or goes idle; a paddle pressed while idle starts its element
// at once.
//
// The keyer runs on the sample timeline of the output that sounds it: an
// element and the gap after it are exactly their lengths in frames (kept
// fractional, so nothing drifts), whatever the jitter of the edges that
// started them. Pure and deterministic: the tests run it frame by frame.
#pragma once

#include <cstdint>
#include <vector>

#include "seams/key_input.h"

namespace kl {

enum class KeyerKind : std::uint8_t { Straight, Bug, IambicA, IambicB, Ultimatic };

struct KeyerTiming {
  int sampleRate = 48000;  // [Hz]
  int lettersPerMinute = 100;  // one unit is 6 / lettersPerMinute s, the length of a dit
  double weight = 3.0;     // a dah's length over a dit's; the gap inside a character stays one unit
};

// One unit at `lettersPerMinute` [frames at `sampleRate`, fractional].
double keyerUnitFrames(int lettersPerMinute, int sampleRate);

// An edge of the keyed sound: the key goes down or up at `frame`
// (fractional: the ideal instant, which the sidetone's edge is centred on).
struct KeyedEdge {
  bool down = false;
  double frame = 0;        // [frames]
  bool automatic = false;  // made by the keyer (a paddle's element), not by a straight contact
};

class Keyer {
 public:
  void reset(KeyerKind kind, const KeyerTiming& timing);
  // A contact moved at `frame`; one before the last frame run to (an edge
  // that arrives late) is applied where the keyer is, one after it first
  // runs the keyer there. A contact at the very frame where an element's gap
  // ends counts before the keyer looks at the paddles. A paddle's contact
  // moving under Straight, a straight contact under a paddle keyer, and the
  // dah paddle under Bug key as a straight key. Its edges come out of the
  // next run.
  void contact(platform::KeyContact contact, bool down, std::int64_t frame);
  // Runs the keyer up to `untilFrame` (exclusive), appending the edges of
  // the sound in that stretch in order.
  void run(std::int64_t untilFrame, std::vector<KeyedEdge>& edges);
  // Whether the sound is down at the last frame run to.
  bool keyDown() const;
  // Nothing to come without a new edge: no element sounding or owed, no
  // memory set, no contact held.
  bool idle() const;

 private:
  bool held(int element) const;
  double markFrames(int element) const;  // [frames]
  void emitIfChanged(double frame, bool automatic, std::vector<KeyedEdge>& edges);
  void startElement(int element, double frame);
  int nextElement() const;

  KeyerKind kind_ = KeyerKind::Straight;
  KeyerTiming timing_{};
  double unitFrames_ = 0;  // [frames]
  // The machine's state. An element is its mark and the unit of gap after
  // it; a paddle pressed during the other's element is remembered.
  std::uint8_t straightHeld_ = 0;  // the contacts that key straight, held (one bit each)
  bool ditHeld_ = false, dahHeld_ = false;
  bool ditMemory_ = false, dahMemory_ = false;
  int lastPressed_ = 0;     // Ultimatic: 1 dit, 2 dah
  int element_ = 0;         // the element sounding or its gap: 0 none, 1 dit, 2 dah
  bool markOn_ = false;     // the element's mark sounds (else its gap runs)
  bool squeezedDuring_ = false;  // IambicB: both held at some time during the element
  double elementStart_ = 0;      // [frames]
  double elementEnd_ = 0;        // where its gap ends and the next may start [frames]
  bool soundDown_ = false;
  std::int64_t at_ = 0;          // the last frame run to
  // The edges a contact made (or those of the stretch run to reach a later
  // contact's frame), handed out by the next run.
  std::vector<KeyedEdge> early_;
};

}  // namespace kl
