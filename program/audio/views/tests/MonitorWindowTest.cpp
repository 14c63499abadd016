// The floating tool window: its settings file (placement kept, damaged or
// invisible positions ignored, the unfolded height saved), its size limits
// while resized, and the single-instance routine.
#include "program/audio/views/TMonitorWindow.h"

#include "foundation/files/TFile.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/tests/FuzzMutation.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// GetTempPathA ends its result with a backslash, so the name is simply appended. The name is
// fixed, and the fixture deletes the file before and after each test so that no placement carries
// over.
std::string SettingsPath() {
  char folder[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + "carvossa-monitor-test.cfg";
}

class TTestMonitor : public TMonitorWindow {
public:
  // TWindow is a virtual base, so this most derived class has to construct it; the call that
  // TMonitorWindow makes to it is skipped.
  explicit TTestMonitor(TMonitorWindow** holder)
      : TWindow(nullptr, "Monitor"), TMonitorWindow(nullptr, holder, "Monitor", "Monitor") {}
  // Sends the settings to the temporary file, so the tests neither read nor change a real
  // configuration.
  bool GetConfigFileName(TFileName& name) override {
    name = TFileName(SettingsPath().c_str());
    return true;
  }
};

// Takes the values as text so that a test can also store what is no number at all. The section
// names must match those in SavedValue.
void WriteSettings(char const* x, char const* y, char const* w, char const* h) {
  TConfig config("Setup", TConfig::M_None);
  config.MoveDown("MainSettings");
  config.SetValue(x, "X");
  config.SetValue(y, "Y");
  config.SetValue(w, "W");
  config.SetValue(h, "H");
  config.MoveUp();
  config.Save(TFileName(SettingsPath().c_str()), true);
}

int SavedValue(char const* name) {
  TConfig config("Setup", TFileName(SettingsPath().c_str()), false, TConfig::M_None, false);
  config.MoveDown("MainSettings");
  // The -1 is the fallback for a missing value; no test expects it, so an unsaved value cannot
  // pass for a saved one.
  return config.GetValue(-1, name);
}

RECT FrameOf(TWindow const& window) {
  RECT frame{};
  ::GetWindowRect(window.GetHandle(), &frame);
  return frame;
}

class MonitorWindow : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    ProgramTest::TLanguageFilesTest::SetUp();
    ::DeleteFileA(SettingsPath().c_str());
  }
  void TearDown() override {
    // A holder still set here means that the test ended before it closed its window.
    if (Holder != nullptr) {
      Holder->Destroy();
      delete Holder;
    }
    ::DeleteFileA(SettingsPath().c_str());
    ProgramTest::TLanguageFilesTest::TearDown();
  }
  // Settings must be written before this call, since creating the window is what applies them. The
  // caller destroys and deletes the result.
  TMonitorWindow* Open() {
    auto* const window = new TTestMonitor(&Holder);
    Holder = window;
    EXPECT_TRUE(window->Create());
    ::ShowWindow(window->GetHandle(), SW_SHOWNORMAL);
    UvelleTest::PumpFor(30);
    return window;
  }
  TMonitorWindow* Holder = nullptr;
};

TEST_F(MonitorWindow, ASavedPlacementIsTakenOnlyWhenAWindowCouldHaveIt) {
  struct {
    char const* X;
    char const* Y;
    char const* W;
    char const* H;
    RECT Expected;
  } const cases[] = {
      {"100", "120", "320", "240", {100, 120, 420, 360}},
      {"20000", "20000", "320", "240", {0, 0, 300, 200}}, // on no monitor
      {"100", "120", "-5", "240", {0, 0, 300, 200}},      // no window is that wide
      {"100", "120", "99999999", "240", {0, 0, 300, 200}},
      {"abc", "1e9", "", "240", {0, 0, 300, 200}}, // unreadable and huge: nothing moves
  };
  // One bad value discards the whole placement: with a W of -5 the good X and Y are ignored too,
  // and the window stands at its default of 0, 0 with 300 by 200. In the good case the right edge
  // is 100 + 320 = 420 and the bottom 120 + 240 = 360.
  for (auto const& c : cases) {
    WriteSettings(c.X, c.Y, c.W, c.H);
    TMonitorWindow* const window = Open();
    RECT const frame = FrameOf(*window);
    EXPECT_EQ(c.Expected.left, frame.left) << c.X << " " << c.W;
    EXPECT_EQ(c.Expected.top, frame.top) << c.X << " " << c.W;
    EXPECT_EQ(c.Expected.right, frame.right) << c.X << " " << c.W;
    EXPECT_EQ(c.Expected.bottom, frame.bottom) << c.X << " " << c.W;
    window->Destroy();
    delete window;
    EXPECT_EQ(nullptr, Holder) << "the cleanup clears the holder";
    // Repeated by hand because the check above does not stop the test; after a failure TearDown
    // would otherwise delete the window again.
    Holder = nullptr;
  }
}

