// Small services over whole audio files: a file's frame count for a pattern,
// the question before files are written over, the check that several files
// share rate and channels, and the render of a document into a file of its
// first file's format.
#ifndef PROGRAM_AUDIO_SAVING_AUDIOFILESERVICES_H
#define PROGRAM_AUDIO_SAVING_AUDIOFILESERVICES_H

#include "foundation/core/TFlexList.h"
#include "foundation/files/TFileName.h"
#include "program/audio/format/SampleFormat.h"

#include <cstdint>
#include <vector>

class AutoProgressBar;
class TWave;

// guess: a 16-bit stereo count from the size (-1 unless a positive multiple
// of 4); else the header's count when its rate, depth and channels are the
// pattern's, and -1 otherwise or when the header cannot be read.
std::int64_t GetFrameCountOfFile(TFileName const& name, TSamplePattern const& pattern, bool guess);

// False when one of the files is open in a document (after saying so) or
// when the person declines writing over the files that exist.
bool ConfirmOverwrite(std::vector<TFileName> const& names, char const* message);
// The question's text for the existing files (empty when there are none).
TString<char> OverwriteQuestion(std::vector<TFileName> const& existing);

// Each file's pattern from its open document, else from its header; the
// first file's goes to pattern. False on a mismatch asked about or an error.
bool CheckFilesMatch(std::vector<TFileName> const& files, bool rates, bool channels,
                     TSamplePattern* pattern, bool showErrors);

// Writes the whole document, in blocks of 4096 frames, into a new file of
// the type and sample format of its first audio file; a cancel or error
// leaves no file. False when nothing was written.
bool RenderWaveToOwnFormat(TWave& wave, TFileName const& name, AutoProgressBar* progress,
                           std::int64_t* counter);

#endif
