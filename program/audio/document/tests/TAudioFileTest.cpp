/*
 * Exercises audio files from detecting their type, through creating, finishing and reopening them,
 * to closing them once nobody uses them. Created files follow one order: the header is written
 * first, samples go in at DataOffset, and FinishHeader then stores the real byte count. Open files
 * are held in a shared registry with use counts, and a file whose count falls to zero stays open
 * until CloseReleasedAudioFiles runs. Settings and per-thread raw formats are shared between
 * tests, so the tests that change them mostly set them back.
 */
#include "program/audio/format/TAudioFile.h"

#include "foundation/persistence/TConfig.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/ByteOrder.h"
#include "program/audio/format/tests/AudioTestSupport.h"
#include "program/shell/ProgramGlobals.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

using namespace AudioTest;

class AudioFiles : public TAudioFilesTest {};

// The head is given as hex text and the rest filled with 0x11, so the padding does not look like a
// header. A head longer than size would be cut.
Bytes Filled(std::size_t size, char const* head = "") {
  Bytes b = Hex(head);
  b.resize(size, 0x11);
  return b;
}

TEST_F(AudioFiles, DetectionByHeaderThenByRawExtension) {
  TSamplePattern const pattern(kSfInt16LE, 2, true, 44100);
  // The 27-byte files are too short for their headers to count, so only a raw extension or a given
  // pattern makes them type 1. At 40 bytes the header decides, and an unsupported one falls back
  // to the extension: the same bytes give 0 as linear.snd but 1 as linear.pcm. The MP2 case needs
  // both the frame header FFF3 and the extension, whose case does not matter.
  struct {
    char const* name;
    Bytes bytes;
    bool withPattern;
    int type;
  } const cases[] = {
      {"short.raw", Filled(27, "2E736E64 00000018 00000000 00000003"), false, 1},
      {"short.wav", Filled(27, "52494646"), false, 0},
      {"short.xyz", Filled(27), true, 1},
      {"linear.snd", Filled(40, "2E736E64 00000018 00000000 00000002"), false, 0},
      {"linear.pcm", Filled(40, "2E736E64 00000018 00000000 00000002"), false, 1},
      {"law.snd", Filled(40, "2E736E64 00000018 00000000 00000001"), false, 5},
      {"any.dat", Filled(40, "52494646 00000000 58595A20"), false, 3},
      {"a.aif", Filled(40, "464F524D 00000000 41494643"), false, 4},
      {"b.aif", Filled(40, "464F524D 00000000 4155544F"), false, 0},
      {"x.MP2", Filled(40, "FFF3"), false, 7},
      {"x.mp3", Filled(40, "FFF3"), false, 0},
      {"x.mp2", Filled(40, "FFE3"), false, 0},
  };
  for (auto const& c : cases) {
    WriteBytes(Path(c.name), c.bytes);
    EXPECT_EQ(DetectAudioFileType(Name(Path(c.name)), nullptr, c.withPattern ? &pattern : nullptr),
              c.type)
        << c.name;
  }
}

TEST_F(AudioFiles, Mp2FailsToOpenWithTheCannotOpenText) {
  WriteBytes(Path("x.MP2"), Filled(40, "FFF3"));
  TOpenAudioRequest request;
  request.Name = Name(Path("x.MP2"));
  request.Report = true;
  EXPECT_EQ(OpenAudioFile(request), nullptr);
  ASSERT_EQ(Warnings.size(), 1u);
  // Searching backwards from position 0 can only match at the start, so this tests a prefix; what
  // follows the bracket is left open.
  EXPECT_EQ(Warnings[0].rfind(Text(kTextAudioCannotOpen) + "\n(", 0), 0u) << Warnings[0];
  // With Report off the same failure returns null silently, and so does a missing file.
  request.Report = false;
  EXPECT_EQ(OpenAudioFile(request), nullptr);
  EXPECT_EQ(Warnings.size(), 1u);
  request.Name = Name(Path("missing.wav"));
  EXPECT_EQ(OpenAudioFile(request), nullptr);
  EXPECT_EQ(Warnings.size(), 1u);
}

