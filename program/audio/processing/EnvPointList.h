// A generic editor of draggable point handles inside a window: a sorted list
// of handles, each wrapping a value object that an observer supplies, with
// hit testing on handles and on the straight lines between them, creation of
// a handle where a line is clicked, dragging within the neighbours and
// deletion. Positions are window points; all meaning lies in the values.
#ifndef PROGRAM_AUDIO_PROCESSING_ENVPOINTLIST_H
#define PROGRAM_AUDIO_PROCESSING_ENVPOINTLIST_H

#include "foundation/core/Geometry.h"
#include "foundation/core/TDoubleList.h"

#include <windows.h>

class TEnvPointList;

class TEnvPointValue {
public:
  virtual bool IsEqual(TEnvPointValue const& other) const = 0;
  // Below 0, 0 or above 0.
  virtual int Compare(TEnvPointValue const& other) const = 0;
  virtual void PlaceAfter(TEnvPointValue const& other) = 0;
  virtual void PlaceBefore(TEnvPointValue const& other) = 0;
  virtual void KeepPosition(TEnvPointValue const& other) = 0;
  virtual void KeepLevel(TEnvPointValue const& other) = 0;
  // The handle's position relative to the list's origin.
  virtual void ToScreen(TPoint& point, TEnvPointList const& list) const = 0;
  virtual ~TEnvPointValue() = default;
};

class EnvPoint;

class TEnvPointObserver {
public:
  virtual TEnvPointValue* CreateValue(TEnvPointList& list, TPoint const& point) = 0;
  // The handle that changed, or none for a creation or a deletion.
  virtual void Changed(EnvPoint* handle) = 0;
  virtual ~TEnvPointObserver() = default;
};

class EnvPoint : public TListElement {
public:
  enum : unsigned { kKeepPosition = 1, kKeepLevel = 2 };

  EnvPoint(TEnvPointValue* value, int a, int b) : Value(value), A(a), B(b) {}
  ~EnvPoint() override;
  EnvPoint(EnvPoint const&) = delete;
  EnvPoint& operator=(EnvPoint const&) = delete;
  int Compare(TObject const& other, int mode) const override;

  TRect Rect;
  TPoint Position;
  TEnvPointValue* Value;
  unsigned Flags = 0;
  int A;
  int B;
};

class TEnvPointList : public TDoubleList {
public:
  enum : unsigned { kCreateOnLine = 1, kNoNeighbourLimits = 4 };

  TEnvPointList() = default;
  void Init(HWND window, TSize size, TPoint origin, TEnvPointObserver* observer, unsigned flags,
            int maximum, int handleSize);
  EnvPoint* AddHandle(TEnvPointValue* value, int extra);
  TRect HandleRect(TPoint const& point) const;
  void Reposition(EnvPoint& handle, bool notify);
  EnvPoint* FindOrCreate(TPoint const& point, bool allowCreate);
  EnvPoint* OnButtonDown(TPoint const& point);
  void OnMouseMove(TPoint const& point);
  void OnButtonUp();
  bool DeleteAt(TPoint const& point);
  bool CanInsert(TEnvPointValue const& value) const;

  EnvPoint* First() const { return static_cast<EnvPoint*>(GetFirst()); }
  static EnvPoint* Next(EnvPoint const* p) { return static_cast<EnvPoint*>(p->GetNext()); }
  static EnvPoint* Prev(EnvPoint const* p) { return static_cast<EnvPoint*>(p->GetPrev()); }
  TPoint const& GetOrigin() const { return m_origin; }
  TRect const& GetBounds() const { return m_bounds; }
  bool IsCaptured() const { return m_captured; }
  EnvPoint* GetDragged() const { return m_dragged; }

private:
  HWND m_window = nullptr;
  TSize m_size;
  TPoint m_origin;
  unsigned m_flags = 0;
  int m_maximum = 0;
  int m_handleSize = 0;
  bool m_captured = false;
  EnvPoint* m_dragged = nullptr;
  TRect m_bounds;
  TEnvPointObserver* m_observer = nullptr;
};

#endif
