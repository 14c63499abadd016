/*
 * Paints a grid of integer heights as a perspective surface of filled quadrilaterals, where later
 * cells simply cover earlier ones. Draw checks CanDraw, measures the labels, projects the corners
 * of the plot unscaled through TProjection::Raw and derives from them the scale and offsets that
 * Project needs, so nothing can be painted before this layout is done. OrderOf turns the azimuth
 * into the direction of the cell loops and the side on which the axes stand. The axes and labels
 * are painted before the cells, which may therefore cover them.
 */
#include "framework/graphics/Curve3D.h"

#include "foundation/system/TSystem.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TPen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

unsigned long gColorCountForTest = 0;

// One colour channel; the offset shifts the same curve for red, green and blue. Halving v turns
// the period of 1200 into 600 steps. The channel is full up to 100, falls along a parabola to 0 at
// 200, stays dark to 400 and rises in a straight line to 500. With v = 300 and offset 0, t is 150
// and the result is 255 - 2500 * 255 / 10000 = 192.
int SpectralPart(int v, int offset) {
  int const t = (v / 2 + offset) % 600;
  if (t <= 100) {
    return 255;
  }
  if (t <= 200) {
    return 255 - ((t - 100) * (t - 100) * 255) / 10000;
  }
  if (t <= 400) {
    return 0;
  }
  if (t <= 500) {
    return ((t - 400) * 255) / 100;
  }
  return 255;
}

// The projection of one plot: rotation, perspective and the screen layout.
struct TProjection {
  double M[3][3];
  double D;
  // Draw fills in the scale and offsets after measuring. Raw does not use them, which is why it
  // can serve the measuring itself.
  double Sx = 1, Sy = 1;
  int Mx = 0, My = 0, H = 0, Ox = 0, Oy = 0;
  // The client rectangle's corner: 0 for a window's client area.
  int Left = 0, Top = 0;
  int Cx, Cy, Cz, Divisor;

  explicit TProjection(Curve3D const& c)
      : Cx(c.CenterX), Cy(c.CenterY), Cz(c.CenterZ), Divisor(c.ValueDivisor) {
    double const k = 0.017453292519943295;
    double const sa = std::sin(c.Elevation * k), ca = std::cos(c.Elevation * k);
    double const sb = std::sin(c.Roll * k), cb = std::cos(c.Roll * k);
    double const sc = std::sin(c.Azimuth * k), cc = std::cos(c.Azimuth * k);
    // Rows: rx, ry, depth; columns: dx, dz, dy.
    double const m[3][3] = {{cc * cb, sc * cb * sa - sb * ca, sc * cb * ca + sb * sa},
                            {cc * sb, sc * sb * sa + cb * ca, sc * sb * ca - cb * sa},
                            {-sc, cc * sa, cc * ca}};
    std::copy(&m[0][0], &m[0][0] + 9, &M[0][0]);
    D = std::sqrt(double(Cx) * Cx + double(Cy) * Cy + double(Cz) * Cz);
  }

  // The unscaled screen position (X, V) and the scaled point.
  void Raw(int x, int y, int h, double& X, double& V) const {
    // The height is divided as an integer, so it moves in whole steps: 250 with a divisor of 100
    // counts as 2.
    double const dx = x - Cx, dy = y - Cy, dz = h / Divisor - Cz;
    double const rx = dx * M[0][0] + dz * M[0][1] + dy * M[0][2];
    double const ry = dx * M[1][0] + dz * M[1][1] + dy * M[1][2];
    double const depth = dx * M[2][0] + dz * M[2][1] + dy * M[2][2];
    // The divisor is 1 at the centre and grows with depth, so farther points draw together.
    double const kk = 1 + depth / D;
    X = rx / kk;
    V = ry / kk;
  }
  TPoint Project(int x, int y, int h) const {
    double X, V;
    Raw(x, y, h, X, V);
    return TPoint(Left + static_cast<int>(X * Sx) + Mx + Ox,
                  Top + My + H + Oy - static_cast<int>(V * Sy));
  }
};

// X0 to X1 and Y0 to Y1 run from the far edge to the near one, both ends included. Lx and Ly lie
// five steps beyond the near edge, where the labels go. Rows makes y the outer loop.
struct TOrder {
  bool Rows;
  int X0, X1, Lx, Y0, Y1, Ly;
};

