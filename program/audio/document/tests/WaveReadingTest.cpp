/*
 * Checks the ways samples leave a wave, then the wave settings and the level texts. Reading goes
 * through three paths: the sample source reads straight from the wave, a collector first gathers
 * ranges and then delivers them in order, and a cached reader is known by a key until it is
 * released. Several of these tests write a ramp to a file, open it and compare the blocks with At,
 * which repeats the ramp's value as a float. The settings tests change program-wide state, so each
 * holds a TKeptWaveSettings that puts it back.
 */
#include "foundation/persistence/TConfig.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/document/WaveUndo.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/TAudioFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

using namespace AudioTest;

class WaveReading : public TWaveTest {
protected:
  static float At(long frame, int channel) { return float(Ramp(frame, channel)) / 8388608.0f; }
  static TFileBufferSpec Spec() {
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, 6, 0, 3, 2);
    return spec;
  }
  // 9.0 lies outside the sample range and marks what a read has not touched. Pointers takes the
  // addresses of these vectors, so Blocks must be declared first and not be resized.
  std::vector<float> Blocks[2] = {std::vector<float>(4096, 9.0f), std::vector<float>(4096, 9.0f)};
  float* Pointers[2] = {Blocks[0].data(), Blocks[1].data()};
};

TEST_F(WaveReading, ACollectorDeliversWhatIsLeftAndFillsTheRestWithSilence) {
  TWave* const wave = OpenWave("left.wav", 2, 1000, &Ramp);
  TSampleCollector collector(0, *wave, kSfFloat32LE, 3, Spec());
  // The end is exclusive: 900 to 1000 gives 100 frames, the last being 999. GetSamples returns the
  // 100 it had but clears the rest of the 2048 asked for, and index 2048 keeps its 9.0.
  EXPECT_EQ(collector.AddRange(900, 1000), 100);
  EXPECT_EQ(collector.GetSamples(Pointers, 0, 2048, nullptr), 100);
  EXPECT_EQ(Blocks[0][0], At(900, 0));
  EXPECT_EQ(Blocks[1][99], At(999, 1));
  for (std::size_t i = 100; i < 2048; ++i)
    ASSERT_EQ(Blocks[0][i] + Blocks[1][i], 0.0f) << i;
  EXPECT_EQ(Blocks[0][2048], 9.0f);
  EXPECT_EQ(collector.GetSamples(Pointers, 0, 2048, nullptr), 0);
}

TEST_F(WaveReading, ReadingPastTheEndCountsAsReadAndIsSilence) {
  TWave* const wave = OpenWave("end.wav", 2, 1000, &Ramp);
  // Only frames 960 to 999 exist, 40 of the 100 asked for, yet the result is 100: unlike the
  // collector, this read does not tell the caller where the wave ended.
  EXPECT_EQ(wave->GetSampleSource().ReadSamples(Pointers, 960, 100, 3, Spec()), 100);
  EXPECT_EQ(Blocks[0][39], At(999, 0));
  for (std::size_t i = 40; i < 100; ++i)
    ASSERT_EQ(Blocks[0][i] + Blocks[1][i], 0.0f) << i;
  // The right channel alone lands in the first block.
  EXPECT_EQ(wave->GetSampleSource().ReadSamples(Pointers, 10, 5, 2, Spec()), 5);
  EXPECT_EQ(Blocks[0][2], At(12, 1));
  // An empty channel delivers only silence.
  wave->GetChannel(1).Clear();
  EXPECT_EQ(wave->GetSampleSource().ReadSamples(Pointers, 0, 10, 3, Spec()), 10);
  EXPECT_EQ(Blocks[0][5], At(5, 0));
  EXPECT_EQ(Blocks[1][5], 0.0f);
}

