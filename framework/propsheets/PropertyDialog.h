// Property dialogs: a dialog whose upper part is a tab strip showing one of
// its pages at a time, each page a dialog of its own template, and whose own
// controls (OK, Cancel, Help and others) form a row below. The dialog sizes
// itself around the largest page, centres its control row, routes commands
// to the current page first and closes with OK only when every page agrees
// and has saved. One keyboard hook for all strips moves the focus between
// strip, page and dialog with Tab and switches pages with Ctrl+PageUp and
// Ctrl+PageDown.
#ifndef FRAMEWORK_PROPSHEETS_PROPERTYDIALOG_H
#define FRAMEWORK_PROPSHEETS_PROPERTYDIALOG_H

#include "framework/dialogs/Dialog.h"
#include "framework/propsheets/PropertyTab.h"

class PropertyPage;

class UVELLE_API PropertyDialog : public Dialog {
public:
  // The strip takes the dialog's resource id as its bitmap id and draws no
  // images.
  PropertyDialog(TWindow* parent, int resourceId, Tab::Style style, TModule* module = nullptr);
  // Tabs with small images from the bitmap.
  PropertyDialog(TWindow* parent, int resourceId, Tab::Style style, int bitmapId, bool drawImages,
                 TModule* module = nullptr);
  ~PropertyDialog() override;

  // Pages are added before the dialog is created; the dialog owns them.
  virtual bool Add(int textId, PropertyPage* page, int imageIndex = -1);
  virtual bool Add(char const* text, PropertyPage* page, int imageIndex = -1);
  virtual void Delete(int) {}
  virtual void CloseAction(int code);
  virtual bool SelectTab(int index);
  virtual bool SelectNext();
  virtual bool SelectPrevious();
  virtual void AfterSelected(int, bool) {}
  virtual bool BeforeLeaving(int) { return true; }
  virtual void AdjustMargin(TRect& rect);
  virtual void LayoutControls(bool repaint, TRect* extraMargins);

  PropertyTab* GetTabControl() const { return Strip; }
  int GetEntryCount() const;
  // -1: the current page.
  PropertyPage* GetPageRef(int index) const;
  TWindow* GetShownPage() const override;
  PropertyPage* FindPage(int id, int* index = nullptr) const;
  PropertyPage* FirstPageThat(bool (*test)(PropertyPage*, void*), void* data) const;
  void ForEachPage(void (*action)(PropertyPage*, void*), void* data) const;
  LRESULT SendMsgToEachPage(UINT msg, WPARAM wParam, LPARAM lParam);

  bool EnableTab(int index, bool enable);
  bool EnableAllTab(bool enable);
  bool IsTabEnabled(int index) const;
  void SetActiveColor(TColor const& color);
  void SetFixedTabWidth(int width);
  void SetWideMarginWidth(int width);
  void SetOpenPage(int index);
  int GetCurrPage() const;
  void SetAutoCentering(bool on);
  void DeferDialogSizing(bool defer) { DeferSizing = defer; }
  void SetWidenForButtons(bool widen) { WidenForButtons = widen; }
  void SetBottomReferenceControlForCentering(int id) { BottomReference = id; }
  int GetBottomReferenceControl() const { return BottomReference; }
  Tab::Style GetStyle() const { return TabStyle; }
  void SetTab(PropertyTab* tab, bool deleteOld);
  void SetupTab();
  void MoveTabsAfterControl(HWND after, bool moveFocus);
  // Tells every live strip that the system colours changed.
  static void TabColorChange(TApplication* application);
  // The live strips of the process (tests).
  static int GetLiveTabCount();
  static bool IsKeyboardHookInstalled();

  bool SaveData() override;
  void CmOk() override;
  void CmCancel() override;
  void Destroy(int retVal = 0) override;
  int DoExecute() override;
  // Menu commands go to the current page first.
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  void EvCommandEnable(TCommandEnabler& enabler) override;
  void OnIdle() override;
  // Every page, shown or not, runs its rules and takes its data again.
  void UpdateControls() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreProcessMsg(MSG& msg) override;

  void EvSize(unsigned sizeType, TSize& size);
  void CmHelp();

protected:
  void SetupWindow() override;
  void CleanupWindow() override;
  void SizeTabWnd(TRect rect, bool initSize);

  PropertyTab* Strip;
  Tab::Style TabStyle;
  bool DeferSizing;
  bool WidenForButtons;
  int BottomReference;

private:
  void Init(Tab::Style style, int bitmapId, bool drawImages);
  void RegisterStrip();
  void UnregisterStrip();

  DECLARE_RESPONSE_TABLE(PropertyDialog);
};

class UVELLE_API PropertyPage : public Dialog {
public:
  PropertyPage(int resourceId, TModule* module = nullptr);
  PropertyPage(PropertyDialog* dialog, int resourceId, TModule* module = nullptr);

  virtual bool IsOkForGlobalOk(int) { return true; }
  virtual bool SelectTab(int index);
  virtual bool SelectNext();
  virtual bool SelectPrevious();
  virtual void OnPageTitleDoubleClick() {}
  virtual void AfterSelected() {}
  virtual bool BeforeLeaving() { return true; }
  virtual bool CanPageClose() { return true; }
  virtual void AfterCantClose() {}
  virtual void OnRightClick(unsigned, TPoint&) {}

  int ThisTab() const { return TabIndex; }
  PropertyDialog* GetPropertyDialog() const { return Owner; }
  void SetPropertyDialog(PropertyDialog* dialog, int index) {
    Owner = dialog;
    TabIndex = index;
  }
  PropertyTab* GetStrip() const;
  bool EnableTab(int index, bool enable);
  bool IsTabEnabled(int index) const;
  TString<char> GetTabText(int index) const;
  void SetTabText(int index, char const* text);
  int MessageBox(char const* text, char const* caption, unsigned flags);
  // Alt with a letter: a tab, else a control of the other dialog (for the
  // property dialog its current page, for a page its dialog), that has the
  // letter as its access key. Without a character, the first key held down
  // gives it.
  bool CheckHotKey(TDialog* dialog, int character = 0);

  bool SaveData() override;
  void CmOk() override;
  void CmCancel() override;
  bool PreProcessMsg(MSG& msg) override;

protected:
  void CleanupWindow() override;

private:
  int TabIndex;
  PropertyDialog* Owner;

  DECLARE_RESPONSE_TABLE(PropertyPage);
};

#endif
