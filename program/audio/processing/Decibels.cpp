/*
 * Converts between sample amplitudes and decibels through one shared reference, so each function
 * undoes the other up to rounding and clipping.
 */
#include "program/audio/processing/Decibels.h"

#include <algorithm>
#include <cmath>

namespace {

double FullScaleReference() {
  return 20.0 * std::log10(65536.0);
}

} // namespace

double AmplitudeToRelativeDecibels(int amplitude) {
  return 20.0 * std::log10(2.0 * std::max(amplitude, 1)) - FullScaleReference();
}

int DecibelsToSampleAmplitude(double decibels) {
  // 0 dB gives 65536 / 2 = 32768, which the clamp brings to 32767.
  double const amplitude = std::pow(10.0, (decibels + FullScaleReference()) / 20.0) / 2.0;
  return static_cast<int>(std::lround(std::clamp(amplitude, 0.0, 32767.0)));
}
