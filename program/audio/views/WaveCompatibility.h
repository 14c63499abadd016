// The checks before audio of one document goes into another (paste, mix,
// drop of a region, crossfade): the sample rates should agree (the user may
// accept a mismatch) and the combined size must stay below the limit of
// what the program writes. Each check tells the user itself why it refuses.
#ifndef PROGRAM_AUDIO_VIEWS_WAVECOMPATIBILITY_H
#define PROGRAM_AUDIO_VIEWS_WAVECOMPATIBILITY_H

#include <cstdint>

class TWave;

// The texts of the checks (positions of the string file).
enum EWaveCompatibilityText : int {
  kTextCombinedSizeLimit = 351,
  kTextSampleRateMismatch = 356,
};

// The combined documents must stay below this many bytes.
constexpr std::int64_t kCombinedWaveByteLimit = 2000000000;

// True for equal rates; otherwise the answer to a Yes/No question (No by
// default).
bool ConfirmSampleRateMismatch(TWave* a, TWave* b);
// The target's bytes plus what the other adds: the whole other document
// when it is the clipboard or has no selection, else its selection at the
// target's channel count. Below the limit, true; else a stop box and false.
bool CheckCombinedWaveSize(TWave* target, TWave* other);
// The rate check first; the size check only when it agreed.
bool AreWavesCompatible(TWave* target, TWave* other, bool checkRate, bool checkSize);

// Lets the fade dialogs reach the active wave window and the checks.
void InstallFadeDialogHooks();

#endif
