// The engine and the command thread with documents, through a recording
// device: what a play type delivers, where a playback says it stopped, the
// commands of the command thread and the copies they own.
#include "program/audio/document/PlaybackEngine.h"
#include "foundation/sync/MessageAddresses.h"
#include "framework/base/UvelleMessageBox.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/WaveUndo.h"
#include "program/audio/document/tests/PlaybackTestSupport.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/TAudioFile.h"
#include "program/shell/ProgramGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace AudioTest;

namespace {

// The texts of the message boxes raised during a test, in order. SetUp empties it, so a count
// covers one test only.
std::vector<std::string> g_boxes;

// Stands in for the message box and answers OK at once, so no test waits for a click.
int RecordBox(HWND, char const* text, char const*, unsigned) {
  g_boxes.push_back(text != nullptr ? text : "");
  return IDOK;
}

// Reads device bytes as 16-bit samples, with the channels interleaved. An odd last byte is left
// out, and the copy is skipped for an empty vector, whose data pointer may be null.
std::vector<std::int16_t> AsFrames(std::vector<char> const& bytes) {
  std::vector<std::int16_t> samples(bytes.size() / 2);
  if (!samples.empty())
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Runs the program's own engine and command thread against a recording device. Play starts a
// playback, the seam's Device keeps the bytes and calls it receives, and the stop message comes
// back to a hidden frame window. That window belongs to the test's thread, so stop messages have
// to be taken there.
class PlaybackEngineTest : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    // The recording device is in place before a test can start a playback, and TearDown removes it
    // only after the engine has been stopped.
    Seam = std::make_unique<TWaveOutSeam>();
    PreviousMainThread = MainThreadId;
    MainThreadId = ::GetCurrentThreadId();
    Frame = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              ::GetModuleHandleA(nullptr), nullptr);
    SetPlaybackFrameWindow(Frame);
    PreviousBox = SetUvelleMessageBoxFunction(RecordBox);
    g_boxes.clear();
  }
  void TearDown() override {
    // Stops the playback and waits for the engine before taking the last stop messages, since a
    // playback that is ending may still send one. The window, the message box function and the
    // device go afterwards, when playback no longer needs them.
    StopPlayback();
    TPlaybackEngine::Instance().WaitForIdle(5000);
    TakeStopMessages(0);
    SetPlaybackFrameWindow(nullptr);
    ::DestroyWindow(Frame);
    SetUvelleMessageBoxFunction(PreviousBox);
    MainThreadId = PreviousMainThread;
    ::Player().ChannelMask = 3;
    ::Player().MonoToStereo = false;
    Seam.reset();
    TWaveTest::TearDown();
  }
  // The stop messages that reached the frame within the time (waiting for
  // the first one only).
  std::vector<std::unique_ptr<MessStopPlayback>> TakeStopMessages(DWORD milliseconds) {
    std::vector<std::unique_ptr<MessStopPlayback>> stops;
    DWORD const start = ::GetTickCount();
    MSG message;
    for (;;) {
      // The whole queue is read before returning, so several stop messages already there come back
      // together. That lets a caller check that there was exactly one.
      while (::PeekMessageA(&message, Frame, 0, 0, PM_REMOVE)) {
        if (message.message == kMsgFrameVitalMessage) {
          // The frame takes what it receives, as any receiver of a listed address.
          EXPECT_TRUE(TakeMessageAddress(message.wParam));
          auto* const vital = reinterpret_cast<TVitalInterThreadMessage*>(message.wParam);
          if (vital->GetMessageCode() == kMessStopPlayback)
            stops.emplace_back(static_cast<MessStopPlayback*>(vital));
          else
            delete vital;
        }
      }
      // A time of 0 makes one pass over the queue without sleeping.
      if (!stops.empty() || ::GetTickCount() - start >= milliseconds)
        return stops;
      ::Sleep(5);
    }
  }
  // Plays until the stop message comes, for 10 seconds at most. The result is null if none came,
  // so callers that use it must check it first.
  std::unique_ptr<MessStopPlayback> PlayToTheEnd(TWave& wave, int type) {
    EXPECT_TRUE(wave.Play(0, type, -1, 0, nullptr, 0));
    auto stops = TakeStopMessages(10000);
    EXPECT_EQ(stops.size(), 1u);
    return stops.empty() ? nullptr : std::move(stops.front());
  }
  TWave* Counting(long frames, int channels = 2) {
    return OpenWave(channels == 2 ? "counting.wav" : "mono.wav", channels, frames, CountingSample);
  }

  std::unique_ptr<TWaveOutSeam> Seam;
  DWORD PreviousMainThread = 0;
  HWND Frame = nullptr;
  TUvelleMessageBoxFunction PreviousBox = nullptr;
};

