// The wave window used as a person uses it: an MDI frame on an application
// thread, wave windows opened from test documents, messages and SendInput
// for the wheel and the bars, and the panes' pictures drawn into a bitmap of
// our own and read back pixel by pixel.
#include "foundation/system/TModule.h"
#include "foundation/tests/TestData.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/controls/Slider.h"
#include "framework/docview/TDocManager.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/graphics/TDC.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TApplication.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/PlaybackRequest.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/LevelDialUnit.h"
#include "program/audio/views/LevelScale.h"
#include "program/audio/views/ShadowBar.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveScrollBar.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/WaveViewGlobalMemento.h"
#include "program/audio/views/tests/WaveWindowShell.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace AudioTest;
using UvelleTest::Pump;
using UvelleTest::PumpFor;
using UvelleTest::PumpUntil;

// The document manager that InWindow names as the application type for its thread. It adds one
// thing to TDocManager: its answer to the rubber question is a plain public field, so a test can
// find the object through DocManager(), cast it and change the answer between two calls.
class TWaveApp : public TDocManager {
public:
  TWaveApp() : TDocManager("waveview", nullptr, false, 0, 0, 0, false, false) {}
  // The frame's "MouseWindow" setting, as the application answers it.
  bool OnStartRubber() override { return MouseWindow; }
  bool MouseWindow = true;
};

// 1 kHz peaking at 8000 on the left, a slow ramp within +-5000 on the right.
std::int32_t SineAndRamp(long frame, int channel) {
  // 44.1 frames make one period, which at 44100 frames a second is 1 kHz. The factor 256 lifts a
  // 16-bit value by eight bits into the scale the sample functions use, so the peak of 8000 is
  // handed over as 2048000.
  if (channel == 0)
    return static_cast<std::int32_t>(
               std::lround(std::sin(frame * 2.0 * 3.14159265358979 / 44.1) * 8000.0)) *
           256;
  // The integer division gives two neighbouring frames the same value: frames 0 and 1 are -5000,
  // frame 19999 is 9999 - 5000 = 4999, and frame 20000 starts again at -5000.
  return static_cast<std::int32_t>((frame % 20000) / 2 - 5000) * 256;
}

// The pane's fetch probe goes before the windows do.
struct TWaveShell : WaveWindowTestSupport::TWaveWindowShell {
  TWaveShell() : TWaveWindowShell("waves") {}
  // A derived destructor's body runs before the base's, which destroys the frame and pumps
  // messages. FetchProbe is static, so a probe left set by a test that returned early would
  // otherwise still throw in paints during that teardown, and in the tests after it.
  ~TWaveShell() override { WavePane::FetchProbe = nullptr; }
};

// The pane's picture of its whole client area, drawn as a paint draws it.
class TPanePicture {
public:
  // The constructor draws the picture once; it is a snapshot. After a change to the pane or its
  // wave a test must make a new one, which is why the tests put each picture in its own block.
  // With directly set, the other drawing path is taken, so two pictures of one state can be
  // compared.
  explicit TPanePicture(WavePane& pane, bool directly = false) {
    RECT client{};
    ::GetClientRect(pane.GetHandle(), &client);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and the height.
    Width = client.right;
    Height = client.bottom;
    HDC const screen = ::GetDC(nullptr);
    Dc = ::CreateCompatibleDC(screen);
    // Made to match the screen, not the new memory DC: that one holds a single monochrome pixel
    // until a bitmap is selected into it, and a bitmap compatible with it would have two colours.
    Bitmap = ::CreateCompatibleBitmap(screen, Width, Height);
    ::ReleaseDC(nullptr, screen);
    // The DC's first bitmap is kept because ours must be out of the DC before it can be deleted;
    // the destructor puts this one back first.
    Old = ::SelectObject(Dc, Bitmap);
    if (directly)
      pane.RenderIntoDirectly(Dc, TRect(0, 0, Width, Height));
    else
      pane.RenderInto(Dc, TRect(0, 0, Width, Height));
  }
  ~TPanePicture() {
    ::SelectObject(Dc, Old);
    ::DeleteObject(Bitmap);
    ::DeleteDC(Dc);
  }
  // A point outside the bitmap reads as CLR_INVALID, which equals no RGB value, so it counts as a
  // mismatch for each colour a test asks about.
  COLORREF At(int x, int y) const { return ::GetPixel(Dc, x, y); }
  // Every pixel, row by row from the top, as colour values.
  std::vector<COLORREF> Pixels() const {
    // One 32-bit word a pixel leaves the rows without padding, so Width times Height words are
    // exactly what GetDIBits writes.
    std::vector<std::uint32_t> bits(std::size_t(Width) * std::size_t(Height));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = Width;
    // A negative height asks for the rows from the top down; a positive one would deliver the
    // bottom row first.
    info.bmiHeader.biHeight = -Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    // GetDIBits requires that the bitmap is not selected into a DC. It is therefore taken out for
    // the call and put back after it, so At keeps working on the same picture.
    info.bmiHeader.biCompression = BI_RGB;
    ::SelectObject(Dc, Old);
    ::GetDIBits(Dc, Bitmap, 0, static_cast<UINT>(Height), bits.data(), &info, DIB_RGB_COLORS);
    ::SelectObject(Dc, Bitmap);
    std::vector<COLORREF> pixels;
    pixels.reserve(bits.size());
    // The words hold red in the third byte and blue in the lowest, a COLORREF the other way round.
    // Pure red arrives as 0x00FF0000 and leaves as RGB(255, 0, 0), which is 0x000000FF. After the
    // swap the values compare directly with the pane's colours.
    for (std::uint32_t const bit : bits)
      pixels.push_back(RGB((bit >> 16) & 0xFF, (bit >> 8) & 0xFF, bit & 0xFF));
    return pixels;
  }
  // Reads one pixel at a time with GetPixel, which is fine for a few columns; for whole pictures
  // Pixels fetches them in one call.
  int CountInColumn(int x, COLORREF color) const {
    int n = 0;
    for (int y = 0; y < Height; ++y)
      n += At(x, y) == color ? 1 : 0;
    return n;
  }
  int Width = 0;
  int Height = 0;

private:
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
};

class WaveWindow : public TWaveTest {
protected:
  void TearDown() override {
    UvelleTest::RestoreApp();
    TWaveTest::TearDown();
  }
  // A wave over a new file that the window owns: closing the window's last
  // view deletes it.
  TWave* MakeWave(char const* name, int channels, long frames, TSampleFunction const& sample) {
    // The path names the file to write, while the opening call below takes Name(path), as the
    // other tests of this fixture do for files they write themselves.
    std::string const path = Path(name);
    // EXPECT, not ASSERT: gtest's ASSERT macros leave the function with a bare return, which a
    // function with a result does not allow. A failure is recorded and the code goes on.
    EXPECT_TRUE(MakeAudioFile(path, kTypeWave, TSamplePattern(kSfInt16LE, channels, true, 44100),
                              frames, sample));
    TAudioFile* const file =
        FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
    EXPECT_NE(file, nullptr);
    // When the file could not be opened the result is null, after the failure above was recorded.
    return file != nullptr ? OpenWaveDocument(file, TFileName(), true, nullptr) : nullptr;
  }
  // Runs a test's body on the application thread with a fresh shell. An ASSERT in the body returns
  // from the body alone: the shell is still taken down, and the statements after InWindow in the
  // test still run. The tests that restore global settings there rely on this.
  template <class Body> void InWindow(Body&& body) {
    UvelleTest::OnAppThread<TWaveApp>([&](TWaveApp&) {
      // The shell is made inside the try as well, so an exception from opening the frame becomes a
      // test failure with its text. Unwinding destroys a finished shell before the handler runs.
      try {
        TWaveShell shell;
        body(shell);
      } catch (AException const& error) {
        ADD_FAILURE() << "exception: " << error.why().c_str();
      } catch (std::exception const& error) {
        ADD_FAILURE() << "exception: " << error.what();
      }
    });
  }
};

// The window's outer rectangle in the client coordinates of the second window. The RECT is mapped
// as two points, its top left and bottom right corners. With GetDesktopWindow() as the second
// window the result stays in screen coordinates.
RECT WindowRectInDesktop(HWND window, HWND desktop) {
  RECT r{};
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, desktop, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(WaveWindow, OpensExactlyAtTheRectangleWithTheOverviewAndOnePanePerChannel) {
  // The waves are made before InWindow, on the test's own thread; Open then adds them to the
  // shell's list, and the shell deletes them once the frame is gone.
  TWave* const stereo = MakeWave("stereo.wav", 2, 44100, &SineAndRamp);
  TWave* const mono = MakeWave("mono.wav", 1, 44100, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(stereo, RECT{20, 30, 520, 330});
    ASSERT_NE(nullptr, view);
    // The view sits inside an MDI child; its parent is the window that carries the frame's
    // position and the class name checked below.
    HWND const child = view->GetParentO()->GetHandle();
    // The rectangle given to Open is in the desktop's client coordinates, so the child's outer
    // edges are mapped back to these before the comparison.
    RECT const r = WindowRectInDesktop(child, shell.Client->GetHandle());
    EXPECT_EQ(20, r.left);
    EXPECT_EQ(30, r.top);
    EXPECT_EQ(520, r.right);
    EXPECT_EQ(330, r.bottom);
    char name[32] = {};
    ::GetClassNameA(child, name, sizeof name);
    EXPECT_STREQ("Wave", name);
    EXPECT_STREQ("DWaveView", view->GetViewName());
    ASSERT_NE(nullptr, view->GetMainView());
    ASSERT_NE(nullptr, view->GetOverview());
    WaveView& main = *view->GetMainView();
    ASSERT_NE(nullptr, main.GetPane(0));
    ASSERT_NE(nullptr, main.GetPane(1));
    EXPECT_NE(nullptr, main.GetSeparator());
    ::GetClassNameA(main.GetPane(0)->GetHandle(), name, sizeof name);
    EXPECT_STREQ("WavePane", name);
    // The overview has no vertical bar, grip or splitter, but a shadow bar.
    EXPECT_EQ(nullptr, view->GetOverview()->GetVScroll());
    EXPECT_EQ(nullptr, view->GetOverview()->GetSplitter());
    EXPECT_NE(nullptr, view->GetOverview()->GetShadowBar());
    EXPECT_EQ(view, GetActiveDoubleView());
    EXPECT_EQ(&main, GetActiveWaveView());
    // The active window's gadgets in the frame's status bar.
    ASSERT_NE(nullptr, GetWaveStatusGadget(3));
    EXPECT_STREQ(main.GetZoomText().c_str(), GetWaveStatusGadget(3)->GetText());
    EXPECT_STRNE("", GetWaveStatusGadget(5)->GetText());
    EXPECT_EQ(983, GetWaveStatusGadget(2)->LeftCommand);
    // 16384 is half of full scale, about -6 dB. The expected text is built with the same unit the
    // gadget uses, so the check holds under either setting of the dial unit.
    stereo->SetLevelMark(16384, true);
    main.ShowLevelInStatusBar();
    // In the level dial unit (decibels unless the settings say otherwise).
    EXPECT_STREQ(FormatLevel(16384, GetLevelDialUnit()).c_str(), GetWaveStatusGadget(2)->GetText());
    EXPECT_EQ(view, FindDoubleView(child));
    // Both panes painted through the off-screen bitmap.
    EXPECT_TRUE(PumpUntil(
        [&] { return main.GetPane(0)->PaintCount > 0 && main.GetPane(1)->PaintCount > 0; }));

    // A mono document: one pane filling the area, no separator.
    DoubleView* const monoView = shell.Open(mono, RECT{60, 60, 460, 300});
    ASSERT_NE(nullptr, monoView);
    WaveView& monoMain = *monoView->GetMainView();
    EXPECT_NE(nullptr, monoMain.GetPane(0));
    EXPECT_EQ(nullptr, monoMain.GetPane(1));
    EXPECT_EQ(nullptr, monoMain.GetSeparator());
    // Both rectangles are in screen coordinates, and a RECT's bottom lies one past its last row.
    // Equal values therefore mean that the pane touches the bar with neither a gap nor an overlap.
    RECT pane{};
    RECT bar{};
    ::GetWindowRect(monoMain.GetPane(0)->GetHandle(), &pane);
    ::GetWindowRect(monoMain.GetHScroll()->GetHandle(), &bar);
    EXPECT_EQ(bar.top, pane.bottom);
  });
}

