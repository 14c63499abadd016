// Shows the lists and combo boxes for a person to look at: a list box, a
// check-box list with two boxes checked, a system drop-down combo box, a kit
// drop-down list and a kit box with edit field whose list stays open
// (pictures, two indentation levels and a disabled item), a list view with
// columns and a tree view with lines. A dropped list is a popup window, which
// a virtual desktop under Xvfb does not bring on the screen: the box with
// edit field shows the kit's list instead.
#include "framework/controls/ComboBox.h"
#include "framework/controls/ListView.h"
#include "framework/controls/TCheckList.h"
#include "framework/controls/TComboBox.h"
#include "framework/controls/TComboBoxEx.h"
#include "framework/controls/TListBox.h"
#include "framework/controls/TStatic.h"
#include "framework/controls/TreeView.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/ControlKits.h"
#include "framework/window/TApplication.h"
#include "framework/window/TWindow.h"

#include <windows.h>

#include <commctrl.h>

namespace {

constexpr int kCheckListId = 203;

bool IsChecked(CheckBoxList&, int index) {
  return index == 0 || index == 2;
}

// Pictures of the test data: 32 x 8, 8 x 24 and two of 16 x 16.
TComboItemGerm const kKitItems[] = {{1, 403, "Label documents"},
                                    {2, 404, "Front and back"},
                                    {3, 401, "Case front"},
                                    {4, 402, "Case back"},
                                    {5, 404, "Disc"},
                                    {6, 403, "Templates (none)"},
                                    {}};

class TShowcase : public TWindow {
public:
  TShowcase() : TWindow(static_cast<TWindow*>(nullptr), "Uvelle lists and combo boxes") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 780;
    Attr.H = 500;
    SetBkgndColor(TColor::Sys3dFace);

    new TStatic(this, 100, "List box", 20, 16, 160, 20);
    List = new TListBox(this, 201, 20, 36, 160, 150);
    new TStatic(this, 101, "Check-box list", 200, 16, 170, 20);
    new TStatic(this, 102, "Combo box", 390, 16, 160, 20);
    Combo = new TComboBox(this, 204, 390, 36, 160, 200, CBS_DROPDOWNLIST, 0);
    new TStatic(this, 103, "Kit drop-down list", 570, 16, 180, 20);
    Kit = new TComboBoxEx(this, 205, 570, 36, 180, 26, kKitItems, 3);
    new TStatic(this, 106, "Kit box with edit field", 570, 76, 180, 20);
    KitEdit = new TComboEditBox(this, 208, 570, 96, 180, 180);
    new TStatic(this, 104, "List view", 20, 206, 200, 20);
    View = new ListView(this, 206, 20, 226, 350, 220);
    View->GetAttr().Style |= LVS_REPORT;
    View->ExtendedStyle = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;
    new TStatic(this, 105, "Tree view", 390, 206, 160, 20);
    Tree = new TreeView(this, 207, 390, 226, 170, 220);
  }

protected:
  void SetupWindow() override {
    TWindow::SetupWindow();
    for (char const* text : {"Jewel case", "Slim case", "Card sleeve", "DVD box", "Disc only"}) {
      List->AddString(text);
    }
    List->SetSelIndex(1);

    // The check-box list binds a list of the window as a dialog's would be:
    // made after the window's own children, which would bind it too early.
    Checks = new CheckBoxList(this, kCheckListId, IsChecked);
    CreateWindowExA(
        WS_EX_CLIENTEDGE, "LISTBOX", "",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY, 200,
        36, 170, 150, GetHandle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCheckListId)),
        GetModuleHandleA(nullptr), nullptr);
    Checks->Create();
    for (char const* text :
         {"Print the frame", "Print the spines", "Mirror the page", "Use calibration"}) {
      Checks->AddString(text);
    }
    Checks->SetSelIndex(1);

    for (char const* text : {"Letter", "A4", "Legal"}) {
      Combo->AddString(text);
    }
    Combo->SetSelString("A4", -1);

    HWND const kit = Kit->GetHandle();
    SftBox_SetItemLevel(kit, 1, 1);
    SftBox_SetItemLevel(kit, 2, 2);
    SftBox_SetItemLevel(kit, 3, 2);
    SftBox_SetItemLevel(kit, 4, 1);
    SftBox_SetItemStatus(kit, 5, FALSE);

    // The same items in a box whose list stays under its field; its pictures
    // come from the program's own resources.
    KitEdit->SetCommonRsc(GetApplication());
    KitEdit->StartItemInit();
    int const levels[] = {0, 1, 2, 2, 1, 0};
    for (int i = 0; i < 6; ++i) {
      KitEdit->Add(kKitItems[i].GetText(), kKitItems[i].GetValue(), levels[i],
                   kKitItems[i].GetBitmap());
    }
    KitEdit->EndItemInit();
    KitEdit->EnableItem(5, false);
    KitEdit->SelectItem(3);

    char const* const titles[] = {"Track", "Title", "Length"};
    int const widths[] = {60, 180, 80};
    for (int i = 0; i < 3; ++i) {
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      column.cx = widths[i];
      column.iSubItem = i;
      column.pszText = const_cast<char*>(titles[i]);
      View->InsertColumn(i, column);
    }
    char const* const rows[][3] = {{"1", "Overture", "3:12"},
                                   {"2", "Night drive", "4:45"},
                                   {"3", "Harbour lights", "5:03"},
                                   {"4", "Coda", "2:58"}};
    for (int i = 0; i < 4; ++i) {
      LVITEMA item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = i;
      item.pszText = const_cast<char*>(rows[i][0]);
      item.lParam = i;
      View->Insert(item);
      for (int sub = 1; sub < 3; ++sub) {
        LVITEMA text{};
        text.iItem = i;
        View->SetSubItemText(text, sub, rows[i][sub]);
      }
    }
    View->SelectItem(1, true, true);

    HTREEITEM const label = Tree->Insert("Label", TVI_ROOT);
    HTREEITEM const front = Tree->Insert("Case front", label);
    Tree->Insert("Text box", front);
    Tree->Insert("Image", front);
    HTREEITEM const back = Tree->Insert("Case back", label);
    Tree->Insert("Track list", back);
    Tree->Insert("Spines", back);
    HTREEITEM const disc = Tree->Insert("Disc", label);
    Tree->Insert("Circle", disc);
    for (HTREEITEM item : {label, front, back, disc}) {
      Tree->Expand(item, TVE_EXPAND);
    }
  }

private:
  TListBox* List = nullptr;
  CheckBoxList* Checks = nullptr;
  TComboBox* Combo = nullptr;
  TComboBoxEx* Kit = nullptr;
  TComboEditBox* KitEdit = nullptr;
  ListView* View = nullptr;
  TreeView* Tree = nullptr;
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  {
    TApplication app("ListsShowcase");
    TShowcase showcase;
    return GraphicsTest::RunShowcase(showcase);
  }
}
