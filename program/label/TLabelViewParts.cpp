/*
 * Builds the controls around the label pane: the menu bar with its drop-down tables, the two
 * rulers and the two scroll bars. Menu choices and button clicks meet in one callback, which hands
 * the command id to the view, and a moved scroll bar reports its position to the view as well. The
 * rulers take zoom, scroll position and pane placement from the view whenever they paint, so they
 * have to be repainted after one of these changes. Ruler geometry is in MM_HIMETRIC units (0.01
 * mm, y up), with pixel sizes converted on the way in.
 */
#include "program/label/TLabelViewParts.h"

#include "framework/gadgets/TButtonGadget.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/gadgets/TGadget.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TOutputBitmap.h"
#include "framework/window/TCommandEnabler.h"
#include "program/label/LabelDrawing.h"
#include "program/label/TLabelView.h"
#include "program/shell/LocalizedTexts.h"

#include <algorithm>
#include <string>

// The captions are bound by position when the tables are read: the germs
// hold the slots, filled once the string file is bound.
#define LABEL_ROW(id, text)                                                                        \
  { id, ProgramTextSlot(text), nullptr, 0, 0, nullptr, nullptr }
#define LABEL_SEPARATOR                                                                            \
  { TSpeedMenuGerm::Separator, nullptr, nullptr, 0, 0, nullptr, nullptr }
// Closes a table. The tables are passed on as bare pointers without a length, so each has to
// finish with this row.
#define LABEL_END                                                                                  \
  { TSpeedMenuGerm::End, nullptr, nullptr, 0, 0, nullptr, nullptr }

// A row's id comes back to LabelMenuCallback as its index and goes straight to the view, so it
// must be a command that ExecuteCommand and EnableCommand know. The caption number plays no part
// in that.
TSpeedMenuGerm const kLabelMenuLabel[] = {LABEL_ROW(kCmLabelPageLayout, 2076),
                                          LABEL_ROW(kCmLabelPrint, 2044), LABEL_SEPARATOR,
                                          LABEL_ROW(kCmLabelCalibratePrinter, 2075), LABEL_END};
TSpeedMenuGerm const kLabelMenuTools[] = {LABEL_ROW(kCmLabelToolSelect, 2049),
                                          LABEL_ROW(kCmLabelToolZoom, 2050),
                                          LABEL_ROW(kCmLabelToolList, 2191),
                                          LABEL_ROW(kCmLabelToolText, 2051),
                                          LABEL_ROW(kCmLabelToolCircle, 2052),
                                          LABEL_ROW(kCmLabelToolLine, 2053),
                                          LABEL_ROW(kCmLabelToolImage, 2054),
                                          LABEL_SEPARATOR,
                                          LABEL_ROW(kCmLabelFrameColor, 2055),
                                          LABEL_ROW(kCmLabelFramePicture, 2056),
                                          LABEL_END};
TSpeedMenuGerm const kLabelMenuObjects[] = {LABEL_ROW(kCmLabelEditObject, 2147),
                                            LABEL_ROW(kCmLabelObjectSize, 2186),
                                            LABEL_ROW(kCmLabelCondition, 2189),
                                            LABEL_SEPARATOR,
                                            LABEL_ROW(kCmLabelToFront, 2066),
                                            LABEL_ROW(kCmLabelToBack, 2067),
                                            LABEL_SEPARATOR,
                                            LABEL_ROW(kCmLabelCopyStyle, 2187),
                                            LABEL_SEPARATOR,
                                            LABEL_ROW(kCmLabelCentreHorizontally, 2087),
                                            LABEL_ROW(kCmLabelCentreVertically, 2088),
                                            LABEL_SEPARATOR,
                                            LABEL_ROW(kCmLabelDistributeHorizontally, 2091),
                                            LABEL_ROW(kCmLabelDistributeVertically, 2092),
                                            LABEL_SEPARATOR,
                                            LABEL_ROW(kCmLabelStack, 2190),
                                            LABEL_ROW(kCmLabelAlignLeft, 2068),
                                            LABEL_ROW(kCmLabelAlignHorizontalCentre, 2089),
                                            LABEL_ROW(kCmLabelAlignRight, 2069),
                                            LABEL_ROW(kCmLabelAlignTop, 2070),
                                            LABEL_ROW(kCmLabelAlignVerticalCentre, 2090),
                                            LABEL_ROW(kCmLabelAlignBottom, 2071),
                                            LABEL_SEPARATOR,
                                            LABEL_ROW(kCmLabelMatchSize, 2074),
                                            LABEL_ROW(kCmLabelMatchWidth, 2072),
                                            LABEL_ROW(kCmLabelMatchHeight, 2073),
                                            LABEL_SEPARATOR,
                                            LABEL_ROW(kCmLabelGroup, 2175),
                                            LABEL_ROW(kCmLabelUngroup, 2176),
                                            LABEL_ROW(kCmLabelLock, 2177),
                                            LABEL_SEPARATOR,
                                            LABEL_ROW(kCmLabelSelectAll, 2093),
                                            LABEL_ROW(kCmLabelSelectSameSize, 2188),
                                            LABEL_END};
