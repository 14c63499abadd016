// Writes one new audio file from blocks of per-channel floats: the header
// through the audio file layer, the samples through a write-behind buffer,
// the peak side file while the samples pass, with rate conversion and
// mono/stereo adaptation on the way. Close finishes the header and reopens
// the file as a registered audio file; a writer that fails or is destroyed
// without Close leaves neither the file nor its peak file behind.
#ifndef PROGRAM_AUDIO_FORMAT_TAUDIOFILEWRITER_H
#define PROGRAM_AUDIO_FORMAT_TAUDIOFILEWRITER_H

#include "foundation/files/TFile.h"
#include "foundation/files/TMemoryMappedFile.h"
#include "foundation/sync/TVitalInterThreadMessage.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileFormat.h"
#include "program/audio/format/TResampler.h"

#include <cstdint>
#include <memory>
#include <vector>

class TAudioObject;

// The writers' files hold at most this many bytes.
constexpr std::int64_t kWriterSizeLimit = 0x7F000000;
// A peak file is kept from this many frames on (one hundred peak blocks).
constexpr std::int32_t kWriterPeakMinFrames = 12800;

// The sample format a file type stores for the requested one: WAV keeps
// 8-bit unsigned and little-endian, AIFF and AU 8-bit signed and big-endian.
void AdaptPatternToFileType(TSamplePattern& pattern, int typeCode);

struct TWriterCloseRequest {
  std::uint8_t Replace;
  std::int32_t* ResultOut;
  std::uint8_t KeepSelection;
  std::uint8_t RateChanged;
  std::int32_t Reserved;
  std::uint8_t ForceNewPattern;
  std::uint8_t UseWrittenLength;
  std::int32_t OptionValue;
  std::int32_t Values[3];
  TAudioFile** AudioFileOut;
  std::uint8_t PostMessage;
  std::uint8_t Reopen;
};
void InitWriterCloseRequest(TWriterCloseRequest& request);

// The result of a writer handed to the main thread's inter-thread handler.
class MessTerminateWaveProcess : public TVitalInterThreadMessage {
public:
  MessTerminateWaveProcess() { SetMessageCode(0); }
  std::int32_t Answer = 0;
  TAudioObject* Source = nullptr;
  std::int32_t Start = 0;
  std::int32_t End = 0;
  std::int32_t Tag = 0;
  TAudioFile* File = nullptr;
  std::uint8_t Replace = 0;
  std::uint8_t KeepSelection = 0;
  std::uint8_t DataFileTemporary = 0;
  TString<char> Description;
  TSamplePattern Pattern;
  std::int32_t PassThrough = 0;
  std::uint8_t PatternChanged = 0;
  std::int32_t One = 1;
  std::int32_t OptionValue = 0;
  std::int32_t Values[3] = {-1, -1, -1};
  TString<char> ResultText;
};
// Answers the writers' messages on the main thread; without one the message
// answers 1 and keeps its source.
using TWriterResultHandler = std::int32_t (*)(MessTerminateWaveProcess& message);
TWriterResultHandler SetWriterResultHandler(TWriterResultHandler handler);

struct TAudioWriterParams {
  TSamplePattern SourcePattern{kSfFloat32LE, 2, false, 44100};
  std::int32_t ExpectedFrames = -1;
  std::int32_t Estimate = 0;
  TSamplePattern FilePattern;
  int Mode = -1;
  TFileName Target; // empty: a temporary file
  TAudioFileFormat Format;
  bool CopyRaw = false;
  bool MakePeaks = true;
  bool NoSideFiles = false;
  bool KeepMarker = false;
  TString<char> ResultText;
  TString<char> Description;
  TDoubleList* Chunks = nullptr;
  TInstrumentInfo* Extra = nullptr;
  TAudioObject* Source = nullptr;
  std::int32_t Tag = 0;
  // The caller tells the person of a failure itself (GetFailureText), at
  // once and once: the writer posts none.
  bool CallerReports = false;
};

