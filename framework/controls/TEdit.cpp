/*
 * Wraps the system edit control: methods become EM_ and WM_ messages, while the text, selection
 * and undo state stay in the control. Commands and window messages enter through the response
 * table, and their handlers call the same public methods or hand over to DefaultProcessing.
 * Reading goes by lines: GetSubText collects its range through GetLine, which checks itself
 * against GetLineLength. Deleting goes through the selection: Clear and DeleteLine call
 * DeleteSubText, which selects the range and lets DeleteSelection remove it. The queries need a
 * created window.
 */
#include "framework/controls/TEdit.h"

#include "framework/base/CallbackGuard.h"
#include "framework/window/TCommandEnabler.h"

#include <algorithm>
#include <cstring>
#include <vector>

DEFINE_RESPONSE_TABLE1(TEdit, TStatic)
EV_COMMAND(kCmEditUndo, CmEditUndo), EV_COMMAND(kCmEditCut, CmEditCut),
    EV_COMMAND(kCmEditCopy, CmEditCopy), EV_COMMAND(kCmEditPaste, CmEditPaste),
    EV_COMMAND(kCmEditDelete, CmEditDelete), EV_COMMAND(kCmEditClear, CmEditClear),
    EV_COMMAND_ENABLE(kCmEditUndo, CmModEnable), EV_COMMAND_ENABLE(kCmEditCut, CmSelectEnable),
    EV_COMMAND_ENABLE(kCmEditCopy, CmSelectEnable),
    EV_COMMAND_ENABLE(kCmEditDelete, CmSelectEnable),
    EV_COMMAND_ENABLE(kCmEditClear, CmCharsEnable),
    EV_NOTIFY(EN_ERRSPACE, kOwnNotificationId, ENErrSpace, v), EV_MESSAGE(WM_CHAR, EvChar, v_U_U_U),
    EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U), EV_MESSAGE(WM_KILLFOCUS, EvKillFocus, v_WPARAM),
    EV_MESSAGE(WM_SETFOCUS, EvSetFocus, v_WPARAM), END_RESPONSE_TABLE;

TEdit::TEdit(TWindow* parent, int id, char const* text, int x, int y, int w, int h,
             unsigned textLimit, bool multiline, TModule* module)
    : TStatic(parent, id, text, x, y, w, h, textLimit, module) {
  Attr.Style |= WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | 0x0200;
  if (multiline) {
    Attr.Style |= WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
  }
}

TEdit::TEdit(TWindow* parent, int resourceId, unsigned textLimit, TModule* module)
    : TStatic(parent, resourceId, textLimit, module) {
  EnableTransfer();
}

void TEdit::SetupWindow() {
  TStatic::SetupWindow();
  if (TextLimit != 0) {
    // The message counts characters without the terminator: a TextLimit of 81 admits 80. Zero
    // leaves the control's own limit.
    LimitText(TextLimit - 1);
  }
}

bool TEdit::PreProcessMsg(MSG& msg) {
  // Outside a dialog the edit's keys go straight to it, so that the parent's
  // accelerators never take them.
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST &&
      (Parent == nullptr || !Parent->IsDialogWindow())) {
    ::TranslateMessage(&msg);
    // TranslateMessage must have run, since it posts the WM_CHAR that carries the typed character.
    UvelleDispatchMessage(msg);
    return true;
  }
  return TStatic::PreProcessMsg(msg);
}

void TEdit::EvChar(unsigned key, unsigned, unsigned flags) {
  HWND const parent = GetParentH();
  // Returning before DefaultProcessing is what swallows the character, because the system's edit
  // inserts it there.
  if (parent && UvelleSendMessage(parent, kEditCharMessage, key, flags) != 0) {
    return;
  }
  DefaultProcessing();
}

void TEdit::EvKeyDown(unsigned, unsigned, unsigned) {
  DefaultProcessing();
}

void TEdit::EvKillFocus(HWND gaining) {
  TWindow::EvKillFocus(gaining);
}

void TEdit::EvSetFocus(HWND) {
  if ((Attr.Style & ES_MULTILINE) != 0) {
    // A start of -1 drops the selection.
    SetSelection(static_cast<unsigned>(-1), 0);
  }
  DefaultProcessing();
}

void TEdit::ENErrSpace() {
  ::MessageBeep(0);
  DefaultProcessing();
}

void TEdit::CmModEnable(TCommandEnabler& enabler) {
  enabler.Enable(IsModified());
}

void TEdit::CmSelectEnable(TCommandEnabler& enabler) {
  unsigned start = 0;
  unsigned end = 0;
  GetSelection(start, end);
  enabler.Enable(start != end);
}

void TEdit::CmCharsEnable(TCommandEnabler& enabler) {
  // Text holding only a line break has two lines, so Clear stays enabled for it.
  enabler.Enable(!(GetNumLines() == 1 && GetLineLength(0) == 0));
}

void TEdit::GetSelection(unsigned& start, unsigned& end) {
  DWORD s = 0;
  DWORD e = 0;
  // The pointers deliver full 32-bit positions; the message's return value packs each into 16
  // bits.
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = s;
  end = e;
}