// The zoom sliders lay the language library's end markers on their slots:
// a minus at the minimum end, a plus at the maximum end (right of the time
// slider's track, above the level slider's).
TEST_F(WaveWindow, ZoomSlidersShowMinusAndPlusAtTheirEnds) {
  TWave* const stereo = MakeWave("markers.wav", 2, 44100, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(stereo, RECT{20, 30, 520, 330});
    ASSERT_NE(nullptr, view);
    // The slot as the slider paints it, read back from a 32-bit canvas.
    auto slot = [](Slider& slider, std::vector<std::uint32_t>& pixels) {
      // The lambda lets the slider paint its slot into memory, copies the picture to the caller's
      // vector row by row from the top, and returns the width needed to index it.
      TRect const client = slider.GetClientRect();
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = client.Width();
      info.bmiHeader.biHeight = -client.Height();
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      void* bits = nullptr;
      HDC const dc = ::CreateCompatibleDC(nullptr);
      // A DIB section puts the pixels in memory the test can read through bits, with no GetDIBits
      // call. That memory goes away with the bitmap, hence the copy further down.
      HBITMAP const bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      HGDIOBJ const old = ::SelectObject(dc, bitmap);
      {
        // The block ends the canvas's life before the DC under it is read and deleted.
        TDC canvas(dc);
        slider.PaintSlot(canvas);
      }
      ::GdiFlush();
      // GDI may hold drawing calls back in a batch; the flush just above makes sure they have
      // reached the memory before it is read.
      auto const* const words = static_cast<std::uint32_t const*>(bits);
      pixels.assign(words, words + client.Width() * client.Height());
      ::SelectObject(dc, old);
      ::DeleteObject(bitmap);
      ::DeleteDC(dc);
      return client.Width();
    };
    std::vector<std::uint32_t> pixels;
    // The top byte of a 32-bit pixel carries no colour and its value is not defined, so it is
    // masked off. The lambda reads whichever slot was rendered last, so it has to be given that
    // slot's width.
    auto black = [&](int width, int x, int y) { return (pixels[y * width + x] & 0xFFFFFF) == 0; };

    Slider* const time = view->GetMainView()->GetTimeZoomSlider();
    ASSERT_NE(nullptr, time);
    int const tw = slot(*time, pixels);
    int const th = time->GetClientRect().Height();
    int const half = time->GetThumbRect().Width() / 2;
    // The centre row of a 7-pixel marker standing in the middle of the slot: with a height of 21
    // the marker starts at row 7 and its centre is row 10.
    int const mid = (th - 7) / 2 + 3;
    // The 7-pixel markers touch the track's ends from outside.
    int const minus = 3 + half - 7 + 3;
    // The mirror case: the marker begins where the track ends. A slot 100 wide with half = 5 has
    // its track end at 92, so the centre of the marker is column 95.
    int const plus = tw - 3 - half + 3;
    EXPECT_TRUE(black(tw, minus, mid));
    EXPECT_FALSE(black(tw, minus, mid - 2)) << "a minus has no upright";
    EXPECT_TRUE(black(tw, plus, mid));
    EXPECT_TRUE(black(tw, plus, mid - 2));
    EXPECT_TRUE(black(tw, plus - 2, mid));

    Slider* const level = view->GetMainView()->GetLevelZoomSlider();
    ASSERT_NE(nullptr, level);
    int const lw = slot(*level, pixels);
    int const lh = level->GetClientRect().Height();
    // The level slider stands upright, so the same sums run along its height and use the thumb's
    // height. Only the signs change places: the plus is the upper marker.
    int const lhalf = level->GetThumbRect().Height() / 2;
    int const centre = (lw - 7) / 2 + 3;
    int const top = 3 + lhalf - 7 + 3;
    int const bottom = lh - 3 - lhalf + 3;
    EXPECT_TRUE(black(lw, centre, top));
    EXPECT_TRUE(black(lw, centre, top - 2)) << "a plus above";
    EXPECT_TRUE(black(lw, centre, bottom));
    EXPECT_FALSE(black(lw, centre, bottom - 2)) << "a minus below";
  });
}

TEST_F(WaveWindow, ASaveThatChangesTheChannelLayoutRebuildsTheWindowWhereItWas) {
  TWave* const wave = MakeWave("layout.wav", 2, 20000, &SineAndRamp);
  std::string const monoPath = Path("layout-mono.wav");
  ASSERT_TRUE(MakeAudioFile(monoPath, kTypeWave, TSamplePattern(kSfInt16LE, 1, true, 44100), 20000,
                            &SineAndRamp));
  // The second file is opened but gets no window. Its only use is to be the content the document
  // is reloaded from, which turns two channels into one.
  TAudioFile* const mono =
      FindOrOpenAudioFile(Name(monoPath), -1, nullptr, true, nullptr, false, nullptr);
  ASSERT_NE(nullptr, mono);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{40, 50, 440, 300});
    ASSERT_NE(nullptr, view);
    // The handle is kept as a plain value, because the rebuild later destroys this window and the
    // view object with it; a handle can still be compared and passed to IsWindow.
    HWND const child = view->GetParentO()->GetHandle();
    // A save that kept the layout leaves the window alone.
    wave->OnSaved();
    ASSERT_EQ(1, wave->GetNumView());
    // The view is asked for again from the document: had the save rebuilt the window, the old
    // pointer would no longer be one to follow.
    auto* kept = dynamic_cast<DoubleView*>(wave->GetFirstView());
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(child, kept->GetParentO()->GetHandle());
    EXPECT_NE(nullptr, kept->GetMainView()->GetPane(1));

    // Now the document is mono: a new window with one pane, where the old
    // one stood.
    wave->ReloadFromFile(*mono);
    wave->OnSaved();
    PumpFor(60);
    ASSERT_EQ(1, wave->GetNumView());
    auto* const rebuilt = dynamic_cast<DoubleView*>(wave->GetFirstView());
    ASSERT_NE(nullptr, rebuilt);
    HWND const newChild = rebuilt->GetParentO()->GetHandle();
    EXPECT_NE(child, newChild);
    // The old window must be gone and not merely hidden. From here on the code uses rebuilt, since
    // view belonged to the destroyed window.
    EXPECT_FALSE(::IsWindow(child));
    EXPECT_NE(nullptr, rebuilt->GetMainView()->GetPane(0));
    EXPECT_EQ(nullptr, rebuilt->GetMainView()->GetPane(1));
    RECT const r = WindowRectInDesktop(newChild, shell.Client->GetHandle());
    EXPECT_EQ(40, r.left);
    EXPECT_EQ(50, r.top);
    EXPECT_EQ(440, r.right);
    EXPECT_EQ(300, r.bottom);
  });
}

TEST_F(WaveWindow, AnEmptyPlacementKeepsTheDefaultPositionAndTheRubberGestureOpensAnEmptyWave) {
  TWave* const wave = MakeWave("default.wav", 2, 20000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    // Left and right are both 300, so the rectangle has no width and counts as empty; the left
    // edge must then not be the one asked for.
    DoubleView* const view = shell.Open(wave, RECT{300, 40, 300, 200});
    ASSERT_NE(nullptr, view);
    RECT const r = WindowRectInDesktop(view->GetParentO()->GetHandle(), shell.Client->GetHandle());
    EXPECT_NE(300, r.left);
    // The desktop rubber gesture's window sits exactly on its rectangle and
    // shows a new, empty document.
    DoubleView* const fresh = NewWaveWindow(TRect(40, 50, 440, 290));
    ASSERT_NE(nullptr, fresh);
    // This window was not opened through the shell, which therefore does not know its document.
    // Adding it to the list hands the document over for deletion after the frame.
    shell.Waves.push_back(&fresh->GetWave());
    PumpFor(60);
    RECT const f = WindowRectInDesktop(fresh->GetParentO()->GetHandle(), shell.Client->GetHandle());
    EXPECT_EQ(40, f.left);
    EXPECT_EQ(50, f.top);
    EXPECT_EQ(440, f.right);
    EXPECT_EQ(290, f.bottom);
    EXPECT_EQ(0, fresh->GetWave().GetLength());
    EXPECT_EQ(50, fresh->GetMainView()->GetScrollRange());
  });
}

