/*
 * Tests what controls share through TControl: binding to template windows, fonts, painting,
 * owner-draw messages, sizing tags and the choice of rich edit library. A recording control notes
 * which virtual operations are reached when messages are sent to it or to its parent. The rich
 * edit tests put a table of fake system functions in place, call InitRichEdit and compare the
 * libraries asked for and the version verdict. That table is shared state, so TearDown always puts
 * the real system back.
 */
#include "framework/controls/TButton.h"
#include "framework/controls/TControl.h"
#include "framework/controls/TEdit.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/TDC.h"
#include "framework/window/TWindowSizer.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using UvelleTest::THost;

// Records which owner-draw operations and paints reach the control.
class TRecordingControl : public TControl {
public:
  using TControl::TControl;
  std::vector<std::string> Calls;
  void ODADrawEntire(DRAWITEMSTRUCT&) override { Calls.push_back("entire"); }
  void ODASelect(DRAWITEMSTRUCT&) override { Calls.push_back("select"); }
  void ODAFocus(DRAWITEMSTRUCT&) override { Calls.push_back("focus"); }
  void MeasureItem(MEASUREITEMSTRUCT& item) override {
    // A height that the measuring test can recognise in the record it sent.
    item.itemHeight = 33;
    Calls.push_back("measure");
  }
  void Paint(TDC&, bool, TRect&, TPrintHelper const*) override { Calls.push_back("paint"); }
};

class ControlTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(Host.Create()); }
  void TearDown() override {
    // Both calls undo state that outlives the fixture: the application, and the rich edit system
    // that a test may have left faked.
    UvelleTest::RestoreApp();
    SetRichEditSystem(nullptr);
  }
  THost Host;
};

TEST_F(ControlTest, ATemplateControlIsBoundWithItsStyleAndTakesPartInTransfer) {
  DWORD const style = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX;
  HWND const existing =
      Host.AddTemplateControl("BUTTON", "box", style, 201, TRect(10, 10, 110, 30));
  // The constructor without text or position stands for a control from a template: Create finds
  // the window with id 201 and binds to it instead of making one.
  auto* const control = new TRecordingControl(&Host, 201);
  EXPECT_TRUE(control->IsFlagSet(TWindow::FlagTransfer));
  ASSERT_TRUE(control->Create());
  EXPECT_EQ(control->GetHandle(), existing);
  // The mask keeps the window styles in the upper half and the button type in the low four bits,
  // and leaves out the button flags between them.
  EXPECT_EQ(control->GetWindowLongA(GWL_STYLE) & 0xFFFF000F, style);
  EXPECT_TRUE(control->IsFlagSet(TWindow::FlagSubclassedClass));
  EXPECT_EQ(control->GetNativeUse(), nuUseIfAvailable);
  EXPECT_EQ(control->GetTextColor(), TColor::None);
  control->SetCheck(true);
  EXPECT_TRUE(control->IsChecked());
  // Asks the window directly, so the object's own answer is not the only proof.
  EXPECT_EQ(SendMessageA(existing, BM_GETCHECK, 0, 0), BST_CHECKED);
  control->SetCheck(false);
  EXPECT_FALSE(control->IsChecked());
  // The system button paints itself: the framework's Paint is never called.
  control->Invalidate();
  control->UpdateWindow();
  EXPECT_TRUE(control->Calls.empty());
}

