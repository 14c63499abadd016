// The player and the recorder on the driver path, against a recording table
// of driver entries: what each wrapper passes, the two-channel layout the
// driver takes, its sample types, and the way back to the wave devices.
#include "program/audio/document/DriverInterface.h"
#include "foundation/persistence/TConfig.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackTexts.h"
#include "program/audio/document/SamplePlayer.h"
#include "program/audio/document/SampleRecorder.h"
#include "program/audio/document/tests/PlaybackTestSupport.h"
#include "program/audio/format/tests/AudioTestSupport.h"
#include "program/shell/LocalizedTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace AudioTest;

namespace {

// One call as the driver saw it: the entry's name and its arguments in order, with pointers kept
// as plain words.
struct TDriverCall {
  std::string Name;
  std::vector<TDriverWord> Args;
  // What a posted buffer held and its user word at the post.
  std::vector<char> Data;
  DWORD_PTR UserWord = 0;
};

// The recording driver. Not thread-safe: only the test's thread calls it
// (the driver path has no completion messages).
std::vector<TDriverCall> g_calls;
// The answers the fake driver gives. SetUp resets these four, so a test changes just the one it is
// about.
bool g_inUse = true;
TDriverWord g_prepareAnswer = 0;
TDriverWord g_sampleType = 18;
TDriverWord g_startAnswer = 0;
// How many bytes Post copies from a buffer. The entry receives no length, so a test must set this
// to the real buffer size before it writes; a larger value would read past the buffer.
std::size_t g_postedBytes = 0;

// Returns 0, the success answer, so that entries with nothing else to say can return it directly.
TDriverWord Note(char const* name, std::vector<TDriverWord> args) {
  g_calls.push_back({name, std::move(args), {}, 0});
  return 0;
}

bool InUse() {
  return g_inUse;
}
// The sixth argument is an address: the driver reports its sample type through it, and only when
// it accepts the request.
TDriverWord Prepare(TDriverWord a, TDriverWord b, TDriverWord c, TDriverWord d, TDriverWord e,
                    TDriverWord f, TDriverWord g, TDriverWord h) {
  Note("prepare", {a, b, c, d, e, f, g, h});
  if (g_prepareAnswer == 0)
    *reinterpret_cast<TDriverWord*>(f) = g_sampleType;
  return g_prepareAnswer;
}
TDriverWord Start(TDriverWord record, TDriverWord playback) {
  Note("start", {record, playback});
  return g_startAnswer;
}
TDriverWord Stop(TDriverWord record, TDriverWord playback) {
  return Note("stop", {record, playback});
}
// A fixed, recognisable number, so a test can tell that the player passes the driver's position on
// unchanged.
TDriverWord Position() {
  Note("position", {});
  return 777;
}
TDriverWord Clear(TDriverWord argument) {
  return Note("clear", {argument});
}
// The second argument is the address of the buffer's user word, not its value. Data and word are
// copied during the call, because the player may refill the buffer as soon as the word is 0;
// reading the word after clearing it would record 0 each time.
TDriverWord Post(void* data, TDriverWord userWord) {
  Note("post", {reinterpret_cast<TDriverWord>(data), userWord});
  char const* const bytes = static_cast<char const*>(data);
  g_calls.back().Data.assign(bytes, bytes + g_postedBytes);
  auto* const word = reinterpret_cast<DWORD_PTR*>(userWord);
  g_calls.back().UserWord = *word;
  // The driver plays it at once: the buffer is free again.
  *word = 0;
  return 0;
}
TDriverWord Wait() {
  return Note("wait", {});
}
TDriverWord Latency(TDriverWord argument) {
  Note("latency", {argument});
  return 1234;
}
TDriverWord AddRecord(void* header) {
  return Note("add-record", {reinterpret_cast<TDriverWord>(header)});
}
TDriverWord EnableRecord(TDriverWord a, TDriverWord b) {
  return Note("enable-record", {a, b});
}

// Fills in every entry that the driver path requires; a table with a gap leaves the path off.
TDriverEntries RecordingEntries() {
  TDriverEntries e;
  e.InUse = &InUse;
  e.PrepareRecordPlayback = &Prepare;
  e.StartRecordPlayback = &Start;
  e.StopRecordPlayback = &Stop;
  e.GetSamplePosition = &Position;
  e.ClearBuffers = &Clear;
  e.PostBuffer = &Post;
  e.WaitForFreeAudioBuffer = &Wait;
  e.GetAudioPlaybackLatency = &Latency;
  e.AddRecordBuffer = &AddRecord;
  e.EnableRecord = &EnableRecord;
  return e;
}

// The order of the calls without their arguments, for comparing a whole sequence at once.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (TDriverCall const& call : g_calls)
    names.push_back(call.Name);
  return names;
}

