// The waveform with envelopes drawn into a bitmap of our own and read back
// pixel by pixel: where the wave, the part past the end, the ruler band and
// the handles land.
#include "program/audio/views/WaveformWithEnvelopes.h"

#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/views/PixelPeakCache.h"
#include "program/audio/views/TimeRuler.h"
#include "program/audio/views/WaveDrawColors.h"
#include "program/audio/views/WaveDrawLayout.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using namespace AudioTest;

constexpr int kWidth = 200;
constexpr int kHeight = 120;
COLORREF const kWhite = RGB(255, 255, 255);

// A screen-compatible bitmap to draw into and read back.
struct TCanvas {
  TCanvas() {
    // The bitmap is made from the screen's DC, not from Dc: a new memory DC holds a one-pixel
    // monochrome bitmap, and a bitmap compatible with that would lose the colours the tests
    // compare.
    HDC const screen = ::GetDC(nullptr);
    Dc = ::CreateCompatibleDC(screen);
    Bitmap = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
    ::ReleaseDC(nullptr, screen);
    // Old is kept because a bitmap cannot be deleted while it is selected; the destructor selects
    // Old back first, then deletes the bitmap and the DC.
    Old = ::SelectObject(Dc, Bitmap);
    // A new bitmap's contents are not defined, so it is filled with white; a pixel that is not
    // white afterwards was drawn by the code under test.
    RECT const all{0, 0, kWidth, kHeight};
    ::FillRect(Dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  ~TCanvas() {
    ::SelectObject(Dc, Old);
    ::DeleteObject(Bitmap);
    ::DeleteDC(Dc);
  }
  COLORREF At(int x, int y) const { return ::GetPixel(Dc, x, y); }
  HDC Dc;
  HBITMAP Bitmap;
  HGDIOBJ Old;
};

// One lane: level 2.0 at row 17, 1.0 (the axis) at 67, 0.0 at 117.
WaveDrawLayout OneLane(int innerWidth) {
  // The lane has 50 rows for each 1.0 of level, so HalfUp is 67 - 25 = 42 and HalfDown is 67 + 25
  // = 92. The inner rectangle starts at row 16, which leaves rows 0 to 15 for the ruler band.
  WaveDrawLayout layout;
  layout.Outer = TRect(0, 0, kWidth, kHeight);
  layout.Inner = TRect(0, 16, innerWidth, kHeight);
  layout.TopHeight = 16;
  layout.Channels[0].Top = 17;
  layout.Channels[0].HalfUp = 42;
  layout.Channels[0].Axis = 67;
  layout.Channels[0].HalfDown = 92;
  layout.Channels[0].Bottom = 117;
  return layout;
}

// Half of full scale everywhere.
std::int32_t Half(long, int) {
  return 16384 * 256;
}

class WaveformWithEnvelopes : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    // The wave is 100 samples long and the canvas 200 pixels wide, so at the zoom set below half
    // of the canvas lies past the end.
    Wave = OpenWave("drawn.wav", 1, 100, &Half);
    ASSERT_NE(nullptr, Wave);
    InitWaveDrawColors(Colors);
    InitPixelPeakCache(Peaks, 400);
    InitWaveDrawDCs(Glyphs, Canvas.Dc);
    Zoom.Set(0, 1);
  }
  void TearDown() override {
    FreeWaveDrawDCs(Glyphs);
    FreePixelPeakCache(Peaks);
    TWaveTest::TearDown();
  }
  // The request keeps the address of the layout, so the layout must outlive it; the tests hold
  // theirs in locals. Ruler, envelopes and caches are not set here, a test that needs them adds
  // them.
  TWaveformDrawRequest Request(WaveDrawLayout const& layout) {
    TWaveformDrawRequest r;
    r.Dc = Canvas.Dc;
    r.Glyphs = &Glyphs;
    r.Layout = &layout;
    r.Colors = &Colors;
    r.Document = Wave;
    r.Peaks = &Peaks;
    r.Zoom = Zoom;
    r.First = 0;
    // Last is inclusive: 199 for a canvas of 200 columns.
    r.Last = kWidth - 1;
    return r;
  }
  TWave* Wave = nullptr;
  TCanvas Canvas;
  WaveDrawColors Colors;
  PixelPeakCache Peaks;
  TWaveDrawDCs Glyphs;
  TWaveZoom Zoom;
};