unsigned TEdit::GetCurrentPosition() {
  DWORD position = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&position), reinterpret_cast<LPARAM>(&position));
  return position;
}

// Going through int keeps an end of unsigned -1 as LPARAM -1 in a 64-bit build, which the edit
// reads as the end of the text. Clear relies on this.
bool TEdit::SetSelection(unsigned start, unsigned end) {
  // The system control answers nothing useful; a live edit takes any range.
  SendMessage(EM_SETSEL, start, static_cast<LPARAM>(static_cast<int>(end)));
  return GetHandle() != nullptr;
}

void TEdit::ScrollToEnd() {
  auto const length = static_cast<unsigned>(GetWindowTextLengthA());
  SetSelection(length, length);
}

int TEdit::GetLineLength(int line) {
  // EM_LINELENGTH takes a character index, not a line number, hence the conversion first.
  LRESULT const index = line >= 0 ? SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line)) : -1;
  return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(index)));
}

bool TEdit::GetLine(char* buffer, int size, int line) {
  if (size <= 0 || buffer == nullptr) {
    return false;
  }
  int const length = GetLineLength(line);
  // One byte holds only the terminator, and the size word written below needs two.
  if (size < 2) {
    buffer[0] = '\0';
    return length == 0;
  }
  // The message reads the buffer's size from its first word.
  auto const room = static_cast<WORD>(std::min(size - 1, 0xFFFF));
  std::memcpy(buffer, &room, sizeof room);
  auto const n = static_cast<int>(
      SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
  // EM_GETLINE writes no terminator. A line of 5 characters with size 6 is read whole; with size 5
  // only 4 arrive and the result is false.
  buffer[std::min(n, size - 1)] = '\0';
  return n == length && size >= length + 1;
}

// The caller owns the copy and returns it through UnlockBuffer, which frees it with delete[]. An
// explicit size cuts the text to size - 1 characters.
char* TEdit::LockBuffer(unsigned size) {
  if (size == 0) {
    size = static_cast<unsigned>(GetWindowTextLengthA()) + 1;
  }
  auto* const buffer = new char[size];
  buffer[0] = '\0';
  GetWindowTextA(buffer, static_cast<int>(size));
  return buffer;
}

void TEdit::UnlockBuffer(char const* buffer, bool update) {
  if (buffer == nullptr) {
    return;
  }
  if (update) {
    SetWindowText(buffer);
  }
  delete[] buffer;
}

bool TEdit::DeleteSelection() {
  unsigned start = 0;
  unsigned end = 0;
  GetSelection(start, end);
  if (start == end) {
    return false;
  }
  SendMessage(WM_CLEAR);
  return true;
}

// DeleteSelection reads the selection back, so an empty range gives false.
bool TEdit::DeleteSubText(unsigned start, unsigned end) {
  return SetSelection(start, end) && DeleteSelection();
}

void TEdit::Clear() {
  DeleteSubText(0, static_cast<unsigned>(-1));
}

bool TEdit::DeleteLine(int line) {
  if (line == -1) {
    line = static_cast<int>(SendMessage(EM_LINEFROMCHAR, SendMessage(EM_LINEINDEX, WPARAM(-1))));
  }
  auto const start = static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line)));
  if (start == -1) {
    return false;
  }
  auto end = static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line + 1)));
  if (end == -1) {
    end = start + GetLineLength(line);
  }
  // Both are zero only for a sole, empty line, where DeleteSubText would report false.
  if (start != 0 || end != 0) {
    return DeleteSubText(static_cast<unsigned>(start), static_cast<unsigned>(end));
  }
  SetWindowText("");
  return true;
}

void TEdit::GetSubText(char* buffer, unsigned bufferSize, unsigned start, unsigned end) {
  if (buffer == nullptr || bufferSize == 0) {
    return;
  }
  unsigned position = 0;
  auto put = [&](char c) {
    if (position + 1 < bufferSize) {
      buffer[position++] = c;
    }
  };
  if (end >= start) {
    int const first = GetLineFromPos(start);
    int const last = GetLineFromPos(end);
    unsigned const firstIndex = GetLineIndex(first);
    unsigned const lastIndex = GetLineIndex(last);
    for (int line = first; line <= last; ++line) {
      int const length = GetLineLength(line);
      // Two spare bytes keep the size at GetLine's minimum of 2 even for an empty line.
      std::vector<char> text(static_cast<std::size_t>(length) + 2);
      if (!GetLine(text.data(), length + 2, line)) {
        break;
      }
      unsigned count = static_cast<unsigned>(length);
      if (line == last) {
        count = std::min(count, end - lastIndex);
      }
      unsigned const skip = line == first ? start - firstIndex : 0;
      for (unsigned i = skip; i < count; ++i) {
        put(text[i]);
      }
      if (line != last) {
        put('\r');
        put('\n');
      }
    }
  }
  buffer[position] = '\0';
}
