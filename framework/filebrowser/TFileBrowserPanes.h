// The file browser's two panes, its splitter and the record each shell item
// of the panes carries.
#ifndef FRAMEWORK_FILEBROWSER_TFILEBROWSERPANES_H
#define FRAMEWORK_FILEBROWSER_TFILEBROWSERPANES_H

#include "foundation/core/TFlexHashMap.h"
#include "foundation/files/TFileName.h"
#include "foundation/files/TFileNameEx.h"
#include "framework/controls/ListView.h"
#include "framework/controls/TSplitter.h"
#include "framework/controls/TreeView.h"
#include "framework/filebrowser/TFilePaneOwner.h"
#include "framework/frames/TDropTarget.h"

#include <windows.h>

#include <shtypes.h>

struct IShellFolder;

// A shell item as the panes keep it: the folder that enumerated it (with a
// reference of its own; null for the desktop), its ids from the desktop and
// within that folder (both owned), its path (empty for items outside the file
// system) and whether it lies below the network neighbourhood.
struct TShellItem {
  TShellItem(IShellFolder* parent, ITEMIDLIST* absolute, ITEMIDLIST* relative);
  ~TShellItem();
  TShellItem(TShellItem const&) = delete;
  TShellItem& operator=(TShellItem const&) = delete;

  IShellFolder* Parent;
  ITEMIDLIST* Absolute;
  ITEMIDLIST* Relative;
  TFileNameEx Path;
  bool BelowNetwork;
};

// A file's find data, kept by its name while one sort runs.
class UVELLE_API TFileItemInfo : public THashableElement {
public:
  explicit TFileItemInfo(TFileName const& name);
  ~TFileItemInfo() override;
  int Compare(TObject const& other, int mode) const override;
  unsigned int GetHashedValue() const override;

  TFileName Name;
  WIN32_FIND_DATAA Data;
  bool Valid;
};

class UVELLE_API TFolderPane : public TreeView, public TDropTargetEx<HTREEITEM> {
public:
  TFolderPane(TFilePaneOwner* browser, int id, bool alternative, long flags);
  ~TFolderPane() override;

  // The path of an item, empty for none.
  TFileNameEx const* PathOf(HTREEITEM item);
  TShellItem* RecordOf(HTREEITEM item);
  HTREEITEM GetRoot() const { return Root; }
  // Fills the item's children afresh.
  void FillChildren(HTREEITEM item);
  // Selects the folder, collapsing the tree first when asked; true when the
  // whole path was found.
  bool SelectPath(TFileNameEx const& folder, bool collapse);
  // The item with that path (the root for an empty one), depth first.
  HTREEITEM FindPath(TFileNameEx const& path, HTREEITEM from);
  void Refresh(TFileNameEx const& folder);
  // The state image of the item and of all below and after it, from
  // GetFolderStateIndex.
  void ResetStates(HTREEITEM first);
  void PerformSelection(HTREEITEM item);

  // Notifications the browser passes on.
  LRESULT ItemExpanding(NMTREEVIEWA const& info);
  void ItemSelected(NMTREEVIEWA const& info);
  void GetDispInfo(NMTVDISPINFOA& info);
  void ItemDeleted(NMTREEVIEWA const& info);

  // Drops: region 1 for the pane's own items (unless they may be dropped
  // there), 0 where the browser takes none, else 2 with the browser's
  // destination set.
  void OnDropSource(TDropableItem const& item, long code) override;
  EDropRegionType FindDropRegion(TDropableItem const& item, TPoint const& clientPoint) override;
  int MapRegionToCursorId(TDropableItem const& item) const override;
  void OnMovingOverDropRegion(TDropableItem const& item, TPoint const* clientPoint) override;
  void OnLeavingDropRegion() override;

  void EvChar(WPARAM key, unsigned repeat, unsigned flags);
  void EvKeyDown(WPARAM key, unsigned repeat, unsigned flags);
  LRESULT EvGetDlgCode(LPARAM msg);
  void EvTimer(WPARAM id);
  // Folder tips while the pointer is over an item.
  void EvTreeMouseMove(WPARAM keys, TPoint& point);
  // A press on an item's state image tells the owner that item's tip.
  void EvTreeLButtonDown(WPARAM keys, TPoint& point);

  // A dragged folder: after the tree's own begin-drag and only where
  // folders may be dragged.
  TMouseAction* OnStartMouseAction(EMouseButton button, unsigned keys,
                                   TPoint const& point) override;
  void OnPreDeleteMouseAction(TMouseAction& action) override;

  HTREEITEM GetDropHighlight() const { return DropItem; }
  // What GetFolderTip says of the item; empty for none.
  TString<char> TipOf(HTREEITEM item);

