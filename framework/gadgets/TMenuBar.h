// A gadget window that behaves as a menu bar made of menu button gadgets:
// sliding the mouse onto another button while a menu is open switches to its
// menu, and a press-drag-release closes the menu when released outside it.
// TMenuGadget is a text pane that opens a copy of a menu; MultiPopup builds
// nested popups from texts whose backslashes separate levels.
#ifndef FRAMEWORK_GADGETS_TMENUBAR_H
#define FRAMEWORK_GADGETS_TMENUBAR_H

#include "foundation/core/TFlexList.h"
#include "foundation/text/LString.h"
#include "framework/UvelleApi.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/gadgets/TGadgetWindow.h"

class TMenu;
class TPopupMenu;

class UVELLE_API TMenuBar : public TGadgetWindow {
public:
  enum : UINT_PTR { kTimerId = 1485 };

  explicit TMenuBar(TWindow* parent = nullptr);

  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvInitMenuPopup(HMENU menu, unsigned index, bool isSystem);
  void EvMenuSelect(unsigned item, unsigned flags, HMENU menu);
  void EvEnterIdle(unsigned source, HWND window);
  void EvTimer(UINT_PTR id);
  TGadget* GetOpenGadget() const { return OpenGadget; }

protected:
  void CleanupWindow() override;

private:
  UINT_PTR TimerId = 0;
  HWND RememberedWindow = nullptr;
  bool LeftButtonHeld = false;
  bool SwitchToAnother = false;
  TGadget* OpenGadget = nullptr;

  DECLARE_RESPONSE_TABLE(TMenuBar);
};

// A text pane that opens a popup copy of a menu under itself.
class UVELLE_API TMenuGadget : public TTextGadget {
public:
  TMenuGadget(TMenu& menu, TWindow* target, int id, TBorderStyle border, char* text,
              TFont* font = nullptr);
  ~TMenuGadget() override;
  void LButtonDown(unsigned modKeys, TPoint& point) override;
  TPopupMenu* GetPopup() const { return Popup; }

private:
  TPopupMenu* Popup;
  TWindow* Target;
};

// A nested popup from texts such as "Edit\Copy": every part before a
// backslash is a folder, the last part an item numbered from firstId in list
// order; folders sort before items of the same text, case ignored.
class UVELLE_API MultiPopup {
public:
  MultiPopup(TFlexList<LString<char>> const& texts, int firstId, int checkedId);
  virtual ~MultiPopup();
  MultiPopup(MultiPopup const&) = delete;
  MultiPopup& operator=(MultiPopup const&) = delete;

  // Tracks the popup at the cursor, its commands going to the owner.
  void Track(TWindow& owner, int flags);
  TPopupMenu* GetPopup() const { return Popup; }
  // The text at that index after its last backslash.
  static TString<char> GetToken(TFlexList<LString<char>> const& texts, int index);

private:
  TPopupMenu* Popup;
};

#endif
