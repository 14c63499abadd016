// A seeded pass of damaged variants of good files through the opening: each
// ends in a file object whose samples lie inside the file, or in null (the
// reader's exception), never in a crash or a read outside the file.
#include "program/audio/format/TAudioFile.h"

#include "foundation/core/TRandomizer.h"
#include "foundation/tests/FuzzMutation.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/PeakFile.h"
#include "program/audio/format/tests/AudioFixtures.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>

#include <cstdio>

namespace {

using namespace AudioTest;

class HeaderFuzz : public TAudioFilesTest {};

// A number in lo..hi.
long Pick(TRandomizer& random, long lo, long hi) {
  return lo + static_cast<long>(random.Get(static_cast<unsigned long>(hi - lo + 1)));
}

std::int32_t Ramp(long frame, int channel) {
  return static_cast<std::int32_t>((frame * 911 + channel * 77) % 0xFFFFFF) - 0x7FFFFF;
}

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
    if (!b.empty())
      seeds.emplace_back(std::string("s.") + (fixture + std::string(fixture).rfind('.') + 1), b);
  }
  TSamplePattern const raw(kSfInt16LE, 2, true, 44100);
  TRandomizer random(20261216);
  int opened = 0, refused = 0;
  for (int round = 0; round < 400; ++round) {
    auto const& seed = seeds[static_cast<std::size_t>(round) % seeds.size()];
    Bytes bytes = seed.second;
    switch (Pick(random, 0, 3)) {
    case 0: // cut short
      bytes.resize(static_cast<std::size_t>(Pick(random, 0, static_cast<long>(bytes.size()))));
      break;
    case 1: // bytes of the header changed
      for (int i = 0, n = static_cast<int>(Pick(random, 1, 6)); i < n; ++i)
        bytes[static_cast<std::size_t>(
            Pick(random, 0, std::min<long>(63, static_cast<long>(bytes.size()) - 1)))] =
            static_cast<std::uint8_t>(Pick(random, 0, 255));
      break;
    case 2: { // a size field made huge, negative or zero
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
    request.Pattern = seed.first == "g.wav" && round % 10 == 0 ? &raw : nullptr;
    TAudioFile* const file = OpenAudioFile(request);
    if (file == nullptr) {
      ++refused;
      continue;
    }
    ++opened;
    std::int64_t const end =
        file->DataOffset + std::int64_t(file->FrameCount) * file->GetFrameSize();
    EXPECT_LE(file->DataOffset, static_cast<std::int64_t>(bytes.size())) << round;
    EXPECT_LE(end, static_cast<std::int64_t>(bytes.size())) << round;
    EXPECT_GE(file->FrameCount, 0) << round;
    EXPECT_GT(file->GetFrameSize(), 0) << round;
    delete file;
  }
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
  // A file cut short inside its data is read as far as it goes, with the
  // overrun warning; no other warning may come from a damaged header.
  std::string const overrun = Text(kTextRiffOverrun);
  for (std::string const& warning : Warnings)
    EXPECT_EQ(warning, overrun);
}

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
    delete file;
    EXPECT_EQ(ReadBytes(Path("p.gpk")).size(), 200u) << round;
  }
}

