// The pattern a new audio document starts from, and the question for a raw
// file's pattern.
#ifndef PROGRAM_AUDIO_DOCUMENT_NEWWAVE_H
#define PROGRAM_AUDIO_DOCUMENT_NEWWAVE_H

#include "program/audio/document/SampleFormat.h"

#include <windows.h>

// From the "NewWave" settings: "Res" 32 is float, "Chan" 3 a stereo wave in
// two files (not interleaved), "Rate" the rate.
TSamplePattern GetNewWaveSamplePattern();

// Asks for channels, resolution and rate; true with the answer in pattern.
// A test or a later dialog installs the asking through SetNewWaveAsker; with
// none the question is cancelled.
using TNewWaveAsker = bool (*)(HWND owner, TSamplePattern& pattern, unsigned flags);
bool RunNewWaveDialog(HWND owner, TSamplePattern& pattern, unsigned flags);
TNewWaveAsker SetNewWaveAsker(TNewWaveAsker asker);

#endif
