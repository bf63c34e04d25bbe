// SPDX-License-Identifier: GPL-3.0-or-later
// An analog Butterworth band-pass worked out from its low-pass prototype's
// poles, independently of the receiver's sampled sections: its group delay
// in closed form, and its response to a sampled signal by exact integration
// of each pole's mode (the input linear between samples). And the figures a
// listener hears of a keyed tone through such a filter: its overshoot, the
// ring after the key-up and the delay of its edges.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace kl::test {

struct AnalogBandPass {
  std::vector<std::complex<double>> poles;     // [rad/s], the 2n of them
  std::vector<std::complex<double>> residues;  // of the impulse response at each pole
};

// The band-pass of order 2 `order` whose gain is -6 dB at `lowHz` and
// `highHz` (s -> (s^2 + W0^2) / (s B) on the prototype, W0^2 = wl wh,
// B = wh - wl), its gain 1 at the geometric centre. With `warpRate` > 0 the
// edges are taken as tan(pi f / rate) instead of 2 pi f, as a bilinear
// design prewarps them (the poles are then in those units).
inline AnalogBandPass analogBandPass(int order, double lowHz, double highHz, double warpRate = 0) {
  auto omega = [&](double hz) { return warpRate > 0 ? std::tan(std::numbers::pi * hz / warpRate) : 2 * std::numbers::pi * hz; };
  const double wl = omega(lowHz), wh = omega(highHz), w02 = wl * wh, b = wh - wl;
  // |H_LP(j)|^2 = 1 / (1 + c^-2n) = 10^-0.6 (-6 dB): the prototype's corner c.
  const double corner = std::pow(std::pow(10.0, 0.6) - 1, -1.0 / (2 * order));
  AnalogBandPass f;
  std::vector<std::complex<double>> prototype;
  for (int k = 0; k < order; ++k) {
    const std::complex<double> q = std::polar(corner, std::numbers::pi * (2 * k + order + 1) / (2 * order));
    prototype.push_back(q);
    const std::complex<double> root = std::sqrt(q * q * b * b - 4 * w02);
    f.poles.push_back((q * b + root) / 2.0);
    f.poles.push_back((q * b - root) / 2.0);
  }
  // H(s) = prod_k (-q_k B s) / prod_i (s - p_i); the residues of H at its poles.
  for (const std::complex<double> p : f.poles) {
    std::complex<double> r = 1;
    for (const std::complex<double> q : prototype) r *= -q * b * p;
    for (const std::complex<double> other : f.poles)
      if (other != p) r /= p - other;
    f.residues.push_back(r);
  }
  return f;
}

// Its group delay at the angular frequency `w` (in the units of its poles):
// the sum over the poles of -Re p / |jw - p|^2 (the zeros at 0 add nothing).
inline double analogGroupDelay(const AnalogBandPass& f, double w) {
  double delay = 0;
  for (const std::complex<double> p : f.poles) delay += -p.real() / std::norm(std::complex<double>(0, w) - p);
  return delay;
}

// The filter's output at each sample of `x` (sampled at `rate`, linear in
// between): each mode w' = p w + r x integrated exactly over a sample.
inline std::vector<double> analogResponse(const AnalogBandPass& f, const std::vector<float>& x, int rate) {
  const double t = 1.0 / rate;
  std::vector<double> y(x.size(), 0.0);
  for (std::size_t m = 0; m < f.poles.size(); ++m) {
    const std::complex<double> p = f.poles[m], r = f.residues[m], e = std::exp(p * t);
    const std::complex<double> held = (e - 1.0) / p, ramp = (e - 1.0 - p * t) / (p * p * t);
    std::complex<double> w = 0;
    for (std::size_t n = 1; n < x.size(); ++n) {
      w = e * w + r * (static_cast<double>(x[n - 1]) * (held - ramp) + static_cast<double>(x[n]) * ramp);
      y[n] += w.real();
    }
  }
  return y;
}

// The envelope of a tone as the peaks of each half-cycle, each placed and
// sized by a parabola through its three samples.
struct EnvelopePoint {
  double frame = 0, value = 0;
};
template <typename T>
std::vector<EnvelopePoint> halfCyclePeaks(const std::vector<T>& y) {
  std::vector<EnvelopePoint> peaks;
  for (std::size_t n = 1; n + 1 < y.size(); ++n) {
    const double a = std::fabs(static_cast<double>(y[n - 1])), b = std::fabs(static_cast<double>(y[n])),
                 c = std::fabs(static_cast<double>(y[n + 1]));
    if (!(b > a && b >= c) || b < 1e-9) continue;
    const double bend = a - 2 * b + c;
    const double shift = bend != 0 ? 0.5 * (a - c) / bend : 0;
    peaks.push_back({static_cast<double>(n) + shift, b - 0.25 * (a - c) * shift});
  }
  return peaks;
}

// Where the envelope first crosses `level` upwards [frames], -1 if never.
inline double firstRiseThrough(const std::vector<EnvelopePoint>& e, double level) {
  for (std::size_t i = 1; i < e.size(); ++i)
    if (e[i - 1].value < level && e[i].value >= level)
      return e[i - 1].frame + (level - e[i - 1].value) / (e[i].value - e[i - 1].value) * (e[i].frame - e[i - 1].frame);
  return -1;
}

// What is heard of one keyed tone of key-down peak `level` through a filter.
struct RingFigures {
  double overshootPercent = 0;  // the highest envelope over the key-down level, less 1 [%]
  double ringDb = 0;            // the strongest lobe after the envelope has fallen to its first null [dB against the level]
  double riseAtFrame = -1;      // where the envelope first reaches half the level [frames]
  double nullAtFrame = -1;      // where that first null is [frames]
};
inline RingFigures ringFigures(const std::vector<EnvelopePoint>& e, double level) {
  RingFigures out;
  std::size_t top = 0;
  for (std::size_t i = 0; i < e.size(); ++i)
    if (e[i].value > e[top].value) top = i;
  out.overshootPercent = 100 * (e.empty() ? -1 : e[top].value / level - 1);
  out.riseAtFrame = firstRiseThrough(e, level / 2);
  // Down through half the level after the top, on to the first null, then
  // the strongest lobe after it.
  std::size_t i = top;
  while (i + 1 < e.size() && e[i].value > level / 2) ++i;
  // The null: the first point lower than the one after it.
  while (i + 1 < e.size() && e[i + 1].value < e[i].value) ++i;
  if (i + 1 < e.size()) out.nullAtFrame = e[i].frame;
  double lobe = 0;
  for (std::size_t k = i + 1; k < e.size(); ++k) lobe = std::max(lobe, e[k].value);
  out.ringDb = 20 * std::log10(std::max(lobe, 1e-12) / level);
  return out;
}

}  // namespace kl::test
