// The framework's own single-line editor of typed values, window class
// "QzEditControl": it paints the tokens of its edit unit through a line
// painting, keeps a caret and a selection in the focused token, reads keys and
// the mouse itself (with its own double-click), draws up to five small buttons
// in its non-client area (action, history, unit, spin up and down), keeps one
// coalescing undo record and reports to its parent. The numeric and string
// controls derive from it, create the unit and decide what a value is.
#ifndef FRAMEWORK_VALUEEDIT_TEDITCONTROL_H
#define FRAMEWORK_VALUEEDIT_TEDITCONTROL_H

#include "foundation/text/TString.h"
#include "framework/controls/TControl.h"
#include "framework/graphics/TColor.h"
#include "framework/valueedit/TEditToken.h"
#include "framework/valueedit/TEditUnit.h"
#include "framework/valueedit/TLinePainting.h"

#include <windows.h>

class TBitmap;

// Private messages of the value editors.
enum : UINT {
  kEditValidate = 0x87D3,
  kEditValueChanged = 0x87D4,
  kEditValueTracking = 0x87D5,
  kEditUnitChanged = 0x87D6,
  kEditStringChanged = 0x87D7,
  kEditNotifyParentNoFocus = 0x87DB,
  kEditOpenPopupSliders = 0x87DC,
};

// True while an edit control in non-dialog mode holds this thread's focus.
UVELLE_API bool ExistFocusedPopupControl();

class UVELLE_API TEditControl : public TControl {
public:
  enum EButton : int {
    NoButton = -1,
    ActionButton = 0,
    HistoryButton = 1,
    UnitButton = 2,
    SpinUpButton = 3,
    SpinDownButton = 4,
  };
  enum ETypeAction : int { ActionNone = 0, ActionInsert = 1, ActionDelete = 2 };
  // Creation flags.
  enum : int { StyleSpinButtons = 1 };
  enum : UINT_PTR { kCaretTimer = 1, kRepeatTimer = 2, kKeyTimer = 3 };
  enum : UINT { kRepeatPeriod = 60, kKeyDelay = 1000 };
  enum : int { kButtonWidth = 14, kMaxPaste = 999 };
  enum : int { kUnitBitmap = 22041, kActionBitmap = 22040 };

  ~TEditControl() override;

  // Virtual operations of the value editors.
  virtual void SelectEditUnit(int unitId, bool notify);
  virtual bool HasApparentFocus() const { return false; }
  virtual void SetCancelMode() { CancelMode = true; }
  virtual void ValidateInput() {}
  virtual void OnNewMode() {}
  virtual void OnGetFocus() {}
  virtual void OnLooseFocus() {}
  virtual void OnEnable() {}
  virtual void OnSpinnerDown() {}
  virtual void OnSpinnerUp() {}
  virtual void OnPopupTextOpportunity() {}
  virtual bool CanFlashCaret() const { return true; }
  virtual bool IsBeingTyped() const { return false; }
  virtual bool HasHelperControlActive() const { return false; }
  virtual void ClearFocusedToken() {}
  virtual void OnButton(EButton button, TRect const& screenRect);
  virtual void SetupNewEditUnit();
  virtual bool OnInputCharacter(unsigned int ch, bool isKey);
  virtual bool OnKeyDown(unsigned int vkey);
  virtual bool OnDoubleClick(unsigned int modKeys, TPoint const& point);
  virtual void OnMouseMove(unsigned int modKeys, TPoint const& point);
  virtual void OnLButtonDown(unsigned int modKeys, TPoint const& point);
  virtual void OnEndCapture();
  virtual void ParentNotifyNewString(bool) {}
  virtual bool IsButtonEnabled(EButton) const { return true; }
  virtual void ShowHistoryMenu(TRect const&, bool) {}

  // Configuration.
  void SetNonDialogMode(bool nonDialog);
  bool IsNonDialogMode() const { return NonDialog; }
  void SetAutoSize(bool autoSize);
  void SetExternalBargraphRatio(float ratio);
  void InitUnitGerms(TEditUnitGerm const* germs);
  TEditUnitGerm const* GetUnitGerms() const { return Germs; }
  void SetWordSeparators(TString<unsigned short> const& separators);

  // The unit, owned by the control.
  TEditUnit* GetEditUnit() const { return Unit; }
  void SetEditUnit(TEditUnit* unit);
  long GetCurrentEditUnitId() const { return UnitId; }