TEST_F(PlaybackEngineTest, EachPlayTypeDeliversItsFramesAndStopsWhereItEnded) {
  // The order of the cases matters. The third has no selection and starts at 1000, the start that
  // the selection case before it left stored in the document. StopAt is one past the last frame
  // played, so a selection ending at 2999 stops at 3000.
  struct {
    char const* Name;
    int Type;
    std::int64_t Cursor;
    std::int64_t SelStart, SelEnd;
    long From, To;
    std::int64_t StopAt;
  } const cases[] = {
      {"whole, by the modes", 0, 0, -1, -2, 0, 20000, 20000},
      {"selection", 4, 0, 1000, 2999, 1000, 3000, 3000},
      {"no selection: by the modes from the stored start", 4, 0, -1, -2, 1000, 20000, 20000},
      {"from the cursor", 1, 1500, -1, -2, 1500, 20000, 20000},
      {"cursor just before the end starts at 0", 1, 19990, -1, -2, 0, 20000, 20000},
  };
  TWave* const wave = Counting(20000);
  ASSERT_NE(wave, nullptr);
  for (auto const& c : cases) {
    // The old seam goes before the new one is made. A plain assignment would build the new one
    // while the old one still existed. The fresh device also starts each case without the bytes of
    // the last.
    Seam.reset();
    Seam = std::make_unique<TWaveOutSeam>();
    wave->Cursor = c.Cursor;
    wave->SelectionStart = c.SelStart;
    wave->SelectionEnd = c.SelEnd;
    std::unique_ptr<MessStopPlayback> const stop = PlayToTheEnd(*wave, c.Type);
    EXPECT_EQ(AsFrames(Seam->Device.WrittenBytes()), CountingFrames(c.From, c.To, 2)) << c.Name;
    ASSERT_NE(stop, nullptr) << c.Name;
    EXPECT_EQ(stop->Object, wave) << c.Name;
    EXPECT_EQ(stop->Stop, c.StopAt) << c.Name;
    EXPECT_TRUE(stop->FromEnd) << c.Name;
    EXPECT_FALSE(IsPlaybackActive()) << c.Name;
  }
  // The frozen position stays until the next playback.
  EXPECT_EQ(TPlaybackEngine::Instance().GetPlayPosition(), 20000);
}

TEST_F(PlaybackEngineTest, ALoopOfTheSelectionAtTheEndRepeatsTheSelectionWhole) {
  TWave* const wave = Counting(5000);
  ASSERT_NE(wave, nullptr);
  wave->SelectionStart = 4000;
  wave->SelectionEnd = 4999;
  ASSERT_TRUE(wave->Play(0, 7, -1, 0, nullptr, 0));
  // Four passes of 1000 frames at 4 bytes each are 16000 bytes. The wait ends after about 4
  // seconds, and the check below then asks for only three passes.
  for (int i = 0; i < 400 && Seam->Device.WrittenBytes().size() < 4 * 1000 * 4; ++i)
    ::Sleep(10);
  EXPECT_TRUE(IsPlaybackActive()) << "a loop plays on";
  // Starts as false, so true can only come from the request that found a playback to stop.
  bool requested = false;
  EXPECT_TRUE(RequestPlaybackStop(&requested));
  EXPECT_TRUE(requested);
  std::vector<std::int16_t> const played = AsFrames(Seam->Device.WrittenBytes());
  std::vector<std::int16_t> const selection = CountingFrames(4000, 5000, 2);
  ASSERT_GE(played.size(), 3 * selection.size());
  // The selection holds 2000 samples, so sample 2000 must equal sample 0 again. A loop that ran
  // past the end or left a gap would shift everything after it.
  for (std::size_t i = 0; i < 3 * selection.size(); ++i)
    ASSERT_EQ(played[i], selection[i % selection.size()]) << "sample " << i;
}

