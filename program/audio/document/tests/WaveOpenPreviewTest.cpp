// The open dialog's audio preview on its child template, under a stand-in
// parent that answers the dialog's question for the selected file as the
// open dialog does.
#include "program/audio/document/WaveOpenPreview.h"
#include "foundation/system/TModule.h"
#include "foundation/tests/TestData.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/window/tests/TestInput.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/document/tests/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace AudioTest {
namespace {

// The path the dialog is taken to have selected. Select writes it and ParentProc hands it out when
// the preview asks; empty means no file.
std::wstring g_selected;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CDM_GETFILEPATH) {
    auto* const out = reinterpret_cast<wchar_t*>(lParam);
    // wParam is the room in characters and must include the closing zero: a path of 10 characters
    // needs 11. With less room nothing is copied and the answer is -1; an empty path answers 1.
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
    Localized = std::make_unique<TModule>((ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(),
                                          true, true);
    SetLocalizedRsc(Localized.get(), false);
    WNDCLASSW kind{};
    kind.lpfnWndProc = &ParentProc;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = L"PreviewParent";
    // From the second test in one process on, this fails because the class already exists, and
    // CreateWindowW simply uses the first registration.
    RegisterClassW(&kind);
    Parent = CreateWindowW(L"PreviewParent", L"Open", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640,
                           200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SavedAutoPlay = WaveToggles().AutoPlay;
    WaveToggles().AutoPlay = false;
    g_selected.clear();
  }
  void TearDown() override {
    if (Dialog != nullptr)
      DestroyWindow(Dialog);
    DestroyWindow(Parent);
    // Only after the dialog is gone: closing it writes its check box into this toggle, which would
    // overwrite the restored value.
    WaveToggles().AutoPlay = SavedAutoPlay;
    SetLocalizedRsc(nullptr, false);
    Localized.reset();
    TWaveTest::TearDown();
  }
  void Open() {
    Dialog = CreateDialogParamW(Localized->GetHandle(), MAKEINTRESOURCEW(kPreviewTemplate), Parent,
                                reinterpret_cast<DLGPROC>(&WaveOpenDialogHook), 0);
    ASSERT_NE(Dialog, nullptr);
    ShowWindow(Dialog, SW_SHOW);
  }
  // Widens the path byte by byte, which is right only for ASCII names. SendMessageW returns after
  // the hook has handled the notice, but the preview reads the file later, so callers must pump
  // messages before they look at the lines.
  void Select(std::string const& path) {
    g_selected.assign(path.begin(), path.end());
    NMHDR header{Parent, 0, static_cast<UINT>(CDN_SELCHANGE)};
    SendMessageW(Dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
  }
  std::string Line(int id) const {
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
  ASSERT_TRUE(MakeAudioFile(Path("last.aif"), kTypeAiff, pattern, 100, &Ramp));
  Open();
  // Nine moves of 40 ms make about 360 ms, then 250 ms of rest follow the last one. Blank lines
  // after that mean that none of the files passed on the way was shown; the AIFF text later shows
  // that the last one won.
  for (int i = 0; i < 9; ++i) {
    Select(Path(("w" + std::to_string(i) + ".wav").c_str()));
    UvelleTest::PumpFor(40);
  }
  Select(Path("last.aif"));
  UvelleTest::PumpFor(250);
  // Still resting: nothing read yet.
  EXPECT_EQ(Line(kPreviewLine1), "");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Dialog, kPreviewPlay)));
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return !Line(kPreviewLine1).empty(); }, 1500));
  EXPECT_EQ(Line(kPreviewLine1), "AIFF (Apple)");
  EXPECT_EQ(Line(kPreviewLine3), "16-bit stereo / 44.100 kHz");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Dialog, kPreviewPlay)));
}

TEST_F(WaveOpenPreviewTest, NoFileShowsDashesAndAnUnreadableOneQuestionMarks) {
  WriteBytes(Path("junk.wav"), Hex("52494646 04000000 4A554E4B"));
  Open();
  struct TCase {
    std::string Path;
    char const* Shown;
  };
  for (TCase const& c : {TCase{"", "-"}, TCase{Path("junk.wav"), "?"}, TCase{Path(""), "-"}}) {
    SCOPED_TRACE(c.Path);
    // Blanked so that the wait below ends on a new text; the dash or question mark left from the
    // previous case would end it at once.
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
  WaveToggles().AutoPlay = true;
  Open();
  EXPECT_EQ(IsDlgButtonChecked(Dialog, kPreviewAutoPlay), BST_CHECKED);
  HWND const box = GetDlgItem(Dialog, kPreviewAutoPlay);
  UvelleTest::MoveMouseTo(UvelleTest::CentreOf(box));
  UvelleTest::LeftButton(true);
  UvelleTest::LeftButton(false);
  // Lets the click reach the box. It changes only the box: the toggle still holds the old choice
  // until the dialog is destroyed.
  UvelleTest::PumpFor(60);
  EXPECT_EQ(IsDlgButtonChecked(Dialog, kPreviewAutoPlay), BST_UNCHECKED);
  EXPECT_TRUE(WaveToggles().AutoPlay);
  DestroyWindow(Dialog);
  // Keeps TearDown from destroying the same window again.
  Dialog = nullptr;
  EXPECT_FALSE(WaveToggles().AutoPlay);
}

} // namespace
} // namespace AudioTest
