// SPDX-License-Identifier: GPL-3.0-or-later
// The serial key's rules over the modem-line words a real port gives after
// each wake (TIOCMGET), and the reads owed when a line bounced.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <string>
#include <vector>

#include "platform/posix/serial_lines.h"
#include "tests/platform/key_edge_text.h"

namespace kl::platform::posix {
namespace {

// DTR and RTS are always up: the input raises them to feed the contacts.
constexpr int kFeed = TIOCM_DTR | TIOCM_RTS;
constexpr int kCts = TIOCM_CTS, kDsr = TIOCM_DSR, kDcd = TIOCM_CAR;

struct Read {
  std::int64_t atUs;
  int lines;  // the active lines besides DTR and RTS
};

// The edges of the reads, each followed by the settle reads it owes (the
// lines as the next read has them, or as they are when none follows).
std::vector<std::string> edgesOf(const SerialKeyInput& input, const std::vector<Read>& reads, int atOpen = 0) {
  SerialLinesState state;
  startSerialLines(state, input, kFeed | atOpen);
  std::vector<KeyEdge> edges;
  int lines = atOpen;
  for (std::size_t i = 0; i <= reads.size(); ++i) {
    const std::int64_t nextUs = i < reads.size() ? reads[i].atUs : INT64_MAX;
    while (std::optional<std::int64_t> settle = serialSettleAtUs(state)) {
      if (*settle >= nextUs) break;
      takeSerialLines(state, kFeed | lines, *settle, edges);
    }
    if (i == reads.size()) break;
    lines = reads[i].lines;
    takeSerialLines(state, kFeed | lines, reads[i].atUs, edges);
  }
  for (const KeyEdge& e : edges) EXPECT_EQ(e.source, KeySource::Serial);
  return edgeTexts(edges);
}

SerialKeyInput lines(SerialLine dit, SerialLine dah, bool straight = false) {
  SerialKeyInput input;
  input.dit = dit;
  input.dah = dah;
  input.straight = straight;
  return input;
}

struct LinesCase {
  const char* given;
  SerialKeyInput input;
  std::vector<Read> reads;
  std::vector<std::string> edges;
  int atOpen = 0;
};

TEST(SerialLines, givenTheLinesAPortGivesWeShouldHandOnTheEdgesTheSettingsMake) {
  const SerialKeyInput defaults;  // dit CTS, dah DSR
  const std::vector<LinesCase> cases = {
      {"the dit paddle, then the dah", defaults,
       {{10000, kCts}, {70000, 0}, {130000, kDsr}, {310000, 0}},
       {"dit down 10000", "dit up 70000", "dah down 130000", "dah up 310000"}},
      {"a contact that bounces as it closes and as it opens", defaults,
       {{10000, kCts}, {10300, 0}, {10600, kCts}, {11200, 0}, {11500, kCts}, {70000, 0}, {70400, kCts}, {71000, 0}},
       {"dit down 10000", "dit up 70000"}},
      {"a bounce that ends the other way: the edge when first seen so", defaults,
       {{10000, kCts}, {10100, 0}},
       {"dit down 10000", "dit up 10100"}},
      {"both lines in one wake (a squeeze)", defaults,
       {{10000, kCts | kDsr}, {90000, kDsr}, {95000, 0}},
       {"dit down 10000", "dah down 10000", "dit up 90000", "dah up 95000"}},
      {"a bounce on one line does not hold the other back", defaults,
       {{10000, kCts}, {10500, 0}, {11000, kCts | kDsr}, {80000, kDsr}, {81000, 0}},
       {"dit down 10000", "dah down 11000", "dit up 80000", "dah up 81000"}},
      {"a straight key on the dit line, the dah line not listened to", lines(SerialLine::Cts, SerialLine::Dsr, true),
       {{10000, kDsr}, {20000, kCts | kDsr}, {80000, kDsr}, {90000, 0}},
       {"straight down 20000", "straight up 80000"}},
      {"dah on DCD, dit on DSR", lines(SerialLine::Dsr, SerialLine::Dcd),
       {{10000, kCts}, {20000, kCts | kDcd}, {40000, kCts}, {50000, kDsr}, {60000, 0}},
       {"dah down 20000", "dah up 40000", "dit down 50000", "dit up 60000"}},
      {"a paddle held at open, listened to once let go", defaults,
       {{10000, kCts | kDsr}, {20000, kDsr}, {30000, kCts | kDsr}, {40000, kDsr}},
       {"dit down 30000", "dit up 40000"}, kCts | kDsr},
  };
  for (const LinesCase& c : cases) EXPECT_EQ(edgesOf(c.input, c.reads, c.atOpen), c.edges) << c.given;
}

TEST(SerialLines, givenABounceWeShouldOweOneReadAtTheEndOfItsQuietTime) {
  SerialLinesState state;
  startSerialLines(state, SerialKeyInput{}, kFeed);
  std::vector<KeyEdge> edges;
  takeSerialLines(state, kFeed | kCts, 10000, edges);
  EXPECT_FALSE(serialSettleAtUs(state));  // no bounce yet: nothing owed
  takeSerialLines(state, kFeed, 10300, edges);
  EXPECT_EQ(serialSettleAtUs(state), 10000 + kSerialBounceUs);
  takeSerialLines(state, kFeed | kCts, 10600, edges);
  EXPECT_FALSE(serialSettleAtUs(state));  // back as handed on
}

TEST(SerialLines, givenThePortGoingAwayWeShouldLetGoOfWhatIsHeld) {
  SerialLinesState state;
  startSerialLines(state, SerialKeyInput{}, kFeed);
  std::vector<KeyEdge> edges;
  takeSerialLines(state, kFeed | kDsr, 10000, edges);
  releaseSerialLines(state, 50000, edges);
  releaseSerialLines(state, 60000, edges);
  EXPECT_EQ(edgeTexts(edges), (std::vector<std::string>{"dah down 10000", "dah up 50000"}));
}

TEST(SerialLines, givenTheSettingsWeShouldWaitOnTheirLinesOnly) {
  EXPECT_EQ(serialWaitMask(SerialKeyInput{}), kCts | kDsr);
  EXPECT_EQ(serialWaitMask(lines(SerialLine::Dcd, SerialLine::Dsr, true)), kDcd);
  EXPECT_EQ(serialWaitMask(lines(SerialLine::Cts, SerialLine::Dcd)), kCts | kDcd);
}

}  // namespace
}  // namespace kl::platform::posix
