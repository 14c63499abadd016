// The open dialog's audio preview on its child template, under a stand-in
// parent that answers the dialog's question for the selected file as the
// open dialog does.
#include "program/audio/views/WaveOpenPreview.h"
#include "foundation/system/TModule.h"
#include "foundation/tests/TestData.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/document/tests/PlaybackTestSupport.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/shell/ProgramGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace AudioTest {
namespace {

// ParentProc is a plain callback with no pointer to the test, so the selected path reaches it
// through this variable. An empty string means no file is selected.
std::wstring g_selected;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CDM_GETFILEPATH) {
    auto* const out = reinterpret_cast<wchar_t*>(lParam);
    // wParam is the buffer's size in characters and must also cover the terminating null: a path
    // of 10 characters needs 11. An empty selection copies the null alone and returns 1.
    if (g_selected.size() + 1 > wParam)
      return -1;
    wcscpy(out, g_selected.c_str());
    return static_cast<LRESULT>(g_selected.size() + 1);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class WaveOpenPreviewTest : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    // The module supplies the dialog template that Open uses, so it has to stay loaded for as long
    // as the dialog exists.
    Localized = std::make_unique<TModule>((ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(),
                                          true, true);
    SetLocalizedRsc(Localized.get(), false);
    WNDCLASSW kind{};
    kind.lpfnWndProc = &ParentProc;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = L"PreviewParent";
    // The class stays registered for the life of the process. A later registration fails
    // harmlessly, because the earlier one names the same procedure; the result is therefore not
    // checked.
    RegisterClassW(&kind);
    Parent = CreateWindowW(L"PreviewParent", L"Open", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640,
                           200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The toggles outlive a test, so the old value is kept for TearDown. Auto play is off here so
    // that selecting a file fills in the text lines without starting playback.
    SavedAutoPlay = WaveToggles().AutoPlay;
    WaveToggles().AutoPlay = false;
    g_selected.clear();
  }
  void TearDown() override {
    // The dialog goes first, while its parent and the module with its template still exist.
    if (Dialog != nullptr)
      DestroyWindow(Dialog);
    DestroyWindow(Parent);
    // This must follow the dialog's destruction, which writes the check box's state into the
    // toggle and would overwrite a value restored earlier.
    WaveToggles().AutoPlay = SavedAutoPlay;
    SetLocalizedRsc(nullptr, false);
    Localized.reset();
    TWaveTest::TearDown();
  }
  void Open() {
    Dialog = CreateDialogParamW(Localized->GetHandle(), MAKEINTRESOURCEW(kPreviewTemplate), Parent,
                                reinterpret_cast<DLGPROC>(&WaveOpenDialogHook), 0);
    // A failed ASSERT leaves only this method. The test body goes on with a null Dialog unless it
    // checks for that itself.
    ASSERT_NE(Dialog, nullptr);
    ShowWindow(Dialog, SW_SHOW);
  }
  void Select(std::string const& path) {
    // Each char is widened on its own, which is enough for ASCII paths.
    g_selected.assign(path.begin(), path.end());
    // The notification carries no path, just the parent and the code. The path has to be in
    // g_selected first, since the dialog asks the parent for it when it wants to read the file.
    NMHDR header{Parent, 0, static_cast<UINT>(CDN_SELCHANGE)};
    SendMessageW(Dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
  }
  std::string Line(int id) const {
    // The zeroed buffer makes a failed read come back as an empty string, the same as an empty
    // control. Text beyond 255 characters is cut.
    char text[256] = {};
    GetDlgItemTextA(Dialog, id, text, sizeof text);
    return text;
  }
  std::unique_ptr<TModule> Localized;
  HWND Parent = nullptr;
  HWND Dialog = nullptr;
  bool SavedAutoPlay = true;
};

TEST_F(WaveOpenPreviewTest, QuickMovesRefreshOnceAfterTheLast) {
  TSamplePattern const pattern(kSfInt16LE, 2, true, 44100);
  for (int i = 0; i < 9; ++i)
    ASSERT_TRUE(MakeAudioFile(Path(("w" + std::to_string(i) + ".wav").c_str()), kTypeWave, pattern,
                              100, &Ramp));
  // The last file differs in type from the nine before it, so the type line alone tells which file
  // was read.
  ASSERT_TRUE(MakeAudioFile(Path("last.aif"), kTypeAiff, pattern, 100, &Ramp));
  Open();
  // Nine moves 40 ms apart take about 360 ms. The lines must still be empty 250 ms after the last
  // move, roughly 610 ms after the first, so each new selection has to start the wait afresh.
  for (int i = 0; i < 9; ++i) {
    Select(Path(("w" + std::to_string(i) + ".wav").c_str()));
    UvelleTest::PumpFor(40);
  }
  Select(Path("last.aif"));
  UvelleTest::PumpFor(250);
  // Still resting: nothing read yet.
  EXPECT_EQ(Line(kPreviewLine1), "");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Dialog, kPreviewPlay)));
  // The 1500 ms is an upper limit; the wait ends as soon as the first line has text.
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return !Line(kPreviewLine1).empty(); }, 1500));
  EXPECT_EQ(Line(kPreviewLine1), "AIFF (Apple)");
  EXPECT_EQ(Line(kPreviewLine3), "16-bit stereo / 44.100 kHz");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Dialog, kPreviewPlay)));
}

