// Menu objects over system menu handles: they create, load, copy, query and
// change menus and track popups. Only auto-delete menus destroy their handle.
// A window's owner-drawn menu items carry their TMenu in the item data, and
// the window hands measure and draw requests to the menu. TXMenu is the
// exception of a failed menu creation.
#ifndef FRAMEWORK_WINDOW_TMENU_H
#define FRAMEWORK_WINDOW_TMENU_H

#include <windows.h>

#include "foundation/core/Geometry.h"
#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"
#include "framework/base/TXUvelle.h"
#include "framework/graphics/TGdiBase.h"

// The system's item record, its size set and the rest zero.
struct UVELLE_API TMenuItemInfo : MENUITEMINFOA {
  explicit TMenuItemInfo(UINT mask = 0);
  // Filled by GetMenuItemInfo; text, when given, receives the item's text.
  TMenuItemInfo(HMENU menu, UINT item, bool byPosition, UINT mask, char* text = nullptr,
                UINT textSize = 0);
};

class UVELLE_API TMenu {
public:
  // A new empty menu.
  explicit TMenu(EAutoDelete autoDelete = AutoDelete);
  // A new menu holding a deep copy of another's items.
  TMenu(TMenu const& source, EAutoDelete autoDelete);
  // Wraps a handle, or a window's menu bar.
  TMenu(HMENU handle, EAutoDelete autoDelete);
  TMenu(HWND window, EAutoDelete autoDelete = NoAutoDelete);
  // Loads a menu from a template in memory or a module's resource.
  explicit TMenu(void const* menuTemplate);
  TMenu(HINSTANCE module, TResId id);
  TMenu(TMenu const&) = delete;
  // Deletes every item, then deep-copies the other's.
  TMenu& operator=(TMenu const& other);
  virtual ~TMenu();

  virtual HMENU GetHandle() const { return Handle; }
  // Measure and paint an owner-drawn item of the menu; nothing by default.
  virtual void MeasureItem(MEASUREITEMSTRUCT& item);
  virtual void DrawItem(DRAWITEMSTRUCT& item);

  operator HMENU() const { return GetHandle(); }
  bool IsOK() const { return GetHandle() != nullptr; }
  void SetAutoDelete(bool autoDelete) { ShouldDelete = autoDelete; }

  // The system's functions of the same names on the handle.
  bool AppendMenu(UINT flags, UINT_PTR id = 0, char const* text = nullptr);
  bool AppendMenu(UINT flags, UINT_PTR id, HBITMAP bitmap);
  bool InsertMenu(UINT item, UINT flags, UINT_PTR id = 0, char const* text = nullptr);
  bool InsertMenu(UINT item, UINT flags, UINT_PTR id, HBITMAP bitmap);
  bool ModifyMenu(UINT item, UINT flags, UINT_PTR id = 0, char const* text = nullptr);
  bool ModifyMenu(UINT item, UINT flags, UINT_PTR id, HBITMAP bitmap);
  UINT CheckMenuItem(UINT item, UINT check);
  bool CheckRadioItem(UINT first, UINT last, UINT check, UINT flags);
  bool DeleteMenu(UINT item, UINT flags);
  bool RemoveMenu(UINT item, UINT flags);
  UINT EnableMenuItem(UINT item, UINT enable);
  int GetMenuItemCount() const;
  UINT GetMenuState(UINT item, UINT flags) const;
  int GetMenuString(UINT item, char* text, int size, UINT flags) const;
  HMENU GetSubMenu(int position) const;
  bool GetMenuItemInfo(UINT item, bool byPosition, MENUITEMINFOA& info) const;
  bool SetMenuItemInfo(UINT item, bool byPosition, MENUITEMINFOA const& info);
  bool InsertMenuItem(UINT item, bool byPosition, MENUITEMINFOA const& info);
  UINT GetDefaultItem(bool byPosition, UINT flags) const;
  bool SetDefaultItem(UINT item, bool byPosition);
  bool SetMenuItemBitmaps(UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked);
  static TSize GetMenuCheckMarkDimensions();
  static bool GetMenuCheckMarkDimensions(TSize& size);

  // The item's id. A popup item has none: it answers its first item's id
  // minus 1, so that a frame can address whole popups by command, or 0 when
  // the popup is empty; a separator answers 0.
  int GetMenuItemID(int position) const;

  // Appends count items of source from position first (all the rest when
  // count is negative). Nothing happens when target has no handle. Popups are
  // copied whole into new menus; the source's default item stays default.
  static void DeepCopy(TMenu& target, TMenu const& source, int first = 0, int count = -1);
  // The same, inserting the items at position in their order (appending when
  // position is negative).
  static void DeepCopy(TMenu& target, int position, TMenu const& source, int first, int count);
  // All of source's items appended to the handle.
  static void DeepCopy(HMENU target, HMENU source);

protected:
  // One item of source copied to target, appended (position < 0) or inserted;
  // false when source has no such item.
  static bool CopyItem(HMENU target, HMENU source, int item, int position, bool readSeparatorText);

  HMENU Handle;
  bool ShouldDelete;
};

class UVELLE_API TPopupMenu : public TMenu {
public:
  explicit TPopupMenu(EAutoDelete autoDelete = AutoDelete);
  TPopupMenu(HMENU handle, EAutoDelete autoDelete);
  // A new popup holding a deep copy of the menu's items.
  TPopupMenu(TMenu& menu, EAutoDelete autoDelete = AutoDelete);
  ~TPopupMenu() override;

  int TrackPopupMenu(UINT flags, int x, int y, int reserved, HWND window,
                     RECT const* rect = nullptr);
  int TrackPopupMenu(UINT flags, TPoint const& point, int reserved, HWND window,
                     RECT const* rect = nullptr);
};

// A window's system menu; never destroys the handle.
class UVELLE_API TSystemMenu : public TMenu {
public:
  TSystemMenu(HWND window, bool revert = false);
};

// A failed menu creation; its text is string 32744 unless another is named.
class UVELLE_API TXMenu : public TXUvelle {
public:
  explicit TXMenu(unsigned resId = 32744);
  TXMenu* Clone() override;
  [[noreturn]] void Throw() override;
  [[noreturn]] static void Raise(unsigned resId = 32744);
};

#endif
