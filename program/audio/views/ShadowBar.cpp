/*
 * Shows in an overview which frames the main view has in sight. GetShadowRect turns the main
 * pane's visible pixels into frames and those into the overview's pixels. Paint inverts that
 * stretch and notes its edges in LastLeft and LastRight, and Update compares against them to
 * decide whether a repaint is due.
 */
#include "program/audio/views/ShadowBar.h"

#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/graphics/TDC.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveView.h"

#include <algorithm>

namespace {

constexpr int kShadowPattern = 22012;

// The pattern of the common resources, or a checker of our own while the
// common resources lack it.
HBRUSH MakeShadowBrush() {
  HBITMAP bitmap = nullptr;
  if (TModule* const common = ::GetCommonRsc())
    bitmap = ::LoadBitmapA(common->GetHandle(), MAKEINTRESOURCEA(kShadowPattern));
  if (bitmap == nullptr) {
    static WORD const checker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    bitmap = ::CreateBitmap(8, 8, 1, 1, checker);
  }
  // A pattern brush does not need its bitmap once it is made, so the bitmap can go at once. The
  // caller owns the brush and must delete it.
  HBRUSH const brush = ::CreatePatternBrush(bitmap);
  ::DeleteObject(bitmap);
  return brush;
}

} // namespace

ShadowBar::ShadowBar(WaveView& overview) : TWindow(&overview, nullptr), Overview(overview) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  SetBkgndColor(TColor::Transparent);
}

TRect ShadowBar::GetShadowRect() {
  TRect const client = GetClientRect();
  WaveView* const main = Overview.GetDoubleView().GetMainView();
  WavePane* const mainPane = main != nullptr ? main->GetFirstPane() : nullptr;
  WavePane* const ownPane = Overview.GetFirstPane();
  // Without both panes and the main pane's window the edges are 0 and -1, the starting values of
  // LastLeft and LastRight, so Update sees no change before the first real shadow.
  if (mainPane == nullptr || ownPane == nullptr || !mainPane->GetHandle())
    return TRect(0, client.top + 1, -1, client.bottom - 1);
  long const mainScroll = main->GetScrollPosition();
  TRect const mainClient = mainPane->GetClientRect();
  std::int64_t const a = mainPane->PixelToFrame(mainScroll + mainClient.left);
  std::int64_t const b = mainPane->PixelToFrame(mainScroll + mainClient.right);
  // Frames are the measure both views share, whatever their zooms. The edges are cut to the
  // client: a left edge at -20 becomes 0.
  long const ownScroll = Overview.GetScrollPosition();
  int const left =
      static_cast<int>(std::max<std::int64_t>(0, ownPane->FrameToPixel(a) - ownScroll));
  int const right =
      static_cast<int>(std::min<std::int64_t>(client.right, ownPane->FrameToPixel(b) - ownScroll));
  return TRect(left, client.top + 1, right, client.bottom - 1);
}

void ShadowBar::Update() {
  if (!GetHandle())
    return;
  TRect const shadow = GetShadowRect();
  if (shadow.left == LastLeft && shadow.right == LastRight)
    return;
  Invalidate(true);
}

void ShadowBar::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  WavePane* const pane = Overview.GetPane(1) != nullptr ? Overview.GetPane(1) : Overview.GetPane(0);
  COLORREF const back = pane != nullptr ? pane->GetColors().Back : RGB(255, 255, 255);
  HDC const hdc = dc.GetHDC();
  TRect const client = GetClientRect();
  HBRUSH const fill = ::CreateSolidBrush(back);
  ::FillRect(hdc, &client, fill);
  ::DeleteObject(fill);
  TRect const shadow = GetShadowRect();
  // Kept here and not in Update, so they tell what was last painted.
  LastLeft = shadow.left;
  LastRight = shadow.right;
  HBRUSH const pattern = MakeShadowBrush();
  // PATINVERT combines the pattern with what is already there, so the background has to be filled
  // first.
  HGDIOBJ const old = ::SelectObject(hdc, pattern);
  ::PatBlt(hdc, shadow.left, shadow.top, shadow.Width(), shadow.Height(), PATINVERT);
  ::SelectObject(hdc, old);
  ::DeleteObject(pattern);
  ++PaintCount;
}
