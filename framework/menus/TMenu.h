// Menu objects over system menu handles. A window's owner-drawn menu items
// carry their TMenu in the item data, and the window hands the draw request to
// the menu's DrawItem. A popup menu owns a new empty handle to which items are
// appended with the system's AppendMenu.
#ifndef FRAMEWORK_MENUS_TMENU_H
#define FRAMEWORK_MENUS_TMENU_H

#include <windows.h>

#include "framework/UvelleApi.h"
#include "framework/graphics/TGdiBase.h"

class UVELLE_API TMenu {
public:
  // The window's current menu.
  TMenu(HWND window, EAutoDelete autoDelete = NoAutoDelete);
  // A new empty menu.
  explicit TMenu(EAutoDelete autoDelete = AutoDelete);
  // A deep copy of another menu's items, popups included.
  TMenu(TMenu const& source, EAutoDelete autoDelete);
  TMenu(TMenu const&) = delete;
  TMenu& operator=(TMenu const&) = delete;
  virtual ~TMenu();

  HMENU GetHandle() const { return Handle; }
  operator HMENU() const { return Handle; }
  // The item's id; -1 for a popup entry.
  int GetMenuItemID(int position) const;

  // Copies the source's items into target: appended when position is
  // negative, else inserted from that position on. Popups are copied whole.
  static void DeepCopy(HMENU target, HMENU source, int position = -1);
  // One item of source, copied likewise; false when there is no such item.
  static bool CopyItem(HMENU target, HMENU source, int item, int position = -1);

  // Paints an owner-drawn item of the menu; nothing by default.
  virtual void DrawItem(DRAWITEMSTRUCT& item);

  // An object over an existing menu handle.
  TMenu(HMENU handle, EAutoDelete autoDelete);

protected:
  HMENU Handle;
  bool ShouldDelete;
};

class UVELLE_API TPopupMenu : public TMenu {
public:
  explicit TPopupMenu(EAutoDelete autoDelete = AutoDelete);
  ~TPopupMenu() override;
};

#endif