TEST_F(WaveformWithEnvelopes, ARangePastTheEndIsDrawnToTheEndAndTheRestMarked) {
  WaveDrawLayout const layout = OneLane(kWidth);
  TWaveformDrawResult const result = DrawWaveformWithEnvelopes(Request(layout));
  EXPECT_EQ(0, result.PeakStatus);
  EXPECT_EQ(99, result.LastDrawn);
  EXPECT_EQ(100, result.PastEnd.left);
  // Half scale on a half height of 50 rows: 25 rows above the axis.
  COLORREF const wave = Colors.Channels[0].Wave.Normal;
  EXPECT_EQ(wave, Canvas.At(50, 42));
  EXPECT_EQ(kWhite, Canvas.At(50, 30)) << "above the wave: the background";
  // Together with row 42 this pins the height to the row: 67 - 25 is the topmost row of the wave,
  // and the row above it is still background.
  EXPECT_EQ(kWhite, Canvas.At(50, 41));
  int marked = 0;
  // A block of 64 pixels above row 42, where no wave could reach, so whatever is found there comes
  // from the marking.
  for (int x = 140; x < 148; ++x) {
    for (int y = 30; y < 38; ++y) {
      marked += Canvas.At(x, y) != kWhite ? 1 : 0;
    }
  }
  EXPECT_GT(marked, 8) << "past the end the pattern is inverted in";
  EXPECT_NE(wave, Canvas.At(150, 42)) << "no wave past the end";
}

TEST_F(WaveformWithEnvelopes, AnInnerRectangleNarrowerThan20PixelsDrawsNoRuler) {
  TTimeRulerSettings settings;
  InitTimeRulerSettings(settings);
  settings.Metrics.SetSampleRate(44100);
  TTimeRulerFormat format(Zoom, nullptr);
  format.Settings = &settings;
  // The band above a 20-pixel inner rectangle: what is not white there.
  auto marks = [&] {
    // Counts afresh at each call, over 20 * 16 = 320 pixels of the shared canvas.
    int count = 0;
    for (int x = 0; x < 20; ++x) {
      for (int y = 0; y < 16; ++y) {
        count += Canvas.At(x, y) != kWhite ? 1 : 0;
      }
    }
    return count;
  };
  // The narrow case must come first: the canvas is not cleared between the two drawings, and ticks
  // from the wide one would be counted here.
  WaveDrawLayout const narrow = OneLane(19);
  TWaveformDrawRequest request = Request(narrow);
  request.Ruler = &format;
  EXPECT_FALSE(DrawWaveformWithEnvelopes(request).RulerDrawn);
  EXPECT_EQ(0, marks());
  WaveDrawLayout const wide = OneLane(20);
  request.Layout = &wide;
  EXPECT_TRUE(DrawWaveformWithEnvelopes(request).RulerDrawn);
  EXPECT_GT(marks(), 10) << "the band's ticks";
}

TEST_F(WaveformWithEnvelopes, AFadeEnvelopeScalesTheWaveAndItsHandlesAreDrawn) {
  TEnvelopeSet set;
  TEnvelope fade;
  fade.MakeLevel(99);
  fade.Kind = 2;
  // The levels are set before BuildSegments, and the segments are built before the envelope goes
  // into the set.
  fade.Points[0].Level = 0.5f;
  fade.Points[1].Level = 0.5f;
  fade.BuildSegments();
  set.Add(fade);
  TEnvelopeDrawCaches caches;
  WaveDrawLayout const layout = OneLane(kWidth);
  TWaveformDrawRequest request = Request(layout);
  request.Envelopes = &set;
  request.Caches = &caches;
  DrawWaveformWithEnvelopes(request);
  // Half scale at gain 0.5: 12 rows above the axis.
  COLORREF const wave = Colors.Channels[0].Wave.Normal;
  // 50 rows * 0.5 * 0.5 is 12.5, so the top row is 67 - 12 = 55; row 42, where the wave without an
  // envelope ends, must no longer carry its colour.
  EXPECT_EQ(wave, Canvas.At(50, 55));
  EXPECT_NE(wave, Canvas.At(50, 42));
  EXPECT_FALSE(caches.Stale);
  ASSERT_EQ(1u, caches.Caches.size());
  ASSERT_EQ(2u, caches.Caches[0].Handles.size());
  // Level 0.5 lies half a band below the axis.
  EXPECT_EQ(TPoint(0, 92), caches.Caches[0].Handles[0]);
  EXPECT_EQ(TPoint(99, 92), caches.Caches[0].Handles[1]);
  EXPECT_EQ(RGB(0, 0, 0), Canvas.At(99 + 3, 92)) << "the glyph's frame";
  // Row 92 is 25 rows below the axis while the scaled wave reaches only 12 rows from it, so black
  // here can only be the envelope's line.
  EXPECT_EQ(RGB(0, 0, 0), Canvas.At(60, 92)) << "the line between the handles";
}

} // namespace
