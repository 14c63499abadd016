// The disk-space window opened on a frame's MDI desktop, over drives that the
// test describes (floppy, network, an empty CD drive) and over Wine's own.
#include "program/audio/views/DiskInfoWindow.h"

#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/docview/TDocManager.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TMenuDescr.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

using UvelleTest::PumpFor;

// The application object that OnAppThread runs each test body with. As a document manager it also
// answers FindFirst, through which the tests reach the document behind the window.
class TDiskApp : public TDocManager {
public:
  TDiskApp() : TDocManager("diskinfo", nullptr, false, 0, 0, 0, false, false) {}
};

// A: floppy, C: 100 GB with 25 GB free, D: network, E: CD drive without a
// disc, Z: 50 GB all free; no other drive exists.
TFile::EDriveType DescribedType(TFileName const& root) {
  // The first character of the root is the drive letter. Lower-case letters are not described and
  // would count as no drive.
  switch (static_cast<unsigned short const*>(root)[0]) {
  case 'A':
    return TFile::DT_Floppy;
  case 'C':
  case 'Z':
    return TFile::DT_Fixed;
  case 'D':
    return TFile::DT_Network;
  case 'E':
    return TFile::DT_CdRom;
  default:
    return TFile::DT_NoRoot;
  }
}

// Returns the free bytes and gives the size through total. The figures are doubles, as 100 GB does
// not fit into 32 bits.
double DescribedSpace(unsigned short const* root, double* total, bool* ok) {
  double const gb = 1024.0 * 1024.0 * 1024.0;
  *ok = true;
  switch (root[0]) {
  // The floppy and the network drive do report space, so if they are missing from the list it is
  // because of their type. The CD drive has no case of its own and ends in the default, which
  // reports failure, as a drive without a disc does.
  case 'A':
  case 'D':
    *total = 10 * gb;
    return 5 * gb;
  case 'C':
    *total = 100 * gb;
    return 25 * gb;
  case 'Z':
    *total = 50 * gb;
    return 50 * gb;
  default:
    *total = 0;
    *ok = false;
    return 0;
  }
}

// At namespace scope, so that the address given to SetDriveProbe stays valid for as long as any
// window uses it.
TDriveProbe const kDescribed{&DescribedType, &DescribedSpace};

// A visible frame with an MDI client for the window under test to open in. It is built first in
// each test body, so its destructor runs even when an ASSERT leaves the body early.
struct TDesktop {
  TDesktop() {
    Client = new MDIClient;
    Frame = new FrameWindow("disks", TResId(0), *Client, true);
    Frame->GetAttr().X = 10;
    Frame->GetAttr().Y = 10;
    Frame->GetAttr().W = 640;
    Frame->GetAttr().H = 480;
    EXPECT_TRUE(Frame->Create());
    ::ShowWindow(Frame->GetHandle(), SW_SHOWNORMAL);
    ::SetForegroundWindow(Frame->GetHandle());
    PumpFor(30);
  }
  // The client was handed to the frame, so just the frame is deleted here. The probe is reset
  // last, after the remaining messages have run, and null brings back the real drives for the next
  // test.
  ~TDesktop() {
    UvelleTest::ReleaseInput();
    Frame->Destroy(0);
    delete Frame;
    UvelleTest::Pump();
    SetDriveProbe(nullptr);
  }
  // Walks the client's direct child windows, one for each open MDI child, so the size of the
  // result tells how many windows are open.
  std::vector<HWND> Children() const {
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(Client->GetHandle(), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      children.push_back(child);
    }
    return children;
  }
  MDIClient* Client = nullptr;
  FrameWindow* Frame = nullptr;
};

// The view is taken to be the first child window. The cast gives null for a window of another
// type, so callers check the result before using it.
DiskInfoView* ViewIn(TWindow* child) {
  HWND const view = ::GetWindow(child->GetHandle(), GW_CHILD);
  return dynamic_cast<DiskInfoView*>(::GetWindowPtr(view));
}

class DiskInfoWindow : public ProgramTest::TLanguageFilesTest {
protected:
  void TearDown() override {
    UvelleTest::RestoreApp();
    ProgramTest::TLanguageFilesTest::TearDown();
  }
};

