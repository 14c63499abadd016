// Opens a frame for a person to look at how its client lays out: the frame has
// a menu bar, and its client is a layout window whose children are placed by
// constraints (one centred, one half as wide as the client, one below that,
// one captioned child with a fold button, a child tiled with a shared
// background bitmap and a scrolled drawing). Each child writes its constraint
// and the place it got, so that screenshots at two sizes show the children
// following their constraints.
// Usage: LayoutShowcase.exe [WIDTHxHEIGHT] [fold]
//   the frame's size (640x480 when none is given); "fold" rolls the
//   captioned child up to its caption.
#include "framework/controls/TScroller.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TPen.h"
#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TLayoutWindow.h"
#include "framework/window/TWindow.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The brick tile of the program's resources (LayoutShowcase.rc).
constexpr INT_PTR kBricksBitmap = 500;
constexpr unsigned kCmFold = 200;

// A child's place in its parent's client area.
TRect PlaceInParent(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return TRect(r);
}

int ParentClientWidth(HWND window) {
  RECT r{};
  GetClientRect(GetParent(window), &r);
  return r.right;
}

// Writes lines of text from the top left of the area.
void WriteLines(TDC& dc, TRect const& area, std::string const& text) {
  dc.SelectFont(FontGui);
  dc.SetBkMode(TRANSPARENT);
  TRect box(area.left + 6, area.top + 4, area.right - 4, area.bottom);
  dc.DrawTextA(text.c_str(), -1, box, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  dc.RestoreFont();
}

std::string PlaceText(HWND window) {
  TRect const r = PlaceInParent(window);
  char text[160];
  std::snprintf(text, sizeof text, "at (%d, %d), %d x %d; client %d wide", static_cast<int>(r.left),
                static_cast<int>(r.top), r.Width(), r.Height(), ParentClientWidth(window));
  return text;
}

// A coloured child that writes its constraint and where it landed.
class TPanel : public TWindow {
public:
  // The title shows only in a caption.
  TPanel(TWindow* parent, char const* constraint, COLORREF color, std::uint32_t extraStyle = 0,
         char const* title = "panel")
      : TWindow(parent, title), Constraint(constraint) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPSIBLINGS | extraStyle;
    Attr.W = 100;
    Attr.H = 40;
    SetBkgndColor(TColor(color));
  }
  void Paint(TDC& dc, bool, TRect&, TPrintHelper const*) override {
    WriteLines(dc, GetClientRect(), Constraint + "\n" + PlaceText(Handle));
  }
  // The text tells the place and the parent's width: any move or size of
  // the panel, and of the parent, makes all of it stale.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_WINDOWPOSCHANGED && Handle) {
      ::InvalidateRect(Handle, nullptr, TRUE);
    }
    return TWindow::WindowProc(msg, wParam, lParam);
  }

protected:
  std::string Constraint;
};

// A child tiled with the shared background bitmap of slot 3.
class TTiledPanel : public TPanel {
public:
  explicit TTiledPanel(TWindow* parent)
      : TPanel(parent,
               "Tiled background bitmap; left + 10, right with the half-width child's, "
               "below the child under it, bottom - 10",
               RGB(255, 255, 255)) {
    BkgndBitmap = BkgndSlot3;
  }
};

