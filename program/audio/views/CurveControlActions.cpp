/*
 * Turns mouse drags on the curve control into changes of its envelopes. The press fixes the
 * selection and takes a backup, each move restores that backup and applies the offset again, and
 * the release settles the selection and records the undo step. Which points move depends on what
 * was hit, on the selection and on Shift and Ctrl. The rubber band only changes selection flags,
 * and keeps its last rectangle so that it can be erased by drawing it a second time.
 */
#include "program/audio/views/CurveControlActions.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Touches the selection bit alone; the other flags, such as the section marks, stay as they are.
void Select(TEnvelopePoint& point, bool on) {
  point.Flags = on ? point.Flags | kEnvSelected : point.Flags & ~kEnvSelected;
}

bool IsSelected(TEnvelopePoint const& point) {
  return (point.Flags & kEnvSelected) != 0;
}

// Callers take this before and after a step and compare the two, to mark and repaint only on a
// real change; a different point count also compares unequal.
std::vector<bool> Selection(TEnvelope const& envelope) {
  std::vector<bool> states;
  for (int k = 0; k < envelope.Points.Count(); ++k) {
    states.push_back(IsSelected(envelope.Points[k]));
  }
  return states;
}

} // namespace

// --- Handles and lines -------------------------------------------------------------------

TCurveControlAction::TCurveControlAction(TCurveControl& control, TCurveHit const& hit,
                                         TPoint const& press)
    : TMouseAction(hit.Kind == kCurveHitHandle ? press : hit.Projected,
                   hit.Kind == kCurveHitHandle ? 0 : -1),
      Control(control), Area(control.GetArea()), Snapshot(control.GetEnvelopes()[hit.Envelope]),
      Backup(Snapshot), SetBefore(control.GetEnvelopes()), Hit(hit), PointIndex(hit.Point),
      EnvelopeIndex(hit.Envelope), Handle(hit.Kind == kCurveHitHandle) {}

// With two lanes, an envelope for a single channel has half the usable height for its range and
// one for both has all of it. At a usable height of 199, 25 pixels down give -25 / 100 = -0.25 for
// a single channel and -0.125 for both. The sign turns because screen y grows downward, and the
// lower bound of 1 keeps a collapsed control from dividing by zero.
float TCurveControlAction::LevelDelta(int pixels) const {
  double delta = 0;
  if (Control.IsTwoLanes()) {
    bool firstChannel = true;
    bool const single = Control.GetEnvelopes()[EnvelopeIndex].IsSingleChannel(&firstChannel);
    int const usable = Control.GetUsableHeight();
    delta = single ? double(pixels) / std::max(1, (usable + 1) / 2)
                   : double(pixels) / std::max(1, usable + 1);
  } else {
    delta = double(pixels) / std::max(1, Control.GetHalfHeight());
  }
  return static_cast<float>(-delta);
}

