// Playing documents through the system's wave output. With the test sound
// device (CARVOSSA_PLAYBACK_CAPTURE names the folder where ALSA's file plugin
// writes what Wine plays) the captured stream must be the document's frames;
// without a device the player must say so and nothing may block.
#include "foundation/sync/MessageAddresses.h"
#include "framework/base/UvelleMessageBox.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/PlaybackTexts.h"
#include "program/audio/document/tests/PlaybackTestSupport.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace AudioTest;

namespace {

// The folder of the captured stream, as Wine sees it (drive Z:); "" without
// the test device.
std::string CaptureFolder() {
  // An unset variable and an empty one count alike as no test device.
  char const* const unix = std::getenv("CARVOSSA_PLAYBACK_CAPTURE");
  if (unix == nullptr || *unix == 0)
    return std::string();
  // A folder /tmp/x becomes Z:\tmp\x.
  std::string path = std::string("Z:") + unix;
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

// A file that cannot be opened reads as empty, so a capture that does not exist yet simply counts
// as nothing received so far.
std::vector<char> ReadFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The size is in bytes, and earlier contents are replaced.
void WriteFile(std::string const& path, void const* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<char const*>(data), static_cast<std::streamsize>(size));
}

// Gives playback a frame window to report to and makes the test's thread the main thread for the
// length of a test. Messages for the window arrive in this thread's queue, so WaitForStop must run
// on the thread that ran SetUp.
class PlaybackDeviceBase : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    PreviousMainThread = MainThreadId;
    MainThreadId = ::GetCurrentThreadId();
    // A message-only window is never shown, yet it takes posted messages like the program's frame.
    Frame = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              ::GetModuleHandleA(nullptr), nullptr);
    SetPlaybackFrameWindow(Frame);
  }
  void TearDown() override {
    // The order matters: playback ends and the engine falls idle first, then a stop message still
    // queued is taken and freed, and only then is the window withdrawn from playback and
    // destroyed. Destroying it earlier would leave a running playback with a dead window to report
    // to.
    StopPlayback();
    TPlaybackEngine::Instance().WaitForIdle(5000);
    WaitForStop(0);
    SetPlaybackFrameWindow(nullptr);
    ::DestroyWindow(Frame);
    MainThreadId = PreviousMainThread;
    ::Player().MonoToStereo = false;
    TWaveTest::TearDown();
  }
  // The stop message of the playback, or null when none came in time.
  std::unique_ptr<MessStopPlayback> WaitForStop(DWORD milliseconds) {
    DWORD const start = ::GetTickCount();
    MSG message;
    for (;;) {
      // The queue is emptied before the time is checked, so a wait of 0 ms still finds a message
      // that is already there. Messages of other kinds are dropped.
      while (::PeekMessageA(&message, Frame, 0, 0, PM_REMOVE)) {
        if (message.message != kMsgFrameVitalMessage)
          continue;
        // The message carries the address of an object that now belongs to the receiver. A stop
        // message passes to the caller in the unique_ptr; others are deleted here.
        EXPECT_TRUE(TakeMessageAddress(message.wParam));
        auto* const vital = reinterpret_cast<TVitalInterThreadMessage*>(message.wParam);
        if (vital->GetMessageCode() == kMessStopPlayback)
          return std::unique_ptr<MessStopPlayback>(static_cast<MessStopPlayback*>(vital));
        delete vital;
      }
      // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
      // is 32 ms.
      if (::GetTickCount() - start >= milliseconds)
        return nullptr;
      ::Sleep(5);
    }
  }
  TWave* Counting(long frames, int channels = 2) {
    return OpenWave(channels == 2 ? "counting.wav" : "mono.wav", channels, frames, CountingSample);
  }

  DWORD PreviousMainThread = 0;
  HWND Frame = nullptr;
};