TOrder OrderOf(int azimuth, int nx, int ny) {
  int g = azimuth % 360;
  if (g < 0) {
    g = 0;
  }
  // Within 45 degrees of 0 or 180 the y direction leads mostly into the depth, so y becomes the
  // outer loop; otherwise x does. At 30 degrees y runs outside from ny - 1 down to 0 and x inside
  // from 0 up to nx - 1.
  bool const rows = g < 90 ? g < 45 : (g < 180 ? g >= 135 : (g < 270 ? g < 225 : g >= 315));
  bool const xForward = g < 180;
  bool const yForward = g >= 90 && g < 270;
  TOrder o;
  o.Rows = rows;
  o.X0 = xForward ? 0 : nx - 1;
  o.X1 = xForward ? nx - 1 : 0;
  o.Lx = xForward ? nx + 4 : -5;
  o.Y0 = yForward ? 0 : ny - 1;
  o.Y1 = yForward ? ny - 1 : 0;
  o.Ly = yForward ? ny + 4 : -5;
  return o;
}

// A null legend has no entries. Otherwise the walk ends only at an entry without a label, so the
// array must have one.
template <class Each> void ForEachLabel(Legend const* legend, Each each) {
  for (; legend && legend->Label; ++legend) {
    each(*legend);
  }
}

} // namespace

COLORREF GetSpectralColor(int v) {
  unsigned long const colors = gColorCountForTest ? gColorCountForTest : TSystem::GetNumColors();
  if (colors <= 256) {
    // The high byte marks a palette index, as PALETTEINDEX does. Values from 0 to 1000 spread over
    // the entries 10 to 81.
    return 0x01000000u | (static_cast<unsigned>((71 * v) / 1000 + 10) & 0xFFFFu);
  }
  return RGB(SpectralPart(v, 0), SpectralPart(v, 400), SpectralPart(v, 200));
}

void SetSpectralColorCountForTest(unsigned long colors) {
  gColorCountForTest = colors;
}

Legend::Legend(int position, char const* label)
    : Position(position), Label(label ? new TString<char>(label) : nullptr) {}

Legend::~Legend() {
  delete Label;
}

bool Curve3D::CanDraw() const {
  if (ValueDivisor == 0 || (CenterX == 0 && CenterY == 0 && CenterZ == 0) || !Values ||
      CountX < 1 || CountY < 1) {
    return false;
  }
  // This is the same maximum that Draw later divides by as colourMax.
  if (ColorMode != 0 && (ColorValues ? MaxColorValue : MaxValue) <= 0) {
    return false;
  }
  return true;
}

