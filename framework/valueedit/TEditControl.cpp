/*
 * Runs the window of a single-line edit field whose text is held as tokens by a TEditUnit, with
 * buttons drawn in its non-client area. Keys and mouse change the focused token, the caret, the
 * selection or the scroll offset, then drop the cached line painting and invalidate; Paint builds
 * it again from the unit. Insert mode adds a text caret, a selection and a single undo record,
 * while the other mode can validate after a typing pause. Button presses and text drags share the
 * mouse capture and both finish in OnEndCapture. In non-dialog mode the control gives the focus
 * back to its parent and reports its loss.
 */
#include "framework/valueedit/TEditControl.h"

#include "foundation/system/TModule.h"
#include "foundation/text/StringUtilities.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TIcon.h"
#include "framework/graphics/TUIBorder.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/window/TPopupText.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using WString = TString<unsigned short>;

// The history button's width, read once when the library loads.
int const g_historyButtonWidth = ::GetSystemMetrics(SM_CXHSCROLL);

// GetKeyState gives the key's state as of the message being handled, not at this instant; the high
// bit means the key is down.
bool KeyDown(int key) {
  return (::GetKeyState(key) & 0x8000) != 0;
}

// Button rectangles are stored relative to the window's outer corner, not to the client area, so
// adding the window's screen origin is enough.
TRect ToScreen(HWND window, TRect const& windowRect) {
  RECT frame{};
  ::GetWindowRect(window, &frame);
  return windowRect.ShiftedBy(frame.left, frame.top);
}

} // namespace

// A double-click in the non-client area is handled as one more press, so fast clicks on a spin
// button each make a step. Windows sends that message even to a class without CS_DBLCLKS.
DEFINE_RESPONSE_TABLE1(TEditControl, TControl)
EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM),
    EV_MESSAGE(WM_NCCALCSIZE, EvNCCalcSize, U_WPARAM_LPARAM),
    EV_MESSAGE(WM_NCPAINT, EvNCPaint, v_WPARAM), EV_MESSAGE(WM_NCHITTEST, EvNCHitTest, U_POINT),
    EV_MESSAGE(WM_NCLBUTTONDOWN, EvNCLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_NCLBUTTONDBLCLK, EvNCLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_NCLBUTTONUP, EvNCLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_NCMOUSEMOVE, EvNCMouseMove, v_U_POINT),
    EV_MESSAGE(WM_CAPTURECHANGED, EvCaptureChanged, v_LPARAM),
    EV_MESSAGE(WM_MOUSEACTIVATE, EvMouseActivate, U_WPARAM_LPARAM),
    EV_MESSAGE(WM_CHAR, EvChar, v_U_U_U), EV_MESSAGE(WM_KILLFOCUS, EvKillFocus, v_WPARAM),
    EV_MESSAGE(WM_SETFOCUS, EvSetFocus, v_WPARAM), EV_MESSAGE(WM_ENABLE, EvEnable, v_B),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT), EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM),
    EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode, U_POINTER), EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U),
    EV_MESSAGE(WM_SETCURSOR, EvSetCursor, B_WPARAM_LPARAM),
    EV_MESSAGE(kEditNotifyParentNoFocus, EvNotifyParentNoFocus, U_WPARAM_LPARAM),
    END_RESPONSE_TABLE;

bool ExistFocusedPopupControl() {
  TUIThreadData* const data = GetUIThreadData();
  return data && data->FocusedPopupControl != nullptr;
}

TEditControl::TEditControl(TWindow* parent, int id, int style)
    : TControl(parent, id, "", 0, 0, 0, 0), Painting(true), Style(style) {
  Init(style);
}

TEditControl::TEditControl(TWindow* parent, int id, TRect const& rect, int style)
    : TControl(parent, id, "", rect.left, rect.top, rect.Width(), rect.Height()), Painting(true),
      Style(style) {
  Init(style);
}

void TEditControl::Init(int style) {
  Style = style;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  // The control always makes its own window, never adopts a dialog item.
  ClearFlag(FlagFromResource);
  TControl::TextColor = TColor::SysWindowText;
  FocusedTextColor = TColor::SysHighlightText;
  InvalidTextColor = TColor(RGB(255, 0, 0));
  InvalidFocusedTextColor = TColor(RGB(255, 0, 0));
  DisabledTextColor = TColor::SysGrayText;
  FrameColor = TColor::None;
  BackgroundColor = TColor::Transparent;
  FocusedBackgroundColor = TColor::SysHighlight;
  InvalidBackgroundColor = TColor::Transparent;
  InvalidFocusedBackgroundColor = TColor::SysHighlight;
  DisabledBackgroundColor = TColor::Sys3dFace;
  // Only a starting value, taken from the style set above; SetupWindow reads the real state once
  // the window exists.
  Enabled = (Attr.Style & WS_DISABLED) == 0;
  unsigned short const space[] = {' ', 0};
  WordSeparators = WString(space);
}

// The control owns its edit unit and the button bitmaps that LayoutButtons loaded.
TEditControl::~TEditControl() {
  delete Unit;
  for (TButtonRecord& b : Buttons) {
    delete b.Bitmap;
  }
}

char const* TEditControl::GetClassName() {
  return "QzEditControl";
}

void TEditControl::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  // No CS_DBLCLKS: the control tells double-clicks itself.
  windowClass.style = CS_PARENTDC;
  // No class brush and no class cursor: EvEraseBkgnd reports the erasing as done, and EvSetCursor
  // chooses the cursor by position and mode.
  windowClass.hbrBackground = nullptr;
  windowClass.hCursor = nullptr;
}

void TEditControl::SetupWindow() {
  TControl::SetupWindow();
  TRect const window = GetWindowRect();
  // The size at creation is kept because an auto-sized field shrinks back to this width and no
  // further.
  CreationWidth = window.Width();
  CreationHeight = window.Height();
  Enabled = IsWindowEnabled();
  SetupNewEditUnit();
}

// Must run while the handle is still valid, because the timers belong to the window. A running key
// timer means that typed input still waits for validation: a non-dialog field validates it now,
// other fields drop it.
void TEditControl::CleanupWindow() {
  TPopupText::Hide(this);
  if (KeyTimer) {
    if (NonDialog) {
      ValidateInput();
    }
    KillTimer(kKeyTimer);
    KeyTimer = 0;
  }
  if (CaretTimer) {
    KillTimer(kCaretTimer);
    CaretTimer = 0;
  }
  if (RepeatTimer) {
    KillTimer(kRepeatTimer);
    RepeatTimer = 0;
  }
  TControl::CleanupWindow();
}

// Takes ownership and deletes the previous unit; passing the current unit again must do nothing,
// or it would be deleted while in use. The painting is cleared because its elements point to
// tokens of the old unit. Caret and pressed button are not reset here, SetupNewEditUnit does that.
void TEditControl::SetEditUnit(TEditUnit* unit) {
  if (unit != Unit) {
    delete Unit;
    Unit = unit;
    Painting.Clear();
  }
}

void TEditControl::SetNonDialogMode(bool nonDialog) {
  NonDialog = nonDialog;
  if (nonDialog) {
    ScrollOffset = GetLeftMargin();
  }
}

