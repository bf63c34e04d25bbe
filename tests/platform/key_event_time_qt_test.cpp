// SPDX-License-Identifier: GPL-3.0-or-later
// The time of a key or mouse event: the window system's stamp on the
// program's clock, or now where the stamp cannot be on it.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include <cstdint>

#include "platform/qt/key_event_time.h"
#include "seams/clock.h"

namespace kl::platform::qt {
namespace {

constexpr std::int64_t kWrap = std::int64_t{1} << 32;  // [ms]

struct StampCase {
  const char* what;
  std::int64_t nowUs;
  std::uint64_t serverMs;
  std::int64_t expectedUs;
};

// Now is a little over a day of uptime, and a time just past the 32-bit wrap.
constexpr std::int64_t kDayUs = 86'400'123'456;
constexpr std::int64_t kPastWrapUs = (kWrap + 30) * 1000 + 700;

const StampCase kStamps[] = {
    {"an event 40 ms ago", kDayUs, 86'400'083, 86'400'083'000},
    {"an event in the ms now", kDayUs, 86'400'123, 86'400'123'000},
    {"an event a second ago, the oldest taken", kDayUs, 86'399'123, 86'399'123'000},
    {"an event a second and a ms ago: now", kDayUs, 86'399'122, kDayUs},
    {"a stamp a ms later than now: now", kDayUs, 86'400'124, kDayUs},
    {"a stamp of another clock (0): now", kDayUs, 0, kDayUs},
    {"an event just before the wrap, seen after it", kPastWrapUs, kWrap - 20, (kWrap - 20) * 1000},
    {"an event after the wrap", kPastWrapUs, 10, (kWrap + 10) * 1000},
    {"a 64-bit stamp of the same clock", kPastWrapUs, kWrap + 10, (kWrap + 10) * 1000},
};

TEST(KeyEventTime, GivenAServerStampWeShouldPlaceItOnTheProgramsClockOrTakeNow) {
  for (const StampCase& c : kStamps) {
    EXPECT_EQ(serverTimeToMonotonicUs(c.serverMs, c.nowUs), c.expectedUs) << c.what;
  }
}

TEST(KeyEventTime, GivenAKeyEventStampedByTheServerWeShouldTakeItsStampNotTheHandling) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  const std::int64_t stampMs = monotonicMs() - 40;
  press.setTimestamp(static_cast<quint64>(stampMs) & 0xFFFFFFFFu);
  EXPECT_EQ(keyEventTimeUs(press), stampMs * 1000);
}

TEST(KeyEventTime, GivenAMouseEventWithAStampOfAnotherClockWeShouldTakeNow) {
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  click.setTimestamp(static_cast<quint64>(monotonicMs() + 5000) & 0xFFFFFFFFu);
  const std::int64_t before = monotonicUs();
  const std::int64_t at = keyEventTimeUs(click);
  EXPECT_GE(at, before);
  EXPECT_LE(at, monotonicUs());
}

}  // namespace
}  // namespace kl::platform::qt