TEST_F(DiskInfoWindow, ListsOnlyLocalDrivesWithSpaceAndBarsTheirUse) {
  // The whole body runs on the application's thread, because a window belongs to the thread that
  // creates it. An ASSERT in here leaves the lambda alone, not the test function.
  UvelleTest::OnAppThread<TDiskApp>([](TDiskApp& app) {
    TDesktop desktop;
    // The probe must be set before the window opens, since the document takes its figures then and
    // does not scan again.
    SetDriveProbe(&kDescribed);
    TWindow* const child = OpenDiskInfoWindow(nullptr, true);
    ASSERT_NE(nullptr, child);
    PumpFor(80);
    EXPECT_STREQ("Disk Space", TWindow::GetWindowText(child->GetHandle()).c_str());
    auto* const document = static_cast<DiskInfoDoc*>(app.FindFirst(DiskInfoFactory()));
    ASSERT_NE(nullptr, document);
    ASSERT_EQ(2, document->DriveCount) << "no floppy, network or empty CD drive";
    // Indices count from A as 0, so 2 is C and 25 is Z.
    EXPECT_EQ(2, document->Drives[0].Index);
    EXPECT_EQ(25, document->Drives[1].Index);

    DiskInfoView* const view = ViewIn(child);
    ASSERT_NE(nullptr, view);
    ASSERT_NE(nullptr, view->First);
    ASSERT_NE(view->First, view->Last);
    // C: is three quarters used: red to 150 of 200, then white.
    int const x = view->LetterWidth;
    int const y = view->RowHeight / 2;
    // The bar starts after the letter column. C has 75 of 100 GB used, and 0.75 of 200 pixels is
    // 150, so the two probes at 140 and 160 lie ten pixels to either side of the edge.
    EXPECT_EQ(RGB(255, 128, 128), UvelleTest::ScreenPixel(view->First->GetHandle(), x + 140, y));
    EXPECT_EQ(RGB(255, 255, 255), UvelleTest::ScreenPixel(view->First->GetHandle(), x + 160, y));
    // Z: has all its space free.
    EXPECT_EQ(RGB(255, 255, 255), UvelleTest::ScreenPixel(view->Last->GetHandle(), x + 2, y));
    RECT first{};
    RECT last{};
    ::GetWindowRect(view->First->GetHandle(), &first);
    ::GetWindowRect(view->Last->GetHandle(), &last);
    EXPECT_EQ(view->Gap, last.top - first.bottom);
    // The row is made of the letter, the size text and a bar of 200 pixels; the pixel checks above
    // rest on that same bar width.
    EXPECT_EQ(view->LetterWidth + view->SizeTextWidth + 200, first.right - first.left);
  });
}

TEST_F(DiskInfoWindow, OpeningTwiceShowsTheOneWindowAndClosingEndsTheDocument) {
  UvelleTest::OnAppThread<TDiskApp>([](TDiskApp& app) {
    TDesktop desktop;
    SetDriveProbe(&kDescribed);
    TWindow* const first = OpenDiskInfoWindow(nullptr, true);
    ASSERT_NE(nullptr, first);
    PumpFor(30);
    TWindow* const second = OpenDiskInfoWindow(nullptr, true);
    PumpFor(30);
    // The second call must bring back the existing window and not make another one over the same
    // document, so the pointers are equal and the desktop still has one child.
    EXPECT_EQ(first, second);
    EXPECT_EQ(1u, desktop.Children().size());
    auto* const document = static_cast<DiskInfoDoc*>(app.FindFirst(DiskInfoFactory()));
    ASSERT_NE(nullptr, document);
    EXPECT_EQ(1, document->ScanCount) << "the figures are taken once";

    ::SendMessageA(first->GetHandle(), WM_CLOSE, 0, 0);
    // Closing goes on through messages after WM_CLOSE returns, so the checks wait until these have
    // been handled.
    PumpFor(60);
    EXPECT_TRUE(desktop.Children().empty());
    EXPECT_EQ(nullptr, app.FindFirst(DiskInfoFactory()));
  });
}

TEST_F(DiskInfoWindow, TheWindowCarriesTheDocumentsMenuForTheFrame) {
  // The application's thread takes the language library of this one.
  TModule* const localized = GetLocalizedRsc();
  ASSERT_NE(nullptr, localized);
  UvelleTest::OnAppThread<TDiskApp>([localized](TDiskApp&) {
    // Set for this thread as well, because the menu's words come from the language library. It is
    // taken back at the end of the body, before the thread is done with it.
    SetLocalizedRsc(localized, false);
    TDesktop desktop;
    SetDriveProbe(&kDescribed);
    auto* const child = dynamic_cast<TFrameWindow*>(OpenDiskInfoWindow(nullptr, true));
    ASSERT_NE(nullptr, child);
    PumpFor(30);
    TMenuDescr const* const menu = child->GetMenuDescr();
    ASSERT_NE(nullptr, menu) << "the menu of the template's window id 211";
    // One popup in the first object group, none in the frame's own groups.
    for (int group = 0; group < TMenuDescr::NumGroups; ++group) {
      // A popup in any other group would be merged into the wrong place of the frame's menu, so
      // every group is counted and not just the fourth.
      EXPECT_EQ(group == 3 ? 1 : 0, menu->GetGroupCount(group)) << group;
    }
    char text[64] = {};
    ::GetMenuStringA(menu->GetHandle(), 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ("&Drives", text);
    EXPECT_EQ(197u, ::GetMenuItemID(::GetSubMenu(menu->GetHandle(), 0), 0));
    SetLocalizedRsc(nullptr, false);
  });
}

TEST_F(DiskInfoWindow, WinesDrivesCAndZAreListed) {
  // No probe is set here, so the real one is used, with the drives that Wine maps by default.
  UvelleTest::OnAppThread<TDiskApp>([](TDiskApp& app) {
    TDesktop desktop;
    ASSERT_NE(nullptr, OpenDiskInfoWindow(nullptr, true));
    PumpFor(30);
    auto* const document = static_cast<DiskInfoDoc*>(app.FindFirst(DiskInfoFactory()));
    ASSERT_NE(nullptr, document);
    std::vector<int> indices;
    for (int i = 0; i < document->DriveCount; ++i) {
      indices.push_back(document->Drives[i].Index);
      // Drives without space are left out of the list, so a total of zero would mean that one
      // slipped through.
      EXPECT_GT(document->Drives[i].Total, 0.0);
      EXPECT_LE(document->Drives[i].Free, document->Drives[i].Total);
    }
    // Just the presence of C and Z is checked, as the machine may offer further drives.
    EXPECT_NE(indices.end(), std::find(indices.begin(), indices.end(), 2));
    EXPECT_NE(indices.end(), std::find(indices.begin(), indices.end(), 25));
  });
}

} // namespace
