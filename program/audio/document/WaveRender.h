// Offline rendering of a wave range: the range is read as float blocks of
// 2048 frames per channel, handed to a block callback whose answer drives
// the loop, and what it produces is written to a new audio file. The writer
// hands the finished file to the main thread, where ApplyProcessedWave puts
// it in place of the range as one undo step or opens it as a new document.
#ifndef PROGRAM_AUDIO_DOCUMENT_WAVERENDER_H
#define PROGRAM_AUDIO_DOCUMENT_WAVERENDER_H

#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "program/audio/document/SampleFormat.h"

#include <cstdint>
#include <vector>

class TAudioFile;
class TAudioFileFormat;
class TAudioObject;
class TWave;
class MessTerminateWaveProcess;

constexpr long kRenderBlockFrames = 2048;

// The edits' undo descriptions and progress captions.
enum EWaveEditText : int {
  kTextEditCut = 2440,
  kTextEditPaste = 2441,
  kTextEditMove = 2442,
  kTextEditReverse = 2443,
  kTextEditDelete = 2444,
  kTextEditSilence = 2445,
  kTextEditInsertSilence = 2446,
  kTextEditSwap = 2447,
  kTextEditMix = 2448,
  kTextEditInvert = 2449,
  kTextEditDcOffset = 2450,
  kTextEditPeakSearch = 2451,
  kTextEditClipboardName = 2452,
  kTextEditDcMeasure = 2453,
};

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
// (user data, fraction done, input bytes read, the writer's progress value);
// false aborts.
using TRenderProgress = bool (*)(void* user, double done, std::int64_t bytesRead,
                                 std::int64_t writerValue);

// Copies every channel's frames; finishes on modes 1 and 2.
int CopyBlockCallback(void* user, TBlockSet& in, TBlockSet& out, int mode);

// Codes and counts are 32-bit; callbacks, user data and pointers are the
// platform's pointer size. Never stored.
struct RenderRequest {
  std::uint32_t Channels = 0;
  std::int64_t const* Range = nullptr; // first and last frame
  std::int32_t Margin = 0;
  TBlockCallback Callback = nullptr;
  std::int32_t Rate = 0;         // below 1: the document's
  std::int32_t OutChannels = -1; // negative: the input count
  void* User = nullptr;
  char const* Caption = nullptr;
  TFileName const* OutputName = nullptr;
  std::int32_t FormatCode = -2; // -2: the source's
  TAudioFileFormat const* Format = nullptr;
  TRenderProgress Progress = nullptr;
  void* ProgressUser = nullptr;
  bool NewDocument = false;
  bool Quiet = false;
  bool KeepEmpty = false;
};

// Float arrays of equal length, one per channel.
struct TBufferSource {
  float const* const* Channels = nullptr;
  int Count = 0;
  std::int64_t Frames = 0;
};
// A render in memory: margin frames of silence, the source, margin frames of
// silence, in blocks, through the callback (null: a copy); what it produces
// is appended to the output set as far as its capacity goes. The progress
// callback gets -1 for the byte counts; without one the status bar shows
// the progress. False on an abort or a failure other than the framework's
// exceptions, which go on.
bool RenderBuffers(char const* caption, TBufferSource const& source, TBlockSet& output, int margin,
                   TBlockCallback callback, void* user, TRenderProgress progress,
                   void* progressUser);

// The tick count at the end of the last render.
std::uint32_t GetLastOfflineProcessEnd();

// What a finished background process hands the main thread.
struct TProcessedWaveRecord {
  bool Show = false;
  TAudioObject* Source = nullptr;
  TString<char> Originator;
  std::int64_t Start = 0;
  std::int64_t End = 0;
  std::uint32_t Channels = 3;
  TAudioFile* Result = nullptr;
  bool NewDocument = false;
  bool Undoable = true;
  bool OpenResultFile = true;
  TString<char> Description;
};
// Opens a window on a new document through what the wave views install
// (their CreateWaveView); none installed: no window opens.
void OpenViewOnWave(TWave& wave);
// The document that received the result, or null (the error shown).
TWave* ApplyProcessedWave(TProcessedWaveRecord const& record);
// The writer's result message, answered on the main thread.
std::int32_t HandleProcessedWaveMessage(MessTerminateWaveProcess& message);

#endif
