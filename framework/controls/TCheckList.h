// Two list boxes of their own behaviour. CheckBoxList: an owner-drawn list of
// a dialog with a check box in front of each item; the owner keeps the check
// states, answers the list's query and hears of clicks on a box. TDragList: a
// list the user drags items in, through the common-control library's drag
// list; its virtual operations decide what a drag does. TDragListEventHandler
// is the parent's mix-in that hands the drag notifications to the list.
#ifndef FRAMEWORK_CONTROLS_TCHECKLIST_H
#define FRAMEWORK_CONTROLS_TCHECKLIST_H

#include "framework/controls/TListBox.h"

class UVELLE_API CheckBoxList : public TListBox {
public:
  // Whether the item's box is checked.
  using TCheckQuery = bool (*)(CheckBoxList& list, int index);

  // A click on an item's box reaches the parent as WM_COMMAND with the
  // list's id, code 0 and the list's handle; the index is the selection the
  // click has just set.
  CheckBoxList(TWindow* parent, int resourceId, TCheckQuery query);
  ~CheckBoxList() override;

  int GetBoxWidth() const { return BoxWidth; }
  int GetTextHeight() const { return ItemHeight; }

  void EvDrawItem(unsigned ctrlId, DRAWITEMSTRUCT& item);
  void EvMeasureItem(unsigned ctrlId, MEASUREITEMSTRUCT& item);
  void EvLButtonDown(unsigned modKeys, TPoint& point);

private:
  void DrawCheckItem(DRAWITEMSTRUCT& item);

  TCheckQuery Query;
  int ItemHeight = 0;
  int BoxWidth = 0;

  DECLARE_RESPONSE_TABLE(CheckBoxList);
};

// The drag-list control's cursor codes that Dragging answers.
enum TDragCursor { dcStop = 1, dcCopy = 2, dcMove = 3 };

class UVELLE_API TDragList : public TListBox {
public:
  TDragList(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TDragList(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TDragList() override;

  // Whether a drag of the item may start; the defaults refuse every drag.
  virtual bool BeginDrag(int item, TPoint const& point);
  virtual TDragCursor Dragging(int item, TPoint const& point);
  virtual void Dropped(int item, TPoint const& point);
  virtual void CancelDrag(int item, TPoint const& point);

  // The item at a screen point, scrolling when asked and the point lies
  // above or below the list; -1 without the common-control library.
  int ItemFromPoint(TPoint const& point, bool scroll);
  // The insertion mark before the item, drawn in the parent.
  void DrawInsert(int item);

  LRESULT EvDragList(WPARAM wParam, LPARAM lParam);

protected:
  void SetupWindow() override;

  DECLARE_RESPONSE_TABLE(TDragList);
};

// The message the common-control library sends about drag lists.
UVELLE_API UINT DragListMessage();

class UVELLE_API TDragListEventHandler : public virtual TEventHandler {
public:
  // Sends the message on to the list named in the record and answers its
  // answer; 0 without a record.
  LRESULT EvDragList(WPARAM wParam, LPARAM lParam);

  DECLARE_RESPONSE_TABLE(TDragListEventHandler);
};

#endif