TSpeedMenuGerm const kLabelMenuView[] = {LABEL_ROW(kCmLabelZoom100, 2057),
                                         LABEL_SEPARATOR,
                                         LABEL_ROW(kCmLabelRulers, 2058),
                                         LABEL_ROW(kCmLabelGrid, 2059),
                                         LABEL_SEPARATOR,
                                         LABEL_ROW(kCmLabelSnapGrid, 2060),
                                         LABEL_ROW(kCmLabelSnapObjects, 2086),
                                         LABEL_ROW(kCmLabelSnapFrameLines, 2185),
                                         LABEL_SEPARATOR,
                                         LABEL_ROW(kCmLabelShowCodes, 2142),
                                         LABEL_ROW(kCmLabelShowValues, 2143),
                                         LABEL_SEPARATOR,
                                         LABEL_ROW(kCmLabelTextVariables, 2146),
                                         LABEL_ROW(kCmLabelVariablesReport, 2205),
                                         LABEL_SEPARATOR,
                                         LABEL_ROW(kCmLabelPreferences, 2094),
                                         LABEL_END};

// Serves the drop-down menus and the plain buttons alike. The cookie is the address of a
// TLabelMenuContext, which names the view and, optionally, the object the command is for. The
// result is true in every case, even when there is no view or the opcode is not handled.
bool LabelMenuCallback(LONG_PTR cookie, int index, EMenuOpcode opcode, void*,
                       TSpeedMenuEnabler* enabler, TSpeedMenu*) {
  auto* const context = reinterpret_cast<TLabelMenuContext*>(cookie);
  if (context == nullptr || context->View == nullptr) {
    return true;
  }
  if (opcode == MenuExecute) {
    context->View->ExecuteCommand(index, context->Object);
  } else if (opcode == MenuSetUpItem && enabler != nullptr) {
    context->View->EnableCommand(*enabler, context->Object);
  }
  return true;
}

// --- Menu bar ----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLabelMenuBar, TMenuBar)
EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM), END_RESPONSE_TABLE;

