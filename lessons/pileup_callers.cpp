// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/pileup_callers.h"

#include <algorithm>
#include <cmath>

#include "lessons/callsign_score.h"

namespace kl {
namespace {

constexpr double kWidestOffsetHz = 400;  // [Hz] a caller's pitch from the learner's tone, either way
constexpr double kClosestPitchesHz = 60; // [Hz] two callers never nearer, so each can be picked out
constexpr double kSpeedSpread = 0.25;    // a caller's speed within this share of the learner's
constexpr int kSlowestCallerLpm = 25, kFastestCallerLpm = 181;  // [letters/min]
constexpr int kLeastPatience = 3, kMostPatience = 10;  // rounds a caller calls before it gives up
constexpr double kJoinChance = 0.6;      // a free place filled after a round
constexpr double kAnswerChance = 0.8;    // a calling station answers a round
constexpr double kTwiceChance = 0.25;    // it sends its call twice
constexpr double kHumanFistChance = 0.4, kChirpChance = 0.15, kDriftChance = 0.15;
constexpr int kFarthestMiscopy = 2;      // a call this many edits from a station's gets its call again
constexpr double kEarliestAnswerS = 0.1, kLatestAnswerS = 1.5;  // [s] after the CQ, each caller its own
constexpr double kEarliestReplyS = 0.2, kLatestReplyS = 0.6;    // [s] after the learner's over, the one addressed

std::uint64_t splitmix(std::uint64_t& s) {
  std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

PileupCallers::PileupCallers(const CallersPlan& plan, std::uint64_t seed)
    : plan_(plan), state_(seed), draw_(plan.language, seed ^ 0x5A17E5ull) {
  plan_.most = std::clamp(plan_.most, 1, kMostCallers);
}

std::uint64_t PileupCallers::random() { return splitmix(state_); }
double PileupCallers::uniform(double low, double high) {
  return low + (high - low) * static_cast<double>(random() >> 11) / 9007199254740992.0;  // 2^53
}
bool PileupCallers::chance(double p) { return uniform(0, 1) < p; }

int PileupCallers::freeSlot() const {
  for (int slot = 0; slot < plan_.most; ++slot) {
    const bool taken = std::any_of(stations_.begin(), stations_.end(), [slot](const PileupStation& s) { return s.slot == slot; });
    if (!taken) return slot;
  }
  return -1;
}

int PileupCallers::callingCount() const {
  return static_cast<int>(std::count_if(stations_.begin(), stations_.end(), [](const PileupStation& s) { return s.slot >= 0; }));
}

void PileupCallers::join() {
  const int slot = freeSlot();
  if (slot < 0) return;
  PileupStation s;
  s.call = draw_.next();
  s.exchange = drawExchange(plan_.kind, static_cast<int>(uniform(1, 400)), random());
  s.exchangeSent = sentExchange(s.exchange, plan_.cut);
  s.patience = kLeastPatience + static_cast<int>(random() % (kMostPatience - kLeastPatience + 1));
  // A pitch of its own, never on top of another caller's.
  double offset = 0;
  for (int tries = 0; tries < 64; ++tries) {
    offset = std::round(uniform(-kWidestOffsetHz, kWidestOffsetHz));
    const bool clear = std::none_of(stations_.begin(), stations_.end(), [offset](const PileupStation& o) {
      return o.slot >= 0 && std::fabs(o.setting.offsetHz - offset) < kClosestPitchesHz;
    });
    if (clear) break;
  }
  s.setting.offsetHz = offset;
  s.setting.speedLpm = std::clamp(static_cast<int>(std::lround(plan_.learnerLpm * uniform(1 - kSpeedSpread, 1 + kSpeedSpread))),
                                  kSlowestCallerLpm, kFastestCallerLpm);
  s.setting.levelDb = std::round(uniform(-18, 0));
  if (chance(kHumanFistChance)) {
    s.setting.jitterUnits = uniform(0.05, 0.2);
    s.setting.dahUnits = uniform(2.8, 3.5);
  }
  if (chance(kChirpChance)) s.setting.chirpHz = uniform(10, 40);
  if (chance(kDriftChance)) s.setting.driftHzPerMinute = uniform(-5, 5);
  s.slot = slot;
  airSetCaller(slot, s.setting);
  stations_.push_back(s);
}

void PileupCallers::start() {
  while (freeSlot() >= 0) join();
}

void PileupCallers::send(int station, const std::string& text, double delayS) {
  PileupStation& s = stations_[static_cast<std::size_t>(station)];
  s.lastOver = text;
  airSend(s.slot, text, delayS);
  lastOver_.push_back(station);
}

void PileupCallers::answerCq() {
  lastOver_.clear();
  for (PileupStation& s : stations_) {
    if (s.slot < 0 || --s.patience >= 0) continue;
    airRemoveCaller(s.slot);
    s.slot = -1;
    s.gaveUp = true;
  }
  while (freeSlot() >= 0 && (callingCount() == 0 || chance(kJoinChance))) join();
  std::vector<int> calling;
  for (std::size_t i = 0; i < stations_.size(); ++i)
    if (stations_[i].slot >= 0) calling.push_back(static_cast<int>(i));
  std::vector<int> answering;
  for (int i : calling)
    if (chance(kAnswerChance)) answering.push_back(i);
  if (answering.empty() && !calling.empty()) answering.push_back(calling[random() % calling.size()]);
  for (int i : answering) {
    const std::string& call = stations_[static_cast<std::size_t>(i)].call;
    send(i, chance(kTwiceChance) ? call + " " + call : call, uniform(kEarliestAnswerS, kLatestAnswerS));
  }
}

bool PileupCallers::matchesPartial(const std::string& call, const std::string& typed) {
  // "?" as any run of characters (none too), by the usual backtracking match.
  std::size_t c = 0, t = 0, star = std::string::npos, mark = 0;
  while (c < call.size()) {
    if (t < typed.size() && typed[t] == '?') {
      star = t++;
      mark = c;
    } else if (t < typed.size() && typed[t] == call[c]) {
      ++t;
      ++c;
    } else if (star != std::string::npos) {
      t = star + 1;
      c = ++mark;
    } else {
      return false;
    }
  }
  while (t < typed.size() && typed[t] == '?') ++t;
  return t == typed.size();
}

CallAnswer PileupCallers::answerCall(const std::string& typed) {
  lastOver_.clear();
  CallAnswer answer;
  std::vector<int> calling;
  for (std::size_t i = 0; i < stations_.size(); ++i)
    if (stations_[i].slot >= 0) calling.push_back(static_cast<int>(i));
  if (typed.find('?') != std::string::npos) {
    // A part of a call: every station it fits calls again, so that it can be completed.
    for (int i : calling)
      if (matchesPartial(stations_[static_cast<std::size_t>(i)].call, typed)) answer.callAgain.push_back(i);
    for (int i : answer.callAgain)
      send(i, stations_[static_cast<std::size_t>(i)].call, uniform(kEarliestReplyS, kLatestReplyS));
    return answer;
  }
  for (int i : calling) {
    PileupStation& s = stations_[static_cast<std::size_t>(i)];
    if (s.call != typed) continue;
    s.gaveExchange = true;
    answer.exchangeFrom = i;
    send(i, s.exchangeSent, uniform(kEarliestReplyS, kLatestReplyS));
    return answer;
  }
  // Miscopied: the nearest station, when it is near, says its call again;
  // none ever sends its exchange to another's call.
  int nearest = -1, fewest = kFarthestMiscopy + 1;
  for (int i : calling) {
    const int errors = judgeCallCopy(stations_[static_cast<std::size_t>(i)].call, typed).errors;
    if (errors < fewest) {
      fewest = errors;
      nearest = i;
    }
  }
  if (nearest >= 0) {
    answer.callAgain.push_back(nearest);
    send(nearest, "DE " + stations_[static_cast<std::size_t>(nearest)].call, uniform(kEarliestReplyS, kLatestReplyS));
  }
  return answer;
}

void PileupCallers::repeat(int station) {
  std::vector<int> again = station >= 0 ? std::vector<int>{station} : lastOver_;
  lastOver_.clear();
  for (int i : again) {
    const PileupStation& s = stations_[static_cast<std::size_t>(i)];
    if (s.slot >= 0 && !s.lastOver.empty()) send(i, s.lastOver, uniform(kEarliestReplyS, kLatestReplyS));
  }
}

void PileupCallers::worked(int station) {
  PileupStation& s = stations_[static_cast<std::size_t>(station)];
  s.worked = true;
  if (s.slot >= 0) airRemoveCaller(s.slot);
  s.slot = -1;
}

void PileupCallers::hushAll() {
  for (const PileupStation& s : stations_)
    if (s.slot >= 0) airHush(s.slot);
}

}  // namespace kl