// Reads up to frames interleaved frames into buffer: the count, 0 at the
// end, negative on failure.
using TDecodeReader = std::int32_t (*)(void* reader, void* buffer, std::int32_t frames);
// Writes the frames of the reader (interleaved, in the pattern's format) into
// a new file of the type: the target, or a WAV file in the temporary folder
// that goes when it is released. The registered file, or null (no file left
// behind).
// The bytes of a WAV file around its samples, which a decoded file takes
// again: everything up to and with the "data" chunk's header, and what
// followed the samples. The two size fields are written anew.
struct TStoredWaveBytes {
  void const* Header = nullptr;
  std::int32_t HeaderSize = 0;
  void const* Trailer = nullptr;
  std::int32_t TrailerSize = 0;
};
TAudioFile* DecodeToAudioFile(TSamplePattern const& pattern, TDecodeReader read, void* reader,
                              TFileName const* target, int typeCode,
                              TStoredWaveBytes const* stored = nullptr);

// Sees every write of the raw-write path before it reaches the file: its
// position, size and the access granularity both must be multiples of.
using TRawWriteSeam = void (*)(std::int64_t position, std::int32_t size, std::int32_t granularity);
TRawWriteSeam SetRawWriteSeam(TRawWriteSeam seam);

// What the offline rendering hands the writer: the source and the range it
// renders, the selected channels, the float blocks' channel count and rate
// (0: the source's), the target (empty: a temporary file) and the format.
struct TAudioWriterDescription {
  TAudioObject* Source = nullptr;
  TSamplePattern SourcePattern;
  std::int32_t Start = 0;
  std::int32_t Length = 0;
  int SelectedChannels = 0; // 0: the source's count
  int BlockChannels = 0;    // 0: the selected count
  std::int32_t BlockRate = 0;
  TFileName Target;
  std::int32_t PassThrough = 0;
  int Mode = -1;
  bool MakePeaks = true;
  TAudioFileFormat Format;
  std::int32_t RequestedCode = -2; // -2: none
  TString<char> Description;       // carried with the result
};

class TAudioFileWriter {
public:
  explicit TAudioFileWriter(TAudioWriterParams const& params);
  // The stored format: the requested code adapted to the file type; else
  // the temporary-file resolution when the source has fewer bits, else the
  // source's own. A temporary file's result keeps the source's format with
  // the selected channels.
  explicit TAudioFileWriter(TAudioWriterDescription const& description);
  ~TAudioFileWriter();
  TAudioFileWriter(TAudioFileWriter const&) = delete;
  TAudioFileWriter& operator=(TAudioFileWriter const&) = delete;

  // channels null writes silence; position -1 appends, else a frame index.
  bool WriteSamples(float const* const* channels, long frames, long position,
                    std::int64_t* outPosition = nullptr);
  bool Close(bool success, TWriterCloseRequest* request);
  // The plug-ins' write service: bytes at a file position, past the
  // sample buffer; 0, or -1 after reporting the failure once.
  int WriteRawAt(std::int64_t position, void const* data, std::int32_t size);
  // Frames of the file being written as floats; zeros past the written end.
  long ReadSamplesBack(float* const* channels, long firstFrame, long frames);