// The opening as the saving does it: a file with the peak file the writer
// named, then its peaks asked for as the views do. Damaged files and damaged,
// short, long or missing peak files end in a file whose peaks lie inside the
// peak file, or in null, never in a crash, a read outside a file or a large
// allocation.
TEST_F(HeaderFuzz, OpeningWithPeakFilesNeverCrashes) {
  struct TSeed {
    char const* Name;
    int Type;
    TSamplePattern Pattern;
    long Frames;
    Bytes File;
    Bytes Peaks;
  };
  std::vector<TSeed> seeds;
  seeds.push_back({"s.wav", kTypeWave, TSamplePattern(kSfInt16LE, 2, true, 44100), 13000, {}, {}});
  seeds.push_back({"s.aif", kTypeAiff, TSamplePattern(kSfInt24BE, 1, true, 48000), 12900, {}, {}});
  seeds.push_back({"s.au", kTypeAu, TSamplePattern(kSfInt16BE, 2, true, 22050), 300, {}, {}});
  seeds.push_back({"t.wav", kTypeWave, TSamplePattern(kSfInt16LE, 1, true, 8000), 100, {}, {}});
  seeds.push_back({"e.wav", kTypeWave, TSamplePattern(kSfInt16LE, 1, true, 44100), 0, {}, {}});
  for (TSeed& seed : seeds) {
    std::string const path = Path(seed.Name);
    ASSERT_TRUE(MakeAudioFile(path, seed.Type, seed.Pattern, seed.Frames, &Ramp));
    seed.File = ReadBytes(path);
    TOpenAudioRequest request;
    request.Name = Name(path);
    std::unique_ptr<TAudioFile> const file(OpenAudioFile(request));
    ASSERT_NE(file, nullptr) << seed.Name;
    file->OpenPeakFile();
    seed.Peaks = ReadBytes(Path((std::string(seed.Name).substr(0, 1) + ".gpk").c_str()));
  }
  PROCESS_MEMORY_COUNTERS before{};
  K32GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
  TRandom random(20261217);
  int rounds = 0, opened = 0, refused = 0, withPeaks = 0;
  unsigned long long peakSum = 0;
  for (int round = 0; round < 300; ++round, ++rounds) {
    TSeed const& seed = seeds[random.Below(static_cast<std::uint32_t>(seeds.size()))];
    FuzzBytes file(seed.File.begin(), seed.File.end());
    if (random.Below(4) != 0) {
      TFuzzPlan plan;
      plan.Head = 64;
      MutateBytes(file, random, plan, [](FuzzBytes& bytes, TRandom& r) {
        // A count, size or rate field: a word at a header offset.
        std::uint32_t const values[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0,
                                        1,           0x10000,     1000000001,  3};
        std::size_t const at = r.Below(16) * 4;
        std::uint32_t const v = values[r.Below(8)];
        for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
          bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * (r.Below(2) ? i : 3 - i)));
      });
    }
    FuzzBytes peaks(seed.Peaks.begin(), seed.Peaks.end());
    switch (random.Below(4)) {
    case 0: // cut or grown
      peaks.resize(random.Below(static_cast<std::uint32_t>(peaks.size() * 2 + 2)));
      break;
    case 1: // bytes changed
      for (auto& b : peaks)
        if (random.Below(8) == 0)
          b = static_cast<std::uint8_t>(random.Next());
      break;
    case 2: // none
      peaks.clear();
      break;
    default:
      break;
    }
    std::string const name = std::string("f") + (seed.Name + 1);
    WriteBytes(Path(name.c_str()), Bytes(file.begin(), file.end()));
    // Every seed's extension is a known one: the peak file is f.gpk.
    std::string const peakPath = Path("f.gpk");
    DeleteFileA(peakPath.c_str());
    if (random.Below(5) != 0)
      WriteBytes(peakPath, Bytes(peaks.begin(), peaks.end()));
    TFileName const peakName = Name(peakPath);
    TOpenAudioRequest request;
    request.Name = Name(Path(name.c_str()));
    request.PeakName = peakName;
    request.PeakDataSize = static_cast<long>(seed.Peaks.size());
    std::unique_ptr<TAudioFile> const audio(OpenAudioFile(request));
    if (audio == nullptr) {
      ++refused;
      continue;
    }
    ++opened;
    std::int64_t const end =
        audio->DataOffset + std::int64_t(audio->FrameCount) * audio->GetFrameSize();
    EXPECT_LE(end, static_cast<std::int64_t>(file.size())) << round;
    int const channels = audio->Channels.Count > 0 ? audio->Channels.Count : 1;
    // The peaks as the writer named them, then as the views ask for them:
    // every byte up to the last block is read.
    for (int pass = 0; pass < 2; ++pass) {
      if (audio->GetPeaks() != nullptr) {
        long const bytes = (audio->GetLastPeakBlock() + 1) * channels;
        long const most =
            pass == 0 ? long(peaks.size()) : audio->FrameCount / kPeakBlockFrames * channels;
        EXPECT_LE(bytes, most) << round;
        for (long i = 0; i < bytes && i < most; ++i)
          peakSum += audio->GetPeaks()[i];
        ++withPeaks;
      }
      if (pass == 0) {
        EXPECT_GE(audio->OpenPeakFile(), -1) << round;
      }
    }
  }
  PROCESS_MEMORY_COUNTERS after{};
  K32GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
  std::printf("[ fuzz     ] audio opening with peak files: %d rounds, %d opened, %d refused, "
              "%d peak maps read (sum %llu)\n",
              rounds, opened, refused, withPeaks, peakSum);
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
  EXPECT_LT(after.PeakPagefileUsage - before.PeakPagefileUsage, std::size_t(64) << 20);
}

} // namespace