void Curve3D::Draw(TDC& dc, TRect const& client) {
  // A zero divisor, a centre at the origin (no perspective distance) or a
  // colour scale without a maximum would divide by zero: nothing is drawn.
  if (!CanDraw()) {
    return;
  }
  // The font has to be selected before measuring, because the margins are the extents of the
  // widest and the tallest label.
  dc.Select(Font ? *Font : GetFont(FontSmall));
  TProjection p(*this);
  int const nx = CountX, ny = CountY;

  auto measure = [&](Legend const& l) {
    SIZE s{};
    ::GetTextExtentPoint32A(dc.GetAttributeHDC(), l.Label->c_str(),
                            static_cast<int>(l.Label->GetLength()), &s);
    return s;
  };
  ForEachLabel(LegendX, [&](Legend const& l) {
    SIZE const s = measure(l);
    p.Mx = std::max<int>(p.Mx, s.cx);
    p.My = std::max<int>(p.My, s.cy);
  });
  ForEachLabel(LegendY, [&](Legend const& l) {
    SIZE const s = measure(l);
    p.Mx = std::max<int>(p.Mx, s.cx);
    p.My = std::max<int>(p.My, s.cy);
  });
  int const W = client.Width() - 2 * p.Mx;
  int const H = client.Height() - 2 * p.My;

  // Layout: the box and the label rectangle, unscaled.
  std::vector<int> xs, vs;
  // Collects unscaled positions: the eight corners of the box from height 0 to MaxValue, then the
  // four corners of the label rectangle. Values outside that range have no part in the layout.
  auto note = [&](int x, int y, int h) {
    double X, V;
    p.Raw(x, y, h, X, V);
    xs.push_back(static_cast<int>(X));
    vs.push_back(static_cast<int>(V));
  };
  for (int x : {0, nx - 1}) {
    for (int y : {0, ny - 1}) {
      for (int h : {0, MaxValue}) {
        note(x, y, h);
      }
    }
  }
  // Labels of the y axis stand beside the grid in x, and the reverse. Both sides are reserved, so
  // the layout holds whichever side OrderOf picks.
  int const lx0 = LegendY ? -5 : 0, lx1 = LegendY ? nx + 4 : nx - 1;
  int const ly0 = LegendX ? -5 : 0, ly1 = LegendX ? ny + 4 : ny - 1;
  for (int x : {lx0, lx1}) {
    for (int y : {ly0, ly1}) {
      note(x, y, 0);
    }
  }
  int const minX = *std::min_element(xs.begin(), xs.end());
  int const maxV = *std::max_element(vs.begin(), vs.end());
  // At least 1, since a single point or an edge-on view has no extent and the scale divides by it.
  int const spanX = std::max(1, *std::max_element(xs.begin(), xs.end()) - minX);
  int const spanV = std::max(1, maxV - *std::min_element(vs.begin(), vs.end()));
  p.Left = client.left;
  p.Top = client.top;
  p.Sx = double(W) / spanX;
  p.Sy = double(H) / spanV;
  p.H = H;
  p.Ox = -static_cast<int>(minX * p.Sx);
  // Puts the highest point at the top of the client area and leaves both vertical margins below,
  // where the label text hangs from its anchors. With H = 200, My = 10, maxV = 40 and Sy = 2 the
  // offset is -130, and V = 40 lands on 10 + 200 - 130 - 80 = 0.
  p.Oy = -static_cast<int>(H + p.My - maxV * p.Sy);

  TOrder const o = OrderOf(Azimuth, nx, ny);
  // The outward direction, from the grid towards the labels.
  int const sx = o.Lx <= o.X0 ? -1 : 1;
  int const sy = o.Ly <= o.Y0 ? -1 : 1;

  {
    TBrush background(BkColor);
    dc.FillRect(client, background);
  }

  // Each axis runs two steps inside its label line, three steps off the grid: at ny + 2 or at -3
  // for the x axis.
  int const ax = o.Ly - 2 * sy;
  int const ay = o.Lx - 2 * sx;
  auto axis = [&](bool xAxis) {
    TPen pen(LineColor, 1, PS_SOLID);
    dc.Select(pen);
    TPoint line[2], head[4];
    if (xAxis) {
      line[0] = p.Project(0, ax, 0);
      line[1] = p.Project(nx + 2, ax, 0);
      head[0] = p.Project(nx + 2, ax, 0);
      head[1] = p.Project(nx, ax - 1, 0);
      head[2] = p.Project(nx, ax + 1, 0);
    } else {
      line[0] = p.Project(ay, 0, 0);
      line[1] = p.Project(ay, ny + 2, 0);
      head[0] = p.Project(ay, ny + 2, 0);
      head[1] = p.Project(ay - 1, ny, 0);
      head[2] = p.Project(ay + 1, ny, 0);
    }
    head[3] = head[0];
    dc.MoveTo(line[0]);
    dc.LineTo(line[1]);
    // The pen is local, so it leaves the context before the arrow head is filled without an
    // outline.
    dc.RestorePen();
    TBrush arrow(ArrowColor);
    dc.Select(arrow);
    dc.SelectStockObject(NULL_PEN);
    dc.Polygon(head, 4);
    dc.RestoreBrush();
    dc.RestorePen();
  };
  if (LegendX) {
    axis(true);
  }
  if (LegendY) {
    axis(false);
  }

  {
    TPen pen(LineColor, 1, PS_SOLID);
    dc.Select(pen);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(TextColor);
    dc.SetBkColor(BkColor);
    auto labels = [&](Legend* legend, bool xAxis) {
      TPoint const a = xAxis ? p.Project(0, o.Ly, 0) : p.Project(o.Lx, 0, 0);
      TPoint const b = xAxis ? p.Project(0, o.Ly + 100 * sy, 0) : p.Project(o.Lx + 100 * sx, 0, 0);
      // Looks 100 steps farther outwards to see where the labels lead on the screen. If that is to
      // the left, the text ends at its anchor instead of starting there, and so grows away from
      // the plot.
      bool const endAtAnchor = b.x < a.x && Azimuth % 180 != 0;
      ForEachLabel(legend, [&](Legend const& l) {
        int const pos = l.Position;
        if (xAxis) {
          dc.MoveTo(p.Project(pos, ax - 1, 0));
          dc.LineTo(p.Project(pos, ax + 1, 0));
        } else {
          dc.MoveTo(p.Project(ay - 1, pos, 0));
          dc.LineTo(p.Project(ay + 1, pos, 0));
        }
        TPoint const anchor = xAxis ? p.Project(pos, o.Ly, 0) : p.Project(o.Lx, pos, 0);
        SIZE const s = measure(l);
        int const left = endAtAnchor ? anchor.x - s.cx : anchor.x;
        TRect r(left, anchor.y, left + s.cx, anchor.y + s.cy);
        dc.DrawTextA(l.Label->c_str(), static_cast<int>(l.Label->GetLength()), r, 0x101);
      });
    };
    if (LegendX) {
      labels(LegendX, true);
    }
    if (LegendY) {
      labels(LegendY, false);
    }
    dc.RestorePen();
    dc.SetBkMode(OPAQUE);
  }

  // Cells, back to front.
  TBrush white(TColor::White);
  dc.Select(white);
  TPen gray(TColor::Gray, 1, PS_SOLID);
  if (ColorMode == 0) {
    dc.SelectStockObject(BLACK_PEN);
  } else {
    dc.Select(gray);
  }
  int const colourMax = ColorValues ? MaxColorValue : MaxValue;
  int const outer0 = o.Rows ? o.Y0 : o.X0, outer1 = o.Rows ? o.Y1 : o.X1;
  int const inner0 = o.Rows ? o.X0 : o.Y0, inner1 = o.Rows ? o.X1 : o.Y1;
  int const outerStep = outer1 >= outer0 ? 1 : -1, innerStep = inner1 >= inner0 ? 1 : -1;
  int const lineLength = std::abs(inner1 - inner0) + 1;
  std::vector<TPoint> previous, current(static_cast<std::size_t>(lineLength));
  std::vector<int> previousColour, currentColour(static_cast<std::size_t>(lineLength));
  // The end is tested after the body, so the same loop runs upwards or downwards and still handles
  // the last line.
  for (int outer = outer0;; outer += outerStep) {
    int i = 0;
    for (int inner = inner0;; inner += innerStep, ++i) {
      int const x = o.Rows ? inner : outer;
      int const y = o.Rows ? outer : inner;
      // Values are stored by x first: with CountY = 10 the point (3, 4) is at index 34.
      int const index = x * CountY + y;
      auto const at = static_cast<std::size_t>(i);
      current[at] = p.Project(x, y, Values[index]);
      currentColour[at] = ColorValues ? ColorValues[index] : Values[index];
      if (i > 0) {
        bool const first = previous.empty();
        // The farthest line has no line behind it. Its polygons collapse to segments that draw
        // only the far edge.
        TPoint const back = first ? current[at] : previous[at];
        TPoint const backPrev = first ? current[at] : previous[at - 1];
        TPoint const poly[5] = {current[at - 1], current[at], back, backPrev, current[at - 1]};
        if (ColorMode == 0) {
          dc.Polygon(poly, 5);
        } else {
          int cv = currentColour[at];
          if (!first) {
            // The highest of these corners colours the whole cell, so a peak is not lost between
            // lower neighbours.
            cv = std::max({cv, previousColour[at], previousColour[at - 1]});
          }
          COLORREF colour;
          if (ColorMode == 1) {
            int const grey = (cv * 255 / colourMax) & 0xFF;
            colour = RGB(grey, grey, grey);
          } else {
            // The scale ends at 1000, short of the full turn of 1200, so that the maximum shows
            // magenta and not the red of 0.
            colour = GetSpectralColor(cv * 1000 / colourMax);
          }
          TBrush cell{TColor(colour)};
          dc.Select(cell);
          dc.Polygon(poly, 5);
          // The cell brush dies at the end of this block, so the longer-lived white one has to
          // replace it in the context first.
          dc.Select(white);
        }
      }
      if (inner == inner1) {
        break;
      }
    }
    previous = current;
    previousColour = currentColour;
    if (outer == outer1) {
      break;
    }
  }
  // Pen, brush and font are given back while the local pen and brush still exist.
  dc.RestorePen();
  dc.RestoreBrush();
  dc.RestoreFont();
}