TEST_F(WaveOpenPreviewTest, NoFileShowsDashesAndAnUnreadableOneQuestionMarks) {
  // These twelve bytes make a file that exists but cannot be read as audio, which must show
  // differently from having no file.
  WriteBytes(Path("junk.wav"), Hex("52494646 04000000 4A554E4B"));
  Open();
  struct TCase {
    std::string Path;
    char const* Shown;
  };
  // The case without a file comes again after the unreadable one, so the dashes must also replace
  // question marks left on the second and third lines.
  for (TCase const& c : {TCase{"", "-"}, TCase{Path("junk.wav"), "?"}, TCase{Path(""), "-"}}) {
    SCOPED_TRACE(c.Path);
    // The first line is the signal the wait below looks for. Without clearing it, the text of the
    // previous case would end the wait before the new selection was handled.
    SetDlgItemTextA(Dialog, kPreviewLine1, "");
    Select(c.Path);
    ASSERT_TRUE(UvelleTest::PumpUntil([&] { return !Line(kPreviewLine1).empty(); }, 1500));
    EXPECT_EQ(Line(kPreviewLine1), c.Shown);
    EXPECT_EQ(Line(kPreviewLine2), c.Shown);
    EXPECT_EQ(Line(kPreviewLine3), c.Shown);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Dialog, kPreviewPlay)));
  }
}

TEST_F(WaveOpenPreviewTest, ClosingKeepsTheAutoPlayChoice) {
  // The toggle is set before the dialog is created, because the box takes its starting state from
  // it.
  WaveToggles().AutoPlay = true;
  Open();
  EXPECT_EQ(IsDlgButtonChecked(Dialog, kPreviewAutoPlay), BST_CHECKED);
  HWND const box = GetDlgItem(Dialog, kPreviewAutoPlay);
  // The click goes through simulated mouse input rather than a message to the box, so messages
  // must be pumped before its new state can be read.
  UvelleTest::MoveMouseTo(UvelleTest::CentreOf(box));
  UvelleTest::LeftButton(true);
  UvelleTest::LeftButton(false);
  UvelleTest::PumpFor(60);
  EXPECT_EQ(IsDlgButtonChecked(Dialog, kPreviewAutoPlay), BST_UNCHECKED);
  // Unchecking the box does not change the toggle yet; the choice is stored when the dialog is
  // destroyed.
  EXPECT_TRUE(WaveToggles().AutoPlay);
  DestroyWindow(Dialog);
  // Cleared so that TearDown does not destroy the same window again.
  Dialog = nullptr;
  EXPECT_FALSE(WaveToggles().AutoPlay);
}