void TCurveControlAction::OnButtonDown() {
  TEnvelope& target = Target();
  int const n = target.Points.Count();
  std::uint32_t const keys = GetModifierKey();
  if (IsDoubleClick()) {
    DoubleClicked = true;
    if (Handle && PointIndex < n) {
      TEnvelopePoint& point = target.Points[PointIndex];
      // The ends of a section cannot be deleted, so a double click puts them back to level 1
      // instead. The level is written directly, which is why the segments are rebuilt here.
      if (point.Flags & (kEnvSectionStart | kEnvSectionEnd)) {
        point.Level = 1.0f;
        target.BuildSegments();
      } else {
        target.DeletePoint(PointIndex);
      }
    } else if (!Handle) {
      std::int64_t const position =
          Control.GetZoom().PixelToLastSample(Hit.Projected.x - Area.left);
      target.InsertPointOnCurve(static_cast<double>(position), -1.0f);
    }
    Control.MarkEnvelopesChanged();
    Control.RedrawNow();
    // A move starts by copying Backup over the target, so the edit has to be in Backup or the next
    // move would drop it.
    Backup = target;
    return;
  }
  if (Handle && PointIndex < n) {
    if (keys & MK_CONTROL) {
      Select(target.Points[PointIndex], !IsSelected(target.Points[PointIndex]));
    } else if (keys & MK_SHIFT) {
      // The first and last points of a fade are left out when looking for the other end of the
      // range.
      bool const fade = target.IsFadeKind();
      int const from = fade ? 1 : 0;
      int const to = fade ? n - 2 : n - 1;
      int other = -1;
      // The nearest selected point to the left wins, and the right side is searched only if there
      // is none. With 2 and 9 selected, a press on 6 selects 2 to 6.
      for (int k = PointIndex - 1; k >= from && other < 0; --k) {
        if (IsSelected(target.Points[k])) {
          other = k;
        }
      }
      for (int k = PointIndex + 1; k <= to && other < 0; ++k) {
        if (IsSelected(target.Points[k])) {
          other = k;
        }
      }
      if (other < 0) {
        Select(target.Points[PointIndex], true);
      } else {
        for (int k = std::min(other, PointIndex); k <= std::max(other, PointIndex); ++k) {
          Select(target.Points[k], true);
        }
      }
    } else {
      // A press on a selected handle keeps the whole selection, so that the group can be dragged;
      // OnButtonUp clears it if no drag followed. An unselected handle becomes the only selected
      // one, for the length of the drag.
      WasSelected = IsSelected(target.Points[PointIndex]);
      if (!WasSelected) {
        target.SelectAll(false);
        Select(target.Points[PointIndex], true);
        SelectedOnPress = true;
      }
    }
    Control.MarkEnvelopesChanged();
    Control.Invalidate(false);
  } else if (!Handle && PointIndex >= 0 && PointIndex < n - 1) {
    TEnvelopePoint& a = target.Points[PointIndex];
    TEnvelopePoint& b = target.Points[PointIndex + 1];
    // Line i joins points i and i + 1. With both ends selected a drag moves just these two points;
    // otherwise it shifts the level of the whole curve.
    if (keys & (MK_CONTROL | MK_SHIFT)) {
      target.SelectAll(false);
      Select(target.Points[PointIndex], true);
      Select(target.Points[PointIndex + 1], true);
      BothEnds = true;
    } else if (IsSelected(a) && IsSelected(b)) {
      BothEnds = true;
    }
    LineClicked = true;
    if (BothEnds) {
      Control.MarkEnvelopesChanged();
      Control.RedrawNow();
    }
  }
  // Counted after the press has changed the selection, since it decides between moving one point
  // and moving the group.
  SelectedCount = target.CountSelected(false);
  // Unlike Snapshot, which dates from before the press, this copy holds the new selection, so the
  // moves keep it.
  Backup = target;
}

void TCurveControlAction::OnMouseMove() {
  if (!IsNowDragging()) {
    return;
  }
  TEnvelope& target = Target();
  target = Backup;
  TPoint const current = GetCurrentPoint();
  TPoint const start = GetStartPoint();
  float dy = LevelDelta(current.y - start.y);
  int const pixels = current.x - start.x;
  // The zoom converts a distance without sign; the direction is put back below.
  double dx = static_cast<double>(Control.GetZoom().PixelsToSamples(std::abs(pixels)));
  if (pixels < 0) {
    dx = -dx;
  }
  double const limit = static_cast<double>(Control.GetSelectionLength() - 1);
  std::uint32_t const keys = GetModifierKey();
  bool const shift = (keys & MK_SHIFT) != 0;
  bool const ctrl = (keys & MK_CONTROL) != 0;
  if (Handle) {
    // A lone handle follows both axes, and Shift with Ctrl holds its position in time. For a
    // group, Shift alone allows only sideways movement and Shift with Ctrl only vertical.
    if (SelectedCount < 2) {
      if (shift && ctrl) {
        dx = 0;
      }
      target.MovePoint(limit, PointIndex, dx, dy, ctrl, nullptr, 0);
    } else {
      if (shift) {
        if (ctrl) {
          dx = 0;
        } else {
          dy = 0;
        }
      }
      target.MoveSelected(limit, dx, dy);
    }
  } else if (BothEnds) {
    // The reverse of what one might expect from the handles: a line moves vertically by default,
    // and Shift switches it to sideways.
    if (shift) {
      dy = 0;
    } else {
      dx = 0;
    }
    target.MoveSelected(limit, dx, dy);
  } else {
    // Selects everything so that the level change reaches all points; OnButtonUp puts the old
    // selection back.
    target.SelectAll(true);
    if (dy != 0) {
      target.ChangeLevels(dy, false);
    }
  }
  // The target went back to the press state first: what is shown changes
  // with every move that got here.
  Control.MarkEnvelopesChanged();
  Control.RedrawNow();
  Control.UpdateStatusText(Control.HitTest(current));
}

