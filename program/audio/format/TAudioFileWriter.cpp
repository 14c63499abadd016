/*
 * Writes blocks of samples to an audio file and, on request, opens the result again. Opening picks
 * one of three destinations: a file the plug-in writes whole, a created file with a header, or a
 * headerless temporary file. Samples then pass through channel adaption and rate conversion into
 * the file's layout and reach the disk through a memory map, a buffer or the plug-in, with peaks
 * gathered on the way. Close must run to keep the file, since a writer destroyed without it
 * deletes its output. Decoders use the same writer, or a shorter path that puts their frames
 * between a stored header and trailer.
 */
#include "program/audio/format/TAudioFileWriter.h"

#include "foundation/errors/TException.h"
#include "foundation/sync/TCommonThreadData.h"
#include "foundation/sync/TThreadEvent.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/PeakFile.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/TAudioObject.h"
#include "program/audio/format/TempFolder.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Limits the sample buffer, and the peak bytes are also written out once this many are waiting.
constexpr long kBufferBytes = 65536;
// Length of the block collected for a plug-in. The channel adaption buffers start at this length
// too but grow when a longer block arrives.
constexpr long kBlockFrames = 2048;
// The converter takes its input and gives its output in blocks this long:
// its batches, and those its helper threads share, span up to a block.
constexpr long kConverterFrames = 16384;

// Has to be a multiple of the file's raw access granularity, or Open gives up: block starts are
// multiples of this size and must be aligned as well.
constexpr std::int32_t kRawBlockBytes = 65536;

// The seam is told the start, size and granularity of each aligned write just before RawFlush
// makes it.
TRawWriteSeam& RawSeam() {
  static TRawWriteSeam seam = nullptr;
  return seam;
}

TWriterResultHandler& ResultHandler() {
  static TWriterResultHandler handler = nullptr;
  return handler;
}

// Carries the finished file to whoever registered a handler. Without a handler the answer is 1,
// which Close takes as acceptance.
class TResultMessage : public MessTerminateWaveProcess {
public:
  void OnReception() override {
    TWriterResultHandler const handler = ResultHandler();
    Answer = handler != nullptr ? handler(*this) : 1;
  }
};

// Each separator throws away what was gathered so far, which leaves the last part of the path:
// "C:\a\b.wav" becomes "b.wav". Characters above ASCII turn into underscores.
std::string TitleOf(TFileName const& name) {
  std::string text;
  TString<unsigned short> const& wide = name.GetName();
  for (unsigned long i = 0; i < wide.GetLength(); ++i) {
    unsigned short const c = wide.c_str()[i];
    if (c == '\\' || c == '/' || c == ':')
      text.clear();
    else
      text += static_cast<char>(c < 128 ? c : '_');
  }
  return text;
}

// The buffer has eight zeroed places and at most seven are filled, so the extension always ends in
// a zero.
TFileName WithExtension(TFileName const& name, char const* extension) {
  TString<unsigned short> text = name.GetName();
  unsigned short wide[8] = {};
  for (int i = 0; extension[i] != 0 && i < 7; ++i)
    wide[i] = static_cast<unsigned short>(extension[i]);
  text.SetExtension(wide, KnownAudioExtensions());
  return TFileName(text);
}

} // namespace

// Brings the samples to the form the file type stores. Wave keeps 8-bit data unsigned and the rest
// little-endian; AIFF and AU keep 8-bit data signed and the rest big-endian, but leave mu-law
// alone. Types not named here keep their pattern.
void AdaptPatternToFileType(TSamplePattern& pattern, int typeCode) {
  TSampleFormat& f = pattern.Format;
  bool const muLaw = (f.Code & kSfMuLaw) != 0;
  switch (typeCode) {
  case kTypeWave:
    if (f.BitDepth == 8 && !muLaw)
      f.SetCode(kSfUnsigned8);
    else
      f.SetBigEndian(false);
    break;
  case kTypeSd2:
    f.SetBigEndian(true);
    break;
  case kTypeAiff:
  case kTypeAu:
    if (f.BitDepth == 8 && !muLaw)
      f.SetCode(kSfSigned8);
    else if (!muLaw)
      f.SetBigEndian(true);
    break;
  default:
    break;
  }
}

// Zero throughout means no reopening, no message and no places for results. Only the three values
// start at -1.
void InitWriterCloseRequest(TWriterCloseRequest& request) {
  std::memset(&request, 0, sizeof request);
  request.Values[0] = request.Values[1] = request.Values[2] = -1;
}

// Handing back the previous seam lets a caller put it back afterwards.
TRawWriteSeam SetRawWriteSeam(TRawWriteSeam seam) {
  TRawWriteSeam const old = RawSeam();
  RawSeam() = seam;
  return old;
}

TWriterResultHandler SetWriterResultHandler(TWriterResultHandler handler) {
  TWriterResultHandler const old = ResultHandler();
  ResultHandler() = handler;
  return old;
}

// The file pattern has to be final before Open, which takes frame size, header and map size from
// it. A raw copy moves bytes unconverted, so there the file must have exactly the source's format.
TAudioFileWriter::TAudioFileWriter(TAudioWriterParams const& params)
    : Params(params), Source(params.Source), SourcePattern(params.SourcePattern),
      FilePattern(params.FilePattern) {
  if (Params.CopyRaw)
    FilePattern = SourcePattern;
  else
    AdaptPatternToFileType(FilePattern, Params.Format.TypeCode);
  FilePattern.Interleaved = 1;
  ResultPattern = FilePattern;
  Open();
}

// Translates the description of a render into writer parameters. The blocks are taken to be
// separate float channels, at the block rate if one is given and at the source's rate otherwise.
TAudioWriterParams TAudioFileWriter::ParamsOf(TAudioWriterDescription const& d) {
  TSamplePattern const& source = d.SourcePattern;
  int const selected = d.SelectedChannels > 0 ? d.SelectedChannels : source.GetChannelCount();
  std::int32_t const rate = d.BlockRate > 0 ? d.BlockRate : source.SampleRate;
  TAudioWriterParams p;
  p.Source = d.Source;
  // The blocks' channels are the file's: a render may write fewer than it
  // reads (a mix to mono).
  int const written = d.BlockChannels > 0 ? d.BlockChannels : selected;
  p.SourcePattern = TSamplePattern(kSfFloat32LE, written, false, rate);
  std::uint32_t code = source.Format.Code;
  // A RequestedCode of -2 means no wish: the source's format is kept unless it has fewer bits than
  // the temporary file setting, which then decides.
  if (d.RequestedCode != -2)
    code = static_cast<std::uint32_t>(d.RequestedCode);
  else if (source.Format.BitDepth < AudioFileSettings().TempFileRes)
    code = MakeSampleFormatCode(AudioFileSettings().TempFileRes, 1);
  p.FilePattern = TSamplePattern(code, written, true, rate);
  // The length counts source frames and is scaled to the written rate: 441000 frames at 44100
  // become 480000 at 48000. The product is formed in 64 bits because it easily outgrows 32.
  std::int64_t const frames =
      source.SampleRate > 0 ? std::int64_t(d.Length) * rate / source.SampleRate : d.Length;
  p.ExpectedFrames = static_cast<std::int32_t>(std::max<std::int64_t>(0, frames));
  p.Mode = d.Mode;
  p.Target = d.Target;
  p.Format = d.Format;
  p.MakePeaks = d.MakePeaks;
  p.Tag = d.PassThrough;
  p.Description = d.Description;
  return p;
}