// --- Previews that play ---------------------------------------------------------------

class TPreviewApp : public TDocManager {
public:
  TPreviewApp() : TDocManager("preview", nullptr, false, 0, 0, 0, false, false) {}
};

// The preview plays through a device that hands nothing back, so that it
// lasts until it is stopped; the application runs on a thread of its own,
// which is the playback's main thread.
class WavePreviewPlaying : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    Seam = std::make_unique<TWaveOutSeam>();
    Seam->Device.AutoComplete = false;
    // OnApp overwrites this global with its own thread's id, so TearDown needs the old one to put
    // back.
    PreviousMainThread = MainThreadId;
    SavedAutoPlay = WaveToggles().AutoPlay;
  }
  // A file of its own for each test: a preview's document may still hold
  // the last one's.
  std::string Tone(char const* name, long frames = 20000) {
    std::string const path = Path(name);
    // The samples count upwards, so a test can work out with CountingFrames which frames the
    // device should have received.
    EXPECT_TRUE(MakeAudioFile(path, kTypeWave, TSamplePattern(kSfInt16LE, 2, true, 44100), frames,
                              &CountingSample));
    return path;
  }
  void TearDown() override {
    MainThreadId = PreviousMainThread;
    WaveToggles().AutoPlay = SavedAutoPlay;
    Seam.reset();
    UvelleTest::RestoreApp();
    TWaveTest::TearDown();
  }
  // Runs the body on the application's thread with the playback's frame.
  template <class Body> void OnApp(Body&& body) {
    UvelleTest::OnAppThread<TPreviewApp>([&](TPreviewApp& app) {
      // Set before any playback starts, so that the application's thread counts as the main one
      // while the body runs.
      MainThreadId = ::GetCurrentThreadId();
      // A message-only window gives the playback a handle to send to without showing anything on
      // the screen.
      HWND const frame = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                           ::GetModuleHandleA(nullptr), nullptr);
      SetPlaybackFrameWindow(frame);
      // The body is a lambda, so a failed ASSERT inside it returns here and the clean-up below
      // still runs.
      body(app);
      StopPlayback();
      // Playback gets up to 5 seconds to come to rest before the documents it reads from are
      // deleted.
      TPlaybackEngine::Instance().WaitForIdle(5000);
      // A preview's document of limited life closes through the frame, which
      // goes with the test: left open, it would hold its file for later tests.
      while (TWave* const left = Previewed(app))
        left->Delete();
      // The handle is withdrawn before the window is destroyed, so that the playback is not left
      // with a dead one.
      SetPlaybackFrameWindow(nullptr);
      ::DestroyWindow(frame);
    });
  }
  TWave* Previewed(TPreviewApp& app) {
    // This gives the first wave document found, or null when there is none, so it identifies a
    // preview just while no other wave is open.
    return dynamic_cast<TWave*>(app.FindFirst(TWave::GetFactory()));
  }

  std::unique_ptr<TWaveOutSeam> Seam;
  DWORD PreviousMainThread = 0;
  bool SavedAutoPlay = true;
};

TEST_F(WavePreviewPlaying, ANewFilePlaysFromItsStartInADocumentOfLimitedLife) {
  std::string const tone = Tone("new.wav");
  OnApp([&](TPreviewApp& app) {
    OpenWavePreview(Name(tone));
    TWave* const wave = Previewed(app);
    ASSERT_NE(nullptr, wave);
    EXPECT_TRUE(wave->LimitedLife) << "it closes when its playback ends";
    ASSERT_TRUE(WaitUntilPlaying(*wave));
    // Polls for at most 300 times 10 ms, or 3 seconds, until 400 bytes have been written.
    for (int i = 0; i < 300 && Seam->Device.WrittenBytes().size() < 400; ++i)
      ::Sleep(10);
    std::vector<char> const bytes = Seam->Device.WrittenBytes();
    // 50 frames of 2 channels are 100 samples, or 200 bytes. Starting at frame 0, they would not
    // match if playback began further into the file.
    std::vector<std::int16_t> const expected = CountingFrames(0, 50, 2);
    ASSERT_GE(bytes.size(), expected.size() * 2);
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected.data(), expected.size() * 2))
        << "from the first frame";
    // Its end closes it: the frame is asked to delete it.
    StopPlayback();
    EXPECT_TRUE(UvelleTest::PumpUntil([&] { return wave->Closing; }, 3000));
  });
}