TEST_F(PlaybackEngineTest, NewSettingsApplyToTheRunningPlayback) {
  TWave* const wave = Counting(20000);
  ASSERT_NE(wave, nullptr);
  ASSERT_TRUE(wave->Play(0, 7, -1, 0, nullptr, 0));
  ASSERT_TRUE(WaitUntilPlaying(*wave));
  // Shows that the playback really loops before the settings change. Otherwise the end seen below
  // might have come without them.
  EXPECT_TRUE(TakeStopMessages(300).empty()) << "a loop plays on";
  // To the end of the audio instead of round again: the playback ends.
  TPlaybackSettings settings;
  settings.Reset();
  EXPECT_TRUE(ChangePlaybackSettings(&settings));
  auto const stops = TakeStopMessages(10000);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_TRUE(stops.front()->FromEnd);
  // A reset makes the device give up the buffers it still holds, so audio queued under the old
  // settings does not play out first.
  auto const calls = Seam->Device.CallNames();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "reset"), calls.end()) << "flushed";
  EXPECT_EQ(TPlaybackEngine::Instance().GetSettings().SubMode, 1);
}

TEST_F(PlaybackEngineTest, TheStatusShowsAForcedPositionThenAPlacedCursor) {
  TWave* const wave = Counting(3000);
  ASSERT_NE(wave, nullptr);
  wave->Cursor = 1200;
  // Without this flag the cursor counts as not placed by the user, and the status falls back to it
  // only because nothing is playing.
  wave->Flags &= ~std::uint32_t(TAudioObject::kUserCursor);
  // A polled position of -1 means that there is none.
  TPlaybackEngine::Instance().SetPolledPosition(-1);
  EXPECT_EQ(wave->GetStatusPosition(), 1200) << "not playing: the shown position is the cursor";
  wave->SetCursorPosition(1500);
  EXPECT_EQ(wave->GetStatusPosition(), 1500);
  // A forced position goes before a placed cursor. Setting -1 lifts it, and 1500 shows again, so
  // the cursor itself was never changed.
  SetForcedStatusPosition(42);
  EXPECT_EQ(wave->GetStatusPosition(), 42);
  SetForcedStatusPosition(-1);
  EXPECT_EQ(wave->GetStatusPosition(), 1500);
}

TEST_F(PlaybackEngineTest, ClosingTheLastViewStopsPlaybackAndUndoesEveryStep) {
  TWave* const wave = Counting(5000, 1);
  ASSERT_NE(wave, nullptr);
  // Held by a plain pointer because the test closes the view itself, with delete, while the
  // playback is running.
  auto* const view = new TRecordingView(*wave);
  {
    TWaveEditTransaction edit(*wave, kWaveUndoChannels, TString<char>("Cut"), 0, true, true);
    // The range includes both ends, so 0 to 99 removes 100 frames and leaves 4900. The inner block
    // ends the edit before the length and the undo steps are checked.
    wave->GetChannel(0).DeleteRange(0, 99);
    EXPECT_TRUE(edit.Commit());
  }
  ASSERT_EQ(wave->GetLength(), 4900);
  ASSERT_EQ(wave->GetNumUndoMementos(), 1);
  ASSERT_TRUE(wave->Play(0, 7, -1, 0, nullptr, 0));
  ASSERT_TRUE(WaitUntilPlaying(*wave));
  // Closing the last view has to stop the loop and also take back the committed cut, which returns
  // the length to 5000 and leaves no undo step.
  delete view;
  EXPECT_FALSE(TPlaybackEngine::Instance().IsPlayingObject(wave));
  EXPECT_EQ(wave->GetLength(), 5000);
  EXPECT_EQ(wave->GetNumUndoMementos(), 0);
}

