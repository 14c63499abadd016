/*
 * Adapts standard dialog controls by catching their window messages before the default handling,
 * and adds an icon display and a cursor scope. The edit and the two buttons differ from their base
 * classes in which messages they pass on, replace or swallow. The icon control owns its icon
 * handle: SetupWindow and SetIcon load through LoadIcon, which also measures the icon for Paint.
 * The cursor scope sets the cursor when constructed and puts the kept one back when destroyed.
 */
#include "framework/dialogs/SmallDialogControls.h"

#include "foundation/system/TModule.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TIcon.h"

// --- EditControl ---------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(EditControl, TEdit)
EV_MESSAGE(WM_CHAR, EvChar, v_U_U_U), END_RESPONSE_TABLE;

EditControl::EditControl(TWindow* parent, int id, TEditFilter filter, char const* text, int x,
                         int y, int w, int h, unsigned textLimit, bool multiline, TModule* module)
    : TEdit(parent, id, text, x, y, w, h, textLimit, multiline, module), Filter(filter) {}

EditControl::EditControl(TWindow* parent, int resourceId, TEditFilter filter, unsigned textLimit,
                         TModule* module)
    : TEdit(parent, resourceId, textLimit, module), Filter(filter) {}

void EditControl::EvChar(unsigned key, unsigned repeatCount, unsigned flags) {
  // Without a filter the edit behaves as a plain TEdit.
  if (Filter == nullptr) {
    DefaultProcessing();
    return;
  }
  unsigned const character = Filter(*this, key);
  if (character == 0) {
    ::MessageBeep(static_cast<UINT>(-1));
    return;
  }
  // The edit gets the filtered character in place of the typed one.
  DefWindowProc(WM_CHAR, character, static_cast<LPARAM>((repeatCount & 0xFFFF) | (flags << 16)));
}

// --- InstantButton -------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(InstantButton, TButton)
EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT), END_RESPONSE_TABLE;

InstantButton::InstantButton(TWindow* parent, int resourceId, TModule* module)
    : TButton(parent, resourceId, module) {}

// The default handling runs first so that the button shows itself pressed. The command is posted,
// not sent, so the parent acts on it after this handler has returned. A double click arrives here
// too, so two quick presses give two commands.
void InstantButton::EvLButtonDown(unsigned, TPoint&) {
  DefaultProcessing();
  if (Parent && Parent->GetHandle()) {
    ::PostMessageA(Parent->GetHandle(), WM_COMMAND, static_cast<WPARAM>(Attr.Id), 0);
  }
}

// The release lets the button come up; its click was the press.
void InstantButton::EvLButtonUp(unsigned, TPoint&) {
  // DefaultProcessing is left out on purpose: the standard button would send its own click on
  // release, and the parent would get the command twice. The capture and the pressed look from the
  // button press must therefore be undone by hand.
  bool const captured = ::GetCapture() == Handle;
  if (captured) {
    ::ReleaseCapture();
  }
  SendMessage(BM_SETSTATE, FALSE);
}

// --- PassiveCheckBox -----------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PassiveCheckBox, TCheckBox)
EV_MESSAGE(WM_SETFOCUS, EvSetFocus, v_WPARAM), EV_MESSAGE(WM_LBUTTONDOWN, EvMouseButton, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvMouseButton, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvMouseButton, v_U_POINT), END_RESPONSE_TABLE;

PassiveCheckBox::PassiveCheckBox(TWindow* parent, int resourceId, TModule* module)
    : TCheckBox(parent, resourceId, nullptr, module) {}

// Hands the focus straight back to the window that lost it; a null or already destroyed window
// cannot take it.
void PassiveCheckBox::EvSetFocus(HWND lostFocus) {
  if (lostFocus && ::IsWindow(lostFocus)) {
    ::SetFocus(lostFocus);
  }
}

void PassiveCheckBox::EvMouseButton(unsigned, TPoint&) {}

// --- TIconControl --------------------------------------------------------------

TIconControl::TIconControl(TWindow* parent, int id, int iconId, bool centred, TModule* module)
    : TControl(parent, id, module), IconId(iconId), Module(module), Icon(nullptr), IconWidth(0),
      IconHeight(0), Centred(centred) {
  SetBkgndColor(TColor::Transparent);
}

TIconControl::~TIconControl() {
  if (Icon) {
    ::DestroyIcon(Icon);
  }
}

void TIconControl::SetupWindow() {
  TControl::SetupWindow();
  LoadIcon();
  // Painted by the object, not by the template's static.
  ClearFlag(FlagSubclassedClass);
}

// Replaces the icon and its size together. An id of 0 or a failed load leaves a null icon of size
// 0 by 0, for which Paint draws nothing. The icon is loaded unshared, so this object must destroy
// it.
void TIconControl::LoadIcon() {
  if (Icon) {
    ::DestroyIcon(Icon);
    Icon = nullptr;
  }
  IconWidth = IconHeight = 0;
  if (IconId == 0) {
    return;
  }
  TModule* const module = Module ? Module : LocalizedRsc;
  Icon =
      static_cast<HICON>(::LoadImageA(module ? module->GetHandle() : nullptr,
                                      MAKEINTRESOURCEA(IconId), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  ICONINFO info{};
  if (Icon && ::GetIconInfo(Icon, &info)) {
    BITMAP bitmap{};
    HBITMAP const shape = info.hbmColor ? info.hbmColor : info.hbmMask;
    ::GetObjectA(shape, sizeof bitmap, &bitmap);
    IconWidth = bitmap.bmWidth;
    // An icon without a colour bitmap keeps two masks stacked in one bitmap, so a 32 by 64 mask
    // means an icon 32 high. GetIconInfo hands out copies of both bitmaps, which have to be
    // deleted here.
    IconHeight = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
    if (info.hbmColor) {
      ::DeleteObject(info.hbmColor);
    }
    if (info.hbmMask) {
      ::DeleteObject(info.hbmMask);
    }
  }
}

// Before the window exists only the id and module are stored, and SetupWindow loads them later. A
// module given here stays in use for later calls without one.
void TIconControl::SetIcon(int iconId, TModule* module) {
  IconId = iconId;
  if (module) {
    Module = module;
  }
  if (Handle) {
    LoadIcon();
    Invalidate(true);
  }
}

void TIconControl::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  if (Icon == nullptr) {
    return;
  }
  int x = 0;
  int y = 0;
  if (Centred) {
    // A control 100 wide puts a 32 wide icon at 34; an icon larger than the control gets a
    // negative offset and is cut on both sides.
    x = (Attr.W - IconWidth) / 2;
    y = (Attr.H - IconHeight) / 2;
  }
  ::DrawIconEx(dc, x, y, Icon, 0, 0, 0, nullptr, DI_NORMAL);
}

// --- TWaitCursor ---------------------------------------------------------------

namespace {
constexpr int kWaitCursor = 32008;
}

TWaitCursor::TWaitCursor() : Previous(Uvelle::SetFrameworkCursor(kWaitCursor)) {}

// Runs however the scope is left, by return or by exception.
TWaitCursor::~TWaitCursor() {
  ::SetCursor(Previous);
}