// System controls made in code match the framework's controls: the GUI font,
// not the System font; a template control keeps what its template gave it.
TEST_F(ControlTest, SystemControlsMadeInCodeGetTheGuiFont) {
  HFONT const gui = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  auto* const button = new TButton(&Host, 210, "Apply", 10, 40, 80, 24);
  auto* const edit = new TEdit(&Host, 211, "text", 10, 70, 80, 22);
  ASSERT_TRUE(button->Create());
  ASSERT_TRUE(edit->Create());
  EXPECT_EQ(reinterpret_cast<HFONT>(button->SendMessage(WM_GETFONT)), gui);
  EXPECT_EQ(reinterpret_cast<HFONT>(edit->SendMessage(WM_GETFONT)), gui);

  // A child of a control made in code takes its parent's font.
  LOGFONTA description{};
  ::GetObjectA(gui, sizeof description, &description);
  // The bold copy has a handle of its own, so a font inherited from the edit field cannot be
  // mistaken for the default GUI font.
  description.lfWeight = FW_BOLD;
  HFONT const bold = ::CreateFontIndirectA(&description);
  edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(bold), FALSE);
  auto* const inner = new TButton(edit, 212, "x", 0, 0, 10, 10);
  ASSERT_TRUE(inner->Create());
  EXPECT_EQ(reinterpret_cast<HFONT>(inner->SendMessage(WM_GETFONT)), bold);

  HWND const existing =
      Host.AddTemplateControl("BUTTON", "box", WS_CHILD | WS_VISIBLE, 213, TRect(10, 100, 90, 120));
  auto* const bound = new TButton(&Host, 213);
  ASSERT_TRUE(bound->Create());
  EXPECT_EQ(bound->GetHandle(), existing);
  // The template set no font, and 0 is the system's answer for that; binding must not change it.
  EXPECT_EQ(bound->SendMessage(WM_GETFONT), 0);
  // Both windows still use the bold font, so they get the stock font back before it is deleted.
  // The stock font itself is never deleted.
  for (TWindow* user : {static_cast<TWindow*>(edit), static_cast<TWindow*>(inner)}) {
    user->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(gui), FALSE);
  }
  ::DeleteObject(bold);
}

TEST_F(ControlTest, AControlThatPaintsItselfIsPaintedThroughPaint) {
  auto* const control = new TRecordingControl(&Host, 202, "own", 10, 40, 100, 20);
  EXPECT_EQ(control->GetAttr().Style, kControlStyle);
  EXPECT_FALSE(control->IsFlagSet(TWindow::FlagTransfer));
  ASSERT_TRUE(control->Create());
  EXPECT_FALSE(control->IsFlagSet(TWindow::FlagSubclassedClass));
  // Creation may already have caused calls; from here exactly one paint is expected.
  control->Calls.clear();
  control->Invalidate();
  // UpdateWindow paints at once, so no message loop is needed.
  control->UpdateWindow();
  EXPECT_EQ(control->Calls, std::vector<std::string>{"paint"});
}