TAudioFileWriter::TAudioFileWriter(TAudioWriterDescription const& d)
    : Params(ParamsOf(d)), Source(d.Source), SourcePattern(Params.SourcePattern),
      FilePattern(Params.FilePattern) {
  AdaptPatternToFileType(FilePattern, Params.Format.TypeCode);
  FilePattern.Interleaved = 1;
  RangeStart = d.Start;
  // The end is inclusive: a start of 100 and a length of 50 give 149.
  SourceEnd = d.Start + d.Length - 1;
  SourceRate = d.SourcePattern.SampleRate;
  ResultPattern = FilePattern;
  // Without a target the result is described by the source's own pattern, with only the rate and
  // channel count taken from what was written. A changed channel count is remembered for Close.
  if (d.Target.IsEmpty()) {
    ResultPattern = d.SourcePattern;
    ResultPattern.SampleRate = FilePattern.SampleRate;
    ResultPattern.Channels.SetChannelCount(FilePattern.GetChannelCount());
    ChannelCountChanged = FilePattern.GetChannelCount() != d.SourcePattern.GetChannelCount();
  }
  Open();
}

// A format whose plug-in writes the whole file: the plug-in is handed the
// target, which goes again when the writing fails.
void TAudioFileWriter::OpenPluginTarget() {
  if (Params.Target.IsEmpty() || Plugin->Descriptor.OpenWrite == nullptr)
    TExceptionThrower(false).SetAndThrow(ProgramText(kTextWriterFailed));
  TFile::EnsurePath(Params.Target.GetPath(), true);
  OwnDataFile.reset(new TFile(Params.Target, 0x118));
  // Set from the start, so the file vanishes with its object on any failure; Close lifts it once
  // the plug-in has finished.
  OwnDataFile->SetDeleteOnClose();
  DataFile = OwnDataFile.get();
  DataOffset = 0;
  TFormatParameterBlock& block = Params.Format.GetBlock();
  block.Channels = FilePattern.GetChannelCount();
  block.SampleRate = FilePattern.SampleRate;
  block.BitDepth = FilePattern.Format.GetSignedBitDepth();
  // Only a forecast at this point: it may be an estimate, or 0 when nothing is known. The true
  // count reaches the plug-in through CloseWriter.
  block.Frames = block.Frames2 = ExpectedFrames;
  PluginBlock.assign(std::size_t(block.Channels), std::vector<float>(kBlockFrames));
  // The plug-in gets this writer as its handle. DataFile has to be set by now, since WriteRawAt
  // refuses to work without it.
  PluginContext = Plugin->Descriptor.OpenWrite(this, &block);
  if (PluginContext == nullptr)
    TExceptionThrower(false).SetAndThrow(ProgramText(kTextWriterFailed));
}