  // Caret and selection in the focused token.
  void SetSelection(TInterval<int> const& selection);
  TInterval<int> const& GetSelection() const { return Selection; }
  int GetCaretPosition() const { return Caret; }
  void SetCaretPosition(int caret);
  void SetDefaultCaretPosition();
  void MoveCaretPosition(int delta, bool select, bool fromMouse);
  int GetLastKey() const { return LastKey; }
  bool InsertMode() const { return Insert; }
  void ToggleInsertMode();
  void AllowInsertToggle(bool allow) { InsertToggleAllowed = allow; }

  // Undo: one record that typing coalesces into.
  void ResetUndo();
  void RecordAction(ETypeAction action, int tokenId, TInterval<int> const& range,
                    TString<unsigned short> const& text);
  void Undo();

  // State the units read.
  bool IsFocused() const { return Focus; }
  // In token mode the whole value is selected: from the focus arriving by a
  // click or Tab, or Ctrl+A, until a key moves or steps a token. Typing then
  // replaces the whole value, as in any edit field.
  bool IsWholeSelected() const { return WholeSelected && Focus && !Insert; }
  void SelectWhole(bool whole);
  bool CaretPhase() const { return CaretOn; }
  bool IsControlEnabled() const { return Enabled; }
  bool IsValueValid() const { return ValueValid; }
  bool IsModified() const { return Modified; }
  void SetModified(bool modified) { Modified = modified; }
  bool IsPaintingRangeLabel() const { return PaintingRangeLabel; }
  void SetPaintingRangeLabel(bool painting) { PaintingRangeLabel = painting; }
  void ClearLinePainting() { Painting.Clear(); }
  TLinePainting& GetLinePainting() { return Painting; }
  int GetScrollOffset() const { return ScrollOffset; }
  int GetLeftMargin() const { return SpinButtonsOnLeft() ? 4 : 2; }
  int GetNcMargin() const { return NonDialog ? 1 : 2; }
  bool AreSpinButtonsOnLeftSize() const { return SpinButtonsOnLeft(); }
  TRect GetButtonRect(EButton button) const { return Buttons[button].Rect; }
  bool IsButtonVisible(EButton button) const { return Buttons[button].Visible; }
  void ShowButton(EButton button, bool visible, int bitmapId = 0);
  EButton GetPressedButton() const { return Pressed; }
  bool IsButtonPushed() const { return ButtonPushed; }
  // The token line again, after a change.
  void FocusedDisplay();
  // Restarts the key timer (token mode only).
  void SetKeyInputTimer();
  // Puts the focus on the control unless it has it.
  void SetControlFocus();

  // Notifications to the parent.
  bool ParentValidate(double* value);
  void ParentNotify(double value, bool tracking);

  char const* GetClassName() override;
  void GetWindowClass(WNDCLASSA& windowClass) override;
  bool PreProcessMsg(MSG& msg) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  int CanHandleKeyCommand(int) override { return -1; }

  // Colours beside the control's text colour; None or Transparent as the
  // defaults say.
  TColor FocusedTextColor;
  TColor InvalidTextColor;
  TColor InvalidFocusedTextColor;
  TColor DisabledTextColor;
  TColor FrameColor;
  TColor BackgroundColor;
  TColor FocusedBackgroundColor;
  TColor InvalidBackgroundColor;
  TColor InvalidFocusedBackgroundColor;
  TColor DisabledBackgroundColor;

  // Message handlers.
  bool EvEraseBkgnd(HDC);
  LRESULT EvNCCalcSize(WPARAM calcValid, LPARAM params);
  void EvNCPaint(WPARAM region);
  LRESULT EvNCHitTest(TPoint& screen);
  void EvNCLButtonDown(WPARAM hitTest, TPoint& screen);
  void EvNCLButtonUp(WPARAM hitTest, TPoint& screen);
  void EvLButtonUp(WPARAM modKeys, TPoint& point);
  void EvNCMouseMove(WPARAM hitTest, TPoint& screen);
  void EvCaptureChanged(LPARAM gaining);
  LRESULT EvMouseActivate(WPARAM top, LPARAM hitAndMsg);
  void EvChar(WPARAM ch, unsigned repeat, unsigned flags);
  void EvKillFocus(WPARAM gaining);
  void EvSetFocus(WPARAM lost);
  void EvEnable(bool enabled);
  void EvLButtonDown(WPARAM modKeys, TPoint& point);
  void EvMouseMove(WPARAM modKeys, TPoint& point);
  void EvTimer(WPARAM id);
  LRESULT EvGetDlgCode(LPARAM msg);
  void EvKeyDown(WPARAM key, unsigned repeat, unsigned flags);
  bool EvSetCursor(WPARAM window, LPARAM hitAndMsg);
  LRESULT EvNotifyParentNoFocus(WPARAM, LPARAM);

