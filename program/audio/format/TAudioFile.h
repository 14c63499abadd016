// One audio file on disk as the audio layer sees it: its sample pattern, the
// open data file, where the samples start and how many frames there are, its
// format record, its peak side file, the chunks kept from its header and its
// instrument data. Every file in use is in one process-wide open-file list, so
// that documents over the same file share one object; segments count uses,
// and a file nobody uses or owns closes at the next CloseReleasedAudioFiles.
#ifndef PROGRAM_AUDIO_FORMAT_TAUDIOFILE_H
#define PROGRAM_AUDIO_FORMAT_TAUDIOFILE_H

#include "foundation/core/TDoubleList.h"
#include "foundation/files/TFile.h"
#include "foundation/files/TFileName.h"
#include "foundation/sync/TCriticalSection.h"
#include "program/audio/format/AFileSegment.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/format/TAudioFileFormat.h"
#include "program/audio/format/VirtualFile.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

class TMemoryMappedFile;
class TConfig;
class TEventSubscriber;
struct TInstrumentInfo;

// The chunk records kept in an audio file's chunk list (AIFF and WAV).
struct TAudioChunk : public TListElement {
  char Id[4] = {};
  std::int32_t Size = 0;
  char Form[4] = {};
  std::int16_t Reserved = 0;
  std::uint8_t* Data = nullptr;
  ~TAudioChunk() override;
};

// Base note, ranges, gain and the sustain and release loops, in the order of
// the AIFF "INST" chunk.
struct TInstrumentLoop {
  std::int32_t BeginMarker = -1;
  std::int32_t EndMarker = -1;
  TString<char> BeginName;
  TString<char> EndName;
  std::int32_t Begin = -1; // negative: no loop
  std::int32_t End = -1;
  std::int32_t Extra1 = -1;
  std::int32_t Count = 0;
};
struct TInstrumentInfo {
  TInstrumentLoop Loops[2]; // sustain, release
  std::uint8_t BaseNote = 60;
  std::int8_t Detune = 0;
  std::uint8_t LowNote = 0;
  std::uint8_t HighNote = 127;
  std::uint8_t LowVelocity = 0;
  std::uint8_t HighVelocity = 127;
  std::int8_t Gain = 0;
};
void InitInstrumentInfo(TInstrumentInfo& info);

// Access modes of the data file.
enum EAudioAccess : int { kAccessMapped = 100, kAccessMappedBuffer = 101, kAccessBuffered = 103 };

