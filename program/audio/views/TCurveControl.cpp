/*
 * Shows the selected part of a wave with its envelopes drawn over it and lets the user edit them
 * by mouse, menu and undo. CheckDocument notes the document and selection and sets Shown, which is
 * null when there is nothing to draw. DrawContent lays out the lanes, picks a zoom that fits the
 * selection and has waveform and envelopes drawn. HitTest reads the caches handed to that drawing,
 * so it finds nothing before content is drawn or while they are stale. Edits change Envelopes, set
 * EnvelopesChanged and ask for a repaint, whose DrawContent then marks the caches stale.
 */
#include "program/audio/views/TCurveControl.h"

#include "foundation/system/TModule.h"
#include "foundation/text/NumberText.h"
#include "foundation/time/TimeToString.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TOutputBitmap.h"
#include "framework/window/TCommandEnabler.h"
#include "program/audio/document/PeripheryTexts.h"
#include "program/audio/document/TWave.h"
#include "program/audio/processing/TVerticalRulerControl.h"
#include "program/audio/views/CurveControlActions.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/TimeRuler.h"
#include "program/shell/LocalizedTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Shared by all controls of this class; while it is null, CheckDocument takes the active wave
// document.
TCurveControl::TDocumentSource g_documentSource = nullptr;

// The captions are bound by position when the string file is read: the
// germs hold the slots.
#define CURVE_ROW(id, text)                                                                        \
  { id, ProgramTextSlot(text), nullptr, 0, 0, nullptr, nullptr }
#define CURVE_SEPARATOR                                                                            \
  { TSpeedMenuGerm::Separator, nullptr, nullptr, 0, 0, nullptr, nullptr }

TSpeedMenuGerm const kCurveGerms[] = {
    CURVE_ROW(kCmEnvDeselectAll, kTextEnvDeselectAll),
    CURVE_ROW(kCmEnvDeleteSelected, kTextEnvDeleteSelected),
    CURVE_ROW(kCmEnvResetSelected, kTextEnvResetSelected),
    CURVE_ROW(kCmEnvResetAll, kTextEnvResetAll),
    CURVE_SEPARATOR,
    CURVE_ROW(kCmEnvInvert, kTextEnvInvert),
    CURVE_ROW(kCmEnvReverse, kTextEnvReverse),
    CURVE_SEPARATOR,
    CURVE_ROW(kCmEnvSpline, kTextEnvSpline),
    CURVE_SEPARATOR,
    CURVE_ROW(kCmEnvUndo, kTextEnvUndo),
    CURVE_ROW(kCmEnvRedo, kTextEnvRedo),
    {TSpeedMenuGerm::End, nullptr, nullptr, 0, 0, nullptr, nullptr},
};

bool AnySelected(TEnvelopeSet const& set, bool excludeJunctions) {
  for (int i = 0; i < set.Count(); ++i) {
    if (set[i].CountSelected(excludeJunctions) > 0) {
      return true;
    }
  }
  return false;
}

bool AnyNotFlat(TEnvelopeSet const& set) {
  for (int i = 0; i < set.Count(); ++i) {
    if (!set[i].IsFlatUnity()) {
      return true;
    }
  }
  return false;
}

// Perpendicular distance of p from the line through a and b.
double DistanceToLine(TPoint const& p, TPoint const& a, TPoint const& b, TPoint* projected) {
  double const dx = b.x - a.x;
  double const dy = b.y - a.y;
  double const length2 = dx * dx + dy * dy;
  // Both ends in one pixel make no line: the distance is then to that point, and the division by
  // length2 below is avoided.
  if (length2 == 0) {
    *projected = a;
    return std::hypot(double(p.x - a.x), double(p.y - a.y));
  }
  // t is the share of the way from a to b and is not held to 0..1, so the foot may lie beyond
  // either end. For a (0, 0), b (10, 0) and p (5, 3), t is 50 / 100 = 0.5, the foot is (5, 0) and
  // the distance is 30 / 10 = 3.
  double const t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
  projected->x = static_cast<int>(std::lround(a.x + t * dx));
  projected->y = static_cast<int>(std::lround(a.y + t * dy));
  return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / std::sqrt(length2);
}

} // namespace

