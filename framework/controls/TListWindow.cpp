/*
 * Wraps the system list view: records describe items, columns, searches and hits, and the window
 * class sends them in LVM_ messages. A record's mask or flags tell the control which fields count,
 * so the setters of such fields switch on the matching bit along with the value. Text in an item
 * or column record is either borrowed from the caller or held in the record's own Buffer, and the
 * copying, AllocCache and FlushCache keep the two cases apart. Selection is read by walking the
 * selected items, and sorting calls back through TGuardedSort into a TLwComparator.
 */
#include "framework/controls/TListWindow.h"

#include "framework/base/CallbackSeries.h"
#include "framework/base/TXUvelle.h"
#include "framework/graphics/TFont.h"
#include "framework/window/TCommCtrl.h"

#include <cstring>

namespace {

LPARAM Param(void const* record) {
  return reinterpret_cast<LPARAM>(record);
}

// LPSTR_TEXTCALLBACKA is a marker, not the address of a text: it makes the control ask its parent
// for the text. It must not be read, measured or copied as a string.
bool IsRealText(char const* text) {
  return text != nullptr && text != LPSTR_TEXTCALLBACKA;
}

// A new buffer with the text (at most 259 characters).
char* BufferWith(char const* text) {
  char* const buffer = new char[kListWindTextSize];
  buffer[0] = '\0';
  if (IsRealText(text)) {
    lstrcpynA(buffer, text, kListWindTextSize);
  }
  return buffer;
}

// A copied record whose original's text was the original's own buffer gets a
// buffer of its own: two records never own one buffer.
template <class TRecord> void TakeOwnCopy(TRecord& record, char*& buffer, char const* otherBuffer) {
  // Text borrowed from elsewhere stays borrowed: the copied pointer is kept and no buffer is made.
  if (otherBuffer && record.pszText == otherBuffer) {
    buffer = BufferWith(otherBuffer);
    record.pszText = buffer;
  }
}

// Points the record at text it does not own; a size of 0 takes the text's
// length.
template <class TRecord> void PointAtText(TRecord& record, char const* text, int size) {
  // The cast serves the struct, whose pszText is also used for output. The caller's text must last
  // as long as the record uses it.
  record.pszText = const_cast<char*>(text);
  // "Name" with a size of 0 gives 4; a null or callback text with a size of 0 stays at 0.
  record.cchTextMax = size != 0 || !IsRealText(text) ? size : lstrlenA(text);
}

// A fresh empty buffer for the record's text, which the record's text is
// when asked.
template <class TRecord> void MakeBuffer(TRecord& record, char*& buffer, bool use) {
  buffer = new char[kListWindTextSize];
  buffer[0] = '\0';
  if (use) {
    record.pszText = buffer;
    record.cchTextMax = kListWindTextSize;
  }
}

// Measures with the GUI font on the screen's device context, so no window is needed, and adds no
// margin. The old font goes back before the context is released, so that the GUI font does not
// stay selected in it.
int TextWidth(char const* text) {
  HDC const dc = GetDC(nullptr);
  HGDIOBJ const old = SelectObject(dc, static_cast<HFONT>(GetFont(FontGui)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

void RequireCommonControls() {
  if (!TCommCtrl::IsAvailable()) {
    TXCommCtrl::Raise();
  }
}

// The control hands its sort callback a single LPARAM, so comparator and value travel together
// behind one pointer.
struct TComparatorCall {
  TLwComparator const* Comparator;
  std::uint32_t Value;
};

// data1 and data2 are the lParam values of the two items, not their indexes.
int CompareByComparator(LPARAM data1, LPARAM data2, LPARAM call) {
  auto const* const c = reinterpret_cast<TComparatorCall const*>(call);
  return c->Comparator->Compare(data1, data2, c->Value);
}

} // namespace

// --- Item records ------------------------------------------------------------

TListWindItem::TListWindItem(UINT mask, bool withBuffer) : LVITEMA{} {
  this->mask = mask;
  if (withBuffer) {
    AllocCache(true);
  }
}

// Real text is copied into a buffer of the record's own, so the record can outlast its source; a
// null or callback text is carried over as it is.
TListWindItem::TListWindItem(LVITEMA const& item) : LVITEMA(item) {
  if ((mask & LVIF_TEXT) != 0 && IsRealText(pszText)) {
    Buffer = BufferWith(pszText);
    pszText = Buffer;
    cchTextMax = kListWindTextSize;
  }
}

TListWindItem::TListWindItem(char const* text, int subItem, int size) : LVITEMA{} {
  SetText(text, size);
  SetSubItem(subItem);
}

TListWindItem::TListWindItem(TListWindow& window, int index, int subItem, UINT mask) : LVITEMA{} {
  this->mask = mask;
  if ((mask & LVIF_TEXT) != 0) {
    // The control needs a place to write the text, so the buffer must exist before GetItem is
    // called below.
    AllocCache(true);
  }
  // With -1 the zeroed field stands: item 0 here, and the item itself instead of a sub-item below.
  if (index != -1) {
    iItem = index;
  }
  if (subItem != -1) {
    iSubItem = subItem;
  }
  // The answer is not passed on; a caller that must know whether the read succeeded uses
  // TListWindow::GetItem.
  window.GetItem(*this);
}

// Going through the constructor above copies real text even when the other record merely borrowed
// it; assignment keeps a borrowed pointer.
TListWindItem::TListWindItem(TListWindItem const& other)
    : TListWindItem(static_cast<LVITEMA const&>(other)) {}

TListWindItem& TListWindItem::operator=(TListWindItem const& other) {
  if (this != &other) {
    // Flushing comes first, while pszText and Buffer still belong together. The struct copy may
    // then leave pszText in the other record's buffer until TakeOwnCopy replaces it. Without the
    // self check, flushing would free the very text to be copied.
    FlushCache();
    static_cast<LVITEMA&>(*this) = other;
    TakeOwnCopy(*this, Buffer, other.Buffer);
  }
  return *this;
}

TListWindItem::~TListWindItem() {
  FlushCache();
}

// The text is borrowed, and a buffer made earlier stays allocated until FlushCache.
void TListWindItem::SetText(char const* text, int size) {
  mask |= LVIF_TEXT;
  PointAtText(*this, text, size);
}

// Without real text the caller's buffer is left as it was, so it should hold a terminated string
// beforehand.
void TListWindItem::GetText(char* buffer, int size) const {
  if ((mask & LVIF_TEXT) != 0 && IsRealText(pszText) && buffer && size > 0) {
    lstrcpynA(buffer, pszText, size);
  }
}

void TListWindItem::SetItemData(LPARAM data) {
  mask |= LVIF_PARAM;
  lParam = data;
}

LPARAM TListWindItem::GetItemData() const {
  // 0 stands for data the record does not carry as well as for a true 0.
  return (mask & LVIF_PARAM) != 0 ? lParam : 0;
}

void TListWindItem::SetImageIndex(int image) {
  mask |= LVIF_IMAGE;
  iImage = image;
}

int TListWindItem::GetImageIndex() const {
  return (mask & LVIF_IMAGE) != 0 ? iImage : 0;
}

void TListWindItem::SetState(UINT state) {
  mask |= LVIF_STATE;
  // The mask only grows, so a later call can turn a bit off: after SetState(LVIS_SELECTED),
  // SetState(0) still has that bit in the mask, and the control clears it.
  stateMask |= state;
  this->state = state;
}

UINT TListWindItem::GetState() const {
  return (mask & LVIF_STATE) != 0 ? state : 0;
}

void TListWindItem::SetStateImage(int index) {
  mask |= LVIF_STATE;
  stateMask |= LVIS_STATEIMAGEMASK;
  // The image is stored one-based from bit 12 up, where 0 means none: index 1 becomes 2 << 12 =
  // 0x2000, and -1 gives 0. GetStateImage reverses this.
  state = static_cast<UINT>(index + 1) << 12;
}

int TListWindItem::GetStateImage() const {
  if ((mask & LVIF_STATE) == 0 || (stateMask & LVIS_STATEIMAGEMASK) == 0) {
    return -1;
  }
  return static_cast<int>(state >> 12) - 1;
}

// Text in the old buffer is lost. With use false the new buffer is merely held, and pszText keeps
// a borrowed text if it has one.
void TListWindItem::AllocCache(bool use) {
  FlushCache();
  MakeBuffer(*this, Buffer, use);
}

void TListWindItem::FlushCache() {
  // LVM_GETITEM may point pszText at the control's own text instead of filling the buffer. So the
  // pointer is cleared when it is the buffer, while the buffer is freed in either case.
  if (pszText == Buffer) {
    pszText = nullptr;
  }
  delete[] Buffer;
  Buffer = nullptr;
}

// --- Column records ----------------------------------------------------------

TListWindColumn::TListWindColumn(UINT mask, int subItem) : LVCOLUMNA{} {
  this->mask = mask;
  SetSubItem(subItem);
  if ((mask & LVCF_TEXT) != 0) {
    AllocCache(true);
  }
}

TListWindColumn::TListWindColumn(TListWindow& window, int index, UINT mask, int subItem)
    : TListWindColumn(mask, subItem) {
  window.GetColumn(index, *this);
}

TListWindColumn::TListWindColumn(char const* text, int width, int format, int subItem)
    : LVCOLUMNA{} {
  SetText(text, 0);
  SetFormat(format);
  SetWidth(width, text);
  SetSubItem(subItem);
}

// The text stays borrowed here, unlike in the item's constructor from a raw record. Fields other
// than these six remain zero.
TListWindColumn::TListWindColumn(LVCOLUMNA const& column) : LVCOLUMNA{} {
  mask = column.mask;
  fmt = column.fmt;
  cx = column.cx;
  pszText = column.pszText;
  cchTextMax = column.cchTextMax;
  iSubItem = column.iSubItem;
}

TListWindColumn::TListWindColumn(TListWindColumn const& other) : LVCOLUMNA(other) {
  // The base copy has duplicated the other record's pointer; if it leads to that record's own
  // buffer, it would dangle once that record is gone.
  TakeOwnCopy(*this, Buffer, other.Buffer);
}

TListWindColumn& TListWindColumn::operator=(TListWindColumn const& other) {
  if (this != &other) {
    FlushCache();
    static_cast<LVCOLUMNA&>(*this) = other;
    TakeOwnCopy(*this, Buffer, other.Buffer);
  }
  return *this;
}

TListWindColumn::~TListWindColumn() {
  FlushCache();
}

void TListWindColumn::SetText(char const* text, int size) {
  mask |= LVCF_TEXT;
  PointAtText(*this, text, size);
}

void TListWindColumn::SetFormat(int format) {
  mask |= LVCF_FMT;
  fmt = format;
}

void TListWindColumn::SetSubItem(int subItem) {
  mask |= LVCF_SUBITEM;
  iSubItem = subItem;
}

void TListWindColumn::SetWidth(int width, char const* text) {
  mask |= LVCF_WIDTH;
  // A width of 0 asks for the width of the text; without real text it stays 0.
  cx = width == 0 && IsRealText(text) ? TextWidth(text) : width;
}

void TListWindColumn::AllocCache(bool use) {
  FlushCache();
  MakeBuffer(*this, Buffer, use);
}

void TListWindColumn::FlushCache() {
  // The test for a Buffer matters: with none, a null pszText would equal it, and the constructor's
  // AllocCache would strip the LVCF_TEXT just set. When a buffer in use goes, the bit goes too, so
  // the control does not look for text behind a null pointer.
  if (Buffer && pszText == Buffer) {
    pszText = nullptr;
    mask &= ~UINT(LVCF_TEXT);
  }
  delete[] Buffer;
  Buffer = nullptr;
}

// --- Search and hit-test records, comparator, notifications ---------------------

TLwFindInfo::TLwFindInfo() : LVFINDINFOA{} {}

void TLwFindInfo::SetData(LPARAM data) {
  flags |= LVFI_PARAM;
  lParam = data;
}

// The string is borrowed and must last until FindItem has returned. Without LVFI_PARTIAL an item's
// whole text has to match.
void TLwFindInfo::SetString(char const* text) {
  flags |= LVFI_STRING;
  psz = text;
}

void TLwFindInfo::SetPartial(char const* text) {
  flags |= LVFI_PARTIAL;
  SetString(text);
}

void TLwFindInfo::SetSubstring(char const* text) {
  // Removes the bit SetPartial may have left, so the match is for the whole text again.
  flags &= ~UINT(LVFI_PARTIAL);
  SetString(text);
}

void TLwFindInfo::SetWrap(bool on) {
  flags = on ? (flags | LVFI_WRAP) : (flags & ~UINT(LVFI_WRAP));
}

TLwHitTestInfo::TLwHitTestInfo() : LVHITTESTINFO{} {}

TLwHitTestInfo::TLwHitTestInfo(TPoint const& point) : LVHITTESTINFO{} {
  pt = point;
}

TLwComparator::~TLwComparator() = default;

int TLwComparator::Compare(LPARAM, LPARAM, std::uint32_t) const {
  // Equal for every pair, so a comparator that keeps this answer imposes no order.
  return 0;
}

TNotify::TNotify() : NMHDR{} {}

TNotify::TNotify(HWND window, UINT_PTR id, UINT code) : NMHDR{window, id, code} {}

TNmUpDown::TNmUpDown(HWND window, UINT_PTR id, UINT code, int position, int change) : NMUPDOWN{} {
  hdr = NMHDR{window, id, code};
  iPos = position;
  iDelta = change;
}

TTabKeyDown::TTabKeyDown() : NMTCKEYDOWN{} {}

TTabKeyDown::TTabKeyDown(HWND window, UINT_PTR id, UINT code, WORD key, UINT flags)
    : NMTCKEYDOWN{} {
  hdr = NMHDR{window, id, code};
  wVKey = key;
  this->flags = flags;
}

// --- The window ----------------------------------------------------------------

TListWindow::TListWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
  RequireCommonControls();
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
}

TListWindow::TListWindow(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {
  RequireCommonControls();
}

TListWindow::~TListWindow() = default;

int TListWindow::GetItemCount() {
  return static_cast<int>(SendMessage(LVM_GETITEMCOUNT));
}

// Reserves room and adds no items, which saves repeated growth before many insertions; in a list
// with LVS_OWNERDATA it sets the number of items itself.
bool TListWindow::SetItemCount(int count) {
  return SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(count)) != 0;
}

bool TListWindow::DeleteAnItem(int index) {
  return SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index)) != 0;
}