TEST_F(AudioFiles, RawFileOfTenBytesStereo16HasTwoFrames) {
  WriteBytes(Path("ten.raw"), Filled(10));
  TSamplePattern const pattern(kSfInt16LE, 2, true, 44100);
  TOpenAudioRequest request;
  request.Name = Name(Path("ten.raw"));
  request.Pattern = &pattern;
  TAudioFile* const file = OpenAudioFile(request);
  ASSERT_NE(file, nullptr);
  // A stereo 16-bit frame takes 4 bytes, so 10 bytes hold two frames and the last 2 bytes are
  // ignored.
  EXPECT_EQ(file->FrameCount, 2);
  EXPECT_EQ(file->TypeCode, kTypeRaw);
  EXPECT_TRUE(file->IsRegistered());
  file->ReleaseUse();
  CloseReleasedAudioFiles();
}

TEST_F(AudioFiles, RawFileTakesTheCallingThreadsRawFormatWithoutAsking) {
  WriteBytes(Path("t.raw"), Filled(100));
  TOpenAudioRequest request;
  request.Name = Name(Path("t.raw"));
  *GetThreadRawSampleRate() = 22050;
  *GetThreadRawChannelCount() = 1;
  *GetThreadRawBitDepth() = 16;
  // The rate is set back to 0 before the first assertion, since a failing ASSERT leaves the test
  // at once and would leave the format behind for later tests on this thread.
  TAudioFile* const file = OpenAudioFile(request);
  *GetThreadRawSampleRate() = 0;
  ASSERT_NE(file, nullptr);
  // 100 bytes of mono 16-bit samples are 50 frames.
  EXPECT_EQ(file->FrameCount, 50);
  EXPECT_EQ(file->SampleRate, 22050);
  EXPECT_EQ(file->GetChannelCount(), 1);
  EXPECT_EQ(file->Format.Code, kSfInt16LE);
  file->ReleaseUse();
  CloseReleasedAudioFiles();
  // Another thread has a raw format of its own: none, and nobody to ask.
  *GetThreadRawSampleRate() = 22050;
  TAudioFile* other = nullptr;
  // Joining at once keeps the captured references valid and makes sure the result is written
  // before it is read.
  std::thread([&] { other = OpenAudioFile(request); }).join();
  *GetThreadRawSampleRate() = 0;
  EXPECT_EQ(other, nullptr);
}

TEST_F(AudioFiles, FindOrOpenSharesOneObjectAndReleasedFilesCloseLater) {
  std::int64_t size = 4;
  TAudioFile* made =
      CreateAudioFileWithHeader(Name(Path("one.au")), -1, kTypeAu, false,
                                TSamplePattern(kSfInt16BE, 1, true, 8000), nullptr, &size, nullptr);
  ASSERT_NE(made, nullptr);
  // Four big-endian 16-bit samples make 8 bytes, and FinishHeader is given bytes, not frames. The
  // object is deleted before the file is opened again by name.
  made->DataFile->Seek(made->DataOffset, TFile::SO_Begin, true);
  made->DataFile->Write(Hex("0001 0002 0003 0004").data(), 8, false);
  made->FinishHeader(8);
  delete made;
  // Counts are compared with this starting value because other files may already be open.
  long const before = CountOpenAudioFiles();
  bool fresh = false;
  TAudioFile* const first =
      FindOrOpenAudioFile(Name(Path("one.au")), -1, &fresh, true, nullptr, false, nullptr);
  ASSERT_NE(first, nullptr) << (Warnings.empty() ? "" : Warnings[0]);
  EXPECT_TRUE(fresh);
  EXPECT_EQ(first->FrameCount, 4);
  TAudioFile* const second =
      FindOrOpenAudioFile(Name(Path("one.au")), -1, &fresh, true, nullptr, false, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_FALSE(fresh);
  EXPECT_EQ(CountOpenAudioFiles(), before + 1);
  {
    TAudioFileSegment a(first, 0, 2, 0);
    TAudioFileSegment b(a);
    // Each segment holds one use of the file, copies included, and gives it back when destroyed,
    // so the count is 0 after the block.
    EXPECT_EQ(first->GetUseCount(), 2);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == TAudioFileSegment(first, 0, 2, 1));
  }
  EXPECT_EQ(first->GetUseCount(), 0);
  EXPECT_EQ(CountOpenAudioFiles(), before + 1);
  long const forgotten = TPlaybackEngine::Instance().ReleasedFiles.load();
  CloseReleasedAudioFiles();
  EXPECT_EQ(CountOpenAudioFiles(), before);
  // Closing released files must also raise the playback engine's counter.
  EXPECT_GT(TPlaybackEngine::Instance().ReleasedFiles.load(), forgotten);
}

