/*
 * Lays out, paints and operates a row or stack of tabs and hosts the page windows below them. A
 * layout pass measures the entries, splits them into rows or works out scrolling, and may stretch
 * them; GetTabRect then turns widths, Origin and RowOrder into the rectangles that painting, hit
 * testing and scrolling share. Clicks, keys and calls from code meet in SelectTab, which asks for
 * permission, puts the old page away and has SetPageFocus create and show the new one. Entries
 * have to be added before the window is set up, because SetupWindow measures them and becomes
 * their pages' parent.
 */
#include "framework/propsheets/PropertyTab.h"

#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TImageList.h"
#include "framework/propsheets/PropertyDialog.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Room a tab's text needs beside it, and the images' place.
constexpr int kTextPadding = 9;
// CalcTabWidth reserves this room and PaintTab shifts the text by it, so both must use the same
// value. A 16-pixel image placed 6 in ends at 22, and the text begins at 2 + 28 = 30.
constexpr int kImageRoom = 28;
constexpr int kImageLeft = 6;
constexpr int kCorner = 4;
// The system's arrow bitmaps, active and inactive.
constexpr int kLeftArrow = 32750;
constexpr int kLeftArrowInactive = 32734;
constexpr int kRightArrow = 32751;
constexpr int kRightArrowInactive = 32735;

HBRUSH SolidBrush(TColor const& color) {
  return ::CreateSolidBrush(color.GetValue());
}

// LineTo leaves out its end point, so callers pass a coordinate one past the last pixel they want.
// The pen is deselected before it is deleted because GDI does not free an object still selected
// into a DC.
void Line(HDC dc, TColor const& color, int x1, int y1, int x2, int y2) {
  HPEN const pen = ::CreatePen(PS_SOLID, 1, color.GetValue());
  HGDIOBJ const old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

void Fill(HDC dc, TRect const& rect, TColor const& color) {
  HBRUSH const brush = SolidBrush(color);
  ::FillRect(dc, &rect, brush);
  ::DeleteObject(brush);
}

} // namespace

// Converts dialog units to pixels once, on the first call, and keeps the result. With base units
// of 8 by 16 the three values are 3*8/4 = 6, 2*8/4 = 4 and 3*16/8 = 6.
TPropertyMetrics const& PropertyMetrics() {
  static TPropertyMetrics const metrics = [] {
    LONG const units = ::GetDialogBaseUnits();
    int const x = LOWORD(units);
    int const y = HIWORD(units);
    return TPropertyMetrics{MulDiv(3, x, 4), MulDiv(2, x, 4), MulDiv(3, y, 8)};
  }();
  return metrics;
}

DEFINE_RESPONSE_TABLE1(PropertyTab, TControl)
EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), EV_MESSAGE(WM_SETFOCUS, EvSetFocus, v_WPARAM),
    EV_MESSAGE(WM_KILLFOCUS, EvKillFocus, v_WPARAM), EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U),
    EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode, U_POINTER), END_RESPONSE_TABLE;

PropertyTab::PropertyTab(TWindow* parent, Tab::Style style, int bitmapId, bool drawImages)
    : TControl(parent, kPropertyTabId, nullptr, 0, 0, 0, 0), Entries(11, 5), NormalFont(nullptr),
      SelectedFont(nullptr), ActiveColor(TColor::White), Selected(-1), OpenPage(0), Style(style),
      TabHeight(0), LineHeight(0), FixedTabWidth(64), WideMarginWidth(6), PageRect(0, 0, 0, 0),
      LayoutDone(false), BitmapId(bitmapId), OriginalClient(0, 0), OriginalWindow(0, 0),
      RowCount(1), Rows{}, RowOrder{}, Origin(0), ScrollLeft(false), ScrollRight(false),
      LastVisibleRight(0), LeftArrow(nullptr), RightArrow(nullptr), Images(nullptr),
      DrawImages(drawImages), Requested(-1), HasFocus(false) {
  // The order of these two adjustments matters: a wizard frame drops Stacked first, so the next
  // test cannot bring Justified back. A stacked strip gives up Collapsing and is justified whether
  // asked or not.
  if ((Style & Tab::WizardFrame) != 0) {
    Style &= ~(Tab::DoubleHeight | Tab::Justified | Tab::Stacked);
  }
  if ((Style & Tab::Stacked) != 0) {
    Style = (Style & ~Tab::Collapsing) | Tab::Justified;
  }
  // RowOrder maps a position on screen to a row, position 0 being the one next to the page. It
  // must stay a permutation of the rows in use, or a row would be painted twice or not at all.
  for (int i = 0; i < kMaxTabRows; ++i) {
    RowOrder[i] = i;
  }
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  // A wizard frame shows no tabs, so there is nothing for the keyboard focus to rest on.
  if ((Style & Tab::WizardFrame) == 0) {
    Attr.Style |= WS_TABSTOP;
  }
  SetFlag(FlagSizingTagsOfOwner);
}

PropertyTab::~PropertyTab() {
  delete Images;
  if (LeftArrow) {
    ::DeleteObject(LeftArrow);
  }
  if (RightArrow) {
    ::DeleteObject(RightArrow);
  }
}