  enum : UINT_PTR { kSelectionTimer = 1 };
  enum : unsigned { kKeyRest = 250, kRemovableKeyRest = 800, kTipDelay = 200 };

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  int StateIndexOf(TShellItem const& record) const;
  // The item under a client point where the hit test flags it, else null.
  HTREEITEM HitItem(TPoint const& point, UINT flags);
  void HighlightAsDropItem(HTREEITEM item);
  void EnumerateInto(HTREEITEM parent, TShellItem const& folderRecord, IShellFolder* folder);

  TFilePaneOwner* Browser;
  HTREEITEM Root;
  UINT_PTR SelectionTimer;
  HTREEITEM WaitingItem;
  bool Alternative;
  HTREEITEM DropItem;
  long Flags;
  TImageList* StateImages;

  DECLARE_RESPONSE_TABLE(TFolderPane);
};

class UVELLE_API TFilePane : public ListView, public TDropTarget {
public:
  TFilePane(int initialViewStyle, TFilePaneOwner* browser, int id, bool alternative, long flags);
  ~TFilePane() override;

  TShellItem* RecordOf(int index);
  TFileNameEx const* PathOf(int index);
  // Lists the folder of the tree item.
  void Fill(HTREEITEM folderItem);
  void Sort();
  void OnColumnClick(int column);
  void MarkStale() { Listed = false; }
  bool IsListed() const { return Listed; }
  int GetFolderCount() const { return Folders; }
  int GetFileCount() const { return Files; }
  int GetArrowColumn() const { return ArrowColumn; }
  void SelectAll();
  // Ticks or clears the item's check box without telling the browser.
  void SetCheck(int index, bool on);
  void StopSingleSelection();
  // Copies of the selected items' paths, appended.
  void SelectedPaths(TFlexList<TFileNameEx>& paths);

  LRESULT ItemChanging(NMLISTVIEW const& info);
  void ItemChanged(NMLISTVIEW const& info);
  void GetDispInfo(NMLVDISPINFOA& info);
  void ItemDeleted(NMLISTVIEW const& info);

  // Drops: region 1 for the pane's own items (unless they may be dropped
  // there), 0 where the browser takes none, else 2 with the browser's
  // destination set.
  void OnDropSource(TDropableItem const& item, long code) override;
  EDropRegionType FindDropRegion(TDropableItem const& item, TPoint const& clientPoint) override;
  int MapRegionToCursorId(TDropableItem const& item) const override;
  void OnMovingOverDropRegion(TDropableItem const& item, TPoint const* clientPoint) override;
  void OnLeavingDropRegion() override;

  void EvChar(WPARAM key, unsigned repeat, unsigned flags);
  void EvKeyDown(WPARAM key, unsigned repeat, unsigned flags);
  LRESULT EvGetDlgCode(LPARAM msg);
  void EvTimer(WPARAM id);
  void EvSize(unsigned sizeType, TSize& size);

  // Dragged items: the selection, when the press was on a file (or on any
  // item where folders go with files).
  TMouseAction* OnStartMouseAction(EMouseButton button, unsigned keys,
                                   TPoint const& point) override;

  int GetDropHighlight() const { return DropHighlight; }
  int GetDropTarget() const { return DropTarget; }

  enum : UINT_PTR { kSingleSelectionTimer = 1 };
  enum : unsigned { kSingleSelectionDelay = 500 };
  enum : int { kNormalArrow = 22211, kInverseArrow = 22212 };

protected:
  void SetupWindow() override;
  void CleanupWindow() override;
  void OnFirstTimeSized() override;

private:
  static int CompareItems(LPARAM a, LPARAM b, LPARAM pane);
  // Folders before files and then size or date, by the sort column; 0 for
  // the name column and for equals.
  int CompareByColumn(TFileNameEx const& a, TFileNameEx const& b);
  WIN32_FIND_DATAA const* FindData(TFileName const& path);
  void ShowArrow();
  bool IsFolderAt(int index);
  void HighlightDropItem(int index);

  TShellItem* Folder;
  IShellFolder* FolderObject;
  UINT_PTR SingleSelectionTimer;
  TFilePaneOwner* Browser;
  int DropHighlight;
  int DropTarget;
  int Folders;
  int Files;
  bool Alternative;
  bool Listed;
  HBITMAP Arrows[2];
  int ArrowColumn;
  TFlexHashMap<TFileItemInfo>* InfoCache;
  int InitialViewStyle;
  bool CheckingSilently;

  DECLARE_RESPONSE_TABLE(TFilePane);
};

// The bar between the panes: each move lays the browser out at once.
class UVELLE_API TFileBrowserSplitter : public TSplitter {
public:
  TFileBrowserSplitter(TFilePaneOwner* browser);
  void OnSpliting(int position) override;

private:
  TFilePaneOwner* Browser;
};

#endif
