// SPDX-License-Identifier: GPL-3.0-or-later
// The stations of a pileup: who is on the air calling, who answers a CQ or
// a TU and when, who gives up and who joins, and how a station answers the
// call the learner sent (its exchange to its own call only; its call again
// to a call near its own or to a part of it with "?"; nothing otherwise).
// Each station keys through the air (morse/air.h), on a slot of its own
// while it calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lessons/contest_exchange.h"
#include "lessons/callsigns.h"
#include "morse/air.h"

namespace kl {

struct PileupStation {
  std::string call;
  Exchange exchange;
  std::string exchangeSent;  // as keyed, cut
  CallerSetting setting;
  int slot = -1;             // on the air while it calls; -1 off
  int patience = 0;          // rounds it still calls before it gives up
  std::string lastOver;      // what it keyed last ("" nothing yet)
  bool gaveExchange = false; // it heard its call and sent its exchange
  bool worked = false;       // the learner's TU: off the air
  bool gaveUp = false;
};

struct CallersPlan {
  int language = 1;       // 1 the world's calls, 2 Japanese calls
  int most = 3;           // stations calling at once, 1 to kMostCallers
  int learnerLpm = 100;   // [letters/min] the callers' speeds spread around it
  ExchangeKind kind = ExchangeKind::RstSerial;
  CutNumbers cut;
};

// How stations answered the learner's call.
struct CallAnswer {
  int exchangeFrom = -1;       // the station that sent its exchange; -1 none
  std::vector<int> callAgain;  // the stations that sent their call again
};

class PileupCallers {
 public:
  PileupCallers(const CallersPlan& plan, std::uint64_t seed);
  // The first stations on the air, the most the plan allows, none keying yet.
  void start();
  // The learner's CQ or TU has just been queued: a few give up, new ones
  // join, and most of those calling answer it, each after its own delay.
  void answerCq();
  // The learner's call (or a part of it with "?") has just been queued.
  CallAnswer answerCall(const std::string& typed);
  // AGN? has just been queued: `station`, or every station that keyed in
  // the last over when it is -1, sends its last over again.
  void repeat(int station);
  // The learner's TU to `station`: it goes off the air.
  void worked(int station);
  // Everything still to be keyed dropped (the learner transmits).
  void hushAll();

  const std::vector<PileupStation>& stations() const { return stations_; }
  int callingCount() const;
  // Whether `call` matches the partial `typed`, where "?" stands for any characters.
  static bool matchesPartial(const std::string& call, const std::string& typed);

 private:
  std::uint64_t random();
  double uniform(double low, double high);
  bool chance(double p);
  int freeSlot() const;
  void join();
  void send(int station, const std::string& text, double delayS);

  CallersPlan plan_;
  std::uint64_t state_;
  CallsignDraw draw_;
  std::vector<PileupStation> stations_;
  std::vector<int> lastOver_;  // the stations that keyed in the last over
};

}  // namespace kl