bool TListWindow::DeleteAllItems() {
  return SendMessage(LVM_DELETEALLITEMS) != 0;
}

// The record's mask says what to read, and with LVIF_TEXT it needs a buffer in place, as after
// AllocCache(true). An index or subItem of -1 keeps what the record holds.
bool TListWindow::GetItem(TListWindItem& item, int index, int subItem) {
  if (index != -1) {
    item.iItem = index;
  }
  if (subItem != -1) {
    item.iSubItem = subItem;
  }
  return SendMessage(LVM_GETITEMA, 0, Param(static_cast<LVITEMA*>(&item))) != 0;
}

bool TListWindow::SetItem(TListWindItem& item, int index, int subItem) {
  if (index != -1) {
    item.iItem = index;
  }
  if (subItem != -1) {
    item.iSubItem = subItem;
  }
  return SendMessage(LVM_SETITEMA, 0, Param(static_cast<LVITEMA*>(&item))) != 0;
}

// The record's iSubItem must be 0: the message inserts whole items, and sub-item texts are set
// afterwards.
int TListWindow::InsertItem(TListWindItem& item, int index) {
  if (index != -1) {
    item.iItem = index;
  }
  return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, Param(static_cast<LVITEMA*>(&item))));
}

int TListWindow::AddItem(TListWindItem& item) {
  int const count = GetItemCount();
  if (count != -1) {
    // One past the last index appends: with items 0 to 4 the new one asks for 5. A sorted list may
    // place it elsewhere, so go by the returned index.
    item.iItem = count;
  }
  return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, Param(static_cast<LVITEMA*>(&item))));
}