TEST_F(WaveReading, ExpansionLiftsTheFormatsMaximumToFullScale) {
  auto edge = [](long frame, int) { return (frame == 0 ? 32767 : 32766) * 256; };
  TWave* const wave = OpenWave("full.wav", 1, 2, edge);
  TSampleCollector collector(0, *wave, kSfFloat32LE, 1, Spec());
  collector.SetFullScaleExpansion(true);
  collector.AddRange(0, 2);
  EXPECT_EQ(collector.GetSamples(Pointers, 0, 2, nullptr), 2);
  // Unexpanded this would be 32767 / 32768, about 0.99997. Expansion gives the highest 24-bit
  // value instead, while 32766 below stays as it was: only the maximum is lifted, nothing is
  // scaled.
  EXPECT_EQ(Blocks[0][0], 1.0f - 1.0f / 8388608.0f);
  EXPECT_EQ(Blocks[0][1], 32766.0f / 32768.0f);
}

TEST_F(WaveReading, PlayRangesFollowTheModesAndTheSelection) {
  TWave* const wave = OpenWave("modes.wav", 1, 1000, &Ramp);
  TPlaybackSettings settings;
  // Skipping a selection that covers everything leaves nothing to play.
  wave->SetSelection(0, 999, 3, false);
  settings.Switch = 1;
  {
    TSampleCollector collector(1, *wave, kSfFloat32LE, 1, Spec());
    collector.SetupRanges(settings, 0, 0, -1, false, 0, true, true);
    EXPECT_EQ(collector.GetSamples(Pointers, 0, 100, nullptr), 0);
  }
  // Starting after a selection that ends at the last frame starts at the
  // first playable frame.
  wave->SetSelection(500, 999, 3, false);
  settings.Switch = 0;
  settings.Mode = 4;
  {
    TSampleCollector collector(1, *wave, kSfFloat32LE, 1, Spec());
    EXPECT_EQ(collector.SetupRanges(settings, 300, 0, -1, false, 0, true, true), 0);
  }
  // A loop over the selection plays its last frame on every pass.
  wave->SetSelection(100, 199, 3, false);
  settings.Mode = 3;
  settings.SubMode = 5;
  {
    TSampleCollector collector(1, *wave, kSfFloat32LE, 1, Spec());
    EXPECT_EQ(collector.SetupRanges(settings, 0, 0, -1, false, 0, true, true), 100);
    // The loop is 100 frames long, so 250 frames are two passes and a half. Indexes 99 and 199
    // both hold frame 199, which shows that the selection's end is inclusive; 100 and 200 are
    // fresh starts at frame 100.
    EXPECT_EQ(collector.GetSamples(Pointers, 0, 250, nullptr), 250);
    EXPECT_EQ(Blocks[0][0], At(100, 0));
    EXPECT_EQ(Blocks[0][99], At(199, 0));
    EXPECT_EQ(Blocks[0][100], At(100, 0));
    EXPECT_EQ(Blocks[0][199], At(199, 0));
    EXPECT_EQ(Blocks[0][200], At(100, 0));
  }
  // Sub-mode 1 with an end word stops there.
  wave->ClearSelection(false);
  settings = TPlaybackSettings();
  settings.End = 300;
  {
    TSampleCollector collector(1, *wave, kSfFloat32LE, 1, Spec());
    EXPECT_EQ(collector.SetupRanges(settings, 250, 0, -1, false, 0, true, true), 250);
    EXPECT_EQ(collector.GetSamples(Pointers, 0, 200, nullptr), 50);
  }
}

TEST_F(WaveReading, CachedReadersKeepTheirIteratorsUntilReleased) {
  TWave* const wave = OpenWave("cached.wav", 2, 1000, &Ramp);
  TFileReadBuffer buffer(*wave, Spec(), 0, 1);
  int key = 0;
  // The frames land from index 5 on: frame 10 at 5 and frame 29 at 24. The same key then reads at
  // 500, a jump away from where the first read stopped.
  EXPECT_EQ(wave->ReadSamplesCached(&buffer, &key, 10, 20, 3, Pointers, 5, Spec()), 20);
  EXPECT_EQ(Blocks[0][5], At(10, 0));
  EXPECT_EQ(Blocks[1][24], At(29, 1));
  EXPECT_EQ(wave->ReadSamplesCached(&buffer, &key, 500, 4, 2, Pointers, 0, Spec()), 4);
  EXPECT_EQ(Blocks[0][3], At(503, 1));
  wave->ReleaseReader(&key);
  wave->ReleaseReader(&key); // a second release finds nothing
}

