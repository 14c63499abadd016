// Dialog control creation, per-control operations, control rules, menu
// buttons and the dialog's settings file.
#include "framework/dialogs/Dialog.h"

#include "foundation/files/TFileName.h"
#include "foundation/persistence/TConfig.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/TAutoRepeatButton.h"
#include "framework/controls/TButton.h"
#include "framework/controls/TComboBox.h"
#include "framework/controls/TEdit.h"
#include "framework/controls/TGlyphButton.h"
#include "framework/controls/TGroupBoxEx.h"
#include "framework/controls/TListBox.h"
#include "framework/controls/TStatic.h"
#include "framework/dialogs/SmallDialogControls.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/window/TWindowSizer.h"

#include <cstring>

namespace {

// Makes a dialog's control objects, operates on its controls by id and stores the dialog's
// position and size. The factories create an object with the dialog as parent; for check boxes,
// edits and statics the start value waits in the DialogItem for a later transfer. Once the dialog
// has a window, PrepareIconButtons and Attach match these objects to the template's controls.
// ExecuteRules passes a ControlEnabler per control through EvControlEnable to the response table.
// Menu buttons are recorded in MenuButtons when made and looked up there by RunMenuButton, while
// altered fonts are shared through the Fonts cache until DeleteFonts.
constexpr char kSettingsRoot[] = "Setup";
// SaveConfig and LoadConfig must agree on both names; after a change, positions already stored
// under the old names are no longer found.
constexpr char kSettingsGroup[] = "MainSettings";

} // namespace

// --- The rules' enabler ----------------------------------------------------------

ControlEnabler::ControlEnabler(TWindow& control, HWND dialog)
    : TCommandEnabler(static_cast<unsigned>(control.GetId()), dialog), Control(control) {}

void ControlEnabler::Enable(bool enable) {
  TCommandEnabler::Enable(enable);
  Control.EnableWindow(enable);
  // A control that took the focus with it leaves it to its dialog.
  if (!enable && ::GetFocus() == nullptr && Control.GetParentO()) {
    ::SetFocus(Control.GetParentO()->GetHandle());
  }
}

// Goes to the window alone, so the control's DialogItem keeps its old text. Rules run again and
// again in idle time, and skipping an equal text spares the control a repaint each time.
void ControlEnabler::SetText(char const* text) {
  Dialog::ReplaceControlText(Control.GetHandle(), text);
}

