/*
 * Checks the peak files kept beside audio files: one byte per channel for each whole block of 128
 * frames. The tests make a sound of known samples, open it and ask for its peaks, then delete the
 * file object and read the .gpk file from the disk. They cover building, keeping a valid file,
 * replacing a bad one and sounds too short to have peaks.
 */
#include "program/audio/format/PeakFile.h"

#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/tests/AudioFixtures.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using namespace AudioTest;

class PeakFiles : public TAudioFilesTest {
protected:
  // Block 0: left only -32768, right largest 128; block 1: left 127, right
  // 32767; everything else a ramp.
  static std::int32_t Sample(long frame, int channel) {
    std::int32_t v = 0;
    if (frame < 128)
      v = channel == 0 ? (frame == 5 ? -32768 : 0) : (frame == 7 ? 128 : -3);
    else if (frame < 256)
      v = channel == 0 ? (frame == 200 ? 127 : -100) : (frame == 130 ? 32767 : 5);
    else
      v = static_cast<std::int32_t>((frame * 37 + channel * 1000) % 60000) - 30000;
    // Moves the 16-bit value to the 24-bit scale that MakeAudioFile takes from its sample
    // function: -32768 becomes -8388608.
    return v * 256;
  }

  std::string MakeWave(char const* name, long frames) {
    std::string const path = Path(name);
    MakeAudioFile(path, kTypeWave, TSamplePattern(kSfInt16LE, 2, true, 44100), frames, &Sample);
    return path;
  }

  // The caller owns the returned file and deletes it. Problems are reported, so a test can check
  // that Warnings stayed empty.
  TAudioFile* Open(std::string const& path) {
    TOpenAudioRequest request;
    request.Name = Name(path);
    request.Report = true;
    return OpenAudioFile(request);
  }
};

TEST_F(PeakFiles, PeakBytesOfTheExtremes) {
  // The byte is the larger magnitude divided by 128, rounded down and held to 255: 500 gives 3,
  // 127 gives 0, and 32768 would give 256 but is stored as 255.
  struct {
    std::int32_t p, n;
    int byte;
  } const cases[] = {{0, -32768, 255}, {32767, 0, 255}, {128, 0, 1},   {127, 0, 0},
                     {0, -128, 1},     {0, -127, 0},    {300, -500, 3}};
  for (auto const& c : cases)
    EXPECT_EQ(PeakByte(c.p, c.n), c.byte) << c.p << " " << c.n;
}

TEST_F(PeakFiles, BuiltForWholeBlocksOnly) {
  // 12800 frames are exactly 100 blocks. 12927 leave 127 over, one short of another block, so the
  // last block is 99 both times.
  for (long frames : {12800L, 12927L}) {
    std::string const path = MakeWave("song.wav", frames);
    TAudioFile* const file = Open(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->OpenPeakFile(), 1);
    EXPECT_EQ(file->GetLastPeakBlock(), 99);
    ASSERT_NE(file->GetPeaks(), nullptr);
    // The bytes run block by block with the channels side by side: left and right of block 0, then
    // left and right of block 1.
    EXPECT_EQ(file->GetPeaks()[0], 255);
    EXPECT_EQ(file->GetPeaks()[1], 1);
    EXPECT_EQ(file->GetPeaks()[2], 0);
    EXPECT_EQ(file->GetPeaks()[3], 255);
    delete file;
    Bytes const peaks = ReadBytes(Path("song.gpk"));
    EXPECT_EQ(peaks.size(), 200u) << frames;
    EXPECT_EQ(peaks[0], 255);
    // Removed so that the second length has to build its own peak file.
    EXPECT_TRUE(DeleteFileA(Path("song.gpk").c_str()));
  }
}

