// A button drawn in a window's caption, left of the system's buttons, with a
// press loop of its own that runs while the button is held. Derived buttons
// (folding, MDI dragging) give the release its meaning.
#ifndef FRAMEWORK_GADGETS_TCAPTIONBUTTON_H
#define FRAMEWORK_GADGETS_TCAPTIONBUTTON_H

#include <windows.h>

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"

class TWindow;

class UVELLE_API TCaptionButton {
public:
  // index: the button's place counted from the system's buttons (negative:
  // the button never becomes active); kind: 1 the square picture of the MDI
  // drag button, anything else a bar.
  TCaptionButton(TWindow* window, int index, int kind);
  TCaptionButton(TCaptionButton const&) = delete;
  TCaptionButton& operator=(TCaptionButton const&) = delete;
  virtual ~TCaptionButton();

  // Runs until the left button is released or the capture is taken away,
  // then calls OnButtonUp with whether the pointer was last on the button.
  virtual void DoButtonLoop();
  // A beep when released on the button; derived buttons act here.
  virtual void OnButtonUp(bool inside);
  // Sees each message pumped by the loop; true keeps it from being
  // dispatched.
  virtual bool OnMessage(MSG& msg);
  static bool MessageHook(MSG& msg, void* button);

  // Takes the window's handle once it has one and a caption.
  void Init();
  bool IsInitialized() const { return HWnd != nullptr; }
  bool IsInButton(POINT const* screenPoint) const;
  // In window coordinates: relative to the window's top-left corner.
  void GetButtonRect(RECT* rect) const;
  // Nothing without a handle or while the window is minimized.
  void PaintButton(bool pressed);
  // A non-client paint region (0 or 1: the whole window) without the
  // button's rectangle, in screen coordinates; the caller deletes it.
  HRGN RegionWithout(HRGN region) const;
  // The caption from just left of the button to the system's buttons, in
  // window coordinates; empty without a caption. The system would draw the
  // title through it, under the button and again beside it.
  void GetCaptionEndRect(RECT* rect) const;
  // As RegionWithout, without the whole caption end.
  HRGN RegionWithoutCaptionEnd(HRGN region) const;
  // Fills the caption end as the system fills a caption without text, then
  // paints the button over it.
  void PaintCaptionEnd();

  TWindow* GetWindow() const { return Window; }
  bool IsPressed() const { return Pressed; }
  int GetWidth() const { return Width; }
  int GetHeight() const { return Height; }

protected:
  TWindow* Window;
  HWND HWnd;
  TPoint CursorPos;
  unsigned MouseKeys;
  int Width;
  int Height;
  int Kind;
  int Index;

private:
  bool Pressed;
};

#endif
