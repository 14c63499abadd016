/*
 * Edits a string that StringUnit holds as tokens, while Text keeps the copy stored by a
 * constructor, by SetText or by the last notification. A typed character goes through
 * OnInputCharacter to the unit, and if accepted ParentNotifyNewString refreshes Text and tells the
 * parent. An optional history, newest entry first, is switched on by AllowHistory, offered as a
 * menu and carried between sessions by OnSaveConfig and OnLoadConfig. The classes at the end only
 * preset the style and the colour table.
 */
#include "framework/valueedit/TStringEditControl.h"

#include "foundation/persistence/TConfig.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/base/UvelleMessages.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/valueedit/TEditUnit.h"
#include "framework/valueedit/THistoryGroup.h"
#include "framework/window/TPopupText.h"

#include <algorithm>
#include <cwctype>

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
  // StringUnit is the same unit that the base class receives, kept under its own type. The other
  // methods use it without a null test, so it has to exist before any of them runs.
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

// Each character of the string is forbidden by itself. OnInputCharacter refuses them and GetText
// strips them, but SetText and InsertText let them into the tokens.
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
  // Without a window the text changes silently, even when notify is set. InsertText differs: it
  // notifies in either case.
  if (GetHandle()) {
    FocusedDisplay();
    if (notify) {
      ParentNotifyNewString(tracking);
    }
  }
}

void TStringEditControl::InsertText(TString<unsigned short> const& text, int position,
                                    bool select) {
  TString<unsigned short> whole = StringUnit->TokensToText();
  int const length = static_cast<int>(whole.GetLength());
  // Positions outside the text move to the nearest end: in a text of 10 characters, -5 becomes 0
  // and 99 becomes 10.
  position = std::clamp(position, 0, length);
  TString<unsigned short> result = whole;
  result.Insert(static_cast<unsigned long>(position), text);
  StringUnit->TextToTokens(result);
  StringUnit->EnsureFocusedToken();
  // Inserting "XY" at 2 into "abcd" gives "abXYcd" with the caret at 4; select then marks 2 to 4,
  // the new part only.
  int const end = position + static_cast<int>(text.GetLength());
  SetCaretPosition(end);
  if (select) {
    Selection = TInterval<int>(position, end);
  }
  if (GetHandle()) {
    FocusedDisplay();
  }
  ParentNotifyNewString(true);
}

TString<unsigned short> TStringEditControl::GetText() const {
  TString<unsigned short> text = StringUnit->TokensToText();
  // Filters the returned copy alone; the tokens, and so the display, keep the characters.
  if (!Forbidden.IsEmpty()) {
    text.StripAnyOf(Forbidden.c_str());
  }
  return text;
}

void TStringEditControl::SetupNewEditUnit() {
  // Uses Text, not the unit's present contents, so the tokens return to the last stored string
  // before the base class continues.
  StringUnit->TextToTokens(Text);
  if (GetHandle()) {
    Invalidate(false);
  }
  TEditControl::SetupNewEditUnit();
}

void TStringEditControl::CleanupWindow() {
  TPopupText::Hide(this);
  TEditControl::CleanupWindow();
}

void TStringEditControl::SetupWindow() {
  TEditControl::SetupWindow();
  if (SelectAll) {
    // Measured on the tokens, since those are what is displayed and selected.
    int const length = static_cast<int>(StringUnit->TokensToText().GetLength());
    Selection = TInterval<int>(0, length);
    Caret = length;
    ClearLinePainting();
  }
}

bool TStringEditControl::OnInputCharacter(unsigned int ch, bool isKey) {
  // Only a to z are raised, 'q' (113) becoming 'Q' (81); accented letters pass as they are. This
  // comes before the forbidden test, so an upper-case field needs the capitals in its forbidden
  // set.
  if (UpperCase && ch >= 'a' && ch <= 'z') {
    ch -= 'a' - 'A';
  }
  bool const forbidden = Forbidden.Contains(static_cast<unsigned short>(ch));
  TEditToken::ECharResult result = TEditToken::Rejected;
  if (!forbidden) {
    if (TEditToken* const token = StringUnit->FocusedToken()) {
      // Set anew for each character, so a changed MaxLength, or another token taking the focus,
      // counts from the next key on.
      token->SetMaxLength(MaxLength);
    }
    result = StringUnit->OnNewCharacter(ch, isKey);
  }
  switch (result) {
  case TEditToken::NotHandled:
    // The base class gets the character after the upper-case conversion.
    return TEditControl::OnInputCharacter(ch, isKey);
  case TEditToken::Accepted:
  case TEditToken::AcceptedGoNext:
    FocusedDisplay();
    ParentNotifyNewString(true);
    return true;
  default:
    // Refused control characters, such as Tab (9) or Enter (13), still go to the base class.
    // Printable ones beep and are reported as handled, so nothing else acts on them.
    if (ch < 32) {
      return TEditControl::OnInputCharacter(ch, isKey);
    }
    ::MessageBeep(MB_ICONASTERISK);
    return true;
  }
}