TEST_F(AudioFiles, OwnedFileStaysOpenUntilTheOwnerLetsGo) {
  int owner = 0;
  TAudioFile* const file =
      NewAudioFileForWave(&owner, kTypeWave, TSamplePattern(kSfInt16LE, 2, true, 44100));
  long const before = CountOpenAudioFiles();
  file->AddUse();
  // True although the use count is back to 0, because the owner still holds the file. DetachOwner
  // then returns false: nothing holds it any more, and the next call may close it.
  EXPECT_TRUE(file->ReleaseUse());
  CloseReleasedAudioFiles();
  EXPECT_EQ(CountOpenAudioFiles(), before);
  EXPECT_FALSE(file->DetachOwner());
  CloseReleasedAudioFiles();
  EXPECT_EQ(CountOpenAudioFiles(), before - 1);
}

struct TCreated {
  int type;
  TSamplePattern pattern;
  std::int64_t frames;
  // The whole file size expected: 100 frames of 4 bytes are 400, plus a header of 32 bytes for AU,
  // 54 for AIFF and 44 for WAVE.
  std::int64_t total;
};

TEST_F(AudioFiles, NewFilesAreFinishedForTheirDataSize) {
  TCreated const cases[] = {
      {kTypeAu, TSamplePattern(kSfInt16BE, 2, true, 44100), 100, 432},
      {kTypeAiff, TSamplePattern(kSfInt16BE, 2, true, 44100), 100, 454},
      {kTypeWave, TSamplePattern(kSfInt16LE, 2, true, 44100), 100, 444},
  };
  for (TCreated const& c : cases) {
    std::string const path = Path(c.type == kTypeAu     ? "n.au"
                                  : c.type == kTypeAiff ? "n.aif"
                                                        : "n.wav");
    // Goes in as a number of frames and comes back as the file's size in bytes.
    std::int64_t size = c.frames;
    std::unique_ptr<TAudioFile> file(CreateAudioFileWithHeader(Name(path), -1, c.type, false,
                                                               c.pattern, nullptr, &size, nullptr));
    EXPECT_EQ(size, c.total) << c.type;
    // Written with a header for no frames, finished for 50.
    Bytes const data(200, 0x22);
    file->DataFile->Seek(file->DataOffset, TFile::SO_Begin, true);
    file->DataFile->Write(data.data(), 200, false);
    // 200 bytes at 4 per frame are 50 frames, not the 100 given at creation, so reading back 50
    // shows that the lengths were rewritten.
    file->FinishHeader(200);
    // The writing object must be gone before the file is opened for reading.
    file.reset();
    TOpenAudioRequest request;
    request.Name = Name(path);
    TAudioFile* const read = OpenAudioFile(request);
    ASSERT_NE(read, nullptr) << c.type;
    EXPECT_EQ(read->FrameCount, 50) << c.type;
    EXPECT_EQ(read->TypeCode, c.type);
    EXPECT_EQ(read->SampleRate, 44100);
    EXPECT_EQ(read->GetFileSize(), read->DataOffset + 200);
    delete read;
  }
}

TEST_F(AudioFiles, PaddedAiffStartsItsSamplesOnTheAlignment) {
  AudioFileSettings().Pad = true;
  AudioFileSettings().AiffPad = 512;
  std::int64_t size = 10;
  std::unique_ptr<TAudioFile> file(CreateAudioFileWithHeader(
      Name(Path("pad.aif")), -1, kTypeAiff, true, TSamplePattern(kSfInt24BE, 2, true, 48000),
      nullptr, &size, nullptr));
  // Padding is a shared setting and is only needed while the header is made.
  AudioFileSettings().Pad = false;
  EXPECT_EQ(file->DataOffset % 512, 0);
  // 10 frames of two 3-byte samples are 60 bytes after the padded header.
  EXPECT_EQ(size, file->DataOffset + 60);
}

unsigned long FailEveryWrite(TFile const&, unsigned long) {
  return ERROR_WRITE_FAULT;
}

