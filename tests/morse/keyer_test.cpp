// SPDX-License-Identifier: GPL-3.0-or-later
// The keyers, run on their frame timeline: paddle sequences in, the keyed
// marks out, exactly where the definitions put them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "morse/keyer.h"

namespace kl::test {
namespace {

using platform::KeyContact;
constexpr KeyContact kDit = KeyContact::Dit, kDah = KeyContact::Dah, kStraight = KeyContact::Straight;

constexpr int kRate = 48000;

// A contact going down or up. Times are in units, so a sequence reads the same at any speed; drive
// turns them into frames.
struct Press {
  double atUnits;  // [units]
  KeyContact contact;
  bool down;
};

// A keyed mark [units].
struct Mark {
  double downUnits, upUnits;
  // True for an element the keyer times by itself. False for a mark that lasts as long as its
  // contact is held, as from a straight key or the dah side of the bug.
  bool automatic = true;
};

// The marks a keyer's elements make from `startUnits`, written as ".-": a
// dit one unit, a dah `weight` units, one unit of gap after each.
std::vector<Mark> elements(double startUnits, const std::string& code, double weight = 3.0) {
  std::vector<Mark> marks;
  double t = startUnits;
  for (char c : code) {
    const double length = c == '-' ? weight : 1.0;
    marks.push_back({t, t + length});
    // The gap is counted with the element before it, so ".-" from 0 gives a dit at 0 to 1 and a
    // dah at 2 to 5, and a third element would start at 6.
    t += length + 1;
  }
  return marks;
}
// Joins runs of marks that elements alone cannot write, such as keyer-timed elements followed by a
// hand-keyed mark. The left side is taken by value, so the caller's list stays as it was.
std::vector<Mark> operator+(std::vector<Mark> a, const std::vector<Mark>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The fields with defaults come last, so a row can leave them out. A row with another weight has
// to give it twice: to elements() for the expected marks and here for the keyer itself.
struct KeyerCase {
  std::string name;
  KeyerKind kind;
  std::vector<Press> presses;  // in order of time
  std::vector<Mark> expected;
  double weight = 3.0;
  int lettersPerMinute = 100;
  // Has to lie beyond the last contact and the last expected mark, so that an element too many
  // would still show up as extra edges.
  double untilUnits = 40;      // the keyer is run this far [units]
};

// How the keyer is driven: run to each contact, then told it; the same
// in chunks of an odd number of frames, as fills would; or every contact
// told ahead of the run, which then runs once.
enum class Drive { ToEachContact, InChunks, ContactsAhead };

std::vector<KeyedEdge> drive(const KeyerCase& c, Drive how) {
  Keyer keyer;
  keyer.reset(c.kind, KeyerTiming{kRate, c.lettersPerMinute, c.weight});
  const double unit = keyerUnitFrames(c.lettersPerMinute, kRate);
  // Rounding moves nothing in the table: at 100 letters/min and 48000 frames/s a unit is 2880
  // frames, so 0.3 units is frame 864 and 3.25 units is frame 9360. A press that fell between two
  // frames would be shifted here, and a straight mark would then miss the 1e-6 tolerance of the
  // test.
  const auto frameOf = [unit](double units) { return static_cast<std::int64_t>(std::llround(units * unit)); };
  std::vector<KeyedEdge> edges;
  std::int64_t at = 0;
  const auto runTo = [&](std::int64_t frame) {
    // Stops short of the target, and the run below covers the rest. From 0 to frame 864 the chunks
    // end at 851 and the last run takes 13 frames, so chunk borders fall at odd places inside
    // marks and gaps.
    if (how == Drive::InChunks)
      for (; at + 37 < frame; at += 37) keyer.run(at + 37, edges);
    if (how != Drive::ContactsAhead) keyer.run(frame, edges);
    at = frame;
  };
  for (const Press& p : c.presses) {
    runTo(frameOf(p.atUnits));
    // Told only after the run has reached its frame, and before any run goes past it. The cases
    // that press or release exactly at the end of a mark or gap depend on this order: the contact
    // must count in what the keyer decides on that very frame.
    keyer.contact(p.contact, p.down, frameOf(p.atUnits));
  }
  // runTo holds `how` by reference, so this changes what its last call does. Until here
  // ContactsAhead has only moved `at` along; now the keyer runs once, from the start to the end,
  // with every contact already told.
  how = how == Drive::ContactsAhead ? Drive::ToEachContact : how;
  runTo(frameOf(c.untilUnits));
  return edges;
}

const std::vector<KeyerCase>& keyerCases() {
  // To check a row, lay its elements out in units. The squeeze let go at 6.5 has a dit at 0 to 1,
  // a dah at 2 to 5 and a dit at 6 to 7, so the release falls in the second dit: iambic A ends
  // there, while iambic B adds a dah at 8 to 11. In the ultimatic overlap the dah pressed at 2.5
  // starts at 4, repeats at 8, and the dit still held comes back at 12.
  static const std::vector<KeyerCase> cases = {
      {"straight key follows its contact", KeyerKind::Straight,
       {{0.3, kStraight, true}, {1.7, kStraight, false}, {2.2, kStraight, true}, {5, kStraight, false}},
       {{0.3, 1.7, false}, {2.2, 5, false}}},
      {"straight keyer keys either paddle straight, held together one mark", KeyerKind::Straight,
       {{0, kDit, true}, {1, kDah, true}, {2, kDit, false}, {3, kDah, false}},
       {{0, 3, false}}},
      {"iambic A single dit tap", KeyerKind::IambicA, {{0, kDit, true}, {0.5, kDit, false}}, elements(0, ".")},
      {"iambic A single dah tap", KeyerKind::IambicA, {{0, kDah, true}, {0.5, kDah, false}}, elements(0, "-")},
      {"iambic A held dit: the dit begun when released is finished", KeyerKind::IambicA,
       {{0, kDit, true}, {6.5, kDit, false}}, elements(0, "....")},
      {"iambic A held dah", KeyerKind::IambicA, {{0, kDah, true}, {9, kDah, false}}, elements(0, "---")},
      {"iambic A at weight 2.5", KeyerKind::IambicA, {{0, kDah, true}, {4, kDah, false}}, elements(0, "--", 2.5),
       2.5},
      {"iambic A squeeze alternates, released during a dit: stops after it", KeyerKind::IambicA,
       {{0, kDit, true}, {0.5, kDah, true}, {6.5, kDit, false}, {6.5, kDah, false}}, elements(0, ".-.")},
      {"iambic B squeeze released during a dit: the dah after it still sent", KeyerKind::IambicB,
       {{0, kDit, true}, {0.5, kDah, true}, {6.5, kDit, false}, {6.5, kDah, false}}, elements(0, ".-.-")},
      {"iambic A squeeze released during a dah: stops after it", KeyerKind::IambicA,
       {{0, kDit, true}, {0.5, kDah, true}, {3, kDit, false}, {3, kDah, false}}, elements(0, ".-")},
      {"iambic B squeeze released during a dah: the dit after it still sent", KeyerKind::IambicB,
       {{0, kDit, true}, {0.5, kDah, true}, {3, kDit, false}, {3, kDah, false}}, elements(0, ".-.")},
      {"iambic B squeeze begun on the dah, released in its gap", KeyerKind::IambicB,
       {{0, kDah, true}, {1, kDit, true}, {3.5, kDah, false}, {3.5, kDit, false}}, elements(0, "-.")},
      {"iambic A dah memory: a dah tapped during a dit is sent after it", KeyerKind::IambicA,
       {{0, kDit, true}, {0.3, kDah, true}, {0.6, kDah, false}, {0.8, kDit, false}}, elements(0, ".-")},
      {"iambic A dit memory: a dit tapped in a dah's gap is sent after it", KeyerKind::IambicA,
       {{0, kDah, true}, {2, kDah, false}, {3.2, kDit, true}, {3.6, kDit, false}}, elements(0, "-.")},
      {"iambic A the same paddle tapped again in its own gap sends when held at the gap's end", KeyerKind::IambicA,
       {{0, kDit, true}, {0.5, kDit, false}, {1.5, kDit, true}, {2.5, kDit, false}}, elements(0, "..")},
      {"iambic A tap in its own gap let go before the gap's end is not sent", KeyerKind::IambicA,
       {{0, kDit, true}, {0.5, kDit, false}, {1.2, kDit, true}, {1.6, kDit, false}}, elements(0, ".")},
      {"iambic A released exactly at the end of the gap: no more", KeyerKind::IambicA,
       {{0, kDit, true}, {2, kDit, false}}, elements(0, ".")},
      {"iambic A pressed exactly at the end of the gap: sent on that frame", KeyerKind::IambicA,
       {{0, kDit, true}, {0.5, kDit, false}, {2, kDah, true}, {2.5, kDah, false}}, elements(0, ".-")},
      {"iambic A pressed exactly at the end of the mark: remembered", KeyerKind::IambicA,
       {{0, kDit, true}, {0.5, kDit, false}, {1, kDah, true}, {1.5, kDah, false}}, elements(0, ".-")},
      {"iambic A a press once idle starts at once", KeyerKind::IambicA,
       {{0, kDit, true}, {0.5, kDit, false}, {3.25, kDit, true}, {3.5, kDit, false}},
       elements(0, ".") + elements(3.25, ".")},
      {"iambic A a straight contact keys straight over the elements", KeyerKind::IambicA,
       {{0, kDah, true}, {0.5, kDah, false}, {5, kStraight, true}, {6.5, kStraight, false}},
       elements(0, "-") + std::vector<Mark>{{5, 6.5, false}}},
      {"ultimatic overlap: the paddle pressed last wins while both are held", KeyerKind::Ultimatic,
       {{0, kDit, true}, {2.5, kDah, true}, {9.5, kDah, false}, {12.5, kDit, false}}, elements(0, "..--.")},
      {"iambic A the same overlap alternates", KeyerKind::IambicA,
       {{0, kDit, true}, {2.5, kDah, true}, {9.5, kDah, false}, {12.5, kDit, false}}, elements(0, "..-...")},
      {"ultimatic the dit pressed last over a held dah takes over", KeyerKind::Ultimatic,
       {{0, kDah, true}, {1, kDit, true}, {9.5, kDit, false}, {9.5, kDah, false}}, elements(0, "-...")},
      {"ultimatic a dit tapped during a dah is remembered", KeyerKind::Ultimatic,
       {{0, kDah, true}, {1, kDit, true}, {1.5, kDit, false}, {7.5, kDah, false}}, elements(0, "-.-")},
      {"bug held dit paddle makes dits; the dah side keys straight", KeyerKind::Bug,
       {{0, kDit, true}, {4.5, kDit, false}, {7.3, kDah, true}, {10.9, kDah, false}},
       elements(0, "...") + std::vector<Mark>{{7.3, 10.9, false}}},
      {"bug a dit under a held dah-side mark sounds as one mark with it", KeyerKind::Bug,
       {{0, kDah, true}, {0.5, kDit, true}, {0.8, kDit, false}, {3, kDah, false}},
       std::vector<Mark>{{0, 3, false}}},
  };
  return cases;
}

class KeyerTable : public ::testing::TestWithParam<Drive> {};

// Given each sequence of the table, we should get exactly its marks, however
// the keyer is driven.
TEST_P(KeyerTable, GivenPaddleSequencesWeShouldGetExactlyTheDefinedElements) {
  for (const KeyerCase& c : keyerCases()) {
    SCOPED_TRACE(c.name);
    const double unit = keyerUnitFrames(c.lettersPerMinute, kRate);
    const std::vector<KeyedEdge> edges = drive(c, GetParam());
    EXPECT_EQ(edges.size(), 2 * c.expected.size());
    // Skips only this case, since the loop below would index past the end of a shorter list. An
    // ASSERT would leave the test and hide the cases after it.
    if (edges.size() != 2 * c.expected.size()) continue;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE("mark " + std::to_string(i));
      const KeyedEdge& down = edges[2 * i];
      const KeyedEdge& up = edges[2 * i + 1];
      EXPECT_TRUE(down.down);
      EXPECT_FALSE(up.down);
      // The expected place is not rounded to a frame; the tolerance only takes up floating-point
      // error.
      EXPECT_NEAR(down.frame, c.expected[i].downUnits * unit, 1e-6);
      EXPECT_NEAR(up.frame, c.expected[i].upUnits * unit, 1e-6);
      EXPECT_EQ(down.automatic, c.expected[i].automatic);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drives, KeyerTable,
                         ::testing::Values(Drive::ToEachContact, Drive::InChunks, Drive::ContactsAhead));

// Given a held squeeze at 181 letters per minute, whose unit is a fraction
// of a frame, we should see every element where the sum of the lengths
// before it puts it, a thousand elements on.
TEST(Keyer, GivenAHeldSqueezeAtAFractionalUnitWeShouldSeeNoDrift) {
  Keyer keyer;
  keyer.reset(KeyerKind::IambicB, KeyerTiming{kRate, 181, 3.0});
  const double unit = keyerUnitFrames(181, kRate);
  // About 1591.16 frames. Were the unit cut to 1591, the last element compared, 2996 units in,
  // would start some 480 frames early.
  EXPECT_NEAR(unit, 288000.0 / 181, 1e-9);
  // Both paddles go down on frame 0, the dit told first, so the elements begin with a dit. Neither
  // is released, which keeps the elements coming until the loop has its 2000 edges.
  keyer.contact(kDit, true, 0);
  keyer.contact(kDah, true, 0);
  std::vector<KeyedEdge> edges;
  for (std::int64_t at = 0; edges.size() < 2000; at += 256) keyer.run(at + 256, edges);
  for (size_t i = 0; i < 2000; i += 2) {
    // Despite its name `pair` is the number of the element, each having two edges; `pair / 2`
    // counts the dit-dah pairs before it. For i = 6 it is element 3, a dah: one pair of 6 units
    // plus the dit and its gap make 8 units, and it ends at 11.
    const size_t pair = i / 2;           // elements alternate dit, dah: 6 units a pair
    const double start = static_cast<double>(pair / 2) * 6 * unit + (pair % 2 ? 2 * unit : 0);
    ASSERT_NEAR(edges[i].frame, start, 1e-6) << "element " << pair;
    ASSERT_NEAR(edges[i + 1].frame, start + (pair % 2 ? 3 : 1) * unit, 1e-6) << "element " << pair;
  }
}

// Given edges that arrive late, we should see them applied where the keyer
// is, and a repeated edge change nothing.
TEST(Keyer, GivenALateOrRepeatedContactWeShouldApplyItWhereTheKeyerIs) {
  Keyer keyer;
  keyer.reset(KeyerKind::IambicA, KeyerTiming{kRate, 100, 3.0});
  std::vector<KeyedEdge> edges;
  keyer.run(10000, edges);
  keyer.contact(kDit, true, 4000);  // late: applied at 10000
  // The paddle is already down, so this must not be remembered as a second press; that would send
  // another dit and break the count of two edges below.
  keyer.contact(kDit, true, 10000);
  // One frame is enough for the dit to start, on frame 10000 itself.
  keyer.run(10001, edges);
  EXPECT_TRUE(keyer.keyDown());
  keyer.contact(kDit, false, 10001);
  // The dit released early is still sent in full, 2880 frames, and its gap is over at 15760.
  // Running on to 20000 leaves time for a wrong second dit to appear and for the keyer to become
  // idle.
  keyer.run(20000, edges);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0].frame, 10000);
  EXPECT_EQ(edges[1].frame, 10000 + 2880);
  EXPECT_TRUE(keyer.idle());
}

}  // namespace
}  // namespace kl::test
