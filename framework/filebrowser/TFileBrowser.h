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

enum ESpecialFolderItem {
  OrdinaryFolder = 0,
  ComputerFolder = 1,
  NetworkFolder = 2, // the neighbourhood, or an item below it without a path
};

class UVELLE_API TFileBrowser : public TLayoutWindow {
public:
  // Construction flags.
  enum : long {
    kBordered = 0x1,
    kAlternative = 0x2,
    kFoldersWithFiles = 0x4, // folders and files selected together; tree items dragged
    kAcceptDrops = 0x8,
    kDropOnItself = 0x10,
    kReorderFiles = 0x20,
    kNoDragImage = 0x40,
    kTreeCheckBoxes = 0x80,
    kListCheckBoxes = 0x100,
    kNoTree = 0x200,
    kNoList = 0x400,
    kFilesOnly = 0x800,
    kOpenFoldersOnly = 0x1000,
  };
  // Child ids and the first showing's private message.
  enum : int { kTreeId = 1, kListId = 2, kSplitterWidth = 6, kDefaultSplit = 40 };
  enum : UINT { kSetInitPathMessage = 0x87DE };

  // Views of the list: 0 icons, 1 details, 2 small icons, 3 list.
  TFileBrowser(TWindow* parent, int id, int initialViewStyle, long flags);
  ~TFileBrowser() override;

  // Hides a shell special folder (by its CSIDL) from the tree and the list.
  void AddToHideList(int csidl);

  // position < 0: the split percentage; else the splitter stands at that x.
  void SetLayout(int position);
  void Layout() override;

  // Navigation.
  void SetCurrentPath(TFileNameEx const& folder, bool collapse, bool focusList);
  TFileNameEx GetCurrentPath();
  bool CanGoUpOneLevel();
  void GoUpOneLevel();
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
  int GetFileViewStyle();
  void SetFileViewStyle(int style, TFileNameEx const* folder);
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
  bool PaneKey(WPARAM key, bool inTree);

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
  TFileNameEx const& GetDestFolder() const { return DestFolder; }
  TFileNameEx const& GetDestItem() const { return DestItem; }
  TFolderPane* GetFolderPane() const { return FolderPane; }
  TFolderPane* GetFolderPaneWindow() const { return FolderPane; }
  TFilePane* GetFilePaneWindow() const { return FilePane; }
  long GetFlags() const { return Flags; }
  int GetSortColumn() const { return SortColumn; }
  bool IsInverseSort() const { return InverseSort; }
  HIMAGELIST GetSmallImageList() const { return SmallImages; }
  HIMAGELIST GetLargeImageList() const { return LargeImages; }
  bool IsHidden(ITEMIDLIST const* absolute) const;
  ITEMIDLIST const* GetComputerId() const { return ComputerId; }
  ITEMIDLIST const* GetNetworkId() const { return NetworkId; }

  // Hooks.
  virtual TMouseAction* OnStartMouseActionEx(EMouseButton button, unsigned keys,
                                             TPoint const& point,
                                             TFlexList<TFileNameEx> const& items, bool inTree,
                                             bool several);
  virtual void OnUniqueSelectedFile(TFileNameEx const& file);
  virtual void OnNewSelectedFolder(TFileNameEx const& folder);
  virtual bool AcceptDropItem(TDropableItem const& item);
  virtual int GetDropCursor(TDropableItem const& item);
  virtual void OnDropSource(TDropableItem const& item);
  virtual int OnItemMenu(TFileNameEx const& folder, TFlexList<TFileNameEx> const& items,
                         EFileBrowserItemType type, bool inTree, void** context);
  virtual bool OnNewItemName(TFileNameEx const& item, TString<unsigned short>& name);
  virtual bool OnRemoveChance(TFileNameEx const& folder, TFlexList<TFileNameEx> const& items);
  virtual bool CanRename(TFileNameEx const& item);
  virtual bool OnNewFolderChance(TFileNameEx& folder, void* context);
  virtual int OnFolderViewStyle(ListView& list, TFileNameEx const* folder, int style);
  virtual bool GetColumnText(TFileNameEx const& folder, TFileNameEx const& item, int column,
                             TString<char>& text);
  virtual bool OnOpen(TFileName const& file);
  virtual int GetFolderStateIndex(TFileNameEx const& folder, ESpecialFolderItem kind,
                                  unsigned short const* displayName) const;
  virtual TString<char> GetFolderTip(TFileNameEx const& folder, ESpecialFolderItem kind) const;
  virtual void OnCheckedFilePaneItem(TFileNameEx const& item, bool on);
  virtual bool IsFilePaneItemChecked(TFileNameEx const& item) const;
  virtual void OnClickOnTreeStateImage(char const* tip);
  virtual void OnResizeFilePane(TSize const& size);
  virtual bool CanSort() const;
  virtual bool UseInverseSortOrderAsDefault(int column) const;
  virtual bool ShowFileStandardInfo() const;
  virtual bool CanDisplay(char const* path) const;
  virtual void CollectFilesInFolder(TFileNameEx const& folder, TFlexList<TFileNameEx>& items,
                                    bool foldersOnly);
  virtual TFileNameEx GetRootFolder(int* icon, int* openIcon) const;
  virtual bool GetSpecialFolderIcons(int kind, int* smallClosed, int* smallOpen, int* large);
  virtual void OnSetSelection(TFileNameEx const& folder, TFileNameEx const& item, bool selected);
  virtual void GetDefaultFolderIcons(int* smallClosed, int* smallOpen, int* large) const;
  virtual TImageList* GetTreeStateImageList();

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
  friend class TFolderPane;
  friend class TFilePane;
  friend class TFileBrowserEditContext;

  void ItemMenu(bool inTree);
  void PerformAction(int action, TFlexList<TFileNameEx> const& items, bool inTree, void* context,
                     HTREEITEM treeItem, int listItem);
  void EndRename(bool inTree, NMHDR const& header);
  bool CanDisplayTitle(unsigned short const* title) const;

  TArray<TString<unsigned short>> Patterns;
  TFolderPane* FolderPane;
  TFilePane* FilePane;
  TFileBrowserSplitter* Splitter;
  int SplitPosition;
  int SplitterX; // the dragged splitter's x, -1 when the percentage holds
  TFileNameEx InitialPath;
  TFileNameEx DestFolder;
  TFileNameEx DestItem;
  TArray<int> SmallClosedIcons;
  TArray<int> LargeIcons;
  TArray<int> SmallOpenIcons;
  HIMAGELIST LargeImages;
  HIMAGELIST SmallImages;
  TArray<ITEMIDLIST*> HideList;
  ITEMIDLIST* ComputerId;
  ITEMIDLIST* NetworkId;
  char const* ColumnSetupName;
  long Flags;
  int InitialViewStyle;
  int SortColumn;
  bool Alternative;
  bool InitialPathPosted;
  bool DragBegun;
  bool InverseSort;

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
