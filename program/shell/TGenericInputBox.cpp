/*
 * Asks for a text in a small dialog and gives it back trimmed. RunGenericInputBox builds and runs
 * the box and changes the caller's text only after OK. The box's place is kept in one static
 * shared by later runs, in client coordinates of the main window, so it follows that window when
 * it moves.
 */
#include "program/shell/TGenericInputBox.h"

#include "framework/window/TUIThreadData.h"
#include "program/shell/OkApplyDialog.h"
#include "program/shell/ProgramGlobals.h"

namespace {

// Only x carries this mark; y is not looked at when testing for a position.
constexpr int kNoPosition = -10000;

} // namespace

TPoint& GenericInputBoxCorner() {
  static TPoint corner(kNoPosition, 0);
  return corner;
}

DEFINE_RESPONSE_TABLE1(TGenericInputBox, Dialog)
EV_CONTROL_RULE(IDOK, CeOk), END_RESPONSE_TABLE;

TGenericInputBox::TGenericInputBox(TWindow* parent, int resourceId, TString<char> const& text,
                                   unsigned maximumLength, int helpId, TPoint const* position)
    : Dialog(parent, resourceId, GetLocalizedRsc()), Text(text), MaximumLength(maximumLength),
      HelpId(helpId), Position(position != nullptr ? *position : TPoint(kNoPosition, 0)) {
  CreateBitmapButton(IDOK, ProgramBitmap::Ok);
  CreateBitmapButton(IDCANCEL, ProgramBitmap::Cancel);
  if (helpId > 0) {
    CreateBitmapButton(kHelpCommand, ProgramBitmap::Help);
  }
  CreateEditControl(kInputBoxEdit, text.c_str());
}

void TGenericInputBox::SetupWindow() {
  Dialog::SetupWindow();
  // The limit holds for what the user types; Windows does not shorten a text that is already in
  // the control.
  SendDlgItemMessageA(kInputBoxEdit, EM_LIMITTEXT, MaximumLength, 0);
  TWindow* const main = ProgramMainWindow();
  TPoint& corner = GenericInputBoxCorner();
  if (main != nullptr && main->GetHandle() != nullptr && Position.x != kNoPosition) {
    // The client centre goes to the point; the corner is kept for the next
    // run without one.
    TPoint centre = Position;
    main->ScreenToClient(centre);
    TRect window = GetWindowRect();
    TRect client = GetClientRect();
    TPoint clientOrigin(0, 0);
    ClientToScreen(clientOrigin);
    // The frame's width and half the client width are taken off. With the centre at 400, a left
    // frame of 8 and a client width of 300, x is 400 - 8 - 150 = 242. Results below 1 become 0, so
    // the corner does not start left of or above the main client area.
    int const x = centre.x - (clientOrigin.x - window.left) - client.Width() / 2;
    int const y = centre.y - (clientOrigin.y - window.top) - client.Height() / 2;
    corner = TPoint(x < 1 ? 0 : x, y < 1 ? 0 : y);
  }
  // Also runs without a given position once an earlier run has stored a corner. Before that, the
  // box stays where the dialog was created.
  if (main != nullptr && main->GetHandle() != nullptr && corner.x != kNoPosition) {
    TPoint screen = corner;
    main->ClientToScreen(screen);
    SetWindowPos(nullptr, screen.x, screen.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
}

void TGenericInputBox::CeOk(TCommandEnabler& enabler) {
  // Blanks count here, so a text of two spaces enables OK although trimming leaves it empty.
  enabler.Enable(GetTextLength(kInputBoxEdit) > 0);
}

void TGenericInputBox::CmOk() {
  // Read before the base class ends the dialog, while the edit control still exists.
  Text = GetControlText(kInputBoxEdit);
  Text.Trim(" \t");
  Dialog::CmOk();
}

bool RunGenericInputBox(TWindow* parent, TString<char>& text, unsigned maximumLength,
                        char const* caption, int resourceId, int helpId, TPoint const* position) {
  TWindow* const owner = parent != nullptr ? parent : ProgramMainWindow();
  TGenericInputBox box(owner, resourceId > 0 ? resourceId : kInputBoxTemplate, text, maximumLength,
                       helpId, position);
  if (caption != nullptr) {
    box.SetCaption(caption);
  }
  if (box.Execute() != IDOK) {
    return false;
  }
  // Cancel leaves the caller's text untouched, but OK with only blanks empties it and answers
  // false.
  text = box.GetText();
  return !text.IsEmpty();
}