void TEditControl::SetAutoSize(bool autoSize) {
  if (autoSize != AutoSize) {
    AutoSize = autoSize;
    // Lets the next resize in Paint bring the text back to the left margin.
    AutoSizeScrolled = false;
    if (GetHandle()) {
      Invalidate(false);
    }
  }
}

// A ratio of -1 means no bar. Paint uses the ratio only while the control is enabled.
void TEditControl::SetExternalBargraphRatio(float ratio) {
  ExternalRatio = ratio;
  if (GetHandle()) {
    Invalidate(false);
  }
}

void TEditControl::SetWordSeparators(WString const& separators) {
  WordSeparators = separators;
}

// Records the state only; the button gets its rectangle in LayoutButtons, at the next
// WM_NCCALCSIZE. A bitmap id of 0 keeps the one set before.
void TEditControl::ShowButton(EButton button, bool visible, int bitmapId) {
  Buttons[button].Visible = visible;
  if (bitmapId != 0) {
    Buttons[button].BitmapId = bitmapId;
  }
}

// The array is not copied, so it must outlive the control; its end is an entry with Id 0. The unit
// button appears only when there is a choice of at least two units.
void TEditControl::InitUnitGerms(TEditUnitGerm const* germs) {
  Germs = germs;
  if (FindNumEditUnitGerms(germs) > 1) {
    ShowButton(UnitButton, true, kUnitBitmap);
  }
}

// Before the window exists only the id is stored and nobody is notified. Later the parent is told
// by a posted message, so it reacts after the current message has been handled.
void TEditControl::SelectEditUnit(int unitId, bool notify) {
  UnitId = unitId;
  if (GetHandle()) {
    SetupNewEditUnit();
    if (notify) {
      ::PostMessageA(GetParentH(), kEditUnitChanged, static_cast<WPARAM>(GetId()),
                     static_cast<LPARAM>(unitId));
    }
  }
}

// Brings the control to a clean start on the current unit: no drag, no pressed button, a focused
// token, and the caret behind its text. The token is ensured first because the caret position
// comes from it.
void TEditControl::SetupNewEditUnit() {
  Painting.Clear();
  ValueDragActive = false;
  ButtonPushed = false;
  Pressed = NoButton;
  if (Unit) {
    Unit->EnsureFocusedToken();
  }
  SetDefaultCaretPosition();
}

// --- caret and selection -----------------------------------------------------

void TEditControl::SetSelection(TInterval<int> const& selection) {
  if (selection == Selection) {
    return;
  }
  Selection = selection;
  if (!Selection.IsEmpty()) {
    TEditToken* const token = FocusedToken();
    int const length = token ? static_cast<int>(token->GetText().GetLength()) : 0;
    // Trimmed to the focused token's text: 2..9 on a text of five characters becomes 2..5. Without
    // a focused token the length counts as 0.
    Selection.Start = std::max(0, Selection.Start);
    Selection.End = std::min(length, Selection.End);
  }
  Painting.Clear();
  if (GetHandle()) {
    Invalidate(false);
  }
}

// Drops the selection as well. The index is neither clamped nor shown at once, so the caller must
// pass one inside the focused text and redraw.
void TEditControl::SetCaretPosition(int caret) {
  Caret = caret;
  Selection = TInterval<int>();
  Painting.Clear();
}

void TEditControl::SetDefaultCaretPosition() {
  TEditToken* const token = FocusedToken();
  SetCaretPosition(token ? static_cast<int>(token->GetText().GetLength()) : 0);
}

// Skips the rest of the current word and the separators behind it. In "ab cd" both 0 and 2 lead to
// 3; from the last word the result is the text's length.
int TEditControl::FindStartOfNextWord(WString const& text, int i) const {
  int const length = static_cast<int>(text.GetLength());
  auto separator = [&](int k) { return WordSeparators.Contains(text[k]); };
  bool seenSeparator = false;
  while (i < length) {
    if (separator(i)) {
      seenSeparator = true;
    } else if (seenSeparator) {
      return i;
    }
    ++i;
  }
  return length;
}

// Steps back over separators first and then over the word before them. In "ab cd" 5 leads to 3,
// and 3 leads to 0.
int TEditControl::FindStartOfPrevWord(WString const& text, int i) const {
  auto separator = [&](int k) { return WordSeparators.Contains(text[k]); };
  int k = std::min(i, static_cast<int>(text.GetLength())) - 1;
  while (k >= 0 && separator(k)) {
    --k;
  }
  while (k >= 0 && !separator(k)) {
    --k;
  }
  return k + 1;
}

// Moves the caret inside the focused token, by characters or, with Ctrl held, by words, and on to
// the neighbouring token when it runs over an end. It extends the selection if select is set and
// either Shift is down or the mouse drives the move. Callers redraw.
void TEditControl::MoveCaretPosition(int delta, bool select, bool fromMouse) {
  TEditToken* const token = FocusedToken();
  if (token == nullptr) {
    return;
  }
  WString const& text = token->GetText();
  int const length = static_cast<int>(text.GetLength());
  int const old = Caret;
  int caret = old;
  // -1000 and 1000 are commands for the start and the end of the text, not distances.
  if (delta == -1000) {
    caret = 0;
  } else if (delta == 1000) {
    caret = length;
  } else if (fromMouse || !KeyDown(VK_CONTROL)) {
    caret = old + delta;
  } else if (delta <= 0) {
    caret = FindStartOfPrevWord(text, old);
  } else {
    caret = FindStartOfNextWord(text, old);
  }
  if (select && (fromMouse || KeyDown(VK_SHIFT))) {
    int const clamped = std::clamp(caret, 0, length);
    TInterval<int> sel = Selection;
    // The end that sits at the old caret moves and the other one is the anchor. With 2..5 selected
    // and the caret at 5, moving to 1 gives 2..1, which is swapped to 1..2, so the anchor 2 stays.
    // A selection never leaves its token, hence the clamped caret.
    if (sel.IsEmpty()) {
      sel = TInterval<int>(old, clamped);
    } else if (sel.End == old) {
      sel.End = clamped;
    } else if (sel.Start == old) {
      sel.Start = clamped;
    }
    if (sel.End < sel.Start) {
      std::swap(sel.Start, sel.End);
    }
    Caret = clamped;
    Selection = sel;
    Painting.Clear();
    return;
  }
  Selection = TInterval<int>();
  // Running over the start moves the focus to the previous token. Without insert mode the caret
  // then starts at 0; in insert mode Caret is not touched here after a successful move. With no
  // token to go to, it stops at the text's edge.
  if (caret < 0) {
    if (Unit && Unit->SetFocusOnPrevToken()) {
      if (!Insert) {
        Caret = 0;
      }
    } else {
      Caret = 0;
    }
  } else if (caret > length) {
    if (Unit && Unit->SetFocusOnNextToken()) {
      if (!Insert) {
        Caret = 0;
      }
    } else {
      Caret = length;
    }
  } else {
    Caret = caret;
  }
  Painting.Clear();
}

void TEditControl::ToggleInsertMode() {
  Insert = !Insert;
  Painting.Clear();
  OnNewMode();
  if (GetHandle()) {
    FocusedDisplay();
  }
}

// --- undo --------------------------------------------------------------------

