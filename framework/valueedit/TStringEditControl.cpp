#include "framework/valueedit/TStringEditControl.h"

#include "framework/valueedit/TEditUnit.h"

TStringEditControl::TStringEditControl(TWindow* parent, int id, TString<unsigned short> const& text,
                                       int style)
    : TEditControl(parent, id, style), Text(text) {
  Init();
}

TStringEditControl::TStringEditControl(TWindow* parent, int id, TRect const& rect,
                                       TString<unsigned short> const& text, int style)
    : TEditControl(parent, id, rect, style), Text(text) {
  Init();
}

void TStringEditControl::Init() {
  // Text is always edited like text.
  Insert = true;
  InsertToggleAllowed = false;
  StringUnit = new TStringEditUnit(*this, nullptr);
  SetEditUnit(StringUnit);
  StringUnit->TextToTokens(Text);
  StringUnit->EnsureFocusedToken();
  SetDefaultCaretPosition();
}

TStringEditControl::~TStringEditControl() = default;

void TStringEditControl::SetColorTable(TColoredToken const* colours) {
  StringUnit->SetColorTable(colours);
  ClearLinePainting();
  if (GetHandle()) {
    Invalidate(false);
  }
}

void TStringEditControl::SetForbiddenChar(unsigned short const* characters) {
  Forbidden = TString<unsigned short>(characters);
}

void TStringEditControl::SetText(TString<unsigned short> const& text, bool select, bool notify,
                                 bool tracking) {
  Text = text;
  StringUnit->TextToTokens(text);
  StringUnit->EnsureFocusedToken();
  int const length = static_cast<int>(text.GetLength());
  SetCaretPosition(length);
  if (select) {
    Selection = TInterval<int>(0, length);
  }
  if (GetHandle()) {
    FocusedDisplay();
    if (notify) {
      ParentNotifyNewString(tracking);
    }
  }
}

TString<unsigned short> TStringEditControl::GetText() const {
  TString<unsigned short> text = StringUnit->TokensToText();
  if (!Forbidden.IsEmpty()) {
    text.StripAnyOf(Forbidden.c_str());
  }
  return text;
}

void TStringEditControl::SetupNewEditUnit() {
  StringUnit->TextToTokens(Text);
  if (GetHandle()) {
    Invalidate(false);
  }
  TEditControl::SetupNewEditUnit();
}

void TStringEditControl::SetupWindow() {
  TEditControl::SetupWindow();
  if (SelectAll) {
    int const length = static_cast<int>(StringUnit->TokensToText().GetLength());
    Selection = TInterval<int>(0, length);
    Caret = length;
    ClearLinePainting();
  }
}

bool TStringEditControl::OnInputCharacter(unsigned int ch, bool isKey) {
  if (UpperCase && ch >= 'a' && ch <= 'z') {
    ch -= 'a' - 'A';
  }
  bool const forbidden = Forbidden.Contains(static_cast<unsigned short>(ch));
  TEditToken::ECharResult result = TEditToken::Rejected;
  if (!forbidden) {
    if (TEditToken* const token = StringUnit->FocusedToken()) {
      token->SetMaxLength(MaxLength);
    }
    result = StringUnit->OnNewCharacter(ch, isKey);
  }
  switch (result) {
  case TEditToken::NotHandled:
    return TEditControl::OnInputCharacter(ch, isKey);
  case TEditToken::Accepted:
  case TEditToken::AcceptedGoNext:
    FocusedDisplay();
    ParentNotifyNewString(true);
    return true;
  default:
    if (ch < 32) {
      return TEditControl::OnInputCharacter(ch, isKey);
    }
    ::MessageBeep(MB_ICONASTERISK);
    return true;
  }
}

void TStringEditControl::OnLooseFocus() {
  if (NonDialog) {
    ParentNotifyNewString(false);
  }
  if (Parent) {
    Parent->OnControlFocusLost(GetId());
  }
}

void TStringEditControl::ParentNotifyNewString(bool tracking) {
  if (NotificationGuard != 0 || Parent == nullptr) {
    return;
  }
  ++NotificationGuard;
  Text = StringUnit->TokensToText();
  static_cast<void>(tracking);
  Parent->HandleMessage(WM_COMMAND, MAKEWPARAM(GetId(), kEditStringChanged),
                        reinterpret_cast<LPARAM>(Text.c_str()));
  --NotificationGuard;
}

TSimpleEditControl::TSimpleEditControl(TWindow* parent, int id, TString<unsigned short> const& text)
    : TStringEditControl(parent, id, text, 0) {}

TSimpleEditControl::TSimpleEditControl(TWindow* parent, int id, TRect const& rect,
                                       TString<unsigned short> const& text)
    : TStringEditControl(parent, id, rect, text, 0) {}

TSimpleEditControl* TSimpleEditControl::New(TWindow* parent, int id, TRect const& rect,
                                            TString<unsigned short> const& text) {
  return new TSimpleEditControl(parent, id, rect, text);
}
