// The system's "BUTTON" class as push button, check box and radio button:
// the default-button look of owner-drawn buttons, an optional icon, an
// optional focus move after a click, and the check boxes' and radio buttons'
// notes to the group box that frames them.
#ifndef FRAMEWORK_CONTROLS_TBUTTON_H
#define FRAMEWORK_CONTROLS_TBUTTON_H

#include "framework/controls/TControl.h"

class TGroupBox;

class UVELLE_API TButton : public TControl {
public:
  TButton(TWindow* parent, int id, char const* text, int x, int y, int w, int h,
          bool isDefault = false, TModule* module = nullptr);
  TButton(TWindow* parent, int resourceId, TModule* module = nullptr);

  char const* GetClassName() override { return "BUTTON"; }

  void Click() { SendMessage(BM_CLICK); }
  void* GetImage() { return reinterpret_cast<void*>(SendMessage(BM_GETIMAGE)); }
  // Answers the previous image.
  void* SetImage(void* image) {
    return reinterpret_cast<void*>(SendMessage(BM_SETIMAGE, 0, reinterpret_cast<LPARAM>(image)));
  }
  unsigned GetState() { return static_cast<unsigned>(SendMessage(BM_GETSTATE)); }
  void SetState(unsigned state) { SendMessage(BM_SETSTATE, state); }
  void SetStyle(unsigned style, bool redraw) { SendMessage(BM_SETSTYLE, style, redraw); }
  bool GetIsDefPB() const { return IsDefPB; }
  void SetIsDefPB(bool isDefPB) { IsDefPB = isDefPB; }
  bool GetIsCurrentDefPB() const { return IsCurrentDefPB; }
  void SetIsCurrentDefPB(bool is) { IsCurrentDefPB = is; }
  int GetIconId() const { return IconId; }
  void SetIconId(int iconId) { IconId = iconId; }
  void ForceFocusSwitch(bool force, HWND target) {
    ForceFocus = force;
    FocusTarget = target;
  }
  // After a click, moves the focus to the target when that is asked for.
  void OnClickSwitchFocus();
  // Owner-drawn: the creation style has all the bits of BS_OWNERDRAW.
  bool IsOwnerDrawn() const { return (Attr.Style & BS_OWNERDRAW) == BS_OWNERDRAW; }

  LRESULT EvGetDlgCode(MSG* msg);
  LRESULT BMSetStyle(WPARAM style, LPARAM redraw);
  void BNClicked();

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

  bool IsDefPB;
  int IconId;
  HWND FocusTarget;
  bool IsCurrentDefPB;
  bool ForceFocus;

private:
  void InitButton();

  DECLARE_RESPONSE_TABLE(TButton);
};

class UVELLE_API TCheckBox : public TButton {
public:
  TCheckBox(TWindow* parent, int id, char const* text, int x, int y, int w, int h,
            TGroupBox* group = nullptr, TModule* module = nullptr);
  TCheckBox(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);

  void SetCheck(bool check) override;
  // Three-state automatic boxes step unchecked, checked, indeterminate.
  void Toggle();
  // The check state as a 32-bit value (2: indeterminate); answers 4.
  unsigned Transfer(void* buffer, TTransferDirection direction) override;
  TGroupBox* GetGroup() const { return Group; }
  void SetGroup(TGroupBox* group) { Group = group; }

  LRESULT EvGetDlgCode(MSG* msg);
  void BNClicked();
  void EvEnable(bool enable);

protected:
  void NotifyGroup();

  TGroupBox* Group;

  DECLARE_RESPONSE_TABLE(TCheckBox);
};

class UVELLE_API TRadioButton : public TCheckBox {
public:
  TRadioButton(TWindow* parent, int id, char const* text, int x, int y, int w, int h,
               TGroupBox* group = nullptr, TModule* module = nullptr);
  TRadioButton(TWindow* parent, int resourceId, TGroupBox* group = nullptr,
               TModule* module = nullptr);

  // Only the button that is checked tells its group; those the system
  // unchecks stay silent.
  void BNClicked();

  DECLARE_RESPONSE_TABLE(TRadioButton);
};

// A group box that passes the clicks and check changes of its buttons on to
// its parent as a command: the group box's id and the button's id.
class UVELLE_API TGroupBox : public TControl {
public:
  TGroupBox(TWindow* parent, int id, char const* text, int x, int y, int w, int h,
            TModule* module = nullptr);
  TGroupBox(TWindow* parent, int resourceId, TModule* module = nullptr);

  char const* GetClassName() override { return "BUTTON"; }
  virtual void SelectionChanged(int controlId);
  bool GetNotifyParent() const { return NotifyParent; }
  void SetNotifyParent(bool notify) { NotifyParent = notify; }
  int GetText(char* buffer, int max) { return GetWindowTextA(buffer, max); }
  int GetTextLen() { return GetWindowTextLengthA(); }

protected:
  bool NotifyParent;
};

#endif