// For the peer check: what the collector reads of 16 and 24-bit files, as
// raw floats that sox's "-t f32" output must equal byte for byte.
TEST_F(WaveReading, FloatReadsForTheOutsideReader) {
  char const* dir = std::getenv("CARVOSSA_AUDIO_PEER_DIR");
  if (dir == nullptr)
    GTEST_SKIP() << "no peer folder (the ctest run sets CARVOSSA_AUDIO_PEER_DIR)";
  std::string const folder = std::string("Z:") + dir;
  CreateDirectoryA(folder.c_str(), nullptr);
  std::ofstream manifest((folder + "/manifest-f32.txt").c_str(), std::ios::binary);
  struct {
    char const* name;
    std::uint32_t code;
  } const files[] = {{"read-16.wav", kSfInt16LE}, {"read-24.wav", kSfInt24LE}};
  // Spreads the values over the signed 24-bit range: frame 0 gives -8388608 on the left and
  // -8283879 on the right. The largest product, 4999 * 7919, is near 39.6 million and fits a
  // 32-bit long.
  auto sample = [](long frame, int channel) {
    long const v = (frame * 7919 + channel * 104729) % 16777216 - 8388608;
    return static_cast<std::int32_t>(v);
  };
  for (auto const& f : files) {
    long const frames = 5000;
    std::string const path = folder + "/" + f.name;
    ASSERT_TRUE(
        MakeAudioFile(path, kTypeWave, TSamplePattern(f.code, 2, true, 44100), frames, sample));
    TAudioFile* const file =
        FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
    ASSERT_NE(file, nullptr);
    TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
    Waves.push_back(wave);
    std::vector<float> left(frames), right(frames);
    float* blocks[2] = {left.data(), right.data()};
    ASSERT_EQ(wave->GetSampleSource().ReadSamples(blocks, 0, frames, 3, Spec()), frames);
    std::vector<float> interleaved;
    for (long i = 0; i < frames; ++i) {
      interleaved.push_back(left[std::size_t(i)]);
      interleaved.push_back(right[std::size_t(i)]);
    }
    // Binary mode matters: in text mode a byte 0A among the floats would be written as 0D 0A on
    // Windows and shift everything after it.
    std::ofstream out((path + ".f32").c_str(), std::ios::binary);
    out.write(reinterpret_cast<char const*>(interleaved.data()),
              std::streamsize(interleaved.size() * sizeof(float)));
    // Written last, so a file whose assertions failed above does not appear in the list.
    manifest << f.name << "\n";
  }
}

// ---------------------------------------------------------------------------
// Settings and level texts.

// Loading the settings sets the program-wide undo limit and toggles: a test
// that loads them gives both back, or every later wave keeps one undo step.
class TKeptWaveSettings {
public:
  // Must be built before the test changes or loads anything, since it copies the current values
  // here and writes them back at the end of the scope.
  TKeptWaveSettings() : UndoLimit(TWave::s_undoLimit), Toggles(WaveToggles()) {}
  ~TKeptWaveSettings() {
    TWave::s_undoLimit = UndoLimit;
    WaveToggles() = Toggles;
  }
  TKeptWaveSettings(TKeptWaveSettings const&) = delete;
  TKeptWaveSettings& operator=(TKeptWaveSettings const&) = delete;

private:
  int UndoLimit;
  TWaveToggles Toggles;
};

TEST(WaveSettings, MissingKeysGiveTheDefaultsAndTheUndoLimitBecomesOne) {
  TKeptWaveSettings const kept;
  WaveToggles() = TWaveToggles();
  // Values other than the expected defaults, so the checks for 50 and true show that loading wrote
  // them and did not just leave them alone.
  WaveToggles().ScanRange = 7;
  WaveToggles().RestartOnLoopChg = false;
  TConfig config("Carvossa", TConfig::M_None);
  LoadWaveSettings(config);
  TWaveToggles const& t = WaveToggles();
  EXPECT_TRUE(t.Snap);
  EXPECT_FALSE(t.SnapTime);
  EXPECT_EQ(t.ScanRange, 50);
  EXPECT_EQ(t.LeftSlope, 1);
  EXPECT_EQ(t.NewChannels, 2);
  EXPECT_EQ(t.NewResolution, 16);
  EXPECT_EQ(t.NewRate, 44100u);
  EXPECT_TRUE(t.AutoPlay);
  EXPECT_TRUE(t.RestartOnLoopChg);
  EXPECT_EQ(TWave::s_undoLimit, 1);
}