// Puts the recording driver in place of the installed entries for each test. Tests that play sound
// also call Make for a player and a fake wave-out device.
class DriverPath : public TAudioFilesTest {
protected:
  void SetUp() override {
    TAudioFilesTest::SetUp();
    // The installed entries are saved before the recording ones replace them, so TearDown can
    // bring them back.
    Before = GetDriverEntries();
    g_calls.clear();
    g_inUse = true;
    g_prepareAnswer = 0;
    g_sampleType = 18;
    g_startAnswer = 0;
    TDriverEntries const entries = RecordingEntries();
    InstallDriverEntries(&entries);
  }
  // The order matters: the player goes first, while the recording driver and the fake wave device
  // it may still call are in place. The device is then unhooked before its seam is destroyed, and
  // the former entries return last.
  void TearDown() override {
    Sink.reset();
    SetWaveOutDevice(nullptr);
    Seam.reset();
    InstallDriverEntries(&Before);
    TAudioFilesTest::TearDown();
  }
  void Make() {
    // A wave-out seam too: any call that strays to the wave device shows.
    Seam = std::make_unique<TWaveOutSeam>();
    Sink = std::make_unique<TSamplePlayer>(Host);
  }
  TDriverEntries Before;
  TTestPlayerHost Host;
  std::unique_ptr<TWaveOutSeam> Seam;
  std::unique_ptr<TSamplePlayer> Sink;
};

