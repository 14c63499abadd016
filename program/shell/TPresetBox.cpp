/*
 * Turns a click on the box into a popup of preset commands and carries out the chosen one on the
 * preset object. BuildMenu scans the preset folder and fills a sorted file list along with the
 * menu, and Execute needs that same list to turn a file id back into a name. Loading and saving
 * themselves are left to the preset object, which also reports their failures. The save chooser at
 * the end is a free function that keeps the chosen file inside a given root folder.
 */
#include "program/shell/TPresetBox.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/files/TFolderScanner.h"
#include "foundation/system/TFileSelector.h"
#include "foundation/system/TModule.h"
#include "foundation/system/TSystem.h"
#include "foundation/text/StringUtilities.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/docview/TDocManager.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/TPresetObject.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

// Placed below the box, its right edge on the box's.
constexpr long kPopupFlags = TSpeedMenu::BelowRect | TSpeedMenu::AtRightEdge;

// One function for all boxes, so replacing it through SetExploreFunction changes every box at
// once.
TPresetBox::TExploreFunction g_explore = &TSystem::Explore;

using WString = TString<unsigned short>;

// The name below folder without the folder and its backslash; false for a
// name elsewhere.
bool RelativeTo(TFileName const& folder, TFileName const& name, WString* relative) {
  // The folder must come without a trailing backslash, because the character right after it is
  // tested for one. With "C:\P" and "C:\P\a.fpr" the lengths are 4 and 10, full[4] is the
  // backslash and the last 10 - 4 - 1 = 5 characters give "a.fpr". The backslash test also keeps
  // "C:\P2\a.fpr" from passing as a file of "C:\P".
  WString const& base = folder.GetName();
  WString const& full = name.GetName();
  unsigned long const length = base.GetLength();
  if (full.GetLength() <= length + 1 || full[length] != '\\' ||
      !AreEqual(full.GetLeft(length).c_str(), base.c_str(), false)) {
    return false;
  }
  *relative = full.GetRight(full.GetLength() - length - 1);
  return true;
}

} // namespace

// The preset is read at once for its folder, so it must not be null. The box keeps plain pointers
// to the preset and the slot titles and deletes neither, so both must outlive it.
TPresetBox::TPresetBox(TWindow* parent, int resourceId, TPresetObject* preset,
                       TString<char>* slotTitles, bool tempSlots)
    : TComboForMenu(parent, resourceId), Preset(preset), LastSaveFolder(preset->PresetFolder),
      SlotTitles(slotTitles), TempSlots(tempSlots) {}

TPresetBox::TPresetBox(TWindow* parent, int id, int x, int y, int width, int height,
                       TPresetObject* preset, TString<char>* slotTitles, bool tempSlots)
    : TComboForMenu(parent, id, x, y, width, height), Preset(preset),
      LastSaveFolder(preset->PresetFolder), SlotTitles(slotTitles), TempSlots(tempSlots) {}

TPresetBox::~TPresetBox() = default;

TPresetBox::TExploreFunction TPresetBox::SetExploreFunction(TExploreFunction function) {
  // The function in use before is handed back so that a caller can restore it later; null selects
  // the system's explorer again.
  TExploreFunction const previous = g_explore;
  g_explore = function ? function : &TSystem::Explore;
  return previous;
}

bool TPresetBox::Explore(unsigned short const* folder) {
  return g_explore(folder);
}

