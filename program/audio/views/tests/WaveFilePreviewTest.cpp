// The information lines the audio template gives about files of each kind.
#include "program/audio/views/WaveFilePreview.h"
#include "framework/docview/TDocument.h"
#include "program/audio/document/tests/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace AudioTest {
namespace {

// These tests write small audio files through the fixture's helpers, ask the wave factory about
// each one by path, and compare the returned text lines and flags with fixed values. Query runs
// the factory call and Lines turns its result into plain strings. Files in ordinary formats come
// from MakeAudioFile, while compressed ones are built byte by byte in Mp3Wave and CompressedWave,
// so no encoder is needed. The last test skips files and calls the type naming function directly.
class WaveFilePreviewTest : public TWaveTest {
protected:
  // The returned pointer owns the info. It is null when the factory can't read the file, so
  // callers assert on it before dereferencing. The context is an int so that a test can pass 0 as
  // well as kQueryInfoLines.
  std::unique_ptr<TDocumentInfo> Query(std::string const& path, int context = kQueryInfoLines) {
    return std::unique_ptr<TDocumentInfo>(
        TWave::GetFactory().QueryInfo(Name(path), static_cast<EDocumentQueryInfoContext>(context)));
  }
  // Copies the text of each line in list order, so the result stays valid after the info is
  // destroyed.
  static std::vector<std::string> Lines(TDocumentInfo const& info) {
    std::vector<std::string> lines;
    for (auto* line = info.Lines.GetFirst(); line != nullptr; line = info.Lines.GetNext(line))
      lines.emplace_back(line->GetString().c_str());
    return lines;
  }
};

TEST_F(WaveFilePreviewTest, PlainFilesGiveTypeLengthAndFormat) {
  struct TCase {
    int Type;
    char const* Name;
    char const* TypeName;
    bool Playable;
  };
  for (TCase const& c : {TCase{kTypeWave, "a.wav", "Wave (Microsoft)", true},
                         TCase{kTypeAiff, "a.aif", "AIFF (Apple)", true},
                         TCase{kTypeAu, "a.au", "AU (Sun/NeXT)", true}}) {
    SCOPED_TRACE(c.Name);
    std::string const path = Path(c.Name);
    TSamplePattern const pattern(kSfInt16LE, 2, true, 44100);
    ASSERT_TRUE(MakeAudioFile(path, c.Type, pattern, 44100, &Ramp));
    auto info = Query(path);
    ASSERT_NE(info, nullptr);
    std::vector<std::string> const lines = Lines(*info);
    // Has to be an ASSERT, because the indexing below would run past the end of a shorter vector.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], c.TypeName);
    // One second in the time unit, then its bytes (44100 stereo 16-bit frames).
    EXPECT_EQ(lines[1], "1s / 176 kB");
    EXPECT_EQ(lines[2], "16-bit stereo / 44.100 kHz");
    EXPECT_EQ(info->Flags[kInfoPlayable] != 0, c.Playable);
    EXPECT_EQ(info->Flags[kInfoOpenDocument], 0);
  }
}

// A WAV file of MPEG layer-3 data at 128 kbps, 1 s at 44.1 kHz stereo by
// its fact chunk; its frames need no decoder to be counted.
Bytes Mp3Wave() {
  Bytes bytes = Hex("52494646 00000000 57415645"
                    "666D7420 1E000000 5500 0200 44AC0000 803E0000 0100 0000 0C00"
                    "0100 02000000 A101 0100 7105"
                    "66616374 04000000 44AC0000"
                    "64617461 A2010000");
  // The 418 zero bytes match the size in the data chunk header, A2010000, which is 0x1A2 in
  // little-endian order.
  bytes.resize(bytes.size() + 418, 0);
  // The RIFF size leaves out its own 8-byte header: 70 header bytes plus 418 of data make 488, so
  // 480 is stored over the zero placeholder at offset 4.
  std::uint32_t const riff = static_cast<std::uint32_t>(bytes.size() - 8);
  for (int i = 0; i < 4; ++i)
    bytes[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
  return bytes;
}

TEST_F(WaveFilePreviewTest, AnMp3WaveIsNamedAndNotPlayable) {
  WriteBytes(Path("song.wav"), Mp3Wave());
  auto info = Query(Path("song.wav"));
  ASSERT_NE(info, nullptr);
  std::vector<std::string> const lines = Lines(*info);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "MPEG Layer-3");
  // Compares just the last 11 characters, the length of " / 128 kbps". The rate follows from the
  // header's 16000 bytes per second times 8.
  EXPECT_EQ(lines[2].substr(lines[2].size() - 11), " / 128 kbps") << lines[2];
  EXPECT_EQ(info->Flags[kInfoPlayable], 0);
}

TEST_F(WaveFilePreviewTest, OtherContextsGiveNoLinesAndUnreadableFilesNoInfo) {
  std::string const path = Path("b.wav");
  ASSERT_TRUE(
      MakeAudioFile(path, kTypeWave, TSamplePattern(kSfInt16LE, 1, true, 22050), 100, &Ramp));
  // Context 0 still yields an info object for a readable file, but one without lines.
  auto info = Query(path, 0);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(Lines(*info).empty());
  // A RIFF header whose form type is not WAVE, with nothing after it.
  WriteBytes(Path("junk.wav"), Hex("52494646 04000000 4A554E4B"));
  EXPECT_EQ(Query(Path("junk.wav")), nullptr);
  EXPECT_EQ(Query(Path("missing.wav")), nullptr);
}

// A WAV file whose format chunk carries the tag, with the extra bytes the
// tag's format needs, over a data chunk of zeros.
Bytes CompressedWave(std::uint16_t tag, std::uint16_t blockAlign, std::uint16_t bits,
                     Bytes const& extra, std::size_t dataBytes) {
  Bytes b;
  auto put = [&b](std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i)
      b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // Copies exactly four characters, leaving out the terminator.
  auto tag4 = [&b](char const* t) { b.insert(b.end(), t, t + 4); };
  std::uint32_t const fmtSize = 18 + static_cast<std::uint32_t>(extra.size());
  tag4("RIFF");
  // Counts everything after the size field: the WAVE tag, two 8-byte chunk headers and both
  // bodies. For the IMA file below that is 4 + 8 + 20 + 8 + 512 = 552.
  put(4 + 8 + fmtSize + 8 + static_cast<std::uint32_t>(dataBytes), 4);
  tag4("WAVE");
  tag4("fmt ");
  put(fmtSize, 4);
  put(tag, 2);
  put(1, 2);
  put(8000, 4);
  put(4055, 4);
  put(blockAlign, 2);
  put(bits, 2);
  put(static_cast<std::uint32_t>(extra.size()), 2);
  b.insert(b.end(), extra.begin(), extra.end());
  tag4("data");
  put(static_cast<std::uint32_t>(dataBytes), 4);
  b.insert(b.end(), dataBytes, 0);
  return b;
}

TEST_F(WaveFilePreviewTest, CompressionManagerFormatsGiveTheirNamesOrQuestionMarks) {
  // IMA ADPCM, which Wine's compression manager knows: 505 frames a block.
  WriteBytes(Path("ima.wav"), CompressedWave(0x11, 256, 4, Bytes{0xF9, 0x01}, 512));
  auto known = Query(Path("ima.wav"));
  ASSERT_NE(known, nullptr);
  std::vector<std::string> const lines = Lines(*known);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("ADPCM"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0], "Unknown format");
  EXPECT_FALSE(lines[1].empty()) << "the file size";
  EXPECT_NE(lines[1], "?");
  EXPECT_EQ(known->Flags[kInfoPlayable], 0);

