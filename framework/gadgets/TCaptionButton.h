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
  // position: counted from the right among the caption's extra buttons;
  // kind: the picture (0 folding arrows, 1 the MDI drag picture).
  TCaptionButton(TWindow* owner, int position, int kind);
  TCaptionButton(TCaptionButton const&) = delete;
  TCaptionButton& operator=(TCaptionButton const&) = delete;
  virtual ~TCaptionButton();

  // Runs until the left button is released (OnButtonUp with whether the
  // pointer was on the button) or the press is cancelled (Escape, lost
  // capture: OnButtonUp(false)).
  virtual void DoButtonLoop();
  virtual void OnButtonUp(bool inside);
  // True when the message was consumed.
  virtual bool OnMessage(MSG& msg);

  // Ready once the owner has a handle.
  void Init();
  bool IsInitialized() const { return Initialized; }
  bool IsInButton(POINT const* screenPoint) const;
  // Relative to the owner's client origin.
  void GetButtonRect(RECT* rect) const;
  // Nothing when the owner has no handle or is minimized.
  void PaintButton(bool pressed);
  // A non-client paint region (0 or 1: the whole window) without the
  // button's rectangle, in screen coordinates; the caller deletes it.
  HRGN RegionWithout(HRGN region) const;

  TWindow* GetOwner() const { return Owner; }
  bool IsPressed() const { return Pressed; }

protected:
  TWindow* Owner;
  HWND OwnerHandle;
  TPoint LastPoint;
  unsigned KeyState;
  int Position;
  int Kind;
  bool Initialized;
  bool Pressed;
};

#endif