// The bar's context carries no object, so its commands reach the view with a null object, unlike a
// menu opened for a particular object.
TLabelMenuBar::TLabelMenuBar(TLabelView& view) : TMenuBar(&view), Context{&view, nullptr} {
  SetMargins(TGadgetMargins(TGadgetMargins::Pixels, 0, 0, 0, 0));
  // The gadgets keep working with this address, so the context has to be a member that lives as
  // long as the bar, not a local of the constructor.
  auto const cookie = reinterpret_cast<LONG_PTR>(&Context);
  struct TMenuButton {
    int Caption;
    TSpeedMenuGerm const* Germs;
  };
  // These captions are fetched while the bar is being built, whereas the rows of the tables refer
  // to slots that are filled later.
  TMenuButton const menus[4] = {{2144, kLabelMenuLabel},
                                {453, kLabelMenuTools},
                                {2061, kLabelMenuObjects},
                                {1067, kLabelMenuView}};
  for (TMenuButton const& menu : menus) {
    InsertGadget(
        *new TMenuButtonGadget(ProgramText(menu.Caption), &LabelMenuCallback, menu.Germs, cookie));
  }
  InsertGadget(*new TSeparatorGadget(false, -20));
  int const tools[7][2] = {{370, 2144}, {366, 2145}, {363, 2232}, {368, 2146},
                           {367, 2147}, {364, 2159}, {369, 2149}};
  for (auto const& tool : tools) {
    InsertGadget(
        *TButtonGadget::NewCommandButton(tool[0], tool[1], &LabelMenuCallback, nullptr, cookie));
  }
  InsertGadget(*new TSeparatorGadget(false, -20));
  InsertGadget(*TButtonGadget::NewCommandButton(22225, 2140, &LabelMenuCallback, nullptr, cookie));
  InsertGadget(*new TSeparatorGadget(false, -20));
  InsertGadget(*TButtonGadget::NewCommandButton(377, 2170, &LabelMenuCallback, nullptr, cookie));
  InsertGadget(*TButtonGadget::NewCommandButton(378, 2171, &LabelMenuCallback, nullptr, cookie));
  // The pointer is kept because SetZoomText changes this gadget whenever the view has a new zoom
  // text.
  ZoomText = new TTextGadget(0, TGadget::Recessed, TTextGadget::Center, 10);
  InsertGadget(*ZoomText);
}

void TLabelMenuBar::SetZoomText(char const* text) {
  if (ZoomText != nullptr) {
    ZoomText->SetText(text);
  }
}

// Lets the base class paint the background first and then draws a shadow line along the lowest
// pixel row; in the other order the background would cover the line. The client's bottom is
// exclusive, so with a height of 26 the line lies in row 25. Returning true reports the background
// as erased.
bool TLabelMenuBar::EvEraseBkgnd(HDC dc) {
  DefaultProcessing();
  TRect const client = GetClientRect();
  TLabelPen const pen(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DSHADOW)));
  // Declared after the pen so that it is destroyed before it: a pen must not be deleted while it
  // is selected into a device context.
  TLabelGdiSelect const select(dc, pen);
  ::MoveToEx(dc, client.left, client.bottom - 1, nullptr);
  ::LineTo(dc, client.right, client.bottom - 1);
  return true;
}

// --- Rulers ------------------------------------------------------------------

int LabelRulerStep(int pixelsPer10mm) {
  // Gives the tick distance in 0.01 mm: 10 mm, 5 mm or 1 mm. The limits keep neighbouring ticks at
  // least about 3 pixels apart: at 30 pixels per 10 mm the 1 mm ticks are 3 pixels apart, at 29
  // the step becomes 5 mm, and at 7 those ticks are still 3.5 pixels apart before the step becomes
  // 10 mm.
  if (pixelsPer10mm < 7) {
    return 1000;
  }
  return pixelsPer10mm < 30 ? 500 : 100;
}

TLabelRuler::TLabelRuler(TLabelView& view, bool horizontal)
    : TWindow(&view, ""), View(view), Horizontal(horizontal) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  // Paint fills the whole face in its bitmap, so no separate background colour is needed.
  SetBkgndColor(TColor::Transparent);
}

