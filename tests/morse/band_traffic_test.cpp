// SPDX-License-Identifier: GPL-3.0-or-later
// The band's traffic: over a long run each station keeps one partner from
// its answer to the 73, its partner's overs flagged as the partner's, a
// contest run's serial numbers counting up one a QSO; every over fits and
// is sent by the international code; the seed mixes ragchews and runs.
#include "morse/band_traffic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "morse/code_table.h"

namespace kl::test {
namespace {

constexpr int kStations = 200;
constexpr int kOversEach = 400;

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + ' ') {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

bool has(const std::vector<std::string>& words, const std::string& word) {
  for (const std::string& w : words)
    if (w == word) return true;
  return false;
}

struct Heard {
  std::string text;
  bool byPartner = false;
  std::string partner;  // the traffic's partner after the over
  int serial = 0;       // the traffic's serial after the over
  double pauseS = 0;
};

std::vector<Heard> listen(std::uint64_t seed, Traffic& traffic, int overs = kOversEach) {
  BandRandom random{seed};
  trafficStart(traffic, random);
  std::vector<Heard> heard;
  for (int i = 0; i < overs; ++i) {
    Over over;
    trafficNext(traffic, random, over);
    EXPECT_GT(over.length, 0);
    EXPECT_LT(over.length, kTrafficTextBytes);
    EXPECT_EQ(std::strlen(over.text), static_cast<std::size_t>(over.length));
    heard.push_back({over.text, over.byPartner, traffic.partner, traffic.serial, over.pauseS});
  }
  return heard;
}

bool isContest(const std::vector<Heard>& heard) { return has(wordsOf(heard.front().text), "TEST"); }

TEST(BandTraffic, GivenALongRunOfEachStationWeShouldHearOverThatFitAndAreSentInTheInternationalCode) {
  int contests = 0;
  for (std::uint64_t seed = 0; seed < kStations; ++seed) {
    Traffic traffic;
    const std::vector<Heard> heard = listen(seed, traffic);
    contests += isContest(heard);
    for (const Heard& h : heard) {
      SCOPED_TRACE(h.text);
      for (char c : h.text) {
        EXPECT_TRUE(static_cast<unsigned char>(c) < 128 && findRow(std::string(1, c), 1)) << c;
        EXPECT_TRUE(c != '@' && c != '#' && c != '$');
      }
      EXPECT_GT(h.pauseS, 0);
      EXPECT_LT(h.pauseS, 10);
      // No phrasing lost a word for want of room: a ragchew's over ends as
      // overs end.
      if (!isContest(heard)) {
        const std::string last = wordsOf(h.text).back();
        EXPECT_TRUE(last == "K" || last == "AR" || last == "BK" || last == "SK" || last == "E") << last;
      }
    }
  }
  EXPECT_GT(contests, kStations / 4);
  EXPECT_LT(contests, kStations * 3 / 4);
}

// From the partner's answer to its 73 the station works that partner: every
// over of the partner is flagged and is sent by it ("S DE P"), every one of
// the station's names it; a new partner only after a sign-off or a CQ; a
// name said is one told in the QSO.
TEST(BandTraffic, GivenARagchewWeShouldHearOnePartnerFromItsAnswerToThe73) {
  int qsos = 0;
  for (std::uint64_t seed = 0; seed < kStations; ++seed) {
    Traffic traffic;
    const std::vector<Heard> heard = listen(seed, traffic);
    if (isContest(heard)) continue;
    const std::string call = traffic.call;
    std::set<std::string> names;  // every name told in the run ("NAME BOB BOB", "OP BOB BOB")
    for (const Heard& h : heard) {
      const std::vector<std::string> words = wordsOf(h.text);
      for (std::size_t w = 0; w + 1 < words.size(); ++w)
        if (words[w] == "NAME" || words[w] == "OP") names.insert(words[w + 1]);
    }
    std::string partner;
    bool mayChange = true;
    std::set<std::string> told[2];  // the names told in this QSO: by the station, by its partner
    for (const Heard& h : heard) {
      SCOPED_TRACE(h.text);
      const std::vector<std::string> words = wordsOf(h.text);
      const bool cq = words.front() == "CQ";
      if (cq) {
        EXPECT_FALSE(h.byPartner);
        EXPECT_EQ(h.partner, "");
      } else {
        EXPECT_NE(h.partner, "");
        EXPECT_NE(h.partner, call);
      }
      if (!h.partner.empty() && h.partner != partner) {
        EXPECT_TRUE(mayChange) << "a new partner " << h.partner << " before " << partner << " signed";
        EXPECT_TRUE(h.byPartner) << "a QSO begins with the partner's answer";
        ++qsos;
        told[0].clear();
        told[1].clear();
      }
      partner = h.partner;
      // A name is the sender's own, told now or before, or one the other told.
      const int me = h.byPartner ? 1 : 0;
      for (std::size_t w = 0; w + 1 < words.size(); ++w)
        if (words[w] == "NAME" || words[w] == "OP") told[me].insert(words[w + 1]);
      for (const std::string& word : words)
        if (names.contains(word)) {
          EXPECT_TRUE(told[me].contains(word) || told[1 - me].contains(word)) << word << " was not told";
        }
      for (std::size_t w = 1; w + 1 < words.size(); ++w) {
        if (words[w] != "DE" || cq) continue;
        EXPECT_EQ(words[w + 1], h.byPartner ? partner : call);
        EXPECT_EQ(words[w - 1], h.byPartner ? call : partner);
      }
      mayChange = cq || has(words, "73");
    }
  }
  EXPECT_GT(qsos, kStations / 2 * 10);
}

// A run: CQ TEST, a caller's call, the exchange with the next serial, the
// caller's exchange, TU; the serials count up one a QSO, also after "AGN?".
TEST(BandTraffic, GivenAContestRunWeShouldHearItsSerialsCountUpOneAQso) {
  int runs = 0, agains = 0;
  for (std::uint64_t seed = 0; seed < kStations; ++seed) {
    Traffic traffic;
    const std::vector<Heard> heard = listen(seed, traffic);
    if (!isContest(heard)) continue;
    ++runs;
    int lastSerial = -1;
    std::string lastPartner;
    for (const Heard& h : heard) {
      SCOPED_TRACE(h.text);
      const std::vector<std::string> words = wordsOf(h.text);
      if (h.byPartner) {
        EXPECT_NE(h.partner, "");
        EXPECT_TRUE(words.front() == h.partner || has(words, "5NN") || has(words, "599") || words.front() == "AGN?");
        agains += words.front() == "AGN?";
        continue;
      }
      if (has(words, "TEST") || words.front() == "TU" || words.front() == "R") continue;
      // The exchange: to the caller, or again after "AGN?".
      const std::string number = words.back();
      ASSERT_EQ(number.size(), 3u);
      const int serial = std::stoi(number);
      EXPECT_EQ(serial, h.serial);
      if (h.partner != lastPartner) {
        EXPECT_EQ(words.front(), h.partner);
        if (lastSerial >= 0) {
          EXPECT_EQ(serial, lastSerial + 1);
        }
      } else {
        EXPECT_EQ(serial, lastSerial);
      }
      lastSerial = serial;
      lastPartner = h.partner;
    }
  }
  EXPECT_GT(runs, 0);
  EXPECT_GT(agains, 0);
}

TEST(BandTraffic, GivenTheSameSeedWeShouldHearTheSameOvers) {
  Traffic a, b;
  const std::vector<Heard> first = listen(42, a, 50), second = listen(42, b, 50);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].text, second[i].text);
    EXPECT_EQ(first[i].byPartner, second[i].byPartner);
  }
}

}  // namespace
}  // namespace kl::test