  WriteBytes(Path("odd.wav"), CompressedWave(0x7F31, 4, 16, Bytes{}, 64));
  auto unknown = Query(Path("odd.wav"));
  ASSERT_NE(unknown, nullptr) << "a tag no driver knows still reads as a header";
  // Comparing whole vectors checks the line count and the texts together.
  EXPECT_EQ(Lines(*unknown), (std::vector<std::string>{"Unknown format", "?", "?"}));
  EXPECT_EQ(unknown->Flags[kInfoPlayable], 0);
}

TEST_F(WaveFilePreviewTest, TypeNamesFallBackToTheFormatTag) {
  EXPECT_EQ(std::string(AudioTypeName(kTypeMp3, nullptr).c_str()), "MPEG Layer-3");
  EXPECT_EQ(std::string(AudioTypeName(kTypeRaw, nullptr).c_str()), "Unknown format");
  WAVEFORMATEX unknown{};
  unknown.wFormatTag = 0x7F31;
  EXPECT_EQ(std::string(AudioTypeName(kTypeRaw, &unknown).c_str()), "Unknown format");
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  // Only a non-empty name is required here, so the test doesn't depend on the exact wording for
  // PCM.
  EXPECT_FALSE(std::string(AudioTypeName(kTypeRaw, &pcm).c_str()).empty());
}

} // namespace
} // namespace AudioTest