  TSamplePattern const& GetFilePattern() const { return FilePattern; }
  TSamplePattern const& GetResultPattern() const { return ResultPattern; }
  bool GetChannelCountChanged() const { return ChannelCountChanged; }
  std::int32_t GetExpectedFrames() const { return ExpectedFrames; }
  int GetMode() const { return Mode; }
  std::int32_t GetFramesWritten() const { return FramesWritten; }
  bool HasPeakFile() const { return PeakFile != nullptr; }
  TFileName GetDataFileName() const;
  // What made the writer fail (its first failure), empty while none did.
  TString<char> const& GetFailureText() const { return FailureText; }

private:
  void Open();
  void OpenPluginTarget();
  bool Store(float const* const* channels, long frames, long position, std::int64_t* out);
  bool Convert(float const* const* block, long frames, bool end, long position,
               std::int64_t* outPosition);
  void FlushData();
  void FeedPeaks(std::uint8_t const* data, long frames);
  void FlushPeaks();
  void Report(int entry);
  void Abandon();
  std::int32_t PostResult(TWriterCloseRequest const& request, TAudioFile* reopened, bool temporary);
  bool StorePlugin(float const* const* channels, long frames);
  void DropMap();
  void RawWrite(std::int64_t position, void const* data, std::int32_t size);
  void RawStart(std::int64_t base);
  void RawFlush();
  bool HandOverPluginBlock(bool last);

  static TAudioWriterParams ParamsOf(TAudioWriterDescription const& description);

  TAudioWriterParams Params;
  TAudioObject* Source;
  std::int32_t RangeStart = 0;
  std::int32_t SourceEnd = -1; // -1: the frames written end the range
  std::int32_t SourceRate = 0; // the source object's, when described
  bool ChannelCountChanged = false;
  std::int32_t ExpectedFrames = 0;
  std::int32_t FramesWritten = 0;
  int Mode = -1;
  TSamplePattern SourcePattern;
  TSamplePattern FilePattern;
  TSamplePattern ResultPattern;
  std::int64_t Position = 0;
  std::int64_t Highest = 0;
  std::int32_t DataOffset = 0;
  std::int32_t PeakFrame = 0;
  std::int64_t FrameCounter = 0;
  std::vector<std::int32_t> PeakHigh;
  std::vector<std::int32_t> PeakLow;
  std::vector<std::uint8_t> PeakPending;
  std::vector<std::uint8_t> Buffer; // write-behind
  std::int64_t BufferStart = 0;
  TFile* DataFile = nullptr; // the created file's, or a temporary one of its own
  std::unique_ptr<TFile> OwnDataFile;
  std::unique_ptr<TFile> PeakFile;
  // Modes 100 and 101: the data file mapped over the expected frames; the
  // samples go straight into it, and past its end through the buffer.
  std::unique_ptr<TMemoryMappedFile> Map;
  std::uint8_t* MapStart = nullptr;
  std::int64_t MapSize = 0;
  TAudioFile* Created = nullptr;
  std::unique_ptr<TResampler> Resampler;
  std::vector<std::vector<float>> ResampleOut;
  std::vector<std::vector<float>> Adapted;
  std::vector<std::vector<float>> SilentBlock;
  int EndCalls = 0; // end-of-data calls made to the converter
  int ConverterMargin = 0;
  bool ConverterStarted = false;
  std::int64_t TotalInput = 0;
  bool DuplicateMono = false;
  bool MixToMono = false;
  bool PeaksValid = false;
  bool WriteFailed = false;
  bool ErrorReported = false;
  TString<char> FailureText;
  bool SizeLimitReported = false;
  bool Closed = false;
  bool ClosedWithFailure = false;
  // Formats whose plug-in takes sample blocks: its write context and the
  // float block collected for it.
  TFileInputOutputPlugin const* Plugin = nullptr;
  // A plug-in that writes a header and trailer around raw data.
  TFileInputOutputPlugin const* RawPlugin = nullptr;
  void* PluginContext = nullptr;
  std::vector<std::vector<float>> PluginBlock;
  long PluginFill = 0;
  // The raw-write block of a data file written without the system's
  // buffering: page-aligned memory over [RawBase, RawBase + 65536), the
  // file's own bytes read in first, written at the access granularity.
  bool RawUnbuffered = false;
  std::int32_t RawGranularity = 4096;
  std::uint8_t* RawBuffer = nullptr;
  std::int64_t RawBase = -1;
  std::int32_t RawHeld = 0;
};

#endif
