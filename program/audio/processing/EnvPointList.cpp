/*
 * Keeps draggable handles in a list sorted by their values and translates mouse events into new
 * values. The observer makes a value from a point relative to the origin, the list adjusts it to
 * the neighbours, and Reposition derives the handle's window position and hit rectangle from it.
 * Init has to run before any handle is added, since it empties the list and sets the origin and
 * handle size that Reposition uses. A drag runs from OnButtonDown through OnMouseMove to
 * OnButtonUp.
 */
#include "program/audio/processing/EnvPointList.h"

#include <algorithm>
#include <cstdlib>

// A handle owns its value, so a value must not be shared between handles.
EnvPoint::~EnvPoint() {
  delete Value;
}

int EnvPoint::Compare(TObject const& other, int) const {
  return Value->Compare(*static_cast<EnvPoint const&>(other).Value);
}

void TEnvPointList::Init(HWND window, TSize size, TPoint origin, TEnvPointObserver* observer,
                         unsigned flags, int maximum, int handleSize) {
  m_window = window;
  m_size = size;
  m_origin = origin;
  m_observer = observer;
  m_flags = flags;
  m_maximum = maximum;
  m_handleSize = handleSize;
  // Cleared along with the handles, since it may point to one of them.
  m_dragged = nullptr;
  DeleteAll();
  m_bounds = TRect(origin.x, origin.y, origin.x + size.cx - 1, origin.y + size.cy - 1);
}

EnvPoint* TEnvPointList::AddHandle(TEnvPointValue* value, int extra) {
  auto* handle = new EnvPoint(value, extra, 0);
  Reposition(*handle, false);
  InsertInSortedList(handle);
  return handle;
}

TRect TEnvPointList::HandleRect(TPoint const& point) const {
  int const half = m_handleSize / 2;
  return TRect(point.x - half, point.y - half, point.x + half + 1, point.y + half + 1);
}

void TEnvPointList::Reposition(EnvPoint& handle, bool notify) {
  TPoint relative(0, 0);
  handle.Value->ToScreen(relative, *this);
  handle.Position = TPoint(relative.x + m_origin.x, relative.y + m_origin.y);
  handle.Rect = HandleRect(handle.Position);
  if (notify && m_observer != nullptr) {
    m_observer->Changed(&handle);
  }
}

EnvPoint* TEnvPointList::FindOrCreate(TPoint const& point, bool allowCreate) {
  EnvPoint* before = nullptr;
  EnvPoint* after = First();
  // The handles run from left to right, so the search ends at the first one whose rectangle starts
  // right of the point. before and after are then the neighbours of the clicked stretch.
  while (after != nullptr && point.x >= after->Rect.left) {
    if (after->Rect.Contains(point)) {
      return after;
    }
    before = after;
    after = Next(after);
  }
  if (!allowCreate || GetCount() >= m_maximum || m_observer == nullptr) {
    return nullptr;
  }
  TRect const inside(m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.bottom);
  // A new handle needs a neighbour on both sides, so none is created outside the two end handles.
  if (!inside.Contains(point) || before == nullptr || after == nullptr) {
    return nullptr;
  }
  TPoint const& p = before->Position;
  TPoint const& r = after->Position;
  TPoint at(0, 0);
  bool hit = false;
  if (p.x != r.x) {
    // The line's height at the clicked x. Between (10, 20) and (110, 70) a click at x 50 gives y =
    // 20 + 50 * 40 / 100 = 40, and a half height of 3 accepts 37 to 43.
    int const y = p.y + (r.y - p.y) * (point.x - p.x) / (r.x - p.x);
    int const half = before->Rect.Height() / 2;
    if (point.y >= y - half && point.y <= y + half) {
      at = TPoint(point.x, y);
      hit = true;
    }
  }
  // On a steep line a small step in x moves y far beyond the tolerance, so the distance is also
  // tried sideways.
  if (!hit && p.y != r.y) {
    int const x = p.x + (r.x - p.x) * (point.y - p.y) / (r.y - p.y);
    int const half = before->Rect.Width() / 2;
    if (point.x >= x - half && point.x <= x + half) {
      at = TPoint(x, point.y);
      hit = true;
    }
  }
  if (!hit) {
    return nullptr;
  }
  TEnvPointValue* value =
      m_observer->CreateValue(*this, TPoint(at.x - m_origin.x, at.y - m_origin.y));
  if (value == nullptr) {
    return nullptr;
  }
  auto* handle = new EnvPoint(value, 0, 0);
  Reposition(*handle, false);
  InsertInSortedList(handle);
  m_observer->Changed(nullptr);
  return handle;
}