void TStringEditControl::OnLooseFocus() {
  // Typing notifies with tracking set; this closing call, with tracking false, marks the end of
  // the change. It is made only for controls flagged NonDialog.
  if (NonDialog) {
    ParentNotifyNewString(false);
  }
  if (Parent) {
    Parent->OnControlFocusLost(GetId());
  }
}

void TStringEditControl::ParentNotifyNewString(bool tracking) {
  // The guard drops nested notifications: a parent that calls SetText from its handler would
  // otherwise be called again without end.
  if (NotificationGuard != 0 || Parent == nullptr) {
    return;
  }
  ++NotificationGuard;
  // Refreshed before the parent is asked, because both routes below hand out Text itself. It is
  // not filtered as GetText's result is.
  Text = StringUnit->TokensToText();
  if (!Parent->OnNewControlString(GetId(), &Text, tracking)) {
    // The fallback for a parent that returns false. The LPARAM carries the characters, where a
    // control's WM_COMMAND normally has a window handle.
    Parent->HandleMessage(WM_COMMAND, MAKEWPARAM(GetId(), kEditStringChanged),
                          reinterpret_cast<LPARAM>(Text.c_str()));
  }
  --NotificationGuard;
}

bool TStringEditControl::OnKeyDown(unsigned int vkey) {
  // The Down key opens the history only while its button is shown; otherwise the base class
  // handles it.
  if (vkey == VK_DOWN && IsButtonVisible(HistoryButton)) {
    ShowHistoryMenu(GetWindowRect(), false);
    return true;
  }
  return TEditControl::OnKeyDown(vkey);
}

// --- history -----------------------------------------------------------------

bool TStringEditControl::SameText(TString<unsigned short> const& a,
                                  TString<unsigned short> const& b) const {
  if (a.GetLength() != b.GetLength()) {
    return false;
  }
  for (unsigned long i = 0; i < a.GetLength(); ++i) {
    wint_t x = a[i];
    wint_t y = b[i];
    // Folds one 16-bit unit at a time, so "Bass" equals "BASS" unless the history is case
    // sensitive.
    if (!CaseSensitiveHistory) {
      x = std::towupper(x);
      y = std::towupper(y);
    }
    if (x != y) {
      return false;
    }
  }
  return true;
}

// The key names both the control's identity and its group in the configuration. Call this before
// the configuration is loaded, as OnLoadConfig skips the history while the key is empty. A limit
// of 0 shows the button but neither saves nor loads entries.
void TStringEditControl::AllowHistory(char const* key, int limit, bool caseSensitive, bool sorted,
                                      bool restore) {
  HistoryKey = TString<char>(key);
  SetIdentity(HistoryKey.c_str());
  HistoryLimit = limit;
  ShowButton(HistoryButton, true);
  CaseSensitiveHistory = caseSensitive;
  SortedHistory = sorted;
  RestoreHistoryOnLoad = restore;
}

void TStringEditControl::UpdateHistory() {
  TString<unsigned short> text = GetText();
  ValidateTextForHistory(text);
  if (text.IsEmpty()) {
    return;
  }
  // An equal entry is removed first, so reuse moves it to the front instead of doubling it. With
  // case ignored, "b" added to A, B, C gives b, A, C: the newest spelling wins. The list is not
  // cut to the limit here.
  History.erase(std::remove_if(History.begin(), History.end(),
                               [&](TString<unsigned short> const& e) { return SameText(e, text); }),
                History.end());
  History.insert(History.begin(), text);
}

void TStringEditControl::ShowHistoryMenu(TRect const& rect, bool fromButton) {
  long const flags =
      fromButton ? TSpeedMenu::BelowRect | TSpeedMenu::AtRightEdge : TSpeedMenu::BelowRect;
  // Sorting works on a copy, because History must stay newest first for saving and restoring.
  std::vector<TString<unsigned short>> entries = History;
  if (SortedHistory) {
    bool const exact = CaseSensitiveHistory;
    std::stable_sort(entries.begin(), entries.end(),
                     [exact](TString<unsigned short> const& a, TString<unsigned short> const& b) {
                       unsigned long const n = std::min(a.GetLength(), b.GetLength());
                       for (unsigned long i = 0; i < n; ++i) {
                         wint_t x = a[i];
                         wint_t y = b[i];
                         if (!exact) {
                           x = std::towupper(x);
                           y = std::towupper(y);
                         }
                         if (x != y) {
                           return x < y;
                         }
                       }
                       // Texts equal over the shorter length are ordered by length: "Bass" comes
                       // before "Bass 2".
                       return a.GetLength() < b.GetLength();
                     });
  }
  TSpeedMenu menu(this, flags, &rect);
  if (entries.empty()) {
    menu.Append(0, TString<char>(GetStaticString(kMsgNoHistory)), TSpeedMenu::ItemGrayed);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Ids start at 1 because 0 means no choice; command 3 picks entries[2]. The menu shows a
    // narrow text, but SetText gets the wide entry.
    menu.Append(static_cast<int>(i + 1), entries[i].to_astr());
  }
  int const command = menu.ExecutePopupMenu(false, false, false);
  if (command > 0 && static_cast<std::size_t>(command) <= entries.size()) {
    SetText(entries[static_cast<std::size_t>(command - 1)], false, true, false);
  }
}