// A drawing of 1000 x 800 pixels scrolled in units of 10 pixels.
class TDrawing : public TWindow {
public:
  explicit TDrawing(TWindow* parent) : TWindow(parent, "drawing") {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL | WS_CLIPSIBLINGS;
    Attr.W = 100;
    Attr.H = 100;
    SetBkgndColor(TColor(RGB(255, 255, 250)));
    SetScroller(new TScroller(this, 10, 10, 70, 55));
  }
  void SetupWindow() override {
    TWindow::SetupWindow();
    // Starts scrolled, so that the picture shows the shifted origin.
    Scroller->ScrollTo(12, 9);
  }
  // Draws in the drawing's own coordinates: the scroller has moved the origin.
  void Paint(TDC& dc, bool, TRect&, TPrintHelper const*) override {
    TPen grid(TColor(RGB(200, 210, 230)));
    dc.Select(grid);
    for (int x = 0; x <= 1000; x += 50) {
      dc.MoveTo(x, 0);
      dc.LineTo(x, 800);
    }
    for (int y = 0; y <= 800; y += 50) {
      dc.MoveTo(0, y);
      dc.LineTo(1000, y);
    }
    dc.RestorePen();
    COLORREF const colors[] = {RGB(220, 60, 60), RGB(60, 160, 60), RGB(60, 90, 220),
                               RGB(230, 160, 30)};
    for (int i = 0; i < 8; ++i) {
      TBrush brush(TColor(colors[i % 4]));
      dc.Select(brush);
      int const cx = 100 + i * 110;
      int const cy = 120 + (i % 3) * 220;
      dc.Ellipse(cx - 40, cy - 40, cx + 40, cy + 40);
      dc.RestoreBrush();
    }
    dc.SelectFont(FontGui);
    dc.SetBkMode(TRANSPARENT);
    for (int x = 0; x < 1000; x += 100) {
      for (int y = 0; y < 800; y += 100) {
        char label[24];
        std::snprintf(label, sizeof label, "%d,%d", x, y);
        dc.TextOutA(x + 3, y + 2, label);
      }
    }
    char position[96];
    std::snprintf(position, sizeof position, "Scrolled drawing: position (%ld, %ld) units of 10 px",
                  Scroller->PositionX, Scroller->PositionY);
    dc.TextOutA(static_cast<int>(Scroller->PositionX * 10 + 6),
                static_cast<int>(Scroller->PositionY * 10 + 4), position);
    dc.RestoreFont();
  }
};

class TShowcaseFrame : public TFrameWindow {
public:
  TShowcaseFrame(TLayoutWindow* layout, TWindow* folding, bool fold)
      : TFrameWindow(nullptr, "Uvelle layout window", layout), Folding(folding), FoldAtStart(fold) {
  }

protected:
  void SetupWindow() override {
    TFrameWindow::SetupWindow();
    HMENU const bar = CreateMenu();
    HMENU const file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kCmExit, "E&xit");
    HMENU const view = CreatePopupMenu();
    AppendMenuA(view, MF_STRING, kCmFold, "&Fold the captioned child");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
    AppendMenuA(bar, MF_STRING, kCmFold, "F&old");
    SetMenu(bar);
    if (FoldAtStart) {
      Folding->Fold();
    }
  }
  void CmFold() { Folding->Fold(); }

  TWindow* Folding;
  bool FoldAtStart;
  DECLARE_RESPONSE_TABLE(TShowcaseFrame);
};
DEFINE_RESPONSE_TABLE1(TShowcaseFrame, TFrameWindow)
EV_COMMAND(kCmFold, CmFold), END_RESPONSE_TABLE;

TLayoutMetrics Metrics() {
  return TLayoutMetrics(kLayoutPixels);
}

class TShowcaseApp : public TApplication {
public:
  TShowcaseApp(TSize size, bool fold) : TApplication("LayoutShowcase"), Size(size), Fold(fold) {}