TEST(WaveSettings, SavedValuesComeBackInTheirGroups) {
  TKeptWaveSettings const kept;
  WaveToggles() = TWaveToggles();
  WaveToggles().SnapTime = true;
  WaveToggles().RightSlope = 2;
  WaveToggles().NewRate = 48000;
  WaveToggles().StopScrub = true;
  TConfig config("Carvossa", TConfig::M_None);
  SaveWaveSettings(config);
  // NewWave is a group inside Wave. Two steps down need two steps up, or LoadWaveSettings would
  // start looking in the wrong group.
  EXPECT_EQ(config.MoveDownIfExist("Wave") != nullptr, true);
  EXPECT_EQ(config.MoveDownIfExist("NewWave") != nullptr, true);
  EXPECT_EQ(config.GetValue(0u, "Rate"), 48000u);
  config.MoveUp();
  config.MoveUp();
  WaveToggles() = TWaveToggles();
  LoadWaveSettings(config);
  EXPECT_TRUE(WaveToggles().SnapTime);
  EXPECT_EQ(WaveToggles().RightSlope, 2);
  EXPECT_EQ(WaveToggles().NewRate, 48000u);
  EXPECT_TRUE(WaveToggles().StopScrub);
  WaveToggles() = TWaveToggles();
}

class WaveUndoLimit : public TWaveTest {};

TEST_F(WaveUndoLimit, AfterTheSettingsAWaveKeepsOneStep) {
  TKeptWaveSettings const kept;
  TConfig config("Carvossa", TConfig::M_None);
  LoadWaveSettings(config);
  TWave* const wave = OpenWave("limit.wav", 1, 1000, &Ramp);
  for (int i = 0; i < 3; ++i) {
    TWaveEditTransaction edit(*wave, kWaveUndoChannels, TString<char>("Delete"), i, true, true);
    wave->GetChannel(0).DeleteRange(0, 9);
    EXPECT_TRUE(edit.Commit());
  }
  // A commit past the limit of one drops the older step, so three edits leave one. The wave still
  // counts as changed.
  EXPECT_EQ(wave->GetNumUndoMementos(), 1);
  EXPECT_TRUE(wave->IsChanged());
}

TEST(LevelTexts, PercentsAndDecibels) {
  struct {
    std::int32_t level;
    char const* percent;
  } const percents[] = {{16384, "50 %"},  {1000, "3.05 %"}, {3277, "10 %"}, {5000, "15.2 %"},
                        {32767, "100 %"}, {32768, "100 %"}, {0, "0 %"},     {33, "0.10 %"}};
  // 5000 of 32768 is 15.259 percent and shows as 15.2, so digits are cut off, not rounded. 32767
  // is 99.997 percent but counts as full.
  for (auto const& c : percents)
    EXPECT_STREQ(FormatLevelAsPercent(c.level).c_str(), c.percent) << c.level;
  // Half of full scale is -6.02 dB; the second argument decides whether the minus sign is shown.
  // Levels above full scale, such as 40000, stop at 0 dB, and 32766 comes out as 0 without a sign.
  EXPECT_STREQ(FormatLevelAsDecibels(32767, true, nullptr).c_str(), "0 dB");
  EXPECT_STREQ(FormatLevelAsDecibels(40000, false, "%.1f").c_str(), "0 dB");
  EXPECT_STREQ(FormatLevelAsDecibels(16384, false, nullptr).c_str(), "6 dB");
  EXPECT_STREQ(FormatLevelAsDecibels(16384, true, nullptr).c_str(), "-6 dB");
  EXPECT_STREQ(FormatLevelAsDecibels(16384, false, "%.1f").c_str(), "6.0 dB");
  EXPECT_STREQ(FormatLevelAsDecibels(32766, true, nullptr).c_str(), "0 dB");
  EXPECT_STREQ(FormatLevelAsValue(-12).c_str(), "-12");
}

} // namespace