int TListWindow::GetItemText(int index, int subItem, char* buffer, int size) {
  LVITEMA item{};
  item.iSubItem = subItem;
  item.pszText = buffer;
  item.cchTextMax = size;
  return static_cast<int>(SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(index), Param(&item)));
}

bool TListWindow::SetItemText(int index, int subItem, char const* text) {
  TListWindItem item(text, subItem);
  return SetItemText(index, item);
}

// The row comes from index and the column from the record's iSubItem; its iItem plays no part.
bool TListWindow::SetItemText(int index, TListWindItem& item) {
  return SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(index),
                     Param(static_cast<LVITEMA*>(&item))) != 0;
}

UINT TListWindow::GetItemState(int index, UINT mask) {
  return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
}

// Bits outside the mask keep their value, so state 0 with mask LVIS_SELECTED deselects and touches
// nothing else. An index of -1 applies to all items.
bool TListWindow::SetItemState(int index, UINT state, UINT mask) {
  LVITEMA item{};
  item.state = state;
  item.stateMask = mask;
  return SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), Param(&item)) != 0;
}

// start itself is passed over, so -1 begins with item 0, and feeding back the last answer
// continues the walk until -1 comes back.
int TListWindow::GetNextItem(int start, UINT code) {
  return static_cast<int>(
      SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(code, 0)));
}

