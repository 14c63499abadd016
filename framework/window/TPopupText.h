// The thread's one popup text: a small borderless topmost window that shows a
// line of text near a point after a delay, optionally bound to a rectangle of
// its owner so that it goes when the pointer leaves it. Showing another text
// for another owner replaces it. A callback may measure and paint the popup
// instead of a text.
#ifndef FRAMEWORK_WINDOW_TPOPUPTEXT_H
#define FRAMEWORK_WINDOW_TPOPUPTEXT_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/window/TMouseAction.h"
#include "framework/window/TWindow.h"

#include <windows.h>

class UVELLE_API TPopupText : public virtual TWindow {
public:
  // Flag bit 0: the popup may stay while a mouse button is down. The colour
  // bits 2, 4, 8 and 16 choose red, light green, light cyan or yellow.
  enum : int { KeepWhileButtonDown = 1 };
  // The delay timer's id.
  enum : UINT_PTR { kDelayTimer = 1000 };
  // What a drawing callback is asked: measure (the first pointer is the
  // popup's TSize to fill) or paint (the first pointer is the HDC).
  enum EOpcode { OpMeasure = 0, OpPaint = 1 };
  using TCallback = int (*)(EOpcode opcode, void* what, void* userData);

  // Bound to a rectangle of the owner's client area, above the cursor.
  static TPopupText* Show(char const* text, TWindow* owner, TRect const& bound, int delay,
                          int flags);
  // Near a point in screen coordinates ((0, 0): the cursor). A delay below 0
  // shows at once, 0 after 600 ms. A null text hides the current popup.
  static TPopupText* Show(char const* text, TWindow* owner, TPoint const& point,
                          ERelativePosition where, int distance, TRect const* bound, int delay,
                          int flags);
  // A popup that the callback measures and paints, bound to a rectangle of
  // the owner's client area, above the cursor.
  static TPopupText* Show(TCallback callback, void* userData, TWindow* owner, TRect const& bound,
                          int delay, int flags);
  // Hides the current popup when it belongs to owner, or whatever its owner
  // when owner is null.
  static void Hide(TWindow* owner);
  static bool IsCurrentPopupTextAttachedToBoundRegion();

  ~TPopupText() override;

  void ShowNow();
  // Called at every idle pass: a bound popup goes when a menu loop runs, the
  // pointer has left its rectangle or a button is down that it may not stay
  // for.
  void PossiblyKill();

  TString<char> const& GetText() const { return Text; }
  TWindow* GetOwner() const { return Owner; }

  char const* GetClassName() override;
  void GetWindowClass(WNDCLASSA& windowClass) override;

protected:
  TPopupText(char const* text, TWindow* owner, TPoint const& point, ERelativePosition where,
             int distance, TRect const* bound, int delay, int flags);

  // The current popup when it may stay for the owner, flags and (when
  // given) rectangle; else the current one is shut down and null answered.
  static TPopupText* Reusable(TWindow* owner, int flags, TRect const* bound);
  // Makes, registers and creates a new current popup.
  static TPopupText* Make(char const* text, TWindow* owner, TPoint const& point,
                          ERelativePosition where, int distance, TRect const* bound, int delay,
                          int flags);

  void SetupWindow() override;
  void EvTimer(UINT_PTR id);
  void EvPaint();

private:
  void Measure();
  void PositionText();
  bool CursorInBound() const;

  UINT_PTR TimerId;
  TString<char> Text;
  // The text as shown: a tab after the first character as eight spaces.
  TString<char> Shown;
  TSize Size;
  int Delay;
  TWindow* Owner;
  TRect BoundRect;
  TCallback Callback;
  void* UserData;
  TPoint Position;
  ERelativePosition Where;
  int Flags;
  int Distance;

  DECLARE_RESPONSE_TABLE(TPopupText);
};

// A label with an arrow tip that points at a screen position: the tip points
// right (the label lies left of the point) or left. The caller owns it.
class UVELLE_API TPopupArrow : public virtual TWindow {
public:
  enum EShape { PointsRight = 0, PointsLeft = 1 };
  // Info-tip colours; white, red, light green, light cyan or yellow
  // background with black text (white on red).
  enum EColor { InfoColors = 0, White = 1, Red = 2, LightGreen = 3, LightCyan = 4, Yellow = 5 };

  // Creates and shows (without activation) a new arrow with its tip at tip.
  static TPopupArrow* Show(char const* text, EShape shape, EColor color, TPoint const& tip);
  ~TPopupArrow() override;

  // Moves the tip to a new point, same size.
  void MoveTo(TPoint const& tip);

  char const* GetClassName() override;
  void GetWindowClass(WNDCLASSA& windowClass) override;

protected:
  TPopupArrow(char const* text, EShape shape, EColor color, TPoint const& tip);
  void SetupWindow() override;
  void EvPaint();

private:
  // The six points of the outline (none for another shape); e is 1 for the
  // window region and 0 for painting. Also sets TextOrigin, and TipOffset
  // for the region.
  int Outline(POINT points[6], int e);

  TString<char> Text;
  EShape Shape;
  EColor Color;
  TPoint Point;
  TSize TextSize;
  TPoint TipOffset;
  TPoint TextOrigin;

  DECLARE_RESPONSE_TABLE(TPopupArrow);
};

#endif