TEST_F(ControlTest, OwnerDrawMessagesOfTheParentReachTheControlsOperations) {
  auto* const control = new TRecordingControl(&Host, 203, "", 10, 70, 100, 20);
  ASSERT_TRUE(control->Create());
  struct TCase {
    UINT Action;
    std::vector<std::string> Expected;
  };
  TCase const cases[] = {
      {ODA_DRAWENTIRE, {"entire"}},
      {ODA_SELECT, {"select"}},
      {ODA_FOCUS, {"focus"}},
      // A combination is compared as a whole and calls none.
      {ODA_DRAWENTIRE | ODA_SELECT, {}},
  };
  // The ODA_ actions are single bits, 1, 2 and 4, so the combined 3 equals none of them. The
  // message goes to the host, as the system would send it, and the host has to hand it to the
  // control.
  for (TCase const& c : cases) {
    control->Calls.clear();
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = 203;
    item.itemAction = c.Action;
    item.hwndItem = control->GetHandle();
    SendMessageA(Host.GetHandle(), WM_DRAWITEM, 203, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(control->Calls, c.Expected) << c.Action;
  }
  COMPAREITEMSTRUCT compare{};
  compare.CtlType = ODT_LISTBOX;
  compare.CtlID = 203;
  compare.hwndItem = control->GetHandle();
  compare.itemData1 = 1;
  compare.itemData2 = 2;
  // The recording control does not override the comparison, so the answer is the default 0
  // although the data, 1 and 2, differ.
  EXPECT_EQ(SendMessageA(Host.GetHandle(), WM_COMPAREITEM, 203, reinterpret_cast<LPARAM>(&compare)),
            0);
  control->Calls.clear();
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_LISTBOX;
  measure.CtlID = 203;
  // A MEASUREITEMSTRUCT has no window handle, so the control can be found only by its id, 203.
  SendMessageA(Host.GetHandle(), WM_MEASUREITEM, 203, reinterpret_cast<LPARAM>(&measure));
  EXPECT_EQ(measure.itemHeight, 33u);
  EXPECT_EQ(control->Calls, std::vector<std::string>{"measure"});
}

TEST_F(ControlTest, ASizingTagOfTheTextIsAHintOfTheParentUntilTheControlGoes) {
  auto* const control = new TRecordingControl(&Host, 204, "grows<<xy>>", 10, 100, 100, 20);
  ASSERT_TRUE(control->Create());
  HWND const handle = control->GetHandle();
  // The tag between the double angle brackets is cut from the text before the window shows it.
  EXPECT_STREQ(TWindow::GetWindowText(handle).c_str(), "grows");
  // Counts the hints the host's sizer holds for a window; a host without a sizer counts as 0.
  auto hintsOf = [&](HWND h) {
    int n = 0;
    if (TWindowSizer const* sizer = Host.GetSizer()) {
      for (TSizeHint const& hint : sizer->Hints) {
        n += hint.Handle == h ? 1 : 0;
      }
    }
    return n;
  };
  EXPECT_EQ(hintsOf(handle), 1);
  // Destroying the window must take its hint along. The old handle is used afterwards only as a
  // value to compare.
  control->Destroy();
  EXPECT_EQ(hintsOf(handle), 0);
  delete control;
}

// --- Rich edit libraries ------------------------------------------------------

struct TFakeSystem {
  // The members are static because the table below holds plain function pointers, which cannot
  // carry an object. Reset has to run before each use, since the values stay from one case to the
  // next.
  static DWORD Platform;
  static DWORD Major;
  static bool HasRichEdit2;
  static bool HasVersion;
  static DWORD VersionMS;
  static DWORD VersionLS;
  static std::vector<std::string> Loaded;
  static int Freed;
  static void GetVersion(DWORD& platform, DWORD& major) {
    platform = Platform;
    major = Major;
  }
  static HMODULE Load(char const* name) {
    // The name is noted before the outcome is decided, so failed attempts show up in Loaded too.
    Loaded.emplace_back(name);
    if (std::string(name) == "Riched20.dll" && !HasRichEdit2) {
      return nullptr;
    }
    // Any module handle stands for the library; it is never used.
    return GetModuleHandleA(nullptr);
  }
  static void Free(HMODULE) { ++Freed; }
  static bool GetFileVersion(char const*, DWORD& ms, DWORD& ls) {
    ms = VersionMS;
    ls = VersionLS;
    return HasVersion;
  }
  static void Reset(DWORD platform, DWORD major, bool hasRichEdit2) {
    Platform = platform;
    Major = major;
    HasRichEdit2 = hasRichEdit2;
    HasVersion = true;
    // The default is version 5.30.23, just good enough: major 5 and minor 30 are the high and low
    // words of the first number, and build 23 is the high word of the second.
    VersionMS = MAKELONG(30, 5);
    VersionLS = MAKELONG(0, 23);
    Loaded.clear();
    Freed = 0;
  }
};
DWORD TFakeSystem::Platform;
DWORD TFakeSystem::Major;
bool TFakeSystem::HasRichEdit2;
bool TFakeSystem::HasVersion;
DWORD TFakeSystem::VersionMS;
DWORD TFakeSystem::VersionLS;
std::vector<std::string> TFakeSystem::Loaded;
int TFakeSystem::Freed;

// Stands in for the system's functions in the order version, load, free, file version.
constexpr TRichEditSystem kFake{&TFakeSystem::GetVersion, &TFakeSystem::Load, &TFakeSystem::Free,
                                &TFakeSystem::GetFileVersion};

TEST_F(ControlTest, RichEditLibrariesLoadOnceByTheRoadOfTheSystem) {
  struct TCase {
    DWORD Platform;
    DWORD Major;
    bool HasRichEdit2;
    std::vector<std::string> Loaded;
    bool Using2;
  };
  TCase const cases[] = {
      // Windows 2000 and later: the version 2 control lives in Riched32.
      {VER_PLATFORM_WIN32_NT, 5, true, {"Riched32.dll"}, true},
      {VER_PLATFORM_WIN32_NT, 4, true, {"Riched20.dll", "Riched32.dll"}, true},
      {VER_PLATFORM_WIN32_WINDOWS, 4, false, {"Riched20.dll", "Riched32.dll"}, false},
  };
  for (TCase const& c : cases) {
    // The system is switched before Reset, so anything freed from the previous case is not in the
    // count that Reset sets to 0.
    SetRichEditSystem(&kFake);
    TFakeSystem::Reset(c.Platform, c.Major, c.HasRichEdit2);
    TControl::InitRichEdit();
    EXPECT_EQ(TFakeSystem::Loaded, c.Loaded) << c.Platform << "." << c.Major;
    EXPECT_EQ(TControl::UsingRichEdit2(), c.Using2) << c.Platform << "." << c.Major;
    EXPECT_EQ(TControl::IsGoodRichEdit2(), c.Using2) << c.Platform << "." << c.Major;
    // A second call must find the work done: the list of loads keeps its length.
    TControl::InitRichEdit();
    EXPECT_EQ(TFakeSystem::Loaded.size(), c.Loaded.size()) << "loaded again";
  }
  // The last road loaded only Riched32; going back frees it.
  SetRichEditSystem(nullptr);
  EXPECT_EQ(TFakeSystem::Freed, 1);
}

TEST_F(ControlTest, OnlyARichEdit2Above5_30_22IsGood) {
  struct TCase {
    WORD Major, Minor, Build;
    bool HasVersion;
    bool Good;
  };
  TCase const cases[] = {
      {5, 30, 22, true, false}, {5, 30, 23, true, true},  {5, 31, 0, true, true},
      {6, 0, 0, true, true},    {4, 99, 99, true, false}, {5, 30, 23, false, false},
  };
  // The parts are compared by weight: 5.31.0 is good although its build is below 23, while 4.99.99
  // is not. Without version information even 5.30.23 does not count as good.
  for (TCase const& c : cases) {
    SetRichEditSystem(&kFake);
    TFakeSystem::Reset(VER_PLATFORM_WIN32_NT, 5, true);
    // These settings must follow Reset, which would overwrite them with its defaults.
    TFakeSystem::HasVersion = c.HasVersion;
    TFakeSystem::VersionMS = MAKELONG(c.Minor, c.Major);
    // The 7 in the low word does not count: 5.30.22 with it is still not above the limit.
    TFakeSystem::VersionLS = MAKELONG(7, c.Build);
    TControl::InitRichEdit();
    EXPECT_EQ(TControl::IsGoodRichEdit2(), c.Good) << c.Major << "." << c.Minor << "." << c.Build;
  }
}

TEST_F(ControlTest, OnThisSystemOnlyRiched32IsLoadedAndVersion2IsUsed) {
  // Null selects the real system, so this test depends on the libraries of the machine it runs on.
  SetRichEditSystem(nullptr);
  TControl::InitRichEdit();
  EXPECT_TRUE(TControl::UsingRichEdit2());
  // GetModuleHandleA loads nothing itself; it finds the library only if it is already in the
  // process.
  EXPECT_NE(GetModuleHandleA("Riched32.dll"), nullptr);
}

} // namespace