void TStringEditControl::OnSaveConfig(TConfig& config, long data) {
  if (HistoryLimit != 0 && !HistoryKey.IsEmpty()) {
    // The current text joins the history at this point, so it is saved as "Item" 0.
    UpdateHistory();
    THistoryGroup const group(config, HistoryKey.c_str(), THistoryGroup::CreateMissing);
    // The newest entries survive: of 30 with a limit of 20, indices 0 to 19 are written.
    std::size_t const count = std::min(History.size(), static_cast<std::size_t>(HistoryLimit));
    for (std::size_t i = 0; i < count; ++i) {
      config.SetValue(History[i].to_astr(), "Item", static_cast<int>(i));
    }
  }
  TEditControl::OnSaveConfig(config, data);
}

void TStringEditControl::OnLoadConfig(TConfig& config, long data) {
  // Noted before loading, since the loop below fills History. A control that already has entries
  // skips the whole load, the base class part included.
  bool const had = !History.empty();
  if (!had && HistoryLimit != 0 && !HistoryKey.IsEmpty()) {
    {
      THistoryGroup const group(config, HistoryKey.c_str(), THistoryGroup::ExistingOnly);
      // The first missing index ends the list. An empty entry is skipped without ending it.
      for (int i = 0; group.IsEntered() && config.ExistValue("Item", i); ++i) {
        TString<char> const entry = config.GetValue("", "Item", i);
        if (!entry.IsEmpty()) {
          History.push_back(TString<unsigned short>(entry.c_str()));
        }
      }
    }
    if (RestoreHistoryOnLoad && !History.empty()) {
      // The front is the most recently saved text. It is restored without notifying the parent.
      SetText(History.front(), false, false, false);
    }
  }
  if (!had) {
    TEditControl::OnLoadConfig(config, data);
  }
}

TColoredSyntaxEditControl::TColoredSyntaxEditControl(TWindow* parent, int id,
                                                     TString<unsigned short> const& text,
                                                     TColoredToken const* colours)
    : TStringEditControl(parent, id, text, 0) {
  // A null table leaves the unit with the colours it had after Init.
  if (colours) {
    SetColorTable(colours);
  }
}

TColoredSyntaxEditControl::TColoredSyntaxEditControl(TWindow* parent, int id, TRect const& rect,
                                                     TString<unsigned short> const& text,
                                                     TColoredToken const* colours)
    : TStringEditControl(parent, id, rect, text, 0) {
  if (colours) {
    SetColorTable(colours);
  }
}

TColoredSyntaxEditControl* TColoredSyntaxEditControl::New(TWindow* parent, int id,
                                                          TString<unsigned short> const& text,
                                                          TColoredToken const* colours) {
  return new TColoredSyntaxEditControl(parent, id, text, colours);
}

TColoredSyntaxEditControl* TColoredSyntaxEditControl::New(TWindow* parent, int id,
                                                          TRect const& rect,
                                                          TString<unsigned short> const& text,
                                                          TColoredToken const* colours) {
  return new TColoredSyntaxEditControl(parent, id, rect, text, colours);
}

TSimpleEditControl::TSimpleEditControl(TWindow* parent, int id, TString<unsigned short> const& text)
    : TColoredSyntaxEditControl(parent, id, text, nullptr) {}

TSimpleEditControl::TSimpleEditControl(TWindow* parent, int id, TRect const& rect,
                                       TString<unsigned short> const& text)
    : TColoredSyntaxEditControl(parent, id, rect, text, nullptr) {}

TSimpleEditControl* TSimpleEditControl::New(TWindow* parent, int id,
                                            TString<unsigned short> const& text) {
  return new TSimpleEditControl(parent, id, text);
}

TSimpleEditControl* TSimpleEditControl::New(TWindow* parent, int id, TRect const& rect,
                                            TString<unsigned short> const& text) {
  return new TSimpleEditControl(parent, id, rect, text);
}