void PropertyTab::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  // Without CS_DBLCLKS Windows would send no WM_LBUTTONDBLCLK and EvLButtonDblClk would not run.
  // The null brush leaves erasing to Paint, which fills the whole client area itself.
  windowClass.style = CS_DBLCLKS | CS_PARENTDC;
  windowClass.hbrBackground = nullptr;
}

// Gives null when the parent is some other kind of window, so callers test the result before using
// it.
PropertyDialog* PropertyTab::GetDialog() const {
  return dynamic_cast<PropertyDialog*>(Parent);
}

// Appends without measuring or repainting. Null text is stored as an empty caption, and a negative
// image index makes PaintTab use the tab's own position as image number.
void PropertyTab::Add(char const* text, PropertyPage* page, int imageIndex, bool enabled) {
  PropertyEntry entry;
  entry.Text = text ? text : "";
  entry.Page = page;
  entry.ImageIndex = imageIndex;
  entry.Enabled = enabled;
  Entries.Append(entry);
}

PropertyPage* PropertyTab::GetPage(int index) const {
  return index >= 0 && index < Entries.GetCount() ? Entries[index].Page : nullptr;
}

TString<char> PropertyTab::GetTabText(int index) const {
  return index >= 0 && index < Entries.GetCount() ? Entries[index].Text : TString<char>();
}

void PropertyTab::SetTabText(int index, char const* text) {
  if (index < 0 || index >= Entries.GetCount()) {
    return;
  }
  Entries[index].Text = text ? text : "";
  if (Handle) {
    int const rows = RowCount;
    CalculateTabWidths();
    // The pages start below the last row, so a change in the number of rows means they have to be
    // moved as well.
    if (rows != RowCount) {
      RedrawDialogs();
    }
    Invalidate(true);
  }
}

void PropertyTab::EnableTab(int index, bool enable) {
  // A negative index addresses the strip's window as a whole; the flags of the single tabs stay as
  // they are.
  if (index < 0) {
    if (Handle) {
      ::EnableWindow(Handle, enable);
    }
    return;
  }
  if (index >= Entries.GetCount()) {
    return;
  }
  Entries[index].Enabled = enable;
  if (Handle) {
    // With Collapsing a disabled tab disappears and takes up no room, so the widths and the first
    // tab shown have to be worked out again. Otherwise a change of colour is enough.
    if ((Style & Tab::Collapsing) != 0) {
      CalculateTabWidths();
      AdjustOrigin(Selected);
    }
    Invalidate(true);
  }
}

// An index out of range counts as enabled, so callers that need an existing tab must check the
// range themselves.
bool PropertyTab::IsTabEnabled(int index) const {
  return index < 0 || index >= Entries.GetCount() || Entries[index].Enabled;
}

bool PropertyTab::IsTabVisible(int index) const {
  return (Style & Tab::Collapsing) == 0 || IsTabEnabled(index);
}

// ---- set-up ----