void TEditControl::ResetUndo() {
  UndoText.Clear();
  // A start above the end marks the record as empty; RecordAction and Undo test for exactly that.
  UndoStart = 1;
  UndoEnd = 0;
  UndoToken = -1;
  UndoAction = ActionNone;
}

// Keeps one undo record and grows it while edits of the same kind touch in the same token;
// anything else starts a new one. For an insertion the range covers the new text and UndoText
// holds what it replaced. For a deletion UndoText holds what was removed.
void TEditControl::RecordAction(ETypeAction action, int tokenId, TInterval<int> const& range,
                                WString const& text) {
  if (action != UndoAction || tokenId != UndoToken) {
    ResetUndo();
  }
  bool const empty = UndoEnd < UndoStart;
  int const s = range.Start;
  int const e = range.End;
  if (action == ActionInsert) {
    // Typing at 3..4 and then at 4..5 gives one record 3..5, so a single undo takes both
    // characters away.
    if (empty) {
      UndoStart = s;
      UndoEnd = e;
      UndoText = text;
    } else if (e == UndoStart) {
      UndoStart = s;
    } else if (s == UndoEnd) {
      UndoEnd = e;
    } else {
      UndoStart = s;
      UndoEnd = e;
      UndoText = text;
    }
  } else if (action == ActionDelete) {
    int const recordLength = UndoEnd - UndoStart;
    if (empty) {
      UndoStart = s;
      UndoEnd = e;
      UndoText = text;
    } else if (e == UndoStart) {
      UndoStart = s;
      UndoText = text + UndoText;
    } else if (e <= UndoStart || s >= UndoEnd) {
      UndoStart = s;
      UndoEnd = e;
      UndoText = text;
    } else if (s + recordLength == UndoEnd) {
      // Delete repeated at one place: what went followed the recorded text.
      UndoEnd += e - s;
      UndoText += text;
    } else {
      UndoStart = s;
      UndoEnd = e;
      UndoText = text;
    }
  }
  UndoAction = action;
  UndoToken = tokenId;
}

// Reverses the record and replaces it with one for the reverse step, so a second undo brings the
// edit back. It does nothing when the record belongs to a token other than the focused one.
void TEditControl::Undo() {
  TEditToken* const token = FocusedToken();
  if (UndoEnd < UndoStart || token == nullptr || token->GetIndex() != UndoToken) {
    return;
  }
  WString text = token->GetText();
  int const length = static_cast<int>(text.GetLength());
  // The record can reach past the text: PasteText records the full pasted range before it cuts the
  // text to the token's maximum length.
  int const start = std::clamp(UndoStart, 0, length);
  int const end = std::clamp(UndoEnd, start, length);
  WString const saved = UndoText;
  if (UndoAction == ActionInsert) {
    WString const cut =
        text.GetRange(static_cast<unsigned long>(start), static_cast<unsigned long>(end - start));
    text.CutRange(static_cast<unsigned long>(start),
                  TLength(static_cast<unsigned long>(end - start)));
    // With nothing replaced, the reverse step is a deletion. Otherwise the old text goes back in
    // and the removed text becomes the replaced one: "ab" overwritten with "xyz" at 1 is recorded
    // as 1..4, and undoing it records 1..3 with "xyz".
    if (saved.IsEmpty()) {
      token->SetText(text);
      ResetUndo();
      RecordAction(ActionDelete, token->GetIndex(), TInterval<int>(start, end), cut);
      SetCaretPosition(start);
    } else {
      text.Insert(static_cast<unsigned long>(start), saved);
      token->SetText(text);
      int const savedEnd = start + static_cast<int>(saved.GetLength());
      ResetUndo();
      RecordAction(ActionInsert, token->GetIndex(), TInterval<int>(start, savedEnd), cut);
      Caret = savedEnd;
      Selection = TInterval<int>(start, savedEnd);
    }
  } else if (UndoAction == ActionDelete) {
    // Removed text goes back at the start of the record and is selected; the new record is an
    // insertion that replaced nothing.
    text.Insert(static_cast<unsigned long>(start), saved);
    token->SetText(text);
    int const savedEnd = start + static_cast<int>(saved.GetLength());
    ResetUndo();
    RecordAction(ActionInsert, token->GetIndex(), TInterval<int>(start, savedEnd), WString());
    Caret = savedEnd;
    Selection = TInterval<int>(start, savedEnd);
  }
  FocusedDisplay();
  ParentNotifyNewString(true);
}

// --- notifications -----------------------------------------------------------

bool TEditControl::ParentValidate(double* value) {
  if (Parent == nullptr) {
    return false;
  }
  // The parent answers by writing through the pointer while the message is handled, so comparing
  // with the old value shows whether it corrected anything.
  double const before = *value;
  Parent->HandleMessage(WM_COMMAND, MAKEWPARAM(GetId(), kEditValidate),
                        reinterpret_cast<LPARAM>(value));
  return *value != before;
}

void TEditControl::ParentNotify(double value, bool tracking) {
  if (Parent == nullptr) {
    return;
  }
  // The direct call has priority; the command message goes out only when the parent did not take
  // the value there.
  if (Parent->OnNewControlValue(GetId(), value, tracking)) {
    return;
  }
  // The message carries the address of a parameter, valid only during this call: it must not be
  // posted, and the receiver has to copy the number.
  Parent->HandleMessage(WM_COMMAND,
                        MAKEWPARAM(GetId(), tracking ? kEditValueTracking : kEditValueChanged),
                        reinterpret_cast<LPARAM>(&value));
}

// --- non-client area ---------------------------------------------------------

void TEditControl::LayoutButtons(RECT& client, TRect const& window) {
  // Cuts the buttons off the client rectangle from the right edge inwards: unit, history, action,
  // then the spin pair. Each one takes its width from client.right, so the order of the list is
  // the order on screen. Rectangles are stored relative to the window's corner.
  for (EButton b : {UnitButton, HistoryButton, ActionButton}) {
    TButtonRecord& record = Buttons[b];
    if (!record.Visible) {
      continue;
    }
    int width = kButtonWidth;
    if (b == HistoryButton) {
      width = g_historyButtonWidth;
    } else if (record.BitmapId != 0) {
      if (record.Bitmap == nullptr) {
        TModule* const module = GetCommonRsc() ? GetCommonRsc() : ::GetCommonRsc();
        // Type 2 is a bitmap resource. Looking it up first lets a missing one leave the button
        // without a glyph and at its standard width; the search is then repeated at the next
        // layout.
        if (module && ::FindResourceA(module->GetHandle(), MAKEINTRESOURCEA(record.BitmapId),
                                      MAKEINTRESOURCEA(2))) {
          record.Bitmap = new TBitmap(module->GetHandle(), TResId(record.BitmapId));
        }
      }
      if (record.Bitmap) {
        // Eight pixels of room around the glyph: a bitmap 20 wide asks for a button of 28.
        width = std::max<int>(kButtonWidth, record.Bitmap->Width() + 8);
      }
    }
    record.Rect = TRect(client.right - width, client.top, client.right, client.bottom)
                      .ShiftedBy(-window.left, -window.top);
    client.right -= width;
  }
  bool const spin = (Style & StyleSpinButtons) != 0;
  Buttons[SpinUpButton].Visible = spin;
  Buttons[SpinDownButton].Visible = spin;
  if (spin) {
    // Both spin buttons share one column and meet at half height. On the left side the client area
    // starts further right instead of ending earlier.
    int const middle = (client.top + client.bottom) / 2;
    int left = client.right - kButtonWidth;
    if (SpinButtonsOnLeft()) {
      left = client.left;
      client.left += kButtonWidth;
    } else {
      client.right -= kButtonWidth;
    }
    Buttons[SpinUpButton].Rect =
        TRect(left, client.top, left + kButtonWidth, middle).ShiftedBy(-window.left, -window.top);
    Buttons[SpinDownButton].Rect = TRect(left, middle, left + kButtonWidth, client.bottom)
                                       .ShiftedBy(-window.left, -window.top);
  }
}

