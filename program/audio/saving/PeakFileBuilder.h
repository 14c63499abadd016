// The builder of a peak side file: it reads the audio file through a
// temporary document over it, so it stands above the document; the audio
// file reaches it through its hooks when its peak file must be made.
#ifndef PROGRAM_AUDIO_SAVING_PEAKFILEBUILDER_H
#define PROGRAM_AUDIO_SAVING_PEAKFILEBUILDER_H

#include <cstdint>

class TAudioFile;

// Writes the peak bytes of blocks blocks of the file into peaks (channel
// after channel within a block); raises on a read failure or a cancel.
void BuildPeaks(TAudioFile& file, std::uint8_t* peaks, long blocks);

#endif
