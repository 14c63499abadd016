// Blocks of float samples, one per channel, that a render passes through a
// callback, and the callback's modes and answers: the common form of the
// renders, the converters and the processors that run in blocks.
#ifndef PROGRAM_AUDIO_FORMAT_BLOCKSET_H
#define PROGRAM_AUDIO_FORMAT_BLOCKSET_H

// One block per channel; Used frames of each are valid.
struct TBlockSet {
  float** Channels = nullptr;
  int Count = 0;
  long Capacity = 0;
  long Used = 0;
  bool Owns = false;
};
void AllocBlockSet(TBlockSet& set, int channels, long capacity);
void FreeBlockSet(TBlockSet& set);

// Modes of a block callback: 0 a new input block, 1 more output from what
// it holds, 2 end of input. Answers below.
enum EBlockAnswer : int {
  kBlockConsumed = 0,
  kBlockWrite = 1,
  kBlockWriteAgain = 2,
  kBlockWriteFinish = 3,
  kBlockRunAgain = 4,
  kBlockAbort = 5,
};
using TBlockCallback = int (*)(void* user, TBlockSet& in, TBlockSet& out, int mode);

#endif
