/*
 * Runs the system's colour and font choosers through framework objects. Each constructor copies
 * the caller's record into the system's structure, DoExecute passes that structure to the system
 * call, and the results go back into the record only when a choice was made. The record is held by
 * reference, so it must outlive the dialog object. TDialog::Execute names the object as the
 * pending dialog before DoExecute runs, and the hook relies on this to bind it to the system's
 * window.
 */
#include "framework/dialogs/TCommonDialog.h"

#include "framework/dialogs/ChooserSettings.h"
#include "framework/dialogs/Dialog.h"
#include "framework/window/TUIThreadData.h"

#include <cstring>

namespace {

// Registered once per thread, as the system dialog expects its senders to.
UINT SetRGBMessage() {
  // The system gives one number per string to whoever registers it, so the number held here is the
  // one the colour dialog listens for.
  static thread_local UINT message = ::RegisterWindowMessageA(SETRGBSTRINGA);
  return message;
}

HWND OwnerOf(TWindow* parent) {
  return parent ? parent->GetHandle() : nullptr;
}

} // namespace

// ---- TCommonDialog ----

TCommonDialog::TCommonDialog(TWindow* parent, char const* title, TModule* module)
    : TDialog(parent, TResId(0), module), CDTitle(title) {}

HWND TCommonDialog::DoCreate() {
  return nullptr;
}

int TCommonDialog::DoExecute() {
  return IDCANCEL;
}

LPCCHOOKPROC TCommonDialog::Hook() {
  // The first message the hook receives binds the pending TDialog to the window, just as for a
  // dialog made from a template.
  return reinterpret_cast<LPCCHOOKPROC>(&TDialog::StdDlgProc);
}

void TCommonDialog::SetupWindow() {
  TDialog::SetupWindow();
  // Without a title the system's own caption stays, because the marker that TDialog's constructor
  // left in Title is refused by SetCaption.
  if (CDTitle) {
    SetCaption(CDTitle);
  }
}

LRESULT TCommonDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The response table of TDialog would take these to CmOk, CmCancel or EvClose, which end a modal
  // dialog with EndDialog before the system has stored the choice.
  if (msg == WM_CLOSE ||
      (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))) {
    return DefWindowProc(msg, wParam, lParam);
  }
  return TDialog::WindowProc(msg, wParam, lParam);
}

// ---- TChooseColorDialog ----

TChooseColorDialog::TData::TData(unsigned long flags, bool allocCustomColors)
    : TData(flags, TColor(COLORREF(0)), allocCustomColors) {}

TChooseColorDialog::TData::TData(unsigned long flags, TColor const& color, bool allocCustomColors)
    : Flags(static_cast<std::uint32_t>(flags)), Error(0), Color(color), CustColors(nullptr),
      OwnCustColors(nullptr) {
  if (allocCustomColors) {
    OwnCustColors = new TColor[kCustomColorCount];
    for (int i = 0; i < kCustomColorCount; ++i) {
      OwnCustColors[i] = TColor(COLORREF(0));
    }
    // CustColors may later be pointed at another table, as AskColor does; OwnCustColors keeps the
    // allocation for the destructor, which leaves a table from elsewhere to its owner.
    CustColors = OwnCustColors;
  }
}

TChooseColorDialog::TData::~TData() {
  delete[] OwnCustColors;
}

// The constructor hands the TColor table to the system by a mere cast, so the elements must have
// the same size.
static_assert(sizeof(TColor) == sizeof(COLORREF), "the custom colours are the system's table");

TChooseColorDialog::TChooseColorDialog(TWindow* parent, TData& data, TResId templateName,
                                       char const* title, TModule* module)
    : TCommonDialog(parent, title, module), Data(data), Cc{} {
  SetRGBMessage();
  Cc.lStructSize = sizeof Cc;
  Cc.hwndOwner = OwnerOf(parent);
  // The system's header declares this member as HWND although it carries an instance handle, hence
  // the cast.
  Cc.hInstance = reinterpret_cast<HWND>(GetTemplateInstance());
  Cc.Flags = Data.Flags | CC_ENABLEHOOK;
  if (static_cast<char const*>(templateName)) {
    Cc.Flags |= CC_ENABLETEMPLATE;
    Cc.lpTemplateName = templateName;
  } else {
    // The caller's flags may contain the template flag; without a template name it must not reach
    // the system.
    Cc.Flags &= ~static_cast<DWORD>(CC_ENABLETEMPLATE);
  }
  Cc.rgbResult = Data.Color.GetValue();
  Cc.lpCustColors = reinterpret_cast<COLORREF*>(Data.CustColors);
}

void TChooseColorDialog::SetRGBColor(TColor const& color) {
  SendMessage(SetRGBMessage(), 0, static_cast<LPARAM>(color.GetValue()));
}

