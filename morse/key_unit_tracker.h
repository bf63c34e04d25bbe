// SPDX-License-Identifier: GPL-3.0-or-later
// The length of a sender's unit, followed from what is keyed: one unit is
// the length of a dit and of the gap between two marks of a character.
//
// The tracker keeps how likely each unit length is, on a grid of lengths one
// per cent apart, and weighs every mark (a dit or a dah) and every gap (one
// unit, or a long one) against it, without deciding which each one is: a
// misread gap never misleads it. Before each of them the belief blurs a little (a
// sender drifts) and a small part of it is spread over the lengths around
// the present one (a sender may change speed at once), so that a jump is followed within a few
// marks and a steady sender is read from many.
#pragma once

#include <array>
#include <cstddef>

namespace kl {

class KeyUnitTracker {
 public:
  KeyUnitTracker();
  void reset();

  // A mark [us]: a dit of `ditUnits` units or a dah of `dahUnits` units,
  // as the sender's own proportions are read so far.
  void addMark(double lengthUs, double ditUnits, double dahUnits);
  // A gap between two marks [us]: one unit inside a character, or two units
  // and more between characters, however long they are stretched.
  void addGap(double lengthUs);

  // The unit the sender most likely keys [us]. It reads a few per cent short
  // of the dits and gaps of a steady hand (a likelihood as wide as a shaky
  // one's favours the shorter units); the decoder measures the sender's
  // proportions against it, so that its thresholds do not.
  double unitUs() const { return unitUs_; }
  // True once one length holds most of the belief.
  bool settled() const { return settled_; }

  static constexpr std::size_t kBins = 512;

 private:
  template <typename Likelihood>
  void observe(Likelihood likelihood);
  void estimate();

  std::array<double, kBins> belief_{};
  double unitUs_ = 0;
  std::size_t estimateBin_ = 0;  // the bin of unitUs_
  bool settled_ = false;
  int observations_ = 0;
};

}  // namespace kl