EnvPoint* TEnvPointList::OnButtonDown(TPoint const& point) {
  EnvPoint* const handle = FindOrCreate(point, (m_flags & kCreateOnLine) != 0);
  if (handle != nullptr) {
    m_dragged = handle;
    if (m_window != nullptr) {
      ::SetCapture(m_window);
    }
    m_captured = true;
  }
  return handle;
}

void TEnvPointList::OnMouseMove(TPoint const& point) {
  if (!m_captured || m_dragged == nullptr || m_observer == nullptr) {
    return;
  }
  // With the mouse captured, moves arrive from outside the window too; they are held at the edge.
  TPoint const clamped(std::clamp(point.x, m_bounds.left, m_bounds.right - 1),
                       std::clamp(point.y, m_bounds.top, m_bounds.bottom - 1));
  TEnvPointValue* value =
      m_observer->CreateValue(*this, TPoint(clamped.x - m_origin.x, clamped.y - m_origin.y));
  if (value == nullptr) {
    return;
  }
  EnvPoint& handle = *m_dragged;
  TEnvPointValue const& old = *handle.Value;
  if (value->IsEqual(old)) {
    delete value;
    return;
  }
  if (!(m_flags & kNoNeighbourLimits)) {
    EnvPoint const* const previous = Prev(&handle);
    EnvPoint const* const next = Next(&handle);
    // A handle that keeps its position cannot pass a neighbour, so the limits are not tried for
    // it.
    if (handle.Flags & EnvPoint::kKeepPosition) {
      value->KeepPosition(old);
    } else if (previous != nullptr && value->Compare(*previous->Value) <= 0) {
      value->PlaceAfter(*previous->Value);
    } else if (next != nullptr && value->Compare(*next->Value) >= 0) {
      value->PlaceBefore(*next->Value);
    }
  }
  if (handle.Flags & EnvPoint::kKeepLevel) {
    value->KeepLevel(old);
  }
  // The limits may have brought the value back to the old one; then nothing has changed and the
  // observer is not called.
  if (value->IsEqual(old)) {
    delete value;
    return;
  }
  // old refers to the value deleted here and must not be used after this line.
  delete handle.Value;
  handle.Value = value;
  Reposition(handle, true);
}

void TEnvPointList::OnButtonUp() {
  if (m_captured) {
    ::ReleaseCapture();
    m_captured = false;
  }
}

bool TEnvPointList::DeleteAt(TPoint const& point) {
  EnvPoint* const handle = FindOrCreate(point, false);
  // The first and the last handle cannot be deleted; they bound the stretches on which new ones
  // are created.
  if (handle == nullptr || Prev(handle) == nullptr || Next(handle) == nullptr) {
    return false;
  }
  // Without this a later mouse move would write to the deleted handle.
  if (handle == m_dragged) {
    m_dragged = nullptr;
  }
  Delete(handle);
  if (m_observer != nullptr) {
    m_observer->Changed(nullptr);
  }
  return true;
}

bool TEnvPointList::CanInsert(TEnvPointValue const& value) const {
  for (EnvPoint const* p = First(); p != nullptr; p = Next(p)) {
    int const order = p->Value->Compare(value);
    if (order == 0) {
      return false;
    }
    // The list is sorted, so no handle after the first greater one can be equal.
    if (order > 0) {
      break;
    }
  }
  return true;
}