// Expected frames come in three forms: zero or more is exact, -1 is unknown, and lower values are
// a negated count, so -500 means 500. An unknown length uses the estimate plus a twentieth,
// turning 1000 into 1050.
void TAudioFileWriter::Open() {
  std::int32_t const expected = Params.ExpectedFrames;
  bool known = true;
  if (expected >= 0) {
    ExpectedFrames = expected;
  } else if (expected == -1) {
    known = false;
    ExpectedFrames = Params.Estimate > 0 ? Params.Estimate + Params.Estimate / 20 : 0;
  } else {
    ExpectedFrames = -expected;
  }
  Mode = Params.Mode;
  // Modes 100 and 101 map the file, and a map needs its size in advance, so an unknown length
  // falls back to buffered access.
  if (Mode == -1 || Mode == 104 || ((Mode == 100 || Mode == 101) && !known))
    Mode = kAccessBuffered;
  bool const peaks = Params.MakePeaks && !Params.NoSideFiles;
  int const frameSize = FilePattern.GetFrameSize();
  if (frameSize <= 0)
    TExceptionThrower(false).SetAndThrow(ProgramText(kTextWriterFailed));
  Plugin = Params.Format.Plugin;
  if (Plugin == nullptr && Params.Format.TypeCode != kTypeParis)
    Plugin = FindPluginByType(Params.Format.TypeCode);
  // PARIS files with 16-bit samples do without the plug-in looked up by type; other depths need
  // it.
  if (Plugin == nullptr && Params.Format.TypeCode == kTypeParis &&
      FilePattern.Format.BitDepth != 16)
    Plugin = FindPluginByType(kTypeParis);
  // From here on exactly one route is taken: Plugin set means the plug-in receives the samples,
  // while RawPlugin set means it writes only the parts around samples that this class stores
  // itself.
  if (Plugin != nullptr && PluginReadsInPlace(Plugin, FilePattern.Format.BitDepth)) {
    // Raw data behind the plug-in's header (PARIS 16-bit has a header of
    // the layer's own).
    if (Params.Format.TypeCode != kTypeParis && Plugin->Descriptor.OpenWrite != nullptr)
      RawPlugin = Plugin;
    Plugin = nullptr;
  }
  try {
    // The plug-ins' writers store mono and stereo only and answer more
    // channels with nothing, which would read as a failed write.
    TFileInputOutputPlugin const* const writer = Plugin != nullptr ? Plugin : RawPlugin;
    if (writer != nullptr && FilePattern.GetChannelCount() > 2) {
      char text[512];
      std::snprintf(text, sizeof text, ProgramText(kTextPluginRefusesChannels),
                    writer->Descriptor.LongName, FilePattern.GetChannelCount());
      TExceptionThrower(false).SetAndThrow(text);
    }
    if (Plugin != nullptr) {
      OpenPluginTarget();
    } else if (!Params.Target.IsEmpty()) {
      std::int64_t size = ExpectedFrames;
      Created = CreateAudioFileWithHeader(Params.Target, Mode, Params.Format.TypeCode, true,
                                          FilePattern, Params.Chunks, &size, Params.Extra);
      DataFile = Created->DataFile;
      DataOffset = Created->DataOffset;
      // Modes other than the mapped and sequential ones write without the
      // system's buffering: the plug-in's raw writes keep its alignment.
      RawUnbuffered = Mode != 100 && Mode != 101 && Mode != 105;
      if (RawUnbuffered) {
        // Unbuffered access demands aligned memory as well as aligned positions and sizes, and
        // VirtualAlloc returns whole pages. A granularity that does not divide the block evenly
        // could not be served and is refused.
        RawGranularity = static_cast<std::int32_t>(TFile::GetRawAccessGranularity());
        RawBuffer = static_cast<std::uint8_t*>(
            VirtualAlloc(nullptr, kRawBlockBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (RawBuffer == nullptr || RawGranularity <= 0 || kRawBlockBytes % RawGranularity != 0)
          TExceptionThrower(false).SetAndThrow(ProgramText(kTextWriterFailed));
      }
      if (RawPlugin != nullptr) {
        // Highest serves as the measure of the header here: WriteRawAt raises it while the plug-in
        // opens, so a header of 44 bytes leaves it at 44, and that becomes the data offset.
        Highest = 0;
        TFormatParameterBlock& block = Params.Format.GetBlock();
        block.Channels = FilePattern.GetChannelCount();
        block.SampleRate = FilePattern.SampleRate;
        block.BitDepth = FilePattern.Format.GetSignedBitDepth();
        std::string const title = TitleOf(Params.Target);
        // The title lives only in this scope, so the pointer to it is taken out of the block again
        // right after the call.
        block.WrittenName = const_cast<char*>(title.c_str());
        PluginContext = RawPlugin->Descriptor.OpenWrite(this, &block);
        block.WrittenName = nullptr;
        if (PluginContext == nullptr)
          TExceptionThrower(false).SetAndThrow(ProgramText(kTextWriterFailed));
        DataOffset = static_cast<std::int32_t>(Highest);
        Created->DataOffset = DataOffset;
      }
      if (peaks) {
        TFileName const peakName = PeakFileNameOf(Params.Target);
        PeakFile.reset(new TFile);
        if (!PeakFile->Open(peakName, TFile::OF_ReadWrite | 0x10 | 0x20)) {
          PeakFile.reset();
          TExceptionThrower(true).SetAndThrow(ProgramText(kTextWriterNoPeakFile));
        }
      }
      // A marker file left beside an earlier file of the same name would not belong to the new
      // samples.
      if (!Params.KeepMarker)
        TFile::Delete(WithExtension(Params.Target, "mrk"), false, true);
    } else {
      TFileName folder = AudioFileSettings().TempDir;
      if (folder.IsEmpty())
        folder = GetTempDirectory();
      OwnDataFile.reset(new TFile(folder, 0x20002D00 & ~TFile::OF_Locked));
      DataFile = OwnDataFile.get();
      DataOffset = 0;
      if (peaks)
        PeakFile.reset(new TFile(folder, 0x20002D00 & ~TFile::OF_Locked));
    }
  } catch (...) {
    // The constructors end in this function, and when a constructor throws, the destructor does
    // not run. The files opened so far therefore have to be removed here.
    Abandon();
    throw;
  }
  // The data begins behind the header, so the write position, the end of the data and the start of
  // the buffer all set out from the same byte.
  Position = Highest = BufferStart = DataOffset;
  if ((Mode == 100 || Mode == 101) && Created != nullptr && RawPlugin == nullptr &&
      ExpectedFrames > 0) {
    try {
      // The map covers header and samples: an offset of 44 and 1000 frames of 4 bytes make 4044
      // bytes. Samples beyond it go through the buffer.
      MapSize = DataOffset + std::int64_t(ExpectedFrames) * frameSize;
      Map.reset(new TMemoryMappedFile(*DataFile, true, static_cast<unsigned long>(MapSize)));
      MapStart = reinterpret_cast<std::uint8_t*>(Map->GetStart());
      if (MapStart == nullptr)
        DropMap();
    } catch (AException const&) {
      Abandon();
      throw;
    }
  }
  Buffer.reserve(kBufferBytes);
  int const channels = FilePattern.GetChannelCount();
  // Stays true only while the samples arrive strictly in order; Store clears it at the first jump.
  PeaksValid = PeakFile != nullptr;
  PeakHigh.assign(std::size_t(channels), 0);
  PeakLow.assign(std::size_t(channels), 0);
  // Conversion of rate and channels works on float blocks, so raw copies and other source formats
  // skip this setup.
  if (SourcePattern.Format.Code == kSfFloat32LE && !Params.CopyRaw) {
    if (SourcePattern.SampleRate > 0 && FilePattern.SampleRate > 0 &&
        SourcePattern.SampleRate != FilePattern.SampleRate) {
      // The high-quality filter, its reach widened by the ratio when it
      // goes down, so that the band it keeps is the same.
      TResamplerFilter filter = kResamplerHighQuality;
      // Going from 96000 to 48000 gives a ratio of 2: a half-width of 32 would become 64, and the
      // margin would grow from 66 to 130 frames.
      double const ratio = double(SourcePattern.SampleRate) / FilePattern.SampleRate;
      if (ratio > 1.0)
        filter.HalfWidth = static_cast<int>(std::ceil(filter.HalfWidth * ratio));
      ConverterMargin = 2 * filter.HalfWidth + 2;
      Resampler.reset(new TResampler(channels, -1, SourcePattern.SampleRate, ConverterMargin,
                                     FilePattern.SampleRate, filter));
      // One block of zeros is enough for silence of any length, because Convert feeds it in pieces
      // of at most this size.
      SilentBlock.assign(std::size_t(channels), std::vector<float>(kConverterFrames));
      ResampleOut.assign(std::size_t(channels), std::vector<float>(kConverterFrames));
    }
    if (channels != SourcePattern.GetChannelCount()) {
      Adapted.assign(std::size_t(channels), std::vector<float>(kBlockFrames));
      // A mono source is copied to the left and right channels. Any other difference in channel
      // count is treated as a mix down to mono.
      DuplicateMono = SourcePattern.GetChannelCount() == 1;
      MixToMono = !DuplicateMono;
    }
  }
}

TFileName TAudioFileWriter::GetDataFileName() const {
  return DataFile != nullptr ? DataFile->GetName() : TFileName();
}

// Only the first failure is reported, which keeps its text from being replaced by errors that
// follow from it. With CallerReports set, the text is merely kept for the caller.
void TAudioFileWriter::Report(int entry) {
  if (ErrorReported)
    return;
  ErrorReported = true;
  FailureText = ProgramText(entry);
  if (!Params.CallerReports)
    TExceptionThrower(true).SetAndThrow(FailureText.c_str());
}

// Runs a block through the resampler and stores whatever comes out. The output lags behind the
// input and can differ in length, so one call may store nothing or several blocks.
bool TAudioFileWriter::Convert(float const* const* block, long frames, bool end, long position,
                               std::int64_t* outPosition) {
  int const channels = FilePattern.GetChannelCount();
  std::vector<float*> outs;
  for (auto& o : ResampleOut)
    outs.push_back(o.data());
  std::vector<float*> silent;
  for (auto& c : SilentBlock)
    silent.push_back(c.data());
  TBlockSet out;
  out.Channels = outs.data();
  out.Count = channels;
  out.Capacity = kConverterFrames;
  // Feeds one input block (null: silence) and stores all it gives.
  auto feed = [&](float const* const* data, long count, int mode) {
    TBlockSet in;
    std::vector<float*> pointers;
    // The resampler's block type wants non-const pointers even for input, hence the cast.
    for (int c = 0; c < channels; ++c)
      pointers.push_back(data != nullptr ? const_cast<float*>(data[c]) : silent[std::size_t(c)]);
    in.Channels = pointers.data();
    in.Count = channels;
    in.Capacity = count;
    in.Used = count;
    // One input block may yield more than the output block holds. While kBlockWriteAgain comes
    // back, the same input is offered again in mode 1 to fetch the rest.
    for (int code = Resampler->Process(in, out, mode);; code = Resampler->Process(in, out, 1)) {
      if (out.Used > 0) {
        std::vector<float const*> c(outs.begin(), outs.end());
        if (!Store(c.data(), out.Used, position, outPosition))
          return false;
        // Only the first piece goes to the requested position and the others follow on from it. If
        // no output came yet, the position is kept for the next round.
        position = -1;
      }
      if (code != kBlockWriteAgain)
        return true;
    }
  };
  // Mode 2 closes the stream and is wanted exactly once, even with a count of 0, so the loop lets
  // it through and then stops.
  auto silence = [&](long count, int mode) {
    while (count > 0 || mode == 2) {
      long const n = std::min(count, kConverterFrames);
      if (!feed(nullptr, n, mode))
        return false;
      count -= n;
      if (mode == 2)
        break;
    }
    return true;
  };
  // The very first call puts a margin of silence ahead of the data, so the filter has something to
  // reach back into.
  if (!ConverterStarted) {
    ConverterStarted = true;
    if (!silence(ConverterMargin, 0))
      return false;
  }
  // Longer blocks are cut to the converter's size: 40000 frames go in as 16384, 16384 and 7232.
  for (long done = 0; done < frames;) {
    long const n = std::min(frames - done, kConverterFrames);
    std::vector<float const*> part;
    for (int c = 0; c < channels; ++c)
      part.push_back(block[c] + done);
    if (!feed(part.data(), n, 0))
      return false;
    done += n;
  }
  if (!end)
    return true;
  // The output ends where the input did: the margin of silence after the
  // data lets the filter's last taps run out.
  Resampler->SetOutputLimit(TotalInput);
  return silence(ConverterMargin, 0) && silence(0, 2);
}

// Null channels with a frame count stand for silence, and null channels with 0 frames mark the end
// of the data. A negative position appends; otherwise it counts frames from the start of the data.
// Once a write has failed, each later call returns false.
bool TAudioFileWriter::WriteSamples(float const* const* channels, long frames, long position,
                                    std::int64_t* outPosition) {
  // Position counts bytes from the start of the file, so the header is part of the limit. The flag
  // keeps a caller that carries on from repeating the message.
  if (Position > kWriterSizeLimit) {
    if (!SizeLimitReported) {
      SizeLimitReported = true;
      Report(kTextWriterTooLarge);
    }
    return false;
  }
  if (WriteFailed)
    return false;
  if (frames == 0 && channels != nullptr)
    return true;
  try {
    float const* const* block = channels;
    std::vector<float const*> pointers;
    if ((DuplicateMono || MixToMono) && channels != nullptr) {
      // The buffers only ever grow, so after the longest block has passed no more memory is
      // requested.
      for (auto& a : Adapted)
        if (static_cast<long>(a.size()) < frames)
          a.resize(std::size_t(frames), 0.0f);
      if (DuplicateMono) {
        std::copy(channels[0], channels[0] + frames, Adapted[0].begin());
        std::copy(channels[0], channels[0] + frames, Adapted[1].begin());
      } else {
        // Halving the sum keeps the mix in range: two channels at 1.0 give 1.0, not 2.0.
        for (long i = 0; i < frames; ++i)
          Adapted[0][std::size_t(i)] = (channels[0][i] + channels[1][i]) * 0.5f;
      }
      for (auto& a : Adapted)
        pointers.push_back(a.data());
      block = pointers.data();
    }
    if (Resampler != nullptr) {
      if (channels == nullptr && frames > 0) {
        // Silence through the converter keeps its timing.
        std::vector<std::vector<float>> silent(FilePattern.GetChannelCount(),
                                               std::vector<float>(std::size_t(frames)));
        std::vector<float const*> p;
        for (auto& s : silent)
          p.push_back(s.data());
        return WriteSamples(p.data(), frames, position, outPosition);
      }
      bool const end = channels == nullptr;
      // The end is run through the converter only once. A second pass would feed the closing
      // silence again.
      if (end && EndCalls++ > 0)
        return true;
      // Counts the frames that really came in, without the margins of silence; Convert limits the
      // output by it.
      if (!end)
        TotalInput += frames;
      return Convert(end ? nullptr : block, end ? 0 : frames, end, position, outPosition);
    }
    if (channels == nullptr && frames == 0)
      return true; // the end of data: nothing pending without a converter
    return Store(block, frames, position, outPosition);
  } catch (AException const& e) {
    // Set ahead of Report, so that later calls and Close see the failure however Report ends.
    WriteFailed = true;
    Report(kTextWriterFailed);
    (void)e;
    return false;
  }
}

// Gathers frames until a block is full and then hands it over. Frames count as written as soon as
// they are gathered, because Close still delivers the unfinished block.
bool TAudioFileWriter::StorePlugin(float const* const* channels, long frames) {
  int const count = static_cast<int>(PluginBlock.size());
  for (long done = 0; done < frames;) {
    long const n = std::min(frames - done, kBlockFrames - PluginFill);
    for (int c = 0; c < count; ++c) {
      float* const to = PluginBlock[std::size_t(c)].data() + PluginFill;
      if (channels == nullptr)
        std::fill(to, to + n, 0.0f);
      else
        std::copy(channels[c] + done, channels[c] + done + n, to);
    }
    PluginFill += n;
    done += n;
    FramesWritten += n;
    if (PluginFill == kBlockFrames && !HandOverPluginBlock(false))
      return false;
  }
  return true;
}

bool TAudioFileWriter::HandOverPluginBlock(bool last) {
  TPluginDescriptor const& d = Plugin->Descriptor;
  int const count = static_cast<int>(PluginBlock.size());
  std::vector<float const*> floats;
  for (auto& b : PluginBlock)
    floats.push_back(b.data());
  std::vector<std::uint8_t> bytes;
  void const* samples = floats.data();
  // Kind 1 takes the float channels as they are. Kind 4 gets 16-bit samples, and other kinds get
  // 24 bits in 32-bit words.
  if (d.SampleKind != 1) {
    std::uint32_t const code = d.SampleKind == 4 ? kSfInt16LE : kSfInt24In32LE;
    TSampleFormat format{code, 0};
    format.UpdateBitDepth();
    // The extra byte keeps the vector from being empty when the last block has no frames.
    bytes.resize(
        std::size_t(PluginFill) * std::size_t(count) * std::size_t(format.GetBytesPerSample()) + 1);
    ConvertSamplesFromFloat(floats.data(), 0, count, PluginFill, bytes.data(), 0, code);
    samples = bytes.data();
  }
  std::int32_t consumed = 0;
  // The final call passes no place for the consumed count, so the plug-in has no way to leave
  // frames for later.
  if (d.WriteFrames(PluginContext, samples, PluginFill, last ? nullptr : &consumed, nullptr) != 0) {
    WriteFailed = true;
    Report(kTextWriterFailed);
    return false;
  }
  if (last)
    consumed = PluginFill;
  // The plug-in's answer is forced between 0 and the frames offered before it is used as an
  // offset. If it takes 2000 of 2048, the remaining 48 move to the front and the next frames
  // follow them.
  consumed = std::max<std::int32_t>(0, std::min<std::int32_t>(consumed, PluginFill));
  for (auto& b : PluginBlock)
    std::copy(b.begin() + consumed, b.begin() + PluginFill, b.begin());
  PluginFill -= consumed;
  return true;
}

// Puts frames into the file's layout, in the map while there is one and in the buffer otherwise.
// Null channels write silence, and a negative position continues at Position.
bool TAudioFileWriter::Store(float const* const* channels, long frames, long position,
                             std::int64_t* outPosition) {
  if (PluginContext != nullptr && Plugin != nullptr)
    return StorePlugin(channels, frames); // plug-ins take their frames in order
  int const frameSize = FilePattern.GetFrameSize();
  int const count = FilePattern.GetChannelCount();
  std::int64_t const target =
      position < 0 ? Position : DataOffset + std::int64_t(position) * frameSize;
  // Peak bytes stand for consecutive blocks of frames, so a write anywhere else makes them
  // useless; Close then drops the peak file.
  if (target != Position)
    PeaksValid = false;
  if (target > Highest) {
    long const gap = static_cast<long>((target - Highest) / frameSize);
    Position = Highest;
    if (!Store(nullptr, gap, -1, nullptr))
      return false;
  }
  // The buffer holds one unbroken run of bytes from BufferStart, so it has to be written out
  // before the position moves elsewhere.
  if (target != Position) {
    FlushData();
    Position = BufferStart = target;
  }
  long done = 0;
  while (done < frames) {
    std::uint8_t* out = nullptr;
    long n = 0;
    if (MapStart != nullptr) {
      long const room = static_cast<long>((MapSize - Position) / frameSize);
      // Once the map has no room for a whole frame, it is given up and the loop goes round again,
      // this time into the buffer.
      if (room <= 0) {
        DropMap();
        continue;
      }
      n = std::min(room, frames - done);
      out = MapStart + Position;
    } else {
      // Room is counted in whole frames, so a frame is never split between two buffers: with
      // 6-byte frames, 10922 fit in an empty one.
      long const room = static_cast<long>((kBufferBytes - long(Buffer.size())) / frameSize);
      if (room <= 0) {
        FlushData();
        continue;
      }
      n = std::min(room, frames - done);
      std::size_t const at = Buffer.size();
      Buffer.resize(at + std::size_t(n) * std::size_t(frameSize));
      out = Buffer.data() + at;
    }
    // Unsigned 8-bit samples are centred on 0x80, so filling with zeros would write full negative
    // swing instead of silence.
    if (channels == nullptr)
      std::memset(out, FilePattern.Format.Code == kSfUnsigned8 ? 0x80 : 0,
                  std::size_t(n) * std::size_t(frameSize));
    else if (Params.CopyRaw)
      std::memcpy(out,
                  reinterpret_cast<std::uint8_t const*>(channels[0]) +
                      std::size_t(done) * std::size_t(frameSize),
                  std::size_t(n) * std::size_t(frameSize));
    else
      ConvertSamplesFromFloat(channels, done, count, n, out, 0, FilePattern.Format.Code);
    // Peaks are taken from the finished bytes, so they show the samples as the file holds them,
    // after conversion.
    if (PeakFile != nullptr && PeaksValid)
      FeedPeaks(out, n);
    done += n;
    Position += std::int64_t(n) * frameSize;
    FramesWritten += n;
    // Rewriting earlier frames leaves this end where it is, which is why Close measures the file
    // by Highest.
    Highest = std::max(Highest, Position);
  }
  if (outPosition != nullptr)
    *outPosition = Position;
  return true;
}

// The buffer takes over at the byte where the map stopped, so BufferStart has to follow Position.
void TAudioFileWriter::DropMap() {
  Map.reset();
  MapStart = nullptr;
  MapSize = 0;
  BufferStart = Position;
}

void TAudioFileWriter::FlushData() {
  if (Buffer.empty())
    return;
  RawFlush(); // first: the samples may lie within its last granule

  // The file pointer may have been moved by raw writes or by reading back, so each flush seeks for
  // itself.
  DataFile->Seek(static_cast<long>(BufferStart), TFile::SO_Begin, true);
  DataFile->Write(Buffer.data(), static_cast<unsigned long>(Buffer.size()), false);
  BufferStart += static_cast<std::int64_t>(Buffer.size());
  Buffer.clear();
}

// FrameCounter runs on between calls, so a block begun in one call is completed in a later one.
// Each full block gives one byte per channel; a part block at the end gives none, and Close counts
// the peak bytes accordingly.
void TAudioFileWriter::FeedPeaks(std::uint8_t const* data, long frames) {
  int const channels = FilePattern.GetChannelCount();
  long const frameSize = FilePattern.GetFrameSize();
  // A peak block at a time, so that the samples are read in one loop per
  // block rather than one call each.
  for (long i = 0; i < frames;) {
    long const room = kPeakBlockFrames - static_cast<long>(FrameCounter % kPeakBlockFrames);
    long const n = std::min(room, frames - i);
    MergeInterleavedInt16Extremes(data + i * frameSize, channels, n, FilePattern.Format.Code,
                                  PeakHigh.data(), PeakLow.data());
    i += n;
    FrameCounter += n;
    if (FrameCounter % kPeakBlockFrames == 0) {
      for (int c = 0; c < channels; ++c) {
        // After its byte is made, each channel starts again from zero, so the next block does not
        // inherit its extremes.
        PeakPending.push_back(PeakByte(PeakHigh[std::size_t(c)], PeakLow[std::size_t(c)]));
        PeakHigh[std::size_t(c)] = PeakLow[std::size_t(c)] = 0;
      }
      if (PeakPending.size() >= std::size_t(kBufferBytes))
        FlushPeaks();
    }
  }
}

void TAudioFileWriter::FlushPeaks() {
  if (PeakPending.empty() || PeakFile == nullptr)
    return;
  PeakFile->Write(PeakPending.data(), static_cast<unsigned long>(PeakPending.size()), false);
  PeakPending.clear();
}

// Writes at an absolute byte position of the file, header included, and leaves the sample position
// alone. It returns 0 for success and -1 for a refused or failed write; an empty write succeeds
// without touching anything.
int TAudioFileWriter::WriteRawAt(std::int64_t position, void const* data, std::int32_t size) {
  if (size == 0)
    return 0;
  if (DataFile == nullptr || position < 0 || position + size > kWriterSizeLimit)
    return -1;
  try {
    // Samples still waiting go out first, so that the raw bytes win where the two overlap.
    FlushData();
    if (RawBuffer != nullptr) {
      RawWrite(position, data, size);
    } else {
      DataFile->Seek(static_cast<long>(position), TFile::SO_Begin, true);
      DataFile->Write(data, static_cast<unsigned long>(size), false);
    }
    Highest = std::max(Highest, position + size);
    return 0;
  } catch (AException const&) {
    WriteFailed = true;
    Report(kTextWriterFailed);
    return -1;
  }
}

// Collects writes in one aligned block and moves to another when the position leaves it. For
// 100000 bytes at 70000, the block starts at 65536, takes 61072 bytes at offset 4464, and the
// other 38928 go into the block at 131072.
void TAudioFileWriter::RawWrite(std::int64_t position, void const* data, std::int32_t size) {
  auto const* bytes = static_cast<std::uint8_t const*>(data);
  while (size > 0) {
    if (RawBase < 0 || position < RawBase || position >= RawBase + kRawBlockBytes) {
      RawFlush();
      RawStart(position / kRawBlockBytes * kRawBlockBytes);
    }
    std::int32_t const at = static_cast<std::int32_t>(position - RawBase);
    std::int32_t const n = std::min(size, kRawBlockBytes - at);
    std::memcpy(RawBuffer + at, bytes, std::size_t(n));
    // Marks the furthest byte used. A later write nearer the front must not lower it, or the end
    // of the block would be left out of the flush.
    RawHeld = std::max(RawHeld, at + n);
    position += n;
    bytes += n;
    size -= n;
  }
}

// A block that starts within the file holds the file's bytes first, so that
// the whole granules written back keep what lies around the new bytes.
void TAudioFileWriter::RawStart(std::int64_t base) {
  // Bytes beyond the end of the file stay zero, so rounding up to a granule never writes leftovers
  // of the previous block.
  std::memset(RawBuffer, 0, kRawBlockBytes);
  RawBase = base;
  RawHeld = 0;
  std::int64_t const size = DataFile->GetSize();
  if (base < size) {
    long const n = static_cast<long>(std::min<std::int64_t>(kRawBlockBytes, size - base));
    DataFile->Seek(static_cast<long>(base), TFile::SO_Begin, true);
    DataFile->ReadSecure(RawBuffer, n, true);
  }
}

void TAudioFileWriter::RawFlush() {
  if (RawBase < 0 || RawHeld == 0)
    return;
  // Rounds up to whole granules: 700 bytes at a granularity of 512 become 1024. The file can thus
  // end later than its data, until Close cuts it.
  std::int32_t const size = (RawHeld + RawGranularity - 1) / RawGranularity * RawGranularity;
  // The system refuses unaligned writes of unbuffered files; Wine does not,
  // so the path checks itself.
  if (RawBase % RawGranularity != 0 || size % RawGranularity != 0 || size > kRawBlockBytes)
    TExceptionThrower(false).SetAndThrow(ProgramText(kTextWriterFailed));
  if (RawSeam() != nullptr)
    RawSeam()(RawBase, size, RawGranularity);
  DataFile->Seek(static_cast<long>(RawBase), TFile::SO_Begin, true);
  DataFile->Write(RawBuffer, static_cast<unsigned long>(size), false);
  // Marks the block as empty. The next raw write starts a block again and reads the file afresh,
  // including samples flushed in the meantime.
  RawBase = -1;
  RawHeld = 0;
}

// Returns the asked number of frames even when fewer exist, with silence for the rest, and 0 only
// on failure. The first frame must not be negative.
long TAudioFileWriter::ReadSamplesBack(float* const* channels, long firstFrame, long frames) {
  int const frameSize = FilePattern.GetFrameSize();
  int const count = FilePattern.GetChannelCount();
  try {
    // Samples still in the buffer count towards Highest, so they have to be in the file before it
    // is read.
    FlushData();
    std::vector<std::uint8_t> bytes(std::size_t(frames) * std::size_t(frameSize), 0);
    std::int64_t const from = DataOffset + std::int64_t(firstFrame) * frameSize;
    long const available =
        from < Highest
            ? static_cast<long>(std::min<std::int64_t>(frames, (Highest - from) / frameSize))
            : 0;
    // The map is read directly only if it covers the whole range; otherwise the file supplies all
    // of it.
    if (available > 0 && MapStart != nullptr && from + available * frameSize <= MapSize) {
      std::memcpy(bytes.data(), MapStart + from, std::size_t(available) * std::size_t(frameSize));
    } else if (available > 0) {
      DataFile->Seek(static_cast<long>(from), TFile::SO_Begin, true);
      DataFile->ReadSecure(bytes.data(), available * frameSize, true);
    }
    ConvertInterleavedToFloat(bytes.data(), 0, count, -1, available, channels, 0, 0,
                              FilePattern.Format.Code);
    for (int c = 0; c < count; ++c)
      std::fill(channels[c] + available, channels[c] + frames, 0.0f);
    // The data file's position is the buffer's concern alone.
    return frames;
  } catch (AException const&) {
    Report(kTextWriterFailed);
    return 0;
  }
}

// Removes everything written so far. Each part is cleared as it goes, so a second call finds
// nothing left to do.
void TAudioFileWriter::Abandon() {
  DropMap();
  // The plug-in is closed while the data file is still open, in case it writes once more through
  // this writer. The -1 stands in place of a frame count.
  if (PluginContext != nullptr) {
    (Plugin != nullptr ? Plugin : RawPlugin)->Descriptor.CloseWriter(PluginContext, -1);
    PluginContext = nullptr;
  }
  // The names are fetched now because the objects that know them are closed before the files are
  // deleted by name.
  TFileName dataName = GetDataFileName();
  TFileName peakName = PeakFile != nullptr ? PeakFile->GetName() : TFileName();
  if (PeakFile != nullptr)
    PeakFile->SetDeleteOnClose();
  PeakFile.reset();
  if (OwnDataFile != nullptr)
    OwnDataFile->SetDeleteOnClose();
  OwnDataFile.reset();
  if (Created != nullptr) {
    Created->CloseDataFiles(true);
    delete Created;
    Created = nullptr;
  }
  DataFile = nullptr;
  if (!dataName.IsEmpty())
    TFile::Delete(dataName, false, true);
  if (!peakName.IsEmpty())
    TFile::Delete(peakName, false, true);
}

// The result goes to the main thread's document as a message; its answer
// says whether the document took it.
std::int32_t TAudioFileWriter::PostResult(TWriterCloseRequest const& request, TAudioFile* reopened,
                                          bool temporary) {
  bool const mainThread = IsLibraryMainThread();
  TResultMessage message;
  TThreadEvent done(false, false);
  message.Source = Source;
  message.Start = RangeStart;
  // Reports the asked range unless the request wants the written length: a start of 100 and 50
  // written frames end at 149.
  message.End =
      SourceEnd >= 0 && !request.UseWrittenLength ? SourceEnd : RangeStart + FramesWritten - 1;
  message.Tag = Params.Tag;
  message.File = reopened;
  message.Replace = request.Replace;
  message.KeepSelection = request.Replace ? 0 : request.KeepSelection;
  message.DataFileTemporary = temporary ? 1 : 0;
  message.Description = Params.Description;
  message.Pattern = ResultPattern;
  message.PatternChanged =
      request.ForceNewPattern || (SourceRate > 0 && SourceRate != ResultPattern.SampleRate) ? 1 : 0;
  message.OptionValue = request.OptionValue;
  for (int i = 0; i < 3; ++i)
    message.Values[i] = request.Values[i];
  if (request.Replace && !Params.ResultText.IsEmpty())
    message.ResultText = Params.ResultText;
  if (mainThread) {
    PostOrSendMessage(&message);
  } else {
    message.SetDoneEvent(&done);
    PostOrSendMessage(&message);
    // The message and its event live on this stack, so the thread must not go on before the main
    // thread has dealt with them.
    g_vitalInterThreadMessageAgent.Wait(GetLibraryMainThreadId(), done);
  }
  // A source cleared in the message must not be touched again, neither here nor by the destructor.
  // One that remains has its busy flag taken back.
  if (message.Source == nullptr)
    Source = nullptr;
  else if (Source != nullptr)
    Source->ExchangeBusyFlag(0);
  return message.Answer;
}

// Finishes the file or discards it. The first call decides, and any further call returns false.
// After a success without a message the result is true; with one, it tells whether the message was
// accepted.
bool TAudioFileWriter::Close(bool success, TWriterCloseRequest* request) {
  if (Closed)
    return false;
  // Announces the end of the data while writing is still allowed, so that the converter can
  // release the frames it holds back.
  if (success && !WriteSamples(nullptr, 0, -1, nullptr))
    success = false;
  Closed = true;
  if (WriteFailed)
    success = false;
  // Both results are cleared before anything can fail, so an early return never leaves the caller
  // with old values.
  if (request != nullptr) {
    if (request->ResultOut != nullptr)
      *request->ResultOut = 0;
    if (request->AudioFileOut != nullptr)
      *request->AudioFileOut = nullptr;
  }
  if (!success) {
    ClosedWithFailure = true;
    if (Source != nullptr && !Params.NoSideFiles)
      Source->EndExclusiveUse();
    Abandon();
    return false;
  }
  TAudioFile* reopened = nullptr;
  bool temporary = false;
  try {
    FlushData();
    // Windows will not shorten a file while a map of it is open.
    DropMap(); // the file is cut to its frames next
    int const frameSize = FilePattern.GetFrameSize();
    // FramesWritten also counts frames written twice, so it fits only the plug-ins' ordered
    // output. Otherwise the extent of the data gives the number.
    std::int32_t const frames = PluginContext != nullptr
                                    ? FramesWritten
                                    : static_cast<std::int32_t>((Highest - DataOffset) / frameSize);
    ExpectedFrames = frames;
    // Short files and those written out of order end up without a peak file.
    if (PeakFile != nullptr && frames >= kWriterPeakMinFrames && PeaksValid) {
      FlushPeaks();
    } else if (PeakFile != nullptr) {
      TFileName const name = PeakFile->GetName();
      PeakFile->SetDeleteOnClose();
      PeakFile.reset();
      TFile::Delete(name, false, true);
    }
    TFileName const peakName = PeakFile != nullptr ? PeakFile->GetName() : TFileName();
    TFileName dataName;
    if (PluginContext != nullptr && Plugin != nullptr) {
      // Delivers what is left of the last block, which may be no frames at all; the plug-in learns
      // that the data ends here.
      bool handed = HandOverPluginBlock(true);
      void* const context = PluginContext;
      // Cleared before the plug-in closes it, so that Abandon does not close it a second time if
      // an error follows.
      PluginContext = nullptr;
      if (Plugin->Descriptor.CloseWriter(context, handed ? FramesWritten : -1) != 0 || !handed) {
        Report(kTextWriterFailed);
        TExceptionThrower(false).SetAndThrow();
      }
      dataName = DataFile->GetName();
      DataFile->SetSize(static_cast<long>(Highest));
      OwnDataFile->UnsetDeleteOnClose();
      OwnDataFile.reset();
      DataFile = nullptr;
      if (request == nullptr || !request->Reopen)
        return true;
    } else if (Created != nullptr) {
      // Trailing bytes of a file prepared for more frames are cut off first.
      Created->FrameCount = frames;
      DataFile->SetSize(static_cast<long>(Highest));
      // This plug-in may add bytes behind the samples as it closes, which raises Highest. That is
      // why the size is set once before the call and again after it.
      if (RawPlugin != nullptr) {
        void* const context = PluginContext;
        PluginContext = nullptr;
        if (RawPlugin->Descriptor.CloseWriter(context, frames) != 0) {
          Report(kTextWriterFailed);
          TExceptionThrower(false).SetAndThrow();
        }
      }
      // Whole granules end past the last byte: the file is cut to it.
      RawFlush();
      DataFile->SetSize(static_cast<long>(Highest));
      // Comes last of the writes, when the number of data bytes is settled.
      Created->FinishHeader(std::int64_t(frames) * frameSize);
      dataName = DataFile->GetName();
      PeakFile.reset();
      delete Created; // its destructor takes it out of the open-file list
      Created = nullptr;
      DataFile = nullptr;
      if (request == nullptr || !request->Reopen)
        return true;
    } else {
      dataName = DataFile->GetName();
      DataFile->SetSize(static_cast<long>(Highest));
      OwnDataFile->UnsetDeleteOnClose();
      OwnDataFile.reset();
      DataFile = nullptr;
      if (PeakFile != nullptr)
        PeakFile->UnsetDeleteOnClose();
      PeakFile.reset();
      temporary = true;
      // A temporary file that nobody opens would serve no purpose, so it is deleted, and the
      // writing still counts as a success.
      if (request == nullptr || !request->Reopen) {
        TFile::Delete(dataName, false, true);
        if (!peakName.IsEmpty())
          TFile::Delete(peakName, false, true);
        return true;
      }
    }
    if (ChannelCountChanged)
      request->RateChanged = 1;
    // A temporary file has no header to describe its samples, so the pattern must be passed along;
    // other files speak for themselves.
    TSamplePattern const* pattern = temporary ? &FilePattern : nullptr;
    reopened = OpenAudioFileWithPeakFile(
        dataName, peakName, pattern,
        peakName.IsEmpty() ? 0 : frames / kPeakBlockFrames * FilePattern.GetChannelCount(),
        temporary);
    if (reopened == nullptr)
      TExceptionThrower(false).SetAndThrow(ProgramText(kTextWriterFailed));
    if (request->AudioFileOut != nullptr)
      *request->AudioFileOut = reopened;
    // When no message is wanted, the result counts as accepted.
    std::int32_t const answer =
        request->PostMessage ? PostResult(*request, reopened, temporary) : 1;
    if (request->ResultOut != nullptr)
      *request->ResultOut = answer;
    return answer != 0;
  } catch (AException const&) {
    if (reopened != nullptr && request != nullptr && request->AudioFileOut != nullptr)
      *request->AudioFileOut = nullptr;
    if (Source != nullptr)
      Source->EndExclusiveUse();
    ClosedWithFailure = true;
    Report(kTextWriterFailed);
    Abandon();
    return false;
  }
}

// Ending without Close counts as failure and deletes the output, which covers callers that leave
// through an exception.
TAudioFileWriter::~TAudioFileWriter() {
  if (!Closed) {
    ClosedWithFailure = true;
    Abandon();
  }
  if (Source != nullptr)
    Source->ExchangeBusyFlag(0);
  if (RawBuffer != nullptr)
    VirtualFree(RawBuffer, 0, MEM_RELEASE);
}

namespace {

// Hands the reader's frames to the sink block by block; false when the
// reader fails or the sink refuses a block.
template <class TSink>
bool PumpFrames(TDecodeReader read, void* reader, int frameSize, std::int32_t blockFrames,
                TSink sink) {
  std::vector<std::uint8_t> buffer(std::size_t(blockFrames) * std::size_t(frameSize));
  for (;;) {
    std::int32_t const got = read(reader, buffer.data(), blockFrames);
    // A count above the block length would exceed the buffer handed to the sink, so it is treated
    // like a failing reader.
    if (got < 0 || got > blockFrames)
      return false;
    if (got == 0)
      return true;
    if (!sink(buffer.data(), got))
      return false;
  }
}

// Writes the stored header, the frames and the stored trailer, mends the two
// sizes and opens the result; a file that does not open as the frames' own
// layout is deleted.
TAudioFile* DecodeAroundStoredBytes(TSamplePattern const& pattern, TDecodeReader read, void* reader,
                                    TFileName const& name, bool temporary,
                                    TStoredWaveBytes const& stored) {
  // The sizes to be mended lie at byte 4 and in the header's last four bytes. With at least 20
  // bytes, the two fields cannot overlap.
  if (stored.Header == nullptr || stored.HeaderSize < 20 || stored.TrailerSize < 0)
    return nullptr;
  bool ok = true;
  try {
    TFile out(name, TFile::OF_ReadWrite | TFile::OF_Create | TFile::OF_ShareNone);
    // Holds until both sizes are in place, so an early return or an exception leaves no
    // half-written file.
    out.SetDeleteOnClose();
    std::vector<std::uint8_t> header(static_cast<std::uint8_t const*>(stored.Header),
                                     static_cast<std::uint8_t const*>(stored.Header) +
                                         stored.HeaderSize);
    out.Write(header.data(), static_cast<unsigned long>(header.size()), false);
    std::int64_t dataBytes = 0;
    ok = PumpFrames(read, reader, pattern.GetFrameSize(), 65536,
                    [&](std::uint8_t const* bytes, std::int32_t got) {
                      long const n = got * pattern.GetFrameSize();
                      out.Write(bytes, static_cast<unsigned long>(n), false);
                      dataBytes += n;
                      // Counts header and trailer too, so the limit holds for the finished file;
                      // going past it ends the decoding.
                      return dataBytes + stored.HeaderSize + stored.TrailerSize <= kWriterSizeLimit;
                    });
    if (!ok)
      return nullptr; // the file goes with its object
    if (stored.TrailerSize > 0)
      out.Write(stored.Trailer, static_cast<unsigned long>(stored.TrailerSize), false);
    std::int64_t const total = stored.HeaderSize + dataBytes + stored.TrailerSize;
    std::uint8_t size[4];
    // A RIFF size leaves out its own first eight bytes: 44 header, 1000 data and 10 trailer bytes
    // total 1054, so 1046 is stored, as 16 04 00 00 in hexadecimal with the lowest byte first.
    std::uint32_t const riff = static_cast<std::uint32_t>(total - 8);
    std::uint32_t const data = static_cast<std::uint32_t>(dataBytes);
    for (int i = 0; i < 4; ++i)
      size[i] = static_cast<std::uint8_t>(riff >> (8 * i));
    out.Seek(4, TFile::SO_Begin, true);
    out.Write(size, 4, false);
    for (int i = 0; i < 4; ++i)
      size[i] = static_cast<std::uint8_t>(data >> (8 * i));
    // The header has to end with the data chunk's size field, as the frames follow it directly.
    out.Seek(stored.HeaderSize - 4, TFile::SO_Begin, true);
    out.Write(size, 4, false);
    out.UnsetDeleteOnClose();
  } catch (AException const&) {
    TFile::Delete(name, false, true);
    return nullptr;
  }
  // Opened as a file of its own first; a temporary one goes with its release.
  TAudioFile* file = OpenAudioFileWithPeakFile(name, TFileName(), nullptr, 0, false);
  if (file != nullptr && temporary)
    file->Temporary = 1;
  // The stored header describes itself, so opening the file shows whether it agrees with the
  // decoded frames. Only the channel count and the sample width are compared.
  if (file != nullptr && (file->GetChannelCount() != pattern.GetChannelCount() ||
                          file->Format.GetBytesPerSample() != pattern.Format.GetBytesPerSample())) {
    file->Temporary = 1; // goes with its release
    file->DetachOwner();
    CloseReleasedAudioFiles();
    file = nullptr;
  }
  if (file == nullptr)
    TFile::Delete(name, false, true);
  return file;
}

} // namespace

// Turns a reader's output into an opened audio file, or returns null without one. With a stored
// header the type code plays no part; otherwise a raw writer creates a file of that type.
TAudioFile* DecodeToAudioFile(TSamplePattern const& pattern, TDecodeReader read, void* reader,
                              TFileName const* target, int typeCode,
                              TStoredWaveBytes const* stored) {
  // Relaxed: a name need only differ from the last, and nothing is
  // published with it.
  static std::atomic<unsigned long> counter{0};
  TFileName name;
  if (target != nullptr && !target->IsEmpty()) {
    name = *target;
  } else {
    TFileName folder = AudioFileSettings().TempDir;
    if (folder.IsEmpty())
      folder = GetTempDirectory();
    char title[64];
    // Process number and counter together form the name: the first file of process 0x1A2C is
    // "~dec00001a2c0001.wav". The counter part repeats after 65536 names.
    std::snprintf(title, sizeof title, "~dec%08lx%04lx.wav", GetCurrentProcessId() & 0xFFFFFFFFul,
                  (counter.fetch_add(1, std::memory_order_relaxed) + 1) & 0xFFFFul);
    name = TFileName(folder.GetName().c_str(), title);
  }
  bool const temporary = target == nullptr || target->IsEmpty();
  if (stored != nullptr && stored->Header != nullptr)
    return DecodeAroundStoredBytes(pattern, read, reader, name, temporary, *stored);
  TAudioWriterParams params;
  params.SourcePattern = pattern;
  params.SourcePattern.Interleaved = 1;
  params.FilePattern = params.SourcePattern;
  // The reader already gives frames in the file's format, so the writer copies them without
  // conversion.
  params.CopyRaw = true;
  params.Target = name;
  params.Format = TAudioFileFormat(typeCode);
  TAudioFile* file = nullptr;
  try {
    TAudioFileWriter writer(params);
    bool const ok = PumpFrames(read, reader, params.SourcePattern.GetFrameSize(), 4096,
                               [&](std::uint8_t const* bytes, std::int32_t got) {
                                 // In raw copying the writer takes the first channel pointer as
                                 // plain interleaved bytes, so the cast only satisfies the
                                 // parameter type and no floats are read.
                                 float const* raw = reinterpret_cast<float const*>(bytes);
                                 return writer.WriteSamples(&raw, got, -1);
                               });
    TWriterCloseRequest request;
    InitWriterCloseRequest(request);
    request.Reopen = 1;
    request.AudioFileOut = &file;
    // A failed pump is passed on as failure, which makes the writer delete its file. On success
    // Close fills in the opened file through the request.
    if (!writer.Close(ok, &request))
      return nullptr;
  } catch (AException const&) {
    return nullptr;
  }
  // Marked only after opening, and only for a name made up here; a file the caller named is left
  // as an ordinary one.
  if (file != nullptr && (target == nullptr || target->IsEmpty()))
    file->Temporary = 1;
  return file;
}