void PropertyTab::SetupWindow() {
  TControl::SetupWindow();
  if (Parent) {
    BkgndBitmap = Parent->GetBkgndBitmap();
  }
  // Tabs are measured in the bold font of the selected tab, so selecting one neither changes its
  // width nor cuts off its text.
  NormalFont = &GetFont(FontGui);
  SelectedFont = &GetFont(FontGuiBold);
  TabColorChange();
  {
    HDC const dc = ::GetDC(Handle);
    HGDIOBJ const old = ::SelectObject(dc, static_cast<HFONT>(*SelectedFont));
    SIZE size{};
    ::GetTextExtentPoint32A(dc, "(|&y#", 5, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(Handle, dc);
    LineHeight = size.cy;
  }
  // With a line height of 16 a tab is 16 + 9 + 2 = 27 pixels high, or 16 + 9 + 16 = 41 for two
  // lines of text.
  TabHeight = LineHeight + 9 + ((Style & Tab::DoubleHeight) != 0 ? LineHeight : 2);
  if ((Style & Tab::UseTabBitmaps) != 0 && GetCommonRsc()) {
    // A failure to load the bitmap is not fatal: the strip goes on without images. The room for
    // them stays in the tab widths, which depend on the style and not on Images.
    try {
      Images = new ImageList(GetCommonRsc()->GetHandle(), TResId(BitmapId), CLR_DEFAULT, 16, 16,
                             Entries.GetCount(), ILC_COLOR24 | ILC_MASK, 0, true);
    } catch (...) {
      Images = nullptr;
    }
  }
  CalculateTabWidths();
  for (int i = 0; i < Entries.GetCount(); ++i) {
    PropertyPage* const page = Entries[i].Page;
    // With AllowDupPages one page may stand behind several tabs; once it has a window it must not
    // be given a parent and created a second time.
    if (page == nullptr || ((Style & Tab::AllowDupPages) != 0 && page->GetHandle())) {
      continue;
    }
    page->SetParent(this);
    // With either on-demand style the page only gets its parent here; SetPageFocus creates its
    // window when its tab is selected.
    if ((Style & (Tab::CreateOnDemand | Tab::CreateOnDemandAndKeepIt)) == 0) {
      CreatePage(page);
    }
  }
  // The first selection is set directly and not through SelectTab, since there is no earlier page
  // whose BeforeLeaving could be asked. The dialog and the page still get their AfterSelected
  // calls.
  Selected = 0;
  if (PropertyDialog* const dialog = GetDialog()) {
    dialog->AfterSelected(0, true);
  }
  if (PropertyPage* const page = GetPage(0)) {
    page->AfterSelected();
  }
  SetPageFocus(false);
}

void PropertyTab::CreatePage(PropertyPage* page) {
  if (page->GetHandle() == nullptr) {
    page->Create();
  }
  page->ShowWindow(SW_HIDE);
  PlacePage(page);
}

// Moves a page to the top left of PageRect without changing its size. PageRect is empty until
// RedrawDialogs has run, which then places the existing pages again.
void PropertyTab::PlacePage(PropertyPage* page) {
  if (page && page->GetHandle()) {
    ::SetWindowPos(page->GetHandle(), nullptr, PageRect.left, PageRect.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void PropertyTab::CleanupWindow() {
  delete Images;
  // Cleared because the destructor deletes Images too.
  Images = nullptr;
  TControl::CleanupWindow();
}

void PropertyTab::TabColorChange() {
  Highlight = TColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
  Face = TColor(::GetSysColor(COLOR_BTNFACE));
  Shadow = TColor(::GetSysColor(COLOR_BTNSHADOW));
  Frame = TColor(::GetSysColor(COLOR_WINDOWFRAME));
  if (Handle) {
    Invalidate(true);
  }
}

void PropertyTab::SetActiveColor(TColor const& color) {
  ActiveColor = color;
  if (Handle) {
    Invalidate(true);
  }
}

void PropertyTab::SetFixedTabWidth(int width) {
  // Zero restores the default of 64. The value is the exact width under FixedWidth and the least
  // width of a tab otherwise.
  FixedTabWidth = width == 0 ? 64 : width;
  if (Handle) {
    CalculateTabWidths();
    Invalidate(true);
  }
}

void PropertyTab::SetWideMarginWidth(int width) {
  WideMarginWidth = width;
  if (Handle) {
    CalculateTabWidths();
    Invalidate(true);
  }
}

// Records the strip's present size for GetOriginalSize; later changes of size do not alter it
// until this is called again.
void PropertyTab::InitOriginalSize() {
  TRect client;
  GetClientRect(client);
  TRect window;
  GetWindowRect(window);
  OriginalClient = TSize(client.Width(), client.Height());
  OriginalWindow = TSize(window.Width(), window.Height());
}

TSize PropertyTab::GetOriginalSize(bool client) {
  return client ? OriginalClient : OriginalWindow;
}

// ---- widths, rows and scrolling ----

int PropertyTab::CalcTabWidth(int index, HDC dc) {
  if ((Style & Tab::FixedWidth) != 0) {
    return FixedTabWidth;
  }
  char const* const text = Entries[index].Text.c_str();
  int width = 0;
  if ((Style & Tab::DoubleHeight) != 0 && std::strpbrk(text, " \r\n")) {
    // Widens the trial rectangle by 8 pixels at a time until the wrapped text needs fewer than
    // three lines, for example 64, 72, 80. The limit of 2000 ends the search for text that stays
    // too high, such as a caption with several line breaks.
    for (int tried = FixedTabWidth;; tried += 8) {
      TRect rect(0, 0, tried, 0);
      int const height = ::DrawTextA(dc, text, -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
      if (height < 3 * LineHeight || tried > 2000) {
        width = rect.Width();
        break;
      }
    }
  } else {
    TRect rect(0, 0, 0, 0);
    ::DrawTextA(dc, text, -1, &rect, DT_CALCRECT | DT_SINGLELINE);
    width = rect.Width();
  }
  // A text 50 pixels wide gives 50 + 9 = 59, which the final minimum raises to 64 by default; with
  // images it becomes 50 + 9 + 28 = 87.
  width += kTextPadding;
  if ((Style & Tab::WideMargins) != 0) {
    width += 2 * WideMarginWidth;
  }
  if ((Style & Tab::UseTabBitmaps) != 0) {
    width += kImageRoom;
  }
  return std::max(width, FixedTabWidth);
}

void PropertyTab::CalculateBasicTabWidths() {
  int const count = Entries.GetCount();
  if (Handle) {
    HDC const dc = ::GetDC(Handle);
    HGDIOBJ const old =
        ::SelectObject(dc, SelectedFont ? static_cast<HFONT>(*SelectedFont) : nullptr);
    for (int i = 0; i < count; ++i) {
      Entries[i].Width = CalcTabWidth(i, dc);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(Handle, dc);
  }
  TRect client;
  if (Handle) {
    GetClientRect(client);
  }
  int const area = client.Width();
  if ((Style & Tab::Stacked) != 0 && count > 0) {
    std::vector<int> widths(static_cast<std::size_t>(count));
    std::unique_ptr<bool[]> visible(new bool[static_cast<std::size_t>(count)]);
    for (int i = 0; i < count; ++i) {
      widths[static_cast<std::size_t>(i)] = Entries[i].Width;
      visible[static_cast<std::size_t>(i)] = IsTabVisible(i);
    }
    int const previous = RowCount;
    RowCount = FillTabRows(widths.data(), visible.get(), count, area, Rows);
    // When the number of rows changes, the old order no longer fits. After going from three rows
    // to two, an order of 2, 1, 0 would still put the vanished row 2 next to the page.
    if (previous != RowCount) {
      for (int i = 0; i < kMaxTabRows; ++i) {
        RowOrder[i] = i;
      }
    }
  } else {
    RowCount = 1;
    // Without stacking there is one row holding all tabs. With no entries its last index is -1, so
    // loops over the row do not run.
    Rows[0] = TTabRow{0, count - 1};
  }
}

// The steps build on each other: natural widths first, then the scroll state derived from them,
// then stretching. Starting from fresh natural widths keeps repeated calls from stretching tabs
// that are already stretched.
void PropertyTab::CalculateTabWidths() {
  CalculateBasicTabWidths();
  TRect client;
  if (Handle) {
    GetClientRect(client);
  }
  if (client.Width() < 2) {
    return;
  }
  if ((Style & Tab::Stacked) == 0) {
    AssessScroll();
  }
  // Tabs that scroll do not fit the width anyway, so they keep their natural widths.
  if ((Style & Tab::Justified) == 0 || (ScrollLeft || ScrollRight)) {
    return;
  }
  int const count = Entries.GetCount();
  std::vector<int> widths(static_cast<std::size_t>(count));
  std::unique_ptr<bool[]> visible(new bool[static_cast<std::size_t>(std::max(count, 1))]);
  for (int i = 0; i < count; ++i) {
    widths[static_cast<std::size_t>(i)] = Entries[i].Width;
    visible[static_cast<std::size_t>(i)] = IsTabVisible(i);
  }
  for (int row = 0; row < RowCount; ++row) {
    JustifyTabRow(widths.data(), visible.get(), Rows[row], client.Width());
  }
  for (int i = 0; i < count; ++i) {
    Entries[i].Width = widths[static_cast<std::size_t>(i)];
  }
}

TRect PropertyTab::RightArrowRect() const {
  TRect client;
  if (Handle) {
    GetClientRect(client);
  }
  int const w = ::GetSystemMetrics(SM_CXHSCROLL);
  int const h = ::GetSystemMetrics(SM_CYHSCROLL);
  return TRect(client.right - w, TabHeight - h, client.right, TabHeight);
}

// One pixel narrower than the right arrow and ending where that begins. In a client 200 wide with
// 17-pixel arrows the right one spans 183 to 200 and the left one 167 to 183.
TRect PropertyTab::LeftArrowRect() const {
  TRect const right = RightArrowRect();
  return TRect(right.left - (right.Width() - 1), right.top, right.left, right.bottom);
}

// Derives from Origin and the widths whether arrows are needed and where the tabs must end. It has
// to run after each change to either of them.
void PropertyTab::AssessScroll() {
  TRect client;
  if (Handle) {
    GetClientRect(client);
  }
  bool const wasScrolling = ScrollLeft || ScrollRight;
  int const count = Entries.GetCount();
  int right = 0;
  for (int i = Origin; i < count; ++i) {
    if (IsTabVisible(i)) {
      right += Entries[i].Width;
    }
  }
  ScrollLeft = Origin > 0;
  // Without arrows the row may use the whole width; with them it stops
  // short of the arrows.
  ScrollRight = right > client.Width();
  // Showing arrows costs room, so the right side is tested again against the shorter limit. In a
  // client 200 wide with the left arrow at 167 and X2 of 4 the limit is 163: tabs totalling 190
  // fit at Origin 0, but once scrolled they also need the right arrow.
  if (ScrollLeft || ScrollRight) {
    ScrollRight = right > LeftArrowRect().left - PropertyMetrics().X2;
  }
  if (ScrollLeft || ScrollRight) {
    LastVisibleRight = LeftArrowRect().left - PropertyMetrics().X2;
    if (LeftArrow) {
      ::DeleteObject(LeftArrow);
    }
    if (RightArrow) {
      ::DeleteObject(RightArrow);
    }
    LeftArrow =
        ::LoadBitmapA(nullptr, MAKEINTRESOURCEA(ScrollLeft ? kLeftArrow : kLeftArrowInactive));
    RightArrow =
        ::LoadBitmapA(nullptr, MAKEINTRESOURCEA(ScrollRight ? kRightArrow : kRightArrowInactive));
  } else {
    LastVisibleRight = client.right;
    if (LeftArrow) {
      ::DeleteObject(LeftArrow);
      LeftArrow = nullptr;
    }
    if (RightArrow) {
      ::DeleteObject(RightArrow);
      RightArrow = nullptr;
    }
  }
  // Repaints only when the arrows as a pair appear or vanish; callers that move Origin invalidate
  // the strip themselves.
  if (wasScrolling != (ScrollLeft || ScrollRight) && Handle) {
    Invalidate(true);
  }
}

// Moves the first shown tab by step, passing over disabled tabs in that direction, and stops at
// either end of the list. The inner maximum keeps the clamp range valid when there are no entries.
void PropertyTab::NextOrigin(int step) {
  int const count = Entries.GetCount();
  int origin = Origin + step;
  while (origin > 0 && origin < count - 1 && !IsTabEnabled(origin)) {
    origin += step;
  }
  Origin = std::clamp(origin, 0, std::max(count - 1, 0));
  AssessScroll();
  Invalidate(true);
}

// Scrolls just far enough to bring the tab into view. A tab left of Origin becomes the first one;
// for a tab too far right, Origin moves up until the tab fits or is itself the first.
void PropertyTab::AdjustOrigin(int index) {
  if ((Style & Tab::Stacked) != 0 || index < 0) {
    return;
  }
  if (index < Origin) {
    Origin = index;
  } else {
    TRect rect;
    while (Origin < index && GetTabRect(index, rect) && rect.right >= LastVisibleRight) {
      ++Origin;
      // LastVisibleRight must be refreshed at each step, because leaving Origin 0 turns the left
      // arrow on and can shorten the row.
      AssessScroll();
    }
  }
  AssessScroll();
}

int PropertyTab::RowOf(int index) const {
  for (int row = 0; row < RowCount; ++row) {
    if (index >= Rows[row].First && index <= Rows[row].Last) {
      return row;
    }
  }
  return 0;
}

// Returns false, leaving rect untouched, for a tab that is hidden, out of range or scrolled off to
// the left. A tab beyond the right limit still gets a rectangle, so callers compare it with
// LastVisibleRight.
bool PropertyTab::GetTabRect(int index, TRect& rect) {
  if (index < 0 || index >= Entries.GetCount() || !IsTabVisible(index)) {
    return false;
  }
  int left = 0;
  int top = 0;
  if ((Style & Tab::Stacked) != 0) {
    int const row = RowOf(index);
    int position = 0;
    for (int p = 0; p < RowCount; ++p) {
      if (RowOrder[p] == row) {
        position = p;
      }
    }
    // Position 0 is the lowest row. With three rows of height 27 it starts at 2 * 27 = 54, and
    // position 2 starts at 0.
    top = (RowCount - position - 1) * TabHeight;
    for (int i = Rows[row].First; i < index; ++i) {
      if (IsTabVisible(i)) {
        left += Entries[i].Width;
      }
    }
  } else {
    if (index < Origin) {
      return false;
    }
    for (int i = Origin; i < index; ++i) {
      if (IsTabVisible(i)) {
        left += Entries[i].Width;
      }
    }
  }
  // Right and bottom are the tab's last pixels, not one past them, which is why TabAt compares
  // with <=.
  rect = TRect(left, top, left + Entries[index].Width - 1, top + TabHeight - 1);
  return true;
}

int PropertyTab::TabAt(TPoint const& point) {
  for (int i = 0; i < Entries.GetCount(); ++i) {
    TRect rect;
    if (GetTabRect(i, rect) && rect.left <= point.x && point.x <= rect.right &&
        rect.top <= point.y && point.y <= rect.bottom) {
      // Tabs that Paint leaves out for lack of room must not react to the mouse either. The tab at
      // Origin is exempt in both places, so one tab stays usable in a very narrow strip.
      if ((Style & Tab::Stacked) == 0 && rect.right >= LastVisibleRight && i != Origin) {
        return -1;
      }
      return IsTabEnabled(i) ? i : -1;
    }
  }
  return -1;
}

// ---- selecting ----

bool PropertyTab::SelectTab(int index) {
  if (index < 0 || index >= Entries.GetCount()) {
    return false;
  }
  // Selecting the current tab again just settles the focus; no page is asked to leave and no
  // AfterSelected is sent.
  if (index == Selected) {
    SetPageFocus(true);
    return true;
  }
  PropertyDialog* const dialog = GetDialog();
  PropertyPage* const old = GetPage(Selected);
  // Every change after the strip's own first selection asks both, so that
  // no page is left with data it cannot accept.
  if (dialog && !dialog->BeforeLeaving(index)) {
    return false;
  }
  if (old && !old->BeforeLeaving()) {
    return false;
  }
  int const oldOrigin = Origin;
  AdjustOrigin(index);
  PropertyPage* const page = GetPage(index);
  // A page shared by both tabs stays open. Redrawing is off while the old page goes, which avoids
  // flicker; the Invalidate further down then repaints the strip.
  if (old && page != old && old->GetHandle()) {
    SendMessage(WM_SETREDRAW, FALSE);
    // CreateOnDemand saves and destroys the page on leaving, so its data must be taken before the
    // window goes. The other styles keep the window and hide it.
    if ((Style & Tab::CreateOnDemand) != 0) {
      old->SaveData();
      old->Destroy(IDOK);
    } else {
      if ((Style & Tab::SaveOnClosePage) != 0) {
        old->SaveData();
      }
      old->ShowWindow(SW_HIDE);
    }
    SendMessage(WM_SETREDRAW, TRUE);
  }
  if ((Style & Tab::Stacked) != 0) {
    int const row = RowOf(index);
    for (int p = 0; p < RowCount; ++p) {
      if (RowOrder[p] == row) {
        // Brings the chosen tab's row next to the page by exchanging it with the row there.
        // Choosing a tab in row 2 turns the order 0, 1, 2 into 2, 1, 0.
        std::swap(RowOrder[p], RowOrder[0]);
        break;
      }
    }
  }
  // Must be set before SetPageFocus, which creates and shows the page belonging to Selected. The
  // AfterSelected calls follow, so they find the page's window in place.
  Selected = index;
  static_cast<void>(oldOrigin);
  Invalidate(true);
  SetPageFocus(true);
  if (dialog) {
    dialog->AfterSelected(index, true);
  }
  if (page) {
    page->AfterSelected();
  }
  Requested = index;
  return true;
}

bool PropertyTab::SelectNext(int step) {
  int const count = Entries.GetCount();
  if (count == 0) {
    return false;
  }
  int index = Selected;
  for (int tried = 0; tried < count; ++tried) {
    // Adding count keeps the sum from going negative: with five tabs, stepping back from 0 gives
    // (0 - 1 + 5) % 5 = 4. Arriving back at Selected means no other tab can be chosen.
    index = (index + step + count) % count;
    if (index == Selected) {
      return false;
    }
    if (IsTabVisible(index) && IsTabEnabled(index)) {
      // If the change is refused the search ends there; it does not go on to a further tab.
      bool const done = SelectTab(index);
      if (done && Handle) {
        UpdateWindow();
      }
      return done;
    }
  }
  return false;
}

bool PropertyTab::SelectTabByKey(int character) {
  // The mask keeps the value within the range toupper accepts. The first enabled tab with the
  // letter wins.
  int const wanted = ::toupper(character & 0xFF);
  for (int i = 0; i < Entries.GetCount(); ++i) {
    if (IsTabEnabled(i) && TabMnemonic(Entries[i].Text.c_str()) == wanted) {
      return SelectTab(i);
    }
  }
  return false;
}

// Prefers OpenPage, then the first tab that is visible and enabled, and falls back to tab 0 if
// there is none.
void PropertyTab::SelectInitTab() {
  int index = 0;
  if (OpenPage >= 0 && OpenPage < Entries.GetCount() && IsTabVisible(OpenPage) &&
      IsTabEnabled(OpenPage)) {
    index = OpenPage;
  } else {
    for (int i = 0; i < Entries.GetCount(); ++i) {
      if (IsTabVisible(i) && IsTabEnabled(i)) {
        index = i;
        break;
      }
    }
  }
  SelectTab(index);
}

// Creates the selected page if needed, optionally moves the focus, then shows the page. Returns
// the window the focus was sent to, or null if it was left where it was.
HWND PropertyTab::SetPageFocus(bool focus) {
  PropertyPage* const page = GetPage(Selected);
  if (page == nullptr) {
    return nullptr;
  }
  if (page->GetHandle() == nullptr &&
      (Style & (Tab::CreateOnDemand | Tab::CreateOnDemandAndKeepIt)) != 0) {
    CreatePage(page);
  }
  HWND target = nullptr;
  if (focus && Parent && Parent->GetHandle()) {
    if ((Style & Tab::FocusOnFirstControl) != 0) {
      HWND const first = GetFirstControl();
      target = first ? first : Handle;
      // The focus moves through WM_NEXTDLGCTL rather than SetFocus so that the dialog also updates
      // its default button. The 1 says that the first argument is a window handle.
      Parent->SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), 1);
    } else if (::GetFocus() != Handle && page->GetIdFocusedControl() == 0) {
      target = Handle;
      Parent->SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), 1);
    }
  }
  if (page->GetHandle()) {
    page->ShowWindow(SW_SHOW);
  }
  return target;
}

HWND PropertyTab::GetFirstControl() {
  PropertyPage* const page = GetPage(Selected);
  if (page == nullptr || page->GetHandle() == nullptr) {
    return nullptr;
  }
  HWND const first = ::GetNextDlgTabItem(page->GetHandle(), nullptr, FALSE);
  // The style test turns away a control that is not a tab stop, so that SetPageFocus falls back to
  // the strip.
  if (first == nullptr || (::GetWindowLongPtrA(first, GWL_STYLE) & WS_TABSTOP) == 0) {
    return nullptr;
  }
  return first;
}

void PropertyTab::SelectFirstControl() {
  if (HWND const first = GetFirstControl(); first && Parent) {
    Parent->SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), 1);
  }
}