LRESULT TEditControl::EvNCCalcSize(WPARAM, LPARAM params) {
  // lParam points to a RECT or to NCCALCSIZE_PARAMS, depending on wParam; the latter begins with
  // the same rectangle, so one cast serves both.
  RECT& client = *reinterpret_cast<RECT*>(params);
  // Copied before the rectangle shrinks, because the button positions are measured from the whole
  // window.
  TRect const window(client);
  int const m = GetNcMargin();
  ::InflateRect(&client, -m, -m);
  LayoutButtons(client, window);
  // In a window narrower than its margins and buttons the edges would cross; the client area then
  // becomes empty instead of negative.
  if (client.right < client.left) {
    client.right = client.left;
  }
  if (client.bottom < client.top) {
    client.bottom = client.top;
  }
  return 0;
}

// An arrow goes dead at its end of the range, up at the maximum and down at the minimum.
// FindButtonAt uses the same test, so such an arrow is drawn inactive and cannot be pressed.
bool TEditControl::IsButtonActive(EButton button) const {
  if (!Enabled || !IsButtonEnabled(button)) {
    return false;
  }
  if (button == SpinUpButton) {
    return !AtMaximum;
  }
  if (button == SpinDownButton) {
    return !AtMinimum;
  }
  return true;
}

// Draws straight to the window, outside WM_PAINT. With full set the frame is drawn too; the low
// three mask bits choose among the first three buttons.
void TEditControl::DrawNonClientArea(bool full, unsigned mask) {
  if (GetHandle() == nullptr) {
    return;
  }
  HDC const hdc = ::GetWindowDC(GetHandle());
  TDC dc(hdc);
  TRect const window = GetWindowRect();
  TRect const frame(0, 0, window.Width(), window.Height());
  if (full) {
    if (NonDialog) {
      COLORREF const colour = FrameColor == TColor::None ? RGB(0, 0, 0) : FrameColor.GetValue();
      HBRUSH const brush = ::CreateSolidBrush(colour);
      ::FrameRect(hdc, &frame, brush);
      ::DeleteObject(brush);
    } else if (FrameColor == TColor::None) {
      RECT edge = frame;
      ::DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT);
    } else {
      HBRUSH const brush = ::CreateSolidBrush(FrameColor.GetValue());
      ::FrameRect(hdc, &frame, brush);
      // A second rectangle one pixel further in makes this frame two pixels thick.
      TRect const inner(1, 1, frame.right - 1, frame.bottom - 1);
      ::FrameRect(hdc, &inner, brush);
      ::DeleteObject(brush);
    }
  }
  // Indexed by EButton, so the rows must keep the order of that enumeration.
  static UINT const types[5][2] = {{DFC_BUTTON, DFCS_BUTTONPUSH},
                                   {DFC_SCROLL, DFCS_SCROLLCOMBOBOX},
                                   {DFC_SCROLL, DFCS_SCROLLRIGHT},
                                   {DFC_SCROLL, DFCS_SCROLLUP},
                                   {DFC_SCROLL, DFCS_SCROLLDOWN}};
  for (int i = 0; i < 5; ++i) {
    auto const b = static_cast<EButton>(i);
    TButtonRecord const& record = Buttons[i];
    // The mask has no bits for the two spin buttons: if visible, they are drawn at every call,
    // which is why RedrawButton can pass 0 for them.
    if (!record.Visible || (i < 3 && (mask & (1u << i)) == 0)) {
      continue;
    }
    bool const active = IsButtonActive(b);
    bool const pushed = Pressed == b && ButtonPushed;
    UINT state = types[i][1];
    if (pushed) {
      state |= DFCS_PUSHED;
    } else if (!active) {
      state |= DFCS_INACTIVE;
    }
    RECT r = record.Rect;
    if (i == UnitButton || i == ActionButton) {
      // The glyph goes on a plain face.
      ::DrawFrameControl(hdc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (state & DFCS_PUSHED));
    } else {
      ::DrawFrameControl(hdc, &r, types[i][0], state);
    }
    if (record.Bitmap) {
      int const w = record.Bitmap->Width();
      int const h = record.Bitmap->Height();
      // The glyph of a pushed button moves one pixel right and down along with its face.
      int const shift = pushed ? 1 : 0;
      int const x = record.Rect.left + (record.Rect.Width() - w) / 2 + shift;
      int const y = record.Rect.top + (record.Rect.Height() - h) / 2 + shift;
      ::DrawStateA(hdc, nullptr, nullptr, reinterpret_cast<LPARAM>(HBITMAP(*record.Bitmap)), 0, x,
                   y, w, h, DST_BITMAP | (active ? 0 : DSS_DISABLED));
    }
  }
  ::ReleaseDC(GetHandle(), hdc);
}

void TEditControl::RedrawButton(EButton button) {
  DrawNonClientArea(false, button >= 0 && button < 3 ? 1u << button : 0u);
}

void TEditControl::EvNCPaint(WPARAM) {
  DrawNonClientArea(true, 7);
}

// Everything outside the client area counts as a plain border, so presses on the buttons arrive as
// non-client messages, and Windows starts neither moving nor sizing.
LRESULT TEditControl::EvNCHitTest(TPoint& screen) {
  TPoint p = screen;
  ScreenToClient(p);
  return GetClientRect().Contains(p) ? HTCLIENT : HTBORDER;
}

TEditControl::EButton TEditControl::FindButtonAt(TPoint const& screen) const {
  TRect const window = GetWindowRect();
  TPoint const p(screen.x - window.left, screen.y - window.top);
  for (int i = 0; i < 5; ++i) {
    auto const b = static_cast<EButton>(i);
    if (Buttons[i].Visible && IsButtonActive(b) && Buttons[i].Rect.Contains(p)) {
      return b;
    }
  }
  return NoButton;
}

void TEditControl::SetControlFocus() {
  if (::GetFocus() != GetHandle()) {
    SetFocus();
  }
}

