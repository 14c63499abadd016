// Conversions between decibels, linear gains and 16-bit sample amplitudes,
// and between milliseconds and frames. The gain curves of fades are in
// FadeCurves.h.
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

std::int64_t MillisecondsToFrames(double milliseconds, double rate);
std::int64_t SecondsToFrames(double seconds, double rate);
double FramesToSeconds(double frames, double rate);
double FramesToMilliseconds(double frames, double rate);

#endif