// Asks every page in order, even those without a window, and stops at the first that refuses,
// which is then told through AfterCantClose.
bool PropertyTab::CheckCanClose() {
  for (int i = 0; i < Entries.GetCount(); ++i) {
    PropertyPage* const page = Entries[i].Page;
    if (page && !page->CanPageClose()) {
      page->AfterCantClose();
      return false;
    }
  }
  return true;
}

bool PropertyTab::SavePageData() {
  for (int i = 0; i < Entries.GetCount(); ++i) {
    PropertyPage* const page = Entries[i].Page;
    // Pages without a window are skipped, as they hold no input; under CreateOnDemand SelectTab
    // called their SaveData on leaving. A failure stops the loop, with the pages before it already
    // saved.
    if (page && page->GetHandle() && !page->SaveData()) {
      return false;
    }
  }
  return true;
}

void PropertyTab::DestroyPages(int code) {
  for (int i = 0; i < Entries.GetCount(); ++i) {
    PropertyPage* const page = Entries[i].Page;
    if (page && page->GetHandle()) {
      page->Destroy(code);
    }
  }
}

void PropertyTab::UpdateControls() {
  for (int i = 0; i < Entries.GetCount(); ++i) {
    PropertyPage* const page = Entries[i].Page;
    if (page && page->GetHandle()) {
      page->ExecuteRules();
      page->TransferData(tdSetData);
    }
  }
}

