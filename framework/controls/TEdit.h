// The system's "EDIT" class: single-line and multi-line text fields with the
// edit commands and their enablers, line and selection access, a text limit
// applied at set-up and a hook through which the parent may refuse typed
// characters.
#ifndef FRAMEWORK_CONTROLS_TEDIT_H
#define FRAMEWORK_CONTROLS_TEDIT_H

#include "framework/controls/TStatic.h"

class TCommandEnabler;

// The edit commands.
constexpr int kCmEditUndo = 0x5F01;
constexpr int kCmEditCut = 0x5F02;
constexpr int kCmEditCopy = 0x5F03;
constexpr int kCmEditPaste = 0x5F04;
constexpr int kCmEditDelete = 0x5F05;
constexpr int kCmEditClear = 0x5F06;
// Sent to the parent for every typed character: wParam the character, lParam
// the key flags. A non-zero answer swallows the character.
constexpr UINT kEditCharMessage = 0x87D1;

class UVELLE_API TEdit : public TStatic {
public:
  TEdit(TWindow* parent, int id, char const* text, int x, int y, int w, int h,
        unsigned textLimit = 0, bool multiline = false, TModule* module = nullptr);
  TEdit(TWindow* parent, int resourceId, unsigned textLimit = 0, TModule* module = nullptr);

  void Clear() override;
  // The characters from start up to end (not included), lines joined by CR
  // LF; never more than bufferSize bytes with the terminator.
  virtual void GetSubText(char* buffer, unsigned bufferSize, unsigned start, unsigned end);
  virtual void GetSelection(unsigned& start, unsigned& end);
  virtual unsigned GetCurrentPosition();
  virtual bool SetSelection(unsigned start, unsigned end);
  virtual void Paste() { SendMessage(WM_PASTE); }

  char const* GetClassName() override { return "EDIT"; }
  bool PreProcessMsg(MSG& msg) override;
  int CanHandleKeyCommand(int) override { return -1; }

  void Cut() { SendMessage(WM_CUT); }
  void Copy() { SendMessage(WM_COPY); }
  void Undo() { SendMessage(WM_UNDO); }
  bool CanUndo() { return SendMessage(EM_CANUNDO) != 0; }
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
  bool IsModified() { return SendMessage(EM_GETMODIFY) != 0; }
  void ClearModify() { SendMessage(EM_SETMODIFY, 0); }
  int GetNumLines() { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
  unsigned GetLineIndex(int line) {
    return static_cast<unsigned>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line)));
  }
  int GetLineFromPos(unsigned pos) { return static_cast<int>(SendMessage(EM_LINEFROMCHAR, pos)); }
  void Scroll(int horizontal, int vertical) {
    SendMessage(EM_LINESCROLL, static_cast<WPARAM>(horizontal), vertical);
  }
  void ScrollToEnd();
  void Insert(char const* text) { SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text)); }
  void GetRect(TRect& rect) { SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect)); }
  void SetRect(TRect const& rect) { SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&rect)); }
  void SetRectNP(TRect const& rect) {
    SendMessage(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
  }
  bool FormatLines(bool addEOL) { return SendMessage(EM_FMTLINES, addEOL) != 0; }
  bool SetTabStops(int count, int const* stops) {
    return SendMessage(EM_SETTABSTOPS, static_cast<WPARAM>(count),
                       reinterpret_cast<LPARAM>(stops)) != 0;
  }
  void LimitText(unsigned limit) { SendMessage(EM_LIMITTEXT, limit); }
  unsigned GetLimitText() { return static_cast<unsigned>(SendMessage(EM_GETLIMITTEXT)); }
  void* GetMemHandle() { return reinterpret_cast<void*>(SendMessage(EM_GETHANDLE)); }
  void SetMemHandle(void* handle) { SendMessage(EM_SETHANDLE, reinterpret_cast<WPARAM>(handle)); }
  int GetFirstVisibleLine() { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
  bool SetReadOnly(bool readOnly) { return SendMessage(EM_SETREADONLY, readOnly) != 0; }
  unsigned GetPasswordChar() { return static_cast<unsigned>(SendMessage(EM_GETPASSWORDCHAR)); }
  void SetPasswordChar(unsigned ch) { SendMessage(EM_SETPASSWORDCHAR, ch); }
  EDITWORDBREAKPROCA GetWordBreakProc() {
    return reinterpret_cast<EDITWORDBREAKPROCA>(SendMessage(EM_GETWORDBREAKPROC));
  }
  void SetWordBreakProc(EDITWORDBREAKPROCA proc) {
    SendMessage(EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(proc));
  }
  void SetLeftMargin(unsigned short margin) {
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN, MAKELONG(margin, 0));
  }
  void SetRightMargin(unsigned short margin) {
    SendMessage(EM_SETMARGINS, EC_RIGHTMARGIN, MAKELONG(0, margin));
  }
  void SetMarginUseFontInfo() { SendMessage(EM_SETMARGINS, EC_USEFONTINFO, 0); }
  unsigned long GetMargins() { return static_cast<unsigned long>(SendMessage(EM_GETMARGINS)); }
  // The message reads x from the low word: a in the high word, b in the low.
  unsigned long CharFromPos(short a, short b) {
    return static_cast<unsigned long>(SendMessage(EM_CHARFROMPOS, 0, MAKELONG(b, a)));
  }
  unsigned long PosFromChar(unsigned index) {
    return static_cast<unsigned long>(SendMessage(EM_POSFROMCHAR, index));
  }

  // A negative line is the caret's line.
  int GetLineLength(int line);
  // True when the whole line fitted (size at least its length + 1).
  bool GetLine(char* buffer, int size, int line);
  // A copy of the text to change in place; size 0 takes the text's length + 1.
  char* LockBuffer(unsigned size = 0);
  // Gives the copy back; with update it becomes the text.
  void UnlockBuffer(char const* buffer, bool update = false);
  bool DeleteSelection();
  bool DeleteSubText(unsigned start, unsigned end);
  // Line -1 is the caret's line.
  bool DeleteLine(int line);

  void CmEditUndo() { Undo(); }
  void CmEditCut() { Cut(); }
  void CmEditCopy() { Copy(); }
  void CmEditPaste() { Paste(); }
  void CmEditDelete() { DeleteSelection(); }
  void CmEditClear() { Clear(); }
  void CmModEnable(TCommandEnabler& enabler);
  void CmSelectEnable(TCommandEnabler& enabler);
  void CmCharsEnable(TCommandEnabler& enabler);
  void ENErrSpace();
  void EvChar(unsigned key, unsigned repeatCount, unsigned flags);
  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvKillFocus(HWND gaining);
  void EvSetFocus(HWND losing);

protected:
  void SetupWindow() override;

  DECLARE_RESPONSE_TABLE(TEdit);
};

#endif
