/*
 * Wraps three third-party control kits as framework controls. Each class passes its constructor
 * arguments on to TControl and names the kit's window class in GetClassName(), so that creation
 * yields a kit window. The tab control adds icon access by message and sorts draw requests between
 * itself and the kit.
 */
#include "framework/controls/TSftKits.h"

#include "framework/window/ControlKits.h"
#include "kits/tabrix/SftTabs.h"

TSftBox::TSftBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {}

TSftBox::TSftBox(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {}

TSftBox::~TSftBox() = default;

char const* TSftBox::GetClassName() {
  return kComboKitClass;
}

DEFINE_RESPONSE_TABLE1(TSftTabs, TControl)
EV_MESSAGE(WM_DRAWITEM, EvDrawItem, v_U_POINTER), END_RESPONSE_TABLE;

TSftTabs::TSftTabs(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {}

TSftTabs::TSftTabs(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {}

TSftTabs::~TSftTabs() = default;

char const* TSftTabs::GetClassName() {
  return kTabKitClass;
}

// The kit answers with a number, and any nonzero answer counts as success.
bool TSftTabs::SetTabIcon(int index, HICON icon) {
  return SendMessage(SFTTABSM_SETTABICON, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(icon)) != 0;
}

HICON TSftTabs::GetTabIcon(int index) {
  return reinterpret_cast<HICON>(SendMessage(SFTTABSM_GETTABICON, static_cast<WPARAM>(index), 0));
}

// A request with a null hwndItem counts as the control's own. Only a different, non-null window
// sends it to the default processing, and TControl then never sees it.
void TSftTabs::EvDrawItem(unsigned ctrlId, DRAWITEMSTRUCT& item) {
  if (item.hwndItem != nullptr && item.hwndItem != GetHandle()) {
    DefaultProcessing();
    return;
  }
  TControl::EvDrawItem(ctrlId, item);
}

TSftTree::TSftTree(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {}

TSftTree::TSftTree(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {}

TSftTree::~TSftTree() = default;

char const* TSftTree::GetClassName() {
  return kTreeKitClass;
}