void PropertyTab::RedrawDialogs() {
  TRect client;
  GetClientRect(client);
  // The page area lies inside the frame that Paint draws. One row of height 27 in a client of 300
  // by 200 gives 1, 28, 298, 198. A wizard frame has no tabs and leaves out just the two lines at
  // the bottom.
  PageRect = TRect(1, RowCount * TabHeight + 1, client.right - 2, client.bottom - 2);
  if ((Style & Tab::WizardFrame) != 0) {
    PageRect = TRect(0, 0, client.right, client.bottom - 2);
  }
  for (int i = 0; i < Entries.GetCount(); ++i) {
    PlacePage(Entries[i].Page);
  }
}

// ---- input ----

void PropertyTab::EvLButtonDown(unsigned, TPoint& point) {
  if ((Style & Tab::WizardFrame) != 0) {
    return;
  }
  // The arrows come before the tabs because tab rectangles can reach underneath them. Clicks on an
  // inactive arrow or in the gap beside the arrows are swallowed for the same reason.
  if ((Style & Tab::Stacked) == 0 && (ScrollLeft || ScrollRight)) {
    TRect const left = LeftArrowRect();
    TRect const right = RightArrowRect();
    if (left.Contains(point)) {
      if (ScrollLeft) {
        NextOrigin(-1);
      }
      return;
    }
    if (right.Contains(point)) {
      if (ScrollRight) {
        NextOrigin(1);
      }
      return;
    }
    if (point.x >= LastVisibleRight && point.y < TabHeight) {
      return;
    }
  }
  int const index = TabAt(point);
  if (index >= 0) {
    SelectTab(index);
  }
}