TEST_F(PlaybackEngineTest, MonoToStereoWritesTheSameSamplesOnBothChannels) {
  ::Player().MonoToStereo = true;
  TWave* const wave = Counting(3000, 1);
  ASSERT_NE(wave, nullptr);
  PlayToTheEnd(*wave, 0);
  // The device must be opened with two channels although the document has one.
  EXPECT_EQ(Seam->Device.OpenFormats.back().nChannels, 2);
  std::vector<std::int16_t> const played = AsFrames(Seam->Device.WrittenBytes());
  ASSERT_EQ(played.size(), 6000u);
  for (long f = 0; f < 3000; ++f) {
    // Dividing by 256 brings the document's sample to the device's 16-bit scale. Frame f lies at 2
    // * f and 2 * f + 1.
    ASSERT_EQ(played[static_cast<std::size_t>(2 * f)], CountingSample(f, 0) / 256) << f;
    ASSERT_EQ(played[static_cast<std::size_t>(2 * f + 1)], CountingSample(f, 0) / 256) << f;
  }
}

TEST_F(PlaybackEngineTest, ThePlayChannelMaskReadsOnlyTheLeftChannelOfAStereoDocument) {
  ::Player().ChannelMask = 1;
  TWave* const wave = Counting(3000);
  ASSERT_NE(wave, nullptr);
  PlayToTheEnd(*wave, 0);
  // With mask 1 the device is opened as mono, so the right channel is left out altogether and not
  // just silenced. TearDown sets the mask back to 3.
  EXPECT_EQ(Seam->Device.OpenFormats.back().nChannels, 1);
  EXPECT_EQ(AsFrames(Seam->Device.WrittenBytes()), CountingFrames(0, 3000, 1));
}

TEST_F(PlaybackEngineTest, AnEmptyDocumentPlaysNothingAndAClosingOneRefuses) {
  TWave* const empty = NewEmptyWave(TSamplePattern(kSfInt16LE, 2, true, 44100));
  ASSERT_NE(empty, nullptr);
  Waves.push_back(empty);
  // An empty document accepts type 0 as a success with nothing to do, but refuses type 8.
  EXPECT_TRUE(empty->Play(0, 0, -1, 0, nullptr, 0));
  EXPECT_FALSE(empty->Play(0, 8, -1, 0, nullptr, 0));
  TWave* const wave = Counting(1000);
  ASSERT_NE(wave, nullptr);
  // A document with a limited life that is not playing is about to close, so it must not start a
  // new playback.
  wave->SetHasLimitedLife(true);
  wave->SetPlaying(false);
  EXPECT_FALSE(wave->Play(0, 0, -1, 0, nullptr, 0));
  // Neither the accepted call nor the refused ones may leave a trace: no stop message arrives and
  // the device is not even opened.
  EXPECT_TRUE(TakeStopMessages(300).empty());
  EXPECT_TRUE(Seam->Device.CallNames().empty());
}