// History and unit buttons act on the press and are drawn down until OnButton returns. The others
// capture the mouse and finish when the capture ends, in OnEndCapture.
void TEditControl::EvNCLButtonDown(WPARAM, TPoint& screen) {
  // Releasing a capture still held sends WM_CAPTURECHANGED and so finishes the earlier press
  // before a new one begins.
  if (GetCapture() == GetHandle()) {
    ReleaseCapture();
  }
  SetControlFocus();
  EButton const b = FindButtonAt(screen);
  if (b == HistoryButton || b == UnitButton) {
    Pressed = b;
    ButtonPushed = true;
    RedrawButton(b);
    OnButton(b, ToScreen(GetHandle(), Buttons[b].Rect));
    Pressed = NoButton;
    ButtonPushed = false;
    RedrawButton(b);
    return;
  }
  Pressed = b;
  if (b == NoButton) {
    return;
  }
  if (::GetCapture() == nullptr) {
    SetCapture();
  }
  ButtonTracking = true;
  ButtonPushed = true;
  if (b == SpinUpButton || b == SpinDownButton) {
    ButtonHeld = true;
    if (RepeatTimer == 0) {
      RepeatTimer = SetTimer(kRepeatTimer, kRepeatPeriod);
    }
    // The first step happens at once. Three timer ticks then only count this down, and the fourth
    // makes the next step, so a short click does not repeat.
    RepeatDelay = 3;
    OnSpinnerDown();
  }
  RedrawButton(b);
}

void TEditControl::EvNCLButtonUp(WPARAM, TPoint&) {
  if (::GetCapture() == GetHandle()) {
    ReleaseCapture();
  }
}

// While the mouse is captured the release arrives as a client message, even over a button. Both
// release handlers only let go of the capture; the real end of the press is in OnEndCapture.
void TEditControl::EvLButtonUp(WPARAM, TPoint&) {
  if (::GetCapture() == GetHandle()) {
    ReleaseCapture();
  }
}

void TEditControl::EvNCMouseMove(WPARAM, TPoint& screen) {
  if (!ButtonTracking || Pressed == NoButton) {
    DefaultProcessing();
    return;
  }
  TRect const window = GetWindowRect();
  bool const over =
      Buttons[Pressed].Rect.Contains(TPoint(screen.x - window.left, screen.y - window.top));
  // Sliding off a held button lets it up and sliding back pushes it down again, with a redraw only
  // on a change. OnEndCapture looks at this state to decide whether the action button fires.
  if (over != ButtonPushed) {
    ButtonPushed = over;
    RedrawButton(Pressed);
  }
}

void TEditControl::EvCaptureChanged(LPARAM) {
  OnEndCapture();
}

// The one place where presses and drags end, whether the button was released or another window
// took the capture. The action button fires only if it was still pushed; a held spin button
// reports its end wherever the pointer is.
void TEditControl::OnEndCapture() {
  TextDrag = false;
  WordDrag = false;
  if (Pressed != NoButton && (ButtonPushed || ButtonTracking)) {
    EButton const b = Pressed;
    if ((b == SpinUpButton || b == SpinDownButton) && ButtonHeld) {
      OnSpinnerUp();
    } else if (b == ActionButton && ButtonPushed) {
      OnButton(ActionButton, ToScreen(GetHandle(), Buttons[ActionButton].Rect));
    }
    // Stopped here for every kind of ending, otherwise the spin button would go on stepping by
    // itself.
    if (RepeatTimer) {
      KillTimer(kRepeatTimer);
      RepeatTimer = 0;
    }
    ButtonHeld = false;
    ButtonPushed = false;
    ButtonTracking = false;
    RedrawButton(b);
    Pressed = NoButton;
  }
}

void TEditControl::OnButton(EButton button, TRect const& screenRect) {
  if (button == UnitButton && Germs) {
    TSpeedMenu menu(this, TSpeedMenu::BelowRect, &screenRect);
    for (TEditUnitGerm const* g = Germs; g->Id != 0; ++g) {
      menu.Append(static_cast<int>(g->Id), TString<char>(g->MenuName));
    }
    menu.Check(static_cast<int>(UnitId), TSpeedMenu::RadioChecked);
    // A result of 0 means that nothing was chosen, which is possible because Id 0 ends the list
    // and is never a menu item.
    int const command = menu.ExecutePopupMenu(false, false, false);
    if (command != 0) {
      SelectEditUnit(command, true);
    }
  } else if (button == HistoryButton) {
    ShowHistoryMenu(screenRect, true);
  }
}

LRESULT TEditControl::EvMouseActivate(WPARAM, LPARAM) {
  return NonDialog ? MA_ACTIVATE : DefaultProcessing();
}

// --- characters and keys -----------------------------------------------------

void TEditControl::EvChar(WPARAM ch, unsigned, unsigned) {
  OnInputCharacter(static_cast<unsigned>(ch), false);
}

// Handles Tab, Enter and Escape and returns false for other characters. PreProcessMsg keeps the
// control's key-downs away from dialog navigation, so what a dialog does on these keys has to be
// done here.
bool TEditControl::OnInputCharacter(unsigned int ch, bool) {
  if (ch != VK_TAB && ch != VK_RETURN && ch != VK_ESCAPE) {
    return false;
  }
  if (NonDialog) {
    if (Parent) {
      Parent->SetFocus();
    }
    return true;
  }
  HWND top = GetParentH();
  // Climbs from nested child windows to the window that holds the default button and can be
  // closed.
  while (top && (::GetWindowLongA(top, GWL_STYLE) & WS_CHILD) && ::GetParent(top)) {
    top = ::GetParent(top);
  }
  if (top == nullptr) {
    return true;
  }
  // Posted, so the focus moves after this key is finished; a wParam of 1 goes to the previous
  // control.
  if (ch == VK_TAB) {
    ::PostMessageA(GetParentH(), WM_NEXTDLGCTL, KeyDown(VK_SHIFT) ? 1 : 0, 0);
  } else if (ch == VK_RETURN) {
    // The high word tells whether a default button exists and the low word is its id. A disabled
    // one is not clicked, and Enter then does nothing.
    LRESULT const def = ::SendMessageA(top, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) {
      int const id = LOWORD(def);
      HWND const button = ::GetDlgItem(top, id);
      if (button && ::IsWindowEnabled(button)) {
        ::PostMessageA(top, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(button));
      }
    }
  } else {
    ::PostMessageA(top, WM_CLOSE, 0, 0);
  }
  return true;
}

void TEditControl::EvKeyDown(WPARAM key, unsigned, unsigned) {
  // Remembered so that EvKillFocus can tell the parent which key made the control give up the
  // focus.
  LastKey = static_cast<int>(key);
  if (!OnKeyDown(static_cast<unsigned>(key))) {
    DefaultProcessing();
  }
}

