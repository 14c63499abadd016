#include "program/audio/document/FadeCurves.h"

#include <algorithm>
#include <cmath>

namespace {

double const kFadeCurveTable[15][9] = {
    {1e-11, 5.4801e-7, 6.720001e-5, 0.00076500001, 0.00352000001, 0.01090000001, 0.02850000001,
     0.07720000001, 0.312},
    {2.32e-10, 1.530001e-5, 0.00062500001, 0.00425000001, 0.01490000001, 0.03960000001,
     0.09680000001, 0.261, 1.211},
    {1.3601e-7, 0.00037100001, 0.00551000001, 0.02400000001, 0.06710000001, 0.16, 0.377, 1.081,
     6.931},
    {4.52001e-6, 0.00219000001, 0.01930000001, 0.06730000001, 0.171, 0.389, 0.927, 2.881, 27.301},
    {4.690001e-5, 0.00729000001, 0.04660000001, 0.143, 0.343, 0.771, 1.891, 6.501, 94.001},
    {0.00025900001, 0.01810000001, 0.09260000001, 0.262, 0.606, 1.371, 3.481, 13.501, 309.001},
    {0.00096300001, 0.03710000001, 0.164, 0.436, 0.991, 2.261, 6.001, 26.301, 991.001},
    {0.00276000001, 0.06770000001, 0.266, 0.681, 1.541, 3.551, 9.921, 49.801, 3150.001},
    {0.00652000001, 0.114, 0.409, 1.021, 2.291, 5.391, 16.001, 92.201, 9990.001},
    {0.01350000001, 0.179, 0.603, 1.471, 3.311, 7.991, 25.101, 169.001, 31700.001},
    {0.02510000001, 0.269, 0.859, 2.061, 4.681, 11.601, 38.801, 306.001, 100000.001},
    {0.04320000001, 0.389, 1.201, 2.841, 6.501, 16.601, 59.201, 550.001, 317000.001},
    {0.06990000001, 0.546, 1.621, 3.841, 8.891, 23.501, 89.701, 986.001, 1000000.001},
    {0.229, 1.331, 3.711, 8.801, 21.401, 62.801, 301.001, 5610.001, 31630000.0},
    {0.584, 2.861, 7.731, 18.701, 48.301, 160.001, 977.001, 31600.001, 1000000000.0},
};

bool RunsForward(TFadeCurveSettings const& fade) {
  return (fade.FadeIn != 0) != (fade.Inverted != 0);
}

// Frame i of a curve fade whose last frame is n: a fade out (or an inverted
// fade in) runs the curve from its far end.
double CurvePosition(std::int64_t i, std::int64_t n, bool forward) {
  return FadePosition(forward ? i : n - i, n + 1, EFadeEnds::BothInside);
}

} // namespace

double FadePosition(std::int64_t frame, std::int64_t frames, EFadeEnds ends) {
  std::int64_t const steps = ends == EFadeEnds::BothInside ? frames - 1 : frames;
  if (steps <= 0)
    return 1.0;
  return double(frame) / double(steps);
}

double FadeCurveBase(int shape, int point) {
  if (shape < 0 || shape > 14 || point < 0 || point > 8)
    return 0.0;
  return kFadeCurveTable[shape][point];
}

void GetFadeCurveParameters(TFadeCurveSettings const& fade, double* base, double* factor) {
  if (fade.Shape == 6 && fade.Point == 4) {
    *base = 0.0;
    *factor = 1.0;
    return;
  }
  int const column = RunsForward(fade) ? fade.Point : 8 - fade.Point;
  *base = FadeCurveBase(fade.Shape, column);
  // A shape or point out of the table gives the straight line, not a pole.
  *factor = *base != 0.0 && *base != 1.0 ? 1.0 / (*base - 1.0) : 1.0;
  if (*base == 1.0)
    *base = 0.0;
}

std::int64_t ComputeFadeGain(std::int32_t sample, std::int64_t i, std::int64_t n, double base,
                             double factor, TFadeCurveSettings const& fade) {
  if (n <= 0)
    return sample;
  double const p = CurvePosition(i, n, RunsForward(fade));
  double f = base != 0.0 ? std::fabs(factor * (std::pow(base, p) - 1.0)) : factor * p;
  if (fade.Inverted != 0)
    f = 1.0 - f;
  return static_cast<std::int64_t>(f * double(sample));
}

namespace {
// Frames between two powers: after this many products a gain is within
// about 300 units in the last place of its power, far inside kFadeTieMargin.
long const kFadePowerSpacing = 256;
} // namespace

// A product this near a whole number is made again from the power. The
// products' error stays below 1e-4 of a step (a gain's relative error of
// 1e-13 at most, times a factor up to 50 for the bases nearest 1, times a
// 24-bit sample), so the truncation of the others is that of the power's.
double const kFadeTieMargin = 1.0 / 1024.0;

void ComputeFadeGains(std::int64_t first, long count, std::int64_t n, double base, double factor,
                      TFadeCurveSettings const& fade, double* gains) {
  if (n <= 0) {
    std::fill(gains, gains + count, 1.0);
    return;
  }
  bool const forward = RunsForward(fade);
  bool const inverted = fade.Inverted != 0;
  if (base == 0.0) {
    for (long k = 0; k < count; ++k) {
      double const f = factor * CurvePosition(first + k, n, forward);
      gains[k] = inverted ? 1.0 - f : f;
    }
    return;
  }
  double const perFrame = CurvePosition(1, n, true);
  double const step = std::pow(base, forward ? perFrame : -perFrame);
  for (long k = 0; k < count; k += kFadePowerSpacing) {
    double x = std::pow(base, CurvePosition(first + k, n, forward));
    long const end = std::min(count, k + kFadePowerSpacing);
    for (long j = k; j < end; ++j, x *= step) {
      double const f = std::fabs(factor * (x - 1.0));
      gains[j] = inverted ? 1.0 - f : f;
    }
  }
}

std::int64_t ScaleByFadeGain(std::int32_t sample, double gain, std::int64_t i, std::int64_t n,
                             double base, double factor, TFadeCurveSettings const& fade) {
  if (sample == 0)
    return 0;
  double const value = gain * double(sample);
  if (std::fabs(value) < 1073741824.0) {
    std::int32_t const whole = static_cast<std::int32_t>(value);
    double const rest = std::fabs(value - double(whole));
    if (rest > kFadeTieMargin && rest < 1.0 - kFadeTieMargin)
      return whole;
  }
  return ComputeFadeGain(sample, i, n, base, factor, fade);
}
