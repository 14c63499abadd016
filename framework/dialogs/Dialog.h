// The makers' dialog base, from which almost every dialog of the program
// derives. On top of TDialog it keeps one DialogItem per control, makes the
// control objects for the template's controls, runs the control rules (table
// entries that enable, check or retitle controls) whenever it goes idle, keeps
// its position and size in a settings file of its own, and runs modally
// through a loop of its own that keeps the framework's idle processing alive.
// It paints a background bitmap, a size grip and control colours, keeps a
// minimum tracking size and asks the application for context help.
#ifndef FRAMEWORK_DIALOGS_DIALOG_H
#define FRAMEWORK_DIALOGS_DIALOG_H

#include "foundation/core/TArray.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"
#include "framework/controls/TControl.h"
#include "framework/controls/TStatic.h"
#include "framework/dialogs/DialogItem.h"
#include "framework/dialogs/TDialog.h"
#include "framework/window/CenterWindow.h"
#include "framework/window/TCommandEnabler.h"

#include <cstdint>

class ComboBox;
class IdleEnabler;
class PassiveCheckBox;
class TBitmap;
class TBrush;
class TButton;
class TCheckBox;
class TComboBox;
class TComboBoxData;
class TConfig;
class TControl;
class TDib;
class TEdit;
class TGlyphButton;
class TGroupBox;
class TGroupBoxEx;
class TIconControl;
class TListBox;
class TPalette;
class TSpeedMenu;
class TStatic;
class TStaticText;

// The control-rule message: lParam the TCommandEnabler.
constexpr UINT WM_CONTROL_ENABLE = 0x7EF1;
// The framework's drop-down arrow bitmap and the menu button's icon in the
// common resource module.
constexpr int kMenuArrowBitmap = 22209;
constexpr int kMenuButtonIcon = 16012;
// Controls with these ids take no part in the transfer of values.
constexpr int kFirstNonTransferId = 900;
constexpr int kLastNonTransferId = 999;

// A rule for one control id, or for every id of a range; the member takes a
// TCommandEnabler&.
#define EV_CONTROL_RULE(id, member) UVELLE_ENTRY(WM_CONTROL_ENABLE, id, 0, v_POINTER, member)
#define EV_CONTROL_RULE_RANGE(first, last, member)                                                 \
  UVELLE_ENTRY(WM_CONTROL_ENABLE, first, last, v_POINTER, member)

// The enabler that control rules receive: the id is the control's, the
// receiver the dialog's window.
class UVELLE_API ControlEnabler : public TCommandEnabler {
public:
  ControlEnabler(TWindow& control, HWND dialog);
  void Enable(bool enable = true) override;
  // Changes nothing when the text is the control's already.
  void SetText(char const* text) override;
  void SetCheck(bool check) override;
  TWindow& GetControl() const { return Control; }

private:
  TWindow& Control;
};

// One button that pops up a menu.
struct TButtonMenu {
  std::int32_t ControlId;
  std::int32_t MenuId;
  std::int32_t MenuFlags;
};

// The control id of a property sheet's tab strip (propsheets/PropertyTab.h):
// help on it is help on the page the sheet shows.
constexpr int kPropertyTabId = 29000;

