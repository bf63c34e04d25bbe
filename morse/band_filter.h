// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver's filter: a Butterworth band-pass made from a low-pass
// prototype of order kBandFilterSections, one second-order section per
// prototype pole, set by its width at -6 dB about the wanted tone.
#pragma once

namespace kl {

// One second-order section, transposed direct form II.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double z1 = 0, z2 = 0;
};

constexpr int kBandFilterSections = 6;

struct BandFilter {
  int sampleRate = 0;  // [Hz]
  Biquad sections[kBandFilterSections];
};

// Designs the filter of `widthHz` about `toneHz`; a filter already running
// keeps what it holds, so that a retune is heard as a receiver's.
void filterStart(BandFilter& filter, int widthHz, int sampleRate, double toneHz);
inline double filterNext(BandFilter& filter, double x) {
  for (Biquad& q : filter.sections) {
    const double y = q.b0 * x + q.z1;
    q.z1 = q.b1 * x - q.a1 * y + q.z2;
    q.z2 = q.b2 * x - q.a2 * y;
    x = y;
  }
  return x;
}
// The filter's gain at `hz` [dB], from its sections as set up now.
double filterGainDb(const BandFilter& filter, double hz);
// Its group delay at `hz`, -d(phase)/d(omega) [s]: how much later than its
// input the envelope of a tone there comes out.
double filterGroupDelaySeconds(const BandFilter& filter, double hz);
// True when what the filter still holds is far below anything heard
// (under kFilterQuietLevel, about -114 dB under full scale).
bool filterQuiet(const BandFilter& filter);
// How long what the filter holds takes to fall by `db` once its input is
// silent, by its slowest pole [s].
double filterRingSeconds(const BandFilter& filter, double db);
constexpr double kFilterQuietLevel = 1e-6;

// The -6 dB edges of the receiver's filter for a width and a tone [Hz]: a
// narrow one (under 1000 Hz) geometrically centred on the tone, the wide one
// from a little above the hum up.
void bandFilterEdges(double toneHz, int widthHz, int sampleRate, double& lowHz, double& highHz);

// No filter corner, and no other station, above this share of the rate.
constexpr double kHighestShare = 0.45;

}  // namespace kl
