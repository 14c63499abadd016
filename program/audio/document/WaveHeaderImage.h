// The bytes a WAV file of a document would start with, up to and with the
// "data" chunk's header: what the lossless format keeps of the WAV file its
// samples came from, so that decoding gives that file back. Saving a
// document in that format stores the image of the document's own header.
#ifndef PROGRAM_AUDIO_DOCUMENT_WAVEHEADERIMAGE_H
#define PROGRAM_AUDIO_DOCUMENT_WAVEHEADERIMAGE_H

#include "foundation/core/TDoubleList.h"
#include "program/audio/format/SampleFormat.h"

#include <cstdint>
#include <vector>

class TAudioFileFormat;
class TWave;
struct TAudioChunk;

// The header of a WAV file of the pattern with the kept chunks (and the
// extra chunk after them, detached again afterwards), written to a
// temporary file that goes again. Empty when the file came out empty.
std::vector<std::uint8_t> BuildWaveHeaderImage(TSamplePattern const& pattern, TDoubleList* chunks,
                                               TAudioChunk* extra);

// The format to save the document with: for the lossless format a record
// of its own that carries the header image of the document's samples as
// they will be written (one channel for a selection of 1 or 2, the chunks
// kept from a WAV file the document reads), and no trailer; any other
// format as it is.
TAudioFileFormat WithEncoderHeader(TWave& wave, TAudioFileFormat const& format, int selection);

#endif
