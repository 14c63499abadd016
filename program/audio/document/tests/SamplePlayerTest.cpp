// The sample player against a recording device: what reaches the device and
// when, the buffer arithmetic, the fade-in, positions, draining and the open
// failures.
#include "program/audio/document/SamplePlayer.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackTexts.h"
#include "program/audio/document/tests/PlaybackTestSupport.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/tests/AudioTestSupport.h"
#include "program/shell/LocalizedTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace AudioTest;

namespace {

// The usual format of these tests, 4 bytes per frame; buffer sizes written as 1024 * 4 are
// therefore 1024 frames.
TSamplePattern Stereo16() {
  return TSamplePattern(kSfInt16LE, 2, true, 44100);
}

// Writes frames of a ramp (different per channel) in blocks of 2048.
void WriteRamp(TSamplePlayer& player, long frames, int channels = 2) {
  std::vector<float> left(2048), right(2048);
  float* blocks[2] = {left.data(), right.data()};
  for (long done = 0; done < frames;) {
    long const n = std::min<long>(2048, frames - done);
    for (long k = 0; k < n; ++k) {
      // Whole steps of 1/32768, so the 16-bit result is exact: the first frames become 1, -1 and
      // 2, -2. The channels repeat after 1000 and 700 frames.
      left[static_cast<std::size_t>(k)] = static_cast<float>((done + k) % 1000 + 1) / 32768.0f;
      right[static_cast<std::size_t>(k)] = -static_cast<float>((done + k) % 700 + 1) / 32768.0f;
    }
    // A fatal assertion leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(player.WriteBlock(blocks, n, nullptr)) << "at " << done;
    done += n;
  }
  (void)channels;
}

// Ties a player to a recording device and a host. Make has to run first in a test, and the player
// is destroyed before the seam, so that it can still close and hand back buffers on a living
// device.
class SamplePlayer : public TAudioFilesTest {
protected:
  void TearDown() override {
    Sink.reset();
    SetWaveOutDevice(nullptr);
    Seam.reset();
    TAudioFilesTest::TearDown();
  }
  void Make() {
    // The device is put in place before the player exists, so the player cannot meet the system's
    // own.
    Seam = std::make_unique<TWaveOutSeam>();
    Sink = std::make_unique<TSamplePlayer>(Host);
  }
  TSamplePlayer::TOpenOptions Options(bool fadeIn = false) const {
    TSamplePlayer::TOpenOptions options;
    options.FadeIn = fadeIn;
    return options;
  }
  // Declared before Sink, so it outlives the player that was constructed with it.
  TTestPlayerHost Host;
  std::unique_ptr<TWaveOutSeam> Seam;
  std::unique_ptr<TSamplePlayer> Sink;
};

TEST_F(SamplePlayer, AShortSoundReachesTheDeviceOnlyAtDrainInWholeAndPartBuffers) {
  Make();
  struct {
    long Frames;
    std::vector<long> AtDrain;
  } const cases[] = {{10000, {4096, 4096, 1808}}, {8192, {4096, 4096}}};
  for (auto const& c : cases) {
    Host.Final.clear();
    Seam->Device.OpenFormats.clear();
    // Six buffers of 4096 frames hold 24576, more than either case writes, so the pre-roll does
    // not fill and only the drain sends anything. 10000 frames leave as 4096 + 4096 + 1808; 8192
    // must not add an empty third buffer.
    ASSERT_TRUE(Sink->Open(Stereo16(), 6, 4096 * 4, Options()));
    Sink->SetPreRoll(true);
    // The device keeps the buffers of the earlier case, so the new ones are counted from here and
    // the old ones are cut off before comparing.
    std::size_t const before = Seam->Device.WrittenBuffers().size();
    WriteRamp(*Sink, c.Frames);
    EXPECT_EQ(Seam->Device.WrittenBuffers().size(), before) << "nothing before the drain";
    EXPECT_EQ(Sink->GetFramesWritten(), 0) << c.Frames;
    EXPECT_TRUE(Sink->Drain());
    std::vector<long> frames = Seam->Device.WrittenFrames(4);
    frames.erase(frames.begin(), frames.begin() + static_cast<long>(before));
    EXPECT_EQ(frames, c.AtDrain) << c.Frames;
    // The drain reports the final position to the host once, as the total of frames written.
    ASSERT_EQ(Host.Final.size(), 1u);
    EXPECT_EQ(Host.Final[0], c.Frames);
    EXPECT_FALSE(Sink->IsOpen());
  }
  // The frames are the ramp, converted to 16 bits and interleaved.
  std::vector<char> const bytes = Seam->Device.WrittenBytes();
  ASSERT_GE(bytes.size(), 8u);
  std::int16_t first[4];
  std::memcpy(first, bytes.data(), sizeof first);
  EXPECT_EQ(first[0], 1);
  EXPECT_EQ(first[1], -1);
  EXPECT_EQ(first[2], 2);
  EXPECT_EQ(first[3], -2);
}

TEST_F(SamplePlayer, WithPreRollNothingIsWrittenUntilAllBuffersAreFull) {
  Make();
  // Buffers stay queued until the test hands them back, which makes a full queue possible.
  Seam->Device.AutoComplete = false;
  ASSERT_TRUE(Sink->Open(Stereo16(), 3, 1024 * 4, Options()));
  Sink->SetPreRoll(true);
  WriteRamp(*Sink, 2048);
  EXPECT_TRUE(Seam->Device.WrittenBuffers().empty());
  // The third full buffer lets all three go, in order; the full queue then
  // waits for the device, which the test answers.
  std::thread answer([this] {
    ::Sleep(200);
    // The delay gives the main thread time to run into the full queue before one buffer comes
    // free.
    Seam->Device.CompleteOne();
  });
  // The write comes before the join on purpose: it may have to wait for the buffer that the thread
  // hands back.
  WriteRamp(*Sink, 1024);
  answer.join();
  EXPECT_EQ(Seam->Device.WrittenFrames(4), (std::vector<long>{1024, 1024, 1024}));
  // Two buffers are still queued and the device will not complete them by itself, so the stop
  // request is what ends the drain.
  Host.Stop = true;
  EXPECT_FALSE(Sink->Drain());
  EXPECT_TRUE(Host.Final.empty()) << "a stopped drain fixes no final position";
  EXPECT_FALSE(Sink->IsOpen()) << "a stopped drain still closes";
}

TEST_F(SamplePlayer, BufferSizesRoundUpToEightBytesAndHeadersUseTheirOwnSize) {
  Make();
  // Pairs of requested and resulting bytes: 100 becomes 104, which is 26 frames of 4 bytes, and
  // sizes already divisible by eight stay as they are.
  for (auto const& c : {std::pair<int, int>{100, 104}, {0x4000, 0x4000}, {8, 8}}) {
    ASSERT_TRUE(Sink->Open(Stereo16(), 4, c.first, Options()));
    EXPECT_EQ(Sink->GetBufferSize(), c.second);
    EXPECT_EQ(Sink->GetFramesPerBuffer(), c.second / 4);
    Sink->Close();
  }
  ASSERT_TRUE(Sink->Open(Stereo16(), 2, 64, Options()));
  // 64 frames are 256 bytes, four buffers' worth for a player with two, so headers are used again.
  // HeaderSizes collects the sizes from both Prepare and Write.
  WriteRamp(*Sink, 64);
  for (UINT size : Seam->Device.HeaderSizes)
    EXPECT_EQ(size, sizeof(WAVEHDR));
}

TEST_F(SamplePlayer, PositionIsMinusOneWithoutDeviceAndZeroBeforeTheFirstWrite) {
  // -1 tells "no device" apart from 0, the start of an open one.
  Make();
  EXPECT_EQ(Sink->GetPosition(), -1);
  ASSERT_TRUE(Sink->Open(Stereo16(), 4, 4096, Options()));
  EXPECT_EQ(Sink->GetPosition(), 0);
  Sink->Close();
  EXPECT_EQ(Sink->GetPosition(), -1);
}

TEST_F(SamplePlayer, TheDeviceCountsThePositionWhenTheClockIsOff) {
  Make();
  TSamplePlayer::TOpenOptions options;
  options.ClockMode = false;
  ASSERT_TRUE(Sink->Open(Stereo16(), 2, 1024, options));
  WriteRamp(*Sink, 1024);
  // Set by hand, so the answer 300 can only have come from the device.
  Seam->Device.Position = 300;
  EXPECT_EQ(Sink->GetPosition(), 300);
}

TEST_F(SamplePlayer, TheClockEstimatesThePositionFromTheFirstWrite) {
  Make();
  Seam->Device.AutoComplete = false;
  Seam->Device.Position = 7; // the device is not asked in clock mode
  // Eight buffers and only four written, so WriteRamp does not have to wait although nothing is
  // completed.
  ASSERT_TRUE(Sink->Open(Stereo16(), 8, 1024 * 4, Options()));
  WriteRamp(*Sink, 4 * 1024);
  ::Sleep(300);
  std::int64_t const first = Sink->GetPosition();
  // 300 ms at 44100 Hz are about 13230 frames; the bounds of 4410 and 44100 leave room for a slow
  // machine. Only 4096 frames were written, so the estimate is not held to that number.
  EXPECT_GT(first, 44100 / 10);
  EXPECT_LT(first, 44100);
  ::Sleep(100);
  EXPECT_GT(Sink->GetPosition(), first);
  Sink->Flush(0);
  EXPECT_EQ(Sink->GetPosition(), 0) << "a flush starts the count anew";
  Sink->Close();
}

TEST_F(SamplePlayer, FadeInRampsTheFirstHundredthOfASecondOnly) {
  Make();
  for (bool fade : {true, false}) {
    // The old seam has to go first. Assigning the new one directly would construct it before the
    // old destructor ran, and that destructor would then take the new device out again.
    Seam.reset();
    Seam = std::make_unique<TWaveOutSeam>();
    ASSERT_TRUE(Sink->Open(Stereo16(), 2, 1024 * 4, Options(fade)));
    std::vector<float> left(1024, 0.5f), right(1024, -0.25f);
    float* blocks[2] = {left.data(), right.data()};
    ASSERT_TRUE(Sink->WriteBlock(blocks, 1024, nullptr));
    ASSERT_TRUE(Sink->Drain());
    // The expected floats, with the gain grown sample by sample from 0.
    std::vector<float> wantLeft(1024, 0.5f), wantRight(1024, -0.25f);
    if (fade) {
      float gain = 0;
      // One hundredth of a second at 44100 Hz is 441 samples. The gain is added up step by step,
      // because 100 additions do not round like one multiplication and the comparison below is
      // byte for byte.
      float const step = 1.0f / 441.0f;
      float gainRight = 0;
      for (int k = 0; k < 441; ++k) {
        wantLeft[static_cast<std::size_t>(k)] *= gain;
        wantRight[static_cast<std::size_t>(k)] *= gainRight;
        gain += step;
        gainRight += step;
      }
    }
    float const* want[2] = {wantLeft.data(), wantRight.data()};
    std::vector<char> expected(1024 * 4);
    // Uses the program's own conversion, so a difference can only come from the gain or the order
    // of the samples.
    ConvertSamplesFromFloat(want, 0, 2, 1024, expected.data(), 0, kSfInt16LE);
    EXPECT_EQ(Seam->Device.WrittenBytes(), expected) << (fade ? "with" : "without") << " fade-in";
    std::int16_t at100[2];
    // Frame 100 lies at byte 400. With the fade the left channel should be near 16384 * 100 / 441
    // = 3715; without it 0.5 gives 16384.
    std::memcpy(at100, Seam->Device.WrittenBytes().data() + 100 * 4, sizeof at100);
    if (fade)
      EXPECT_NEAR(at100[0], 16384 * 100 / 441, 2);
    else
      EXPECT_EQ(at100[0], 16384);
  }
}

TEST_F(SamplePlayer, AFlushDropsTheQueuedSoundAndStartsANewGeneration) {
  Make();
  // Without automatic completion the first buffer is still queued when the flush comes.
  Seam->Device.AutoComplete = false;
  ASSERT_TRUE(Sink->Open(Stereo16(), 2, 1024 * 4, Options()));
  WriteRamp(*Sink, 1024);
  ASSERT_EQ(Seam->Device.WrittenBuffers().size(), 1u);
  Sink->Flush(0);
  EXPECT_EQ(Sink->GetFramesWritten(), 0);
  EXPECT_EQ(Sink->GetPosition(), 0);
  // Both buffers are free again: two more go out without an answer.
  WriteRamp(*Sink, 1024);
  EXPECT_EQ(Seam->Device.WrittenBuffers().size(), 2u);
  auto const calls = Seam->Device.CallNames();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "reset"), calls.end());
  // The last buffer is handed back before closing, so that the device holds nothing at the end;
  // later ones would complete at once.
  Seam->Device.AutoComplete = true;
  Seam->Device.CompleteOne();
  Sink->Close();
}

