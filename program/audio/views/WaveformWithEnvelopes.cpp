/*
 * Paints a wave pane into a device context: lane backgrounds, level lines, the trace from cached
 * peaks, hatching past the end, envelopes with their handles, a title and notices.
 * DrawWaveformWithEnvelopes paints these as layers in a fixed order, so later ones cover earlier
 * ones, and it brackets them with SaveDC and RestoreDC. Envelopes can act twice: as a gain on the
 * trace, through TTrace, and as curves drawn from cached pixel points that are rebuilt only when
 * stale. The handles are copied from device contexts that InitWaveDrawDCs must have filled
 * beforehand.
 */
#include "program/audio/views/WaveformWithEnvelopes.h"

#include "framework/graphics/TFont.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/views/PixelPeakCache.h"
#include "program/audio/views/TimeRuler.h"
#include "program/audio/views/WaveDrawColors.h"
#include "program/audio/views/WaveDrawLayout.h"
#include "program/audio/views/WavePane.h"
#include "program/shell/LocalizedTexts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

HBITMAP g_glyphs[kHandleGlyphCount] = {};

// The glyphs are drawn once for the process: a framed box whose fill tells
// the state, the active channel's in blue.
void MakeGlyphs() {
  // The first entry doubles as the sign that the whole set has been made.
  if (g_glyphs[0] != nullptr) {
    return;
  }
  struct TLook {
    COLORREF Frame;
    COLORREF Fill;
  };
  // The rows are indexed by the glyph constants DrawEnvelope chooses from, so their order has to
  // match those.
  TLook const looks[kHandleGlyphCount] = {
      {RGB(0, 0, 0), RGB(255, 255, 255)}, {RGB(0, 0, 0), RGB(0, 0, 0)},
      {RGB(0, 0, 0), RGB(255, 0, 0)},     {RGB(0, 0, 160), RGB(255, 255, 255)},
      {RGB(0, 0, 160), RGB(0, 0, 160)},
  };
  HDC const screen = ::GetDC(nullptr);
  HDC const memory = ::CreateCompatibleDC(screen);
  for (int i = 0; i < kHandleGlyphCount; ++i) {
    // Made compatible with the screen and not with the memory context: a new memory context holds
    // a monochrome bitmap, and the glyphs would lose their colours.
    g_glyphs[i] = ::CreateCompatibleBitmap(screen, kHandleGlyphSize, kHandleGlyphSize);
    HGDIOBJ const old = ::SelectObject(memory, g_glyphs[i]);
    RECT const whole{0, 0, kHandleGlyphSize, kHandleGlyphSize};
    HBRUSH const frame = ::CreateSolidBrush(looks[i].Frame);
    HBRUSH const fill = ::CreateSolidBrush(looks[i].Fill);
    ::FillRect(memory, &whole, frame);
    // Filling one pixel further in leaves the first fill visible as the frame.
    RECT const inner{1, 1, kHandleGlyphSize - 1, kHandleGlyphSize - 1};
    ::FillRect(memory, &inner, fill);
    ::DeleteObject(frame);
    ::DeleteObject(fill);
    ::SelectObject(memory, old);
  }
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

// Limits a 64-bit pixel distance before it becomes an int, so that adding the pane's left edge
// cannot overflow. A point a million pixels to the right becomes 16000.
int Clamp16000(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -16000, 16000));
}

void FillColor(HDC dc, RECT const& rect, COLORREF color) {
  // Empty and inverted rectangles are dropped here, which the selection fill relies on when the
  // selection lies outside the pane.
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    return;
  }
  COLORREF const old = ::SetBkColor(dc, color);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