TEST_F(WaveWindow, PanesDrawSelectionBandAxisWaveformCaretAndEndOfFile) {
  TWave* const wave = MakeWave("paint.wav", 2, 4000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 420});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    WavePane& left = *main.GetPane(0);
    PumpFor(60);
    // Two frames per pixel: the selection and the end of the file lie in view.
    main.SetZoom(-2, false, true, 0, -1, false, nullptr);
    main.ScrollToSample(0, true, true, true);
    main.SetLevelZoom(0, true, -1);
    // Frames 400 to 799, the end included, cover columns 200 to 399 at this zoom. Column 50 is
    // thus outside and column 300 inside, and the axis is counted up to column 189 so as to stay
    // left of the band.
    wave->SetSelection(400, 799, 3, true);
    // A level mark at full scale makes the band as high as the pane, which lets the top and the
    // bottom row be tested for the band's colour.
    wave->SetLevelMark(32767, true);
    WavePaneColors const& colors = left.GetColors();
    {
      TPanePicture const picture(left);
      // Outside the selection: the background at the top row.
      EXPECT_EQ(colors.Back, picture.At(50, 0));
      // Inside: the whole height is the band, but for the waveform's pixels.
      int const column = 300;
      EXPECT_EQ(colors.SelBack, picture.At(column, 0));
      EXPECT_EQ(colors.SelBack, picture.At(column, picture.Height - 1));
      // Band and waveform pixels together must fill the column; one pixel of some other colour is
      // allowed for.
      EXPECT_GE(picture.CountInColumn(column, colors.SelBack) +
                    picture.CountInColumn(column, colors.SelWave),
                picture.Height - 1);
      // The dotted zero axis in the middle, outside the selection.
      int const axis = left.GetMargin() + (picture.Height - 2 * left.GetMargin()) / 2;
      int axisPixels = 0;
      for (int x = 0; x < 190; ++x)
        axisPixels += picture.At(x, axis) == colors.Axis ? 1 : 0;
      // The axis is dotted and the sine covers parts of it, so well under half of the 190 columns
      // can show its colour. The bound asks for far fewer than an unbroken line would give.
      EXPECT_GT(axisPixels, 20);
      // The end-of-file line at frame 4000 = pixel 2000 lies beyond the pane.
    }
    // A level mark at -6 dB: the band runs between its two lines only.
    wave->SetLevelMark(16384, true);
    {
      TPanePicture const picture(left);
      int upper = 0;
      int lower = 0;
      left.GetLevelMarkLines(upper, lower);
      EXPECT_EQ(colors.Back, picture.At(300, 0));
      // Read three rows below the middle, to keep clear of the axis. The row three above the upper
      // line must already be plain background although column 300 is inside the selected frames.
      EXPECT_EQ(colors.SelBack, picture.At(300, (upper + lower) / 2 + 3));
      EXPECT_EQ(colors.Back, picture.At(300, upper - 3));
    }
    // The caret is inverted in: white background turns to its inverse.
    wave->ClearSelection(true);
    wave->SetCursor(3, 100, false, true);
    left.ShowCaretAtCursor();
    {
      TPanePicture const picture(left);
      int const x = static_cast<int>(left.FrameToClientX(100));
      // The caret's colour is combined with what lies under it by exclusive or: white 0xFFFFFF
      // under a caret of 0xFFFFFF gives black. The expected value is computed from the pane's own
      // colours and so follows the style.
      COLORREF const inverted = colors.Back ^ colors.Caret;
      EXPECT_EQ(inverted, picture.At(x, 1));
      EXPECT_EQ(colors.Back, picture.At(x + 3, 1));
    }
    // Zoomed out the end of the file shows as a grey dotted line.
    main.SetZoom(-8, false, true, 0, -1, false, nullptr);
    {
      TPanePicture const picture(left);
      // At eight frames a pixel frame 4000 falls 500 pixels from the left edge, inside the
      // 700-pixel window.
      int const x = static_cast<int>(left.FrameToClientX(4000));
      int grey = 0;
      for (int y = 0; y < picture.Height; ++y)
        grey += picture.At(x, y) == RGB(128, 128, 128) ? 1 : 0;
      // The line is dotted, so not every row is grey; a quarter of the height is enough to tell it
      // from stray pixels.
      EXPECT_GT(grey, picture.Height / 4);
      EXPECT_EQ(colors.Back, picture.At(x + 2, 1));
    }
  });
}

// Zoomed out, the paint writes the columns into its bitmap by hand; the
// picture must be the one filling each column gives, to the pixel: with a
// selection across the view, bars cut at the pane's edges by the level zoom
// and one-pixel dots where the file is silent.
TEST_F(WaveWindow, ZoomedOutColumnsAreThePixelsAFillPerColumnGives) {
  // One wave with three kinds of columns: tall bars up to frame 60000, low ones up to 150000, then
  // silence. A slow sine of some 37000 frames swells both channels. The fast ones repeat after
  // about 511 frames on the left and 169 on the right, so the channels give different bars.
  auto const loudQuietSilent = [](long frame, int channel) -> std::int32_t {
    if (frame >= 150000)
      return 0;
    double const level = frame < 60000 ? 30000.0 : 3000.0;
    double const v = std::sin(frame * (channel == 0 ? 0.0123 : 0.0371)) *
                     std::sin(frame * 0.00017 + channel) * level;
    return static_cast<std::int32_t>(std::lround(v)) * 256;
  };
  TWave* const wave = MakeWave("columns.wav", 2, 200000, loudQuietSilent);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 420});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    PumpFor(60);
    // The selection crosses frame 60000, where loud turns to quiet, so both bar heights are drawn
    // in the selection's colours as well as in the plain ones.
    wave->SetSelection(30000, 90000, 3, true);
    int compared = 0;
    for (std::int32_t const zoom : {-9, -64, -256, -1024}) {
      for (int const level : {0, 2}) {
        main.SetZoom(zoom, false, true, 0, -1, false, nullptr);
        // At 9 frames a pixel the 700-pixel window shows fewer than 6300 frames, and from frame 0
        // the selection at 30000 would be out of sight. Starting at 28000 puts its edge about 222
        // columns in. The coarser zooms are tested from the start of the file.
        main.ScrollToSample(zoom == -9 ? 28000 : 0, true, true, true);
        main.SetLevelZoom(level, true, -1);
        for (int channel = 0; channel < 2; ++channel) {
          WavePane& pane = *main.GetPane(channel);
          // Both pictures are taken one after the other with nothing changed between them, so a
          // differing pixel can only come from the drawing path.
          TPanePicture const byHand(pane);
          TPanePicture const byFills(pane, true);
          ASSERT_EQ(byFills.Width, byHand.Width);
          std::vector<COLORREF> const hand = byHand.Pixels();
          std::vector<COLORREF> const fills = byFills.Pixels();
          ASSERT_EQ(fills.size(), hand.size());
          int differing = 0;
          int waveform = 0;
          for (std::size_t i = 0; i < hand.size(); ++i) {
            differing += hand[i] != fills[i] ? 1 : 0;
            // Counts pixels in either waveform colour. More of them than the pane has columns
            // proves that bars were drawn: two blank pictures would be equal as well.
            waveform += hand[i] == pane.GetColors().Wave || hand[i] == pane.GetColors().SelWave;
          }
          EXPECT_EQ(0, differing) << "zoom " << zoom << ", level step " << level << ", channel "
                                  << channel;
          EXPECT_GT(waveform, byHand.Width) << "zoom " << zoom << ": the columns were drawn";
          ++compared;
        }
      }
    }
    // Four zooms, two level steps and two channels make 16 comparisons; the count shows that no
    // combination was left out.
    EXPECT_EQ(16, compared);
  });
}

TEST_F(WaveWindow, AStepRisesInTheOldFramesLastColumnAtFivePixelsPerFrame) {
  // Frames 0 to 9 are silent and frame 10 jumps to 20000, so the wave holds exactly one upright
  // stroke, whose column can be worked out.
  auto const steps = [](long frame, int) { return frame < 10 ? 0 : 20000 * 256; };
  TWave* const wave = MakeWave("step.wav", 1, 40, steps);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 380});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    WavePane& pane = *main.GetPane(0);
    PumpFor(60);
    main.SetZoom(5, false, true, 0, -1, false, nullptr);
    main.ScrollToSample(0, true, true, true);
    TPanePicture const picture(pane);
    // This name hides the document of the same name declared outside; from here on in the body
    // wave is a colour.
    COLORREF const wave = pane.GetColors().Wave;
    // Frame 9 covers columns 45..49: the riser stands in 49, not in 50.
    EXPECT_GT(picture.CountInColumn(49, wave), 10);
    EXPECT_LE(picture.CountInColumn(48, wave), 2);
    EXPECT_LE(picture.CountInColumn(51, wave), 2);
  });
}

TEST_F(WaveWindow, APaintDuringAnotherIsQueuedFilledWithBackAndReplayed) {
  TWave* const wave = MakeWave("queue.wav", 2, 20000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 380});
    ASSERT_NE(nullptr, view);
    WavePane& pane = *view->GetMainView()->GetPane(1);
    PumpFor(60);
    // The count is compared as a difference, because opening the window and pumping may have
    // painted the pane any number of times already.
    int const painted = pane.PaintCount;
    {
      // While this guard lives the panes take it that some paint is under way. That brings about
      // the nested case without a real paint having to be interrupted.
      WavePanePaintGuard const another;
      // UpdateWindow sends a paint only when some area is invalid, and sends it at once. After the
      // two calls the pane has already handled the paint message, and the counts can be read
      // without pumping.
      pane.Invalidate(true);
      pane.UpdateWindow();
      EXPECT_EQ(painted, pane.PaintCount);
      EXPECT_EQ(1, WavePaneRedrawQueueLength());
      // The same rectangle again is not queued twice.
      pane.Invalidate(true);
      pane.UpdateWindow();
      EXPECT_EQ(1, WavePaneRedrawQueueLength());
    }
    // Flushed after the block has ended the guard; with it still alive the replayed paint would
    // meet the same refusal again. The UpdateWindow that follows carries it out, and the two
    // requests made during the guard end in one paint.
    EXPECT_TRUE(FlushWavePaneRedrawQueue());
    EXPECT_TRUE(IsWavePaneRedrawQueueEmpty());
    pane.UpdateWindow();
    EXPECT_EQ(painted + 1, pane.PaintCount);
  });
}

TEST_F(WaveWindow, AnExceptionInsideAPaintIsSwallowedAndTheNextPaintWorks) {
  TWave* const wave = MakeWave("throw.wav", 1, 20000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 380});
    ASSERT_NE(nullptr, view);
    WavePane& pane = *view->GetMainView()->GetPane(0);
    PumpFor(60);
    int const painted = pane.PaintCount;
    // The probe throws from inside the pane's drawing. PaintCount must then stay where it was, so
    // it counts finished paints, not started ones.
    WavePane::FetchProbe = [] { throw std::runtime_error("fetch"); };
    pane.Invalidate(true);
    pane.UpdateWindow();
    EXPECT_EQ(painted, pane.PaintCount);
    // The mark of a running paint must be taken back on the way out of the exception. If it stayed
    // set, later paints would be queued as nested ones and the last check of this test would fail.
    EXPECT_FALSE(IsWavePanePainting());
    WavePane::FetchProbe = nullptr;
    pane.Invalidate(true);
    pane.UpdateWindow();
    EXPECT_EQ(painted + 1, pane.PaintCount);
  });
}

TEST_F(WaveWindow, ZoomStepsRangesLimitsAndLevelFit) {
  TWave* const wave = MakeWave("zoom.wav", 2, 200000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 420});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    PumpFor(60);
    main.SetZoom(-1, false, true, 0, -1, false, nullptr);
    // There is no code -1: one frame a pixel is written 1, and the codes below it start at -2, two
    // frames a pixel.
    EXPECT_EQ(-2, main.TimeZoom.Code);
    EXPECT_EQ("x 1: 2", std::string(main.GetZoomText().c_str()));
    // A range ten pane widths long at 70 %: -(10 x 11) / 7.
    int const w = main.GetPaneWidth();
    // The end of the range is inclusive, so the -1 makes it exactly ten pane widths long. Filling
    // 70 % of the pane takes 10 / 0.7 = 14.3 frames a pixel; with a tenth added it is 110 / 7 =
    // 15.7, cut to 15.
    main.ZoomToRange(0, 10 * std::int64_t(w) - 1, 70);
    EXPECT_EQ(-15, main.TimeZoom.Code);
    main.SetZoom(8, false, true, 0, -1, false, nullptr);
    // At eight pixels a frame two pixels are less than one frame, yet the step is 4, the same as
    // at 1:1 below. There a request for one pixel stays one frame.
    EXPECT_EQ(4, main.PixelsToSampleStep(2));
    EXPECT_EQ("x 8:1", std::string(main.GetZoomText().c_str()));
    main.SetZoom(1, false, true, 0, -1, false, nullptr);
    EXPECT_EQ(4, main.PixelsToSampleStep(2));
    EXPECT_EQ(1, main.PixelsToSampleStep(1));
    // Fitting the level to a sine peaking at 8000: 32767 / 8000 = 4 times.
    main.SetZoom(-16, false, true, 0, -1, false, nullptr);
    main.FitLevelToPeak();
    EXPECT_EQ(4, main.LevelZoom.Magnitude);
    // The view messages reach the panes: a range redraw invalidates it.
    ::ValidateRect(main.GetPane(0)->GetHandle(), nullptr);
    wave->NotifyRangeRedraw(0, 100);
    // The whole pane was declared valid just before, so an invalid area found now can only come
    // from the notice about frames 0 to 99. No message is pumped in between, as a paint would
    // clear it again.
    RECT update{};
    EXPECT_TRUE(::GetUpdateRect(main.GetPane(0)->GetHandle(), &update, FALSE));
  });
}

