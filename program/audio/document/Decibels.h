// Conversions between decibels, linear gains and 16-bit sample amplitudes,
// and the gain curves of fades.
#ifndef PROGRAM_AUDIO_DOCUMENT_DECIBELS_H
#define PROGRAM_AUDIO_DOCUMENT_DECIBELS_H

#include <cstdint>

// 20 x log10(65536): 0 dB relative to full scale is an amplitude of 32768.
extern double const kFullScaleDecibels;
extern double const kDecibelsToNatural;
extern double const kNaturalToDecibels;

float DecibelsToGain(double decibels);
// Never below the floor; max(0, floor) for a gain of exactly 1.
double GainToDecibels(double gain, double floor);
// The 16-bit amplitude of a level relative to full scale, at most 32767.
std::int64_t DecibelsToSampleAmplitude(double decibels);
double AmplitudeToDecibels(std::int32_t amplitude);
double AmplitudeToRelativeDecibels(std::int32_t amplitude);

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
// ComputeFadeGain of a sample at frame i of n from its gain of
// ComputeFadeGains: the same value. Where the product lies so near a whole
// number that the gain's last places could tip its truncation, the product
// is made again from the power.
// How near a whole number a product of ScaleByFadeGain may lie before it is
// made again from the power.
extern double const kFadeTieMargin;
std::int64_t ScaleByFadeGain(std::int32_t sample, double gain, std::int64_t i, std::int64_t n,
                             double base, double factor, TFadeCurveSettings const& fade);
// The base of the curve of a shape (row) through a reference point (column).
double FadeCurveBase(int shape, int point);

std::int64_t MillisecondsToFrames(double milliseconds, double rate);
std::int64_t SecondsToFrames(double seconds, double rate);
double FramesToSeconds(double frames, double rate);
double FramesToMilliseconds(double frames, double rate);

#endif
