// Levels in decibels relative to the full scale of 16-bit samples: the
// reference is 20 x log10(65536), the level of twice the largest amplitude.
#ifndef PROGRAM_AUDIO_PROCESSING_DECIBELS_H
#define PROGRAM_AUDIO_PROCESSING_DECIBELS_H

// 20 x log10(2 x amplitude) minus the reference. An amplitude below 1 is
// taken as 1, the smallest step: log10 of 0 would be minus infinity, which
// no level field can show.
double AmplitudeToRelativeDecibels(int amplitude);
// The amplitude of a level relative to full scale, rounded to the nearest
// integer and clipped to 0 to 32767.
int DecibelsToSampleAmplitude(double decibels);

#endif