TEST_F(WaveWindow, PlayingTakesTheWindowsLeftSampleAndScrollsAndStepsItsMainView) {
  TWave* const wave = MakeWave("playview.wav", 2, 200000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 420});
    ASSERT_NE(nullptr, view);
    // Pins down that the document's first view is this window's, so that the calls made on the
    // document below act on the view the test looks at.
    ASSERT_EQ(view, dynamic_cast<DoubleView*>(wave->GetFirstView()));
    WaveView& main = *view->GetMainView();
    main.SetZoom(-16, false, true, 0, -1, false, nullptr);
    PumpFor(30);
    ASSERT_EQ(0, view->GetLeftSample());
    // The engine asks the document to show a far position: the window
    // scrolls there.
    static_cast<TAudioObject*>(wave)->ScrollToShow(150000, 1);
    PumpFor(30);
    std::int64_t const left = view->GetLeftSample();
    // The three checks together say that frame 150000 is in sight: the left edge is not past it,
    // and the right edge, the pane's width times 16 frames further on, is. A pane 640 pixels wide
    // shows 10240 frames.
    EXPECT_GT(left, 100000);
    EXPECT_LE(left, 150000);
    EXPECT_GT(left + main.GetPaneWidth() * std::int64_t(16), 150000);
    // A restart with new modes starts on screen, at the window's left edge.
    TPlaybackSettings settings;
    // With nothing selected the request starts at the first visible frame, not at 0, and runs to
    // the end of the wave.
    wave->FillPlayRequest(settings);
    EXPECT_EQ(left, settings.Reference);
    EXPECT_EQ(wave->GetLength(), settings.End);
    // Pixels of the main view move the cursor, both ways, never below 0.
    std::int64_t const step = main.FramesForPixels(10);
    ASSERT_GT(step, 0);
    static_cast<TAudioObject*>(wave)->ScrollView(10);
    EXPECT_EQ(step, wave->Cursor);
    // Forty pixels back from a cursor that stands ten pixels from the start would end below zero;
    // the cursor must stop at 0.
    static_cast<TAudioObject*>(wave)->ScrollView(-4 * 10);
    EXPECT_EQ(0, wave->Cursor);
  });
}

TEST_F(WaveWindow, WherePlayingStoppedTheCursorLandsAndTheWindowScrollsThere) {
  TWave* const wave = MakeWave("playend.wav", 2, 200000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 420});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    main.SetZoom(-16, false, true, 0, -1, false, nullptr);
    PumpFor(30);
    ASSERT_EQ(0, view->GetLeftSample());
    // The engine's stop notice hands the document the place it stopped.
    wave->SetPlayRange(0, 150000, false, 0, false);
    PumpFor(30);
    EXPECT_EQ(150000, wave->Cursor);
    std::int64_t const left = view->GetLeftSample();
    EXPECT_GT(left, 100000);
    // Strictly less here: the place where playing stopped has to lie to the right of the left
    // edge, not on it.
    EXPECT_LT(left, 150000);
    EXPECT_GT(left + main.GetPaneWidth() * std::int64_t(16), 150000);
  });
}

TEST_F(WaveWindow, TheRubberGestureInAWaveWindowFollowsTheFramesMouseWindowSetting) {
  TWave* const wave = MakeWave("rubber.wav", 1, 20000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 500, 300});
    ASSERT_NE(nullptr, view);
    // The thread's document manager is the TWaveApp that InWindow asked for. The cast reaches its
    // MouseWindow field, which TDocManager does not have.
    auto* const app = dynamic_cast<TWaveApp*>(DocManager());
    ASSERT_NE(nullptr, app);
    EXPECT_TRUE(view->OnStartRubber());
    // Changed with the window already open: the view must ask the application at each gesture and
    // not keep the first answer.
    app->MouseWindow = false;
    EXPECT_FALSE(view->OnStartRubber());
    app->MouseWindow = true;
  });
}

TEST_F(WaveWindow, ALongWaveStopsAtSixteenPixelsPerFrameAndSilenceKeepsTheLevel) {
  InWindow([&](TWaveShell& shell) {
    // The wave is built in place by appending silence. As a file its 100 million frames of two
    // 16-bit channels would take 400 million bytes. Both channels get the same amount, so their
    // lengths agree.
    TWave* const wave = NewEmptyWave(TSamplePattern(kSfInt16LE, 2, true, 44100));
    wave->GetChannel(0).AppendSilence(100000000);
    wave->GetChannel(1).AppendSilence(100000000);
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 380});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    // The last index is the fine end of the list. For a wave this long it ends at 16 pixels a
    // frame.
    EXPECT_EQ(16, main.TimeZoom.UsableStep(main.TimeZoom.LastIndex));
    int const level = main.LevelZoom.Magnitude;
    main.FitLevelToPeak();
    // Silence has no peak to divide full scale by, so fitting must leave the level zoom as it was.
    EXPECT_EQ(level, main.LevelZoom.Magnitude);
  });
}

TEST_F(WaveWindow, ScrollBarSizesAndTheirRefusalWhileTheDocumentIsBusy) {
  TWave* const wave = MakeWave("scroll.wav", 2, 200000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 760, 420});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    WavePane& pane = *main.GetPane(0);
    PumpFor(60);
    // MoveWindow takes a child's position in its parent's client coordinates, hence the mapping
    // from the screen. Position and height are kept; only the width is set, to a number the
    // expected steps can be worked out from.
    RECT r{};
    ::GetWindowRect(pane.GetHandle(), &r);
    ::MapWindowPoints(nullptr, main.GetHandle(), reinterpret_cast<POINT*>(&r), 2);
    ::MoveWindow(pane.GetHandle(), r.left, r.top, 601, r.bottom - r.top, TRUE);
    WaveScrollBar& bar = *main.GetHScroll();
    main.SetZoom(-4, false, true, 0, -1, false, nullptr);
    bar.UpdateSizes();
    // A pane 601 pixels wide gives a page of 600 and a line of 30, a twentieth of it. The page
    // stays 600 when the zoom goes from four frames a pixel to four pixels a frame.
    EXPECT_EQ(30, bar.GetLineStep());
    EXPECT_EQ(600, bar.GetPageStep());
    main.SetZoom(4, false, true, 0, -1, false, nullptr);
    bar.UpdateSizes();
    EXPECT_EQ(600, bar.GetPageStep());
    // While an operation holds the document the panes do not move.
    EXPECT_TRUE(bar.ScrollWindow(&pane, 0, 10));
    wave->ExchangeBusyFlag(1);
    EXPECT_FALSE(bar.ScrollWindow(&pane, 10, 20));
    // The flag is taken back before the vertical bar is tried, since a busy document would make
    // that bar refuse as well, for the wrong reason.
    wave->ExchangeBusyFlag(0);
    // A vertical scroll by more than the pane height repaints instead.
    WaveScrollBar& vertical = *main.GetVScroll();
    // False says that the pane was not shifted: 150 is more than the pane is high, so nothing of
    // the old picture could be kept. 50 leaves a part that can be moved.
    EXPECT_FALSE(vertical.ScrollWindow(&pane, 0, 150));
    EXPECT_TRUE(vertical.ScrollWindow(&pane, 0, 50));
    EXPECT_EQ(0, LevelScrollPositionFor(200, 1, 0, 0));
    EXPECT_EQ(50, LevelScrollPositionFor(200, 2, 0, 0));
  });
}

TEST_F(WaveWindow, TheScrollBarRepaintsOnlyWhenItsThumbMoves) {
  TWave* const wave = MakeWave("thumb.wav", 1, 2000000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 420});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    WaveScrollBar& bar = *main.GetHScroll();
    PumpFor(60);
    // At 1:1 two million frames make the thumb move by a tenth of a pixel
    // per line: most lines leave the bar as it was (away from its ends,
    // whose arrows may change their state).
    main.SetZoom(1, false, true, 0, -1, false, nullptr);
    main.ScrollToSample(500000, true, true, true);
    PumpFor(30);
    HWND const barHandle = bar.GetHandle();
    int changed = 0;
    int const before = bar.GetPaintsAsked();
    // Each turn reads the thumb as shown before and after one line step. The message is sent, not
    // posted, so the position has moved by the time it returns. The position must grow on every
    // step even when the thumb does not.
    for (int i = 0; i < 12; ++i) {
      SCROLLBARINFO const was = bar.GetShownParts();
      long const position = main.GetScrollPosition();
      ::SendMessageA(main.GetHandle(), WM_HSCROLL, SB_LINERIGHT,
                     reinterpret_cast<LPARAM>(barHandle));
      EXPECT_GT(main.GetScrollPosition(), position);
      SCROLLBARINFO const now = bar.GetShownParts();
      if (now.xyThumbTop != was.xyThumbTop || now.xyThumbBottom != was.xyThumbBottom)
        ++changed;
    }
    // One paint was asked for per visible move and none for the rest. The check after it makes
    // sure that at least one of the twelve steps left the thumb where it was; otherwise the
    // equality would prove nothing.
    EXPECT_EQ(changed, bar.GetPaintsAsked() - before);
    EXPECT_LT(changed, 12);
    // Nothing is left to paint on a bar whose picture stayed.
    EXPECT_FALSE(::GetUpdateRect(barHandle, nullptr, FALSE));
    // A jump further on moves the thumb: the bar paints.
    int const asked = bar.GetPaintsAsked();
    SCROLLBARINFO const was = bar.GetShownParts();
    main.ScrollToSample(1500000, true, true, true);
    EXPECT_NE(was.xyThumbTop, bar.GetShownParts().xyThumbTop);
    EXPECT_EQ(asked + 1, bar.GetPaintsAsked());
    // A zoom step changes the thumb's length: one paint for the whole step.
    int const zoomAsked = bar.GetPaintsAsked();
    main.SetZoom(-64, false, true, -1, -1, false, nullptr);
    // A zoom step changes the bar's range, page and position together; these changes must be
    // gathered into a single paint request.
    EXPECT_EQ(zoomAsked + 1, bar.GetPaintsAsked());
    // The request is still waiting here because nothing has been pumped since. After the pump the
    // same query finds nothing left to paint.
    EXPECT_TRUE(::GetUpdateRect(barHandle, nullptr, FALSE));
    PumpFor(30);
    EXPECT_FALSE(::GetUpdateRect(barHandle, nullptr, FALSE));
  });
}