// Draws the complete ruler off screen and copies just the invalid area to the window, which avoids
// flicker. The Last members record what was drawn: ticks and number positions in logical units,
// number boxes in pixels. An early return leaves them as the previous paint set them.
void TLabelRuler::Paint(TDC& dc, bool, TRect& area, TPrintHelper const*) {
  TRect const client = GetClientRect();
  if (client.Width() <= 0 || client.Height() <= 0) {
    return;
  }
  TOutputBitmap output(dc, TSize(client.Width(), client.Height()), "LabelRuler");
  TBitmap* const bitmap = output.GetBitmap();
  if (bitmap == nullptr) {
    return;
  }
  TMemoryDC memory(dc);
  memory.Select(*bitmap);
  HDC const hdc = memory.GetHDC();
  ::FillRect(hdc, &client, ::GetSysColorBrush(COLOR_3DFACE));
  // The state is saved before the mapping mode changes and restored before the final BitBlt,
  // because area is in pixels and would otherwise be read as HIMETRIC units in the source.
  int const saved = ::SaveDC(hdc);
  ::SetMapMode(hdc, MM_HIMETRIC);
  TRect logical = client;
  ScaleFromPixelsToLogicalUnits(&logical, MM_HIMETRIC);
  float const zoom = View.GetZoom();
  // The width of 10 mm of label at the current zoom, for example 750 units at 75 percent, turned
  // into pixels to choose the step.
  TPoint tenMm(static_cast<int>(1000 * zoom), 0);
  ScaleFromLogicalUnitsToPixels(&tenMm, 1, MM_HIMETRIC);
  int const step = LabelRulerStep(std::abs(tenMm.x));
  LastStep = step;
  // Tick lengths in pixels for whole centimetres, half centimetres and millimetres, in the order
  // of the index computed in the loop. Both orientations use the converted cx as the length.
  TSize pixels[3] = {TSize(10, 10), TSize(6, 6), TSize(4, 4)};
  for (TSize& s : pixels) {
    ScaleFromPixelsToLogicalUnits(&s, MM_HIMETRIC);
  }
  TSize onePixel(1, 1);
  ScaleFromPixelsToLogicalUnits(&onePixel, MM_HIMETRIC);
  LastTicks.clear();
  LastNumbers.clear();
  LastNumberPositions.clear();
  std::vector<POINT> points;
  std::vector<DWORD> counts;
  int const origin = ZeroPosition();
  // With y pointing up, the bottom of the vertical ruler is its smallest coordinate, so lo and hi
  // are ordered in both orientations.
  int const lo = Horizontal ? logical.left : logical.bottom;
  int const hi = Horizontal ? logical.right : logical.top;
  // Starts at the label's zero, so there are no ticks before it, and ends at the first tick beyond
  // the far edge; the step and the zoom must both be above zero for that to happen. Vertical ticks
  // run towards smaller y.
  for (int k = 0;; ++k) {
    int const value = k * step;
    // Each position is computed from the full value rather than added to the previous one, so
    // rounding errors do not pile up. At zoom 1.25 a value of 500 lies 625 units from the origin.
    int const at = Horizontal ? origin + static_cast<int>(value * zoom)
                              : origin - static_cast<int>(value * zoom);
    if (Horizontal ? at > hi : at < lo) {
      break;
    }
    // Ticks scrolled out before the near edge are skipped, not ended on, since later ones may be
    // visible.
    if (Horizontal ? at < lo : at > hi) {
      continue;
    }
    // For example 3000 gives 0, 2500 gives 1 and 2300 gives 2.
    int const index = value % 1000 == 0 ? 0 : value % 500 == 0 ? 1 : 2;
    LastTicks.push_back({at, index == 0 ? 10 : index == 1 ? 6 : 4});
    if (Horizontal) {
      int const length = pixels[index].cx;
      points.push_back({at, logical.bottom});
      points.push_back({at, logical.bottom - length});
    } else {
      int const length = pixels[index].cx;
      points.push_back({logical.right, at});
      points.push_back({logical.right - length, at});
    }
    counts.push_back(2);
    if (index == 0) {
      // Numbers are whole centimetres: 3000 becomes 3.
      LastNumbers.push_back(value / 1000);
      LastNumberPositions.push_back(at);
    }
  }
  // PolyPolyline needs at least one line, and the ruler may show none when the zero lies beyond
  // its far edge.
  if (!counts.empty()) {
    ::PolyPolyline(hdc, points.data(), counts.data(), static_cast<DWORD>(counts.size()));
    TLabelPen const light(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT)));
    TLabelGdiSelect const select(hdc, light);
    // The points are moved by one pixel in place and drawn again in the highlight colour, giving
    // each tick a light edge. Nothing after this may rely on their first positions.
    for (POINT& p : points) {
      if (Horizontal) {
        p.x += onePixel.cx;
      } else {
        p.y -= onePixel.cy;
      }
    }
    ::PolyPolyline(hdc, points.data(), counts.data(), static_cast<DWORD>(counts.size()));
  }
  // Has to follow the loop, which fills the lists it reads, and needs the HIMETRIC mapping still
  // in force.
  PaintNumbers(hdc, logical, onePixel);
  MouseMarkDrawn = false;
  if (Marked) {
    for (int mark : {MarkStart, MarkEnd}) {
      // The marks are added to the origin as they are, so MarkStart and MarkEnd must already
      // include the zoom and, on the vertical ruler, be negative to lie below zero.
      int const at = origin + mark;
      if (Horizontal) {
        ::MoveToEx(hdc, at, logical.top, nullptr);
        ::LineTo(hdc, at, logical.bottom);
      } else {
        ::MoveToEx(hdc, logical.left, at, nullptr);
        ::LineTo(hdc, logical.right, at);
      }
    }
  }
  ::RestoreDC(hdc, saved);
  ::BitBlt(dc.GetHDC(), area.left, area.top, area.Width(), area.Height(), hdc, area.left, area.top,
           SRCCOPY);
  // Takes the bitmap out of the memory context before either is released; GDI does not delete a
  // bitmap that is still selected.
  memory.RestoreBitmap();
}

