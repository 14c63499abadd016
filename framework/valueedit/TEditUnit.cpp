/*
 * Keeps the row of tokens that make up one value of an edit control, and knows which of them has
 * the focus. Painting walks the visible tokens and makes each the owner of its elements; hit
 * testing follows that owner back from a point to a token and a text index. Focused points into
 * the token list, so it has to be dropped whenever the tokens are deleted. Ordinary focus changes
 * pass through SetFocusedToken, which also resets undo and renews the selection. The string unit
 * at the end reduces all this to a single token with id 0.
 */
#include "framework/valueedit/TEditUnit.h"

#include "framework/graphics/TDC.h"
#include "framework/valueedit/TEditControl.h"
#include "framework/valueedit/TLinePainting.h"
#include "framework/valueedit/TStringEditControl.h"

#include <algorithm>

// The array ends at the entry with Id 0, which is not counted; a null array counts as empty.
int FindNumEditUnitGerms(TEditUnitGerm const* germs) {
  int n = 0;
  while (germs && germs[n].Id != 0) {
    ++n;
  }
  return n;
}

TEditUnit::TEditUnit(TEditControl& control, bool reshapeWithFocus)
    : TokenList(true), Control(&control), Reshape(reshapeWithFocus) {}

TEditUnit::~TEditUnit() = default;

bool TEditUnit::InsertMode() const {
  return Control->InsertMode();
}

// Looks at the direct neighbour alone, whether or not that token is visible or editable.
bool TEditUnit::HasPrevTokenFocus(TEditToken const* token) const {
  return token && Focused && Prev(token) == Focused;
}

TEditToken* TEditUnit::FirstEditable() const {
  for (TEditToken* t = FirstToken(); t; t = Next(t)) {
    if (t->IsEditable()) {
      return t;
    }
  }
  return nullptr;
}

TEditToken* TEditUnit::LastEditable() const {
  TEditToken* last = nullptr;
  for (TEditToken* t = FirstToken(); t; t = Next(t)) {
    if (t->IsEditable()) {
      last = t;
    }
  }
  return last;
}

// The null test matters in a unit without editable tokens, where FirstEditable returns null and
// would equal a null argument.
bool TEditUnit::IsFirstEditableToken(TEditToken const* token) const {
  return token && token == FirstEditable();
}

// If an id occurs twice, the token nearer the front is found.
TEditToken* TEditUnit::FindToken(int id) const {
  for (TEditToken* t = FirstToken(); t; t = Next(t)) {
    if (t->GetIndex() == id) {
      return t;
    }
  }
  return nullptr;
}

double TEditUnit::GetFocusedTokenValue() const {
  return Focused ? Focused->StringToValue(nullptr) : 0;
}

bool TEditUnit::IsFocusedItemValid() const {
  return Focused == nullptr || Focused->IsValid();
}

// The first token with decimals speaks for the whole value.
int TEditUnit::GetNumDecimals() const {
  for (TEditToken* t = FirstToken(); t; t = Next(t)) {
    if (t->GetNumDecimals() != 0) {
      return t->GetNumDecimals();
    }
  }
  return 0;
}

// Points at the control's own selection, not at a copy, so the result follows later changes to it.
TInterval<int> const* TEditUnit::ControlSelection(TEditToken const* token) const {
  if (HasFocus(token) && !Control->GetSelection().IsEmpty()) {
    return &Control->GetSelection();
  }
  return nullptr;
}

// Focused and the elements of the line painting still refer to the deleted tokens, so both are
// cleared along with the list.
void TEditUnit::Clear() {
  TokenList.DeleteAll();
  Focused = nullptr;
  Control->ClearLinePainting();
}

// Tries the token with this id, then PreferredFocus, then the last editable token; tokens that are
// not editable are passed over. If the unit has no editable token, the focus stays as it was.
void TEditUnit::SetFocusedToken(int id) {
  TEditToken* token = id >= 0 ? FindToken(id) : nullptr;
  if (token == nullptr || !token->IsEditable()) {
    token = nullptr;
    if (PreferredFocus != -1) {
      for (TEditToken* t = FirstToken(); t; t = Next(t)) {
        if (t->IsEditable() && t->GetIndex() == PreferredFocus) {
          token = t;
          break;
        }
      }
    }
    if (token == nullptr) {
      token = LastEditable();
    }
  }
  if (token) {
    SetFocusedToken(token);
  }
}

// Chooses like SetFocusedToken(int) but sets Focused directly: undo and selection stay untouched
// and OnNewFocusedToken is not called. Focused becomes null when nothing is editable.
void TEditUnit::RestoreFocusedToken(int id) {
  TEditToken* token = id >= 0 ? FindToken(id) : nullptr;
  if (token == nullptr || !token->IsEditable()) {
    token = PreferredFocus != -1 ? FindToken(PreferredFocus) : nullptr;
    if (token == nullptr || !token->IsEditable()) {
      token = LastEditable();
    }
  }
  Focused = token;
}