void PropertyTab::EvRButtonDown(unsigned modKeys, TPoint& point) {
  int const index = TabAt(point);
  // TabAt gives -1 outside the tabs and on disabled ones, and GetPage turns that into null, so
  // such clicks do nothing.
  if (PropertyPage* const page = GetPage(index)) {
    page->OnRightClick(modKeys, point);
  }
}

void PropertyTab::EvLButtonDblClk(unsigned, TPoint& point) {
  int const index = TabAt(point);
  if (PropertyPage* const page = GetPage(index)) {
    page->OnPageTitleDoubleClick();
  }
}

void PropertyTab::EvSize(unsigned, TSize&) {
  Invalidate(true);
  // Until LayoutDone is set a change of size just repaints, unless PGO_NoAutoResize is given.
  if (LayoutDone || (Style & Tab::PGO_NoAutoResize) != 0) {
    CalculateTabWidths();
    RedrawDialogs();
  }
}

void PropertyTab::EvSetFocus(HWND) {
  HasFocus = true;
  Invalidate(true);
}

void PropertyTab::EvKillFocus(HWND) {
  HasFocus = false;
  Invalidate(true);
}

void PropertyTab::EvKeyDown(unsigned key, unsigned, unsigned) {
  // Keys pressed with Ctrl are passed on, so that Ctrl+PageUp and Ctrl+PageDown do not also step
  // through the tabs here.
  if (::GetKeyState(VK_CONTROL) < 0) {
    DefaultProcessing();
    return;
  }
  switch (key) {
  case VK_LEFT:
  case VK_UP:
  case VK_PRIOR:
    SelectNext(-1);
    break;
  case VK_RIGHT:
  case VK_DOWN:
  case VK_NEXT:
    SelectNext(1);
    break;
  default:
    DefaultProcessing();
  }
}