// Finds where the label's zero lies in the ruler's own logical units. With the pane's left edge at
// 0 the horizontal zero is at 1000 unscrolled, and at -500 after scrolling by 1500. The vertical
// one has the signs turned round: -1000, then 500, which is above the top edge. The margin does
// not grow with the zoom.
int TLabelRuler::ZeroPosition() {
  TLabelPane* const pane = View.GetPane();
  if (Horizontal) {
    TPoint paneLeft(0, 0);
    if (pane != nullptr) {
      ::MapWindowPoints(pane->GetHandle(), GetHandle(), reinterpret_cast<POINT*>(&paneLeft), 1);
    }
    // Scaling comes after the mapping between the windows, which works in pixels. Without a pane
    // the ruler's own corner stands in for the pane's.
    ScaleFromPixelsToLogicalUnits(&paneLeft, 1, MM_HIMETRIC);
    return paneLeft.x - View.GetAxis(false).Position + TLabelView::kMargin;
  }
  TPoint paneTop(0, 0);
  if (pane != nullptr) {
    ::MapWindowPoints(pane->GetHandle(), GetHandle(), reinterpret_cast<POINT*>(&paneTop), 1);
  }
  ScaleFromPixelsToLogicalUnits(&paneTop, 1, MM_HIMETRIC);
  return paneTop.y + View.GetAxis(true).Position - TLabelView::kMargin;
}

