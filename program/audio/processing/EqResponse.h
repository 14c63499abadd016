// The magnitude response the EQ page draws, band by band, as linear factors
// of the analog prototypes (the filter stage realises them by the bilinear
// transform, so its response at f equals these at the band's pre-warped
// frequency). A band of 0 dB answers 1. Kept apart from the window so that
// the stage's tests can compare against it.
#ifndef PROGRAM_AUDIO_PROCESSING_EQRESPONSE_H
#define PROGRAM_AUDIO_PROCESSING_EQRESPONSE_H

#include <cstdint>

class EqOpcodes;

double EqLowShelfFactor(double frequency, double corner, std::int32_t gainDb);
double EqPeakFactor(double frequency, double centre, std::int32_t gainDb, std::int32_t q);
double EqHighShelfFactor(double frequency, double corner, std::int32_t gainDb);
// The graph's column value: trunc(20 log10(low x peak x high)) at an
// integer frequency of the block's values.
int EqResponseDb(std::int32_t frequency, EqOpcodes const& block);

#endif
