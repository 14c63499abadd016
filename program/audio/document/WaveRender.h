// Offline rendering of a wave range: the range is read as float blocks of
// 2048 frames per channel, handed to a block callback whose answer drives
// the loop, and what it produces is written to a new audio file. The writer
// hands the finished file to the main thread, where ApplyProcessedWave puts
// it in place of the range as one undo step or opens it as a new document.
#ifndef PROGRAM_AUDIO_DOCUMENT_WAVERENDER_H
#define PROGRAM_AUDIO_DOCUMENT_WAVERENDER_H

#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "program/audio/format/BlockSet.h"
#include "program/audio/format/SampleFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TAudioFile;
class TAudioFileFormat;
class TDoubleList;
struct TInstrumentInfo;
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

// The source converted with the document's filter into the output set
// (with sizeOutput first sized to ceil(frames x destination / source)).
bool ResampleBuffers(TBufferSource const& source, TBlockSet& output, int sourceRate,
                     int destinationRate, bool sizeOutput);

// The tick count at the end of the last render.
std::uint32_t GetLastOfflineProcessEnd();

// 16-bit samples at a step (2 walks one side of interleaved stereo).
struct TInt16Iterator {
  std::int16_t const* Samples = nullptr;
  std::ptrdiff_t Step = 1;
};
// A new two-channel 16-bit wave of frames frames from the two sources, its
// length the frames written. normalize: scaled by min(level, 0x7FFF) / peak
// (silence for a peak of 0); else a peak of 0x8000 or more is brought to
// 0x7FFF and smaller ones are copied unchanged. Null when the file could
// not be written.
TWave* WriteScaledLevels(TInt16Iterator first, TInt16Iterator second, std::int64_t frames, int rate,
                         bool normalize, std::int32_t level, std::int32_t peak);

// Fills buffer with up to frames frames and sets *done to the fraction done
// (0..1): the count, 0 at the end, negative on failure. The buffer is the
// channel pointers (float**) of a float target, else interleaved bytes of
// the target's format.
using TDecodeBlockReader = std::int32_t (*)(void* user, void* buffer, std::int32_t frames,
                                            double* done);
// Passed to the writer unchanged.
struct TDecodeWriterValues {
  std::int32_t Estimate = 0;
  TDoubleList* Chunks = nullptr;
  TInstrumentInfo* Extra = nullptr;
  std::int32_t Tag = 0;
};
// Writes what the reader delivers into a new file of the type in the
// target's pattern (a float source at another rate is converted). With
// openResult the file opens as a new document on the main thread; result
// (may be null) receives the writer's answer. A progress callback takes the
// place of the status-bar gauge. True when everything was read and the file
// kept (a file without frames only with keepEmpty).
bool DecodeToAudioFile(char const* caption, TSamplePattern const& target,
                       TSamplePattern const& source, TDecodeBlockReader read, void* user,
                       TFileName const& output, int fileType, bool openResult, std::int32_t* result,
                       TRenderProgress progress, void* progressUser,
                       TDecodeWriterValues const& values, bool keepEmpty);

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
// What the writer's result message asks of ApplyProcessedWave.
TProcessedWaveRecord ProcessedWaveRecordOf(MessTerminateWaveProcess const& message);
// The writer's result message, answered on the main thread.
std::int32_t HandleProcessedWaveMessage(MessTerminateWaveProcess& message);

#endif