  // Word moves and double-click selection.
  int FindStartOfNextWord(TString<unsigned short> const& text, int i) const;
  int FindStartOfPrevWord(TString<unsigned short> const& text, int i) const;

protected:
  TEditControl(TWindow* parent, int id, int style);
  TEditControl(TWindow* parent, int id, TRect const& rect, int style);

  void SetupWindow() override;
  void CleanupWindow() override;

  // Paints the frame (full) and the buttons named by mask (bits 0 to 2);
  // the spin buttons are painted by every call.
  void DrawNonClientArea(bool full, unsigned mask);
  void RedrawButton(EButton button);
  EButton FindButtonAt(TPoint const& screen) const;
  bool IsButtonActive(EButton button) const;
  void SetAtLimits(bool atMinimum, bool atMaximum);
  TEditToken* FocusedToken() const { return Unit ? Unit->FocusedToken() : nullptr; }
  // Clipboard.
  void CopySelection();
  void PasteText();
  // Fills the painting from the unit when it is empty.
  void EnsurePainting();
  int ClientWidth() const;

  struct TButtonRecord {
    TRect Rect;
    int BitmapId = 0;
    TBitmap* Bitmap = nullptr;
    bool Visible = false;
  };

  TString<unsigned short> UndoText;
  int UndoStart = 1;
  int UndoEnd = 0;
  int UndoToken = -1;
  ETypeAction UndoAction = ActionNone;
  int NotificationGuard = 0;
  float ExternalRatio = -1.0f;
  UINT_PTR CaretTimer = 0;
  UINT_PTR RepeatTimer = 0;
  UINT_PTR KeyTimer = 0;
  TLinePainting Painting;
  int CaretSkip = 0;
  int RepeatDelay = 0;
  bool Focus = false;
  bool WholeSelected = false;
  // The focus's arrival selects the whole value: fields of one number (real
  // numbers, levels). Fields of several parts (times, timecodes) keep their
  // tokens, which typing fills one after another.
  bool SelectsWholeOnFocus = false;
  bool PaintingRangeLabel = false;
  bool Enabled = true;
  bool CaretOn = true;
  bool ValueValid = true;
  bool ButtonHeld = false;
  bool ValueDragActive = false;
  bool ValueDragMoved = false;
  bool ButtonPushed = false;
  bool ButtonTracking = false;
  bool Modified = false;
  bool Insert = false;
  bool TextDrag = false;
  bool WordDrag = false;
  bool AutoSize = false;
  bool AutoSizeScrolled = false;
  bool NonDialog = false;
  int Caret = 0;
  int LastKey = 0;
  TInterval<int> Selection;
  int CreationWidth = 0;
  int CreationHeight = 0;
  int Style;
  TString<unsigned short> WordSeparators;
  TButtonRecord Buttons[5];
  int ScrollOffset = 2;
  EButton Pressed = NoButton;
  bool AtMinimum = false;
  bool AtMaximum = false;
  bool InsertToggleAllowed = true;
  bool RestoreHistoryOnLoad = true;
  bool CancelMode = false;
  int HistoryLimit = 0;
  int DragStartX = 0;
  int DragStartY = 0;
  int LastDragStep = 0;
  long UnitId = 0;
  DWORD LastClickTime = 0;
  int LastClickX = 0;
  int LastClickY = 0;
  TEditUnit* Unit = nullptr;
  TEditUnitGerm const* Germs = nullptr;

private:
  void Init(int style);
  bool SpinButtonsOnLeft() const { return NonDialog && (Style & StyleSpinButtons) != 0; }
  void LayoutButtons(RECT& client, TRect const& window);

  DECLARE_RESPONSE_TABLE(TEditControl);
};

#endif