int TListWindow::FindItem(int start, TLwFindInfo const& find) {
  return static_cast<int>(SendMessage(LVM_FINDITEMA, static_cast<WPARAM>(start),
                                      Param(static_cast<LVFINDINFOA const*>(&find))));
}

int TListWindow::HitTest(TLwHitTestInfo& info) {
  return static_cast<int>(SendMessage(LVM_HITTEST, 0, Param(static_cast<LVHITTESTINFO*>(&info))));
}

bool TListWindow::GetItemPosition(int index, TPoint& point) {
  return SendMessage(LVM_GETITEMPOSITION, static_cast<WPARAM>(index), Param(&point)) != 0;
}

// The coordinates travel as 16-bit words, so they must lie between -32768 and 32767.
bool TListWindow::SetItemPosition(int index, TPoint const& point) {
  return SendMessage(LVM_SETITEMPOSITION, static_cast<WPARAM>(index),
                     MAKELPARAM(point.x, point.y)) != 0;
}

bool TListWindow::GetItemRect(int index, TRect& rect, int kind) {
  // The message reads from left which part of the item is wanted, such as LVIR_BOUNDS, and then
  // overwrites the rectangle with the answer.
  rect.left = kind;
  return SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), Param(&rect)) != 0;
}

bool TListWindow::Arrange(UINT code) {
  return SendMessage(LVM_ARRANGE, code) != 0;
}

