// An explorer window that a program places inside its own windows: a folder
// tree on the left, the current folder's files on the right and a splitter
// between them. It browses the shell namespace (desktop, drives, file-system
// folders); what depends on the program (opening, renaming, removing, new
// folders, dropping, filters, columns) is a hook with a neutral default, so
// that a browser nobody specialised is read-only.
#ifndef FRAMEWORK_FILEBROWSER_TFILEBROWSER_H
#define FRAMEWORK_FILEBROWSER_TFILEBROWSER_H

#include "foundation/core/TArray.h"
#include "foundation/core/TFlexList.h"
#include "foundation/files/TFileNameEx.h"
#include "foundation/text/TString.h"
#include "framework/filebrowser/TFilePaneOwner.h"
#include "framework/window/TLayoutWindow.h"

#include <windows.h>

#include <commctrl.h>
#include <shtypes.h>

struct IShellFolder;
class ListView;
class TDropableItem;
class TFileBrowserSplitter;
class TFilePane;
class TFolderPane;
class TImageList;
class TMouseAction;
class TTaggedInputStream;
class TTaggedOutputStream;

// What an item menu or an edit command asks the browser to do.
enum EFileBrowseAction {
  BrowseNothing = 0,
  BrowseRename = 1,
  BrowseOpen = 2,
  BrowseOpenAsDocument = 3,
  BrowseExplore = 4,
  BrowseRemove = 5,
  BrowseNewFolder = 6,
  BrowseProperties = 7,
};

// What a menu or a command acts on.
enum EFileBrowserItemType {
  BrowseNoItem = 0,
  BrowseFolderItem = 1,
  BrowseBackground = 2,
  BrowseFileItem = 3,
  BrowseSeveralItems = 4,
};

class UVELLE_API TFileBrowser : public TLayoutWindow, public TFilePaneOwner {
public:
  // Child ids and the first showing's private message.
  enum : int { kTreeId = 1, kListId = 2, kSplitterWidth = 6, kDefaultSplit = 40 };
  enum : UINT { kSetInitPathMessage = 0x87DE };

  // Views of the list: 0 icons, 1 details, 2 small icons, 3 list.
  TFileBrowser(TWindow* parent, int id, int initialViewStyle, long flags);
  ~TFileBrowser() override;

  // Hides a shell special folder (by its CSIDL) from the tree and the list.
  void AddToHideList(int csidl);

  TWindow* GetPaneParent() override { return this; }

  // position < 0: the split percentage; else the splitter stands at that x.
  void SetLayout(int position) override;
  void Layout() override;

  // Navigation.
  void SetCurrentPath(TFileNameEx const& folder, bool collapse, bool focusList);
  TFileNameEx GetCurrentPath() override;
  bool CanGoUpOneLevel();
  void GoUpOneLevel() override;
  TFileNameEx GetFocusedFolder();
  TFileNameEx GetFocusedFile();
  void SetRootName(char const* name);
  void RefreshCurrentView(bool reselect);
  void RefreshFolderTree(TFileNameEx const& folder);
  // The tree's state images again from GetFolderStateIndex.
  void ResetTreeItemStates();
  // The check box of the list item with that path again from
  // IsFilePaneItemChecked.
  void UpdateCheckStatus(TFileNameEx const& item);

  // Files.
  void AddFilePattern(unsigned short const* pattern, bool refresh);
  void RemoveFileTypes();
  bool ExistFilesInList() const;
  int GetFileViewStyle() override;
  void SetFileViewStyle(int style, TFileNameEx const* folder) override;
  void SelectAllFiles();
  void CancelUniqueSelectedFileEvent();
  // Tells OnSetSelection of every list item whether it is selected.
  void StoreFilePaneSelections();
  // Selects the list items whose paths carry the selected flag.
  void RestoreFilePaneSelections();
  void SetCanReorderFiles(bool on);
  void SetSmartFocus();
  void EditItemName(TFileNameEx const& item, bool inTree);
  void Open(TFileNameEx const& item);
  void PossiblyCreateFolder(bool inTree, void* context);
  // The keys both panes share; true when the key needs nothing more.
  bool PaneKey(WPARAM key, bool inTree) override;

  // The recent folders, shared with the file selector: a menu of them (an
  // empty path when there is none or nothing was chosen), additions, and
  // the most recent one shown.
  TFileNameEx SelectRecentPathFromMenu(TWindow* owner, long flags, TRect const* place);
  void AddCurrentPathToRecentPathList();
  void AddPathToRecentPathList(TFileName const& folder);
  void SetCurrentPathAsLruPath(bool focusList);