// Returns true when the key is used up; on false EvKeyDown passes it to the default processing.
// Letters are commands only with Ctrl, so plain ones return false.
bool TEditControl::OnKeyDown(unsigned int vkey) {
  bool const ctrl = KeyDown(VK_CONTROL);
  // The caret keys edit only in insert mode.
  auto moveCaret = [this](int delta) {
    if (!Insert) {
      return false;
    }
    MoveCaretPosition(delta, true, false);
    FocusedDisplay();
    return true;
  };
  switch (vkey) {
  case 'A':
    if (!ctrl) {
      return false;
    }
    if (Insert) {
      if (TEditToken* const token = FocusedToken()) {
        int const length = static_cast<int>(token->GetText().GetLength());
        Selection = TInterval<int>(0, length);
        Caret = length;
      }
      FocusedDisplay();
    } else {
      SelectWhole(true);
    }
    return true;
  case VK_BACK:
  case VK_DELETE:
    if (!Insert || Unit == nullptr) {
      return false;
    }
    if (Unit->OnNewCharacter(vkey, true) != TEditToken::NotHandled) {
      FocusedDisplay();
      ParentNotifyNewString(true);
    }
    return true;
  case VK_INSERT:
    if (InsertToggleAllowed) {
      ToggleInsertMode();
    }
    return true;
  case 'Z':
    if (!ctrl) {
      return false;
    }
    if (Insert) {
      Undo();
    }
    return true;
  case VK_UP:
  case VK_DOWN:
    // In a non-dialog field the vertical arrows leave the field. The resulting loss of focus
    // reports LastKey, so the parent can tell up from down.
    if (NonDialog) {
      if (Parent) {
        Parent->SetFocus();
      }
      return true;
    }
    return moveCaret(vkey == VK_UP ? -1 : 1);
  case VK_LEFT:
  case VK_RIGHT:
    return moveCaret(vkey == VK_LEFT ? -1 : 1);
  case VK_HOME:
  case VK_END:
    return moveCaret(vkey == VK_HOME ? -1000 : 1000);
  case 'C':
  case 'X':
    if (!ctrl) {
      return false;
    }
    // Copied before the cut, because setting the caret afterwards clears the selection. With an
    // empty selection neither the clipboard nor the text changes.
    CopySelection();
    if (vkey == 'X' && !Selection.IsEmpty()) {
      if (TEditToken* const token = FocusedToken()) {
        int const start = Selection.Start;
        token->CutRange(
            start, std::min<int>(Selection.End, static_cast<int>(token->GetText().GetLength())));
        SetCaretPosition(start);
        FocusedDisplay();
        ParentNotifyNewString(true);
      }
    }
    return true;
  case 'V':
    if (!ctrl) {
      return false;
    }
    PasteText();
    return true;
  default:
    return false;
  }
}

void TEditControl::CopySelection() {
  TEditToken* const token = FocusedToken();
  if (token == nullptr || Selection.IsEmpty()) {
    return;
  }
  WString const& text = token->GetText();
  int const end = std::min<int>(Selection.End, static_cast<int>(text.GetLength()));
  TString<char> const narrow =
      text.GetRange(static_cast<unsigned long>(Selection.Start),
                    static_cast<unsigned long>(std::max(0, end - Selection.Start)))
          .to_astr();
  ::CopyToClipboard(narrow.c_str(), GetHandle());
}

// Replaces the selection, or inserts at the caret, with the clipboard's text. The clipboard is
// closed again before the token changes.
void TEditControl::PasteText() {
  TEditToken* const token = FocusedToken();
  if (token == nullptr || !::OpenClipboardPatiently(GetHandle())) {
    return;
  }
  TString<char> pasted;
  if (HANDLE const block = ::GetClipboardData(CF_TEXT)) {
    if (char const* const p = static_cast<char const*>(::GlobalLock(block))) {
      std::size_t const size = ::GlobalSize(block);
      std::size_t n = 0;
      // Stops at the terminator, at the block's size or at kMaxPaste: the block may be larger than
      // its text, and its text may lack a terminator.
      while (n < size && n < static_cast<std::size_t>(kMaxPaste) && p[n] != 0) {
        ++n;
      }
      pasted = TString<char>(p, TLength(static_cast<unsigned long>(n)));
      ::GlobalUnlock(block);
    }
  }
  ::CloseClipboard();
  if (pasted.IsEmpty()) {
    return;
  }
  WString const insert = pasted.to_wstr();
  WString text = token->GetText();
  int const length = static_cast<int>(text.GetLength());
  int start = std::clamp(Caret, 0, length);
  WString replaced;
  if (!Selection.IsEmpty()) {
    start = std::clamp(Selection.Start, 0, length);
    int const end = std::clamp(Selection.End, start, length);
    replaced =
        text.GetRange(static_cast<unsigned long>(start), static_cast<unsigned long>(end - start));
    text.CutRange(static_cast<unsigned long>(start),
                  TLength(static_cast<unsigned long>(end - start)));
  }
  int const inserted = static_cast<int>(insert.GetLength());
  // The replaced text goes into the record, so one undo both removes the pasted text and restores
  // the old one.
  RecordAction(ActionInsert, token->GetIndex(), TInterval<int>(start, start + inserted), replaced);
  text.Insert(static_cast<unsigned long>(start), insert);
  int caret = start + inserted;
  int const max = token->GetMaxLength();
  // A negative maximum means no limit. The cut falls on the end of the whole text, not on the
  // pasted part: with a maximum of 5, pasting "99" at 1 into "1234" gives "199234", cut to
  // "19923", with the caret at 3.
  if (max >= 0 && static_cast<int>(text.GetLength()) > max) {
    text.CutFrom(static_cast<unsigned long>(max));
    caret = std::min(caret, max);
  }
  token->SetText(text);
  SetCaretPosition(caret);
  FocusedDisplay();
  ParentNotifyNewString(true);
}

LRESULT TEditControl::EvGetDlgCode(LPARAM msgPointer) {
  LRESULT code = DefaultProcessing() | DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  MSG const* const msg = reinterpret_cast<MSG const*>(msgPointer);
  // Enter is claimed only while the control has its own use for it; otherwise it stays with the
  // dialog's default button. The pointer is null when the dialog asks without a concrete message.
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
      (NonDialog || (Insert && InsertToggleAllowed))) {
    code |= DLGC_WANTALLKEYS;
  }
  return code;
}

bool TEditControl::PreProcessMsg(MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.hwnd == GetHandle()) {
    // Dialog navigation never sees the control's key-downs.
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
    // Translated and dispatched already, so the caller must not do it again, or each key would
    // count twice.
    return true;
  }
  return TControl::PreProcessMsg(msg);
}

// --- mouse -------------------------------------------------------------------

void TEditControl::EvLButtonDown(WPARAM modKeys, TPoint& point) {
  // A click that brings the focus selects the whole value (the focus's
  // arrival does that); a click in a field that has it picks its token.
  bool const hadFocus = Focus;
  DWORD const now = ::GetMessageTime();
  int const dx = ::GetSystemMetrics(SM_CXDOUBLECLK) / 2;
  int const dy = ::GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  // The system's double-click rectangle is centred on the first click, hence the halves: a width
  // of 4 allows 2 pixels either way. The unsigned time difference stays right when the tick count
  // wraps, and a LastClickTime of 0 means there is no earlier click.
  bool const doubleClick = LastClickTime != 0 && now - LastClickTime < ::GetDoubleClickTime() &&
                           std::abs(point.x - LastClickX) <= dx &&
                           std::abs(point.y - LastClickY) <= dy && GetClientRect().Contains(point);
  LastClickTime = now;
  LastClickX = point.x;
  LastClickY = point.y;
  if (doubleClick) {
    // A third press is a new first one.
    LastClickTime = 0;
    if (OnDoubleClick(static_cast<unsigned>(modKeys), point)) {
      return;
    }
  }
  // Done before the token search, because insert mode decides whether a character index is asked
  // for.
  if ((modKeys & MK_CONTROL) && InsertToggleAllowed) {
    ToggleInsertMode();
    UpdateWindow();
  }
  if (Unit == nullptr) {
    SetControlFocus();
    return;
  }
  int index = 0;
  TEditToken* const token = Unit->FindEditableTokenAt(point, Insert ? &index : nullptr);
  if (token == nullptr) {
    SetControlFocus();
    return;
  }
  SetControlFocus();
  bool const sameToken = token == Unit->FocusedToken();
  Unit->SetFocusedToken(token);
  // The click that brought the focus keeps the whole value selected, as set by EvSetFocus; a later
  // click ends that.
  if (hadFocus) {
    WholeSelected = false;
  }
  if (Insert) {
    // Shift extends from the end opposite the caret: with 2..5 selected and the caret at 5, a
    // click at 1 selects 1..2. It needs the same token, since a selection belongs to one token's
    // text.
    if ((modKeys & MK_SHIFT) && sameToken) {
      int anchor = Caret;
      if (!Selection.IsEmpty()) {
        anchor = Selection.Start == Caret ? Selection.End : Selection.Start;
      }
      Selection = TInterval<int>(std::min(anchor, index), std::max(anchor, index));
      Caret = index;
    } else {
      SetCaretPosition(std::max(0, index));
    }
  }
  ButtonHeld = true;
  LastDragStep = 0;
  FocusedDisplay();
  // Ends any capture left over before OnLButtonDown starts a new drag; OnEndCapture clears
  // TextDrag, so the order matters.
  if (::GetCapture() == GetHandle()) {
    ReleaseCapture();
  }
  OnLButtonDown(static_cast<unsigned>(modKeys), point);
}