// Compares what reached the sound device with the document's frames. The capture file may hold
// earlier playbacks, so each comparison starts from a copy read just before Play.
class PlaybackDevice : public PlaybackDeviceBase {
protected:
  void SetUp() override {
    // The folder is set before the skip because gtest calls TearDown after a skipped SetUp too. An
    // empty folder there means that the base was never set up and must not be torn down.
    Folder = CaptureFolder();
    if (Folder.empty())
      GTEST_SKIP() << "no test sound device (CARVOSSA_PLAYBACK_CAPTURE)";
    PlaybackDeviceBase::SetUp();
  }
  void TearDown() override {
    if (!Folder.empty())
      PlaybackDeviceBase::TearDown();
  }
  std::string Capture() const { return Folder + "\\device.raw"; }
  // What the device received since before, without Wine's all-zero frames
  // (it writes them whenever it runs dry).
  std::vector<std::int16_t> CapturedSince(std::vector<char> const& before) const {
    std::vector<char> now = ReadFile(Capture());
    // Earlier contents are cut off only if the file still begins with them. If it was written
    // anew, all of it counts as new.
    if (now.size() >= before.size() && std::equal(before.begin(), before.end(), now.begin()))
      now.erase(now.begin(), now.begin() + static_cast<long>(before.size()));
    std::vector<std::int16_t> frames;
    // A frame is two 16-bit samples, 4 bytes. A capture read in the middle of a write may end in
    // part of a frame, which is left out: 10 bytes give two frames.
    for (std::size_t at = 0; at + 4 <= now.size(); at += 4) {
      std::int16_t frame[2];
      std::memcpy(frame, now.data() + at, 4);
      // Silent frames of the document would be dropped as well, so the expected frames must not
      // contain a frame of two zeros.
      if (frame[0] != 0 || frame[1] != 0) {
        frames.push_back(frame[0]);
        frames.push_back(frame[1]);
      }
    }
    return frames;
  }
  // Leaves both streams beside each other; the first differing frame when
  // they differ, else "".
  std::string Compare(char const* name, std::vector<std::int16_t> const& captured,
                      std::vector<std::int16_t> const& expected) const {
    // Written before the comparison, so both streams can be examined whatever its outcome.
    WriteFile(Folder + "\\" + name + ".captured.raw", captured.data(), captured.size() * 2);
    WriteFile(Folder + "\\" + name + ".expected.raw", expected.data(), expected.size() * 2);
    // Differing samples are reported before differing lengths. With 3 frames captured of 5
    // expected and all three equal, the text gives the two counts.
    std::size_t const frames = std::min(captured.size(), expected.size()) / 2;
    for (std::size_t f = 0; f < frames; ++f)
      if (captured[2 * f] != expected[2 * f] || captured[2 * f + 1] != expected[2 * f + 1]) {
        std::ostringstream text;
        text << name << ": frame " << f << " is (" << captured[2 * f] << ", " << captured[2 * f + 1]
             << "), expected (" << expected[2 * f] << ", " << expected[2 * f + 1] << ")";
        return text.str();
      }
    if (captured.size() != expected.size()) {
      std::ostringstream text;
      text << name << ": " << captured.size() / 2 << " frames captured, " << expected.size() / 2
           << " expected";
      return text.str();
    }
    return std::string();
  }
  std::string Folder;
};

TEST_F(PlaybackDevice, TheDeviceReceivesTheDocumentFrameForFrame) {
  TWave* const wave = Counting(30000);
  ASSERT_NE(wave, nullptr);
  // SelEnd is the last frame selected, while To is one past it: 5000 to 14999 plays 10000 frames.
  // A start of -1 with an end of -2 selects nothing.
  struct {
    char const* Name;
    int Type;
    std::int64_t Cursor, SelStart, SelEnd;
    long From, To;
  } const cases[] = {
      {"whole", 0, 0, -1, -2, 0, 30000},
      {"selection", 4, 0, 5000, 14999, 5000, 15000},
      {"from-cursor", 1, 12345, -1, -2, 12345, 30000},
  };
  for (auto const& c : cases) {
    wave->Cursor = c.Cursor;
    wave->SelectionStart = c.SelStart;
    wave->SelectionEnd = c.SelEnd;
    std::vector<char> const before = ReadFile(Capture());
    ASSERT_TRUE(wave->Play(0, c.Type, -1, 0, nullptr, 0));
    // The capture is read only after the stop message, when the playback has ended.
    ASSERT_NE(WaitForStop(20000), nullptr) << c.Name;
    EXPECT_EQ(Compare(c.Name, CapturedSince(before), CountingFrames(c.From, c.To, 2)), "");
  }
}