  void InitMainWindow() override {
    auto* const layout = new TLayoutWindow(nullptr, "layout");
    layout->GetAttr().Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    layout->SetBkgndColor(TColor(RGB(236, 233, 216)));

    auto* const centred = new TPanel(
        layout, "Centred: centre with the client's, 260 wide, top + 10", RGB(255, 230, 200));
    auto* const half =
        new TPanel(layout, "50 % of the client's width, left + 10, 10 below the centred child",
                   RGB(210, 235, 255));
    auto* const below = new TPanel(
        layout, "Below the half-width child (10 apart), as wide, same left", RGB(215, 245, 215));
    auto* const captioned =
        new TPanel(layout,
                   "10 right of the half-width child, right - 10, top with the "
                   "half-width child's, 120 high; the arrow in the caption folds it",
                   RGB(250, 250, 250), WS_CAPTION, "Captioned child");
    captioned->SetCanBeFold();
    auto* const tiled = new TTiledPanel(layout);
    auto* const drawing = new TDrawing(layout);

    TLayoutMetrics m = Metrics();
    m.X.Set(EdgeCenter, RelSameAs, nullptr, EdgeCenter, 0);
    m.Width.Absolute(EdgeWidth, 260);
    m.Y.Set(EdgeTop, RelSameAs, nullptr, EdgeTop, 10);
    m.Height.Absolute(EdgeHeight, 48);
    layout->SetChildLayoutMetrics(*centred, m);

    m = Metrics();
    m.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft, 10);
    m.Width.Set(EdgeWidth, RelPercentOf, nullptr, EdgeWidth, 50);
    m.Y.Set(EdgeTop, RelAfter, centred, EdgeBottom, 10);
    m.Height.Absolute(EdgeHeight, 48);
    layout->SetChildLayoutMetrics(*half, m);

    m = Metrics();
    m.X.Set(EdgeLeft, RelSameAs, half, EdgeLeft, 0);
    m.Width.Set(EdgeWidth, RelSameAs, half, EdgeWidth, 0);
    m.Y.Set(EdgeTop, RelAfter, half, EdgeBottom, 10);
    m.Height.Absolute(EdgeHeight, 48);
    layout->SetChildLayoutMetrics(*below, m);

    m = Metrics();
    m.X.Set(EdgeLeft, RelAfter, half, EdgeRight, 10);
    m.Width.Set(EdgeRight, RelSameAs, nullptr, EdgeRight, -10);
    m.Y.Set(EdgeTop, RelSameAs, half, EdgeTop, 0);
    m.Height.Absolute(EdgeHeight, 120);
    layout->SetChildLayoutMetrics(*captioned, m);

    m = Metrics();
    m.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft, 10);
    m.Width.Set(EdgeRight, RelSameAs, half, EdgeRight, 0);
    m.Y.Set(EdgeTop, RelAfter, below, EdgeBottom, 10);
    m.Height.Set(EdgeBottom, RelSameAs, nullptr, EdgeBottom, -10);
    layout->SetChildLayoutMetrics(*tiled, m);

    m = Metrics();
    m.X.Set(EdgeLeft, RelAfter, tiled, EdgeRight, 10);
    m.Width.Set(EdgeRight, RelSameAs, nullptr, EdgeRight, -10);
    m.Y.Set(EdgeTop, RelAfter, captioned, EdgeBottom, 10);
    m.Height.Set(EdgeBottom, RelSameAs, nullptr, EdgeBottom, -10);
    layout->SetChildLayoutMetrics(*drawing, m);

    auto* const frame = new TShowcaseFrame(layout, captioned, Fold);
    TWindow::TAttr& attr = frame->GetAttr();
    attr.X = 10;
    attr.Y = 10;
    attr.W = Size.cx;
    attr.H = Size.cy;
    SetMainWindow(frame);
  }

private:
  TSize Size;
  bool Fold;
};

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  int width = 640;
  int height = 480;
  char extra[16] = {};
  // Without a size the frame takes the default one; "fold" alone still folds.
  if (std::sscanf(commandLine, "%dx%d %15s", &width, &height, extra) < 2) {
    width = 640;
    height = 480;
    std::sscanf(commandLine, "%15s", extra);
  }
  if (width < 200 || height < 150) {
    MessageBoxA(nullptr, "Usage: LayoutShowcase.exe [WIDTHxHEIGHT] [fold]", "LayoutShowcase",
                MB_OK);
    return 2;
  }
  TApplication::SetWinMainParams(instance, previous, commandLine, show);
  VeryFirstInit(nullptr);
  // Grey level 192: the tile takes the system's face colour.
  SetBackgroundBitmap(kBricksBitmap, BkgndSlot3, 192);
  // The application's end takes the graphics state with it.
  TShowcaseApp app(TSize(width, height), std::string(extra) == "fold");
  return app.Run();
}