// BM_SETCHECK sends the dialog no click notification, so a rule can set the mark without starting
// the control's command handler.
void ControlEnabler::SetCheck(bool check) {
  ::SendMessageA(Control.GetHandle(), BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Dialog::ExecuteRules() {
  if (Handle == nullptr) {
    return;
  }
  // The lambda captures nothing, so the dialog travels through the data pointer.
  ForEach(
      [](TWindow* child, void* data) {
        auto& dialog = *static_cast<Dialog*>(data);
        // Children without a window have nothing to enable or retitle yet, and child windows that
        // are not controls take no rules.
        if (child->GetHandle() && dynamic_cast<TControl*>(child)) {
          // The enabler lives on the stack for one control, so a rule must not keep a reference to
          // it after returning.
          ControlEnabler enabler(*child, dialog.GetHandle());
          dialog.EvControlEnable(enabler);
        }
      },
      this);
}

// Being virtual, this is where a derived dialog can step in before or after the table's rules. The
// enabler's address goes as lParam, which is how the rule member receives it.
void Dialog::EvControlEnable(TCommandEnabler& enabler) {
  HandleMessage(WM_CONTROL_ENABLE, 0, reinterpret_cast<LPARAM>(&enabler));
}

// --- Factories -------------------------------------------------------------------

TCheckBox* Dialog::CreateCheckBox(int id, bool checked) {
  auto* const box = new TCheckBox(this, id, nullptr);
  // With now false the state goes into the item and the window is not touched, so this works
  // before the dialog has a window.
  FindItem(static_cast<unsigned>(id)).SetCheck(checked ? 1u : 0u, false);
  return box;
}

PassiveCheckBox* Dialog::CreatePassiveCheckBox(int id, bool checked) {
  auto* const box = new PassiveCheckBox(this, id);
  FindItem(static_cast<unsigned>(id)).SetCheck(checked ? 1u : 0u, false);
  return box;
}

TButton* Dialog::CreateButton(int id) {
  return new TButton(this, id);
}

TButton* Dialog::CreateIconButton(int id, int iconId, bool autoRepeat) {
  TButton* const button = autoRepeat ? new TAutoRepeatButton(this, id) : new TButton(this, id);
  button->SetIconId(iconId);
  // BS_ICON and BS_BITMAP select different kinds of image, so one is cleared as the other is set.
  button->GetAttr().Style =
      (button->GetAttr().Style | BS_ICON) & ~static_cast<std::uint32_t>(BS_BITMAP);
  // With the dialog already open, the template's control exists and needs the style at once.
  // Before that there is no window to change, and the style waits in the button's attributes.
  if (Handle) {
    PrepareIconButtons();
  }
  return button;
}

// A template control read back at creation keeps its own style: the icon
// buttons' style goes to their template controls before they are bound.
void Dialog::PrepareIconButtons() {
  ForEach(
      [](TWindow* child, void* data) {
        auto* const button = dynamic_cast<TButton*>(child);
        auto& dialog = *static_cast<Dialog*>(data);
        // Skips children that are not buttons, buttons without an icon, and buttons already bound
        // to a window.
        if (button == nullptr || button->GetIconId() == 0 || button->GetHandle()) {
          return;
        }
        // The object has no window yet, but the template's control of the same id may exist; that
        // window is the one restyled.
        if (HWND const control = dialog.GetDlgItem(button->GetId())) {
          LONG_PTR const style = ::GetWindowLongPtrA(control, GWL_STYLE);
          ::SetWindowLongPtrA(control, GWL_STYLE,
                              (style | BS_ICON) & ~static_cast<LONG_PTR>(BS_BITMAP));
        }
      },
      this);
}

TGlyphButton* Dialog::CreateBitmapButton(int id, int bitmapId) {
  auto* const button = new TGlyphButton(this, id);
  TModule* const common = GetCommonRsc();
  button->SetGlyph(
      new TBtnBitmap(common ? common->GetHandle() : nullptr, bitmapId, TColor::LtGray));
  return button;
}

TEdit* Dialog::CreateEditControl(int id, char const* text, unsigned textLimit) {
  auto* const edit = new TEdit(this, id, textLimit);
  // A null text is stored as an empty one, so the item has a text in either case.
  FindItem(static_cast<unsigned>(id)).SetText(text ? text : "", false);
  return edit;
}

TEdit* Dialog::CreateEditControl(int id, TString<char> const& text, unsigned textLimit) {
  return CreateEditControl(id, text.c_str(), textLimit);
}

TStatic* Dialog::CreateStaticControl(int id, char const* text) {
  if (text == nullptr) {
    return CreateStaticText(id);
  }
  auto* const control = new TStatic(this, id, 0u);
  // The text reaches the window through the item, so this static has to take part in the transfer;
  // the other factories here make no such call.
  control->EnableTransfer();
  FindItem(static_cast<unsigned>(id)).SetText(text, false);
  return control;
}

TStatic* Dialog::CreateStaticControl(int id, TString<char> const& text) {
  return CreateStaticControl(id, text.c_str());
}

TStaticText* Dialog::CreateStaticText(int id) {
  return new TStaticText(this, id, 0u);
}

TGroupBox* Dialog::CreateGroupBox(int id) {
  return new TGroupBox(this, id);
}

TGroupBoxEx* Dialog::CreateGroupBoxEx(int id, int value, bool checked) {
  return new TGroupBoxEx(this, id, value, checked);
}

TListBox* Dialog::CreateListBox(int id) {
  return new TListBox(this, id);
}

ComboBox* Dialog::CreateComboBox(int id) {
  return new ComboBox(this, id);
}

TIconControl* Dialog::CreateIconControl(int id, int iconId, bool centred, TModule* module) {
  return new TIconControl(this, id, iconId, centred, module);
}

void Dialog::ResetIconControl(int id, int iconId, TModule* module) {
  // An id without a child, or with a child of another type, is ignored.
  if (auto* const icon = dynamic_cast<TIconControl*>(ChildWithId(id))) {
    icon->SetIcon(iconId, module);
  }
}

TButton* Dialog::CreateMenuButton(int id, int menuId, long menuFlags, int bitmapId) {
  TButton* button = nullptr;
  // The first match wins: an explicit bitmap, then flag 0x1 for the arrow, then 0x2 for the icon,
  // else a plain button. With bitmapId 0 and menuFlags 3, for example, the arrow is used.
  if (bitmapId != 0) {
    button = CreateBitmapButton(id, bitmapId);
  } else if ((menuFlags & 0x1) != 0) {
    button = CreateBitmapButton(id, kMenuArrowBitmap);
  } else if ((menuFlags & 0x2) != 0) {
    button = CreateIconButton(id, kMenuButtonIcon, false);
  } else {
    button = CreateButton(id);
  }
  if (MenuButtons == nullptr) {
    MenuButtons = new TArray<TButtonMenu>(4, 4);
  }
  // The same flags that chose the button's look are kept here and handed to the menu when it
  // opens.
  MenuButtons->Add(TButtonMenu{id, menuId, static_cast<std::int32_t>(menuFlags)});
  return button;
}

void Dialog::RunMenuButton(int id) {
  if (MenuButtons == nullptr) {
    return;
  }
  for (TButtonMenu const& entry : *MenuButtons) {
    if (entry.ControlId != id) {
      continue;
    }
    // The button's rectangle in screen coordinates, from which the menu gets its place.
    TRect place;
    if (HWND const button = GetDlgItem(id)) {
      ::GetWindowRect(button, &place);
    }
    TSpeedMenu menu(entry.MenuId, this, entry.MenuFlags, &place);
    menu.SetButtonId(id);
    menu.SetCommandTargetWindow(this);
    // Called after the button id and target are set and before the menu shows, so a derived dialog
    // can still change the menu or its target.
    OnPreMenu(menu);
    // Zero means that no command was chosen, and OnMenuSelect is not called.
    if (int const command = menu.ExecutePopupMenu(true, false, true)) {
      OnMenuSelect(menu, command);
    }
    // Only the first entry for an id is run, so a second CreateMenuButton call with the same id
    // has no effect on the menu shown.
    return;
  }
}

void Dialog::OnMenuSelect(TSpeedMenu& menu, int command) {
  if (TWindow* const target = menu.GetCommandTargetWindow()) {
    if (target->GetHandle()) {
      // Posted, not sent: the command is handled from the message loop, after RunMenuButton has
      // returned and its local menu is gone.
      target->PostMessageA(WM_COMMAND, static_cast<WPARAM>(command), 0);
    }
  }
}

// --- Per-control operations --------------------------------------------------------

TControl* Dialog::GetControl(int id) {
  return dynamic_cast<TControl*>(ChildWithId(id));
}

// Works on the bare window, so it also reaches template controls that have no object.
// EnableControl needs an object and goes through its EnableWindow.
void Dialog::Enable(int id, bool enable) {
  if (HWND const control = GetDlgItem(id)) {
    ::EnableWindow(control, enable);
  }
}

void Dialog::EnableControl(int id, bool enable) {
  if (TWindow* const control = ChildWithId(id)) {
    if (control->GetHandle()) {
      control->EnableWindow(enable);
    }
  }
}

void Dialog::ShowControl(int id, bool show) {
  if (HWND const control = GetDlgItem(id)) {
    ::ShowWindow(control, show ? SW_SHOW : SW_HIDE);
  }
}

void Dialog::SetFocusedControl(int id) {
  if (id < 1) {
    return;
  }
  // The id is remembered even while there is no window, so the focus can be chosen before the
  // dialog opens.
  FocusId = id;
  if (Handle) {
    if (HWND const control = GetDlgItem(id)) {
      // A nonzero lParam tells the dialog manager that wParam is a window handle. Unlike a bare
      // SetFocus, this message also keeps the default button's border right.
      PostMessageA(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), 1);
    }
  }
}

void Dialog::InvalidateChildRect(int id) {
  TRect rect;
  if (GetPositionInDialog(id, rect)) {
    InvalidateRect(rect, true);
  }
}

// The rectangle comes back in the dialog's client coordinates, the same ones SetPositionInDialog
// takes. When the control has no window the result is false and rect is unchanged.
bool Dialog::GetPositionInDialog(int id, TRect& rect) {
  HWND const control = GetDlgItem(id);
  if (control == nullptr) {
    return false;
  }
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(HWND_DESKTOP, GetHandle(), reinterpret_cast<POINT*>(&rect), 2);
  return true;
}

bool Dialog::GetPositionInDialog(int id, TPoint& point) {
  TRect rect;
  if (!GetPositionInDialog(id, rect)) {
    return false;
  }
  point = rect.TopLeft();
  return true;
}

void Dialog::SetPositionInDialog(int id, TRect const& rect, bool redraw) {
  if (HWND const control = GetDlgItem(id)) {
    ::SetWindowPos(control, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                   SWP_NOZORDER | (redraw ? 0 : SWP_NOREDRAW));
  }
}

void Dialog::SetPositionInDialog(int id, TPoint const& position, bool redraw) {
  if (HWND const control = GetDlgItem(id)) {
    ::SetWindowPos(control, nullptr, position.x, position.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (redraw ? 0 : SWP_NOREDRAW));
  }
}

// A control at (10, 20) moved by dx 5 and dy -3 goes to (15, 17); its size stays, and a missing
// control is ignored.
void Dialog::MovePositionBy(int id, int dx, int dy, bool redraw) {
  TPoint point;
  if (GetPositionInDialog(id, point)) {
    SetPositionInDialog(id, TPoint(point.x + dx, point.y + dy), redraw);
  }
}

// The template's control with that id: the child of that id that is not the
// control's own window.
HWND Dialog::TemplateControl(int id, HWND own) const {
  // GetDlgItem would stop at the first child with the id, which may be the control's own window,
  // so the direct children are walked and that window is passed over. A null own excludes nothing.
  for (HWND child = ::GetWindow(Handle, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (child != own && ::GetDlgCtrlID(child) == id) {
      return child;
    }
  }
  return nullptr;
}

// Controls of window classes of their own (painted group boxes, say) are made
// anew in the place of the template's control of the same id. Id -1 names no
// control: it is the id the templates give every static they do not name
// (and the one a spin field's arrows take), so nothing takes such a place.
void Dialog::AttachNewControls() {
  ForEach(
      [](TWindow* child, void* data) {
        auto& dialog = *static_cast<Dialog*>(data);
        // Left out are children that have a window, that come from the resource, that are not to
        // be created automatically, or that are not controls.
        if (child->GetHandle() || child->IsFlagSet(FlagFromResource) ||
            !child->IsFlagSet(FlagAutoCreate) || dynamic_cast<TControl*>(child) == nullptr ||
            child->GetId() == -1) {
          return;
        }
        HWND const placeholder = dialog.TemplateControl(child->GetId(), nullptr);
        // A placeholder already bound to another object is left alone, since Attach would destroy
        // it.
        if (placeholder && dialog.GetWindowPtr(placeholder) == nullptr) {
          dialog.Attach(child, nullptr);
        }
      },
      this);
}

void Dialog::Attach(TWindow* control, TWindow* old) {
  if (control == nullptr || Handle == nullptr) {
    return;
  }
  int const id = control->GetId();
  // From here until the placeholder is destroyed two windows can carry the same id, hence the
  // search that excludes the control's own.
  HWND const placeholder = TemplateControl(id, control->GetHandle());
  if (placeholder == nullptr) {
    return;
  }
  TRect rect;
  ::GetWindowRect(placeholder, &rect);
  ::MapWindowPoints(HWND_DESKTOP, Handle, reinterpret_cast<POINT*>(&rect), 2);
  // A control without a window is created in the placeholder's place and takes over its text; one
  // that has a window is only moved there. A placeholder from x 20 to 120 gives X 20 and W 100.
  if (control->GetHandle() == nullptr) {
    TString<char> const text = GetWindowText(placeholder);
    // An empty placeholder text does not wipe out a caption the control was given earlier.
    if (!text.IsEmpty()) {
      control->SetCaption(text.c_str());
    }
    TAttr& attr = control->GetAttr();
    attr.X = rect.left;
    attr.Y = rect.top;
    attr.W = rect.Width();
    attr.H = rect.Height();
    // The new window is then put right behind the placeholder in the z-order, which is also the
    // tab order. That needs the placeholder to exist still, so it is destroyed last.
    control->Create();
    ::SetWindowPos(control->GetHandle(), placeholder, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
  } else {
    ::SetWindowPos(control->GetHandle(), placeholder, rect.left, rect.top, rect.Width(),
                   rect.Height(), SWP_NOREDRAW | SWP_NOACTIVATE);
  }
  // Must come before the placeholder is destroyed, while both handles are valid.
  UpdateSizer(placeholder, control->GetHandle());
  // When the placeholder belongs to an object, the caller passes it as old and the window is
  // closed through that object instead of directly.
  if (old) {
    old->ShutDownWindow();
  } else {
    ::DestroyWindow(placeholder);
  }
}

// --- Fonts and colours ---------------------------------------------------------------

HFONT Dialog::CachedFont(EFontKind kind) {
  // One font per kind is made from the dialog's own font and reused, so a later change of the
  // dialog's font does not show in kinds already cached.
  if (Fonts[kind]) {
    return Fonts[kind];
  }
  auto const current = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  LOGFONTA font{};
  // A null answer to WM_GETFONT means the system font is in use; no variant is made then, and the
  // control keeps the font it has.
  if (current == nullptr || ::GetObjectA(current, sizeof font, &font) == 0) {
    return nullptr;
  }
  if (kind == BoldFont || kind == BoldItalicFont) {
    font.lfWeight = FW_BOLD;
  }
  if (kind == ItalicFont || kind == BoldItalicFont) {
    font.lfItalic = TRUE;
  }
  if (kind == FixedFont) {
    std::strcpy(font.lfFaceName, "Courier New");
  }
  // A failed creation leaves the slot null, so the next call tries again.
  Fonts[kind] = ::CreateFontIndirectA(&font);
  return Fonts[kind];
}

void Dialog::SetFontForControl(int id, EFontKind kind) {
  HWND const control = GetDlgItem(id);
  if (control == nullptr) {
    return;
  }
  if (HFONT const font = CachedFont(kind)) {
    ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  }
}

// Controls merely borrow these fonts, so none may still draw with them after this call. Clearing
// the slots makes a second call harmless and lets CachedFont build them anew.
void Dialog::DeleteFonts() {
  for (HFONT& font : Fonts) {
    if (font) {
      ::DeleteObject(font);
      font = nullptr;
    }
  }
}

void Dialog::SetBoldFontForControl(int id) {
  SetFontForControl(id, BoldFont);
}

void Dialog::SetItalicFontForControl(int id) {
  SetFontForControl(id, ItalicFont);
}

void Dialog::SetBoldItalicFontForControl(int id) {
  SetFontForControl(id, BoldItalicFont);
}

void Dialog::SetFixedWidthFontForControl(int id) {
  SetFontForControl(id, FixedFont);
}

void Dialog::SetStyle(int id, long fontFlags, long textColor, long backColor) {
  // The colours need a control object, whereas the font needs just a window with that id. Without
  // an object neither is changed.
  TControl* const control = GetControl(id);
  if (control == nullptr) {
    return;
  }
  control->SetTextColor(TColor(static_cast<COLORREF>(textColor)));
  control->SetTextBkColor(TColor(static_cast<COLORREF>(backColor)));
  // Both bits are tested before the single ones, or a value of 3 would end as plain bold. Other
  // bits are ignored: 5 masks to 1 and gives bold.
  if ((fontFlags & 0x3) == 0x3) {
    SetBoldItalicFontForControl(id);
  } else if ((fontFlags & 0x1) != 0) {
    SetBoldFontForControl(id);
  } else if ((fontFlags & 0x2) != 0) {
    SetItalicFontForControl(id);
  }
}

// --- Settings ------------------------------------------------------------------------

// The file is read first and only the dialog's own values change, so what
// other code keeps in the same file survives; the save goes through a
// complete new file that replaces the old one.
void Dialog::SaveConfig() {
  try {
    TFileName file;
    if (!GetConfigFileName(file)) {
      return;
    }
    TConfig config(kSettingsRoot, file, false, TConfig::M_None, false);
    // The place is stored only for a dialog with a sizer whose sizing tags are its own;
    // OnSaveConfig runs in either case.
    if (!IsFlagSet(FlagSizingTagsOfOwner) && GetSizer()) {
      TSize const extra = GetSizer()->ExtraMargin;
      // Attr is brought up to date from the live window before it is read below; without a window
      // its last values are saved.
      if (Handle) {
        GetHWndState();
      }
      config.MoveToRoot();
      config.MoveDown(kSettingsGroup);
      config.SetValue(Attr.X, "X");
      config.SetValue(Attr.Y, "Y");
      // The sizer's extra margin is left out of the stored size: a width of 420 with a margin of
      // 20 is saved as 400.
      config.SetValue(static_cast<int>(Attr.W - extra.cx), "W");
      config.SetValue(static_cast<int>(Attr.H - extra.cy), "H");
    }
    // Back to the root, so that what OnSaveConfig writes does not land inside the position's
    // group.
    config.MoveToRoot();
    OnSaveConfig(config, 0);
    config.Save(file, true);
  } catch (...) {
    // A dialog's settings never stop it from closing.
  }
}

void Dialog::LoadConfig() {
  try {
    TFileName file;
    if (!GetConfigFileName(file)) {
      return;
    }
    TConfig config(kSettingsRoot, file, false, TConfig::M_None, false);
    // A placement given by the caller wins over the stored one. This returns before OnLoadConfig,
    // so that step is skipped too.
    if (Placement) {
      return;
    }
    config.MoveToRoot();
    OnLoadConfig(config, 0);
    if (IsFlagSet(FlagSizingTagsOfOwner)) {
      return;
    }
    config.MoveToRoot();
    // Unlike the save, which moves into the group unconditionally, loading stops when it does not
    // exist and the dialog stays where it is.
    if (config.MoveDownIfExist(kSettingsGroup) == nullptr) {
      return;
    }
    TRect const window = GetWindowRect();
    // For a child window the position is turned into the parent's client coordinates, which are
    // what SetWindowPos expects and what the defaults below must match.
    POINT origin{window.left, window.top};
    if ((Attr.Style & WS_CHILD) != 0 && GetParentH()) {
      ::ScreenToClient(GetParentH(), &origin);
    }
    // The present values serve as defaults, so an entry missing from the file leaves that part of
    // the rectangle as it is.
    int const x = config.GetValue(static_cast<int>(origin.x), "X");
    int const y = config.GetValue(static_cast<int>(origin.y), "Y");
    int const w = config.GetValue(window.Width(), "W");
    int const h = config.GetValue(window.Height(), "H");
    // Nothing differs, so the window is spared a needless move.
    if (x == origin.x && y == origin.y && w == window.Width() && h == window.Height()) {
      return;
    }
    // The monitor test needs screen coordinates, so a child's corners are converted back in this
    // copy. With x 100 and w 300, the right edge is 400 before that.
    TRect screen(x, y, x + w, y + h);
    if ((Attr.Style & WS_CHILD) != 0 && GetParentH()) {
      ::ClientToScreen(GetParentH(), &screen.TopLeft());
      ::ClientToScreen(GetParentH(), &screen.BottomRight());
    }
    // A rectangle that lies on no screen (a monitor removed since) is left.
    if (::MonitorFromRect(&screen, MONITOR_DEFAULTTONULL) == nullptr) {
      return;
    }
    // Uses x and y, not the converted copy, because a child is placed relative to its parent.
    SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER);
  } catch (...) {
    // Missing or damaged settings leave the dialog where it was placed.
  }
}
