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

// Where the ends of a fade over a range of frames fall. The two fades of the
// program differ on purpose: the curve fades place both ends of the curve
// on frames of the range, the quick fade is a straight ramp of a step per
// frame whose far end lies past it, as sox's fade of the same frames is.
enum class EFadeEnds {
  // Frame 0 at 0 and the range's last frame at 1: a fade over two frames
  // runs from silence to full level, a fade in mirrored in time is the fade
  // out of the same curve, and a crossfade's two sides both reach their ends
  // inside the selection they mix.
  BothInside,
  // Frame k of n at k / n: the last frame of a fade in gets (n - 1) / n of
  // its level, not all of it; the first frame past the range would be the
  // ramp's end.
  FarEndOutside,
};

// The position of a frame along a fade over `frames` frames, 0 at the start
// of the fade, as ends places the far end. A fade without a step between
// its ends (one frame with both inside, none with the far end outside) is
// at its end: 1.
double FadePosition(std::int64_t frame, std::int64_t frames, EFadeEnds ends);

// Base 0 and factor 1 for the straight line.
void GetFadeCurveParameters(TFadeCurveSettings const& fade, double* base, double* factor);
// The sample (signed) scaled by the curve's gain at frame i of a fade whose
// last frame is n (both ends inside: frame n at full level of a fade in).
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