TEST_F(WavePreviewPlaying, AnOpenDocumentPlaysAndStaysAnEmptyNewOneCloses) {
  std::string const empty = Tone("empty.wav", 0);
  std::string const tone = Tone("open.wav");
  OnApp([&](TPreviewApp& app) {
    OpenWavePreview(Name(empty));
    UvelleTest::PumpFor(50);
    EXPECT_EQ(nullptr, Previewed(app)) << "nothing to play: closed at once";
    EXPECT_FALSE(IsPlaybackActive());

    TOpenDocumentOptions options;
    options.Activate = false;
    options.UpdateRecent = false;
    auto* const open =
        dynamic_cast<TWave*>(app.OpenDocument(TWave::GetFactory(), Name(tone), options));
    ASSERT_NE(nullptr, open);
    // The file is already open, so the preview must use that document instead of opening a second
    // one. The pointer comparison below checks this.
    OpenWavePreview(Name(tone));
    EXPECT_EQ(open, Previewed(app));
    EXPECT_FALSE(open->LimitedLife) << "the user's document stays";
    EXPECT_TRUE(WaitUntilPlaying(*open));
    StopPlayback();
    UvelleTest::PumpFor(50);
    EXPECT_FALSE(open->Closing) << "nor does its playback's end close it";
  });
}

TEST_F(WavePreviewPlaying, ClosingTheDialogWhileAPreviewPlaysStopsItAndKeepsAutoPlay) {
  std::string const path = Tone("dialog.wav");
  OnApp([&](TPreviewApp&) {
    auto localized = std::make_unique<TModule>(
        (ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true, true);
    SetLocalizedRsc(localized.get(), false);
    WNDCLASSW kind{};
    kind.lpfnWndProc = &ParentProc;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = L"PreviewParent";
    RegisterClassW(&kind);
    HWND const parent =
        CreateWindowW(L"PreviewParent", L"Open", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640, 200,
                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    WaveToggles().AutoPlay = true;
    HWND const dialog =
        CreateDialogParamW(localized->GetHandle(), MAKEINTRESOURCEW(kPreviewTemplate), parent,
                           reinterpret_cast<DLGPROC>(&WaveOpenDialogHook), 0);
    ASSERT_NE(nullptr, dialog);
    ShowWindow(dialog, SW_SHOW);
    g_selected.assign(path.begin(), path.end());
    NMHDR header{parent, 0, static_cast<UINT>(CDN_SELCHANGE)};
    SendMessageW(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_TRUE(UvelleTest::PumpUntil([] { return IsPlaybackActive(); }, 3000))
        << "auto play previews the file";
    char caption[32] = {};
    // The button's caption follows the start of playback by way of messages, so they are pumped
    // before it is read.
    UvelleTest::PumpFor(150);
    GetDlgItemTextA(dialog, kPreviewPlay, caption, sizeof caption);
    EXPECT_STREQ("&Stop", caption);
    // The box is still checked while the toggle is now false, so a true value after closing can
    // have come from the box alone.
    WaveToggles().AutoPlay = false;
    DestroyWindow(dialog);
    EXPECT_FALSE(IsPlaybackActive()) << "closing stops the preview";
    EXPECT_TRUE(WaveToggles().AutoPlay) << "the box's choice is kept";
    DestroyWindow(parent);
    // The global reference is dropped before the local module is released at the end of the body.
    SetLocalizedRsc(nullptr, false);
  });
}

} // namespace
} // namespace AudioTest
