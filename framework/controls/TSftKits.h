// The windows of the three control kits as ordinary controls: the framework
// creates, addresses, enables, places and destroys them like any other, and
// derived classes drive the kit window through the kit's functions with
// GetHandle(). None of them adds data.
#ifndef FRAMEWORK_CONTROLS_TSFTKITS_H
#define FRAMEWORK_CONTROLS_TSFTKITS_H

#include "framework/controls/TControl.h"

// A window of the combo-box kit ("QzCombo").
class UVELLE_API TSftBox : public TControl {
public:
  TSftBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TSftBox(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TSftBox() override;

  char const* GetClassName() override;
};

// A window of the tab-control kit ("QzTabControl32"). A draw request for one
// of its own items is drawn by the control's owner-draw operations; one that
// names another window is the kit's business.
class UVELLE_API TSftTabs : public TControl {
public:
  TSftTabs(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TSftTabs(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TSftTabs() override;

  char const* GetClassName() override;

  // The icon drawn before a tab's text, null for none. The kit borrows it:
  // the caller destroys it once no tab shows it. False when the tab does not
  // exist.
  bool SetTabIcon(int index, HICON icon);
  HICON GetTabIcon(int index);

  void EvDrawItem(unsigned ctrlId, DRAWITEMSTRUCT& item);

  DECLARE_RESPONSE_TABLE(TSftTabs);
};

// A window of the tree-control kit ("QzFlexTree").
class UVELLE_API TSftTree : public TControl {
public:
  TSftTree(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TSftTree(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TSftTree() override;

  char const* GetClassName() override;
};

#endif