TEST_F(WaveWindow, WheelNotchesScrollAndCtrlWheelZoomsWithinTheList) {
  TWave* const wave = MakeWave("wheel.wav", 2, 400000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 420});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    PumpFor(60);
    main.SetZoom(-32, false, true, 0, -1, false, nullptr);
    main.ScrollToSample(0, true, true, true);
    ::SetFocus(main.GetPane(0)->GetHandle());
    // Depending on the system's settings wheel input goes to the window with the focus or to the
    // one under the pointer, so the test puts both on the pane.
    UvelleTest::MoveMouseTo(UvelleTest::CentreOf(main.GetPane(0)->GetHandle()));
    // Part notches are summed up between messages. A rest from earlier input would make the sums
    // below come out early or late.
    ResetWheelRemainder();
    // Sends real input, with Ctrl pressed before the wheel event and released after it; the input
    // queue keeps that order. The pump at the end lets the windows handle all of it before the
    // caller looks.
    auto wheel = [](int delta, bool ctrl) {
      if (ctrl)
        UvelleTest::SendKey(VK_CONTROL, true);
      INPUT input{};
      input.type = INPUT_MOUSE;
      input.mi.dwFlags = MOUSEEVENTF_WHEEL;
      // The field is unsigned but carries a signed distance; the cast keeps the bits of a negative
      // delta.
      input.mi.mouseData = static_cast<DWORD>(delta);
      ::SendInput(1, &input, sizeof input);
      if (ctrl)
        UvelleTest::SendKey(VK_CONTROL, false);
      PumpFor(80);
    };
    long const start = main.GetScrollPosition();
    // A notch is 120 units. After two events of -40 the sum is -80 and nothing may move; the third
    // makes it -120, and the view scrolls to the right by one notch.
    wheel(-40, false);
    wheel(-40, false);
    EXPECT_EQ(start, main.GetScrollPosition());
    wheel(-40, false);
    EXPECT_TRUE(PumpUntil([&] { return main.GetScrollPosition() > start; }));
    // Ctrl and a notch down from the coarsest entry: nothing coarser.
    main.SetZoom(main.TimeZoom.UsableStep(0), false, true, 0, -1, false, nullptr);
    std::int32_t const coarsest = main.TimeZoom.Code;
    ResetWheelRemainder();
    wheel(-120, true);
    EXPECT_EQ(coarsest, main.TimeZoom.Code);
    wheel(120, true);
    // One notch up goes to the next finer entry, which shows half as many frames a pixel.
    EXPECT_EQ(coarsest / 2, main.TimeZoom.Code);
  });
}

TEST_F(WaveWindow, TheSplitterClosesTheOverviewWhichReopensWithItsZoom) {
  TWave* const wave = MakeWave("split.wav", 2, 200000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 420});
    ASSERT_NE(nullptr, view);
    PumpFor(60);
    ASSERT_NE(nullptr, view->GetOverview());
    view->GetOverview()->SetZoom(-64, false, true, 0, -1, false, nullptr);
    // 3200 is 50 pixels of 64 frames, so the position falls on a whole pixel. The left edge is
    // read back afterwards, and that value is what the reopened overview is compared with.
    view->GetOverview()->ScrollToSample(3200, true, true, true);
    std::int64_t const left = view->GetOverview()->GetLeftSample();
    WaveView& main = *view->GetMainView();
    int const barHeight = main.GetHScroll()->GetClientRect().Height();
    // Splitting at no more than the height of a scroll bar leaves no room for an overview, and it
    // is closed instead of being made that small.
    main.GetSplitter()->ApplySplit(barHeight);
    Pump();
    EXPECT_EQ(nullptr, view->GetOverview());
    EXPECT_FALSE(view->IsOverviewOpen());
    view->SetOverviewHeight(90);
    PumpFor(60);
    // The overview is asked for again, since closing it made the old pointer useless. Its zoom and
    // position must therefore have been kept outside the closed view.
    ASSERT_NE(nullptr, view->GetOverview());
    EXPECT_EQ(-64, view->GetOverview()->TimeZoom.Code);
    EXPECT_EQ(left, view->GetOverview()->GetLeftSample());
  });
}

TEST_F(WaveWindow, TheShadowMarksTheMainViewsRangeAndRepaintsOnlyOnChange) {
  TWave* const wave = MakeWave("shadow.wav", 2, 100000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 440});
    ASSERT_NE(nullptr, view);
    PumpFor(80);
    WaveView& main = *view->GetMainView();
    WaveView& overview = *view->GetOverview();
    ShadowBar& shadow = *overview.GetShadowBar();
    overview.SetZoom(-1024, false, true, 0, -1, false, nullptr);
    overview.ScrollToSample(0, true, true, true);
    // The main view shows everything: the shadow spans the whole bar.
    main.SetZoom(main.TimeZoom.UsableStep(0), false, true, 0, -1, false, nullptr);
    main.ScrollToSample(0, true, true, true);
    // The main view is at its coarsest step and so shows the whole wave; the overview starts at
    // frame 0 too. The shadow has to reach from edge to edge.
    TRect const whole = shadow.GetShadowRect();
    EXPECT_EQ(0, whole.left);
    EXPECT_EQ(shadow.GetClientRect().right, whole.right);
    // The overview scrolled past the main view's left edge: clamped at 0.
    main.SetZoom(-16, false, true, 0, -1, false, nullptr);
    main.ScrollToSample(1000, true, true, true);
    overview.SetZoom(-16, false, true, 0, -1, false, nullptr);
    // With both views at 16 frames a pixel the main view's edge is (1000 - 5000) / 16 = 250 pixels
    // to the left of the overview's, which must come out as 0 and not as -250.
    overview.ScrollToSample(5000, true, true, true);
    EXPECT_EQ(0, shadow.GetShadowRect().left);
    // Carries out any paint still waiting, so that the count taken next is not raised by an older
    // request.
    shadow.UpdateWindow();
    int const painted = shadow.PaintCount;
    // The shadow's rectangle has not changed, so the two updates must leave nothing invalid; the
    // UpdateWindow after them then has no paint to send.
    shadow.Update();
    shadow.Update();
    shadow.UpdateWindow();
    EXPECT_EQ(painted, shadow.PaintCount);
  });
}

TEST_F(WaveWindow, ANeverPaintedPaneFillsBackDuringAnotherPaintThenPaintsFully) {
  TWave* const wave = MakeWave("never.wav", 1, 20000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    // Declared outside the block because the pane is used again after the guard is gone.
    WavePane* pane = nullptr;
    {
      // Set before the window is opened, so that the pane's very first paint already falls into
      // the time of another one. The test above starts from a pane that has been painted.
      WavePanePaintGuard const another;
      DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 380});
      ASSERT_NE(nullptr, view);
      pane = view->GetMainView()->GetPane(0);
      pane->UpdateWindow();
      EXPECT_EQ(0, pane->PaintCount);
      EXPECT_FALSE(IsWavePaneRedrawQueueEmpty());
      // Every activation message of the frame counts, before the default
      // handling.
      std::int32_t const activations = shell.Frame->GetActivationCount();
      ::SendMessageA(shell.Frame->GetHandle(), WM_ACTIVATE, WA_INACTIVE, 0);
      ::SendMessageA(shell.Frame->GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
      // The messages are sent straight to the frame, one for leaving and one for coming back, and
      // both count although the real activation does not change.
      EXPECT_EQ(activations + 2, shell.Frame->GetActivationCount());
      // Filled with the background at once: the top row shows Back.
      EXPECT_EQ(pane->GetColors().Back, UvelleTest::ScreenPixel(pane->GetHandle(), 10, 0));
    }
    FlushWavePaneRedrawQueue();
    EXPECT_TRUE(PumpUntil([&] { return pane->PaintCount > 0; }));
  });
}

TEST_F(WaveWindow, ACaretOnAnInactiveChannelIsErasedAndNotDrawnAgain) {
  TWave* const wave = MakeWave("inactive.wav", 2, 20000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 380});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    PumpFor(60);
    // The 3 addresses both channels, one bit each; the value 1 passed to SetActiveChannels below
    // leaves the left one alone.
    wave->SetCursor(3, 50, false, true);
    view->OnViewMessage(kWvShowCursor, 0, 0);
    EXPECT_TRUE(main.GetPane(1)->IsCaretShown());
    wave->SetActiveChannels(1, true);
    // The change of channels is followed by the view message a cursor move sends. While handling
    // it the second pane must take its caret away, and the first must keep its own.
    view->OnViewMessage(kWvCursorMoved, 0, 0);
    EXPECT_FALSE(main.GetPane(1)->IsCaretShown());
    EXPECT_TRUE(main.GetPane(0)->IsCaretShown());
    // Moving the marker on the inactive pane is the second way its caret could come back; it must
    // stay hidden.
    main.GetPane(1)->MoveMarker(0, 80, -1, nullptr, false);
    EXPECT_FALSE(main.GetPane(1)->IsCaretShown());
    // The pane's caret-width and marker commands change the view's style.
    ::SendMessageA(main.GetPane(0)->GetHandle(), WM_COMMAND, 572, 0);
    EXPECT_EQ(3, main.GetStyle().WCaret);
    // Set to another value first, so that the 1 expected after the command can only come from the
    // command.
    main.GetStyle().Markers = 2;
    ::SendMessageA(main.GetPane(0)->GetHandle(), WM_COMMAND, 603, 0);
    EXPECT_EQ(1, main.GetStyle().Markers);
  });
}

TEST_F(WaveWindow, ANewLengthInAWindowWithoutWidthTakesTheLimitOfATwoPixelWindow) {
  TWave* const wave = MakeWave("narrow.wav", 2, 200000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 380});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    PumpFor(60);
    ::MoveWindow(main.GetHandle(), 0, 0, 1, 200, TRUE);
    // Both channels grow by the same amount, from 200000 to 300000 frames; the views learn of it
    // from the notice that follows.
    wave->GetChannel(0).AppendSilence(100000);
    wave->GetChannel(1).AppendSilence(100000);
    wave->NotifyAllViews();
    // 300000 / -(2 / 2): the first step not below -300000 lies above it, so
    // the list starts one step earlier.
    EXPECT_EQ(-524288, main.TimeZoom.UsableStep(0));
  });
}

TEST_F(WaveWindow, CtrlShiftWheelStepsTheLevelZoom) {
  TWave* const wave = MakeWave("levelwheel.wav", 2, 20000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 380});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    PumpFor(60);
    main.SetLevelZoom(0, true, -1);
    ResetWheelRemainder();
    // The message goes straight to the MDI child with the keys in its low word and the distance in
    // the high word, so no key has to be really held down and the pointer's place does not matter.
    HWND const child = view->GetParentO()->GetHandle();
    ::SendMessageA(child, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL | MK_SHIFT, 120), 0);
    EXPECT_EQ(1, main.LevelZoom.Index);
    EXPECT_EQ(2, main.LevelZoom.Magnitude);
    ::SendMessageA(child, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL | MK_SHIFT, -120), 0);
    ::SendMessageA(child, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL | MK_SHIFT, -120), 0);
    // Two notches down from step 1: the first reaches 0, the second must stay there instead of
    // going below the list.
    EXPECT_EQ(0, main.LevelZoom.Index);
  });
}