HCURSOR LoadCurveCursor(int id) {
  HCURSOR cursor = nullptr;
  // Our cursors lie in the common resource library, the system's above 32000.
  if (id < 32000 && GetCommonRsc() != nullptr) {
    cursor = GetCommonRsc()->LoadCursorA(MAKEINTRESOURCEA(id));
  }
  // Ids from 32000 up are loaded from the system; one of ours that could not be loaded falls back
  // to the system arrow, 32512.
  if (cursor == nullptr) {
    cursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(id >= 32000 ? id : 32512));
  }
  return cursor;
}

DEFINE_RESPONSE_TABLE1(TCurveControl, TControl)
EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT),
    EV_MESSAGE(WM_SETCURSOR, EvSetCursor, B_U_U_U), END_RESPONSE_TABLE;

TCurveControl::TCurveControl(TWindow* parent, int id, TVerticalRulerControl* ruler,
                             TEnvelopeSet& envelopes)
    : TControl(parent, id), TUndoable(0x7FFFFFFF), Ruler(ruler), Envelopes(envelopes) {
  ClearFlag(FlagFromResource);
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  Attr.ExStyle = 0;
  SetBkgndColor(TColor::Transparent);
  InitPixelPeakCache(Peaks, -1);
  InitWaveDrawColors(Colors);
  Colors.Channels[0].Wave.Normal = TColor(COLORREF(0xF5DAD9));
  Colors.Channels[1].Wave.Normal = TColor(COLORREF(0xF5DAD9));
  DoMouseAction();
}

TCurveControl::~TCurveControl() {
  FreeWaveDrawDCs(Glyphs);
  FreePixelPeakCache(Peaks);
  for (TEnvelopeDrawCache& cache : Caches.Caches) {
    FreeEnvelopeDrawCache(cache);
  }
}

void TCurveControl::SetDocumentSource(TDocumentSource source) {
  g_documentSource = source;
}

TSpeedMenuGerm const* TCurveControl::GetCommandGerms() {
  return kCurveGerms;
}

// The cookie is the control itself, as OnStartMouseAction passes it. Only ids from
// kCmEnvDeselectAll to kCmEnvRedo are executed; setting up an item passes the enabler on to
// EnableCommand.
bool TCurveControl::MenuCallback(LONG_PTR cookie, int index, EMenuOpcode opcode, void*,
                                 TSpeedMenuEnabler* enabler, TSpeedMenu*) {
  auto* const control = reinterpret_cast<TCurveControl*>(cookie);
  if (control == nullptr) {
    return false;
  }
  if (opcode == MenuExecute) {
    if (index < kCmEnvDeselectAll || index > kCmEnvRedo) {
      return false;
    }
    control->ExecuteCommand(index);
  } else if (opcode == MenuSetUpItem && enabler != nullptr) {
    control->EnableCommand(*enabler);
  }
  return true;
}

// Compares the document's present state with what was seen last and returns whether anything
// differed. While painting it does not invalidate, since Paint is about to draw the new state and
// would otherwise ask for yet another paint.
bool TCurveControl::CheckDocument(bool painting) {
  TWave* const document =
      g_documentSource != nullptr ? g_documentSource() : GetActiveWaveDocument();
  std::int64_t const start = document != nullptr ? document->SelectionStart : -1;
  std::int64_t const end = document != nullptr ? document->SelectionEnd : -2;
  std::uint32_t const channels = document != nullptr ? document->GetActiveChannels() : 0;
  std::uint32_t const changes = document != nullptr ? document->ChangeCounter : 0;
  if (document == Seen && start == SeenStart && end == SeenEnd && channels == SeenChannels &&
      changes == SeenChanges) {
    return false;
  }
  // Another document's columns are no more this one's than old content's.
  if (changes != SeenChanges || document != Seen) {
    // A last column before the first leaves the peak cache empty, so the peaks have to be taken
    // anew. A mere change of selection or channels keeps them.
    Peaks.Last = Peaks.First - 1;
  }
  Seen = document;
  SeenStart = start;
  SeenEnd = end;
  SeenChannels = channels;
  SeenChanges = changes;
  // Only a selection that starts at 0 or later and does not end before its start is shown. Its
  // length, end - start + 1, is therefore at least 1, and DrawContent can divide by it.
  Shown = document != nullptr && start >= 0 && start <= end ? document : nullptr;
  Caches.Stale = true;
  if (!painting && GetHandle() != nullptr) {
    Invalidate(false);
  }
  return true;
}