bool TListWindow::EnsureVisible(int index, bool partial) {
  return SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partial) != 0;
}

// The list must have the focus. The edit window belongs to the control and is gone when editing
// ends, so its handle should not be kept.
HWND TListWindow::EditLabel(int index) {
  return reinterpret_cast<HWND>(SendMessage(LVM_EDITLABELA, static_cast<WPARAM>(index)));
}

HWND TListWindow::GetEditControl() {
  return reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL));
}

bool TListWindow::Update(int index) {
  return SendMessage(LVM_UPDATE, static_cast<WPARAM>(index)) != 0;
}

bool TListWindow::RedrawItems(int first, int last) {
  return SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last) != 0;
}

bool TListWindow::Scroll(int dx, int dy) {
  return SendMessage(LVM_SCROLL, static_cast<WPARAM>(dx), dy) != 0;
}

int TListWindow::InsertColumn(int index, TListWindColumn const& column) {
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(index),
                                      Param(static_cast<LVCOLUMNA const*>(&column))));
}

bool TListWindow::DeleteColumn(int index) {
  return SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(index)) != 0;
}

bool TListWindow::GetColumn(int index, TListWindColumn& column) {
  return SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(index),
                     Param(static_cast<LVCOLUMNA*>(&column))) != 0;
}

bool TListWindow::SetColumn(int index, TListWindColumn const& column) {
  return SendMessage(LVM_SETCOLUMNA, static_cast<WPARAM>(index),
                     Param(static_cast<LVCOLUMNA const*>(&column))) != 0;
}

int TListWindow::GetColumnWidth(int index) {
  return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index)));
}

bool TListWindow::SetColumnWidth(int index, int width) {
  // The width goes as a 16-bit word: LVSCW_AUTOSIZE, which is -1, arrives as 0xFFFF and is read as
  // signed.
  return SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), MAKELPARAM(width, 0)) != 0;
}

HIMAGELIST TListWindow::GetImageList(int kind) {
  return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(kind)));
}

// Answers the list it replaces. The control destroys the image lists it still holds when it goes,
// unless it has LVS_SHAREIMAGELISTS.
HIMAGELIST TListWindow::SetImageList(HIMAGELIST list, int kind) {
  return reinterpret_cast<HIMAGELIST>(
      SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list)));
}