std::unique_ptr<TSpeedMenu> TPresetBox::BuildMenu(TRect const* place, TFlexList<TFileName>& files) {
  auto menu = std::make_unique<TSpeedMenu>(kMenuId, this, kPopupFlags, place);
  if (!TempSlots) {
    // The submenus go from the highest index down, since removing a lower one first would shift
    // the others. The assignment submenu at index 0 keeps its place and can still be removed
    // afterwards.
    menu->RemoveSubMenu(kRecallSubMenu);
    menu->RemoveSubMenu(kStoreSubMenu);
    // The separator that sets the slots apart from the file list.
    menu->RemoveAt(4);
  }
  if (!SlotTitles) {
    menu->RemoveSubMenu(kAssignSubMenu);
  }

  TFlexList<TFileName> found;
  {
    TFolderScanner scanner(Preset->PresetFolder, nullptr, true, true);
    scanner.AddFileType(WString(reinterpret_cast<unsigned short const*>(u"*.")) +
                        Preset->Extension);
    scanner.SetFileNameList(found);
    scanner.Run();
  }

  if (TempSlots) {
    for (int slot = 0; slot < TPresetObject::kTempSlots; ++slot) {
      // Only recalling needs an existing file; storing stays enabled because it creates one.
      if (!TFile::Exist(Preset->GetTempFileName(slot), TFile::T_File)) {
        menu->Disable(kCmRecallFirst + slot);
      }
    }
  }

  // Sorted by name, so that the list reads the same whatever order the file
  // system hands the names out in.
  TFileName const last = Preset->GetLastFileName();
  std::vector<WString> names;
  for (TFileName* file = found.GetFirst(); file; file = found.GetNext(file)) {
    WString relative;
    // The last-used file lies in the same folder with the same extension, so it has to be left out
    // by name.
    if (AreEqual(file->GetName().c_str(), last.GetName().c_str(), false) ||
        !RelativeTo(Preset->PresetFolder, *file, &relative)) {
      continue;
    }
    names.push_back(relative);
  }
  std::sort(names.begin(), names.end(), [](WString const& a, WString const& b) {
    // The comparison ignores case, so "a4" and "B5" sort by letter and not by character code.
    return _wcsicmp(reinterpret_cast<wchar_t const*>(a.c_str()),
                    reinterpret_cast<wchar_t const*>(b.c_str())) < 0;
  });
  // The list is refilled in the order of the sorted names, because a menu id is the position in it
  // plus kCmFirstFile: id 10002 stands for the third file.
  files.DeleteAll();
  for (WString const& name : names) {
    files.Append(new TFileName(name));
  }
  if (files.GetFirst()) {
    menu->AppendSeparator();
    WString const ending =
        WString(reinterpret_cast<unsigned short const*>(u".")) + Preset->Extension;
    menu->AppendFileTree(files, kCmFirstFile, ending.c_str());
  }
  menu->TrimSeparator();
  if (Preset->CurrentFile.IsEmpty()) {
    menu->Disable(kCmSave);
  }
  return menu;
}

void TPresetBox::OnComboClick() {
  TRect const place = GetWindowRect();
  // The list has to live until Execute returns, as the chosen id is only an index into it.
  TFlexList<TFileName> files;
  std::unique_ptr<TSpeedMenu> const menu = BuildMenu(&place, files);
  int const id = menu->ExecutePopupMenu(false, false, false);
  Execute(id, files);
}

void TPresetBox::SaveAs() {
  TString<char> const extension(Preset->Extension.c_str());
  TFileName const name =
      AskPresetSaveFileName(GetParentO(), extension.c_str(), Preset->PresetFolder, LastSaveFolder);
  // An empty name means that the chooser was cancelled, refused the folder or failed; the user has
  // already been told where that was needed.
  if (!name.IsEmpty()) {
    Preset->Save(name, false, true);
  }
}

// The user event is sent after a failed load too, since a damaged file may have replaced part of
// the data. The controls are updated only after a complete load.
void TPresetBox::AfterLoad(bool loaded) {
  TWindow* const dialog = GetParentFrameWindow(this);
  if (loaded && dialog) {
    dialog->UpdateControls();
  }
  NotifyUserEvent();
}