// Answers false without touching undo when the token already has the focus. Otherwise an existing
// selection is replaced by one over the new token's whole text, since its positions count within
// the focused token: for "2024" it becomes [0, 4).
bool TEditUnit::SetFocusedToken(TEditToken* token) {
  if (token == Focused) {
    return false;
  }
  Control->ResetUndo();
  bool const hadSelection = !Control->GetSelection().IsEmpty();
  Focused = token;
  if (hadSelection && token) {
    Control->SetSelection(TInterval<int>(0, static_cast<int>(token->GetText().GetLength())));
  }
  OnNewFocusedToken();
  return true;
}

// False means that no editable token follows, and the focus has not moved. With no focus yet, the
// first editable token is taken.
bool TEditUnit::SetFocusOnNextToken() {
  if (Focused == nullptr) {
    return SetFocusOnFirstToken();
  }
  for (TEditToken* t = Next(Focused); t; t = Next(t)) {
    if (t->IsEditable()) {
      SetFocusedToken(t);
      // The caret counts within the focused token, so it is set after the focus has changed.
      // Coming from the left, it starts in front of the text.
      if (InsertMode()) {
        Control->SetCaretPosition(0);
      }
      return true;
    }
  }
  return false;
}

bool TEditUnit::SetFocusOnPrevToken() {
  if (Focused == nullptr) {
    return SetFocusOnLastToken();
  }
  for (TEditToken* t = Prev(Focused); t; t = Prev(t)) {
    if (t->IsEditable()) {
      SetFocusedToken(t);
      // Coming from the right, the caret goes behind the last character.
      if (InsertMode()) {
        Control->SetCaretPosition(static_cast<int>(t->GetText().GetLength()));
      }
      return true;
    }
  }
  return false;
}

// True says that an editable token exists, even if it already had the focus and just the caret
// moved.
bool TEditUnit::SetFocusOnFirstToken() {
  TEditToken* const t = FirstEditable();
  if (t == nullptr) {
    return false;
  }
  SetFocusedToken(t);
  if (InsertMode()) {
    Control->SetCaretPosition(0);
  }
  return true;
}

bool TEditUnit::SetFocusOnLastToken() {
  TEditToken* const t = LastEditable();
  if (t == nullptr) {
    return false;
  }
  SetFocusedToken(t);
  if (InsertMode()) {
    Control->SetCaretPosition(static_cast<int>(t->GetText().GetLength()));
  }
  return true;
}

// A PreferredFocus of -1 leads SetFocusedToken to the last editable token. The caret is then
// brought back into the text, which may have become shorter: caret 5 in a text of 3 characters
// becomes 3.
void TEditUnit::EnsureFocusedToken() {
  if (Focused == nullptr) {
    SetFocusedToken(PreferredFocus);
  }
  if (InsertMode() && Focused) {
    int const length = static_cast<int>(Focused->GetText().GetLength());
    int const caret = std::clamp(Control->GetCaretPosition(), 0, length);
    if (caret != Control->GetCaretPosition()) {
      Control->SetCaretPosition(caret);
    }
  }
}

// Unlike SetFocusedToken(int) this has no fallback: an unknown id or a token that is not editable
// leaves the focus alone.
void TEditUnit::NotifySliderWithFocus(int id) {
  TEditToken* const token = FindToken(id);
  if (token && token->IsEditable() && token != Focused) {
    SetFocusedToken(token);
  }
}

// Adds the elements of each visible token in list order. With plain set, the tokens get no flags,
// caret or selection, so focus and error states do not show.
void TEditUnit::TokensToLinePainting(TLinePainting& painting, bool plain) {
  TEditControl& control = *Control;
  bool const insert = InsertMode();
  for (TEditToken* token = FirstToken(); token; token = Next(token)) {
    if (!token->IsVisible()) {
      continue;
    }
    int caret = -1;
    TInterval<int> const* selection = nullptr;
    int flags = 0;
    if (!plain) {
      bool const focused = HasFocus(token);
      if (focused && insert && control.IsFocused()) {
        caret = control.GetCaretPosition();
        selection = ControlSelection(token);
      }
      // In token mode a token can light up together with the focused one directly before it, as a
      // suffix may do with its number.
      bool const follower =
          !insert && token->SelectIfPreviousSelected() && HasPrevTokenFocus(token);
      // The whole value selected is highlighted whole and steadily, as a
      // selection is.
      if (!insert && control.IsWholeSelected()) {
        flags |= TEditToken::ColorFocused;
      } else if ((focused || follower) &&
                 ((control.IsFocused() && control.CaretPhase()) || SliderEditingOn)) {
        // In insert mode the caret and selection show the focus, so the focus colour is added just
        // for slider editing. A follower that is not editable gets the focus colour, not the typed
        // one.
        if (!insert) {
          flags |= control.IsBeingTyped() && token->IsEditable() ? TEditToken::ColorTyped
                                                                 : TEditToken::ColorFocused;
        } else if (SliderEditingOn) {
          flags |= TEditToken::ColorFocused;
        }
      }
      if (!control.IsControlEnabled()) {
        flags |= TEditToken::ColorDisabled;
      }
      // An invalid value marks all visible tokens, while an invalid token marks itself. Flags may
      // add up here, as GetColors settles which one wins.
      if (!control.IsValueValid() || !token->IsValid()) {
        flags |= TEditToken::ColorInvalid;
      }
    }
    token->CreateGraphicElement(painting, token, flags, caret, selection, -1,
                                static_cast<EAbsolutePosition>(PosBottom | PosLeft));
  }
}

