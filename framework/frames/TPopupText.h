// The thread's one popup text: a small borderless topmost window that shows a
// line of text near a point after a delay, optionally bound to a rectangle of
// its owner so that it goes when the pointer leaves it. Showing another text
// for another owner replaces it. This is the popup text as far as the window
// core needs it; callback-drawn popups and the popup arrow come later.
#ifndef FRAMEWORK_FRAMES_TPOPUPTEXT_H
#define FRAMEWORK_FRAMES_TPOPUPTEXT_H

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

  // Bound to a rectangle of the owner's client area, above the cursor.
  static TPopupText* Show(char const* text, TWindow* owner, TRect const& bound, int delay,
                          int flags);
  // Near a point in screen coordinates ((0, 0): the cursor). A delay below 0
  // shows at once, 0 after 600 ms. A null text hides the current popup.
  static TPopupText* Show(char const* text, TWindow* owner, TPoint const& point,
                          ERelativePosition where, int distance, TRect const* bound, int delay,
                          int flags);
  // Hides the current popup when it belongs to owner, or whatever its owner
  // when owner is null.
  static void Hide(TWindow* owner);
  static bool IsCurrentPopupTextAttachedToBoundRegion();

  ~TPopupText() override;

  void ShowNow();
  // Called at every idle pass: a bound popup goes when the pointer has left
  // its rectangle or a button is down that it may not stay for.
  void PossiblyKill();

  TString<char> const& GetText() const { return Text; }
  TWindow* GetOwner() const { return Owner; }

  char const* GetClassName() override;
  void GetWindowClass(WNDCLASSA& windowClass) override;

protected:
  TPopupText(char const* text, TWindow* owner, TPoint const& point, ERelativePosition where,
             int distance, TRect const* bound, int delay, int flags);

  void SetupWindow() override;
  void EvTimer(UINT_PTR id);
  void EvPaint();

private:
  void Measure();
  void PositionText();
  bool CursorInBound() const;

  UINT_PTR TimerId;
  TString<char> Text;
  TSize Size;
  int Delay;
  TWindow* Owner;
  TRect BoundRect;
  TPoint Position;
  ERelativePosition Where;
  int Flags;
  int Distance;

  DECLARE_RESPONSE_TABLE(TPopupText);
};

#endif