void TPresetBox::Execute(int id, TFlexList<TFileName> const& files) {
  if (id == kCmSave || id == kCmSaveAs) {
    // A plain save without a current file has no target and becomes a save-as.
    if (id == kCmSaveAs || Preset->CurrentFile.IsEmpty()) {
      SaveAs();
    } else {
      Preset->Save(Preset->CurrentFile, false, true);
    }
    // The copy that IsModified compares with belongs to the file before this save.
    Preset->DiscardFileCopy();
    NotifyUserEvent();
  } else if (id == kCmOpenFolder) {
    // The folder may not exist before the first save, so it is ensured before it is shown.
    TFile::EnsurePath(Preset->PresetFolder, false);
    g_explore(Preset->PresetFolder.GetName().c_str());
  } else if (id >= kCmStoreFirst && id < kCmStoreFirst + TPresetObject::kTempSlots) {
    // The slot is the distance from the first id: 1976 - 1974 stores into slot 2. Hidden and
    // unrecorded, the save leaves the current file and the title as they are.
    Preset->Save(Preset->GetTempFileName(id - kCmStoreFirst), true, false);
  } else if (id >= kCmAssignFirst && id < kCmAssignFirst + TPresetObject::kTempSlots) {
    if (!SlotTitles) {
      return;
    }
    if (Preset->CurrentFile.IsEmpty()) {
      StopMessage(ProgramText(kTextPresetNoFileForSlot));
    } else {
      SlotTitles[id - kCmAssignFirst] = Preset->Title;
    }
  } else if (id >= kCmRecallFirst && id < kCmRecallFirst + TPresetObject::kTempSlots) {
    // Unrecorded, so the recalled data appear under the title of the current file.
    AfterLoad(Preset->Load(Preset->GetTempFileName(id - kCmRecallFirst), false));
  } else if (id >= kCmFirstFile) {
    TFileName const* const file = files.Element(id - kCmFirstFile);
    if (!file) {
      return;
    }
    // The list holds names relative to the preset folder, such as "sub\a.fpr", while Load needs
    // the full path.
    TFileName full(Preset->PresetFolder);
    full.Append(file->GetName().c_str());
    AfterLoad(Preset->Load(full, true));
  }
}

TPresetBox* CreatePresetBox(TWindow* parent, int id, TPresetObject* preset,
                            TString<char>* slotTitles, bool tempSlots) {
  return new TPresetBox(parent, id, preset, slotTitles, tempSlots);
}

TFileName AskPresetSaveFileName(TWindow* owner, char const* extension, TFileName const& root,
                                TFileName& lastFolder) {
  // The caller's folder is set to root here even if the dialog is then cancelled.
  if (lastFolder.IsEmpty()) {
    lastFolder = root;
  }
  TFileSelector selector;
  selector.m_kind = TFileSelector::kSaveDialog;
  selector.m_owner = owner ? owner->GetHandle() : nullptr;
  if (TModule* const language = GetLocalizedRsc()) {
    selector.m_templateModule = language->GetHandle();
  }
  TString<char> filter;
  filter.Format(ProgramText(kTextPresetFilter), extension, extension);
  selector.m_filters.AddSmart(filter.c_str());
  selector.m_defaultExtension = extension;
  // The dialog is to start in this folder, so it is ensured first.
  TFile::EnsurePath(lastFolder, false);
  selector.m_initialFolder = lastFolder;
  if (!selector.Select() || !selector.m_selectedFiles.GetFirst()) {
    return TFileName();
  }
  TFileName chosen;
  try {
    TFileName const file = *selector.m_selectedFiles.GetFirst();
    TFileName folder = file.GetPath();
    folder.RemovePathSeparator(4);
    // Compared as a folder, so files in subfolders of root are accepted as well.
    if (!folder.IsEqualOrSubFolderTo(root)) {
      TString<char> text;
      text.Format(ProgramText(kTextPresetOutsideFolder),
                  TString<char>(root.GetName().c_str()).c_str());
      StopMessage(text.c_str());
      return TFileName();
    }
    // Reached only by an accepted file; a refused choice leaves the next dialog where this one
    // started.
    lastFolder = folder;
    chosen = file;
  } catch (AException const& failure) {
    ReportFailure(failure, TReportTime::kAfterCurrentMessage);
    chosen = TFileName();
  }
  return chosen;
}