// The image list is a new one that the caller must destroy; point receives the image's starting
// position.
HIMAGELIST TListWindow::CreateDragImage(int index, TPoint& point) {
  return reinterpret_cast<HIMAGELIST>(
      SendMessage(LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(index), Param(&point)));
}

COLORREF TListWindow::GetBkColor() {
  return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR));
}

bool TListWindow::SetBkColor(COLORREF color) {
  return SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color)) != 0;
}

COLORREF TListWindow::GetTextColor() {
  return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR));
}

bool TListWindow::SetTextColor(COLORREF color) {
  return SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color)) != 0;
}

COLORREF TListWindow::GetTextBkColor() {
  return static_cast<COLORREF>(SendMessage(LVM_GETTEXTBKCOLOR));
}

bool TListWindow::SetTextBkColor(COLORREF color) {
  return SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(color)) != 0;
}

UINT TListWindow::GetCallBackMask() {
  return static_cast<UINT>(SendMessage(LVM_GETCALLBACKMASK));
}

bool TListWindow::SetCallBackMask(UINT mask) {
  return SendMessage(LVM_SETCALLBACKMASK, mask) != 0;
}

int TListWindow::GetCountPerPage() {
  return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE));
}

int TListWindow::GetTopIndex() {
  return static_cast<int>(SendMessage(LVM_GETTOPINDEX));
}

bool TListWindow::GetOrigin(TPoint& point) {
  return SendMessage(LVM_GETORIGIN, 0, Param(&point)) != 0;
}

bool TListWindow::GetViewRect(TRect& rect) {
  return SendMessage(LVM_GETVIEWRECT, 0, Param(&rect)) != 0;
}

int TListWindow::GetStringWidth(char const* text) {
  return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTHA, 0, Param(text)));
}

int TListWindow::GetSelCount() {
  return static_cast<int>(SendMessage(LVM_GETSELECTEDCOUNT));
}

bool TListWindow::IsSelected(int index) {
  return (GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

bool TListWindow::SetSel(int index, bool select) {
  return SetItemState(index, select ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

// Selected items 2, 5 and 9 with a maxCount of 2 give 2 and 5 and the answer 2; GetSelCount tells
// beforehand how many there are.
int TListWindow::GetSelIndexes(int* indexes, int maxCount) {
  if (IsSingleSelection()) {
    return -1;
  }
  int taken = 0;
  for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0 && taken < maxCount;
       i = GetNextItem(i, LVNI_SELECTED)) {
    indexes[taken++] = i;
  }
  return taken;
}

// Walks the selection in the order of GetSelIndexes, so the texts match the indexes given there.
// Each buffer must hold size characters.
int TListWindow::GetSelStrings(char** buffers, int maxCount, int size, int subItem) {
  if (IsSingleSelection()) {
    return -1;
  }
  int taken = 0;
  for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0 && taken < maxCount;
       i = GetNextItem(i, LVNI_SELECTED)) {
    GetItemText(i, subItem, buffers[taken++], size);
  }
  return taken;
}

// Stops at the first refused index and leaves earlier changes in place, so false can mean a partly
// changed selection. A count of 0 or less changes nothing and answers true.
bool TListWindow::SetSelIndexes(int const* indexes, int count, bool select) {
  if (IsSingleSelection()) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (!SetSel(indexes[i], select)) {
      return false;
    }
  }
  return true;
}

// Both ends are included, so 2 to 4 sets three items; first greater than last changes nothing and
// answers true.
bool TListWindow::SetSelItemRange(bool select, int first, int last) {
  if (IsSingleSelection()) {
    return false;
  }
  for (int i = first; i <= last; ++i) {
    if (!SetSel(i, select)) {
      return false;
    }
  }
  return true;
}

bool TListWindow::SortItems(TLwComparator const& comparator, std::uint32_t value) {
  // Declared before sort and so destroyed after it: the pointer handed to sort stays valid for the
  // whole call.
  TComparatorCall comparatorCall{&comparator, value};
  TGuardedSort sort(CompareByComparator, Param(&comparatorCall));
  // The wrapper rethrows the comparator's failure once the sort is back.
  return UvelleSendMessage(GetHandle(), LVM_SORTITEMS, static_cast<WPARAM>(sort.Param()),
                           reinterpret_cast<LPARAM>(&TGuardedSort::Compare)) != 0;
}