TEST_F(DriverPath, OnlyACompleteTableThatAnswersInUseTurnsThePathOn) {
  EXPECT_TRUE(IsOutputDriverInUse());
  g_inUse = false;
  EXPECT_FALSE(IsOutputDriverInUse());
  g_inUse = true;
  // A complete table with a single hole, so the missing entry alone can be what turns the path
  // off.
  TDriverEntries partial = RecordingEntries();
  partial.PostBuffer = nullptr;
  InstallDriverEntries(&partial);
  EXPECT_FALSE(IsOutputDriverInUse()) << "a missing entry keeps the wave devices";
  InstallDriverEntries(nullptr);
  EXPECT_FALSE(IsOutputDriverInUse());
  // InUse records nothing, so an empty list means that asking about the driver called none of its
  // other entries.
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(DriverPath, AMonoSoundPlaysAsTwoSeparateChannelsOfTheDriversSampleType) {
  Make();
  TSamplePattern const mono(kSfInt16LE, 1, true, 44100);
  TSamplePlayer::TOpenOptions options;
  options.ClockMode = false;
  options.DriverWord = 5;
  // 512 bytes per buffer and channel of 32-bit samples once doubled.
  g_postedBytes = 4096;
  ASSERT_TRUE(Sink->Open(mono, 3, 2048, options));
  ASSERT_EQ(Names(), (std::vector<std::string>{"prepare", "start"}));
  std::vector<TDriverWord> const& prepare = g_calls[0].Args;
  EXPECT_EQ(prepare[0], 0);
  EXPECT_EQ(prepare[1], 3);
  EXPECT_EQ(prepare[2], 44100);
  EXPECT_EQ(prepare[3], 3);
  EXPECT_EQ(prepare[4], 2048);
  // Argument 5 is not compared: it is the address to which Prepare writes the sample type, not a
  // fixed value.
  EXPECT_EQ(prepare[6], 1) << "the pattern's own channel count";
  EXPECT_EQ(prepare[7], 5);
  // The first word stands for recording and the second for playback; the player starts playback
  // alone.
  EXPECT_EQ(g_calls[1].Args, (std::vector<TDriverWord>{0, 1}));
  // The 2048 bytes asked for hold one channel: 512 frames of 4 bytes. Two channels make 4096.
  EXPECT_EQ(Sink->GetBufferSize(), 4096);
  EXPECT_EQ(Sink->GetOutputPattern().Format.Code, std::uint32_t(kSfInt32LE));
  EXPECT_EQ(Sink->GetOutputPattern().GetChannelCount(), 2);
  ASSERT_EQ(Sink->GetFramesPerBuffer(), 512);
  EXPECT_EQ(GetOutputLatencyFrames(), 1234);

  // Frame k holds k + 1 steps of 1/32768, which a float stores exactly. As a 32-bit sample one
  // step is 2^31 / 32768 = 65536, so the first frame of the second buffer must be 513 * 65536.
  std::vector<float> ramp(1024);
  for (std::size_t k = 0; k < ramp.size(); ++k)
    ramp[k] = static_cast<float>(k + 1) / 32768.0f;
  float* blocks[1] = {ramp.data()};
  g_calls.clear();
  ASSERT_TRUE(Sink->WriteBlock(blocks, 1024, nullptr));
  // 1024 frames fill two buffers of 512, and each post is followed by a wait for a free buffer.
  ASSERT_EQ(Names(), (std::vector<std::string>{"post", "wait", "post", "wait"}));
  EXPECT_TRUE(Seam->Device.WrittenBuffers().empty()) << "nothing went to the wave device";
  for (int b = 0; b < 2; ++b) {
    TDriverCall const& post = g_calls[static_cast<std::size_t>(2 * b)];
    EXPECT_EQ(post.UserWord, DWORD_PTR(1)) << "the generation, in the word the driver frees";
    ASSERT_EQ(post.Data.size(), 4096u);
    for (int c = 0; c < 2; ++c) {
      for (int k : {0, 1, 511}) {
        std::int32_t sample = 0;
        // The channels lie one after the other, not interleaved: the second starts at byte 2048,
        // and both carry the same mono samples. Frames 0, 1 and 511 cover both ends of each half.
        std::memcpy(&sample, post.Data.data() + c * 2048 + k * 4, 4);
        EXPECT_EQ(sample, (b * 512 + k + 1) * 65536) << "buffer " << b << " channel " << c;
      }
    }
  }
  g_calls.clear();
  EXPECT_EQ(Sink->GetPosition(), 777);
  Sink->Flush(5);
  Sink->Close();
  EXPECT_EQ(Names(), (std::vector<std::string>{"position", "clear", "stop"}));
  EXPECT_EQ(g_calls[1].Args, (std::vector<TDriverWord>{5}));
  EXPECT_EQ(g_calls[2].Args, (std::vector<TDriverWord>{0, 1}));
  EXPECT_TRUE(Seam->Device.CallNames().empty());
}

// Opens the player once for each sample type the driver can report, then has the driver refuse at
// each of its two steps, prepare and start.
TEST_F(DriverPath, TheSampleTypeChoosesTheFormatAndARefusalPostsItsText) {
  Make();
  TSamplePattern const stereo(kSfInt16LE, 2, true, 48000);
  struct {
    TDriverWord Type;
    std::uint32_t Code;
  } const types[] = {
      {17, kSfInt24LE}, {18, kSfInt32LE}, {27, kSfInt32LE}, {19, kSfFloat32LE}, {3, kSfInt16LE}};
  for (auto const& t : types) {
    g_sampleType = t.Type;
    ASSERT_TRUE(Sink->Open(stereo, 4, 1000, TSamplePlayer::TOpenOptions()));
    EXPECT_EQ(Sink->GetOutputPattern().Format.Code, t.Code) << t.Type;
    // The size per channel is passed through whatever the sample type, so 1000 bytes become 2000
    // for two channels.
    EXPECT_EQ(Sink->GetBufferSize(), 2000) << t.Type;
    Sink->Close();
  }
  // Takes away any text posted earlier, so the checks below see only what the refusals post.
  TakePostedExceptionText(0);
  g_calls.clear();
  g_prepareAnswer = -2;
  EXPECT_FALSE(Sink->Open(stereo, 4, 1000, TSamplePlayer::TOpenOptions()));
  // The text for a refused prepare names the sample rate that was asked for.
  EXPECT_NE(TakePostedExceptionText(1000).find("48000"), std::string::npos);
  EXPECT_EQ(Names(), (std::vector<std::string>{"prepare"})) << "nothing opened";
  g_prepareAnswer = 0;
  g_startAnswer = 1;
  // Here prepare succeeds and start fails, so the player has to end up closed again, with the
  // general open error posted.
  EXPECT_FALSE(Sink->Open(stereo, 4, 1000, TSamplePlayer::TOpenOptions()));
  EXPECT_FALSE(Sink->IsOpen());
  EXPECT_EQ(TakePostedExceptionText(1000), ProgramText(kTextPlayerOpenError));
  // A refusal does not fall back to the wave device.
  EXPECT_TRUE(Seam->Device.CallNames().empty());
}

// Loads the same settings with and without the driver. The player state is shared by the whole
// program, so it is saved first and restored at the end.
TEST_F(DriverPath, WithTheDriverTheBufferCountsDefaultToFourOutAndEightIn) {
  TPlayerState const before = Player();
  for (bool inUse : {true, false}) {
    g_inUse = inUse;
    TConfig config("Carvossa", TConfig::M_None);
    config.MoveDown("Player");
    // Only the output count is stored, as an unusable 0; the input count is left out, so both ways
    // to a default are covered.
    config.SetValue(0, "NumOutBuf");
    config.MoveToRoot();
    LoadPlayerSettings(config);
    EXPECT_EQ(Player().NumOutBuf, inUse ? 4 : 6) << "a bad count takes the default";
    EXPECT_EQ(Player().NumInBuf, inUse ? 8 : 6) << "a missing count takes the default";
  }
  Player() = before;
}

TEST_F(DriverPath, TheRecordersWrappersCallTheDriver) {
  WAVEFORMATEX format{};
  HWAVEIN handle = nullptr;
  EXPECT_EQ(OpenWaveInDevice(&handle, 0, &format, nullptr), MMSYSERR_NOERROR);
  EXPECT_NE(handle, nullptr);
  WAVEHDR header{};
  EXPECT_EQ(PrepareWaveInHeader(handle, &header), MMSYSERR_NOERROR);
  EXPECT_EQ(AddWaveInBuffer(handle, &header), MMSYSERR_NOERROR);
  EXPECT_EQ(StartWaveIn(handle), MMSYSERR_NOERROR);
  EXPECT_EQ(UnprepareWaveInHeader(handle, &header), MMSYSERR_NOERROR);
  EXPECT_EQ(ResetWaveInDevice(handle), MMSYSERR_NOERROR);
  EXPECT_EQ(CloseWaveInDevice(handle), MMSYSERR_NOERROR);
  // Seven calls leave five entries: preparing and unpreparing a header succeed without reaching
  // the driver.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"start", "add-record", "enable-record", "clear", "stop"}));
  // Recording alone is started and later stopped, the mirror of the player's 0, 1.
  EXPECT_EQ(g_calls[0].Args, (std::vector<TDriverWord>{1, 0}));
  EXPECT_EQ(g_calls[1].Args[0], reinterpret_cast<TDriverWord>(&header));
  EXPECT_EQ(g_calls[4].Args, (std::vector<TDriverWord>{1, 0}));
  g_startAnswer = 1;
  handle = nullptr;
  // A driver that will not start makes the open fail, and the caller's handle stays null.
  EXPECT_NE(OpenWaveInDevice(&handle, 0, &format, nullptr), MMSYSERR_NOERROR);
  EXPECT_EQ(handle, nullptr);
}

} // namespace