void HorizontalLine(HDC dc, int left, int right, int y, COLORREF color, int style) {
  // Style 1 gives a solid line and other values a dotted one. The transparent mode below lets the
  // lane's background show through the gaps between the dots.
  HPEN const pen = ::CreatePen(style == 1 ? PS_SOLID : PS_DOT, 1, color);
  HGDIOBJ const old = ::SelectObject(dc, pen);
  int const oldMode = ::SetBkMode(dc, TRANSPARENT);
  ::MoveToEx(dc, left, y, nullptr);
  ::LineTo(dc, right, y);
  ::SetBkMode(dc, oldMode);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

// The envelope levels at a document sample that scale a channel's wave.
float EnvelopeGain(TEnvelopeSet* set, int channel, bool twoChannels, double position) {
  if (set == nullptr) {
    return 1.0f;
  }
  // The gain starts at 1, and an envelope without segments leaves it there. The fade applies to
  // any channel, the pan only when there are two; where both exist their gains multiply.
  float gain = 1.0f;
  if (TEnvelope const* fade = FindFadeEnvelopeForChannel(*set, channel == 0)) {
    if (fade->Segments.Count() > 0) {
      gain *= fade->ValueAt(position);
    }
  }
  if (twoChannels) {
    if (TEnvelope const* pan = FindEnvelopeKind65537(*set)) {
      if (pan->Segments.Count() > 0) {
        float value = pan->ValueAt(position);
        ApplyPanLaw(value, 0, channel == 0);
        gain *= value;
      }
    }
  }
  return gain;
}

void DrawCentredText(HDC dc, TRect const& band, char const* text, COLORREF color,
                     COLORREF background, bool opaque) {
  int const length = static_cast<int>(std::strlen(text));
  if (length == 0) {
    return;
  }
  HGDIOBJ const oldFont = ::SelectObject(dc, static_cast<HFONT>(GetFont(FontGui)));
  SIZE size{};
  ::GetTextExtentPoint32A(dc, text, length, &size);
  COLORREF const oldColor = ::SetTextColor(dc, color);
  COLORREF const oldBack = ::SetBkColor(dc, background);
  int const oldMode = ::SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
  // The position worked out below is the text's top left corner, so the alignment is set to match
  // it. A text 80 pixels wide in a band of 200 starts 60 pixels in; one wider than the band
  // overhangs equally on both sides.
  UINT const oldAlign = ::SetTextAlign(dc, TA_LEFT | TA_TOP);
  ::TextOutA(dc, band.left + (band.Width() - size.cx) / 2, band.top + (band.Height() - size.cy) / 2,
             text, length);
  ::SetTextAlign(dc, oldAlign);
  ::SetBkMode(dc, oldMode);
  ::SetBkColor(dc, oldBack);
  ::SetTextColor(dc, oldColor);
  ::SelectObject(dc, oldFont);
}

// Rebuilds one envelope's curve and handle points for the range.
void BuildCache(TEnvelopeDrawCache& cache, TEnvelope const& envelope, TWaveformDrawRequest const& r,
                TEnvelopeBand const& band) {
  cache.Curve.clear();
  cache.Handles.clear();
  cache.FirstHandlePoint = 0;
  // Turns an envelope position into a sample count from the start of the range. With an origin of
  // 1000 and a range starting at 5000, position 4500 becomes sample 500.
  std::int64_t const shift = r.EnvelopeOrigin - r.First;
  int const left = r.Layout->Inner.left;
  auto xOf = [&](double position, bool last) {
    std::int64_t const n = static_cast<std::int64_t>(position) + shift;
    // A closing point takes the same conversion that sizes the trace's columns, so that the curve
    // ends with the trace.
    std::int64_t const px = last ? r.Zoom.SampleToLastPixel(n) : r.Zoom.SamplesToPixels(n);
    return left + Clamp16000(px);
  };
  // Level 1 falls on the unity row and level 0 one scale below it. With the row at 50 and a scale
  // of 50, level 0 is at 100 and level 2 at 0.
  auto yOf = [&](float level) {
    return Clamp16000(
        static_cast<std::int64_t>(std::lround(band.UnityRow - level * band.Scale + band.Scale)));
  };
  double const firstPosition = static_cast<double>(r.First - r.EnvelopeOrigin);
  double const lastPosition = static_cast<double>(r.Last - r.EnvelopeOrigin);

  if ((envelope.DisplayFlags & kEnvCurvedSegments) != 0 && envelope.Segments.Count() > 0) {
    int const count = envelope.Segments.Count();
    int i = std::max(0, FindSegmentIndex(envelope.Segments, firstPosition));
    for (; i < count; ++i) {
      TEnvelopeSegment const& s = envelope.Segments[i];
      TPoint const p(xOf(s.Position, i == count - 1), yOf(s.Value));
      std::size_t const n = cache.Curve.size();
      // Keeps at most two points per pixel column, the first and the latest, so a long envelope
      // cannot swell the polyline. Rows 10, 40 and 25 in one column leave 10 and 25.
      if (n >= 2 && cache.Curve[n - 1].x == p.x && cache.Curve[n - 2].x == p.x) {
        cache.Curve[n - 1].y = p.y;
      } else {
        cache.Curve.push_back(p);
      }
      // Stops only after a point beyond the range has been stored, so that the line runs on to the
      // right edge.
      if (s.Position > lastPosition) {
        break;
      }
    }
  }

  int const points = envelope.Points.Count();
  if (points == 0) {
    return;
  }
  // The first point at or after the range's start, by bisection.
  TEnvelopePoint probe{firstPosition, 0.0f, 0, 0, 0.0f};
  int lo = 0;
  int hi = points;
  while (lo < hi) {
    int const mid = (lo + hi) / 2;
    if (ComparePointPosition(envelope.Points[mid], probe) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // A range that starts inside a stretch keeps the point before it, so that
  // the polyline enters from the left.
  int first = lo > 0 && lo < points ? lo - 1 : std::min(lo, points - 1);
  if (lo >= points) {
    first = points - 1;
  }
  // Ties the two lists together: handle k belongs to envelope point FirstHandlePoint + k. If the
  // bisection ends at point 3, the handles start with point 2.
  cache.FirstHandlePoint = first;
  for (int i = first; i < points; ++i) {
    TEnvelopePoint const& point = envelope.Points[i];
    bool const last = i == points - 1 || (point.Flags & kEnvFadeOutGroup) != 0;
    cache.Handles.emplace_back(xOf(point.Position, last), yOf(point.Level));
    if (point.Position > lastPosition) {
      break;
    }
  }
}

void DrawEnvelope(HDC dc, TEnvelope const& envelope, TEnvelopeDrawCache const& cache,
                  TWaveformDrawRequest const& r, int channel) {
  if (IsNeutralFadeEnvelope(envelope)) {
    return;
  }
  // An envelope drawn over both lanes has channel -1 and takes the first channel's colour.
  COLORREF const color = r.Colors->Channels[std::clamp(channel, 0, 1)].Edges.Normal;
  HPEN const pen = ::CreatePen(PS_SOLID, 1, color);
  HGDIOBJ const oldPen = ::SelectObject(dc, pen);
  // A curved envelope has its own points for the line; for a straight one the handles themselves
  // are the corners.
  std::vector<TPoint> const& line =
      (envelope.DisplayFlags & kEnvCurvedSegments) != 0 ? cache.Curve : cache.Handles;
  if (line.size() >= 2) {
    ::Polyline(dc, reinterpret_cast<POINT const*>(line.data()), static_cast<int>(line.size()));
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  if (r.Glyphs == nullptr) {
    return;
  }
  // The test against 0 is needed because -1 stands for both lanes here: without it, such an
  // envelope would count as active whenever no channel is.
  bool const active = r.ActiveChannel >= 0 && r.ActiveChannel == channel;
  int const half = kHandleGlyphSize / 2;
  for (std::size_t k = 0; k < cache.Handles.size(); ++k) {
    int const index = cache.FirstHandlePoint + static_cast<int>(k);
    // Ends the loop should the cache hold more handles than the envelope has points.
    if (index >= envelope.Points.Count()) {
      break;
    }
    TEnvelopePoint const& point = envelope.Points[index];
    if (!IsEnvelopePointShown(envelope, point)) {
      continue;
    }
    bool const selected = (point.Flags & kEnvSelected) != 0;
    // The active channel takes precedence and has no look of its own for ramp points; elsewhere a
    // selected ramp point shows as selected.
    int glyph = selected ? kGlyphSelected : kGlyphNormal;
    if (active) {
      glyph = selected ? kGlyphActiveSelected : kGlyphActiveNormal;
    } else if (!selected && (point.Flags & kEnvRampPoint) != 0) {
      glyph = kGlyphHighlighted;
    }
    HDC const source = r.Glyphs->Glyph[glyph];
    if (source != nullptr) {
      ::BitBlt(dc, cache.Handles[k].x - half, cache.Handles[k].y - half, kHandleGlyphSize,
               kHandleGlyphSize, source, 0, 0, SRCCOPY);
    }
  }
}

// The channel whose lane an envelope is drawn in (-1: both lanes).
int EnvelopeChannel(WaveDrawLayout const& layout, TEnvelope const& envelope) {
  bool firstChannel = true;
  bool const single = envelope.IsSingleChannel(&firstChannel);
  // A negative axis marks a lane that is not shown. An envelope for both channels then falls to
  // the one visible lane, and so does a single-channel envelope whose own lane is hidden.
  bool const twoLanes = layout.Channels[0].Axis >= 0 && layout.Channels[1].Axis >= 0;
  if (!single) {
    return twoLanes ? -1 : (layout.Channels[0].Axis >= 0 ? 0 : 1);
  }
  int const wanted = firstChannel ? 0 : 1;
  if (layout.Channels[wanted].Axis >= 0) {
    return wanted;
  }
  return layout.Channels[0].Axis >= 0 ? 0 : 1;
}

} // namespace

void InitWaveDrawDCs(TWaveDrawDCs& dcs, HDC reference) {
  MakeGlyphs();
  for (int i = 0; i < kHandleGlyphCount; ++i) {
    // Slots already filled are passed over, so the call may be repeated.
    if (dcs.Glyph[i] == nullptr) {
      dcs.Glyph[i] = ::CreateCompatibleDC(reference);
      dcs.Old[i] = ::SelectObject(dcs.Glyph[i], g_glyphs[i]);
    }
  }
}

void FreeWaveDrawDCs(TWaveDrawDCs& dcs) {
  for (int i = 0; i < kHandleGlyphCount; ++i) {
    // The original bitmap goes back in before the context is deleted, which leaves the glyph
    // bitmap free to be selected again by a later InitWaveDrawDCs.
    if (dcs.Glyph[i] != nullptr) {
      ::SelectObject(dcs.Glyph[i], dcs.Old[i]);
      ::DeleteDC(dcs.Glyph[i]);
      dcs.Glyph[i] = nullptr;
    }
  }
}

void FreeEnvelopeDrawCache(TEnvelopeDrawCache& cache) {
  // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
  std::vector<TPoint>().swap(cache.Curve);
  std::vector<TPoint>().swap(cache.Handles);
  cache.FirstHandlePoint = 0;
}

TEnvelopeBand EnvelopeBandOf(WaveDrawLayout const& layout, TEnvelope const& envelope) {
  TEnvelopeBand band;
  int const channel = EnvelopeChannel(layout, envelope);
  if (channel < 0) {
    int const top = layout.Channels[0].Top;
    int const bottom = layout.Channels[1].Bottom;
    // With the first lane's top at 10 and the second's bottom at 209 the scale is 100 and the
    // unity row 109, so level 0 falls on row 209.
    band.Scale = (bottom - top + 1) / 2.0;
    band.UnityRow = static_cast<int>(std::lround(bottom - band.Scale));
    return band;
  }
  WaveDrawChannelRows const& rows = layout.Channels[channel];
  band.UnityRow = rows.Axis;
  // Unity lies on the lane's axis and level 2 at its top. The minimum of 1 keeps the scale
  // positive in a lane too low to have rows above its axis.
  band.Scale = std::max(1, rows.Axis - rows.Top);
  return band;
}

namespace {

// One channel's trace: the row of a level, the gain at a column (the
// envelopes' included when they are applied) and whether a column is
// selected.
struct TTrace {
  // The request and the rows are borrowed, so a trace must not outlive the draw call that made it.
  TWaveformDrawRequest const& R;
  WaveDrawChannelRows const& Rows;
  int Channel;
  bool Stereo;
  int Left;
  // Document samples, both ends included; a negative first sample means no selection.
  std::int64_t SelFirst;
  std::int64_t SelLast;

  double Factor() const {
    // Pixels per unit of level, with full scale filling the lane from axis to top. With 100 rows
    // above an axis at row 100 and both level factors 1, a level of 16384 is 50 rows high and
    // lands on row 50.
    double const half = std::max(1, Rows.Axis - Rows.Top);
    return half * R.LevelFactors[0] * R.LevelFactors[1] / 32767.0;
  }
  int RowOf(int v, double factor) const {
    // Truncation towards zero puts equal levels of either sign equally far from the axis. The
    // clamp comes before the conversion to int, so that an amplified level stops at the lane's
    // edge and cannot overflow.
    double const y = Rows.Axis - std::trunc(v * factor);
    return static_cast<int>(std::clamp(y, double(Rows.Top), double(Rows.Bottom)));
  }
  double FactorAt(int column) const {
    double const f = Factor();
    if (R.Envelopes == nullptr || (R.Flags & kWaveDrawApplyEnvelopes) == 0) {
      return f;
    }
    // The envelopes are asked at document positions counted from their own origin, not from the
    // start of the drawn range.
    std::int64_t const sample = R.First + R.Zoom.PixelToSample(column);
    return f * EnvelopeGain(R.Envelopes, Channel, Stereo,
                            static_cast<double>(sample - R.EnvelopeOrigin));
  }
  bool IsSelected(int column) const {
    std::int64_t const sample = R.First + R.Zoom.PixelToSample(column);
    return SelFirst >= 0 && sample >= SelFirst && sample <= SelLast;
  }
};

void DrawPeakTrace(HDC dc, TTrace const& trace, TPeakEntry const* mine, int columns,
                   HPEN const pens[2]) {
  // One vertical segment per column, one poly-polyline per colour.
  std::vector<POINT> parts[2];
  for (int x = 0; x < columns; ++x) {
    double const factor = trace.FactorAt(x);
    TPeakEntry const e = mine[x];
    int const top = trace.RowOf(PeakMaximum(e), factor);
    int const bottom = trace.RowOf(PeakMinimum(e), factor);
    // Sorting the columns by selection lets each pen draw its whole share in one call.
    std::vector<POINT>& part = parts[trace.IsSelected(x) ? 1 : 0];
    part.push_back({trace.Left + x, top});
    // GDI leaves out the last pixel of a line, so the end lies one row further down; a column
    // whose maximum and minimum share a row would otherwise vanish.
    part.push_back({trace.Left + x, bottom + 1});
  }
  for (int k = 0; k < 2; ++k) {
    if (parts[k].empty()) {
      continue;
    }
    // Each polyline has two points: 300 columns give 600 points and 300 counts of 2.
    std::vector<DWORD> counts(parts[k].size() / 2, 2);
    ::SelectObject(dc, pens[k]);
    ::PolyPolyline(dc, parts[k].data(), counts.data(), static_cast<DWORD>(counts.size()));
  }
}

void DrawLineTrace(HDC dc, TTrace const& trace, TPeakEntry const* mine, int columns,
                   HPEN const pens[2], bool steps) {
  // Column 0 is read without a check, so the caller must pass at least one column.
  int current = trace.IsSelected(0) ? 1 : 0;
  ::SelectObject(dc, pens[current]);
  int previous = trace.RowOf(PeakMaximum(mine[0]), trace.FactorAt(0));
  ::MoveToEx(dc, trace.Left, previous, nullptr);
  for (int x = 1; x < columns; ++x) {
    int const y = trace.RowOf(PeakMaximum(mine[x]), trace.FactorAt(x));
    int const want = trace.IsSelected(x) ? 1 : 0;
    if (want != current) {
      current = want;
      ::SelectObject(dc, pens[current]);
    }
    if (steps) {
      // A step is drawn along the old row up to the column and then straight to the new row. Rows
      // 40, 40 and 60 give a corner at column 2, and the last run is finished after the loop.
      if (y != previous) {
        ::LineTo(dc, trace.Left + x, previous);
        ::LineTo(dc, trace.Left + x, y);
      }
    } else {
      ::LineTo(dc, trace.Left + x, y);
    }
    previous = y;
  }
  ::LineTo(dc, trace.Left + columns, previous);
}

// The hatching over the part of the pane past the document's end.
void HatchPastEnd(HDC dc, TRect const& p, COLORREF color) {
  // CreateBitmap expects each row padded to 16 bits, hence a WORD for eight pixels.
  static WORD const stripes[8] = {0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE};
  HBITMAP const pattern = ::CreateBitmap(8, 8, 1, 1, stripes);
  HBRUSH const brush = ::CreatePatternBrush(pattern);
  HDC const memory = ::CreateCompatibleDC(dc);
  // The hatching is prepared in a bitmap of its own, where the monochrome brush takes its two
  // colours from the text and background colours. The inverting copy then leaves the pane
  // unchanged under the black pixels and flips it under the coloured ones.
  HBITMAP const bitmap = ::CreateCompatibleBitmap(dc, p.Width(), p.Height());
  HGDIOBJ const oldBitmap = ::SelectObject(memory, bitmap);
  ::SetTextColor(memory, color);
  ::SetBkColor(memory, RGB(0, 0, 0));
  RECT const all{0, 0, p.Width(), p.Height()};
  ::FillRect(memory, &all, brush);
  ::BitBlt(dc, p.left, p.top, p.Width(), p.Height(), memory, 0, 0, SRCINVERT);
  ::SelectObject(memory, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::DeleteObject(brush);
  ::DeleteObject(pattern);
}

// The envelopes over the wave, their drawing caches built anew when stale.
void DrawEnvelopes(HDC dc, TWaveformDrawRequest const& r, WaveDrawLayout const& layout) {
  TEnvelopeSet& set = *r.Envelopes;
  std::vector<TEnvelopeDrawCache>& caches = r.Caches->Caches;
  // Caches match envelopes by index, and only their number is compared here. Whoever changes the
  // zoom, the range, the layout or an envelope has to set Stale, or the old pixel points are drawn
  // again.
  if (r.Caches->Stale || caches.size() != static_cast<std::size_t>(set.Count())) {
    caches.resize(static_cast<std::size_t>(set.Count()));
    for (int i = 0; i < set.Count(); ++i) {
      FreeEnvelopeDrawCache(caches[std::size_t(i)]);
      BuildCache(caches[std::size_t(i)], set[i], r, EnvelopeBandOf(layout, set[i]));
    }
  }
  for (int i = 0; i < set.Count(); ++i) {
    DrawEnvelope(dc, set[i], caches[std::size_t(i)], r, EnvelopeChannel(layout, set[i]));
  }
  r.Caches->Stale = false;
}

} // namespace

TWaveformDrawResult DrawWaveformWithEnvelopes(TWaveformDrawRequest const& r) {
  TWaveformDrawResult result;
  // These three are required; without the other pointers the steps that need them are skipped.
  if (r.Dc == nullptr || r.Layout == nullptr || r.Colors == nullptr) {
    return result;
  }
  HDC const dc = r.Dc;
  WaveDrawLayout const& layout = *r.Layout;
  bool const backgroundOnly = (r.Flags & kWaveDrawBackgroundOnly) != 0;
  // The restore at the end also undoes the clipping, so no return may be put between the two.
  int const saved = ::SaveDC(dc);

  // 1. Clip.
  RECT box{};
  ::GetClipBox(dc, &box);
  TRect clip = layout.Outer & TRect(box);
  if (!backgroundOnly) {
    ::IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  }

  // 2. Range within the document.
  std::int64_t const length = r.Document != nullptr ? r.Document->GetLength() : 0;
  // Without a document, or with an empty one, this is -1. For a range starting at 0 or later, the
  // peak, trace and notice steps then drop out while the backgrounds are still painted.
  std::int64_t last = std::min(r.Last, length - 1);
  result.LastDrawn = last;
  TRect const inner = layout.Inner;
  if (r.Last > last && r.Document != nullptr) {
    // For a length of 1000 and a range from 900 to 1199, the end lies 100 samples in, or 25 pixels
    // at 4 samples per pixel. A range that starts beyond the end counts as 0, so the whole width
    // is past the end.
    std::int64_t const endPixel =
        r.Zoom.SamplesToPixels(std::max<std::int64_t>(0, last + 1 - r.First));
    int const x = inner.left + Clamp16000(endPixel);
    if (x < inner.right) {
      result.PastEnd = TRect(std::max(x, int(inner.left)), inner.top, inner.right, inner.bottom);
    }
  }

  // 3. Ruler band.
  if (r.Ruler != nullptr && !backgroundOnly && inner.Width() >= 20 && layout.TopHeight > 0) {
    TRect const band(inner.left, layout.Outer.top, inner.right,
                     layout.Outer.top + layout.TopHeight);
    // The ruler gets pointers to two locals, which is why both are cleared again before this block
    // ends.
    r.Ruler->Band = &band;
    std::int64_t const origin = r.First;
    r.Ruler->Origin = &origin;
    TTimeRuler::Draw(*r.Ruler, dc, &clip, nullptr, nullptr);
    r.Ruler->Band = nullptr;
    r.Ruler->Origin = nullptr;
    result.RulerDrawn = true;
  }

  // 4. Modes.
  bool const peaks = r.Zoom.PixelsPerSample == 0 && r.Zoom.SamplesPerPixel >= 9;
  // Between the two modes, below 9 samples and up to 3 pixels per sample, the levels are joined by
  // slanting lines.
  bool const steps = r.Zoom.PixelsPerSample > 3;

  // 5. Peak data.
  int const channels = r.Document != nullptr ? std::min(2, r.Document->GetChannelCount()) : 0;
  TPeakEntry* entries[2] = {nullptr, nullptr};
  // This stays when no fill is tried. The notice at the end repeats the fill's conditions, so the
  // failure text appears only after an actual attempt.
  int status = PeakCacheFailed;
  if (r.Document != nullptr && r.Peaks != nullptr && last >= r.First && !backgroundOnly) {
    status = r.Peaks->Fill(*r.Document, channels >= 2, r.Zoom, static_cast<int>(r.First),
                           static_cast<int>(last), &entries[0], &entries[1]);
    // Only the data changes lanes; colours, selection and envelope gains stay with the lane.
    if (r.ReversedChannels) {
      std::swap(entries[0], entries[1]);
    }
  }
  result.PeakStatus = status;

  // 6. Channels.
  std::int64_t const selFirst = r.SelectionStart;
  std::int64_t const selLast = r.SelectionEnd;
  auto pixelOf = [&](std::int64_t sample) -> int {
    return static_cast<int>(inner.left) + Clamp16000(r.Zoom.SamplesToPixels(sample - r.First));
  };
  // The last pixel is an index, so one is added to make a count: ten samples at 4 pixels each end
  // at pixel 39 and give 40 columns. The pane's width is the upper limit.
  int const columns = last >= r.First
                          ? static_cast<int>(std::min<std::int64_t>(
                                r.Zoom.SampleToLastPixel(last - r.First) + 1, inner.Width()))
                          : 0;
  for (int c = 0; c < 2; ++c) {
    WaveDrawChannelRows const& rows = layout.Channels[c];
    if (rows.Axis < 0) {
      continue;
    }
    WaveDrawChannelColors const& colors = r.Colors->Channels[c];
    // Lane rows include the bottom one, whereas a RECT excludes it, hence the added 1.
    RECT const lane{inner.left, rows.Top, inner.right, rows.Bottom + 1};
    FillColor(dc, lane, colors.Background.Normal);
    if (selLast >= selFirst && selFirst >= 0) {
      // The right edge is where the sample after the selection begins, so that the last selected
      // sample is covered in full.
      int const s0 = std::max(int(inner.left), pixelOf(selFirst));
      int const s1 = std::min(int(inner.right), pixelOf(selLast + 1));
      FillColor(dc, RECT{s0, rows.Top, s1, rows.Bottom + 1}, colors.Background.Selected);
    }
    HorizontalLine(dc, inner.left, inner.right, rows.Axis, colors.Axis, colors.AxisStyle);
    HorizontalLine(dc, inner.left, inner.right, rows.HalfUp, colors.HalfLevel,
                   colors.HalfLevelStyle);
    HorizontalLine(dc, inner.left, inner.right, rows.HalfDown, colors.HalfLevel,
                   colors.HalfLevelStyle);
    // A lane without a channel, or without complete peaks, ends here with its background and level
    // lines.
    if (backgroundOnly || status != PeakCacheComplete || c >= channels) {
      continue;
    }
    TPeakEntry const* const mine = entries[c] != nullptr ? entries[c] : entries[0];
    if (mine == nullptr || columns <= 0) {
      continue;
    }
    TTrace const trace{r, rows, c, channels >= 2, static_cast<int>(inner.left), selFirst, selLast};
    // The index is the one the trace functions use: 0 for normal columns, 1 for selected ones.
    HPEN const pens[2] = {::CreatePen(PS_SOLID, 1, colors.Wave.Normal),
                          ::CreatePen(PS_SOLID, 1, colors.Wave.Selected)};
    HGDIOBJ const oldPen = ::SelectObject(dc, pens[0]);
    if (peaks) {
      DrawPeakTrace(dc, trace, mine, columns, pens);
    } else {
      DrawLineTrace(dc, trace, mine, columns, pens, steps);
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pens[0]);
    ::DeleteObject(pens[1]);
  }

  // 7. Past the end.
  if (!result.PastEnd.IsEmpty() && !backgroundOnly) {
    HatchPastEnd(dc, result.PastEnd, r.PastEndColor);
  }

  // 8. Envelopes.
  if (r.Envelopes != nullptr && r.Caches != nullptr && !backgroundOnly) {
    DrawEnvelopes(dc, r, layout);
  }

  // 9. Title.
  if (!r.Colors->Title.IsEmpty() && !backgroundOnly) {
    // The title gets at least 16 rows, so with a lower bottom margin its band reaches up into the
    // area above.
    TRect const band(inner.left, layout.Outer.bottom - std::max(layout.BottomHeight, 16),
                     inner.right, layout.Outer.bottom);
    // With a transparent title background the white passed below has no effect, as the text is
    // then drawn without a box.
    bool const opaque = r.Colors->TitleBackground != TColor::Transparent;
    DrawCentredText(dc, band, r.Colors->Title.c_str(), r.Colors->TitleText,
                    opaque ? COLORREF(r.Colors->TitleBackground) : RGB(255, 255, 255), opaque);
  }

  // 10. Notices.
  if (!backgroundOnly && r.Document != nullptr && r.Peaks != nullptr && last >= r.First) {
    int text = 0;
    // A pending fill still shows its text when the request names no window; only the registration
    // is left out.
    if (status == PeakCachePending) {
      if (r.Window != nullptr) {
        AddPeakWaitingWindow(r.Window);
      }
      text = kPeaksPendingText;
    } else if (status == PeakCacheFailed) {
      text = kPeaksFailedText;
    }
    if (text != 0) {
      DrawCentredText(dc, inner, ProgramText(text), RGB(255, 128, 128), RGB(0, 0, 0), true);
    }
  }
  ::RestoreDC(dc, saved);
  return result;
}