TEST_F(AudioFiles, FinishHeaderReportsAFailedRewrite) {
  for (int type : {kTypeAu, kTypeAiff, kTypeWave}) {
    std::int64_t size = 0;
    std::unique_ptr<TAudioFile> file(CreateAudioFileWithHeader(
        Name(Path("f.snd")), -1, type, false,
        TSamplePattern(type == kTypeWave ? kSfInt16LE : kSfInt16BE, 1, true, 8000), nullptr, &size,
        nullptr));
    // Installed only after creation, so that the first header is written normally and just the
    // rewrite fails. It is removed again before the expectation and before the file object is
    // destroyed.
    TFile::TWriteFault const previous = TFile::SetWriteFault(&FailEveryWrite);
    std::string const raised = RaisedText([&] { file->FinishHeader(64); });
    TFile::SetWriteFault(previous);
    EXPECT_NE(raised, "") << type;
  }
}

TEST_F(AudioFiles, SettingsReadTheResolutionAndGainTexts) {
  TConfig config("Carvossa", TConfig::M_None);
  config.MoveDown("TAudioFile");
  config.SetValue(20, "TempFileRes");
  config.MoveUp();
  LoadAudioFileSettings(config);
  // A resolution of 20 is not accepted and becomes 16, whereas -32 is kept and selects 32-bit
  // float samples.
  EXPECT_EQ(AudioFileSettings().TempFileRes, 16);
  EXPECT_EQ(AudioFileSettings().AiffPad, 512);
  config.MoveDown("TAudioFile");
  config.SetValue(-32, "TempFileRes");
  config.MoveUp();
  LoadAudioFileSettings(config);
  EXPECT_EQ(AudioFileSettings().TempFileRes, -32);
  EXPECT_EQ(TempFileSampleFormat(), static_cast<std::uint32_t>(kSfFloat32LE));
  AudioFileSettings().TempFileRes = 16;
  char text[64];
  // The value is 20 * log10(gain) with the given number of decimals: 0.5 gives -6.02, shown as
  // -6.0 with one. Zero has no logarithm and shows a fixed -144 dB, and a negative gain returns
  // the caller's text.
  EXPECT_STREQ(FormatGainAsDecibels(1.0, text, "neg", 2), "0.00 dB");
  EXPECT_STREQ(FormatGainAsDecibels(0.0, text, "neg", 2), "-144 dB");
  EXPECT_STREQ(FormatGainAsDecibels(-1.0, text, "neg", 2), "neg");
  EXPECT_STREQ(FormatGainAsDecibels(0.5, text, "neg", 1), "-6.0 dB");
}

TEST_F(AudioFiles, FileBufferRequestDefaults) {
  // Size 0 takes a default that depends on the mode, and a positive size is used as it is. A
  // negative size is a request that gets adjusted: -0x9001 is raised to 0x10000, while -0x80000 is
  // held to the mode's default of 0x48000.
  struct {
    std::uint32_t mode;
    long size;
    long expected;
  } const cases[] = {
      {2, 0, 0x18000},    {9, 0, 0x48000},    {5, 0, 0x18000},          {0x15, 0, 0x6000},
      {0x25, 0, 0x9000},  {0x85, 0, 0x48000}, {0x85, -0x9001, 0x10000}, {0x85, -0x80000, 0x48000},
      {0x85, 4096, 4096}, {133, 0, 0x48000},  {6, 0, 0x18000}};
  for (auto const& c : cases) {
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, c.mode, c.size, 0xC0000000u, 2);
    EXPECT_EQ(spec.Size, c.expected) << c.mode << " " << c.size;
  }
}

TEST_F(AudioFiles, PeakFileNamesReplaceOnlyKnownExtensions) {
  // The known extension .wav is replaced; the unknown .xyz stays as part of the name and .gpk is
  // added after it.
  EXPECT_STREQ(
      TString<char>(PeakFileNameOf(TFileName("C:\\a\\song.wav")).GetName().c_str()).c_str(),
      "C:\\a\\song.gpk");
  EXPECT_STREQ(
      TString<char>(PeakFileNameOf(TFileName("C:\\a\\song.xyz")).GetName().c_str()).c_str(),
      "C:\\a\\song.xyz.gpk");
}

} // namespace
