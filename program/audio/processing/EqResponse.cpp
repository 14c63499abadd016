/*
 * Works out each band's linear gain at one frequency and multiplies the three, so that a single
 * logarithm turns the product into decibels.
 */
#include "program/audio/processing/EqResponse.h"

#include "program/audio/processing/EqProcessor.h"

#include <cmath>
#include <cstdlib>

double EqLowShelfFactor(double frequency, double corner, std::int32_t gainDb) {
  if (gainDb == 0) {
    return 1.0;
  }
  double const k = std::pow(10.0, std::abs(gainDb) * 0.05);
  double const e = frequency * frequency;
  double const l = corner * corner;
  // A cut is the reciprocal of the equal boost. At +6 dB k is about 2: the factor is k at
  // frequency 0, 1.5 at the corner and nears 1 far above it.
  return gainDb > 0 ? (k * l + e) / (l + e) : (l + e) / (k * l + e);
}

double EqPeakFactor(double frequency, double centre, std::int32_t gainDb, std::int32_t q) {
  // A frequency of 0 would divide by zero below; the peak's limit there is 1.
  if (gainDb == 0 || frequency <= 0) {
    return 1.0;
  }
  double const k = std::pow(10.0, std::abs(gainDb) * 0.05);
  double const o = q * (centre / frequency - frequency / centre);
  double const o2 = o * o;
  return gainDb > 0 ? std::sqrt((k * k + o2) / (1 + o2)) : std::sqrt((1 + o2) / (k * k + o2));
}

double EqHighShelfFactor(double frequency, double corner, std::int32_t gainDb) {
  if (gainDb == 0) {
    return 1.0;
  }
  double const k = std::pow(10.0, std::abs(gainDb) * 0.05);
  double const e = frequency * frequency;
  double const l = corner * corner;
  return gainDb > 0 ? (k * e + l) / (l + e) : (l + e) / (k * e + l);
}

int EqResponseDb(std::int32_t frequency, EqOpcodes const& block) {
  double const f = frequency;
  double const product = EqLowShelfFactor(f, block.Hpf, block.HpfDB) *
                         EqPeakFactor(f, block.Bpf, block.BpfDB, block.BpfQ) *
                         EqHighShelfFactor(f, block.Lpf, block.LpfDB);
  double const db = 20.0 * std::log10(product);
  // A value a rounding error short of a whole dB (a peak at its centre is
  // exactly its gain) is that whole dB, not the one below.
  double const whole = std::round(db);
  // The cast cuts toward zero: 5.7 gives 5, and -5.7 gives -5.
  return static_cast<int>(std::fabs(db - whole) < 1e-9 ? whole : db);
}