LRESULT PropertyTab::EvGetDlgCode(MSG*) {
  // Without DLGC_WANTARROWS the dialog would use the arrow keys to move between controls and
  // EvKeyDown would not see them.
  return DefaultProcessing() | DLGC_WANTARROWS;
}

// ---- drawing ----

void PropertyTab::Paint(TDC& tdc, bool, TRect&, TPrintHelper const*) {
  HDC const dc = tdc.GetHDC();
  TRect client;
  GetClientRect(client);
  if ((Style & Tab::WizardFrame) != 0) {
    if (!PaintBitmapBackground(tdc, static_cast<EBackgroundBitmap>(BkgndBitmap), client)) {
      Fill(dc, client, Face);
    }
    Line(dc, Shadow, 0, client.bottom - 2, client.right, client.bottom - 2);
    Line(dc, Highlight, 0, client.bottom - 1, client.right, client.bottom - 1);
    return;
  }
  int const tabsBottom = RowCount * TabHeight;
  // The row's background, then the frame of the page.
  Fill(dc, TRect(0, 0, client.right, tabsBottom), Face);
  TRect page(0, tabsBottom - 1, client.right, client.bottom);
  TRect inside(page.left + 1, page.top + 1, page.right - 2, page.bottom - 2);
  if (!PaintBitmapBackground(tdc, static_cast<EBackgroundBitmap>(BkgndBitmap), inside)) {
    Fill(dc, inside, Face);
  }
  Line(dc, Highlight, 0, page.top, 0, page.bottom - 1);
  Line(dc, Frame, 0, page.bottom - 1, page.right, page.bottom - 1);
  Line(dc, Frame, page.right - 1, page.top, page.right - 1, page.bottom);
  Line(dc, Shadow, 1, page.bottom - 2, page.right - 1, page.bottom - 2);
  Line(dc, Shadow, page.right - 2, page.top + 1, page.right - 2, page.bottom - 1);
  // The baseline under the unselected tabs.
  Line(dc, Highlight, 0, tabsBottom - 1, client.right, tabsBottom - 1);
  if ((Style & Tab::Stacked) == 0 && (ScrollLeft || ScrollRight)) {
    HDC const memory = ::CreateCompatibleDC(dc);
    TRect const arrows[] = {LeftArrowRect(), RightArrowRect()};
    HBITMAP const bitmaps[] = {LeftArrow, RightArrow};
    for (int i = 0; i < 2; ++i) {
      if (bitmaps[i]) {
        HGDIOBJ const old = ::SelectObject(memory, bitmaps[i]);
        ::StretchBlt(dc, arrows[i].left, arrows[i].top, arrows[i].Width(), arrows[i].Height(),
                     memory, 0, 0, arrows[i].Width(), arrows[i].Height(), SRCCOPY);
        ::SelectObject(memory, old);
      }
    }
    ::DeleteDC(memory);
  }
  // Rows are painted from the top one down to the one next to the page. Tabs come after the
  // baseline so that the selected tab can cover its part of it.
  for (int p = RowCount - 1; p >= 0; --p) {
    int const row = RowOrder[p];
    for (int i = Rows[row].First; i <= Rows[row].Last; ++i) {
      TRect rect;
      if (!GetTabRect(i, rect)) {
        continue;
      }
      if ((Style & Tab::Stacked) == 0 && rect.right >= LastVisibleRight && i != Origin) {
        break;
      }
      PaintTab(dc, i, rect);
    }
  }
}

