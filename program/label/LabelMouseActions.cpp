// The mouse actions of the label pane: rubber-band selection, drawing a new
// object, resizing by a handle and moving (live with the left button, as
// outlines with the right one, which then offers to move or copy). Every
// change they make is one undo step of the current unit.
#include "program/label/LabelMouseActions.h"

#include "framework/menus/TSpeedMenu.h"
#include "framework/window/TMouseAction.h"
#include "program/label/LabelDrawing.h"
#include "program/label/LabelOperations.h"
#include "program/label/TLabel.h"
#include "program/label/TLabelUnit.h"
#include "program/label/TLabelView.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The move action compares the answer of RunMoveMenu with the two commands; with any other answer
// the objects stay where they were.
enum { kMoveMenu = 152, kCmCopyHere = 2177, kCmMoveHere = 2178 };

// Pixels have y growing downwards, so the smaller y becomes the top. A drag from (50, 80) to (20,
// 100) gives left 20, top 80, right 50, bottom 100.
TRect NormalizedPixels(TPoint const& a, TPoint const& b) {
  return TRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// Adds the same amount to opposite edges, so the size is kept and it works with y up or down.
void Shift(TRect& r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

// A label rectangle with y up made proper: top above bottom.
TRect ProperLabelRect(TRect r) {
  if (r.left > r.right) {
    std::swap(r.left, r.right);
  }
  if (r.top < r.bottom) {
    std::swap(r.top, r.bottom);
  }
  return r;
}

// Common ground of the pane's mouse actions: the unit they change, the way from pixels to label
// units and the immediate repaint.
class TLabelMouseAction : public TMouseAction {
public:
  TLabelMouseAction(TLabelPane& pane, TPoint const& start)
      : TMouseAction(start, -1), Pane(pane), View(pane.GetView()) {}
  // The cast picks the rectangle form of MarkRulers, as a bare nullptr would also fit the form
  // taking an object.
  ~TLabelMouseAction() override { View.MarkRulers(static_cast<TRect const*>(nullptr), true); }

protected:
  TLabelUnit& Unit() const { return View.CurrentUnit(); }
  // A pane point in label units.
  TPoint ToLabel(TPoint const& pixel) const {
    // The point goes to hundredths of a millimetre with y up, then loses the page's scrolled
    // origin and at last the zoom. With p.x 3000, an origin of 1000 and zoom 2, the label x is
    // 1000. Dividing before subtracting would scale the margin and scroll position wrongly.
    TPoint p = pixel;
    Pane.ScaleFromPixelsToLogicalUnits(&p, 1, MM_HIMETRIC);
    double const zoom = View.GetZoom();
    // The vertical axis enters with the opposite sign to the horizontal one because y grows
    // upwards here.
    TPoint const origin(TLabelView::kMargin - View.GetAxis(false).Position,
                        View.GetAxis(true).Position - TLabelView::kMargin);
    return TPoint(static_cast<int>((p.x - origin.x) / zoom),
                  static_cast<int>((p.y - origin.y) / zoom));
  }
  // UpdateWindow paints before returning. The actions rely on this: they lend the pane a pointer
  // to their own rectangles and take it back right after the call.
  void RepaintNow() {
    Pane.Invalidate(false);
    Pane.UpdateWindow();
  }

  TLabelPane& Pane;
  TLabelView& View;
};

// Rubber-band selection, started by a press that hits no object. The selection is worked out again
// at each move, from the start point to the current one.
class TSelectObjectAction : public TLabelMouseAction {
public:
  using TLabelMouseAction::TLabelMouseAction;

  void OnButtonDown() override {
    // Without Ctrl or Shift the press itself clears the selection, so a plain click on empty space
    // deselects everything.
    if ((GetModifierKey() & (MK_CONTROL | MK_SHIFT)) == 0) {
      Unit().SelectAll(false);
      RepaintNow();
    }
  }
  void OnMouseMove() override {
    if (!IsNowDragging()) {
      return;
    }
    TRect const pixels = NormalizedPixels(GetStartPoint(), GetCurrentPoint());
    TRect const label = ProperLabelRect(View.PixelRectToLabel(pixels));
    bool const keep = (GetModifierKey() & (MK_CONTROL | MK_SHIFT)) != 0;
    Unit().SelectInRect(label, !keep);
    Unit().NormalizeSelection();
    Rubber = pixels;
    // The pane holds this pointer for the length of the repaint alone, so it cannot outlive the
    // action that owns the rectangle.
    Pane.RubberRect = &Rubber;
    RepaintNow();
    Pane.RubberRect = nullptr;
  }
  bool OnButtonUp() override {
    Pane.Invalidate(false);
    // A right click without a drag opens the context menu with no object.
    if (IsRightButton() && IsFirstClick() && !HasDraggingOccured()) {
      View.RunContextMenu(nullptr);
    }
    return true;
  }

private:
  TRect Rubber;
};

// Draws the outline of a new object straight onto the window and creates the object on release.
// The outline is inverted into the picture, so drawing the same shape a second time removes it;
// Shape and Direction must therefore stay unchanged between the two calls.
class TCreateObjectAction : public TLabelMouseAction {
public:
  TCreateObjectAction(TLabelPane& pane, TPoint const& start, bool lineMode)
      : TLabelMouseAction(pane, start), LineMode(lineMode) {}

  void OnMouseMove() override {
    if (!IsNowDragging()) {
      return;
    }
    // The old outline has to go before Shape and Direction change, or the second drawing would
    // miss the first and leave it on the screen.
    if (Drawn) {
      DrawShape();
    }
    Shape = NormalizedPixels(GetStartPoint(), GetCurrentPoint());
    if (LineMode) {
      // The longer side decides the line's direction, and equal sides give a horizontal one. The
      // line lies on the left or top edge of the dragged area: from (100, 100) to (90, 160) the
      // width 10 is below the height 60, so it runs vertically at x 90.
      if (Shape.Width() < Shape.Height()) {
        Direction = 2;
        Shape.right = Shape.left;
      } else {
        Direction = 1;
        Shape.bottom = Shape.top;
      }
    }
    DrawShape();
    Drawn = true;
    TRect const label = ProperLabelRect(View.PixelRectToLabel(Shape));
    View.MarkRulers(&label, true);
  }
  bool OnButtonUp() override {
    if ((Shape.Width() == 0 && Shape.Height() == 0 && Direction == 0) || !Drawn) {
      return true;
    }
    double const diagonal = std::hypot(double(Shape.Width()), double(Shape.Height()));
    // Drags shorter than three pixels count as a slip: 2 by 2 has a diagonal of about 2.83, so the
    // outline is erased and nothing is created.
    if (diagonal < 3.0) {
      DrawShape();
      return true;
    }
    // A line has no thickness yet, so a copy is widened by 6 pixels to each side: x 90 becomes 84
    // to 96. Shape itself stays as drawn, because the erasing below needs it.
    TRect rect = Shape;
    if (Direction == 2) {
      rect.left -= 6;
      rect.right += 6;
    } else if (Direction == 1) {
      rect.top -= 6;
      rect.bottom += 6;
    }
    DrawShape();
    Drawn = false;
    View.CreateObjectFromRubber(rect, true);
    return true;
  }

private:
  void DrawShape() {
    HDC const dc = ::GetDC(Pane.GetHandle());
    {
      // The inner block destroys these before ReleaseDC, in reverse order: the selections first
      // and the pen last, as GDI wants a pen out of the device context before it is deleted.
      TLabelPen const pen(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
      TLabelGdiSelect const selectPen(dc, pen);
      // The hollow brush leaves the inside of the rectangle untouched.
      TLabelGdiSelect const selectBrush(dc, ::GetStockObject(NULL_BRUSH));
      int const rop = ::SetROP2(dc, R2_NOTXORPEN);
      if (Direction == 2) {
        ::MoveToEx(dc, Shape.left, Shape.top, nullptr);
        ::LineTo(dc, Shape.left, Shape.bottom);
      } else if (Direction == 1) {
        ::MoveToEx(dc, Shape.left, Shape.top, nullptr);
        ::LineTo(dc, Shape.right, Shape.top);
      } else {
        ::Rectangle(dc, Shape.left, Shape.top, Shape.right, Shape.bottom);
      }
      ::SetROP2(dc, rop);
    }
    ::ReleaseDC(Pane.GetHandle(), dc);
  }

  TRect Shape = TRect(0, 0, 0, 0);
  // 0 draws a rectangle, 1 a horizontal line, 2 a vertical line.
  int Direction = 0;
  bool LineMode;
  bool Drawn = false;
};

// Changes the object's rectangle live while a handle is dragged. The clone made in the constructor
// keeps the state before the drag for the undo step.
class TResizeObjectAction : public TLabelMouseAction {
public:
  TResizeObjectAction(TLabelPane& pane, TPoint const& start, TLabelObject& object, int mask)
      : TLabelMouseAction(pane, start), Object(object), Mask(mask), Undo(true, nullptr) {
    Undo.Append(object.Clone(true));
  }

  void OnButtonDown() override {}
  void OnMouseMove() override {
    if (!IsNowDragging()) {
      return;
    }
    TPoint const p = ToLabel(GetCurrentPoint());
    TRect r = Object.Rect;
    // The mask names the edges that follow the mouse: 0x1 left, 0x4 right, 0x10 top, 0x40 bottom.
    // A corner handle sets one bit of each direction.
    if (Mask & 0x1) {
      r.left = p.x;
    }
    if (Mask & 0x4) {
      r.right = p.x;
    }
    if (Mask & 0x10) {
      r.top = p.y;
    }
    if (Mask & 0x40) {
      r.bottom = p.y;
    }
    bool const corner = (Mask & 0x5) != 0 && (Mask & 0x50) != 0;
    if (corner) {
      int const height = Object.AdjustSize(std::abs(r.right - r.left), std::abs(r.top - r.bottom));
      r.bottom = r.top - height;
    }
    r = ProperLabelRect(r);
    // Snapping works with y growing downwards.
    TRect down(r.left, -r.top, r.right, -r.bottom);
    // The order is left, top, right, bottom, in both arrays; a non-zero entry marks an edge being
    // dragged.
    std::int32_t edges[4] = {Mask & 0x1, Mask & 0x10, Mask & 0x4, Mask & 0x40};
    std::int32_t offsets[4] = {};
    Unit().SnapRect(Pane, View.GetLabel().Options, down, edges, offsets);
    down.left -= offsets[0];
    down.top -= offsets[1];
    down.right -= offsets[2];
    down.bottom -= offsets[3];
    // Negating top and bottom again returns to y up: a top of 500 went in as -500.
    Object.Rect = TRect(down.left, -down.top, down.right, -down.bottom);
    View.MarkRulers(&Object, true);
    RepaintNow();
  }
  bool OnButtonUp() override {
    if (HasDraggingOccured()) {
      // The object already has its new rectangle, so what is handed over is the old state.
      SubmitChangeLabelObject(Unit(), Undo);
    }
    return true;
  }

private:
  TLabelObject& Object;
  int Mask;
  TLabelObjectList Undo;
};

// Moves the selected objects. The clones taken at the start serve as the fixed base of each move,
// as the source of copies and as the old state for undo. The selection must be final before the
// constructor runs, since it collects the clones there.
class TMoveObjectAction : public TLabelMouseAction {
public:
  TMoveObjectAction(TLabelPane& pane, TPoint const& start, TLabelObject* clicked)
      : TLabelMouseAction(pane, start), Clicked(clicked), Clones(true, nullptr) {
    Unit().CollectSelected(Clones, true, nullptr, false, true);
  }
  ~TMoveObjectAction() override { Pane.Outlines = nullptr; }

  void OnButtonDown() override {
    if (IsDoubleClick() && Clicked != nullptr) {
      // A negative key state means that Alt is held down; the double click then opens the
      // condition instead of the object's editor.
      if (::GetKeyState(VK_MENU) < 0) {
        View.ExecuteCommand(kCmLabelCondition, Clicked);
      } else {
        View.ExecuteCommand(kCmLabelEditObject, Clicked);
      }
    }
  }
  void OnStartDrag(int) override {
    if (!IsRightButton()) {
      return;
    }
    OutlineMode = true;
    TLabelObject const* const current = Unit().FindById(Unit().CurrentObjectId);
    int index = 0;
    // StartOutlines and MovedOutlines follow the order of Clones, so one index serves all three.
    // CurrentIndex stays -1 if the current object is not among them, and then nothing snaps.
    for (TLabelObject const* clone : Clones) {
      StartOutlines.push_back(clone->Rect);
      if (current != nullptr && clone->GetId() == current->GetId()) {
        CurrentIndex = index;
      }
      ++index;
    }
    MovedOutlines = StartOutlines;
  }
  void OnMouseMove() override {
    if (!IsNowDragging() || Clones.GetCount() == 0) {
      return;
    }
    TPoint delta(GetCurrentPoint().x - GetStartPoint().x, GetCurrentPoint().y - GetStartPoint().y);
    Pane.ScaleFromPixelsToLogicalUnits(&delta, 1, MM_HIMETRIC);
    // A distance is converted as if it were a point, so the converted zero point is subtracted to
    // cancel any offset of the mapping.
    TPoint origin(0, 0);
    Pane.ScaleFromPixelsToLogicalUnits(&origin, 1, MM_HIMETRIC);
    double const zoom = View.GetZoom();
    int const dx = static_cast<int>((delta.x - origin.x) / zoom);
    int const dy = static_cast<int>((delta.y - origin.y) / zoom);
    std::vector<TLabelObject*> live;
    if (OutlineMode) {
      for (std::size_t i = 0; i < StartOutlines.size(); ++i) {
        MovedOutlines[i] = StartOutlines[i];
        Shift(MovedOutlines[i], dx, dy);
      }
    } else {
      for (TLabelObject* clone : Clones) {
        TLabelObject* const object = Unit().FindById(clone->GetId());
        if (object != nullptr) {
          // Starting from the clone's rectangle, not the last position, keeps rounding and earlier
          // snapping from adding up over the drag.
          object->Rect = clone->Rect;
          Shift(object->Rect, dx, dy);
          live.push_back(object);
        }
      }
    }
    // The current object snaps; every other moves by the same correction.
    TRect const* snapped = nullptr;
    TLabelObject const* const current = Unit().FindById(Unit().CurrentObjectId);
    if (OutlineMode && CurrentIndex >= 0) {
      snapped = &MovedOutlines[CurrentIndex];
    } else if (!OutlineMode && current != nullptr) {
      for (TLabelObject* object : live) {
        if (object == current) {
          snapped = &object->Rect;
        }
      }
    }
    TRect marked(0, 0, 0, 0);
    if (snapped != nullptr) {
      TRect const r = ProperLabelRect(*snapped);
      TRect down(r.left, -r.top, r.right, -r.bottom);
      // All four edges are offered for snapping. The entries are read again after the call, so an
      // edge whose entry is then zero contributes no offset.
      std::int32_t edges[4] = {1, 1, 1, 1};
      std::int32_t offsets[4] = {};
      Unit().SnapRect(Pane, View.GetLabel().Options, down, edges, offsets);
      // Moving must not change the size, so each direction gets a single correction: the smaller
      // of its two offsets, the first one on a tie. With 40 on the left and -15 on the right it is
      // -15, and the objects shift by 15 to the right.
      auto pick = [](std::int32_t e1, std::int32_t o1, std::int32_t e2, std::int32_t o2) {
        if (e1 && e2) {
          return std::abs(o1) <= std::abs(o2) ? o1 : o2;
        }
        return e1 ? o1 : e2 ? o2 : 0;
      };
      int const sx = pick(edges[0], offsets[0], edges[2], offsets[2]);
      // The offsets count y downwards while the rectangles count it upwards, hence the sign.
      int const sy = -pick(edges[1], offsets[1], edges[3], offsets[3]);
      if (OutlineMode) {
        for (TRect& outline : MovedOutlines) {
          Shift(outline, -sx, -sy);
        }
      } else {
        for (TLabelObject* object : live) {
          Shift(object->Rect, -sx, -sy);
        }
      }
      // The pointer leads to a rectangle that was just shifted, so the rulers show the snapped
      // position.
      marked = *snapped;
      View.MarkRulers(&marked, true);
    }
    Pane.Outlines = OutlineMode ? &MovedOutlines : nullptr;
    View.RedrawRulers(true);
    RepaintNow();
    Pane.Outlines = nullptr;
  }
  bool OnButtonUp() override {
    if (HasDraggingOccured() && Clones.GetCount() > 0) {
      // While outlines were dragged the objects themselves stayed in place; the menu's answer
      // decides what happens to them.
      if (OutlineMode) {
        int const answer = View.RunMoveMenu();
        if (answer == kCmCopyHere) {
          TLabelObjectList copies(true, nullptr);
          int i = 0;
          for (TLabelObject* clone : Clones) {
            TLabelObject* const copy = clone->Clone(false);
            copy->Rect = MovedOutlines[i++];
            copies.Append(copy);
          }
          SubmitCreateLabelObject(Unit(), copies, -1);
        } else if (answer == kCmMoveHere) {
          int i = 0;
          for (TLabelObject* clone : Clones) {
            if (TLabelObject* const object = Unit().FindById(clone->GetId())) {
              object->Rect = MovedOutlines[i];
            }
            ++i;
          }
          // The clones still carry the rectangles from before the drag, which makes them the old
          // state for undo.
          SubmitChangeLabelObject(Unit(), Clones);
        }
        Pane.Invalidate(false);
      } else {
        SubmitChangeLabelObject(Unit(), Clones);
      }
    } else if (!HasDraggingOccured() && IsRightButton() && IsFirstClick() && Clicked != nullptr) {
      View.RunContextMenu(Clicked);
    }
    return true;
  }

private:
  TLabelObject* Clicked;
  TLabelObjectList Clones;
  bool OutlineMode = false;
  int CurrentIndex = -1;
  std::vector<TRect> StartOutlines;
  std::vector<TRect> MovedOutlines;
};

} // namespace

// Turns a button press into an action that follows the mouse, or returns null when the press is
// dealt with at once, as for zooming or changing the selection.
TMouseAction* StartLabelMouseAction(TLabelPane& pane, EMouseButton button, unsigned modKeys,
                                    TPoint const& point) {
  TLabelView& view = pane.GetView();
  TLabelUnit& unit = view.CurrentUnit();
  switch (view.GetTool()) {
  case TLabelView::kToolSelect: {
    TLabelHitTest const hit = pane.HitTest(point);
    // A handle takes precedence over the object's body, so it resizes even with Ctrl or Shift
    // held.
    if (hit.ObjectHit && hit.Handle >= 0) {
      unit.SelectObject(hit.Object, false);
      unit.SelectAll(false, hit.Object);
      pane.Invalidate(false);
      int const mask = TRect::GetMoveMaskFromHandle(
          hit.Handle, static_cast<TRect::EHandleMode>(hit.Object->GetLineFlags()));
      return new TResizeObjectAction(pane, point, *hit.Object, mask);
    }
    if (hit.ObjectHit) {
      if (modKeys & MK_CONTROL) {
        unit.SelectObject(hit.Object, true);
      } else if (modKeys & MK_SHIFT) {
        // Shift toggles the object as long as the unit has a current object; without one it
        // selects like a first click.
        if (unit.FindById(unit.CurrentObjectId) != nullptr) {
          unit.SetObjectSelected(hit.Object, !hit.Object->Selected);
        } else {
          unit.SelectObject(hit.Object, false);
        }
      } else {
        // An object that is already selected leaves the selection alone, so that several objects
        // can be dragged together by one of them.
        if (!hit.Object->Selected) {
          unit.SelectAll(false);
          unit.SelectObject(hit.Object, false);
        }
        pane.Invalidate(false);
        return new TMoveObjectAction(pane, point, hit.Object);
      }
      unit.NormalizeSelection();
      pane.Invalidate(false);
      return nullptr;
    }
    return new TSelectObjectAction(pane, point);
  }
  case TLabelView::kToolZoom:
    view.ZoomStep(button == MouseButtonLeft, &point);
    return nullptr;
  case TLabelView::kToolLine:
    // With a drawing tool the right button goes back to the selection tool instead of drawing.
    if (button == MouseButtonRight) {
      view.SelectTool(TLabelView::kToolSelect);
      return nullptr;
    }
    return new TCreateObjectAction(pane, point, true);
  // The tools not named above draw a rectangle.
  default:
    if (button == MouseButtonRight) {
      view.SelectTool(TLabelView::kToolSelect);
      return nullptr;
    }
    return new TCreateObjectAction(pane, point, false);
  }
}
