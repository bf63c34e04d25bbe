// SPDX-License-Identifier: GPL-3.0-or-later
// What the other stations on the band say, over after over: each holds a
// QSO that hangs together with one partner (whose overs are heard too,
// weaker), or runs a contest (CQ TEST, an exchange with each caller, TU).
// Plain fixed-size state; the band's fill draws the next over, so nothing
// here allocates.
#pragma once

#include <cstdint>

#include "morse/band_random.h"

namespace kl {

constexpr int kTrafficCallBytes = 12;
constexpr int kTrafficTextBytes = 64;

struct Over {
  char text[kTrafficTextBytes] = {};  // ASCII, as keyed
  int length = 0;                     // bytes of `text`
  bool byPartner = false;             // sent by the station's partner, not by the station
  double pauseS = 0;                  // [s] of silence before it
};

struct Traffic {
  char call[kTrafficCallBytes] = {};     // the station's own call
  char partner[kTrafficCallBytes] = {};  // whom it works now; "" none (calling CQ)
  std::uint8_t kind = 0;                 // what it does: a ragchew, a contest run, ...
  std::uint8_t step = 0;                 // where it stands in it
  int serial = 0;                        // its contest serial number
  // What each side of the QSO tells (0 the station, 1 its partner), as
  // indices into band_traffic.cpp's tables, so that a partner answers what
  // was said and the station keeps its name and QTH from QSO to QSO.
  std::uint8_t name[2] = {}, qth[2] = {}, rig[2] = {}, antenna[2] = {}, weather[2] = {}, report[2] = {};
  int partnerSerial = 0;     // the caller's serial number in a contest run
  std::uint8_t cqsLeft = 0;  // CQs still to call before someone answers
  bool repeat = false;       // the caller asked for the exchange again ("AGN?")
};

// A station of a call drawn from `random`, beginning what it will do.
void trafficStart(Traffic& traffic, BandRandom& random);
// Its next over (or its partner's).
void trafficNext(Traffic& traffic, BandRandom& random, Over& over);

}  // namespace kl
