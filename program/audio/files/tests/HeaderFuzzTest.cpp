// A seeded pass of damaged variants of good files through the opening: each
// ends in a file object whose samples lie inside the file, or in null (the
// reader's exception), never in a crash or a read outside the file.
#include "program/audio/files/TAudioFile.h"

#include "foundation/core/TRandomizer.h"
#include "program/audio/files/tests/AudioFixtures.h"
#include "program/audio/files/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using namespace AudioTest;

class HeaderFuzz : public TAudioFilesTest {};

// A number in lo..hi.
long Pick(TRandomizer& random, long lo, long hi) {
  return lo + static_cast<long>(random.Get(static_cast<unsigned long>(hi - lo + 1)));
}

// Covers -8388607 to 8388607. Frame 0 of channel 0 is the lowest value, and each frame adds 911
// until the remainder wraps.
std::int32_t Ramp(long frame, int channel) {
  return static_cast<std::int32_t>((frame * 911 + channel * 77) % 0xFFFFFF) - 0x7FFFFF;
}

// Damages a good file in one of four ways per round, cycling through the seeds. A file that still
// opens must have its data offset and the end of its last frame inside the bytes written.
TEST_F(HeaderFuzz, DamagedHeadersOpenOrFailCleanly) {
  struct {
    char const* name;
    int type;
    TSamplePattern pattern;
  } const goods[] = {
      {"g.aif", kTypeAiff, TSamplePattern(kSfInt16BE, 2, true, 44100)},
      {"g24.aif", kTypeAiff, TSamplePattern(kSfInt24BE, 1, true, 48000)},
      {"g.au", kTypeAu, TSamplePattern(kSfMuLaw8, 1, true, 8000)},
      {"g16.au", kTypeAu, TSamplePattern(kSfInt16BE, 2, true, 22050)},
      {"g.wav", kTypeWave, TSamplePattern(kSfInt16LE, 2, true, 44100)},
  };
  std::vector<std::pair<std::string, Bytes>> seeds;
  for (auto const& g : goods) {
    ASSERT_TRUE(MakeAudioFile(Path(g.name), g.type, g.pattern, 40, &Ramp));
    seeds.emplace_back(g.name, ReadBytes(Path(g.name)));
  }
  // The AIFC files sox made (see data/README.md).
  for (char const* fixture : {"sox-aifc-none.aifc", "sox-16.aif", "sox-ulaw.au"}) {
    Bytes const b = ReadBytes(SourceData(fixture));
    // The name keeps only the extension of the fixture: sox-16.aif becomes s.aif.
    if (!b.empty())
      seeds.emplace_back(std::string("s.") + (fixture + std::string(fixture).rfind('.') + 1), b);
  }
  TSamplePattern const raw(kSfInt16LE, 2, true, 44100);
  // The fixed seed repeats the same damage on every run, so a round number in a failure message
  // identifies the case.
  TRandomizer random(20261216);
  int opened = 0, refused = 0;
  for (int round = 0; round < 400; ++round) {
    auto const& seed = seeds[static_cast<std::size_t>(round) % seeds.size()];
    Bytes bytes = seed.second;
    switch (Pick(random, 0, 3)) {
    case 0: // cut short
      // Both ends are possible, from an empty file to one left whole.
      bytes.resize(static_cast<std::size_t>(Pick(random, 0, static_cast<long>(bytes.size()))));
      break;
    case 1: // bytes of the header changed
      for (int i = 0, n = static_cast<int>(Pick(random, 1, 6)); i < n; ++i)
        bytes[static_cast<std::size_t>(
            Pick(random, 0, std::min<long>(63, static_cast<long>(bytes.size()) - 1)))] =
            static_cast<std::uint8_t>(Pick(random, 0, 255));
      break;
    case 2: { // a size field made huge, negative or zero
      // Offsets 4 to 60 in steps of four, so the file's first four bytes are spared. The value is
      // stored high byte first, so a little-endian WAV field reads it reversed: 0x10000 arrives
      // there as 256.
      std::size_t const at = static_cast<std::size_t>(Pick(random, 1, 15)) * 4;
      if (at + 4 <= bytes.size()) {
        std::uint32_t const values[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0, 1, 0x10000};
        std::uint32_t const v = values[Pick(random, 0, 5)];
        bytes[at] = std::uint8_t(v >> 24);
        bytes[at + 1] = std::uint8_t(v >> 16);
        bytes[at + 2] = std::uint8_t(v >> 8);
        bytes[at + 3] = std::uint8_t(v);
      }
      break;
    }
    default: // garbage appended
      for (int i = 0; i < 11; ++i)
        bytes.push_back(static_cast<std::uint8_t>(Pick(random, 0, 255)));
      break;
    }
    std::string const path = Path(("fuzz-" + seed.first).c_str());
    WriteBytes(path, bytes);
    TOpenAudioRequest request;
    request.Name = Name(path);
    // Some rounds of the plain WAV also pass a raw PCM pattern with the request. With all eight
    // seeds loaded these are rounds 20, 60, 100 and so on.
    request.Pattern = seed.first == "g.wav" && round % 10 == 0 ? &raw : nullptr;
    TAudioFile* const file = OpenAudioFile(request);
    if (file == nullptr) {
      ++refused;
      continue;
    }
    ++opened;
    // Computed in 64 bits, so that a huge damaged frame count cannot wrap round to an end that
    // looks valid.
    std::int64_t const end =
        file->DataOffset + std::int64_t(file->FrameCount) * file->GetFrameSize();
    EXPECT_LE(file->DataOffset, static_cast<std::int64_t>(bytes.size())) << round;
    EXPECT_LE(end, static_cast<std::int64_t>(bytes.size())) << round;
    EXPECT_GE(file->FrameCount, 0) << round;
    EXPECT_GT(file->GetFrameSize(), 0) << round;
    delete file;
  }
  // Both outcomes must occur, or the damage would have been too weak or too strong to exercise the
  // two paths.
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
  EXPECT_TRUE(Warnings.empty());
}

// Puts random bytes where the peak file belongs, 0 to 400 of them, and expects the opening to end
// with a file of the right size. The junk is written after the audio, so it is not older and its
// size is what gives it away.
TEST_F(HeaderFuzz, DamagedPeakFilesAreRebuiltToTheirSize) {
  ASSERT_TRUE(MakeAudioFile(Path("p.wav"), kTypeWave, TSamplePattern(kSfInt16LE, 2, true, 44100),
                            12800, &Ramp));
  TRandomizer random(7);
  for (int round = 0; round < 12; ++round) {
    Bytes peaks(static_cast<std::size_t>(Pick(random, 0, 400)), 0);
    for (auto& b : peaks)
      b = static_cast<std::uint8_t>(Pick(random, 0, 255));
    WriteBytes(Path("p.gpk"), peaks);
    TOpenAudioRequest request;
    request.Name = Name(Path("p.wav"));
    TAudioFile* const file = OpenAudioFile(request);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->OpenPeakFile(), 1);
    // Deleting the file object releases its peak file before the size is read.
    delete file;
    // 12800 frames make 100 blocks of 128, with one byte for each of the two channels. Only the
    // size is checked, since junk of exactly 200 bytes would be accepted as it is.
    EXPECT_EQ(ReadBytes(Path("p.gpk")).size(), 200u) << round;
  }
}

} // namespace