TEST_F(MonitorWindow, AFoldedWindowSavesItsUnfoldedHeight) {
  TMonitorWindow* const window = Open();
  ::SetWindowPos(window->GetHandle(), nullptr, 30, 40, 310, 220, SWP_NOZORDER);
  window->Fold();
  UvelleTest::PumpFor(30);
  ASSERT_TRUE(window->IsFolded());
  // The folded window is lower than 220, so the 220 found in the file below cannot simply be its
  // height at closing.
  EXPECT_LT(FrameOf(*window).bottom - FrameOf(*window).top, 220);
  // The placement is written when the window closes, so the file is read after this.
  window->Destroy();
  delete window;
  Holder = nullptr;
  EXPECT_EQ(30, SavedValue("X"));
  EXPECT_EQ(40, SavedValue("Y"));
  EXPECT_EQ(310, SavedValue("W"));
  EXPECT_EQ(220, SavedValue("H"));
}

TEST_F(MonitorWindow, SizeLimitsHoldTheContentWhileResizing) {
  TMonitorWindow* const window = Open();
  TSize const content(120, 80);
  // The limits are for the content, and the current frame size is taken to hold 120 by 80. A limit
  // of 0 sets no bound.
  window->SetSizeLimits(&content, TSize(100, 50), TSize(0, 0));
  RECT const before = FrameOf(*window);
  int const width = before.right - before.left;
  int const height = before.bottom - before.top;
  ::SetWindowPos(window->GetHandle(), nullptr, 0, 0, width - 40, height, SWP_NOMOVE | SWP_NOZORDER);
  RECT const after = FrameOf(*window);
  // Narrowing by 40 would leave 80 for the content; the least is 100, so just 20 of the 40 are
  // granted.
  EXPECT_EQ(width - 20, after.right - after.left) << "the content stops at 100";
  ::SetWindowPos(window->GetHandle(), nullptr, 0, 0, width, height - 10, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(height - 10, FrameOf(*window).bottom - FrameOf(*window).top) << "70 is above 50";
  TSize const wide(120, 80);
  // The frame is back at its first width, which again stands for 120. With at most 130 allowed, 10
  // of the 50 pixels asked for are granted.
  window->SetSizeLimits(&wide, TSize(0, 0), TSize(130, 0));
  ::SetWindowPos(window->GetHandle(), nullptr, 0, 0, width + 50, height, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(width + 10, FrameOf(*window).right - FrameOf(*window).left) << "at most 130";
}

TEST_F(MonitorWindow, MutatedSettingsFilesNeverPlaceTheWindowOutOfReach) {
  WriteSettings("100", "120", "320", "240");
  FuzzBytes source;
  {
    std::ifstream in(SettingsPath(), std::ios::binary);
    source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(source.empty());
  // A fixed seed makes each run produce the same files, so the index printed with a failure leads
  // back to the same bytes.
  TRandom random(1975);
  TFuzzPlan plan;
  char const digits[] = "-0123456789";
  for (int i = 0; i < 60; ++i) {
    FuzzBytes bytes = source;
    MutateBytes(bytes, random, plan, [&](FuzzBytes& b, TRandom& r) {
      // Numbers grow long or turn negative where the values stand.
      for (int n = 0; n < 6 && !b.empty(); ++n) {
        // Below(11) gives 0 to 10, which covers the minus sign and the ten digits but not the
        // terminating zero. The loop stops at an empty buffer, which has no position to pick.
        b[r.Below(static_cast<std::uint32_t>(b.size()))] =
            static_cast<unsigned char>(digits[r.Below(11)]);
      }
    });
    // The unnamed stream closes at the end of this statement, so the file is complete before Open
    // reads it.
    std::ofstream(SettingsPath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    TMonitorWindow* const window = Open();
    RECT const frame = FrameOf(*window);
    RECT screen{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &screen, 0);
    EXPECT_GT(frame.right - frame.left, 0) << i;
    EXPECT_LT(frame.right - frame.left, TMonitorWindow::kMaxCoordinate) << i;
    RECT overlap{};
    // IntersectRect gives false when the rectangles share no area, so some part of the window must
    // lie in the work area, though not all of it.
    EXPECT_TRUE(::IntersectRect(&overlap, &frame, &screen)) << i << ": on a monitor";
    window->Destroy();
    delete window;
    Holder = nullptr;
  }
}

// Matches the factory type of ShowToolWindow, which passes its third argument on as the untyped
// holder.
TMonitorWindow* MakeMonitor(void* holder) {
  return new TTestMonitor(static_cast<TMonitorWindow**>(holder));
}

TEST_F(MonitorWindow, ShowToolWindowKeepsOneInstance) {
  TMonitorWindow* const first = ShowToolWindow(&Holder, &MakeMonitor, &Holder, true, nullptr, true);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, Holder);
  EXPECT_TRUE(::IsWindowVisible(first->GetHandle()));
  // With an instance already in the holder the factory is not used again, and the same pointer
  // comes back.
  EXPECT_EQ(first, ShowToolWindow(&Holder, &MakeMonitor, &Holder, true, nullptr, false));
  // Asking to hide closes the window: the result is null and the holder is cleared, so TearDown
  // finds nothing to delete.
  EXPECT_EQ(nullptr, ShowToolWindow(&Holder, &MakeMonitor, &Holder, false, nullptr, false));
  EXPECT_EQ(nullptr, Holder);
  UvelleTest::PumpFor(30);
}

} // namespace
