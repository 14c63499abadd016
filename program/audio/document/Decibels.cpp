/*
 * Converts levels and times by plain formulas without shared state. Gains are relative to 1, while
 * amplitudes are measured against a full scale of 65536 for twice the sample value, which is why
 * the amplitude functions halve or double.
 */
#include "program/audio/document/Decibels.h"

#include "foundation/core/NumericUtilities.h"

#include <cmath>

// Constants rather than computed, so that static initializers elsewhere see them.
double const kFullScaleDecibels = 96.32959861247399;
double const kDecibelsToNatural = 0.11512925464970229;
double const kNaturalToDecibels = 8.685889638065035;

float DecibelsToGain(double decibels) {
  if (decibels == 0.0)
    return 1.0f;
  return static_cast<float>(std::exp(decibels * kDecibelsToNatural));
}

double GainToDecibels(double gain, double floor) {
  if (gain == 1.0)
    return floor > 0.0 ? floor : 0.0;
  // Catches zero and negative gains before the logarithm.
  if (gain < 1e-50)
    return floor;
  double const decibels = 20.0 * std::log10(gain);
  return decibels < floor ? floor : decibels;
}

std::int64_t DecibelsToSampleAmplitude(double decibels) {
  double x = kFullScaleDecibels + decibels;
  if (x == 0.0)
    x = 1.0;
  // The 0.1 keeps a rounding error from truncating to the next lower amplitude: -6.0206 dB gives
  // about 16384.05, hence 16384. At 0 dB the result is about 32768.05 and is limited to 32767.
  double const value = (std::exp(x * kDecibelsToNatural) + 0.1) * 0.5;
  if (value > 32767.0)
    return 32767;
  return static_cast<std::int64_t>(value);
}

double AmplitudeToDecibels(std::int32_t amplitude) {
  // Zero and negative amplitudes have no logarithm; they count as 0 dB, which is -96.33 relative
  // to full scale.
  if (amplitude <= 0)
    return 0.0;
  return 20.0 * std::log10(2.0 * amplitude);
}

double AmplitudeToRelativeDecibels(std::int32_t amplitude) {
  return AmplitudeToDecibels(amplitude) - kFullScaleDecibels;
}

std::int64_t MillisecondsToFrames(double milliseconds, double rate) {
  return static_cast<std::int64_t>(RoundToClosestInteger(milliseconds * rate * 0.001));
}

std::int64_t SecondsToFrames(double seconds, double rate) {
  return static_cast<std::int64_t>(RoundToClosestInteger(seconds * rate));
}

double FramesToSeconds(double frames, double rate) {
  return frames / rate;
}

double FramesToMilliseconds(double frames, double rate) {
  return frames * 1000.0 / rate;
}