// A reset buffer comes back with the same done message as a played one. The player must tell them
// apart by generation, or the flushed 1024 frames would be counted as heard.
TEST_F(SamplePlayer, BuffersOfAnOldGenerationAddNoPlayedFrames) {
  Make();
  Seam->Device.AutoComplete = false;
  ASSERT_TRUE(Sink->Open(Stereo16(), 2, 1024 * 4, Options()));
  WriteRamp(*Sink, 1024);
  // The flush's reset hands the queued buffer back: it was not played.
  Sink->Flush(0);
  // Allows time for the returned buffer to be processed; a check made at once could find 0 merely
  // because it came too early.
  PumpMessages(100);
  EXPECT_EQ(Sink->GetFramesDone(), 0);
  WriteRamp(*Sink, 1024);
  ASSERT_TRUE(Seam->Device.CompleteOne());
  // The count follows the done message with a delay, so this polls for about a second at most.
  for (int i = 0; i < 100 && Sink->GetFramesDone() == 0; ++i)
    ::Sleep(10);
  EXPECT_EQ(Sink->GetFramesDone(), 1024);
  Sink->Close();
}

TEST_F(SamplePlayer, MonoOpensTwoEqualChannelsWithMonoToStereo) {
  Make();
  ::Player().MonoToStereo = true;
  ASSERT_TRUE(Sink->Open(TSamplePattern(kSfInt16LE, 1, true, 44100), 2, 512, Options()));
  ::Player().MonoToStereo = false;
  // The setting is already off again here, so the two channels chosen at Open must also hold for
  // the block written later. 512 bytes are then 128 stereo frames.
  EXPECT_EQ(Seam->Device.OpenFormats.back().nChannels, 2);
  std::vector<float> mono(128);
  for (std::size_t k = 0; k < mono.size(); ++k)
    mono[k] = static_cast<float>(k + 1) / 32768.0f;
  float* blocks[1] = {mono.data()};
  ASSERT_TRUE(Sink->WriteBlock(blocks, 128, nullptr));
  ASSERT_TRUE(Sink->Drain());
  std::vector<char> const bytes = Seam->Device.WrittenBytes();
  ASSERT_EQ(bytes.size(), 128u * 4);
  for (std::size_t k = 0; k < 128; ++k) {
    std::int16_t frame[2];
    std::memcpy(frame, bytes.data() + k * 4, sizeof frame);
    EXPECT_EQ(frame[0], static_cast<std::int16_t>(k + 1));
    EXPECT_EQ(frame[1], frame[0]);
  }
}