void TCurveControl::EvSize(unsigned sizeType, TSize& size) {
  TWindow::EvSize(sizeType, size);
  // The handles and curves in the caches are pixel positions for the old size.
  Caches.Stale = true;
}

bool TCurveControl::EvSetCursor(HWND window, unsigned hitTest, unsigned mouseMsg) {
  if (hitTest != HTCLIENT) {
    return TWindow::EvSetCursor(window, hitTest, mouseMsg);
  }
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ::ScreenToClient(GetHandle(), &cursor);
  TCurveHit const hit = HitTest(TPoint(cursor.x, cursor.y));
  ::SetCursor(LoadCurveCursor(hit.Cursor));
  UpdateStatusText(hit);
  return true;
}

void TCurveControl::MarkEnvelopesChanged() {
  EnvelopesChanged = true;
}

void TCurveControl::RedrawNow() {
  if (GetHandle() != nullptr) {
    ::RedrawWindow(GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}

bool TCurveControl::IsSplineOn() const {
  return Envelopes.Count() > 0 && Envelopes[0].Points.Count() > 0 &&
         (Envelopes[0].Points[0].Flags & kEnvSpline) != 0;
}

// --- Layout and painting ---------------------------------------------------------------

void TCurveControl::LayOut(TRect const& client) {
  Area = client;
  // The top 16 rows stay free above the lanes as the layout's TopHeight; in a lower client the
  // area is empty rather than upside down.
  Area.top = std::min(client.top + 16, client.bottom);
  Layout = WaveDrawLayout();
  Layout.Outer = client;
  Layout.Inner = Area;
  Layout.TopHeight = Area.top - client.top;

  Title = Shown != nullptr ? Shown->GetTitle() : TString<char>();
  TitleRect = TRect();
  if (!Title.IsEmpty()) {
    HDC const screen = ::GetDC(nullptr);
    HGDIOBJ const old = ::SelectObject(screen, static_cast<HFONT>(GetFont(FontGui)));
    SIZE size{};
    ::GetTextExtentPoint32A(screen, Title.c_str(), static_cast<int>(Title.GetLength()), &size);
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    int const left = Area.left + (Area.Width() - size.cx) / 2;
    TitleRect = TRect(left, Area.bottom - size.cy, left + size.cx, Area.bottom);
    Layout.BottomHeight = size.cy;
  }

  // SeenChannels is 3 when both channels are active and 2 for the second alone; two lanes need
  // both.
  TwoLanes = Shown != nullptr && Shown->GetChannelCount() >= 2 && SeenChannels == 3;
  LaneHeight = TwoLanes ? Area.Height() / 2 : Area.Height();
  int const usable = LaneHeight - 2;
  int const half = usable / 2;
  int const lanes = TwoLanes ? 2 : 1;
  // The rows are top, half up, axis, half down and bottom. With a client of 216 rows and two lanes
  // the area starts at 16, LaneHeight is 100, usable 98 and half 49, so lane 0 gets 17, 41, 66, 90
  // and 114, and lane 1 the same rows plus 100.
  for (int lane = 0; lane < lanes; ++lane) {
    int const top = lane == 0 ? Area.top : Area.top + LaneHeight;
    int* const t = Ticks[lane];
    t[0] = top + 1;
    t[1] = top + half / 2 + 1;
    t[2] = top + half + 1;
    t[3] = top + half + half / 2 + 1;
    t[4] = top + usable;
  }
  auto rows = [&](int lane) {
    WaveDrawChannelRows r;
    r.Top = Ticks[lane][0];
    r.HalfUp = Ticks[lane][1];
    r.Axis = Ticks[lane][2];
    r.HalfDown = Ticks[lane][3];
    r.Bottom = Ticks[lane][4];
    return r;
  };
  if (TwoLanes) {
    Layout.Channels[0] = rows(0);
    Layout.Channels[1] = rows(1);
  } else {
    // One lane shows the active channel of a stereo document.
    bool const second = Shown != nullptr && Shown->GetChannelCount() >= 2 && SeenChannels == 2;
    Layout.Channels[second ? 1 : 0] = rows(0);
  }
  // The vertical ruler is another window, so the row is mapped into its coordinates. With two
  // lanes the centre is the dividing line, with one it is the lane's axis.
  if (Ruler != nullptr && Ruler->GetHandle() != nullptr) {
    POINT centre{0, TwoLanes ? Area.top + LaneHeight - 1 : Ticks[0][2]};
    ::MapWindowPoints(GetHandle(), Ruler->GetHandle(), &centre, 1);
    Ruler->SetCentre(centre.y);
  }
}

void TCurveControl::DrawContent(HDC dc, TRect const& client) {
  if (EnvelopesChanged) {
    Caches.Stale = true;
  }
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ContentDrawn = false;
  if (Shown != nullptr && client.Height() > 16) {
    LayOut(client);
    std::int64_t const length = SeenEnd - SeenStart + 1;
    for (int i = 0; i < Envelopes.Count(); ++i) {
      TEnvelope& envelope = Envelopes[i];
      int const n = envelope.Points.Count();
      // An envelope has to span the selection, its last point at length - 1, so it is stretched
      // when the selection's length has changed. With 500 samples a last point at 499 is left
      // alone.
      if (n > 0 && envelope.Points[n - 1].Position != static_cast<double>(length - 1)) {
        envelope.Stretch(static_cast<double>(length));
        Caches.Stale = true;
      }
    }
    int const width = std::max(1, int(Area.Width()));
    // Chooses a zoom at which the whole selection fits the width. 100 samples in 450 pixels give 4
    // pixels a sample; 1000 samples in 300 pixels give 1000 / 300 + 1 = 4 samples a pixel, or 250
    // columns. Without the 1 added, 3 samples a pixel would need 334 columns.
    if (length < width) {
      Zoom.Set(0, static_cast<int>(width / length));
    } else {
      Zoom.Set(length / width + 1, 0);
    }
    std::int64_t const lastShown = SeenStart + Zoom.PixelToLastSample(width - 1);
    TTimeRulerSettings settings;
    InitTimeRulerSettings(settings);
    // The ruler counts from the start of the selection, not of the document.
    settings.Offset = -SeenStart;
    settings.Metrics.SetSampleRate(Shown->SampleRate);
    TTimeRulerFormat format(Zoom, nullptr);
    format.Settings = &settings;
    InitWaveDrawDCs(Glyphs, dc);
    Colors.Title = Title;

    TWaveformDrawRequest request;
    request.Dc = dc;
    request.Glyphs = &Glyphs;
    request.Layout = &Layout;
    request.Colors = &Colors;
    request.Document = Shown;
    request.Peaks = &Peaks;
    request.Zoom = Zoom;
    request.First = SeenStart;
    request.Last = lastShown;
    request.Envelopes = &Envelopes;
    request.Caches = &Caches;
    request.EnvelopeOrigin = SeenStart;
    request.Ruler = &format;
    request.PastEndColor = RGB(0xC0, 0xC0, 0xC0);
    request.Window = GetHandle();
    DrawWaveformWithEnvelopes(request);
    if (TwoLanes) {
      HPEN const pen = ::CreatePen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
      HGDIOBJ const old = ::SelectObject(dc, pen);
      int const y = Area.top + LaneHeight - 1;
      ::MoveToEx(dc, Area.left, y, nullptr);
      ::LineTo(dc, Area.right, y);
      ::SelectObject(dc, old);
      ::DeleteObject(pen);
    }
    ContentDrawn = true;
  } else {
    // Without a usable selection, or without room below the top rows, only a hint is shown.
    // ContentDrawn stays false, which turns off hit testing and mouse actions.
    char const* const hint = ProgramText(kTextEnvHint);
    HGDIOBJ const old = ::SelectObject(dc, static_cast<HFONT>(GetFont(FontGui)));
    int const mode = ::SetBkMode(dc, TRANSPARENT);
    TRect box = client;
    ::DrawTextA(dc, hint, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SetBkMode(dc, mode);
    ::SelectObject(dc, old);
    if (Ruler != nullptr) {
      Ruler->SetCentre(0);
    }
  }
  EnvelopesChanged = false;
}

void TCurveControl::Paint(TDC& dc, bool, TRect& area, TPrintHelper const*) {
  CheckDocument(true);
  TRect const client = GetClientRect();
  if (client.Width() <= 0 || client.Height() <= 0) {
    return;
  }
  TOutputBitmap output(dc, TSize(client.Width(), client.Height()), "CurveControl");
  TBitmap* const bitmap = output.GetBitmap();
  // The whole client is drawn off screen and only the area asked for is copied, which avoids
  // flicker. Without a bitmap the content is drawn straight to the window.
  if (bitmap == nullptr) {
    DrawContent(dc.GetHDC(), client);
    return;
  }
  TMemoryDC memory(dc);
  memory.Select(*bitmap);
  DrawContent(memory.GetHDC(), client);
  ::BitBlt(dc.GetHDC(), area.left, area.top, area.Width(), area.Height(), memory.GetHDC(),
           area.left, area.top, SRCCOPY);
}

// --- Hit testing and status -------------------------------------------------------------

double TCurveControl::LevelAt(int y) const {
  double level = 0;
  if (TwoLanes) {
    // Counts up from the lower lane's bottom row, so both lanes together span one scale. With a
    // client of 216 rows, row 214 gives -1, the dividing row 115 gives 99 / 99 - 1 = 0 and row 16
    // gives 198 / 99 - 1 = 1.
    level = double(Ticks[1][4] - y) / std::max(1, LaneHeight - 1) - 1;
  } else {
    level = double(Ticks[0][4] - y) / std::max(1, GetHalfHeight()) - 1;
  }
  return std::clamp(level, -1.0, 1.0);
}

int TCurveControl::CursorFor(TCurveHit const& hit) const {
  bool const ctrl = ::GetKeyState(VK_CONTROL) < 0;
  bool const shift = ::GetKeyState(VK_SHIFT) < 0;
  if (hit.Kind == kCurveHitHandle) {
    std::uint32_t const flags = Envelopes[hit.Envelope].Points[hit.Point].Flags;
    // Flags 0x40 and 0x80 give a one-way cursor whatever the keys, 0x10 and 0x20 only while Ctrl
    // is up. The horizontal pair is asked first and wins when both directions are set.
    if ((flags & 0x40) || ((flags & 0x10) && !ctrl)) {
      return kCurveCursorHorizontal;
    }
    if ((flags & 0x80) || ((flags & 0x20) && !ctrl)) {
      return kCurveCursorVertical;
    }
    return kCurveCursorMove;
  }
  if (hit.Kind == kCurveHitLine) {
    TEnvelope const& envelope = Envelopes[hit.Envelope];
    if (!IsEnvelopeGroupShown(envelope, envelope.Points[hit.Point])) {
      return kCurveCursorHorizontal;
    }
    if (shift) {
      return kCurveCursorVertical;
    }
    return ctrl ? kCurveCursorHorizontal : kCurveCursorLine;
  }
  return kCurveCursorArrow;
}

TCurveHit TCurveControl::HitTest(TPoint const& p) const {
  TCurveHit hit;
  if (!ContentDrawn || Caches.Stale) {
    return hit;
  }
  hit.Sample = std::max<std::int64_t>(0, Zoom.PixelToSample(p.x - Area.left));
  hit.LevelOffset = LevelAt(p.y);
  hit.UpperLane = !TwoLanes || p.y < Area.top + LaneHeight - 1;
  int const count = std::min<int>(Envelopes.Count(), static_cast<int>(Caches.Caches.size()));
  // The first envelope hit wins, and within one its handles come before its line. The count is
  // also held to the number of caches, as an envelope may not have one yet.
  for (int e = 0; e < count && hit.Kind == kCurveHitNothing; ++e) {
    TEnvelope const& envelope = Envelopes[e];
    if ((envelope.DisplayFlags & kEnvShowHitTest) == 0) {
      continue;
    }
    TEnvelopeDrawCache const& cache = Caches.Caches[std::size_t(e)];
    for (std::size_t k = 0; k < cache.Handles.size(); ++k) {
      int const index = cache.FirstHandlePoint + static_cast<int>(k);
      // The envelope may have lost points since its handles were drawn, so the index is checked
      // against the present count.
      if (index >= envelope.Points.Count()) {
        break;
      }
      TPoint const& h = cache.Handles[k];
      if (p.x < h.x - 3 || p.x > h.x + 3 || p.y < h.y - 3 || p.y > h.y + 3 ||
          !IsEnvelopePointShown(envelope, envelope.Points[index])) {
        continue;
      }
      hit.Kind = kCurveHitHandle;
      hit.Point = index;
      hit.Envelope = e;
      hit.Box = TRect(h.x - 3, h.y - 3, h.x + 4, h.y + 4);
      hit.Projected = h;
      // Boxes of close handles overlap. Going on while the pointer is not left of this centre lets
      // the next handle take over: with handles at 10 and 14 and the pointer at 12, the second one
      // wins.
      if (p.x < h.x) {
        break;
      }
    }
    if (hit.Kind != kCurveHitNothing) {
      break;
    }
    std::vector<TPoint> const& line = cache.Curve.size() >= 2 ? cache.Curve : cache.Handles;
    std::size_t v = 1;
    while (v < line.size() && line[v].x < p.x) {
      ++v;
    }
    if (v >= line.size()) {
      continue;
    }
    TPoint const& a = line[v - 1];
    TPoint const& b = line[v];
    TPoint projected;
    // DistanceToLine measures to the endless line, so the pointer's row is also held to the
    // stretch's own height plus 4 pixels.
    if (DistanceToLine(p, a, b, &projected) > 4 || p.y < std::min(a.y, b.y) - 4 ||
        p.y > std::max(a.y, b.y) + 4) {
      continue;
    }
    // The point at or before the sample of the line's left end.
    double const sample = static_cast<double>(Zoom.PixelToLastSample(a.x - Area.left));
    // The second last point is the highest allowed, as a line needs a point after it. With fewer
    // than two points the index turns negative and the envelope is skipped.
    int const point =
        std::min(FindPointIndex(envelope.Points, sample), envelope.Points.Count() - 2);
    if (point < 0) {
      continue;
    }
    hit.Kind = kCurveHitLine;
    hit.Point = point;
    hit.Envelope = e;
    hit.Projected = projected;
    hit.Box = TRect(projected.x - 3, projected.y - 3, projected.x + 4, projected.y + 4);
  }
  hit.Cursor = CursorFor(hit);
  return hit;
}

void TCurveControl::UpdateStatusText(TCurveHit const& hit) {
  if (Shown == nullptr) {
    StatusText = TString<char>();
    return;
  }
  TTimeMetrics metrics;
  metrics.SetSampleRate(Shown->SampleRate);
  TString<char> const time = TimeToString(static_cast<long long>(hit.Sample), 961, metrics, 0);
  TString<char> const level = FloatToString(hit.LevelOffset * LevelFactor, 2);
  char buffer[256];
  // The localized text is the format, so it must take two strings, the time and then the level.
  // The result is cut to 255 characters.
  std::snprintf(buffer, sizeof buffer, ProgramText(kTextEnvStatus), time.c_str(), level.c_str());
  StatusText = buffer;
}

// --- Commands and undo ------------------------------------------------------------------

void TCurveControl::ExecuteCommand(int command) {
  // Undo and redo leave early: RestoreMemento marks and redraws the envelopes itself, and neither
  // may be recorded as a new step.
  if (command == kCmEnvUndo) {
    UndoCurrentState();
    return;
  }
  if (command == kCmEnvRedo) {
    RedoLastUndoneState();
    return;
  }
  // A copy from before the change, handed to RecordUndo as the state to go back to. Deselecting
  // changes no curve and is not recorded.
  TEnvelopeSet const before = Envelopes;
  int const count = Envelopes.Count();
  switch (command) {
  case kCmEnvDeselectAll:
    for (int i = 0; i < count; ++i) {
      Envelopes[i].SelectAll(false);
    }
    break;
  case kCmEnvDeleteSelected:
    for (int i = 0; i < count; ++i) {
      Envelopes[i].DeleteSelected();
    }
    RecordUndo(before, Envelopes);
    break;
  case kCmEnvResetSelected:
    for (int i = 0; i < count; ++i) {
      Envelopes[i].ResetSelectedLevels();
    }
    RecordUndo(before, Envelopes);
    break;
  case kCmEnvResetAll: {
    // Read before MakeLevel replaces the curve, since IsSplineOn looks at the flags of the first
    // point; the spline is then switched again for each envelope.
    bool const spline = IsSplineOn();
    for (int i = 0; i < count; ++i) {
      Envelopes[i].MakeLevel(1000);
      if (spline) {
        Envelopes[i].ToggleSpline(0, nullptr, true);
      }
    }
    RecordUndo(before, Envelopes);
    break;
  }
  case kCmEnvInvert:
    for (int i = 0; i < count; ++i) {
      Envelopes[i].InvertLevels();
    }
    RecordUndo(before, Envelopes);
    break;
  case kCmEnvReverse:
    for (int i = 0; i < count; ++i) {
      Envelopes[i].Reverse();
    }
    RecordUndo(before, Envelopes);
    break;
  case kCmEnvSpline: {
    bool switchedOn = false;
    for (int i = 0; i < count; ++i) {
      switchedOn = Envelopes[i].ToggleSpline(0, nullptr, true);
    }
    // A spline through two points is a straight line, so the user is told when switching it on
    // shows no change. switchedOn holds the last envelope's answer.
    if (switchedOn && count > 0 && Envelopes[0].Points.Count() <= 2) {
      InfoMessage(ProgramText(kTextEnvSplineInfo));
    }
    RecordUndo(before, Envelopes);
    break;
  }
  default:
    return;
  }
  MarkEnvelopesChanged();
  if (GetHandle() != nullptr) {
    Invalidate(false);
  }
}

void TCurveControl::EnableCommand(TCommandEnabler& enabler) {
  switch (static_cast<int>(enabler.GetId())) {
  case kCmEnvDeselectAll:
  case kCmEnvResetSelected:
    enabler.Enable(AnySelected(Envelopes, false));
    break;
  case kCmEnvDeleteSelected:
    // Junctions are left out of the count here, so a selection of junctions alone does not enable
    // deleting.
    enabler.Enable(AnySelected(Envelopes, true));
    break;
  case kCmEnvResetAll:
  case kCmEnvInvert:
  case kCmEnvReverse:
    enabler.Enable(AnyNotFlat(Envelopes));
    break;
  case kCmEnvSpline:
    enabler.Enable(true);
    enabler.SetCheck(IsSplineOn());
    break;
  case kCmEnvUndo:
    enabler.Enable(GetNumUndoMementos() > 0);
    break;
  case kCmEnvRedo:
    enabler.Enable(GetNumRedoMementos() > 0);
    break;
  default:
    break;
  }
}

bool TCurveControl::RecordUndo(TEnvelopeSet const& before, TEnvelopeSet const& after) {
  // The later state only serves for the comparison and lives on the stack; the earlier one is
  // allocated because the undo list may keep it.
  TEnvelopeMemento const reference(after);
  return AdoptMementoIfDifference(new TEnvelopeMemento(before), reference);
}

TUndoMemento* TCurveControl::RestoreMemento(TUndoMemento* memento, bool) {
  auto* const step = dynamic_cast<TEnvelopeMemento*>(memento);
  if (step == nullptr) {
    return nullptr;
  }
  // Taken before the set is overwritten and returned, so that the step can be reversed in turn. A
  // memento of another kind changes nothing and gives null.
  auto* const current = new TEnvelopeMemento(Envelopes);
  Envelopes = step->GetSet();
  RebuildEnvelopeSet(Envelopes);
  MarkEnvelopesChanged();
  if (GetHandle() != nullptr) {
    Invalidate(false);
  }
  return current;
}

TMouseAction* TCurveControl::OnStartMouseAction(EMouseButton button, unsigned,
                                                TPoint const& point) {
  if (!ContentDrawn) {
    return nullptr;
  }
  if (button == MouseButtonRight) {
    TSpeedMenu::Execute(this, &TCurveControl::MenuCallback, kCurveGerms,
                        reinterpret_cast<LONG_PTR>(this));
    return nullptr;
  }
  TCurveHit const hit = HitTest(point);
  if (hit.Kind != kCurveHitNothing) {
    return new TCurveControlAction(*this, hit, point);
  }
  // A press on empty ground clears the selection in all envelopes and starts a rubber band; a
  // press on a handle or line leaves the selection to TCurveControlAction.
  for (int i = 0; i < Envelopes.Count(); ++i) {
    Envelopes[i].SelectAll(false);
  }
  MarkEnvelopesChanged();
  Invalidate(false);
  return new TEnvelopeControlRubberAction(*this, point);
}
