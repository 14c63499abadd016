// The file browser as its two panes and splitter see it: the construction
// flags, the state the panes share with it (image lists, icon tables, sort,
// drop destination, the other pane) and the operations and hooks they call.
// The panes know only this, so the browser includes the panes and never the
// other way round; TFileBrowser is the one implementation.
#ifndef FRAMEWORK_FILEBROWSER_TFILEPANEOWNER_H
#define FRAMEWORK_FILEBROWSER_TFILEPANEOWNER_H

#include "foundation/core/Geometry.h"
#include "foundation/core/TArray.h"
#include "foundation/core/TFlexList.h"
#include "foundation/files/TFileNameEx.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/window/TMouseAction.h"

#include <windows.h>

#include <commctrl.h>
#include <shtypes.h>

class TDropableItem;
class TFilePane;
class TFolderPane;
class TImageList;
class TWindow;

enum ESpecialFolderItem {
  OrdinaryFolder = 0,
  ComputerFolder = 1,
  NetworkFolder = 2, // the neighbourhood, or an item below it without a path
};

class UVELLE_API TFilePaneOwner {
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

  // The window the panes and the splitter are children of.
  virtual TWindow* GetPaneParent() = 0;

  // position < 0: the split percentage; else the splitter stands at that x.
  virtual void SetLayout(int position) = 0;
  virtual TFileNameEx GetCurrentPath() = 0;
  virtual void GoUpOneLevel() = 0;
  virtual int GetFileViewStyle() = 0;
  virtual void SetFileViewStyle(int style, TFileNameEx const* folder) = 0;
  // The keys both panes share; true when the key needs nothing more.
  virtual bool PaneKey(WPARAM key, bool inTree) = 0;
  virtual bool IsHidden(ITEMIDLIST const* absolute) const = 0;

  // The hooks of the program (TFileBrowser says what each does).
  virtual TMouseAction* OnStartMouseActionEx(EMouseButton button, unsigned keys,
                                             TPoint const& point,
                                             TFlexList<TFileNameEx> const& items, bool inTree,
                                             bool several) = 0;
  virtual void OnUniqueSelectedFile(TFileNameEx const& file) = 0;
  virtual void OnNewSelectedFolder(TFileNameEx const& folder) = 0;
  virtual bool AcceptDropItem(TDropableItem const& item) = 0;
  virtual int GetDropCursor(TDropableItem const& item) = 0;
  virtual void OnDropSource(TDropableItem const& item) = 0;
  virtual bool GetColumnText(TFileNameEx const& folder, TFileNameEx const& item, int column,
                             TString<char>& text) = 0;
  virtual int GetFolderStateIndex(TFileNameEx const& folder, ESpecialFolderItem kind,
                                  unsigned short const* displayName) const = 0;
  virtual TString<char> GetFolderTip(TFileNameEx const& folder, ESpecialFolderItem kind) const = 0;
  virtual void OnCheckedFilePaneItem(TFileNameEx const& item, bool on) = 0;
  virtual bool IsFilePaneItemChecked(TFileNameEx const& item) const = 0;
  virtual void OnClickOnTreeStateImage(char const* tip) = 0;
  virtual void OnResizeFilePane(TSize const& size) = 0;
  virtual bool CanSort() const = 0;
  virtual bool UseInverseSortOrderAsDefault(int column) const = 0;
  virtual bool ShowFileStandardInfo() const = 0;
  virtual bool CanDisplay(char const* path) const = 0;
  virtual void CollectFilesInFolder(TFileNameEx const& folder, TFlexList<TFileNameEx>& items,
                                    bool foldersOnly) = 0;
  virtual TFileNameEx GetRootFolder(int* icon, int* openIcon) const = 0;
  virtual TImageList* GetTreeStateImageList() = 0;

  TFileNameEx const& GetDestFolder() const { return DestFolder; }
  TFileNameEx const& GetDestItem() const { return DestItem; }
  TFolderPane* GetFolderPane() const { return FolderPane; }
  TFolderPane* GetFolderPaneWindow() const { return FolderPane; }
  TFilePane* GetFilePaneWindow() const { return FilePane; }
  long GetFlags() const { return BrowserFlags; }
  int GetSortColumn() const { return SortColumn; }
  bool IsInverseSort() const { return InverseSort; }
  HIMAGELIST GetSmallImageList() const { return SmallImages; }
  HIMAGELIST GetLargeImageList() const { return LargeImages; }
  ITEMIDLIST const* GetComputerId() const { return ComputerId; }
  ITEMIDLIST const* GetNetworkId() const { return NetworkId; }

protected:
  explicit TFilePaneOwner(long flags);
  virtual ~TFilePaneOwner();
  TFilePaneOwner(TFilePaneOwner const&) = delete;
  TFilePaneOwner& operator=(TFilePaneOwner const&) = delete;

  // The panes keep this state with the browser: they sort by its column,
  // set the drop destination and the drag mark, read its icon tables.
  friend class TFolderPane;
  friend class TFilePane;

  TFolderPane* FolderPane;
  TFilePane* FilePane;
  TFileNameEx DestFolder;
  TFileNameEx DestItem;
  TArray<int> SmallClosedIcons;
  TArray<int> LargeIcons;
  TArray<int> SmallOpenIcons;
  HIMAGELIST LargeImages;
  HIMAGELIST SmallImages;
  ITEMIDLIST* ComputerId;
  ITEMIDLIST* NetworkId;
  // Apart from TWindow::Flags, which the browser has too.
  long BrowserFlags;
  int SortColumn;
  bool DragBegun;
  bool InverseSort;
};

#endif
