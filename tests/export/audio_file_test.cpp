// SPDX-License-Identifier: GPL-3.0-or-later
// The output format for a file's name and length.
#include <gtest/gtest.h>
#include <sndfile.h>

#include "export/audio_file.h"

namespace kl::exporter {
namespace {

TEST(AudioFile, GivenAWavTooLongForWavsSizesWeShouldWriteRf64) {
  const OutputFormat wav = formatForPath("lesson.wav", 48000);
  const std::int64_t fourGigabytes = 0x100000000LL / 2;  // [frames] of 16-bit mono
  EXPECT_EQ(formatForLength(wav, 48000LL * 3600 * 12).sndfileFormat, SF_FORMAT_WAV | SF_FORMAT_PCM_16);  // 12 hours
  EXPECT_EQ(formatForLength(wav, fourGigabytes).sndfileFormat, SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
  const OutputFormat flac = formatForPath("lesson.flac", 48000);
  EXPECT_EQ(formatForLength(flac, fourGigabytes).sndfileFormat, flac.sndfileFormat);
}

}  // namespace
}  // namespace kl::exporter