TEST_F(WaveWindow, TheNoticeOfMissingPeaksIsCentred) {
  TWave* const wave = MakeWave("nopeaks.wav", 1, 40000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    // A file that may not build its peak file: columns of 128 frames or more
    // have nothing to draw.
    wave->GetAudioFile(0)->WantsPeaks = 0;
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 380});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    WavePane& pane = *main.GetPane(0);
    PumpFor(60);
    main.SetZoom(-256, false, true, 0, -1, false, nullptr);
    // Drawing the picture makes the pane fetch its columns; the status checked next is the one
    // that this drawing left behind.
    TPanePicture const picture(pane);
    EXPECT_EQ(PeakCacheFailed, pane.LastFetchStatus);
    // The text stands on an opaque black cell, the only black of the pane.
    int left = picture.Width;
    int right = -1;
    for (int x = 0; x < picture.Width; ++x)
      if (picture.CountInColumn(x, RGB(0, 0, 0)) > 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    ASSERT_GE(right, left);
    // Compares the free columns on both sides. An odd remainder cannot be split evenly: text from
    // 250 to 348 in a pane of 600 leaves 250 on the left and 251 on the right, which is accepted.
    EXPECT_LE(std::abs(left - (picture.Width - 1 - right)), 1);
  });
}

// --- The peak cache, without windows ------------------------------------------------

class PeakCache : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    // The screen-width kind, as the views make it.
    InitPixelPeakCache(Cache, -1);
  }
  void TearDown() override {
    // The cache is freed before the base class takes the test's waves down; each test here has
    // filled it from one of them.
    FreePixelPeakCache(Cache);
    TWaveTest::TearDown();
  }
  // One of the two numbers is 0 in each use: 8 and 0 mean eight samples in a pixel, 0 and 4 mean
  // four pixels for a sample.
  static TWaveZoom Zoom(std::int64_t samplesPerPixel, int pixelsPerSample) {
    TWaveZoom zoom;
    zoom.Set(samplesPerPixel, pixelsPerSample);
    return zoom;
  }
  PixelPeakCache Cache;
};

// Distinct values whose magnitude peaks inside each group of eight.
std::int32_t Signed(long frame, int channel) {
  // 37 and 2001 have no common factor, so 2001 frames in a row give each value from -1000 to 1000
  // once. The right channel is the left one negated, so its expected values need no second search.
  int const v = static_cast<int>((frame * 37) % 2001) - 1000;
  return (channel == 0 ? v : -v) * 256;
}

TEST_F(PeakCache, ColumnsHoldTheLoudestSampleOrMaximumAndMinimumOrRepeatedSamples) {
  TWave* const wave = OpenWave("peaks.wav", 2, 1000, &Signed);
  ASSERT_NE(nullptr, wave);
  TPeakEntry* left = nullptr;
  TPeakEntry* right = nullptr;
  // Eight samples per pixel: the sample of largest magnitude, alone.
  ASSERT_EQ(PeakCacheComplete, Cache.Fill(*wave, true, Zoom(8, 0), 0, 799, &left, &right));
  for (int c = 0; c < 100; ++c) {
    // Recomputes the column from the sample function. The magnitudes are compared but the signed
    // value is kept, so a column's entry may be negative; the right channel's is then its
    // opposite.
    int best = 0;
    for (int i = 0; i < 8; ++i) {
      int const v = Signed(c * 8 + i, 0) / 256;
      if (std::abs(v) > std::abs(best))
        best = v;
    }
    ASSERT_EQ(best, PeakMaximum(left[c])) << c;
    ASSERT_EQ(0, PeakMinimum(left[c])) << c;
    ASSERT_EQ(-best, PeakMaximum(right[c])) << c;
  }
  // Nine: maximum and minimum.
  ASSERT_EQ(PeakCacheComplete, Cache.Fill(*wave, true, Zoom(9, 0), 0, 899, &left, &right));
  for (int c = 0; c < 100; ++c) {
    // Both start at 0 and take only values of their own sign, so a column without a positive
    // sample has the maximum 0.
    int high = 0;
    int low = 0;
    for (int i = 0; i < 9; ++i) {
      int const v = Signed(c * 9 + i, 0) / 256;
      high = v > 0 ? std::max(high, v) : high;
      low = v <= 0 ? std::min(low, v) : low;
    }
    ASSERT_EQ(high, PeakMaximum(left[c])) << c;
    ASSERT_EQ(low, PeakMinimum(left[c])) << c;
  }
  // Four pixels per sample: each value in four entries.
  ASSERT_EQ(PeakCacheComplete, Cache.Fill(*wave, false, Zoom(0, 4), 10, 19, &left, &right));
  // Ten samples from frame 10 on, four entries each, make 40. Entry 5 belongs to the second of
  // them: 10 + 5 / 4 = 11.
  for (int c = 0; c < 40; ++c)
    ASSERT_EQ(Signed(10 + c / 4, 0) / 256, PeakMaximum(left[c])) << c;
  // Without both channels the second array is not written.
  std::fill(Cache.SecondEntries, Cache.SecondEntries + Cache.Capacity, 0xDEADBEEFu);
  ASSERT_EQ(PeakCacheComplete, Cache.Fill(*wave, false, Zoom(3, 0), 0, 299, &left, &right));
  // The array was filled with a marker value first. Frames 0 to 299 at three a pixel make 100
  // columns, so entries 0 and 50 would both have been overwritten had the second channel been
  // stored.
  EXPECT_EQ(0xDEADBEEFu, Cache.SecondEntries[0]);
  EXPECT_EQ(0xDEADBEEFu, Cache.SecondEntries[50]);
  // Columns past the end are 0 in both halves.
  ASSERT_EQ(PeakCacheComplete, Cache.Fill(*wave, true, Zoom(10, 0), 900, 1199, &left, &right));
  EXPECT_NE(0u, left[0]);
  // The wave ends at frame 1000, which is ten columns of ten frames after 900. Columns 10 to 29
  // lie wholly past the end, and their entries must be set to 0, not left with values from an
  // earlier fill.
  for (int c = 10; c < 30; ++c) {
    EXPECT_EQ(0u, left[c]) << c;
    EXPECT_EQ(0u, right[c]) << c;
  }
}

TEST_F(PeakCache, ScrollingRightReadsOnlyTheNewColumnsAndSmallFilesNeverUseThePeakTable) {
  TWave* const wave = OpenWave("peakscroll.wav", 1, 12000, &Signed);
  ASSERT_NE(nullptr, wave);
  TPeakEntry* left = nullptr;
  ASSERT_EQ(PeakCacheComplete, Cache.Fill(*wave, false, Zoom(500, 0), 0, 9999, &left, nullptr));
  EXPECT_EQ(0, Cache.PeakBytesRead);
  // Twenty columns of 500 frames are 10000 samples, and the count of peak bytes stays at 0: they
  // were all read as samples although the columns are wide.
  EXPECT_GE(Cache.SamplesRead, 10000);
  long long const before = Cache.SamplesRead;
  ASSERT_EQ(PeakCacheComplete, Cache.Fill(*wave, false, Zoom(500, 0), 1500, 11499, &left, nullptr));
  // The new range starts three columns further right. Seventeen columns are kept and moved, and
  // only frames 10000 to 11499 are read.
  EXPECT_EQ(1500, Cache.SamplesRead - before);
  // The reused columns equal a fresh computation.
  PixelPeakCache fresh;
  // A second cache with nothing in it to reuse computes the same twenty columns from the samples,
  // which shows whether the moved ones landed in the right places. It is local to the test, so the
  // test frees it itself.
  InitPixelPeakCache(fresh, 0);
  TPeakEntry* other = nullptr;
  ASSERT_EQ(PeakCacheComplete,
            fresh.Fill(*wave, false, Zoom(500, 0), 1500, 11499, &other, nullptr));
  for (int c = 0; c < 20; ++c)
    EXPECT_EQ(other[c], left[c]) << c;
  FreePixelPeakCache(fresh);
}

