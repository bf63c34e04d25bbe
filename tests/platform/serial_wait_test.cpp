// SPDX-License-Identifier: GPL-3.0-or-later
// The serial key's thread against a stand-in for the driver: wakes and
// their lines as a port gives them, the timer's wake for a bounced line, an
// unplugged adapter, a driver that cannot wait, and a stop.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "platform/posix/key_input_news.h"
#include "platform/posix/serial_wait.h"
#include "seams/key_input.h"
#include "tests/platform/key_edge_text.h"

namespace kl::platform::posix {
namespace {

constexpr int kFeed = TIOCM_DTR | TIOCM_RTS;

// One return of the wait: when, with what, and the lines then.
struct Wake {
  std::int64_t atUs;
  int err;    // 0, EINTR (the signal), EIO (unplugged) ...
  int lines;  // besides DTR and RTS
};

struct Driver {
  std::deque<Wake> wakes;
  std::int64_t nowUs = 0;
  int lines = 0;
  std::vector<std::string> done;  // "wait", "settle at 4000", "settle off", edges
  std::optional<std::int64_t> settle;  // the timer as armed
  std::atomic<bool> stopping{false};

  static Driver& of(void* user) { return *static_cast<Driver*>(user); }
  SerialWaitCalls calls() {
    return {
        [](int, void* user) {
          Driver& d = of(user);
          d.done.push_back("wait");
          if (d.wakes.empty()) {
            d.stopping = true;  // as closeSerialKey's signal
            return EINTR;
          }
          const Wake w = d.wakes.front();
          d.wakes.pop_front();
          d.nowUs = w.atUs;
          d.lines = w.lines;
          return w.err;
        },
        [](int& word, void* user) {
          word = kFeed | of(user).lines;
          return 0;
        },
        [](std::optional<std::int64_t> atUs, void* user) {
          Driver& d = of(user);
          if (atUs == d.settle) return;
          d.settle = atUs;
          d.done.push_back(atUs ? "settle at " + std::to_string(*atUs) : "settle off");
        },
        [](void* user) { return of(user).nowUs; },
        [](const std::vector<KeyEdge>& edges, void* user) {
          for (const KeyEdge& e : edges) of(user).done.push_back(edgeText(e));
        },
        this,
    };
  }
  int run() {
    SerialLinesState lines;
    startSerialLines(lines, SerialKeyInput{}, kFeed);
    return listenSerialLines(lines, "/dev/ttyUSB0", stopping, calls());
  }
};

TEST(SerialWait, givenAPaddleThatBouncesWeShouldWaitReadAndAskForTheSettleRead) {
  clearKeyInputNews();
  Driver d;
  d.wakes = {{10000, 0, TIOCM_CTS}, {10100, 0, 0}, {13000, EINTR, 0}, {60000, 0, TIOCM_DSR}};
  EXPECT_EQ(d.run(), 0);
  EXPECT_EQ(d.done, (std::vector<std::string>{
                        "wait", "dit down 10000",
                        "wait",                                  // the line seen back at rest while quiet
                        "settle at 13000", "wait", "dit up 10100",  // the timer's wake: read again
                        "settle off", "wait", "dah down 60000",
                        "wait",  // stopped: nothing more
                    }));
  EXPECT_EQ(takeKeyInputNews(), std::nullopt);
}

TEST(SerialWait, givenTheAdapterUnpluggedWithAPaddleHeldWeShouldLetGoAndSayItOnce) {
  clearKeyInputNews();
  Driver d;
  d.wakes = {{10000, 0, TIOCM_DSR}, {20000, EIO, 0}};
  EXPECT_EQ(d.run(), EIO);
  EXPECT_EQ(d.done.back(), "dah up 20000");
  EXPECT_EQ(takeKeyInputNews(), "The serial port /dev/ttyUSB0 went away (Input/output error): the serial key is closed");
  EXPECT_EQ(takeKeyInputNews(), std::nullopt);
}

TEST(SerialWait, givenADriverWhoseWaitNeverWaitsWeShouldGiveUpRatherThanSpin) {
  clearKeyInputNews();
  Driver d;
  for (int i = 0; i < 2 * kMostIdleWakes; ++i) d.wakes.push_back({1000 + i, 0, 0});
  EXPECT_EQ(d.run(), EINVAL);
  // The first wake is no idle one: nothing was read before it.
  EXPECT_EQ(d.wakes.size(), static_cast<std::size_t>(kMostIdleWakes - 1));
  EXPECT_EQ(takeKeyInputNews(), "The serial port /dev/ttyUSB0 cannot wait for its lines to move (Invalid argument): "
                                "the serial key is closed");
}

TEST(SerialWait, givenADriverWithoutTheWaitWeShouldSaySoAtOnce) {
  clearKeyInputNews();
  Driver d;
  d.wakes = {{0, ENOTTY, 0}};
  EXPECT_EQ(d.run(), ENOTTY);
  EXPECT_EQ(takeKeyInputNews(), "The serial port /dev/ttyUSB0 cannot wait for its lines to move (Inappropriate ioctl "
                                "for device): the serial key is closed");
}

}  // namespace
}  // namespace kl::platform::posix
