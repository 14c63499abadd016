// A mouse action follows one press sequence of a mouse button from its start
// to its end: a window that switches mouse actions on (DoMouseAction) answers
// OnStartMouseAction with an object of its own class when a button goes down,
// and the window core then owns it: it captures the mouse, feeds it the moves,
// the modifier keys and timer ticks, starts the drag when the cursor leaves
// the drag box, counts double and triple clicks, shows its popup text and
// deletes it when the sequence is over. The handlers read the state through
// the accessors; none gets it as arguments.
//
// An action may run one sub-action (a drag image following the cursor, say),
// which sees every mouse message of the thread through a thread mouse hook.
#ifndef FRAMEWORK_WINDOW_TMOUSEACTION_H
#define FRAMEWORK_WINDOW_TMOUSEACTION_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"

#include <windows.h>

#include <cstdint>

// Automatic scrolling near a window's edge, suspended while an MDI child is
// activated during a drag; the scroll bars and scroller bars read it, and a
// lost capture ends it.
UVELLE_API void SetAutoScrollSuspended(bool suspended);
UVELLE_API bool IsAutoScrollSuspended();

class TWindow;

enum EMouseButton { MouseButtonLeft = 0, MouseButtonRight = 1, MouseButtonMiddle = 2 };

// Where a popup text goes relative to its point.
enum ERelativePosition {
  RelativeToCursor = 0,
  RelativeAbove = 1,
  RelativeBelow = 2,
  RelativeRight = 4,
  RelativeLeft = 8,
};

// Timer ids of the window core on every window's handle.
constexpr UINT_PTR kMouseActionEndTimer = 100000;
constexpr UINT_PTR kMouseActionTimer = 100001;

class UVELLE_API TMouseSubAction {
public:
  virtual ~TMouseSubAction();
  virtual void OnMouseMove(TPoint const& screenPoint, HWND windowUnderCursor);
  virtual void Show(bool show);
  virtual void End();
};

class UVELLE_API TMouseAction {
public:
  TMouseAction(TMouseAction const&) = delete;
  TMouseAction& operator=(TMouseAction const&) = delete;
  // Ends the sub-action and leaves the owning window without an action.
  virtual ~TMouseAction();

  virtual void OnButtonDown() {}
  virtual void OnMouseMove() {}
  // 1: the window gets a mouse move at the cursor; 2: a WM_SETCURSOR.
  virtual int OnModifierKey(bool down, int virtualKey);
  virtual void OnTimer() {}
  virtual void OnStartDrag(int) {}
  // True: the press sequence ends with this press; false: the action waits
  // the double-click time for a further click.
  virtual bool OnButtonUp() { return true; }
  // Fills the text shown near the cursor after each move that was passed on;
  // position, distance, style and point come in as 1, 10, 0 and (-999, -999),
  // and a point left at y -999 means the current point.
  virtual void OnPopupText(TString<char>& text, ERelativePosition* position, int* distance,
                           int* style, TPoint* point);

  TPoint const& GetStartPoint() const { return StartPoint; }
  TPoint const& GetCurrentPoint() const { return CurrentPoint; }
  std::uint32_t GetModifierKey() const { return ModifierKeys; }
  int GetClickCount() const { return ClickCount; }
  bool IsFirstClick() const { return ClickCount == 0; }
  bool IsDoubleClick() const { return ClickCount == 1; }
  bool IsTripleClick() const { return ClickCount == 2; }
  EMouseButton GetMouseButton() const { return MouseButton; }
  bool IsLeftButton() const { return MouseButton == MouseButtonLeft; }
  bool IsRightButton() const { return MouseButton == MouseButtonRight; }
  bool IsMiddleButton() const { return MouseButton == MouseButtonMiddle; }
  int GetTimerCount() const { return TimerCount; }
  int GetDragBox() const { return DragBox; }
  TWindow* GetWindow() const { return Window; }
  bool IsInProgress() const { return InProgress; }
  bool IsNowDragging() const { return NowDragging; }
  bool HasDraggingOccured() const { return DraggingOccurred; }
  bool IsActionCancelled() const { return Cancelled; }
  bool IsCondemned() const { return Condemned; }
  TMouseSubAction* GetSubAction() const { return SubAction; }

  // Installs the sub-action (owned) and the thread's mouse hook that feeds it.
  void SetSubAction(TMouseSubAction* subAction);

protected:
  // A negative drag box means 5; the box is made odd (0 gives 1, 4 gives 5).
  TMouseAction(TPoint const& start, int dragBox);

  // Starts, changes or (with 0) stops the action timer; the same period
  // keeps the running timer and its count.
  void SetTimer(unsigned periodMs);
  void TriggerOnStartDrag(int reason);
  // Marks the action cancelled and releases the capture, which ends the press.
  void CancelAction();
  // The action goes as soon as its press ends.
  void Condemn();
  // Clips the cursor to a screen rectangle until the press ends.
  void ClipCursor(TRect const& screenRect);
  // Which axes count as a move.
  void NotifyMove(bool x, bool y);

private:
  friend class TWindow;

  void EndSubAction();
  void ShowPopupText();
  void OnTimerTick();

  TMouseSubAction* SubAction;
  TPoint StartPoint;
  TPoint LastPoint;
  TPoint CurrentPoint;
  std::uint32_t ModifierKeys;
  int ClickCount;
  std::uint32_t ButtonDownTick;
  int DragBox;
  EMouseButton MouseButton;
  UINT_PTR TimerId;
  UINT_PTR DeleteTimerId;
  int TimerCount;
  unsigned TimerPeriod;
  TWindow* Window;
  TString<char> PopupText;
  RECT SavedClipRect;
  bool InProgress;
  bool NowDragging;
  bool DraggingOccurred;
  bool NotifyMoveX;
  bool NotifyMoveY;
  bool Cancelled;
  bool CaptureReleased;
  bool Condemned;
};

// Asks the thread's current sub-action, if any, to show or hide itself.
UVELLE_API void ShowDragImage(bool show);

#endif