// The columns of a sox-made file at the zooms where the views read samples,
// written beside a copy of the file for peak-check.sh, which computes them
// again from the samples outside Wine.
TEST_F(PeakCache, ColumnsOfASoxFileForTheOutsideCheck) {
  char const* dir = std::getenv("CARVOSSA_AUDIO_PEER_DIR");
  if (dir == nullptr)
    GTEST_SKIP() << "no peer folder (the ctest run sets CARVOSSA_AUDIO_PEER_DIR)";
  // Wine shows the root of the Unix file system as drive Z:, so the folder given as a Unix path is
  // reached by putting the drive in front.
  std::string const folder = std::string("Z:") + dir;
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string const source = SourceTreePath("program/audio/views/tests/data/tones-and-noise.wav");
  std::string const copy = Path("tones-and-noise.wav");
  // The wave is opened from a copy in the test's own folder, so that the source tree's file is not
  // the one in use.
  ASSERT_TRUE(CopyFileA(source.c_str(), copy.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(source.c_str(), (folder + "/peaks-tones-and-noise.wav").c_str(), FALSE));
  TAudioFile* const file =
      FindOrOpenAudioFile(Name(copy), -1, nullptr, true, nullptr, false, nullptr);
  ASSERT_NE(nullptr, file);
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  Waves.push_back(wave);
  // The ranges in the table below end at 22049, the last frame of a file of this length.
  ASSERT_EQ(22050, wave->GetLength());
  struct {
    std::int64_t SamplesPerPixel;
    int PixelsPerSample;
    // The last frame to draw, inclusive. The zoom of four pixels a sample stops at 999, which
    // already makes 4000 entries.
    int Last;
  } const zooms[] = {{8, 0, 22049}, {9, 0, 22049}, {100, 0, 22049}, {0, 4, 999}};
  std::ofstream manifest((folder + "/manifest-peaks.txt").c_str(), std::ios::binary);
  for (auto const& z : zooms) {
    TPeakEntry* left = nullptr;
    TPeakEntry* right = nullptr;
    ASSERT_EQ(PeakCacheComplete, Cache.Fill(*wave, true, Zoom(z.SamplesPerPixel, z.PixelsPerSample),
                                            0, z.Last, &left, &right));
    EXPECT_EQ(0, Cache.PeakBytesRead);
    std::string const name = "peaks-" + std::to_string(z.SamplesPerPixel) + "-" +
                             std::to_string(z.PixelsPerSample) + ".txt";
    // Opened as binary so that each line ends in a bare line feed, which is what a script outside
    // expects, and not in the pair that Windows text mode writes.
    std::ofstream out((folder + "/" + name).c_str(), std::ios::binary);
    for (int c = 0; c <= Cache.Count; ++c)
      out << PeakMaximum(left[c]) << ' ' << PeakMinimum(left[c]) << ' ' << PeakMaximum(right[c])
          << ' ' << PeakMinimum(right[c]) << '\n';
    // One line for each file, such as "peaks-8-0.txt 8 0 22049": its name, both zoom numbers and
    // the last frame, all that is needed to compute the columns again.
    manifest << name << ' ' << z.SamplesPerPixel << ' ' << z.PixelsPerSample << ' ' << z.Last
             << '\n';
  }
}

// The colour of one pixel of a window's own drawing into a bitmap.
class TRenderedPicture {
public:
  // Makes an empty picture for the rulers and scales, which draw themselves through Dc afterwards.
  // Its pixels mean nothing until then. TPanePicture, in contrast, draws its pane while it is
  // being made.
  TRenderedPicture(int width, int height) : Width(width), Height(height) {
    HDC const screen = ::GetDC(nullptr);
    Dc = ::CreateCompatibleDC(screen);
    Bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    Old = ::SelectObject(Dc, Bitmap);
  }
  ~TRenderedPicture() {
    ::SelectObject(Dc, Old);
    ::DeleteObject(Bitmap);
    ::DeleteDC(Dc);
  }
  // A copy would own the same bitmap and DC, and both would be deleted twice.
  TRenderedPicture(TRenderedPicture const&) = delete;
  TRenderedPicture& operator=(TRenderedPicture const&) = delete;
  COLORREF At(int x, int y) const { return ::GetPixel(Dc, x, y); }
  int CountInColumn(int x, COLORREF color) const {
    int n = 0;
    for (int y = 0; y < Height; ++y)
      n += At(x, y) == color;
    return n;
  }
  // Counts along a row, for the ticks that lie flat in a level scale and for those that meet the
  // lower edge of the time ruler.
  int CountInRow(int y, COLORREF color) const {
    int n = 0;
    for (int x = 0; x < Width; ++x)
      n += At(x, y) == color;
    return n;
  }
  HDC Dc;
  int Width;
  int Height;

private:
  HBITMAP Bitmap;
  HGDIOBJ Old;
};

TEST_F(WaveWindow, TheTimeRulerTicksEveryLabelAndKeepsItsOffsetWhenHidden) {
  TWave* const wave = MakeWave("ruler.wav", 1, 44100, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 420});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    PumpFor(60);
    main.SetZoom(1, false, true, 0, -1, false, nullptr);
    main.ScrollToSample(0, true, true, true);
    WavePane& pane = *main.GetPane(0);
    RECT const paneBefore = WindowRectInDesktop(pane.GetHandle(), ::GetDesktopWindow());
    ::SendMessageA(main.GetHandle(), WM_COMMAND, kCmToggleTimeRuler, 0);
    PumpFor(30);
    TimeScale* const ruler = main.GetTimeRuler();
    ASSERT_NE(nullptr, ruler);
    EXPECT_EQ(1, main.GetStyle().ShowTimeScale);
    int rulers = 0;
    // The counter travels through the untyped pointer, as the callback captures nothing.
    view->ForEachTimeScale([](TWindow&, void* data) { ++*static_cast<int*>(data); }, &rulers);
    EXPECT_EQ(1, rulers);
    RECT const rulerRect = WindowRectInDesktop(ruler->GetHandle(), ::GetDesktopWindow());
    RECT const paneAfter = WindowRectInDesktop(pane.GetHandle(), ::GetDesktopWindow());
    EXPECT_EQ(ruler->GetPreferredHeight(), rulerRect.bottom - rulerRect.top);
    EXPECT_EQ(rulerRect.bottom, paneAfter.top);
    // The ruler takes its height from the pane: the pane's top moves down by exactly that much,
    // and hiding the ruler later must bring it back.
    EXPECT_EQ(paneBefore.top + ruler->GetPreferredHeight(), paneAfter.top);

    // Style 1 (flat) on the pane's background; tick colour black by default.
    TimeScaleStyle& style = ruler->GetStyle();
    style.Style = 1;
    style.Unit = kTimeUnitSamples;
    // A colour that neither the labels nor the background use, so that counting it finds ticks and
    // nothing else.
    style.TickColor = RGB(0, 0, 128);
    TRect const client = ruler->GetClientRect();
    {
      TRenderedPicture picture(client.Width(), client.Height());
      ruler->Render(picture.Dc, client, client);
      COLORREF const back = pane.GetColors().Back;
      EXPECT_EQ(back, picture.At(client.Width() - 2, 0));
      // At one sample a pixel the labelled ticks stand one interval apart
      // and run the whole height; the minor ones a fifth of it.
      int tall = 0;
      std::vector<int> columns;
      // Collects the columns filled from top to bottom but for two pixels at most; the shorter
      // ticks are too low to pass.
      for (int x = 0; x < client.Width(); ++x)
        if (picture.CountInColumn(x, RGB(0, 0, 128)) >= client.Height() - 2)
          columns.push_back(x), ++tall;
      ASSERT_GE(columns.size(), 2u);
      int const step = columns[1] - columns[0];
      // An interval must be at least as wide as a label, or neighbouring labels would run into
      // each other. The loop after it checks that the intervals are all the same.
      EXPECT_GE(step, ruler->GetLabelSize().cx);
      for (std::size_t i = 1; i < columns.size(); ++i)
        EXPECT_EQ(step, columns[i] - columns[i - 1]);
      // On the lowest row short and tall ticks are both met. More than ten pixels for each full
      // interval means that the space between two labels is divided further: with three tall ticks
      // there must be over 20.
      EXPECT_GT(picture.CountInRow(client.Height() - 1, RGB(0, 0, 128)), 10 * (tall - 1));
    }
    {
      // The raised look: button face above a shadow line at the bottom.
      style.Style = 0;
      TRenderedPicture picture(client.Width(), client.Height());
      ruler->Render(picture.Dc, client, client);
      EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), picture.At(client.Width() - 2, 0));
    }
    // Set just before the ruler is hidden, to a value it would not have by itself. Hiding removes
    // the ruler, so ruler and style are not used after this; the test asks the view for the new
    // one and finds offset and unit kept.
    ruler->SetOffset(1234);
    ::SendMessageA(main.GetHandle(), WM_COMMAND, kCmToggleTimeRuler, 0);
    EXPECT_EQ(nullptr, main.GetTimeRuler());
    EXPECT_EQ(0, main.GetStyle().ShowTimeScale);
    EXPECT_EQ(paneBefore.top, WindowRectInDesktop(pane.GetHandle(), ::GetDesktopWindow()).top);
    main.ShowTimeRuler(true);
    ASSERT_NE(nullptr, main.GetTimeRuler());
    EXPECT_EQ(1234, main.GetTimeRuler()->GetOffset());
    EXPECT_EQ(kTimeUnitSamples, main.GetTimeRuler()->GetStyle().Unit);
  });
}

TEST_F(WaveWindow, LevelScalesStandLeftOfEachPaneWithTicksAtTheirLevels) {
  TWave* const wave = MakeWave("scales.wav", 2, 4000, &SineAndRamp);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 420});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    PumpFor(60);
    main.SetLevelZoom(0, true, -1);
    ::SendMessageA(main.GetHandle(), WM_COMMAND, kCmToggleLevelScales, 0);
    PumpFor(30);
    for (int channel = 0; channel < 2; ++channel) {
      LevelScale* const scale = main.GetLevelScale(channel);
      ASSERT_NE(nullptr, scale);
      WavePane& pane = *main.GetPane(channel);
      RECT const s = WindowRectInDesktop(scale->GetHandle(), ::GetDesktopWindow());
      RECT const p = WindowRectInDesktop(pane.GetHandle(), ::GetDesktopWindow());
      // Scale and pane stand edge to edge and share top and bottom, so a level has the same row in
      // both. The tick check below relies on that.
      EXPECT_EQ(s.right, p.left);
      EXPECT_EQ(s.top, p.top);
      EXPECT_EQ(s.bottom, p.bottom);
      EXPECT_EQ(scale->GetPreferredWidth(), s.right - s.left);
    }
    LevelScale& scale = *main.GetLevelScale(0);
    scale.GetStyle().TickColor = RGB(0, 128, 0);
    TRect const client = scale.GetClientRect();
    TRenderedPicture picture(client.Width(), client.Height());
    scale.Render(picture.Dc, client);
    // The tick of level 0 in the middle of the pane, 6 pixels long.
    WavePane& pane = *main.GetPane(0);
    // The row of level 0, from the pane's margin and height and not from the scale's: half of what
    // is left between the two margins.
    int const middle =
        pane.GetMargin() + (pane.GetClientRect().Height() - 2 * pane.GetMargin()) / 2;
    int ticks = 0;
    // Looks at three rows and takes the fullest, so that rounding the middle up or down by one row
    // does not matter.
    for (int y = middle - 1; y <= middle + 1; ++y)
      ticks = std::max(ticks, picture.CountInRow(y, RGB(0, 128, 0)));
    EXPECT_EQ(6, ticks);
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), picture.At(1, middle + client.Height() / 8));
    ::SendMessageA(main.GetHandle(), WM_COMMAND, kCmToggleLevelScales, 0);
    EXPECT_EQ(nullptr, main.GetLevelScale(0));
    EXPECT_EQ(nullptr, main.GetLevelScale(1));
  });
}

// The clock is a plain function with a plain variable behind it, because WaveView::StatusClock is
// a function pointer and cannot carry any state.
unsigned long g_statusTicks = 0;
unsigned long StatusTicks() {
  return g_statusTicks;
}
// The status position's rate limit on the test's own clock while it lives.
struct KeptStatusClock {
  // The initialiser saves the old clock before the body puts the test's in its place; the
  // destructor gives it back however the block is left.
  KeptStatusClock() : Kept(WaveView::StatusClock) { WaveView::StatusClock = &StatusTicks; }
  ~KeptStatusClock() { WaveView::StatusClock = Kept; }
  KeptStatusClock(KeptStatusClock const&) = delete;
  KeptStatusClock& operator=(KeptStatusClock const&) = delete;
  unsigned long (*Kept)();
};

TEST_F(WaveWindow, StatusTextsFollowTheRulerAndTheLevelScaleWhenTheSettingsSaySo) {
  TWave* const wave = MakeWave("status.wav", 1, 44100, &SineAndRamp);
  // These settings are shared by the whole program, so their values are kept and put back after
  // InWindow. That place is also reached when an ASSERT ends the body early.
  int const keptLevelUnit = LevelScale::DialUnitSetting();
  int const keptTimeUnit = TimeDisplay().DialUnit;
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 420});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    PumpFor(30);
    main.ShowTimeRuler(false);
    main.ShowLevelScales(false);
    wave->SetLevelMark(16384, false);
    LevelScale::DialUnitSetting() = kLevelUnitFollow;
    // Following means taking the level scale's unit. With no scale shown there is nothing to
    // follow, and the answer is decibels; once a scale is there its unit counts, in the text as
    // well.
    EXPECT_EQ(kLevelUnitDecibels, main.GetLevelDialUnit());
    EXPECT_STREQ(FormatLevel(16384, kLevelUnitDecibels).c_str(), main.GetLevelText().c_str());
    main.ShowLevelScales(true);
    main.GetLevelScale(0)->GetStyle().Unit = kLevelUnitPercent;
    EXPECT_EQ(kLevelUnitPercent, main.GetLevelDialUnit());
    EXPECT_STREQ(FormatLevelAsPercent(16384).c_str(), main.GetLevelText().c_str());
    // A number that is no known unit gives an empty text and not a text in some other unit.
    EXPECT_STREQ("", FormatLevel(16384, 7).c_str());

    TimeDisplay().DialUnit = kTimeUnitFollowRuler;
    // The time side works the same way: without a ruler the unit is time, with one it is the
    // ruler's.
    EXPECT_EQ(kTimeUnitTime, main.GetTimeDialUnit());
    main.ShowTimeRuler(true);
    main.GetTimeRuler()->GetStyle().Unit = kTimeUnitSamples;
    EXPECT_EQ(kTimeUnitSamples, main.GetTimeDialUnit());
    EXPECT_STREQ("1234", main.GetPositionText(1234).c_str());
    // Two rate-limited updates 50 ms apart: only the first is shown.
    if (TextGadget* const position = GetWaveStatusGadget(0)) {
      // Ten intervals ahead of the real clock, so that the first limited update passes whatever
      // the time of the last one shown. From here on time moves only when the test adds to the
      // variable.
      g_statusTicks = ::GetTickCount() + 10 * WaveView::kStatusPositionInterval;
      KeptStatusClock const keptClock;
      main.ShowPositionInStatusBar(1000, true);
      EXPECT_STREQ("> 1000", position->GetText());
      g_statusTicks += 50;
      main.ShowPositionInStatusBar(2000, true);
      EXPECT_STREQ("> 1000", position->GetText());
      // The last argument false asks for no limit, so the text changes although the clock has not
      // moved.
      main.ShowPositionInStatusBar(3000, false);
      EXPECT_STREQ("> 3000", position->GetText());
    }
    main.GetTimeRuler()->GetStyle().Unit = kTimeUnitBytes;
    // Bytes on the ruler are not taken over by the status text, which goes back to time. With a
    // fixed unit set, as next, the ruler is not asked at all.
    EXPECT_EQ(kTimeUnitTime, main.GetTimeDialUnit());
    TimeDisplay().DialUnit = kTimeUnitSamples;
    EXPECT_EQ(kTimeUnitSamples, main.GetTimeDialUnit());
  });
  LevelScale::DialUnitSetting() = keptLevelUnit;
  TimeDisplay().DialUnit = keptTimeUnit;
}

