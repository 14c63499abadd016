// Our own filter stage of the equaliser, bound to the stage entry at start.
// Each band realises the response the EQ page draws: a shelf is two
// first-order shelves of half its gain, the peak is
// (s^2 + k(w0/q)s + w0^2) / (s^2 + (w0/q)s + w0^2) for a boost and its
// inverse for a cut, each by the bilinear transform pre-warped at its corner
// or centre, so that the digital response at f equals the analog one at
// fc x tan(pi f / rate) / tan(pi fc / rate). A band of 0 dB is left out.
#ifndef PROGRAM_AUDIO_PROCESSING_EQFILTERSTAGE_H
#define PROGRAM_AUDIO_PROCESSING_EQFILTERSTAGE_H

struct FilterStageRecord;

// Reads the record's frames through its read function in blocks, filters
// them and writes as many as were read; stops early when a read answers 0
// (a cancellation). Progress goes out as fractions 0 to 1.
void RunEqFilterStage(FilterStageRecord* record);

#endif
