// The framework's context menu: a popup filled from a menu resource, item by
// item, from a table of item descriptions (germs) with a callback that sets
// each item's state and executes the chosen command, or from a list of file
// names shown as a folder tree. It tracks the popup at the cursor or beside a
// rectangle and returns the chosen command or lets the owner receive it.
#ifndef FRAMEWORK_MENUS_TSPEEDMENU_H
#define FRAMEWORK_MENUS_TSPEEDMENU_H

#include "foundation/core/Geometry.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/core/TFlexList.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/window/TCommandEnabler.h"

#include <windows.h>

#include <cstdint>

class TSpeedMenu;
class TSpeedMenuEnabler;
class TStringNode;
class TWindow;

// What the callback is asked: set up item index (with an enabler), before
// the table walk and after each item (with the menu), execute command index,
// and just before the menu is shown (with the speed menu).
enum EMenuOpcode { MenuSetUpItem = 0, MenuWalk = 1, MenuExecute = 2, MenuBeforeShow = 7 };

using TSpeedMenuCallback = bool (*)(LONG_PTR userData, int index, EMenuOpcode opcode, void* menu,
                                    TSpeedMenuEnabler* enabler, TSpeedMenu* speedMenu);

// One item description; a table ends with identifier 0.
struct TSpeedMenuGerm {
  enum : std::int32_t { End = 0, Separator = -1, SubMenu = -2 };
  std::int32_t Id;
  // Used when Text is null.
  char const* const* TextRef;
  char const* Text;
  // Not 0: the item is owner-drawn.
  std::int32_t OwnerDraw;
  // TSpeedMenu's item flags.
  std::int32_t ItemFlags;
  TSpeedMenuCallback SubCallback;
  TSpeedMenuGerm const* SubGerms;
};

// The enabler of one germ item: its operations build the item's flags and
// text before the item is appended.
class UVELLE_API TSpeedMenuEnabler : public TCommandEnabler {
public:
  TSpeedMenuEnabler(unsigned id, TSpeedMenuGerm const& germ, long* flags = nullptr);
  void Enable(bool enable = true) override;
  void SetText(char const* text) override;
  void SetCheck(bool check) override;
  void SetImage(int) override;
  void SetRadioCheck(bool check) override;
  void SetDefault() override;

  TString<char> const& GetText() const { return Text; }

private:
  long* Flags;
  TString<char> Text;
};

// Splits a long menu into columns that fit the screen: the items for which
// ShouldBreak is true get item flag 0x20.
class UVELLE_API TMenuItemBreaker {
public:
  TMenuItemBreaker(int start, int count);
  bool ShouldBreak();

private:
  int Counter;
  int PerColumn;
};

class UVELLE_API TSpeedMenu : public TListElement {
public:
  // Item flags.
  enum : long {
    ItemChecked = 0x1,
    ItemRadio = 0x2,
    ItemGrayed = 0x4,
    ItemDefault = 0x8,
    ItemHighlighted = 0x10,
    ItemNewColumn = 0x20,
  };
  // Menu flags: placement beside the rectangle and alignment, ownership.
  enum : long {
    BelowRect = 0x1,
    AtTopRight = 0x2,
    AtCentre = 0x4,
    AtLeftEdge = 0x10,
    AtRightEdge = 0x20,
    CentreAligned = 0x40,
    NotOwningHandle = 0x80,
  };
  enum EDrawMode { DrawTextItem = 0, DrawOwnerWithText = 1, DrawOwner = 2 };
  enum ECheckMark { Unchecked = 0, Checked = 1, RadioChecked = 2 };

  // A popup copy of the menu resource of the language's resource library.
  TSpeedMenu(int menuId, TWindow* owner, long flags = 0, TRect const* place = nullptr);
  // An empty popup.
  TSpeedMenu(TWindow* owner, long flags = 0, TRect const* place = nullptr);
  // An empty popup filled from the germ table.
  TSpeedMenu(TSpeedMenuCallback callback, TSpeedMenuGerm const* germs, LONG_PTR userData,
             TWindow* owner, long flags = 0, TRect const* place = nullptr);
  ~TSpeedMenu() override;
  TSpeedMenu(TSpeedMenu const&) = delete;
  TSpeedMenu& operator=(TSpeedMenu const&) = delete;

  void InitFromTable();
  void Append(int id, TString<char> const& text, long itemFlags = 0, EDrawMode mode = DrawTextItem,
              HMENU submenu = nullptr);
  void AppendSeparator();
  // The files numbered firstId, firstId + 1, ... as a tree of their folders;
  // extension, when given, is left off the names.
  void AppendFileTree(TFlexList<TFileName> const& files, int firstId,
                      unsigned short const* extension);
  void SetMenuEntries(TStringNode& tree);

  void Check(int id, ECheckMark mark);
  void Disable(int id);
  void SetDefault(int id);
  void Highlight(int id);
  void SetString(int id, char const* text);
  TString<char> GetString(int id) const;
  void Remove(int id);
  void RemovePossible(int id);
  void RemoveAt(int position);
  // Drops separators and breaks that open or close the menu or follow one
  // of their own kind.
  void TrimSeparator();

  // The n-th submenu (n < 0 counts from the end), or null.
  TSpeedMenu* GetSubMenu(int n) const;
  void DisableSubMenu(int n);
  void RemoveSubMenu(int n);
  void RemovePossibleSubMenu(int n);
  // The position of the (n+1)-th popup item from the top (n >= 0) or the
  // |n|-th from the bottom, or -1.
  int FindPopupMenu(int n) const;

  HMENU Handle() const { return Menu; }
  int GetMenuId() const { return MenuId; }
  TSpeedMenuGerm const* GetGerms() const { return Germs; }
  void BypassKeyShortcutReplacements() { BypassShortcuts = true; }
  void SetButtonId(int id) { ButtonId = id; }
  int GetButtonId() const { return ButtonId; }
  void SetCommandTargetWindow(TWindow* window) { CommandTarget = window; }
  TWindow* GetCommandTargetWindow() const { return CommandTarget; }
  virtual void DrawItem(DRAWITEMSTRUCT const& item);

  // Shows the popup and answers the chosen command, or 0. With notifyOwner
  // the owner receives the command as WM_COMMAND instead.
  int ExecutePopupMenu(bool sendInitMenu, bool notifyOwner, bool callPreTracking);
  // Builds, shows and executes a germ menu below the cursor; a chosen
  // command that the callback does not execute goes to the main window.
  static void Execute(TWindow* owner, TSpeedMenuCallback callback, TSpeedMenuGerm const* germs,
                      LONG_PTR userData);

protected:
  // Wraps a submenu's handle without owning it.
  explicit TSpeedMenu(HMENU handle);

private:
  TPoint PlacementPoint() const;

  TSpeedMenuCallback Callback;
  LONG_PTR UserData;
  HMENU Menu;
  bool OwnsHandle;
  bool BypassShortcuts;
  int MenuId;
  int ButtonId;
  TWindow* CommandTarget;
  TWindow* Owner;
  long Flags;
  TRect const* Place;
  TDoubleList SubMenus;
  TSpeedMenuGerm const* Germs;
};

// Callbacks of the calling thread: one called before a speed menu is tracked
// (with the menu and whether key shortcut texts are to stay as they are),
// and one that names the key shortcut of a command (tooltips use it).
UVELLE_API void SetPreMenuTrackingCallback(void (*callback)(HMENU menu, bool bypass));
UVELLE_API void SetKeyShortcutNameFinderCallback(bool (*finder)(int command, TString<char>* name));

#endif