class TAudioFile : public TSamplePattern,
                   public APhysicalFile,
                   public TListElement,
                   public TMultithreadedObject {
public:
  enum EFlag : std::uint32_t { kCreated = 0x1, kBuildingPeaks = 0x8 };

  explicit TAudioFile(TSamplePattern const& pattern);
  TAudioFile(int access, void* owner, int typeCode, TSamplePattern const& pattern);
  ~TAudioFile() override;
  TAudioFile(TAudioFile const&) = delete;
  TAudioFile& operator=(TAudioFile const&) = delete;

  virtual std::int32_t GetFrameCount() const { return FrameCount; }

  // Registers the segment's byte range with the iterator's buffer slot and
  // binds the iterator to the frames at its position; a segment with the
  // channel flag over a stereo file reads the second channel.
  void PrepareAccess(TVirtualFileIterator& iterator, int bytesPerSample, bool write,
                     long frameLimit) override;

  // Reads the header of an existing file: the frame count for raw files, else 0.
  long Open(TFileName const& name, bool askRaw, bool report, WAVEFORMATEX** compressed,
            TSamplePattern const* pattern);
  // The plug-in's read info into the pattern and format record; false when
  // it declined or answered what the layer cannot hold.
  bool OpenWithPluginInfo(TFileInputOutputPlugin const& plugin, TFileName const& name);
  void OpenDataFile(int access, TFileName const& name, int openFlags, bool keepSize);
  void CloseDataFiles(bool remove);
  void RefreshFileInfo();

  TFileName GetFileName() const;
  std::int64_t GetFileSize();
  FILETIME GetFileTime();
  std::int64_t GetLength() const;

  // Decrements the uses; false when the file may now be closed.
  bool ReleaseUse();
  bool DetachOwner();
  void AddUse();
  long GetUseCount() const { return UseCount.load(std::memory_order_acquire); }
  // No use and no owner are left: the next CloseReleasedAudioFiles deletes it.
  bool IsReleased() const { return Released.load(std::memory_order_acquire); }
  void* GetOwner() const { return Owner; }
  bool IsRegistered() const { return Registered != 0; }

  // Completes the header for the data written; a failed rewrite raises.
  void FinishHeader(std::int64_t dataBytes);

  // 1 when a valid peak file is open and mapped, 0 while a build is under
  // way, -1 without data file or when no peak file could be made.
  int OpenPeakFile();
  std::uint8_t const* GetPeaks() const { return PeakData; }
  long GetLastPeakBlock() const { return LastPeakBlock; }

  // The WAV reader and the size patch (the audio document's code). Without
  // an out pointer for the format record only plain PCM and float formats
  // are accepted; strict refuses any chunk that runs past its parent;
  // chunksOnly fills the chunk list alone and leaves the pattern.
  void ReadRiffChunks(TFileName const& name, WAVEFORMATEX** compressed, bool strict = false,
                      bool chunksOnly = false);
  void PatchRiffSize(std::int64_t dataBytes);
  // The first chunk kept from the header with the code (mmioFOURCC order),
  // at any level; with detach it leaves the list and the caller owns it.
  // Null when there is none.
  TAudioChunk* FindChunk(std::uint32_t code, bool detach);

  bool IsDataFile(TFile const* file) const { return file != nullptr && file == DataFile; }
  bool IsPeakFile(TFile const* file) const { return file != nullptr && file == PeakFile; }
  bool IsPeakMap(TMemoryMappedFile const* map) const { return map != nullptr && map == PeakMap; }

  WAVEFORMATEX* CompressedFormat = nullptr;
  void* Owner = nullptr;
  std::uint8_t Registered = 0;
  // Counted on whichever thread makes or drops a segment. Acquire/release,
  // as any count whose end frees the object: the last use's writes come
  // before the close.
  std::atomic<long> UseCount{0};
  std::uint8_t WantsPeaks = 1;
  std::uint8_t Temporary = 0;
  TFile* DataFile = nullptr;
  TMemoryMappedFile* DataMap = nullptr;
  std::int32_t Access = -1;
  TFile* PeakFile = nullptr;
  TMemoryMappedFile* PeakMap = nullptr;
  std::uint8_t* PeakData = nullptr;
  std::int32_t LastPeakBlock = 0;
  std::int64_t FileSize = 0;
  FILETIME FileTime = {};
  TAudioFileFormat FileFormat;
  std::int32_t TypeCode = kTypeWave;
  std::int32_t SizeFieldPosition = -1;
  std::int32_t DataOffset = 0;
  // Where a WAV file's "PAD " chunk meant the samples to start, and where
  // the frame count of the "fact" written with it lies (0: none).
  std::int32_t PadDataOffset = 0;
  std::int32_t FactFieldPosition = 0;
  std::int32_t FrameCount = 0;
  // The AIFF sample-data alignment the header was written with (its SSND
  // block size), so that a rewrite keeps the header's length.
  std::int32_t SsndBlockSize = 0;
  TDoubleList Chunks;
  TInstrumentInfo* Instrument = nullptr;
  std::uint32_t Flags = 0;

private:
  void MarkReleased();

  // Apart from Flags, which the file's user changes without atomics: set on
  // the thread that drops the last use, read by the one that closes.
  // Release/acquire for the same reason as UseCount.
  std::atomic<bool> Released{false};
};

// Segments of an audio document's channels: each counts a use of its file.
class TAudioFileSegment : public AFileSegment {
public:
  TAudioFileSegment(TAudioFile* file, std::int64_t start, std::int64_t length, int channel);
  TAudioFileSegment(TAudioFileSegment const& other);
  TAudioFileSegment& operator=(TAudioFileSegment const&) = delete;
  ~TAudioFileSegment() override;
  bool IsEqual(AFileSegment const& other) const override;
  // Also the same channel of the file.
  bool IsFollowedBy(AFileSegment const& other) const override;
  bool operator==(TAudioFileSegment const& other) const;
  TAudioFile* GetAudioFile() const { return static_cast<TAudioFile*>(File); }
  AFileSegment* Clone() const override { return new TAudioFileSegment(*this); }
  std::int32_t ChannelFlag;
};

