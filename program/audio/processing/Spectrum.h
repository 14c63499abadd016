// Plain numeric routines for spectrum displays: a radix-2 fast Hartley
// transform of one channel or of two interleaved channels, the polar form of
// a Hartley spectrum, tapering windows, pixel heights and display frequency
// tables. n is a power of two; a two-channel array holds n pairs.
#ifndef PROGRAM_AUDIO_PROCESSING_SPECTRUM_H
#define PROGRAM_AUDIO_PROCESSING_SPECTRUM_H

#include <cstdint>
#include <vector>

enum : int {
  kSpectrumNoScale = 1,
  kSpectrumBothChannels = 2,
  kSpectrumLogarithmic = 4,
};

enum : int {
  kWindowHamming = 0x10,
  kWindowHann = 0x20,
  kWindowBlackman = 0x40,
  kWindowBlackmanHarris = 0x80,
  kWindowLinear = 0x100,
};

// In place when source and destination are the same array.
void HartleyTransform(int flags, int n, double const* source, double* destination);
void HartleyTransformStereo(int flags, int n, double const* source, double* destination);
// Magnitudes at 1..n/2-1 and |n/2|, phases in degrees (0 <= phase < 360) at
// n/2+1..n-1; the largest magnitude.
double HartleyToPolar(int flags, int n, double const* source, double* destination);
// The window kind comes with the flags; taper is the percentage of the length
// shaped at each end (50 shapes it all). The table is kept for the process
// and built again when the length, kind or taper changes.
void ApplyWindow(int flags, int taper, int n, double const* source, double* destination);
void ApplyWindowStereo(int flags, int taper, int n, double const* source, double* destination);
void ScaleToHeights(int flags, int height, double reference, int count, double const* values,
                    int* heights);
std::vector<std::int32_t> BuildFrequencyTable(int flags, int lowest, int octaves, int steps,
                                              int* count);

#endif