void PropertyTab::PaintTab(HDC dc, int index, TRect const& cell) {
  bool const selected = index == Selected;
  TRect rect = cell;
  // Unselected tabs are drawn two pixels lower and one further right, so the selected one stands
  // out.
  if (!selected) {
    rect.top += 2;
    rect.left += 1;
  }
  TColor const fill = selected && (Style & Tab::ColorActive) != 0 ? ActiveColor : Face;
  // The selected tab is filled two pixels further down, which opens it towards the page. With a
  // height of 27 its bottom is 26 and the fill covers rows 26 and 27, wiping out the baseline at
  // 26.
  Fill(dc, TRect(rect.left + 1, rect.top + 1, rect.right, rect.bottom + (selected ? 2 : 0)), fill);
  Line(dc, Highlight, rect.left, rect.bottom + (selected ? 1 : 0), rect.left, rect.top + kCorner);
  Line(dc, Highlight, rect.left, rect.top + kCorner, rect.left + kCorner, rect.top);
  Line(dc, Highlight, rect.left + kCorner, rect.top, rect.right - kCorner, rect.top);
  Line(dc, Shadow, rect.right - kCorner, rect.top, rect.right - 1, rect.top + kCorner - 1);
  Line(dc, Shadow, rect.right - 1, rect.top + kCorner - 1, rect.right - 1, rect.bottom + 1);
  Line(dc, Frame, rect.right, rect.top + kCorner, rect.right, rect.bottom + 1);
  TRect text(rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 1);
  if (Images) {
    if (DrawImages) {
      int const image = Entries[index].ImageIndex < 0 ? index : Entries[index].ImageIndex;
      ::ImageList_DrawEx(*Images, image, dc, rect.left + kImageLeft,
                         rect.top + (rect.Height() - 16) / 2, 16, 16, CLR_NONE, CLR_NONE,
                         ILD_TRANSPARENT);
    }
    text.left += kImageRoom;
  }
  HGDIOBJ const old =
      ::SelectObject(dc, static_cast<HFONT>(selected ? *SelectedFont : *NormalFont));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, IsTabEnabled(index) ? ::GetSysColor(COLOR_WINDOWTEXT)
                                         : ::GetSysColor(COLOR_GRAYTEXT));
  char const* const caption = Entries[index].Text.c_str();
  if ((Style & Tab::DoubleHeight) != 0 && std::strpbrk(caption, " \r\n")) {
    TRect measure = text;
    int const height = ::DrawTextA(dc, caption, -1, &measure, DT_CALCRECT | DT_WORDBREAK);
    TRect placed = text;
    // DT_VCENTER works for single lines only, so wrapped text is centred by hand: text 32 high in
    // a space of 36 moves down by 2.
    placed.top += (text.Height() - height) / 2;
    ::DrawTextA(dc, caption, -1, &placed, DT_CENTER | DT_WORDBREAK);
  } else {
    ::DrawTextA(dc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (selected && HasFocus) {
    TRect focus(text.left + 1, text.top + 1, text.right - 1, text.bottom - 1);
    ::DrawFocusRect(dc, &focus);
  }
  ::SelectObject(dc, old);
}