// Draws each number twice, in the highlight colour and then in black one pixel up and to the left,
// which gives a raised look. Each number's box is stored in client pixels whichever way the text
// runs.
void TLabelRuler::PaintNumbers(HDC hdc, TRect const& logical, TSize const& onePixel) {
  // With an opaque background the black copy would wipe out parts of the light one beneath it.
  TLabelBkMode const mode(hdc, TRANSPARENT);
  HGDIOBJ const upright = View.RulerFont != nullptr ? static_cast<HGDIOBJ>(View.RulerFont)
                                                    : ::GetStockObject(DEFAULT_GUI_FONT);
  // The vertical ruler is as narrow as the horizontal one is low: upright,
  // a number of two digits (10, 11, 12 cm at 75 %) would lose its first
  // digit. Its numbers run down the ruler instead, as the horizontal ruler's
  // run along it: starting just past their tick, their tops at the edge the
  // ticks grow from.
  // Turned text is drawn in the device's own pixels (MM_TEXT), where every
  // system agrees which way 2700 runs; only an outline font turns, and the
  // GUI font may be drawn from a bitmap one.
  LOGFONTA turned{};
  ::GetObjectA(upright, sizeof turned, &turned);
  // A positive height is the height of the character cell, here 12 pixels because the font is used
  // under MM_TEXT. Weight and character set stay those of the upright font.
  turned.lfHeight = 12;
  turned.lfWidth = 0;
  // Angles are in tenths of a degree counterclockwise, so 2700 makes the text run downwards. Both
  // fields are set alike because the default graphics mode expects them to agree.
  turned.lfEscapement = turned.lfOrientation = 2700;
  lstrcpynA(turned.lfFaceName, "Arial", LF_FACESIZE);
  turned.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  // Stays null for the horizontal ruler, which never selects it; on the vertical one a failed
  // creation falls back to the upright font.
  TLabelGdiObject<HFONT> const down(Horizontal ? nullptr : ::CreateFontIndirectA(&turned));
  TLabelGdiSelect const font(hdc, upright);
  LastNumberBoxes.clear();
  for (std::size_t i = 0; i < LastNumbers.size(); ++i) {
    std::string const text = std::to_string(LastNumbers[i]);
    int const length = static_cast<int>(text.size());
    SIZE extent{};
    if (Horizontal) {
      ::GetTextExtentPoint32A(hdc, text.c_str(), length, &extent);
      ::SetTextAlign(hdc, TA_BOTTOM | TA_LEFT);
      // Starts four pixels to the right of the tick, with the text standing on the ruler's lower
      // edge.
      int const x = LastNumberPositions[i] + 4 * onePixel.cx;
      int const y = logical.bottom;
      // As y points up, the upper corner is y plus the text height; LPtoDP then yields a rectangle
      // with its top above its bottom in pixels.
      POINT box[2] = {{x, y + extent.cy}, {x + extent.cx, y}};
      ::LPtoDP(hdc, box, 2);
      LastNumberBoxes.push_back(TRect(box[0].x, box[0].y, box[1].x, box[1].y));
      ::SetTextColor(hdc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
      ::TextOutA(hdc, x, y, text.c_str(), length);
      ::SetTextColor(hdc, RGB(0, 0, 0));
      ::TextOutA(hdc, x - onePixel.cx, y + std::abs(onePixel.cy), text.c_str(), length);
      continue;
    }
    // Just past the tick, the glyphs' tops against the edge ticks grow from.
    POINT at{logical.right, LastNumberPositions[i]};
    ::LPtoDP(hdc, &at, 1);
    // Added after the conversion, so these are four pixels downwards, y growing down in device
    // coordinates.
    at.y += 4;
    // Saved and restored for every number: the next LPtoDP needs the HIMETRIC mapping again, and
    // the turned font must no longer be selected when it is deleted at the end.
    int const device = ::SaveDC(hdc);
    ::SetMapMode(hdc, MM_TEXT);
    ::SetViewportOrgEx(hdc, 0, 0, nullptr);
    ::SetWindowOrgEx(hdc, 0, 0, nullptr);
    ::SelectObject(hdc, down.Get() != nullptr ? static_cast<HGDIOBJ>(down.Get()) : upright);
    ::GetTextExtentPoint32A(hdc, text.c_str(), length, &extent);
    ::SetTextAlign(hdc, TA_TOP | TA_LEFT);
    // The extent is measured as if the text were horizontal, so its sides are swapped here. A text
    // 14 wide and 12 high at (20, 50) covers x 8 to 20 and y 50 to 64.
    LastNumberBoxes.push_back(TRect(at.x - extent.cy, at.y, at.x, at.y + extent.cx));
    ::SetTextColor(hdc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    ::TextOutA(hdc, at.x, at.y, text.c_str(), length);
    ::SetTextColor(hdc, RGB(0, 0, 0));
    ::TextOutA(hdc, at.x - 1, at.y - 1, text.c_str(), length);
    ::RestoreDC(hdc, device);
  }
}

// --- Scroll bars -------------------------------------------------------------

TLabelScrollBar::TLabelScrollBar(TLabelView& view, bool horizontal)
    : TScrollerBar(&view, horizontal ? 400 : 401, horizontal), View(view) {}

// Converts a pixel distance to the HIMETRIC units in which the view keeps its scroll positions.
// The y part goes in negated because that axis points up, so a positive distance comes out
// positive for both bars.
std::int64_t TLabelScrollBar::ConvertPixelsToScrollUnits(int pixels) const {
  TPoint point(pixels, -pixels);
  // The cast is needed because this const method calls a scaling function that is not const; only
  // the local point is passed to be changed.
  const_cast<TLabelScrollBar*>(this)->ScaleFromPixelsToLogicalUnits(&point, 1, MM_HIMETRIC);
  return IsHorizontal() ? point.x : point.y;
}

void TLabelScrollBar::OnNewPosition(std::int64_t position) {
  // The view's flag means vertical, hence the negation. The position is narrowed to int, the type
  // of the view's axis fields, so the bar's range has to stay within int.
  View.OnScrolled(!IsHorizontal(), static_cast<int>(position));
}
