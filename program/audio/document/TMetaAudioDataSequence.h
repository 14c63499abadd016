// The meta data an audio object carries beside its samples; copied whole with
// the object.
#ifndef PROGRAM_AUDIO_DOCUMENT_TMETAAUDIODATASEQUENCE_H
#define PROGRAM_AUDIO_DOCUMENT_TMETAAUDIODATASEQUENCE_H

#include <string>
#include <vector>

class TMetaAudioDataSequence {
public:
  std::vector<std::string> Items;
};

#endif