TEST_F(PeakFiles, AValidPeakFileIsMappedReadOnlyAndKept) {
  std::string const path = MakeWave("keep.wav", 12800);
  TAudioFile* file = Open(path);
  ASSERT_EQ(file->OpenPeakFile(), 1);
  delete file;
  Bytes built = ReadBytes(Path("keep.gpk"));
  // A mark only a kept file shows; then read-only, as on a read-only medium.
  built[199] = 0x5A;
  WriteBytes(Path("keep.gpk"), built);
  SetFileAttributesA(Path("keep.gpk").c_str(), FILE_ATTRIBUTE_READONLY);
  file = Open(path);
  EXPECT_EQ(file->OpenPeakFile(), 1);
  ASSERT_NE(file->GetPeaks(), nullptr);
  EXPECT_EQ(file->GetPeaks()[199], 0x5A);
  EXPECT_TRUE(Warnings.empty());
  delete file;
  // Windows does not delete a read-only file, so the attribute is cleared for the clean-up.
  SetFileAttributesA(Path("keep.gpk").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(PeakFiles, InvalidPeakFilesAreRebuilt) {
  enum EFault { kOlder, kLonger, kReadOnlyLonger };
  for (EFault fault : {kOlder, kLonger, kReadOnlyLonger}) {
    std::string const path = MakeWave("old.wav", 12800);
    // The older file has the right size of 200, so that its date alone can give it away; the other
    // two are one byte too long.
    Bytes wrong(fault == kOlder ? 200 : 201, 0x77);
    WriteBytes(Path("old.gpk"), wrong);
    if (fault == kOlder) {
      // The second field is the high half of the time, which puts the date in the nineteenth
      // century, long before the WAV was written.
      FILETIME old = {0, 0x01000000};
      HANDLE h = CreateFileA(Path("old.gpk").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr);
      SetFileTime(h, nullptr, nullptr, &old);
      // Closed before the audio file is opened, because the handle shares access with nobody.
      CloseHandle(h);
    }
    // Set last, since a read-only file could not have been written.
    if (fault == kReadOnlyLonger)
      SetFileAttributesA(Path("old.gpk").c_str(), FILE_ATTRIBUTE_READONLY);
    TAudioFile* const file = Open(path);
    EXPECT_EQ(file->OpenPeakFile(), 1) << fault;
    delete file;
    Bytes const peaks = ReadBytes(Path("old.gpk"));
    ASSERT_EQ(peaks.size(), 200u) << fault;
    EXPECT_EQ(peaks[0], 255) << fault;
    EXPECT_EQ(GetFileAttributesA(Path("old.gpk").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  }
}

// Peaks read through the document's iterators must equal the peaks of the
// samples themselves, whatever the depth, byte order or channel count.
TEST_F(PeakFiles, BuiltPeaksMatchTheSamplesOfEveryLayout) {
  // The values are -125 to 124 in the top byte of 24 bits, so even the 8-bit layout stores them
  // exactly. The term with frame / 128 makes the blocks differ.
  auto const sample = [](long frame, int channel) {
    return static_cast<std::int32_t>((frame * 37 + channel * 77 + frame / 128 * 11) % 250 - 125) *
           65536;
  };
  struct {
    char const* name;
    int type;
    std::uint32_t code;
    int channels;
  } const cases[] = {{"s16.wav", kTypeWave, kSfInt16LE, 2},
                     {"m24.aif", kTypeAiff, kSfInt24BE, 1},
                     {"s8.wav", kTypeWave, kSfUnsigned8, 2},
                     {"q16.wav", kTypeWave, kSfInt16LE, 4},
                     {"s24.au", kTypeAu, kSfInt24BE, 2}};
  long const frames = 12800 + 77;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    std::string const path = Path(c.name);
    ASSERT_TRUE(MakeAudioFile(path, c.type, TSamplePattern(c.code, c.channels, true, 44100), frames,
                              sample));
    TAudioFile* const file = Open(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->OpenPeakFile(), 1);
    // Integer division drops the 77 frames left over and gives 100 blocks.
    long const blocks = frames / kPeakBlockFrames;
    ASSERT_EQ(file->GetLastPeakBlock(), blocks - 1);
    // Differences are counted, so a bad build gives one failure per layout and not hundreds.
    long mismatches = 0;
    for (long b = 0; b < blocks; ++b)
      for (int ch = 0; ch < c.channels; ++ch) {
        std::int32_t p = 0, n = 0;
        for (long f = b * kPeakBlockFrames; f < (b + 1) * kPeakBlockFrames; ++f) {
          // PeakByte works on the 16-bit scale, so the 24-bit sample loses its low byte. Both
          // extremes start at zero, the value they keep if no sample passes it.
          std::int32_t const v = sample(f, ch) >> 8;
          p = v > p ? v : p;
          n = v < n ? v : n;
        }
        if (file->GetPeaks()[b * c.channels + ch] != PeakByte(p, n))
          ++mismatches;
      }
    EXPECT_EQ(mismatches, 0);
    // Building leaves the file as open as it was: no use and no release.
    EXPECT_EQ(file->GetUseCount(), 0);
    EXPECT_FALSE(file->IsReleased());
    delete file;
  }
}

TEST_F(PeakFiles, NoDataFileMeansNoPeaks) {
  TAudioFile file{TSamplePattern(kSfInt16LE, 2, true, 44100)};
  EXPECT_EQ(file.OpenPeakFile(), -1);
}

// A sound shorter than one block has no peak byte: no peak file is made or
// mapped for it, whether its peaks are asked for or a peak file is named
// when it opens (as after a save); one block's worth has its peak file.
TEST_F(PeakFiles, FilesShorterThanABlockHaveNoPeakFile) {
  // 127 and 128 lie on either side of the limit: a single stereo block gives two bytes.
  for (long frames : {0L, 1L, 127L, 128L}) {
    std::string const path = MakeWave("short.wav", frames);
    TAudioFile* const file = Open(path);
    ASSERT_NE(file, nullptr) << frames;
    EXPECT_EQ(file->OpenPeakFile(), frames < 128 ? -1 : 1) << frames;
    EXPECT_EQ(file->GetPeaks() == nullptr, frames < 128) << frames;
    delete file;
    EXPECT_EQ(ReadBytes(Path("short.gpk")).size(), frames < 128 ? 0u : 2u) << frames;
    DeleteFileA(Path("short.gpk").c_str());
  }
  // The empty WAV of the report, opened with a peak file beside it.
  ASSERT_TRUE(CopyFileA(SourceData("program-audio-peakfile-short-wav.wav").c_str(),
                        Path("empty.wav").c_str(), FALSE));
  WriteBytes(Path("empty.gpk"), Bytes());
  // Whatever size is passed in, a sound without frames must not get peaks.
  for (long size : {0L, 2L}) {
    TAudioFile* const file = OpenAudioFileWithPeakFile(
        Name(Path("empty.wav")), Name(Path("empty.gpk")), nullptr, size, false);
    ASSERT_NE(file, nullptr) << size;
    EXPECT_EQ(file->FrameCount, 0);
    EXPECT_EQ(file->GetPeaks(), nullptr) << size;
    EXPECT_EQ(file->OpenPeakFile(), -1);
    delete file;
  }
  EXPECT_TRUE(Warnings.empty());
}

TEST_F(PeakFiles, PendingPassBuildsMissingPeakFiles) {
  std::string const path = MakeWave("pend.wav", 13000);
  TAudioFile* const file = Open(path);
  // Nothing here asks the file for its peaks; this pass alone has to find and build them. 13000
  // frames hold 101 whole blocks, hence 202 bytes for two channels.
  CheckPendingPeakFiles();
  EXPECT_NE(file->GetPeaks(), nullptr);
  EXPECT_EQ(file->WantsPeaks, 1);
  delete file;
  EXPECT_EQ(ReadBytes(Path("pend.gpk")).size(), 202u);
}

} // namespace