void TEditControl::OnLButtonDown(unsigned int, TPoint const&) {
  if (!Insert) {
    return;
  }
  SetCapture();
  TextDrag = true;
}

void TEditControl::OnMouseMove(unsigned int, TPoint const& point) {
  if (!TextDrag || Unit == nullptr) {
    return;
  }
  TRect const client = GetClientRect();
  TPoint p = point;
  // The height is held inside the client area, so a drag that drifts above or below the line still
  // finds the token at that x.
  p.y = std::clamp<int>(p.y, client.top, std::max<int>(client.top, client.bottom - 1));
  int index = -1;
  TEditToken* const token = Unit->FindTokenAt(p, &index);
  if (token && token == Unit->FocusedToken() && index >= 0) {
    if (index != Caret) {
      MoveCaretPosition(index - Caret, true, true);
    }
  } else if (token == nullptr || token != Unit->FocusedToken()) {
    MoveCaretPosition(p.x < ScrollOffset ? -1000 : 1000, false, true);
    // The drag still selects up to the line's end.
    if (Selection.IsEmpty()) {
      Selection = TInterval<int>(std::min(Caret, Caret), Caret);
    }
  }
  FocusedDisplay();
}

// Selects the word at the caret, which the first click has placed, together with the separators
// behind it: in "ab cd" with the caret at 1 it selects 0..3. Returning false lets the press go on
// as a plain click. The capture keeps a drag going from there.
bool TEditControl::OnDoubleClick(unsigned int, TPoint const&) {
  TEditToken* const token = FocusedToken();
  if (!Insert || token == nullptr) {
    return false;
  }
  WString const& text = token->GetText();
  int const start = FindStartOfPrevWord(text, Caret);
  int const end = FindStartOfNextWord(text, start);
  Selection = TInterval<int>(start, end);
  Caret = end;
  FocusedDisplay();
  SetCapture();
  TextDrag = true;
  WordDrag = true;
  return true;
}

void TEditControl::EvMouseMove(WPARAM modKeys, TPoint& point) {
  if (::GetCapture() != GetHandle()) {
    OnPopupTextOpportunity();
    return;
  }
  // With the mouse captured, a button press is followed through client messages, so the point is
  // turned into screen coordinates for the non-client handler.
  if (Pressed != NoButton && ButtonTracking) {
    TPoint screen = point;
    ClientToScreen(screen);
    EvNCMouseMove(HTBORDER, screen);
    return;
  }
  OnMouseMove(static_cast<unsigned>(modKeys), point);
}

bool TEditControl::EvSetCursor(WPARAM, LPARAM hitAndMsg) {
  int id = 32000;
  if (LOWORD(hitAndMsg) == HTCLIENT) {
    TPoint p;
    ::GetCursorPos(&p);
    ScreenToClient(p);
    if (Insert) {
      id = 32007;
    } else if (Unit) {
      // Outside insert mode the cursor differs over the focused token, and over one that is
      // selected along with the focused token before it.
      TEditToken* const token = Unit->FindTokenAt(p, nullptr);
      if (token && (Unit->HasFocus(token) ||
                    (token->SelectIfPreviousSelected() && Unit->HasPrevTokenFocus(token)))) {
        id = 32003;
      }
    }
  }
  Uvelle::SetFrameworkCursor(id, nullptr);
  return true;
}

// --- focus, enabling, timers -------------------------------------------------

void TEditControl::SelectWhole(bool whole) {
  if (WholeSelected != whole) {
    WholeSelected = whole;
    Painting.Clear();
    Invalidate(false);
  }
}

void TEditControl::EvSetFocus(WPARAM) {
  LastKey = 0;
  // Arriving by Tab or by a click, the whole value is selected.
  WholeSelected = SelectsWholeOnFocus && !Insert;
  DefaultProcessing();
  if (CaretTimer == 0) {
    CaretTimer = SetTimer(kCaretTimer, ::GetCaretBlinkTime());
  }
  Focus = true;
  AutoSizeScrolled = false;
  Painting.Clear();
  CaretOn = true;
  // Undo does not reach back past the moment the focus arrived.
  ResetUndo();
  CaretSkip = 0;
  Invalidate(false);
  OnGetFocus();
  // Asked again because OnGetFocus may have moved the focus on; only a control that still has it
  // is registered for the thread.
  if (NonDialog && ::GetFocus() == GetHandle()) {
    if (TUIThreadData* const data = GetUIThreadData()) {
      data->FocusedPopupControl = this;
    }
  }
}

void TEditControl::EvKillFocus(WPARAM gaining) {
  DefaultProcessing();
  if (CaretTimer) {
    KillTimer(kCaretTimer);
    CaretTimer = 0;
  }
  Focus = false;
  WholeSelected = false;
  Painting.Clear();
  OnLooseFocus();
  Invalidate(false);
  if (TUIThreadData* const data = GetUIThreadData()) {
    // Cleared only if it is this control, so another one's entry survives.
    if (data->FocusedPopupControl == this) {
      data->FocusedPopupControl = nullptr;
    }
  }
  if (NonDialog && !HasHelperControlActive() && Parent) {
    HWND const to = reinterpret_cast<HWND>(gaining);
    // A key is reported only when the focus went back to the parent; if another window took it,
    // the last key was not the cause.
    if (to != Parent->GetHandle()) {
      LastKey = 0;
    }
    Parent->NotifyChildHasLostFocus(*this, to, LastKey);
  }
}

LRESULT TEditControl::EvNotifyParentNoFocus(WPARAM, LPARAM) {
  if (Parent == nullptr) {
    return 0;
  }
  // With the focus here, moving it to the parent runs EvKillFocus, which does the notifying.
  // Without it no such message would come, so the parent is told directly.
  if (Focus) {
    Parent->SetFocus();
  } else {
    LastKey = 0;
    Parent->NotifyChildHasLostFocus(*this, nullptr, 0);
  }
  return 0;
}