int TChooseColorDialog::DoExecute() {
  // Read again at each run, since the parent's window may have been made or replaced after the
  // constructor ran.
  Cc.hwndOwner = OwnerOf(Parent);
  Cc.lpfnHook = Hook();
  static COLORREF fallback[kCustomColorCount];
  if (Cc.lpCustColors == nullptr) {
    // The system dialog needs a table; a record without one gets a
    // scratch table.
    Cc.lpCustColors = fallback;
  }
  bool const chosen = ::ChooseColorA(&Cc) != FALSE;
  // The scratch table is taken out again, so GetChooseColor shows no table where the record gave
  // none, and the next run makes the same choice afresh.
  if (Cc.lpCustColors == fallback) {
    Cc.lpCustColors = nullptr;
  }
  if (chosen) {
    Data.Flags = Cc.Flags;
    Data.Color = TColor(Cc.rgbResult);
    Data.Error = 0;
    return IDOK;
  }
  // The extended error is 0 when the person cancelled and nonzero when the dialog failed, so Error
  // tells apart the two cases that both return IDCANCEL.
  Data.Error = ::CommDlgExtendedError();
  return IDCANCEL;
}

// ---- ChooseColorDialog ----

ChooseColorDialog::ChooseColorDialog(TWindow* parent, TData& data, unsigned templateId,
                                     char const* title, TModule* module)
    : TChooseColorDialog(parent, data, TResId(static_cast<int>(templateId)), title, module) {}

int ChooseColorDialog::DoExecute() {
  Dialog::DisableTopWindows(this);
  int const result = TChooseColorDialog::DoExecute();
  Dialog::EnableTopWindows(this);
  return result;
}

void ChooseColorDialog::SetupWindow() {
  TChooseColorDialog::SetupWindow();
  if (Parent && Parent->GetHandle()) {
    POINT corner{0, 0};
    ::ClientToScreen(Parent->GetHandle(), &corner);
    SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

bool AskColor(TWindow* parent, unsigned long& color) {
  TChooseColorDialog::TData data(CC_RGBINIT | CC_FULLOPEN, TColor(COLORREF(color)));
  // Must come before the dialog is constructed, because the constructor copies the table's pointer
  // into the system's structure.
  data.CustColors = GetCustomColors();
  ChooseColorDialog dialog(parent, data);
  if (dialog.Execute() != IDOK) {
    return false;
  }
  color = data.Color.GetValue();
  return true;
}

// ---- TChooseFontDialog ----

TChooseFontDialog::TData::TData()
    : Flags(0), Error(0), DC(nullptr), LogFont{}, PointSize(0), Color(TColor(COLORREF(0))),
      Style(nullptr), FontType(0), SizeMin(0), SizeMax(0) {}

TChooseFontDialog::TChooseFontDialog(TWindow* parent, TData& data, TResId templateName,
                                     char const* title, TModule* module)
    : TCommonDialog(parent, title, module), Data(data), Cf{} {
  Cf.lStructSize = sizeof Cf;
  Cf.hwndOwner = OwnerOf(parent);
  Cf.hDC = Data.DC;
  // The system reads and writes the font directly in the caller's record. That is why DoExecute
  // copies the other results back but not this one.
  Cf.lpLogFont = &Data.LogFont;
  Cf.iPointSize = Data.PointSize;
  Cf.Flags = Data.Flags | CF_ENABLEHOOK;
  if (static_cast<char const*>(templateName)) {
    Cf.Flags |= CF_ENABLETEMPLATE;
    Cf.lpTemplateName = templateName;
  } else {
    Cf.Flags &= ~static_cast<DWORD>(CF_ENABLETEMPLATE);
  }
  Cf.rgbColors = Data.Color.GetValue();
  // The system gets the caller's own pointer here, not a copy of the text, so the buffer must stay
  // valid while the dialog runs.
  Cf.lpszStyle = Data.Style;
  Cf.nFontType = Data.FontType;
  Cf.nSizeMin = Data.SizeMin;
  Cf.nSizeMax = Data.SizeMax;
  Cf.hInstance = GetTemplateInstance();
}

int TChooseFontDialog::DoExecute() {
  Cf.hwndOwner = OwnerOf(Parent);
  Cf.lpfnHook = Hook();
  if (::ChooseFontA(&Cf)) {
    Data.Flags = Cf.Flags;
    Data.PointSize = Cf.iPointSize;
    Data.Color = TColor(Cf.rgbColors);
    Data.Style = Cf.lpszStyle;
    Data.FontType = Cf.nFontType;
    Data.Error = 0;
    return IDOK;
  }
  Data.Error = ::CommDlgExtendedError();
  return IDCANCEL;
}

// ---- FontDialog ----

FontDialog::FontDialog(TWindow* parent, TChooseFontDialog::TData& data, int templateId,
                       char const* title, TModule* module)
    : TChooseFontDialog(parent, data, TResId(templateId), title, module) {}

// The base class's run does not return until the system dialog has closed, so the other top
// windows stay disabled for just that time.
int FontDialog::DoExecute() {
  Dialog::DisableTopWindows(this);
  int const result = TChooseFontDialog::DoExecute();
  Dialog::EnableTopWindows(this);
  return result;
}