TEST_F(PlaybackEngineTest, TheCommandThreadAnswersEveryCommandAndIgnoresTheSpareOne) {
  TMainCommandThread* const thread = GetCommandThread();
  ASSERT_NE(thread, nullptr);
  DWORD_PTR result = 0;
  // A result other than 0 means that the window answered within 3 seconds. The spare command is
  // then also given straight to HandleMessage, which must report it as handled.
  EXPECT_NE(::SendMessageTimeoutA(thread->GetWindowHandle(), WM_COMMAND, kCmPlaybackNothing, 0,
                                  SMTO_NORMAL, 3000, &result),
            0);
  EXPECT_TRUE(thread->HandleMessage(WM_COMMAND, kCmPlaybackNothing, 0));
  EXPECT_FALSE(IsPlaybackActive());
  // Idle, the front ends answer at once and change nothing.
  EXPECT_TRUE(ChangePlaybackSettings(nullptr));
  EXPECT_TRUE(StopPlayback());
  // Starts as true, so false shows that the idle request wrote its answer.
  bool requested = true;
  EXPECT_TRUE(RequestPlaybackStop(&requested));
  EXPECT_FALSE(requested);
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(PlaybackEngineTest, AddressesInAnotherProgramsCommandsAreNeitherReadNorFreed) {
  TWave* const wave = Counting(200000);
  ASSERT_NE(wave, nullptr);
  ASSERT_TRUE(wave->Play(0, kPlayLoop, -1, 0, nullptr, 0));
  // Play only asks for the start, so the test waits up to about 3 seconds until the engine reports
  // a playback.
  for (int i = 0; i < 300 && !IsPlaybackActive(); ++i)
    ::Sleep(10);
  ASSERT_TRUE(IsPlaybackActive());
  HWND const window = GetCommandThread()->GetWindowHandle();
  // Bytes no message of this process lists: a stop flag, a position and a
  // request would be read from them, and the request freed.
  unsigned char foreign[512];
  // A fixed pattern makes a write to these bytes visible in the check at the end.
  std::memset(foreign, 0xA5, sizeof foreign);
  auto const address = reinterpret_cast<LPARAM>(foreign);
  for (int command : {kCmPlaybackStart, kCmPlaybackReposition, kCmPlaybackRequestStop,
                      kCmPlaybackChangeSettings}) {
    SCOPED_TRACE(command);
    DWORD_PTR result = 0;
    // The command must still be answered in time, although the address that comes with it is
    // refused.
    EXPECT_NE(::SendMessageTimeoutA(window, WM_COMMAND, static_cast<WPARAM>(command), address,
                                    SMTO_NORMAL, 3000, &result),
              0);
  }
  DWORD_PTR result = 0;
  // This message carries the address in wParam, where the commands above carry it in lParam.
  EXPECT_NE(::SendMessageTimeoutA(window, kMsgFrameVitalMessage, static_cast<WPARAM>(address), 0,
                                  SMTO_NORMAL, 3000, &result),
            0);
  EXPECT_TRUE(IsPlaybackActive()) << "no foreign request stopped or restarted it";
  EXPECT_TRUE(std::all_of(std::begin(foreign), std::end(foreign),
                          [](unsigned char c) { return c == 0xA5; }));
  // After all this the command thread must still carry out a genuine request.
  EXPECT_TRUE(StopPlayback());
}

TEST_F(PlaybackEngineTest, ALateCommandWritesIntoItsOwnCopyNotTheCallersFlag) {
  TWave* const wave = Counting(5000);
  ASSERT_NE(wave, nullptr);
  // A loop keeps playing until it is told to stop, so the playback cannot end by itself while the
  // lock is held.
  wave->SelectionStart = 0;
  wave->SelectionEnd = 999;
  ASSERT_TRUE(wave->Play(0, 7, -1, 0, nullptr, 0));
  for (int i = 0; i < 300 && !IsPlaybackActive(); ++i)
    ::Sleep(10);
  ASSERT_TRUE(IsPlaybackActive());
  TPlaybackEngine& engine = TPlaybackEngine::Instance();
  std::unique_ptr<bool> flag(new bool(false));
  {
    // The engine lock held here keeps the command thread past the time-out.
    TAutoCriticalSection const lock(engine.GetCriticalSection());
    // The command thread cannot finish while the lock is held, so both calls give up waiting and
    // return false, and the flag stays as it was.
    EXPECT_FALSE(RequestPlaybackStop(flag.get()));
    EXPECT_FALSE(*flag);
    EXPECT_FALSE(RepositionPlayback(0));
  }
  EXPECT_EQ(g_boxes.size(), 1u) << "the late reposition says so";
  // The late request still stops the playback, and writes only its copy.
  EXPECT_TRUE(engine.WaitForIdle(5000));
  EXPECT_FALSE(*flag);
  EXPECT_FALSE(IsPlaybackActive());
}

TEST_F(PlaybackEngineTest, AFileReleasedWhileTheEngineEndsAPlaybackFindsALiveReader) {
  TWave* const wave = Counting(5000);
  ASSERT_NE(wave, nullptr);
  TAudioFile* const file = wave->GetAudioFile(0);
  ASSERT_NE(file, nullptr);
  // Written by this thread and read by the other, hence atomic.
  std::atomic<bool> done{false};
  // Releases the file over and over while ten playbacks of it start and stop, so that a release
  // can fall into the moment when the engine is letting go of its reader.
  std::thread closer([&] {
    while (!done)
      TPlaybackEngine::Instance().ReleaseFile(file);
  });
  for (int i = 0; i < 10; ++i) {
    wave->SelectionStart = 0;
    wave->SelectionEnd = 4999;
    ASSERT_TRUE(wave->Play(0, 7, -1, 0, nullptr, 0));
    ::Sleep(20);
    EXPECT_TRUE(StopPlayback());
  }
  done = true;
  // The thread uses the file of the open document, so it must have ended before TearDown closes
  // anything.
  closer.join();
  EXPECT_TRUE(TPlaybackEngine::Instance().WaitForIdle(5000));
}

TEST_F(PlaybackEngineTest, ARestartOfThePlayingDocumentCarriesTheRestartFlag) {
  // A device that hands nothing back: the second playback must still be
  // running when it is looked at, however slowly this thread gets there.
  Seam->Device.AutoComplete = false;
  TWave* const wave = Counting(5000);
  ASSERT_NE(wave, nullptr);
  wave->SelectionStart = 0;
  wave->SelectionEnd = 999;
  ASSERT_TRUE(wave->Play(0, 7, -1, 0, nullptr, 0));
  // The first playback must be under way before the second Play. Otherwise the second call would
  // not be a restart.
  for (int i = 0; i < 300 && !TPlaybackEngine::Instance().IsPlayingObject(wave); ++i)
    ::Sleep(10);
  ASSERT_TRUE(wave->Play(0, 7, -1, 0, nullptr, 0));
  auto stops = TakeStopMessages(3000);
  ASSERT_FALSE(stops.empty());
  // The first stop message belongs to the playback that was replaced. Its flag tells the receiver
  // that the same document goes on playing.
  EXPECT_TRUE(stops.front()->Restart);
  // The new start is only asked of the engine thread.
  EXPECT_TRUE(WaitUntilPlaying(*wave));
}

// A playback still running when its device's seam goes is stopped first:
// left running, its player would call a device that is gone and write to
// the buffers it holds.
TEST_F(PlaybackEngineTest, ASeamThatGoesStopsThePlaybackOnItsDeviceFirst) {
  // Buffers that are not handed back stay queued, so the playback is sure to be running when the
  // seam goes.
  Seam->Device.AutoComplete = false;
  TWave* const wave = Counting(400000);
  ASSERT_NE(wave, nullptr);
  ASSERT_TRUE(StartTestPlayback(*wave));
  ASSERT_TRUE(IsPlaybackActive());
  ASSERT_GT(Seam->Device.QueuedCount(), 0u) << "buffers wait on the device";
  Seam.reset();
  EXPECT_FALSE(IsPlaybackActive());
  // Waiting 0 ms asks whether the engine is idle already. The seam must have finished stopping it
  // before reset returned.
  EXPECT_TRUE(TPlaybackEngine::Instance().WaitForIdle(0));
  EXPECT_FALSE(TPlaybackEngine::Instance().IsPlayingObject(wave));
}

// An engine of its own, so that its shut-down leaves the program's alone.
TEST(PlaybackEngineAlone, OutputOnlyOpensAndEndsAndNothingStartsAfterShutdown) {
  // Declared before the engine, so the device outlives it.
  TWaveOutSeam seam;
  auto engine = std::make_unique<TPlaybackEngine>();
  TPlaybackRequest request;
  // In this mode the engine opens the output and closes it again without writing, so the device
  // sees just two calls and the position stays 0.
  request.EngineMode = kEngineOutputOnly;
  request.ReaderPattern = TSamplePattern(kSfInt16LE, 2, true, 44100);
  engine->Start(request);
  ::Sleep(50);
  // The short sleep before this gives the engine time to take up the request. Asked too early, it
  // could be idle because it had not begun.
  EXPECT_TRUE(engine->WaitForIdle(5000));
  EXPECT_EQ(seam.Device.CallNames(), (std::vector<std::string>{"open", "close"}));
  EXPECT_EQ(engine->GetPlayPosition(), 0);

  EXPECT_TRUE(engine->Shutdown());
  // The same request that worked before the shut-down must now be ignored, and the device still
  // counts only the first open and close.
  engine->Start(request);
  ::Sleep(100);
  EXPECT_EQ(seam.Device.CallNames().size(), 2u) << "a start after the shut-down does nothing";
  engine.reset();
}

} // namespace