TEditToken* TEditUnit::FindTokenAt(TPoint const& point, int* index) const {
  TEditControl& control = *Control;
  TRect rect = control.GetClientRect();
  // Widened sideways so that the search is not limited to the visible width; top and bottom remain
  // those of the client area.
  rect.left = -10000;
  rect.right = 10000;
  TLinePainting& painting = control.GetLinePainting();
  // Hit testing needs laid-out elements, so an empty painting is filled first, even from this
  // const method.
  if (painting.IsEmpty()) {
    const_cast<TEditUnit*>(this)->TokensToLinePainting(painting, false);
  }
  TClientDC dc(control.GetHandle());
  int atom = -1;
  TLineElement* const element =
      painting.FindAt(dc, point, rect, control.GetScrollOffset(), &atom, true);
  if (element == nullptr) {
    return nullptr;
  }
  if (index) {
    *index = atom < 0 ? -1 : atom + element->StartIndex;
  }
  return element->Owner;
}

// Finds the token a click should focus. A click beside the line starts from the first token on the
// left or the last one on the right.
TEditToken* TEditUnit::FindEditableTokenAt(TPoint const& point, int* index) const {
  int atom = -1;
  TEditToken* const hit = FindTokenAt(point, &atom);
  bool const leftOfLine = point.x < Control->GetScrollOffset();
  TEditToken* token = hit;
  if (token == nullptr) {
    token = leftOfLine ? FirstToken() : static_cast<TEditToken*>(TokenList.GetLast());
  }
  // Goes left to the nearest editable token: in "12:30" a click on ":" leads to "12", with index
  // 2, the end of its text. If there is none on the left, the first editable token is used.
  while (token && !token->IsEditable()) {
    token = Prev(token);
  }
  if (token == nullptr) {
    token = FirstEditable();
  }
  if (index) {
    if (token != hit || token == nullptr) {
      *index = leftOfLine || token == nullptr ? 0 : static_cast<int>(token->GetText().GetLength());
    } else {
      // Past the characters of the hit element: the end of the text.
      *index = atom < 0 ? static_cast<int>(token->GetText().GetLength()) : atom;
    }
  }
  return token;
}

// --- TStringEditUnit ---------------------------------------------------------

TStringEditUnit::TStringEditUnit(TStringEditControl& control, TColoredToken const* colours)
    : TEditUnit(control, false), StringControl(&control), Colours(colours) {}

// Forwards to the insert-mode handler of the focused token; without a focus the key is reported as
// not handled.
TEditToken::ECharResult TStringEditUnit::OnNewCharacter(unsigned int ch, bool isKey) {
  if (Focused == nullptr) {
    return TEditToken::NotHandled;
  }
  return Focused->OnNewCharacter(ch, isKey);
}

// Keeps the table for a token that TextToTokens may create later, and passes it to an existing one
// at once.
void TStringEditUnit::SetColorTable(TColoredToken const* colours) {
  Colours = colours;
  if (TEditToken* const t = FindToken(0)) {
    t->SetColorTable(colours);
  }
}

// Reuses token 0 when it exists, so that a Focused pointer to it stays valid and just the text
// changes.
void TStringEditUnit::TextToTokens(TString<unsigned short> const& text) {
  TEditToken* token = FindToken(0);
  if (token == nullptr) {
    token = new TEditToken(*this, 0);
    token->SetColorTable(Colours);
    AddToken(token);
  }
  token->SetText(text);
}

// Before the first TextToTokens there is no token, and the text is empty.
TString<unsigned short> TStringEditUnit::TokensToText() const {
  TEditToken* const token = FindToken(0);
  return token ? token->GetText() : TString<unsigned short>();
}