  // Persistence of the split and the path, in a group of the owner's stream.
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);

  int& SplitPositionAsPercent() { return SplitPosition; }
  bool IsAltBrowser() const { return Alternative; }
  char const* GetColumnSetupName() const { return ColumnSetupName; }
  bool IsHidden(ITEMIDLIST const* absolute) const override;

  // Hooks: those the panes call come from TFilePaneOwner.
  TMouseAction* OnStartMouseActionEx(EMouseButton button, unsigned keys, TPoint const& point,
                                     TFlexList<TFileNameEx> const& items, bool inTree,
                                     bool several) override;
  void OnUniqueSelectedFile(TFileNameEx const& file) override;
  void OnNewSelectedFolder(TFileNameEx const& folder) override;
  bool AcceptDropItem(TDropableItem const& item) override;
  int GetDropCursor(TDropableItem const& item) override;
  void OnDropSource(TDropableItem const& item) override;
  virtual int OnItemMenu(TFileNameEx const& folder, TFlexList<TFileNameEx> const& items,
                         EFileBrowserItemType type, bool inTree, void** context);
  virtual bool OnNewItemName(TFileNameEx const& item, TString<unsigned short>& name);
  virtual bool OnRemoveChance(TFileNameEx const& folder, TFlexList<TFileNameEx> const& items);
  virtual bool CanRename(TFileNameEx const& item);
  virtual bool OnNewFolderChance(TFileNameEx& folder, void* context);
  virtual int OnFolderViewStyle(ListView& list, TFileNameEx const* folder, int style);
  bool GetColumnText(TFileNameEx const& folder, TFileNameEx const& item, int column,
                     TString<char>& text) override;
  virtual bool OnOpen(TFileName const& file);
  int GetFolderStateIndex(TFileNameEx const& folder, ESpecialFolderItem kind,
                          unsigned short const* displayName) const override;
  TString<char> GetFolderTip(TFileNameEx const& folder, ESpecialFolderItem kind) const override;
  void OnCheckedFilePaneItem(TFileNameEx const& item, bool on) override;
  bool IsFilePaneItemChecked(TFileNameEx const& item) const override;
  void OnClickOnTreeStateImage(char const* tip) override;
  void OnResizeFilePane(TSize const& size) override;
  bool CanSort() const override;
  bool UseInverseSortOrderAsDefault(int column) const override;
  bool ShowFileStandardInfo() const override;
  bool CanDisplay(char const* path) const override;
  void CollectFilesInFolder(TFileNameEx const& folder, TFlexList<TFileNameEx>& items,
                            bool foldersOnly) override;
  TFileNameEx GetRootFolder(int* icon, int* openIcon) const override;
  virtual bool GetSpecialFolderIcons(int kind, int* smallClosed, int* smallOpen, int* large);
  virtual void OnSetSelection(TFileNameEx const& folder, TFileNameEx const& item, bool selected);
  virtual void GetDefaultFolderIcons(int* smallClosed, int* smallOpen, int* large) const;
  TImageList* GetTreeStateImageList() override;

  // Handlers.
  void EvSize(unsigned sizeType, TSize& size);
  void EvSetInitPath(WPARAM, LPARAM);
  LRESULT EvTreeNotify(LPARAM header);
  LRESULT EvListNotify(LPARAM header);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;
  void OnFirstTimeSized() override;

private:
  friend class TFileBrowserEditContext;

  void ItemMenu(bool inTree);
  void PerformAction(int action, TFlexList<TFileNameEx> const& items, bool inTree, void* context,
                     HTREEITEM treeItem, int listItem);
  void EndRename(bool inTree, NMHDR const& header);
  bool CanDisplayTitle(unsigned short const* title) const;

  TArray<TString<unsigned short>> Patterns;
  TFileBrowserSplitter* Splitter;
  int SplitPosition;
  int SplitterX; // the dragged splitter's x, -1 when the percentage holds
  TFileNameEx InitialPath;
  TArray<ITEMIDLIST*> HideList;
  char const* ColumnSetupName;
  int InitialViewStyle;
  bool Alternative;
  bool InitialPathPosted;

  DECLARE_RESPONSE_TABLE(TFileBrowser);
};

// What an edit command of the program acts on: noted from the pane that has
// the focus when the context is made.
class UVELLE_API TFileBrowserEditContext {
public:
  explicit TFileBrowserEditContext(TFileBrowser& browser);
  TFileBrowserEditContext(TFileBrowserEditContext const& other);
  virtual ~TFileBrowserEditContext();

  void Execute(int command);
  // The program's answer to a command, an EFileBrowseAction.
  virtual int OnExecute(int command, TFileNameEx const& folder, TFlexList<TFileNameEx> const& items,
                        EFileBrowserItemType type, bool inTree, void** context);

  TFileBrowser& Browser;
  TFileNameEx CurrentFolder;
  TFlexList<TFileNameEx> Items;
  EFileBrowserItemType Type;
  int FocusedPane; // -1 neither, 0 the list, 1 the tree
};

// An entry of an owner's own item list.
class UVELLE_API TFileBrowserItem : public TListElement {
public:
  TFileBrowserItem(TString<unsigned short> const& name, bool a, bool b, bool c);
  TFileBrowserItem(unsigned short const* name, bool a, bool b, bool c);
  TFileBrowserItem(TFileBrowserItem const& other);
  TFileBrowserItem& operator=(TFileBrowserItem const& other);
  ~TFileBrowserItem() override;

  TString<unsigned short> Name;
  bool A;
  bool B;
  bool C;
};

// Shows the shell's properties of the items: through the folder's context
// menu of the ids, else by the first item's path.
UVELLE_API void ShowProperties(HWND owner, TFlexList<TFileNameEx> const& items,
                               IShellFolder* folder, int count, ITEMIDLIST const** ids);

#endif
