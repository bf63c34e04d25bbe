// SPDX-License-Identifier: GPL-3.0-or-later
// Qt tests run with a real QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>

#include "seams/app.h"

int main(int argc, char** argv) {
  // No display and no sound card are needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("KEYLARK_AUDIO", "silent", 0);
  ::testing::InitGoogleTest(&argc, argv);
  kl::platform::startPlatform(argc, argv);
  const int result = RUN_ALL_TESTS();
  kl::platform::stopPlatform();
  return result;
}
