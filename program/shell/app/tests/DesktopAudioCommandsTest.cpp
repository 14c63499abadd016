// The desktop's own audio commands, sent to the frame as the keys, the bar's
// buttons and the Window menu send them: play and stop of the active audio
// document, the audio rows of the Window menu, and the New button's right
// click that asks for a new audio document's format.
#include "framework/docview/TDocManager.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/document/NewWave.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/tests/PlaybackTestSupport.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/tests/WaveWindowShell.h"
#include "program/shell/CommandIds.h"
#include "program/shell/app/WaveMDIClient.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

namespace {

using namespace AudioTest;
using UvelleTest::PumpFor;
using UvelleTest::PumpUntil;
using WaveWindowTestSupport::TWaveWindowShell;

// Sends the desktop's audio commands to a frame window and checks what follows in the playback
// engine, the audio windows and the document manager. A test does its work in a body given to
// OnDesk, which builds the window shell on the application's thread and publishes it in Shell.
// Command, Enabled and AudioWindows go through that pointer, so they need a running body. The wave
// output seam takes the sound device's place from SetUp to TearDown, and the format question is
// answered by plain functions instead of a dialog.
class TDeskApp : public TDocManager {
public:
  TDeskApp() : TDocManager("desktopaudio", nullptr, false, 0, 0, 0, false, false) {}
};

// Keeps the last answer a command enabler gives. Enabled starts false, so a command that nobody
// answers reads the same as a disabled one.
class TEnableProbe : public TCommandEnabler {
public:
  TEnableProbe(unsigned id, HWND receiver) : TCommandEnabler(id, receiver) {}
  void SetText(char const*) override {}
  void SetCheck(bool) override {}
  void Enable(bool enable) override {
    TCommandEnabler::Enable(enable);
    Enabled = enable;
  }
  bool Enabled = false;
};

// The answer functions are installed by address and hold no state, so the mask they were asked
// with comes out through this global.
unsigned g_askedMask = 0;
// Answers as a user who chose a format: the pattern is filled in and true lets the command go on.
bool AnswerMono22050(HWND, TSamplePattern& pattern, unsigned depthMask) {
  g_askedMask = depthMask;
  pattern = TSamplePattern(kSfInt16LE, 1, true, 22050);
  return true;
}
// Answers as a user who cancelled, leaving the pattern untouched.
bool AnswerCancel(HWND, TSamplePattern&, unsigned) {
  return false;
}

class DesktopAudioCommands : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    Seam = std::make_unique<TWaveOutSeam>();
    // The device keeps every buffer: a playback lasts until it is stopped.
    Seam->Device.AutoComplete = false;
  }
  void TearDown() override {
    // The device never completes a buffer by itself, so a test that broke off while playing must
    // be stopped here. The engine has to be idle before the seam it plays through is destroyed.
    StopPlayback();
    TPlaybackEngine::Instance().WaitForIdle(5000);
    Seam.reset();
    UvelleTest::RestoreApp();
    TWaveTest::TearDown();
  }
  // A failed ASSERT in the body returns from the body alone, so Shell is still cleared before the
  // shell is destroyed at the end of this scope.
  template <class Body> void OnDesk(Body&& body) {
    UvelleTest::OnAppThreadServingMain<TDeskApp>([&](TDeskApp&) {
      TWaveWindowShell shell("desk", []() -> MDIClient* { return new WaveMDIClient(true); });
      Shell = &shell;
      body(shell);
      Shell = nullptr;
    });
  }
  void Command(unsigned id) {
    ::SendMessageA(Shell->Frame->GetHandle(), WM_COMMAND, id, 0);
    // SendMessage returns after the frame has handled the command; the short pump lets messages
    // posted meanwhile run too.
    PumpFor(30);
  }
  // Asks the frame as a menu about to show its row would, with the client window as the place
  // where the routing starts.
  bool Enabled(unsigned id) {
    TEnableProbe probe(id, Shell->Frame->GetHandle());
    Shell->Frame->RouteCommandEnable(Shell->Client->GetHandle(), probe);
    return probe.Enabled;
  }
  // Counts the client's direct children that hold a DoubleView and are in the wanted state. The
  // two states exclude each other, so the sum of both calls is the number of audio windows.
  int AudioWindows(bool minimized) {
    int count = 0;
    for (HWND child = ::GetWindow(Shell->Client->GetHandle(), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (FindDoubleView(child) != nullptr && (::IsIconic(child) != 0) == minimized)
        ++count;
    }
    return count;
  }
  // A wave for the shell's window: the shell deletes it after the frame.
  TWave* Make(char const* name, int channels, long frames) {
    // OpenWave leaves the new wave at the end of the fixture's Waves; taking it off again keeps it
    // from having two owners.
    TWave* const wave = OpenWave(name, channels, frames, &Ramp);
    if (wave != nullptr)
      Waves.pop_back();
    return wave;
  }
  std::unique_ptr<TWaveOutSeam> Seam;
  TWaveWindowShell* Shell = nullptr;
};

