/*
 * Wraps the system's button control for push buttons, check boxes, radio buttons and group boxes.
 * The constructors settle style and data transfer, while the default id and the icon wait for
 * SetupWindow, when there is a window to receive them. A click arrives as BN_CLICKED: a push
 * button may move the focus, a check box first tells its group, and a radio button does both only
 * when it is checked. The group box then posts one command to its parent.
 */
#include "framework/controls/TButton.h"

#include <cstdint>
#include <cstring>

#include "foundation/system/TModule.h"

// --- Push button --------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TButton, TControl)
EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode, U_POINTER),
    EV_MESSAGE(BM_SETSTYLE, BMSetStyle, U_WPARAM_LPARAM),
    EV_NOTIFY(BN_CLICKED, kOwnNotificationId, BNClicked, v), END_RESPONSE_TABLE;

TButton::TButton(TWindow* parent, int id, char const* text, int x, int y, int w, int h,
                 bool isDefault, TModule* module)
    : TControl(parent, id, text, x, y, w, h, module) {
  InitButton();
  if (isDefault) {
    Attr.Style |= BS_DEFPUSHBUTTON;
  }
}

TButton::TButton(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {
  InitButton();
  // A push button has no state to exchange with a transfer buffer; TCheckBox, built on this
  // constructor, turns the transfer on again.
  DisableTransfer();
}

void TButton::InitButton() {
  IsDefPB = false;
  IconId = 0;
  FocusTarget = nullptr;
  IsCurrentDefPB = false;
  ForceFocus = false;
}

LRESULT TButton::EvGetDlgCode(MSG*) {
  if (!IsOwnerDrawn()) {
    return DefaultProcessing();
  }
  // BS_OWNERDRAW fills the style's type bits, which leaves no room for BS_DEFPUSHBUTTON. The
  // dialog manager therefore learns the default state from the flag that BMSetStyle keeps.
  return DLGC_BUTTON | (IsCurrentDefPB ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

LRESULT TButton::BMSetStyle(WPARAM style, LPARAM) {
  // An owner-drawn button draws its default look itself: the system control
  // would turn it into a plain push button.
  if (IsOwnerDrawn() && (style == BS_DEFPUSHBUTTON || style == BS_PUSHBUTTON)) {
    IsCurrentDefPB = style == BS_DEFPUSHBUTTON;
    Invalidate(true);
    return 0;
  }
  DefaultProcessing();
  return 0;
}

// Needs both the flag and a target window. In a dialog the request is posted, so it is handled
// after the current click; the last argument 1 says that the other one is a window handle, not a
// direction.
void TButton::OnClickSwitchFocus() {
  if (!ForceFocus || FocusTarget == nullptr) {
    return;
  }
  // A dialog's manager moves the focus and the default-button look together.
  if (Parent && Parent->IsDialogWindow()) {
    ::PostMessageA(GetParentH(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(FocusTarget), 1);
  } else {
    ::SetFocus(FocusTarget);
  }
}

void TButton::BNClicked() {
  OnClickSwitchFocus();
  DefaultProcessing();
}

// Buttons read no sizing tag from their text.
void TButton::SetupWindow() {
  // An owner-drawn button cannot carry the default mark in its style, so the parent is told the
  // default id directly.
  if (IsDefPB && IsOwnerDrawn() && Parent && Parent->GetHandle()) {
    Parent->HandleMessage(DM_SETDEFID, static_cast<WPARAM>(Attr.Id), 0);
  }
  if (IconId != 0 && (Attr.Style & BS_ICON) != 0) {
    HINSTANCE const instance = CommonRsc ? CommonRsc->GetHandle() : nullptr;
    // Zero sizes without LR_DEFAULTSIZE keep the icon at the size it has in the resource. If
    // loading fails, the button simply stays without an image.
    HANDLE const icon =
        ::LoadImageA(instance, MAKEINTRESOURCEA(IconId), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
    if (icon) {
      SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    }
  }
}

void TButton::CleanupWindow() {
  // The same test as in SetupWindow, so IconId and BS_ICON should not change while the window
  // exists. The icon is read back from the control: the one it holds now is destroyed, even if it
  // replaced the loaded one.
  if (IconId != 0 && (Attr.Style & BS_ICON) != 0) {
    if (HICON const icon = reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON))) {
      ::DestroyIcon(icon);
    }
  }
  // The window's own clean-up still runs: a button that goes while it holds
  // the capture must not stay the thread's capture window.
  TWindow::CleanupWindow();
}

// --- Check box ----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TCheckBox, TButton)
EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode, U_POINTER),
    EV_NOTIFY(BN_CLICKED, kOwnNotificationId, BNClicked, v),
    EV_MESSAGE(WM_ENABLE, EvEnable, v_B), END_RESPONSE_TABLE;

TCheckBox::TCheckBox(TWindow* parent, int id, char const* text, int x, int y, int w, int h,
                     TGroupBox* group, TModule* module)
    : TButton(parent, id, text, x, y, w, h, false, module), Group(group) {
  // Replaces the style the base constructor built. With BS_AUTOCHECKBOX the system changes the
  // check mark itself on a click.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
}

TCheckBox::TCheckBox(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TButton(parent, resourceId, module), Group(group) {
  EnableTransfer();
}

void TCheckBox::NotifyGroup() {
  if (Group) {
    Group->SelectionChanged(Attr.Id);
  }
}

// BM_SETCHECK raises no BN_CLICKED, so the group is told here, even when the state stays the same.
void TCheckBox::SetCheck(bool check) {
  SendMessage(BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED);
  NotifyGroup();
}

void TCheckBox::Toggle() {
  LRESULT const current = SendMessage(BM_GETCHECK);
  if ((GetStyle() & BS_AUTO3STATE) == BS_AUTO3STATE) {
    // Steps 0, 1, 2 and back: from indeterminate, (2 + 1) % 3 gives 0. SetCheck takes a bool and
    // cannot express 2, hence the direct message and the separate note to the group.
    SendMessage(BM_SETCHECK, static_cast<WPARAM>((current + 1) % 3));
    NotifyGroup();
  } else {
    SetCheck(current == 0);
  }
}

// The size is answered whatever the direction and also for a null buffer, so a caller can ask for
// it alone. Copying by memcpy lets the value sit at an unaligned address in the buffer.
unsigned TCheckBox::Transfer(void* buffer, TTransferDirection direction) {
  if (buffer != nullptr) {
    if (direction == tdGetData) {
      auto const state = static_cast<std::uint32_t>(SendMessage(BM_GETCHECK));
      std::memcpy(buffer, &state, sizeof state);
    } else if (direction == tdSetData) {
      std::uint32_t state = 0;
      std::memcpy(&state, buffer, sizeof state);
      SetCheck(state != 0);
    }
  }
  return sizeof(std::uint32_t);
}

// Passes over TButton's answer, whose push-button codes do not fit a check box.
LRESULT TCheckBox::EvGetDlgCode(MSG*) {
  return DefaultProcessing();
}

void TCheckBox::BNClicked() {
  NotifyGroup();
  OnClickSwitchFocus();
  DefaultProcessing();
}

void TCheckBox::EvEnable(bool enable) {
  EvEnableOverBackground(enable);
}

// --- Radio button -------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TRadioButton, TCheckBox)
EV_NOTIFY(BN_CLICKED, kOwnNotificationId, BNClicked, v), END_RESPONSE_TABLE;

TRadioButton::TRadioButton(TWindow* parent, int id, char const* text, int x, int y, int w, int h,
                           TGroupBox* group, TModule* module)
    : TCheckBox(parent, id, text, x, y, w, h, group, module) {
  // No WS_TABSTOP here, unlike the check box. BS_AUTORADIOBUTTON makes the system uncheck the
  // other radio buttons of the same group.
  Attr.Style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
}

TRadioButton::TRadioButton(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TCheckBox(parent, resourceId, group, module) {}

void TRadioButton::BNClicked() {
  // An unchecked button also skips the focus move that TCheckBox::BNClicked makes.
  if (SendMessage(BM_GETCHECK) != 0) {
    TCheckBox::BNClicked();
  } else {
    DefaultProcessing();
  }
}

// --- Group box ----------------------------------------------------------------

TGroupBox::TGroupBox(TWindow* parent, int id, char const* text, int x, int y, int w, int h,
                     TModule* module)
    : TControl(parent, id, text, x, y, w, h, module), NotifyParent(true) {
  Attr.Style = (kControlStyle & ~WS_TABSTOP) | BS_GROUPBOX;
}

TGroupBox::TGroupBox(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module), NotifyParent(true) {
  DisableTransfer();
}

// The button's id travels where a notification code usually stands: group 100 and button 205 give
// wParam 0x00CD0064, so each id must fit in 16 bits. Being posted, the command reaches the parent
// after the current message.
void TGroupBox::SelectionChanged(int controlId) {
  if (NotifyParent && GetParentH()) {
    ::PostMessageA(GetParentH(), WM_COMMAND, MAKEWPARAM(Attr.Id, controlId),
                   reinterpret_cast<LPARAM>(GetHandle()));
  }
}