// What a person reads in a status pane: the whole text, and nothing of an
// earlier, longer one beside it (the zoom pane once showed "x 1: 512" with
// a dot after it, the end of the "x 1: 1024" before).
void ExpectWholeText(TextGadget& pane, char const* what) {
  SCOPED_TRACE(what);
  TGadgetWindow* const bar = pane.GetGadgetWindow();
  ASSERT_NE(nullptr, bar);
  HWND const window = bar->GetHandle();
  ::UpdateWindow(window);
  // A missing text is treated as an empty one; its width is 0, and then the area as a whole has to
  // be background.
  std::string const text = pane.GetText() != nullptr ? pane.GetText() : "";
  HDC const dc = ::GetDC(window);
  // The width depends on the font, so the bar's own font is selected for the measuring, and the
  // old one is put back before the DC is released.
  HGDIOBJ const old = ::SelectObject(dc, bar->GetFont().GetGdiHandle());
  SIZE extent{};
  ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  TRect inner;
  pane.GetInnerRect(inner);
  ASSERT_LE(extent.cx, inner.Width()) << "cut: " << text;
  TRect const& bounds = pane.GetBounds();
  // Where a centred text begins. The inner rectangle is relative to the pane, hence the two lefts:
  // with the pane at 200, an inner area from 2 to 82 and a text 50 wide, it is 200 + 2 + 15 = 217,
  // and the text ends at 267.
  int const textLeft = bounds.left + inner.left + (inner.Width() - extent.cx) / 2;
  int const textRight = textLeft + extent.cx;
  int stray = 0;
  for (int y = bounds.top + inner.top; y < bounds.top + inner.bottom; ++y)
    for (int x = bounds.left + 2; x < bounds.right - 2; ++x)
      if ((x < textLeft - 1 || x > textRight) &&
          UvelleTest::ScreenPixel(window, x, y) != pane.BackRGB)
        ++stray;
  EXPECT_EQ(0, stray) << "pixels beside \"" << text << "\"";
}

bool EndsWith(std::string const& text, char const* end) {
  // The length is compared first: with a text shorter than the ending the unsigned subtraction
  // would wrap round to a huge position.
  std::size_t const n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// The status panes as a person works: a click in the pane, zoom steps with
// Ctrl and the wheel both ways; every pane shows its whole text with its
// unit.
TEST_F(WaveWindow, TheStatusPanesShowWholeTextsWithTheirUnitsWhileZoomingAndClicking) {
  // 441000 frames at 44100 a second are ten seconds, the "10s" expected in the length pane.
  TWave* const wave = MakeWave("panes.wav", 2, 441000, &SineAndRamp);
  int const keptLevelUnit = LevelScale::DialUnitSetting();
  int const keptTimeUnit = TimeDisplay().DialUnit;
  LevelScale::DialUnitSetting() = kLevelUnitDecibels;
  TimeDisplay().DialUnit = kTimeUnitTime;
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 420});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    ASSERT_NE(nullptr, GetWaveStatusGadget(0));
    main.SetZoom(-1024, false, true, 0, -1, false, nullptr);
    PumpFor(60);
    HWND const pane = main.GetPane(0)->GetHandle();
    RECT client{};
    ::GetClientRect(pane, &client);
    // The client point is turned into screen coordinates before it is used, because the pointer is
    // moved on the screen.
    POINT at{client.right * 3 / 4, client.bottom / 2};
    ::ClientToScreen(pane, &at);
    ::SetForegroundWindow(shell.Frame->GetHandle());
    UvelleTest::MoveMouseTo(at);
    // Pressed and released at one place, with no movement between: a click, which sets the cursor,
    // and not a selection.
    UvelleTest::LeftButton(true);
    UvelleTest::LeftButton(false);
    PumpFor(150);
    wave->SetLevelMark(16384, true);
    view->UpdateStatusBar();
    PumpFor(30);
    std::string const position = GetWaveStatusGadget(0)->GetText();
    EXPECT_TRUE(EndsWith(position, "ms") || EndsWith(position, "s")) << position;
    EXPECT_STREQ("10s", GetWaveStatusGadget(1)->GetText());
    EXPECT_TRUE(EndsWith(GetWaveStatusGadget(2)->GetText(), " dB"))
        << GetWaveStatusGadget(2)->GetText();
    char const* const names[] = {"position", "length", "level", "zoom", "format", "rate"};
    for (int i = 0; i < 6; ++i)
      ExpectWholeText(*GetWaveStatusGadget(i), names[i]);
    auto wheel = [](int delta) {
      UvelleTest::SendKey(VK_CONTROL, true);
      INPUT input{};
      input.type = INPUT_MOUSE;
      input.mi.dwFlags = MOUSEEVENTF_WHEEL;
      input.mi.mouseData = static_cast<DWORD>(delta);
      ::SendInput(1, &input, sizeof input);
      UvelleTest::SendKey(VK_CONTROL, false);
      PumpFor(120);
    };
    ResetWheelRemainder();
    // Three steps finer and three back, so the zoom text gets both shorter and longer; what an
    // earlier, longer text left behind shows up after the shorter ones.
    for (int delta : {120, 120, 120, -120, -120, -120}) {
      // A copy of the text, since the gadget's own changes with the zoom step that is being waited
      // for.
      std::string const before = GetWaveStatusGadget(3)->GetText();
      wheel(delta);
      EXPECT_TRUE(PumpUntil([&] { return before != GetWaveStatusGadget(3)->GetText(); }))
          << "Ctrl and the wheel left the zoom at " << before;
      ExpectWholeText(*GetWaveStatusGadget(3), "zoom");
      ExpectWholeText(*GetWaveStatusGadget(0), "position");
    }
  });
  LevelScale::DialUnitSetting() = keptLevelUnit;
  TimeDisplay().DialUnit = keptTimeUnit;
}

TEST(WaveViewGeometry, TheRulerTopsThePanesAndTheScalesStandAtTheirLeft) {
  TWaveViewLayoutInput in;
  in.Width = 500;
  in.Height = 300;
  in.TwoPanes = true;
  in.TimeRulerHeight = 25;
  in.LevelScaleWidth = 40;
  TWaveViewGeometry const g = ComputeWaveViewGeometry(in);
  // The ruler ends 16 pixels before the view's right edge, at 500 - 16 = 484, where the right
  // column begins.
  EXPECT_EQ(TRect(0, 0, 484, 25), g.TimeRuler);
  EXPECT_EQ(25, g.Panes[0].top);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(40, g.Panes[i].left);
    // A scale fills the 40 pixels that its pane gives up on the left and has the same top and
    // bottom.
    EXPECT_EQ(TRect(0, g.Panes[i].top, 40, g.Panes[i].bottom), g.LevelScales[i]);
  }
  // The separator starts at the very left and so runs below the scale too, not just between the
  // panes.
  EXPECT_EQ(0, g.Separator.left);
}

TEST(WaveViewGeometry, AMonoViewHasOnePaneFillingTheAreaAndTheOverviewNoRightColumnParts) {
  TWaveViewLayoutInput in;
  in.Width = 500;
  in.Height = 300;
  TWaveViewGeometry const mono = ComputeWaveViewGeometry(in);
  EXPECT_EQ(0, mono.Panes[0].top);
  EXPECT_EQ(300 - 16, mono.Panes[0].bottom);
  EXPECT_TRUE(mono.Separator.IsEmpty());
  // The same input is carried on and added to, so the overview further down is still one with two
  // panes, in a view of 500 by 300.
  in.TwoPanes = true;
  in.DoubleHasOverview = true;
  TWaveViewGeometry const stereo = ComputeWaveViewGeometry(in);
  EXPECT_EQ(8, stereo.Panes[0].top);
  // The separator fills the space between the panes exactly, touching the upper one's bottom and
  // the lower one's top.
  EXPECT_EQ(stereo.Separator.top, stereo.Panes[0].bottom);
  EXPECT_EQ(stereo.Separator.bottom, stereo.Panes[1].top);
  in.Overview = true;
  in.HasShadow = true;
  in.ShadowAtBottom = 1;
  TWaveViewGeometry const overview = ComputeWaveViewGeometry(in);
  EXPECT_EQ(0, overview.LevelSlider.top);
  EXPECT_EQ(300, overview.LevelSlider.bottom);
  // From top to bottom come the panes, the shadow bar and the scroll bar, each starting where the
  // one before it ends.
  EXPECT_EQ(overview.HScroll.top, overview.Shadow.bottom);
  EXPECT_EQ(overview.Shadow.top, overview.Panes[1].bottom);
}

TEST(ZoomStepperRecord, MinusOneBecomesMinusTwoAndUsableStepsFollowTheLimit) {
  ZoomStepper zoom(kTimeZoomSteps);
  zoom.SetCode(-1);
  EXPECT_EQ(-2, zoom.Code);
  EXPECT_EQ(2.0, zoom.Zoom);
  // The limit need not be a step of the list. The list starts at the first step that shows at
  // least that many frames a pixel: 2048 is too few for 3445, 4096 is enough. A limit that is
  // itself a step, as next, is used as it is.
  zoom.SetUsableFrom(-3445);
  EXPECT_EQ(-4096, zoom.UsableStep(0));
  zoom.SetUsableFrom(-4096);
  EXPECT_EQ(-4096, zoom.UsableStep(0));
  // A factor counts frames a pixel, a code is negative for several frames a pixel and positive for
  // several pixels a frame. 8.5 is cut to -8, 0.25 becomes 4, and the code 2 gives 0.5 on the way
  // back.
  EXPECT_EQ(1, FactorToZoomCode(1.0));
  EXPECT_EQ(-8, FactorToZoomCode(8.5));
  EXPECT_EQ(4, FactorToZoomCode(0.25));
  EXPECT_EQ(0.5, ZoomCodeToFactor(2));
}

} // namespace