// Type detection: a type code; plugin receives the plug-in that claimed it.
int DetectAudioFileType(TFileName const& name, TFileInputOutputPlugin const** plugin,
                        TSamplePattern const* pattern);

struct TOpenAudioRequest {
  int Access = -1;
  TFileName Name;
  TFileName PeakName;
  bool AskRaw = false;
  bool Report = false;
  TSamplePattern const* Pattern = nullptr;
  long PeakDataSize = 0;
  bool Temporary = false;
};
// A registered file, or null when the opening failed (warned when reported).
TAudioFile* OpenAudioFile(TOpenAudioRequest const& request);
TAudioFile* OpenAudioFileWithPeakFile(TFileName const& name, TFileName const& peakName,
                                      TSamplePattern const* pattern, long peakDataSize,
                                      bool temporary);
TAudioFile* FindOrOpenAudioFile(TFileName const& name, int access, bool* newlyOpened, bool report,
                                TFileName const* peakName, bool openAnew,
                                TSamplePattern const* pattern);
bool IsAudioFileOpen(TFileName const& name);
TAudioFile* NewAudioFileForWave(void* owner, int typeCode, TSamplePattern const& pattern);
TAudioFile* NewTempAudioFileForWave(int access, void* owner, TSamplePattern const& pattern,
                                    long size);
// A registered file of headerless samples of the pattern over a data file
// that is already open, from its first byte; its frames are the whole
// frames the data holds. The audio file owns the data file from the call
// on (a failure deletes it too).
TAudioFile* NewAudioFileFromOpenFile(int typeCode, TFile* dataFile, TSamplePattern const& pattern);

// Creates a file with its header: size goes in as frames and comes back as
// the file's total bytes. A failure deletes the new file.
TAudioFile* CreateAudioFileWithHeader(TFileName const& name, int access, int typeCode, bool pad,
                                      TSamplePattern const& pattern, TDoubleList* chunks,
                                      std::int64_t* size, TInstrumentInfo* instrument);
void DeletePeakFileOf(TFileName const& name);
// The peak file's name: the known audio extension replaced by "gpk", any
// other kept with ".gpk" appended.
TFileName PeakFileNameOf(TFileName const& name);

// The open-file list.
void RegisterAudioFile(TAudioFile* file);
void UnregisterAudioFile(TAudioFile* file);
void CloseReleasedAudioFiles();
long CountOpenAudioFiles();
// A snapshot of the open files, taken under the list lock.
void CollectOpenAudioFiles(std::vector<TAudioFile*>& files);
bool FindOpenAudioFile(bool (*accept)(TFileName const& name, void* data), void* data);
void SubscribeAudioFileList(TEventSubscriber& subscriber);
void UnsubscribeAudioFileList(TEventSubscriber& subscriber);
// Builds the missing peak files of the open files, then repaints the windows
// that waited for peaks; a nested call returns at once.
void CheckPendingPeakFiles();
void AddPeakWaitingWindow(HWND window);

// How a failed opening is shown to the user; the document manager's warning
// by default.
using TAudioWarning = void (*)(char const* text);
TAudioWarning SetAudioWarning(TAudioWarning warning);
void WarnAudioUser(char const* text);

// The settings section "TAudioFile".
struct TAudioFileSettings {
  TFileName TempDir;
  bool Pad = false;
  int AiffPad = 512;
  int TempFileRes = 16;
};
TAudioFileSettings& AudioFileSettings();
void LoadAudioFileSettings(TConfig& config);
void SaveAudioFileSettings(TConfig& config);
std::uint32_t TempFileSampleFormat();
extern int AudioReadFlags;
extern int AudioReadFlagsShared;

// "%.2lf dB" with the given digits; "-144 dB" at or below 2^-23.
char* FormatGainAsDecibels(double gain, char* out, char const* negative, int digits);

#endif