TEST_F(SamplePlayer, DeepFormatsRetryExtensibleAndRememberTheDevice) {
  Make();
  Seam->Device.RefusePlainDeep = true;
  // A device of its own: the mapper (-1) is also the mark of "none".
  ::Player().OutDev = 0;
  ASSERT_TRUE(Sink->Open(TSamplePattern(kSfInt24LE, 2, true, 48000), 2, 6 * 256, Options()));
  Sink->Close();
  ASSERT_TRUE(Sink->Open(TSamplePattern(kSfInt24LE, 2, true, 48000), 2, 6 * 256, Options()));
  Sink->Close();
  // The first Open tries the plain format, is refused and repeats with the extensible one. The
  // second goes straight to the extensible format, because the device has been remembered.
  EXPECT_EQ(Seam->Device.CallNames(), (std::vector<std::string>{"open", "open-extensible", "close",
                                                                "open-extensible", "close"}));
  // Entry 0 is the refused plain format, entry 1 the extensible one. Its cbSize of 22 is what
  // WAVEFORMATEXTENSIBLE adds to WAVEFORMATEX, and a block is 2 channels of 3 bytes.
  WAVEFORMATEX const& deep = Seam->Device.OpenFormats[1];
  EXPECT_EQ(deep.cbSize, 22);
  EXPECT_EQ(deep.wBitsPerSample, 24);
  EXPECT_EQ(deep.nBlockAlign, 6);
  EXPECT_EQ(GetRememberedExtensibleDevice(), 0);
  ::Player().OutDev = -1;
}

TEST_F(SamplePlayer, AFailedOpenPostsItsTextAndAnswersFalse) {
  Make();
  // Removes an exception that may be left on this thread, so that the text read below belongs to
  // this Open.
  TakePostedExceptionText(0);
  Seam->Device.FailOpen = true;
  EXPECT_FALSE(Sink->Open(Stereo16(), 4, 4096, Options()));
  EXPECT_FALSE(Sink->IsOpen());
  EXPECT_EQ(TakePostedExceptionText(1000), ProgramText(kTextPlayerOpenError));
  std::vector<float> block(16);
  float* blocks[2] = {block.data(), block.data()};
  EXPECT_FALSE(Sink->WriteBlock(blocks, 16, nullptr)) << "no device takes no block";
}

// Goes through the whole table of names, so a name without an entry among the texts shows up as an
// empty string with its name in the message.
TEST_F(SamplePlayer, EveryNamedTextHasItsText) {
  for (int i = 0; i < kNamedPlaybackTextCount; ++i)
    EXPECT_STRNE(ProgramText(kNamedPlaybackTexts[i]), "") << kNamedPlaybackTexts[i];
}

} // namespace