TEST_F(DesktopAudioCommands, PlayAndStopGoToTheActiveDocumentAndCtrlPlaysTheSelection) {
  TWave* const wave = Make("desk-play.wav", 2, 44100);
  ASSERT_NE(wave, nullptr);
  OnDesk([&](TWaveWindowShell& shell) {
    ASSERT_NE(shell.Open(wave, RECT{10, 10, 510, 310}), nullptr);
    ASSERT_EQ(GetActiveAudioObject(), wave);

    // A cursor away from 0 shows that play starts at the cursor: a start at the beginning would
    // fall below the accepted range of 12000 to 29999.
    wave->Cursor = 12000;
    Command(kCmPlay);
    ASSERT_TRUE(WaitUntilPlaying(*wave)) << "play from the frame starts the active document";
    // The device takes a few buffers before it holds them all.
    std::int64_t const position = TPlaybackEngine::Instance().GetPlayPosition();
    EXPECT_GE(position, 12000);
    EXPECT_LT(position, 30000);
    Command(kCmStop);
    // Waiting for the end matters for the next step, where WaitUntilPlaying could otherwise be
    // satisfied by this first playback.
    ASSERT_TRUE(PumpUntil([] { return !IsPlaybackActive(); }));

    wave->SetSelection(30000, 39999, wave->GetChannelMask(), true);
    // Ctrl has to be down while the command is handled. It goes up before the next ASSERT, so a
    // failure there can't leave the key pressed for later tests.
    UvelleTest::Key(VK_CONTROL, true);
    Command(kCmPlay);
    UvelleTest::Key(VK_CONTROL, false);
    ASSERT_TRUE(WaitUntilPlaying(*wave));
    EXPECT_EQ(30000, wave->PlayPosition) << "Ctrl plays the selection";
    Command(kCmStop);
    ASSERT_TRUE(PumpUntil([] { return !IsPlaybackActive(); }));
  });
}

TEST_F(DesktopAudioCommands, TheWindowMenusAudioRowsMinimiseRestoreAndCloseOnlyAudioWindows) {
  OnDesk([&](TWaveWindowShell& shell) {
    // Made under the desktop's manager, which closes them with their windows.
    TWave* const first = Make("desk-first.wav", 2, 1000);
    TWave* const second = Make("desk-second.wav", 1, 1000);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both documents exist by now but have no window, so the row must follow the windows and not
    // the documents.
    EXPECT_FALSE(Enabled(kCmCloseAllAudio)) << "no audio window yet";
    ASSERT_NE(nullptr, DocManager()->FindFirstDoc()) << "the manager holds the documents";
    ASSERT_NE(shell.Open(first, RECT{10, 10, 410, 260}), nullptr);
    ASSERT_NE(shell.Open(second, RECT{40, 40, 440, 290}), nullptr);
    EXPECT_TRUE(Enabled(kCmCloseAllAudio));
    EXPECT_TRUE(Enabled(kCmMinimizeAudio));
    EXPECT_FALSE(Enabled(kCmRestoreAudio));

    Command(kCmMinimizeAudio);
    EXPECT_EQ(2, AudioWindows(true));
    EXPECT_FALSE(Enabled(kCmMinimizeAudio));
    EXPECT_TRUE(Enabled(kCmRestoreAudio));

    Command(kCmRestoreAudio);
    EXPECT_EQ(2, AudioWindows(false));
    EXPECT_FALSE(Enabled(kCmRestoreAudio));

    Command(kCmCloseAllAudio);
    // Both states are summed, so a window that was merely minimised would not pass as closed.
    ASSERT_TRUE(PumpUntil([&] { return AudioWindows(false) + AudioWindows(true) == 0; }));
    EXPECT_FALSE(Enabled(kCmCloseAllAudio));
    // The documents went with their last windows.
    EXPECT_EQ(nullptr, DocManager()->FindFirstDoc());
    // The documents are already deleted, so the shell must forget its pointers or it would delete
    // them a second time.
    shell.Waves.clear();
  });
}

TEST_F(DesktopAudioCommands, TheNewButtonsRightClickOpensANewDocumentInTheChosenFormat) {
  OnDesk([&](TWaveWindowShell&) {
    // The former asker is kept and put back before the first ASSERT below, so a failure can't
    // leave a test answer installed.
    TNewWaveAsker const previous = SetNewWaveAsker(&AnswerCancel);
    Command(kCmNewAudioDialog);
    EXPECT_EQ(0, AudioWindows(false)) << "Cancel makes nothing";

    SetNewWaveAsker(&AnswerMono22050);
    Command(kCmNewAudioDialog);
    SetNewWaveAsker(previous);
    ASSERT_EQ(1, AudioWindows(false));
    EXPECT_EQ(kAnyNewWaveDepth, g_askedMask);
    DoubleView* const view = GetActiveDoubleView();
    ASSERT_NE(view, nullptr);
    TWave& made = view->GetWave();
    // The command made this wave, not Make, so it is handed to the shell here to be deleted after
    // the frame like the others.
    Shell->Waves.push_back(&made);
    EXPECT_EQ(0, made.GetLength());
    EXPECT_EQ(1, made.GetChannelCount());
    EXPECT_EQ(22050, made.SampleRate);
  });
}

} // namespace
