/*
 * Checks where the samples of a new WAVE file begin and whether its sizes agree with its length.
 * Two tests create files through CreateAudioFileWithHeader, delete the file object and compare the
 * bytes read back from disk. The third calls the pad calculation directly with positions around a
 * 4096-byte boundary.
 */
#include "program/audio/document/RiffChunks.h"

#include "program/audio/files/TAudioFile.h"
#include "program/audio/files/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace AudioTest;

// The pad setting is shared by the whole process, so TearDown switches it off for the tests that
// follow.
class RiffChunks : public TAudioFilesTest {
protected:
  void TearDown() override {
    AudioFileSettings().Pad = false;
    TAudioFilesTest::TearDown();
  }
};

TEST_F(RiffChunks, PadChunksAlignTheSamplesOfNewFiles) {
  // The numbers add up as end of the format chunk, 8 bytes of pad header, pad, 8 bytes of data
  // header: 36 + 8 + 4044 + 8 = 4096. For 24-bit samples the sum is 12288, a multiple of both 4096
  // and 3. The 8-bit case expects no pad although the setting is on.
  struct {
    std::uint32_t code;
    int channels;
    bool pad;
    long dataOffset;
    long padSize; // -1: no "PAD " chunk
  } const cases[] = {
      {kSfInt16LE, 2, true, 4096, 4044},   {kSfInt24LE, 1, true, 12288, 12236},
      {kSfUnsigned8, 2, true, 44, -1},     {kSfInt16LE, 2, false, 44, -1},
      {kSfFloat32LE, 2, true, 4096, 4042}, {kSfInt24LE, 2, true, 12288, 12236},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.channels << " " << c.pad);
    AudioFileSettings().Pad = c.pad;
    std::string const path = Path("pad.wav");
    std::int64_t size = 10;
    TSamplePattern const pattern(c.code, c.channels, true, 44100);
    TAudioFile* const file = CreateAudioFileWithHeader(Name(path), -1, kTypeWave, false, pattern,
                                                       nullptr, &size, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->DataOffset, c.dataOffset);
    // The size goes in as 10 frames and comes back as the file's bytes: for 24-bit mono 12288 + 10
    // * 3 = 12318.
    EXPECT_EQ(size, c.dataOffset + 10 * pattern.GetFrameSize());
    delete file;
    Bytes const bytes = ReadBytes(path);
    // The float format chunk is two bytes longer, which is also why its pad is 4042 and not 4044.
    long const fmtEnd = c.code == kSfFloat32LE ? 38 : 36;
    ASSERT_GE(static_cast<long>(bytes.size()), c.dataOffset);
    if (c.padSize < 0) {
      EXPECT_EQ(std::memcmp(&bytes[static_cast<std::size_t>(fmtEnd)], "data", 4), 0);
    } else {
      EXPECT_EQ(std::memcmp(&bytes[static_cast<std::size_t>(fmtEnd)], "PAD ", 4), 0);
      // Two bytes of the little-endian size are enough, since the largest pad here is 12236.
      EXPECT_EQ(bytes[static_cast<std::size_t>(fmtEnd) + 4] |
                    (bytes[static_cast<std::size_t>(fmtEnd) + 5] << 8),
                c.padSize);
    }
    EXPECT_EQ(std::memcmp(&bytes[static_cast<std::size_t>(c.dataOffset) - 8], "data", 4), 0);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
  }
}

// Three mono frames of 3 bytes make 9 bytes. The file has 44 + 9 + 1 = 54 bytes and the RIFF size
// is 46, so it counts the pad byte, while the data size stays 9.
TEST_F(RiffChunks, OddSampleDataIsFollowedByThePadByteItsSizesCount) {
  std::string const path = Path("odd.wav");
  std::int64_t size = 3;
  TAudioFile* const file =
      CreateAudioFileWithHeader(Name(path), -1, kTypeWave, false,
                                TSamplePattern(kSfInt24LE, 1, true, 8000), nullptr, &size, nullptr);
  ASSERT_NE(file, nullptr);
  std::uint8_t const samples[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  file->DataFile->Seek(file->DataOffset, TFile::SO_Begin, true);
  file->DataFile->Write(samples, 9, false);
  file->FinishHeader(9);
  delete file;
  Bytes const bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 44u + 9u + 1u);
  std::uint32_t const riff = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (bytes[7] << 24);
  EXPECT_EQ(riff + 8, bytes.size());
  EXPECT_EQ(bytes[40], 9);
  EXPECT_EQ(bytes.back(), 0);
}

// From 4080 the two headers end exactly at 4096, so an empty pad chunk is enough. From 4084 they
// would end at 4100, so the pad runs on to 8192 with 4092 bytes. From 4088 the data header alone
// reaches the boundary and -1 means no pad chunk.
TEST_F(RiffChunks, APadTooShortForItsHeaderReachesTheNextBoundary) {
  struct {
    long position;
    long size;
  } const cases[] = {{36, 4044},   {4084, 4092}, {4086, 4090}, {4080, 0},
                     {4087, 4089}, {4088, -1},   {8184, -1}};
  for (auto const& c : cases) {
    long const size = WavePadSize(c.position, 2, 2);
    EXPECT_EQ(size, c.size) << c.position;
    long const dataStart = size >= 0 ? c.position + 8 + size + 8 : c.position + 8;
    EXPECT_EQ(dataStart % 4096, 0) << c.position;
  }
}

} // namespace