TEST_F(PlaybackDevice, ALoopOfTheSelectionRepeatsItWhole) {
  TWave* const wave = Counting(20000);
  ASSERT_NE(wave, nullptr);
  // The selection ends with the document: the loop jumps back from its end.
  wave->SelectionStart = 15000;
  wave->SelectionEnd = 19999;
  std::vector<char> const before = ReadFile(Capture());
  ASSERT_TRUE(wave->Play(0, 7, -1, 0, nullptr, 0));
  std::vector<std::int16_t> const selection = CountingFrames(15000, 20000, 2);
  std::vector<std::int16_t> captured;
  // Waits about 10 seconds at most for three passes, which are 3 * 5000 frames or 30000 samples.
  for (int i = 0; i < 500 && captured.size() < 3 * selection.size(); ++i) {
    ::Sleep(20);
    captured = CapturedSince(before);
  }
  EXPECT_TRUE(StopPlayback());
  ASSERT_GE(captured.size(), 3 * selection.size()) << "the loop stopped after one pass";
  // The loop plays on until it is stopped, so the capture may hold more than three passes. The
  // surplus is cut off before the comparison.
  captured.resize(3 * selection.size());
  std::vector<std::int16_t> expected;
  for (int pass = 0; pass < 3; ++pass)
    expected.insert(expected.end(), selection.begin(), selection.end());
  EXPECT_EQ(Compare("loop", captured, expected), "");
}

TEST_F(PlaybackDevice, AMonoDocumentPlaysOnBothChannelsWithMonoToStereo) {
  ::Player().MonoToStereo = true;
  TWave* const wave = Counting(20000, 1);
  ASSERT_NE(wave, nullptr);
  std::vector<char> const before = ReadFile(Capture());
  ASSERT_TRUE(wave->Play(0, 0, -1, 0, nullptr, 0));
  ASSERT_NE(WaitForStop(20000), nullptr);
  std::vector<std::int16_t> expected;
  // One sample of the mono document makes a whole stereo frame, so 20000 samples become 40000.
  for (std::int16_t sample : CountingFrames(0, 20000, 1)) {
    expected.push_back(sample);
    expected.push_back(sample);
  }
  EXPECT_EQ(Compare("mono-to-stereo", CapturedSince(before), expected), "");
}

// The counterpart of PlaybackDevice, which runs only without the test sound device. Skipped starts
// as true and is cleared once SetUp is past its skip, so TearDown leaves a base alone that was not
// set up.
class PlaybackWithoutDevice : public PlaybackDeviceBase {
protected:
  void SetUp() override {
    if (!CaptureFolder().empty())
      GTEST_SKIP() << "the test sound device is there";
    Skipped = false;
    PlaybackDeviceBase::SetUp();
  }
  void TearDown() override {
    if (!Skipped)
      PlaybackDeviceBase::TearDown();
  }
  bool Skipped = true;
};

TEST_F(PlaybackWithoutDevice, ThePlayerSaysSoThePlaybackEndsAndNothingBlocks) {
  TWave* const wave = Counting(5000);
  ASSERT_NE(wave, nullptr);
  // Takes away a text left from before, which would otherwise pass for the error of this playback.
  TakePostedExceptionText(0);
  DWORD const start = ::GetTickCount();
  // Play succeeds even without a device. The failure arrives afterwards, as a posted error text
  // and then the usual stop message.
  ASSERT_TRUE(wave->Play(0, 0, -1, 0, nullptr, 0));
  EXPECT_LT(::GetTickCount() - start, 3000u);
  EXPECT_EQ(TakePostedExceptionText(5000), ProgramText(kTextPlayerOpenError));
  std::unique_ptr<MessStopPlayback> const stop = WaitForStop(5000);
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->Object, wave);
  EXPECT_FALSE(IsPlaybackActive());
  // Lambdas without captures convert to plain function pointers, which gives calls with different
  // parameters one form.
  struct {
    char const* Name;
    bool (*Call)();
  } const frontEnds[] = {
      {"stop", [] { return StopPlayback(); }},
      {"request stop", [] { return RequestPlaybackStop(nullptr); }},
      {"change settings", [] { return ChangePlaybackSettings(nullptr); }},
      {"reposition", [] { return RepositionPlayback(100); }},
  };
  for (auto const& f : frontEnds) {
    DWORD const at = ::GetTickCount();
    // With nothing playing, each front end must still report success, and within 3 seconds.
    // Stopping and changing settings are called with null pointers here.
    EXPECT_TRUE(f.Call()) << f.Name;
    EXPECT_LE(::GetTickCount() - at, 3000u) << f.Name;
  }
}

} // namespace
