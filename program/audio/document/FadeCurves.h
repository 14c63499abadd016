// The gain curves of fades: the fade-curve table (a base per curve shape and
// reference point), a curve's parameters for one fade, and the gain of a
// frame along it, one at a time or a block at a time.
#ifndef PROGRAM_AUDIO_DOCUMENT_FADECURVES_H
#define PROGRAM_AUDIO_DOCUMENT_FADECURVES_H

#include <cstdint>

// What a fade curve is made of: shape 0..14 (the level of the curve's
// reference), reference point 0..8 (where along the fade it passes it), and
// the direction flags.
struct TFadeCurveSettings {
  std::int32_t Shape;
  std::int32_t Point;
  std::uint8_t FadeIn;
  std::uint8_t Inverted;
};

// Base 0 and factor 1 for the straight line.
void GetFadeCurveParameters(TFadeCurveSettings const& fade, double* base, double* factor);
// The sample (signed) scaled by the curve's gain at frame i of n.
std::int64_t ComputeFadeGain(std::int32_t sample, std::int64_t i, std::int64_t n, double base,
                             double factor, TFadeCurveSettings const& fade);
// The gains of frames first .. first + count - 1 of a fade over n (the f of
// ComputeFadeGain, in gains[0 .. count - 1]): one power every few hundred
// frames and a product per frame between them, so that a long fade is not
// a power per sample. Each gain lies within a few units in the last place of
// the power's.
void ComputeFadeGains(std::int64_t first, long count, std::int64_t n, double base, double factor,
                      TFadeCurveSettings const& fade, double* gains);
// How near a whole number a product of ScaleByFadeGain may lie before it is
// made again from the power.
extern double const kFadeTieMargin;
// ComputeFadeGain of a sample at frame i of n from its gain of
// ComputeFadeGains: the same value. Where the product lies so near a whole
// number that the gain's last places could tip its truncation, the product
// is made again from the power.
std::int64_t ScaleByFadeGain(std::int32_t sample, double gain, std::int64_t i, std::int64_t n,
                             double base, double factor, TFadeCurveSettings const& fade);
// The base of the curve of a shape (row) through a reference point (column).
double FadeCurveBase(int shape, int point);

#endif