bool TCurveControlAction::OnButtonUp() {
  TEnvelope& target = Target();
  std::vector<bool> const before = Selection(target);
  if (LineClicked) {
    // Flags can be restored by index only while the count is unchanged; otherwise the indices no
    // longer name the same points, and the selection is cleared.
    if (target.Points.Count() == Snapshot.Points.Count()) {
      for (int k = 0; k < target.Points.Count(); ++k) {
        Select(target.Points[k], IsSelected(Snapshot.Points[k]));
      }
    } else {
      target.SelectAll(false);
    }
  }
  bool const ended = DoubleClicked || HasDraggingOccured();
  if (Handle) {
    // After a drag, a selection made by this press is dropped, while an existing group stays
    // selected. After a plain click on a selected handle the group is dropped.
    if (ended) {
      if (SelectedOnPress) {
        target.SelectAll(false);
      }
    } else if (WasSelected) {
      target.SelectAll(false);
    }
  }
  if (Selection(target) != before) {
    Control.MarkEnvelopesChanged();
    Control.Invalidate(false);
  }
  // SetBefore was copied at construction, so the step spans the whole gesture, including the
  // selection changes made on the press.
  Control.RecordUndo(SetBefore, Control.GetEnvelopes());
  return ended;
}

// --- Rubber band -------------------------------------------------------------------------

TEnvelopeControlRubberAction::TEnvelopeControlRubberAction(TCurveControl& control,
                                                           TPoint const& press)
    : TMouseAction(press, 0), Control(control) {}

void TEnvelopeControlRubberAction::OnButtonDown() {
  ::SetCursor(LoadCurveCursor(kCurveCursorRubber));
}

// The pen mode inverts what is beneath it, so drawing the same rectangle twice restores the
// picture. The null brush leaves the inside alone.
void TEnvelopeControlRubberAction::DrawRect(TRect const& rect) {
  HWND const window = Control.GetHandle();
  HDC const dc = ::GetDC(window);
  HGDIOBJ const oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  HGDIOBJ const oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  int const oldRop = ::SetROP2(dc, R2_NOTXORPEN);
  ::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  ::SetROP2(dc, oldRop);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::ReleaseDC(window, dc);
}

void TEnvelopeControlRubberAction::OnMouseMove() {
  if (!IsNowDragging()) {
    return;
  }
  TPoint const a = GetStartPoint();
  TPoint const b = GetCurrentPoint();
  TRect current(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  current = current & Control.GetArea();
  if (current.IsEmpty()) {
    // One fixed form for no band, whether the drag is flat or lies outside the area.
    current = TRect();
  }
  TEnvelopeSet& set = Control.GetEnvelopes();
  TEnvelopeDrawCaches const& caches = Control.GetDrawCaches();
  bool changed = false;
  for (int e = 0; e < set.Count(); ++e) {
    TEnvelope& envelope = set[e];
    std::vector<bool> const before = Selection(envelope);
    // The selection is rebuilt on each move, so handles that the band has left again lose it, as
    // do those of envelopes that cannot be hit.
    envelope.SelectAll(false);
    if ((envelope.DisplayFlags & kEnvShowHitTest) != 0 &&
        static_cast<std::size_t>(e) < caches.Caches.size() && !current.IsEmpty()) {
      TEnvelopeDrawCache const& cache = caches.Caches[std::size_t(e)];
      int const n = envelope.Points.Count();
      bool const fade = envelope.IsFadeKind();
      for (std::size_t k = 0; k < cache.Handles.size(); ++k) {
        // The cache may start at a later point: with FirstHandlePoint 3, handle 2 belongs to point
        // 5. Indices past the end and the two end points of a fade are skipped.
        int const index = cache.FirstHandlePoint + static_cast<int>(k);
        if (index >= n || (fade && (index == 0 || index == n - 1))) {
          continue;
        }
        TPoint const& h = cache.Handles[k];
        // A handle covers 3 pixels to each side of its centre, and touching it is enough. With h.x
        // = 10 it spans 7 to 13, so a band starting at 13 takes it and one starting at 14 does
        // not.
        if (current.left < h.x + 4 && h.x - 3 < current.right && current.top < h.y + 4 &&
            h.y - 3 < current.bottom) {
          Select(envelope.Points[index], true);
        }
      }
    }
    changed = changed || Selection(envelope) != before;
  }
  // A full redraw already removes the old band, and drawing it again would leave a stray one. Only
  // without a redraw is it erased by hand, and in both cases before the new one is drawn.
  if (changed) {
    Control.MarkEnvelopesChanged();
    Control.RedrawNow();
  } else if (!Last.IsEmpty()) {
    DrawRect(Last);
  }
  if (!current.IsEmpty()) {
    DrawRect(current);
  }
  Last = current;
}

bool TEnvelopeControlRubberAction::OnButtonUp() {
  if (!Last.IsEmpty()) {
    DrawRect(Last);
  }
  Last = TRect();
  return true;
}