class UVELLE_API Dialog : public TDialog {
public:
  Dialog(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~Dialog() override;

  // --- Running -----------------------------------------------------------
  // Modeless, for a dialog that may be open already: shown, restored, brought
  // to the top and placed, or made (hidden when asked) at the placement.
  Dialog* ShowOrCreate(TWindowPlacement const* placement, bool bringToTop, bool hidden);
  static Dialog* FindWithId(TWindow* parent, int id);
  bool IsModalDialog() const { return RunningOwnModalLoop || IsModal(); }
  void SetIcon(HINSTANCE instance, int iconId);
  void SetGrip(bool grip);
  bool HasGrip() const { return Grip; }
  TRect GetGripRect() const { return GripRect; }
  void SetPosition(CenterMode mode, TPoint const* point = nullptr);
  void CenterInWindow(TWindow* window);
  void CenterInPropertyPage(bool horizontally, bool vertically);
  bool IsCenteredInPropertyPageH() const { return CenterPageH; }
  bool IsCenteredInPropertyPageV() const { return CenterPageV; }
  bool WasCenteredAtStart() const { return CenteredAtStart; }
  void UseContextHelp(bool use) { ContextHelp = use; }
  void UseIdleEnabler(bool use) { UseIdle = use; }
  void InitOriginalSize();
  TSize GetOriginalSize(bool client) override;
  void ResetGripRect();
  void SetBackgroundBitmap(int id, bool stretch = false);
  void SetParseSizingTags(bool parse) { ParseTags = parse; }

  // The windows a running dialog disabled, re-enabled when it ends.
  static void DisableTopWindows(TDialog const* dialog);
  static void EnableTopWindows(TDialog const* dialog);

  // --- Items and transfer ------------------------------------------------
  DialogItem& FindItem(unsigned id);
  bool ExistItem(unsigned id) const;
  void TransferData(TTransferDirection direction) override;
  void TransferChildData(int id, TTransferDirection direction);
  bool IsChecked(int id, bool now = false);
  void SetCheck(int id, unsigned state, bool now = false);
  TString<char> GetText(int id, bool now = false);
  void SetText(int id, char const* text, bool now);
  void SetText(int id, TString<char> const& text, bool now);
  void ClearText(int id, bool now = false);
  // The control's window text at once, only when it differs; the item is
  // not touched.
  void SetText(int id, char const* text);
  void SetText(int id, TString<char> const& text);
  // The same for any control window, also outside a dialog.
  static void ReplaceControlText(HWND control, char const* text);
  int GetTextLength(int id);
  void SetControlText(int id, char const* text);
  TString<char> GetControlText(int id);
  // Every "%s" of the control's text becomes the text.
  void ComplementControlText(int id, char const* text);
  void SmartReplaceTextInEditControl(int id, char const* text, bool replaceAll);
  unsigned GetRadioChecked(unsigned first, unsigned last, bool now = false);
  // One value per button follows current; answers the last id.
  int CreateRadioGroup(int first, int count, int current, ...);
  void ResetRadioGroup(int first, int value);
  int QueryRadioGroup(int first);
  int QueryRadioGroup(int first, bool useDefault, int defaultValue);
  TComboBoxData* InitCombo(int id, int count, TComboBox** box = nullptr);
  TComboBoxData* ResetCombo(int id, int count);
  // Pairs of (text, value) follow current; null when the list existed.
  TComboBox* CreateCombo(int id, int count, long current, ...);
  // Pairs of (text or string id, value) follow current.
  ComboBox* CreateComboBox(int id, int count, bool stringIds, long current, ...);
  long GetComboValue(int id, bool now = false);
  TDoubleList& GetItems() { return Items; }

  // --- Controls ----------------------------------------------------------
  TCheckBox* CreateCheckBox(int id, bool checked);
  PassiveCheckBox* CreatePassiveCheckBox(int id, bool checked);
  TButton* CreateButton(int id);
  TButton* CreateIconButton(int id, int iconId, bool autoRepeat);
  TGlyphButton* CreateBitmapButton(int id, int bitmapId);
  TEdit* CreateEditControl(int id, char const* text, unsigned textLimit = 0);
  TEdit* CreateEditControl(int id, TString<char> const& text, unsigned textLimit = 0);
  // A null text makes a static text and stores nothing.
  TStatic* CreateStaticControl(int id, char const* text);
  TStatic* CreateStaticControl(int id, TString<char> const& text);
  TStaticText* CreateStaticText(int id);
  TGroupBox* CreateGroupBox(int id);
  TGroupBoxEx* CreateGroupBoxEx(int id, int value, bool checked);
  TListBox* CreateListBox(int id);
  ComboBox* CreateComboBox(int id);
  TIconControl* CreateIconControl(int id, int iconId, bool centred, TModule* module = nullptr);
  void ResetIconControl(int id, int iconId, TModule* module = nullptr);
  TButton* CreateMenuButton(int id, int menuId, long menuFlags, int bitmapId);

  TControl* GetControl(int id);
  void Enable(int id, bool enable);
  void EnableControl(int id, bool enable);
  void ShowControl(int id, bool show);
  void SetFocusedControl(int id);
  int GetIdFocusedControl() const { return FocusId; }
  void InvalidateChildRect(int id);
  bool GetPositionInDialog(int id, TRect& rect);
  bool GetPositionInDialog(int id, TPoint& point);
  void SetPositionInDialog(int id, TRect const& rect, bool redraw);
  void SetPositionInDialog(int id, TPoint const& position, bool redraw);
  void MovePositionBy(int id, int dx, int dy, bool redraw);
  void Attach(TWindow* control, TWindow* old);
  void SetBoldFontForControl(int id);
  void SetItalicFontForControl(int id);
  void SetBoldItalicFontForControl(int id);
  void SetFixedWidthFontForControl(int id);
  // fontFlags: 1 bold, 2 italic, 3 both, 0 the font unchanged.
  void SetStyle(int id, long fontFlags, long textColor, long backColor);
  void ExecuteRules();
  void LoadConfig();
  void SaveConfig();

  // --- Virtual operations of its own --------------------------------------
  virtual void OnPreMenu(TSpeedMenu&) {}
  virtual void OnMenuSelect(TSpeedMenu& menu, int command);
  virtual void EvControlEnable(TCommandEnabler& enabler);
  virtual void EvPaint();
  // The page a dialog of pages shows (a property sheet), which takes help
  // on the sheet's tab strip; none for a plain dialog.
  virtual TWindow* GetShownPage() const { return nullptr; }

  // --- Replaced operations ------------------------------------------------
  bool EvInitDialog(HWND focus) override;
  void Destroy(int retVal = 0) override;
  int DoExecute() override;
  void CloseWindow(int retVal = 0) override;
  void OnIdle() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // --- Handlers -------------------------------------------------------------
  void EvGetMinMaxInfo(MINMAXINFO& info);
  unsigned EvNCHitTest(TPoint& point);
  void EvSize(unsigned sizeType, TSize& size);
  void EvActivate(unsigned active, bool minimized, HWND other);
  void CmHelp();
  void EvNCLButtonDblClk(unsigned hitTest, TPoint& point);
  HBRUSH EvCtlColor(HDC dc, HWND control, unsigned ctlType);
  bool EvMouseWheel(unsigned modKeys, int delta, TPoint& point);
  bool EvEraseBkgnd(HDC dc);
  bool EvQueryNewPalette();
  void EvPaletteChanged(HWND changer);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

  // Fields that derived dialogs set before the window exists.
  int BackgroundBitmapId;
  bool StretchBackground;

private:
  enum EFontKind { BoldFont = 0, ItalicFont = 1, BoldItalicFont = 2, FixedFont = 3 };
  HFONT CachedFont(EFontKind kind);
  void SetFontForControl(int id, EFontKind kind);
  void DeleteFonts();
  void RunMenuButton(int id);
  LRESULT OnHelp(HELPINFO& info);
  void OnContextMenu(HWND control, LPARAM position);
  void PrepareIconButtons();
  void AttachNewControls();
  HWND TemplateControl(int id, HWND own) const;
  void ApplyFirstPlacement();
  void LoadBackground();
  void DeleteBackground();
  void EndOwnModalLoop(int retVal);
  int WalkRadioGroup(int first, bool useDefault, int defaultValue);

  bool CenterPageH;
  bool CenterPageV;
  TDib* BackgroundDib;
  TPalette* BackgroundPalette;
  TBitmap* BackgroundBitmap;
  TBrush* HollowBrush;
  TBrush* FaceBrush;
  HFONT Fonts[4];
  CenterMode Centering;
  TPoint CentrePoint;
  bool CenteredAtStart;
  bool UseIdle;
  bool Grip;
  TRect GripRect;
  TSize InitialClientSize;
  TSize InitialWindowSize;
  HICON Icon;
  bool ParseTags;
  bool ContextHelp;
  TArray<TButtonMenu>* MenuButtons;
  int FocusId;
  TDoubleList Items;
  bool RunningOwnModalLoop;
  // The number of the application's loop that runs this dialog (0 before it
  // starts), and the result of a dialog that ended before it started.
  int OwnLoopDepth = 0;
  int EndedBeforeLoop = IDCANCEL;
  IdleEnabler* Idle;

  DECLARE_RESPONSE_TABLE(Dialog);
};

// The UI thread's count of dialogs inside their own modal loop.
UVELLE_API int GetNumModalDialogs();
// A modal dialog runs, the focus is in an edit, or (on the main thread) the
// active window is a modal dialog frame.
UVELLE_API bool ExistActiveModalDialog();

#endif
