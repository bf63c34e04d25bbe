// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file fed any bytes: no value out of its range, no undefined
// conversion of a number of any length, and the file written for any two
// values reads back as those values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "morse/speed_units.h"
#include "shell/settings_file.h"
#include "fuzz/check.h"  // last: its check() is a macro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kl::StoredSettings read = kl::parseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
  check(read.toneNote <= kl::highestToneNote);

  const kl::StoredSettings again = kl::parseSettings(kl::settingsText(read.tempo, read.toneNote));
  check(again.tempo == read.tempo && again.toneNote == read.toneNote);
  return 0;
}