void TEditControl::EvEnable(bool enabled) {
  if (enabled == Enabled) {
    return;
  }
  Painting.Clear();
  Enabled = enabled;
  OnEnable();
  Invalidate(false);
  // Invalidate covers just the client area, so frame and buttons are redrawn separately.
  DrawNonClientArea(true, 7);
}

// Each call starts the delay anew, so validation in EvTimer waits for a pause of kKeyDelay. In
// insert mode a running timer is stopped and none is started.
void TEditControl::SetKeyInputTimer() {
  if (KeyTimer) {
    KillTimer(kKeyTimer);
    KeyTimer = 0;
  }
  if (!Insert && GetHandle()) {
    KeyTimer = SetTimer(kKeyTimer, kKeyDelay);
  }
}

void TEditControl::EvTimer(WPARAM id) {
  switch (id) {
  case kCaretTimer:
    // FocusedDisplay sets this to 1, which keeps the caret lit for one more tick after a change.
    if (CaretSkip > 0) {
      --CaretSkip;
      return;
    }
    if (!CanFlashCaret()) {
      return;
    }
    CaretOn = !CaretOn;
    // In insert mode switching the flag in the existing painting is enough; otherwise the line has
    // to be built again.
    if (Insert) {
      Painting.CaretVisibility() = CaretOn;
    } else {
      Painting.Clear();
    }
    Invalidate(false);
    return;
  case kRepeatTimer:
    if (RepeatDelay > 0) {
      --RepeatDelay;
      return;
    }
    OnSpinnerDown();
    return;
  case kKeyTimer:
    // Windows timers repeat, so this one is stopped at its first tick to validate once for each
    // pause.
    KillTimer(kKeyTimer);
    KeyTimer = 0;
    if (CaretTimer) {
      KillTimer(kCaretTimer);
      CaretTimer = SetTimer(kCaretTimer, ::GetCaretBlinkTime());
    }
    ValidateInput();
    return;
  default:
    DefaultProcessing();
  }
}

// --- display -----------------------------------------------------------------

int TEditControl::ClientWidth() const {
  return GetHandle() ? GetClientRect().Width() : 0;
}

// Builds the line only when it was cleared, so changes need only clear it and invalidate.
void TEditControl::EnsurePainting() {
  if (Painting.IsEmpty() && Unit) {
    Unit->TokensToLinePainting(Painting, false);
  }
}

// Scrolls until the focused token, or in insert mode the caret, is in view, and repaints at once.
// Called after edits and caret moves; without a unit or a window only the caret state is reset.
void TEditControl::FocusedDisplay() {
  Painting.Clear();
  CaretOn = true;
  CaretSkip = 1;
  if (Unit == nullptr || GetHandle() == nullptr) {
    return;
  }
  // This painting serves for measuring only. It is dropped again below, because the scroll offset
  // may change.
  Unit->TokensToLinePainting(Painting, false);
  Painting.ComputeSize(ScrollOffset);
  int const w = ClientWidth();
  int const margin = GetLeftMargin();
  if (!Insert || Unit->SliderEditing()) {
    TEditToken* const focused = Unit->FocusedToken();
    bool checkNext = false;
    for (TLineElement* e = Painting.GetFirstElement(); e; e = TLinePainting::Next(e)) {
      if (!checkNext && e->Owner == focused) {
        // A token cut off on the left moves to the margin: with a margin of 2 and a left edge at
        // -10, the offset grows by 12.
        if (e->Rect.left < margin) {
          ScrollOffset += margin - e->Rect.left;
          break;
        }
        checkNext = true;
        continue;
      }
      if (checkNext && e->Owner != focused) {
        // The element after the focused token has to fit as well, so a neighbour stays visible:
        // with a width of 100, a margin of 2 and a right edge at 110, the offset drops by 12.
        if (e->Rect.right > w - margin) {
          ScrollOffset -= e->Rect.right - (w - margin);
        }
        break;
      }
    }
    if (checkNext && focused) {
      // The focused token may itself be the last one.
      TLineElement* last = nullptr;
      for (TLineElement* e = Painting.GetFirstElement(); e; e = TLinePainting::Next(e)) {
        if (e->Owner == focused) {
          last = e;
        }
      }
      if (last && TLinePainting::Next(last) == nullptr && last->Rect.right > w - margin) {
        ScrollOffset -= last->Rect.right - (w - margin);
      }
    }
  } else {
    // A caret past the right edge is brought back a tenth of the width further than needed, so
    // typing does not scroll at each character. With a width of 100, a margin of 2 and the caret
    // at 120, the offset changes by -32 and the caret lands at 88.
    int const caretX = Painting.GetCaretX();
    if (caretX < 0) {
      ScrollOffset += margin - caretX;
    } else if (caretX > w - margin) {
      ScrollOffset += w - margin - w / 10 - caretX;
    }
  }
  // The text may not start to the right of the margin, which would leave a gap in front of it.
  ScrollOffset = std::min(ScrollOffset, margin);
  Painting.Clear();
  Invalidate(false);
  UpdateWindow();
}

bool TEditControl::EvEraseBkgnd(HDC) {
  return true;
}

// Draws the line and, with AutoSize, fits the window to the width just drawn, since that width is
// known only after drawing.
void TEditControl::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  EnsurePainting();
  TRect const client = GetClientRect();
  TColor background = TColor::SysWindow;
  float ratio = 0;
  if (!Enabled) {
    background = DisabledBackgroundColor;
  } else if (ExternalRatio != -1.0f) {
    // The field shows a bar only where its owner asks for one: a bar of the
    // value's place in its range, drawn behind the digits, looked like a
    // selection of part of the value and was none. The range label and the
    // popup sliders show the place.
    ratio = ExternalRatio;
  }
  TSize const drawn = Painting.DrawLine(dc, client, ScrollOffset, background, BkgndNone, ratio);
  if (AutoSize) {
    TRect const window = GetWindowRect();
    // The text's width plus what frame and buttons take from the window, the left margin and two
    // spare pixels.
    int wanted = drawn.cx + (window.Width() - client.Width()) + GetLeftMargin() + 2;
    if (NonDialog) {
      wanted += 20;
    }
    int width = window.Width();
    // Grows to the wanted width and shrinks no further than the width at creation. Created at 80
    // and now 120 wide, it becomes 100 when 100 is wanted, and 80 when 60 is wanted.
    if (width < wanted) {
      width = wanted;
    } else if (width > CreationWidth) {
      width = std::max(CreationWidth, wanted);
    }
    if (width != window.Width()) {
      // At the first paint since the focus arrived or AutoSize changed, the text returns to the
      // margin, because an offset fitted to the old width could hide its start.
      if (!AutoSizeScrolled) {
        ScrollOffset = GetLeftMargin();
      }
      SetWindowPos(nullptr, 0, 0, width, window.Height(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      Painting.Clear();
      Invalidate(false);
      // UpdateWindow paints again inside this call; with AutoSize off that inner paint cannot
      // resize the window once more.
      AutoSize = false;
      UpdateWindow();
      AutoSize = true;
    }
  }
  AutoSizeScrolled = true;
}
