// The box through which the user manages the presets of one preset object
// inside a dialog: it shows the preset's title, and a left click opens the
// preset commands (save, save as, open the preset folder, and optionally five
// temporary slots) followed by the tree of the kind's preset files; choosing a
// file loads it. The owner sets the shown title; the box marks the dialog as
// changed by the user after every save and load it runs.
#ifndef PROGRAM_SHELL_TPRESETBOX_H
#define PROGRAM_SHELL_TPRESETBOX_H

#include "foundation/core/TFlexList.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "framework/controls/TComboBoxEx.h"

#include <memory>

class TPresetObject;
class TSpeedMenu;
class TWindow;

class TPresetBox : public TComboForMenu {
public:
  // The popup: menu 148 of the language's resource library.
  enum : int {
    kMenuId = 148,
    kCmSave = 1966,
    kCmSaveAs = 1967,
    kCmOpenFolder = 1968,
    kCmStoreFirst = 1974,
    kCmRecallFirst = 1979,
    kCmAssignFirst = 2064,
    kCmFirstFile = 10000,
  };
  // Submenus of menu 148 before any is removed.
  enum : int { kAssignSubMenu = 0, kStoreSubMenu = 1, kRecallSubMenu = 2 };

  // slotTitles: five titles the assignment commands fill, or null (no
  // assignment submenu); tempSlots offers storing into and recalling from
  // the five temporary files.
  TPresetBox(TWindow* parent, int resourceId, TPresetObject* preset, TString<char>* slotTitles,
             bool tempSlots);
  TPresetBox(TWindow* parent, int id, int x, int y, int width, int height, TPresetObject* preset,
             TString<char>* slotTitles, bool tempSlots);
  ~TPresetBox() override;

  void OnComboClick() override;

  // The popup as the click shows it, and the preset files its ids from
  // kCmFirstFile stand for (relative to the preset folder).
  std::unique_ptr<TSpeedMenu> BuildMenu(TRect const* place, TFlexList<TFileName>& files);
  // Carries out a command of the popup; any other id does nothing.
  void Execute(int id, TFlexList<TFileName> const& files);

  // How the preset folder is shown; the system's explorer unless replaced.
  using TExploreFunction = bool (*)(unsigned short const* folder);
  static TExploreFunction SetExploreFunction(TExploreFunction function);
  // Shows the folder the way the boxes do.
  static bool Explore(unsigned short const* folder);

  TPresetObject* Preset;
  // Offered by the next save-as chooser; follows each accepted one.
  TFileName LastSaveFolder;
  TString<char>* SlotTitles;
  bool TempSlots;

private:
  void SaveAs();
  // The dialog that holds the box: it updates its controls after a load and
  // is marked as changed by the user.
  void AfterLoad(bool loaded);
};

// Allocates a box bound to the dialog's control of that id.
TPresetBox* CreatePresetBox(TWindow* parent, int id, TPresetObject* preset,
                            TString<char>* slotTitles, bool tempSlots);

// Runs the save dialog in lastFolder (root when empty) for a file of the
// extension; answers the chosen file when it lies in root or below it, and
// then keeps its folder in lastFolder. Outside root the user is told and the
// answer is empty, as it is when the dialog is cancelled.
TFileName AskPresetSaveFileName(TWindow* owner, char const* extension, TFileName const& root,
                                TFileName& lastFolder);

#endif
