// The EQ dialog as a person uses it: opened modeless over the main window,
// its page narrowed to the active wave's rate, OK refused while every gain
// is 0, the graph's columns read back from the screen, a gain typed in and
// applied to the selection as one undo step.
#include "program/audio/processing/EqDialog.h"

#include "framework/docview/TDocManager.h"
#include "framework/valueedit/TSpinEdit.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/processing/EqResponse.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

namespace AudioTest {
namespace {

using UvelleTest::PumpFor;

// ActiveForTest answers with this wave, so the test switches the dialog's active document by
// assigning it: first the 44100 Hz wave, then the 22050 Hz one, then none.
TWave* gActive = nullptr;
// The ActiveWave hook is a plain function pointer and cannot carry state, hence the global behind
// it.
TWave* ActiveForTest() {
  return gActive;
}

class TEqApp : public TDocManager {
public:
  // The public using-declaration below lets TMainWindow, which does not derive from the
  // application class, call SetMainWindow.
  TEqApp() : TDocManager("eq", nullptr, false, 0, 0, 0, false, false) {}
  using TApplication::SetMainWindow;
};

// The language's libraries on the test's own thread (the record is per
// thread), and a main window for the dialog to open over.
struct TMainWindow {
  explicit TMainWindow(TEqApp& app)
      : Localized((UvelleTest::ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true, true),
        Common((UvelleTest::ProgramFolder() + "system\\CommonRsc_Kv.dll").c_str(), true, true),
        App(app), Frame(nullptr, "main") {
    SetLocalizedRsc(&Localized, false);
    SetCommonRsc(&Common, false);
    Frame.GetAttr().W = 600;
    Frame.GetAttr().H = 500;
    EXPECT_TRUE(Frame.Create());
    App.SetMainWindow(&Frame);
  }
  // Teardown runs backwards: the application lets go of the frame before it is destroyed, leftover
  // messages are pumped, and the resource pointers are cleared before the modules they point to
  // are destructed as members.
  ~TMainWindow() {
    App.SetMainWindow(nullptr);
    Frame.Destroy();
    UvelleTest::Pump();
    SetLocalizedRsc(nullptr, false);
    SetCommonRsc(nullptr, false);
  }
  TModule Localized;
  TModule Common;
  TEqApp& App;
  TFrameWindow Frame;
};

// The graph's pixels as the screen shows them.
struct TGraphPixels {
  // UpdateWindow paints a pending update at once, so that GetPixel reads the current bars. Window
  // is declared ahead of Dc because Dc is opened from it.
  explicit TGraphPixels(EqGraph& graph) : Window(graph.GetHandle()), Dc(::GetDC(Window)) {
    ::UpdateWindow(Window);
  }
  ~TGraphPixels() { ::ReleaseDC(Window, Dc); }
  // Outside the clip region GetPixel gives CLR_INVALID, which counts as not black and so fails the
  // two checks in BarStandsAt that want black.
  bool IsBlack(int x, int y) const { return ::GetPixel(Dc, x, y) == RGB(0, 0, 0); }
  HWND Window;
  HDC Dc;
};

// The column's bar reaches from the bottom up to the level's y: coloured
// just below it, black just above.
::testing::AssertionResult BarStandsAt(TGraphPixels const& pixels, EqGraph const& graph, int column,
                                       int db) {
  TRect const& plot = graph.GetPlot();
  int const h2 = (plot.bottom - plot.top) / 2;
  int const x = plot.left + 1 + 3 * column;
  // 0 dB stands at mid-height and 30 dB spans half the plot: with h2 = 90, +12 dB lies 12 * 90 /
  // 30 = 36 pixels above the middle. Rows y and y - 1 are left unchecked, and x + 2 must be black
  // as the gap before the next column, 3 pixels on.
  int const y = plot.bottom - db * h2 / 30 - h2;
  if (pixels.IsBlack(x, y + 1) || !pixels.IsBlack(x, y - 2) || !pixels.IsBlack(x + 2, y + 1))
    return ::testing::AssertionFailure() << "column " << column << " at x " << x
                                         << " is not a bar up to y " << y << " (" << db << " dB)";
  return ::testing::AssertionSuccess();
}

std::vector<std::int32_t> Left24(TWave& wave) {
  std::vector<std::int32_t> out;
  TSampleCollector collector(wave, 1, kSfFloat32LE);
  collector.AddRange(0, wave.GetLength());
  std::vector<float> a(4096);
  float* blocks[] = {a.data()};
  // A read may deliver fewer frames than the 4096 asked for, so got bounds the copy; 0 ends the
  // loop. A level of 0.25 becomes 2097152.
  for (long got; (got = collector.ReadOrThrow(blocks, 4096)) > 0;)
    for (long i = 0; i < got; ++i)
      out.push_back(static_cast<std::int32_t>(std::lround(a[std::size_t(i)] * 8388608.0)));
  return out;
}

class EqDialogs : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    Previous = WaveViewHooks().ActiveWave;
    WaveViewHooks().ActiveWave = &ActiveForTest;
  }
  void TearDown() override {
    WaveViewHooks().ActiveWave = Previous;
    gActive = nullptr;
    TWaveTest::TearDown();
  }
  TWave* (*Previous)() = nullptr;
};

TEST_F(EqDialogs, ThePageFollowsTheActiveRateAndAppliesItsGainsToTheSelection) {
  // An amplitude of 2000000 leaves room for the boost: +12 dB is a factor of about 3.98, which
  // gives about 7.96 million, below the 24-bit limit of 8388607.
  TWave* const wave = OpenWave("eq-dialog.wav", 2, 20000, [](long f, int c) {
    return static_cast<std::int32_t>(2000000 * std::sin(f * (c + 1) * 0.003));
  });
  TWave* const slow = OpenWave("eq-22050.wav", 1, 100, &Ramp, kSfInt16LE, 22050);
  std::vector<std::int32_t> const before = Left24(*wave);
  EqOpcodes block;
  // A failed ASSERT in here leaves just the lambda; the sample checks after it still run.
  UvelleTest::OnAppThread<TEqApp>([&](TEqApp& app) {
    TMainWindow main(app);
    gActive = wave;
    OkApplyTabDialog* shown = nullptr;
    ASSERT_TRUE(RunEqDialog(&block, false, true, nullptr, &shown));
    auto* const dialog = dynamic_cast<EqDialog*>(shown);
    ASSERT_NE(dialog, nullptr);
    EqPage* const page = dialog->GetPage();
    ASSERT_NE(page, nullptr);
    OkApplyTabDialog* again = nullptr;
    ASSERT_TRUE(RunEqDialog(&block, false, true, nullptr, &again));
    EXPECT_EQ(again, shown) << "one EQ dialog at a time";
    PumpFor(100);
    // The enabling pass runs in OnIdle, so the test calls it by hand after each change whose
    // effect on the ranges or on OK it checks.
    dialog->OnIdle();

    struct {
      int Id;
      // These ranges lie inside the limits that ClampEqFrequencies keeps at 44100 Hz, such as 2000
      // to 12348 for Lpf, so a number within them is not clamped again.
      double Low, High;
    } const at44100[] = {{kEqLpfId, 2000, 12300}, {kEqHpfId, 45, 2000}, {kEqBpfId, 50, 14600}};
    for (auto const& range : at44100) {
      EXPECT_EQ(page->GetEdit(range.Id)->SpinAttr.GetLow(), range.Low) << range.Id;
      EXPECT_EQ(page->GetEdit(range.Id)->SpinAttr.GetHigh(), range.High) << range.Id;
    }
    HWND const ok = ::GetDlgItem(dialog->GetHandle(), IDOK);
    EXPECT_FALSE(::IsWindowEnabled(ok)) << "all gains 0";

    EqGraph& graph = *page->GetGraph();
    ASSERT_GT(graph.GetColumnCount(), 50);
    EXPECT_EQ(graph.GetColumnFrequency(0), 25);
    EXPECT_NEAR(graph.GetColumnFrequency(graph.GetColumnCount() - 1), 20000, 1);
    EXPECT_NE(graph.GetColumnColor(0), graph.GetColumnColor(graph.GetColumnCount() - 1));
    {
      TGraphPixels const pixels(graph);
      for (int i = 0; i < graph.GetColumnCount(); ++i)
        ASSERT_TRUE(BarStandsAt(pixels, graph, i, 0));
    }

    // A person types +12 dB into the low shelf's gain.
    ::SetWindowTextA(::GetDlgItem(page->GetHandle(), kEqHpfDbId), "12");
    PumpFor(100);
    dialog->OnIdle();
    EXPECT_FALSE(::IsWindowEnabled(ok)) << "no selection yet";
    // Both ends are inclusive: 8000 frames.
    wave->SetSelection(1000, 8999, 1, false);
    dialog->OnIdle();
    EXPECT_TRUE(::IsWindowEnabled(ok));
    {
      TGraphPixels const pixels(graph);
      // Built apart from the dialog's block: it describes what the page shows before anything is
      // applied.
      EqOpcodes shelf;
      shelf.HpfDB = 12;
      for (int i = 0; i < graph.GetColumnCount(); ++i)
        ASSERT_TRUE(
            BarStandsAt(pixels, graph, i, EqResponseDb(graph.GetColumnFrequency(i), shelf)));
      // At 25 Hz the shelf reaches about 11.9 dB, which EqResponseDb cuts to 11.
      EXPECT_TRUE(BarStandsAt(pixels, graph, 0, 11));
    }

    ::PostMessageA(dialog->GetHandle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(ok));
    // PostMessage returns at once; the apply happens while this pumps.
    PumpFor(300);
    EXPECT_EQ(block.HpfDB, 12) << "apply saves the page first";
    EXPECT_EQ(block.Hpf, 200);
    EXPECT_TRUE(::IsWindow(dialog->GetHandle())) << "a modeless apply keeps the dialog";

    // Another active rate narrows the ranges at the next enabling pass.
    gActive = slow;
    dialog->OnIdle();
    // The ceilings halve with the rate and show as whole hundreds: 12348 / 2 = 6174 gives 6100,
    // 14698 / 2 = 7349 gives 7300. The low ends stay.
    EXPECT_EQ(page->GetEdit(kEqLpfId)->SpinAttr.GetHigh(), 6100);
    EXPECT_EQ(page->GetEdit(kEqLpfId)->SpinAttr.GetLow(), 2000);
    EXPECT_EQ(page->GetEdit(kEqBpfId)->SpinAttr.GetHigh(), 7300);
    EXPECT_EQ(page->GetEdit(kEqBpfId)->SpinAttr.GetLow(), 50);
    gActive = nullptr;
    // While the application closes, closing the dialog writes nothing back.
    ::SetWindowTextA(::GetDlgItem(page->GetHandle(), kEqHpfDbId), "5");
    // Has to be set before the shutdown, so that the 5 just typed is dropped and the block still
    // holds 12.
    app.SetQuitting(true);
    dialog->ShutDownWindow();
    PumpFor(50);
    app.SetQuitting(false);
    EXPECT_EQ(block.HpfDB, 12);
  });
  UvelleTest::RestoreApp();
  std::vector<std::int32_t> const after = Left24(*wave);
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i < 1000 || i > 8999)
      ASSERT_EQ(after[i], before[i]) << "outside the selection, frame " << i;
    else
      changed += after[i] != before[i];
  }
  // Not all 8000 frames need to differ: near a zero crossing a sample can round to its old value.
  EXPECT_GT(changed, 7000) << "the selection was equalised";
  EXPECT_EQ(wave->GetNumUndoMementos(), 1);
}

} // namespace
} // namespace AudioTest
