/*
 * Shows a window with one row per drive: its letter, a bar for the used share, and the free space.
 * Opening it first looks for an existing window, then for a document left without one, and only
 * then makes a new document, whose constructor scans the drives. The view measures the GUI font,
 * creates a row for each record and sizes its frame to fit. The rows keep pointers into the
 * document's array, and drive data comes through a replaceable probe.
 */
#include "program/audio/views/DiskInfoWindow.h"

#include "foundation/system/TModule.h"
#include "foundation/time/ValueFormatting.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/controls/TScroller.h"
#include "framework/dialogs/SmallDialogControls.h"
#include "framework/docview/TDocManager.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/shell/MDIChild.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TMenuDescr.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/PeripheryTexts.h"
#include "program/shell/LocalizedTexts.h"

#include <algorithm>

namespace {

// Figures of free space as the window shows them: an adaptive unit with two
// decimals.
constexpr long kFreeSpaceFormat = 130;
COLORREF const kUsedColor = RGB(255, 128, 128);

TDriveProbe const kFileLayerProbe{&TFile::GetDriveTypeA, &TFile::GetDiskSpace};
TDriveProbe const* gProbe = &kFileLayerProbe;

} // namespace

// Null brings back the file layer, so gProbe is never null. The pointer is kept, not a copy, so
// the probe must live as long as it is set. Drives are scanned when a document is made, so it has
// to be set before that.
void SetDriveProbe(TDriveProbe const* probe) {
  gProbe = probe != nullptr ? probe : &kFileLayerProbe;
}

TDocFactory<DiskInfoDoc>& DiskInfoFactory() {
  // Lives for the whole run, as the program's other templates do; made on
  // first use so that only programs that open the window list the type.
  static TDocFactory<DiskInfoDoc>* const factory = [] {
    auto* const made =
        new TDocFactory<DiskInfoDoc>("DiskInfo", ProgramText(kTextDiskSpaceDescription),
                                     TDocTemplateData::LivesByViews | TDocTemplateData::FileLess);
    // OpenDiskInfoWindow also uses this id to look up the menu resource.
    made->WindowId = 211;
    made->ProgramValue = 1000;
    return made;
  }();
  return *factory;
}

// --- Document -----------------------------------------------------------------

namespace {
// Read when a document is made: the texts are bound after the static objects.
TFileName const& DocumentName() {
  static TFileName const name(ProgramText(kTextDiskSpaceDocument));
  return name;
}
} // namespace

// The scan runs here, so a view finds the records complete when it builds its rows.
DiskInfoDoc::DiskInfoDoc() : TDocument(DiskInfoFactory(), &DocumentName(), nullptr), Drives{} {
  ScanDrives();
}

DiskInfoDoc::~DiskInfoDoc() = default;

void DiskInfoDoc::ScanDrives() {
  TWaitCursor const wait;
  // Only the first scan adds records, so the array does not change under rows that point into it.
  bool const first = ScanCount == 0;
  ++ScanCount;
  for (int index = 0; index < kMaxDrives; ++index) {
    char const root[] = {static_cast<char>('A' + index), ':', '\\', 0};
    TFileName const name(root);
    TFile::EDriveType const type = gProbe->Type(name);
    // These types are passed over before any space is asked for, which spares a wait on a floppy
    // drive or a network share.
    if (type == TFile::DT_NoRoot || type == TFile::DT_Floppy || type == TFile::DT_Network) {
      continue;
    }
    unsigned short const wideRoot[] = {static_cast<unsigned short>('A' + index), ':', '\\', 0};
    double total = 0;
    bool ok = false;
    double const free = gProbe->Space(wideRoot, &total, &ok);
    // A total of 0 means there is nothing to show, as for a drive without a medium, and it keeps
    // zero out of the stored records.
    if (total == 0 || !first || DriveCount >= kMaxDrives) {
      continue;
    }
    // Skipped drives leave no gap, so the slot says nothing about the letter; the index does. If
    // C: is the first drive accepted, slot 0 holds index 2.
    Drives[DriveCount++] = TDriveRecord{total, free, index, 1};
  }
}

// --- View ---------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(DiskInfoView, TLayoutWindow)
EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), END_RESPONSE_TABLE;

DiskInfoView::DiskInfoView(DiskInfoDoc& document)
    : TWindow(static_cast<TWindow*>(nullptr), nullptr), TLayoutWindow(nullptr),
      TView("DiskInfoView", document, this) {
  Attr.Style = WS_CHILD | WS_VISIBLE | 0x300000;
  SetBkgndColor(TColor::Sys3dFace);
  // The scroller starts without a range; EvSize sets it once the window has a size.
  SetScroller(new TScroller(this, 1, 1, 0, 0));
}

DiskInfoView::~DiskInfoView() = default;

void DiskInfoView::SetupWindow() {
  TLayoutWindow::SetupWindow();
  // An information context for the display is enough to measure text. The original font is
  // selected back before the context goes.
  TIC ic("DISPLAY", nullptr, nullptr, nullptr);
  HDC const hdc = ic.GetHDC();
  HGDIOBJ const oldFont = ::SelectObject(hdc, static_cast<HFONT>(GetFont(FontGui)));
  SIZE letter{};
  SIZE sizeText{};
  ::GetTextExtentPoint32A(hdc, "M ", 2, &letter);
  ::GetTextExtentPoint32A(hdc, " 0000.00 Mb", 11, &sizeText);
  ::SelectObject(hdc, oldFont);
  LetterWidth = letter.cx;
  SizeTextWidth = sizeText.cx;
  // Integer arithmetic on the text height: 15 pixels give a row of 25 and a gap of 12.
  RowHeight = sizeText.cy * 5 / 3;
  Gap = sizeText.cy * 5 / 6;

  auto& document = static_cast<DiskInfoDoc&>(*GetDocument());
  // Starts with the gap above the first row and grows by a row and a gap per drive: with 25 and
  // 12, three drives make 12 + 3 * 37 = 123.
  ContentHeight = Gap;
  for (int i = 0; i < document.DriveCount; ++i) {
    // The row gets the address of the record in the document, not a copy.
    auto* const row = new DiskWindow(*this, document.Drives[i]);
    TLayoutMetrics metrics(kLayoutPixels);
    metrics.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft, 10);
    metrics.Width.Absolute(EdgeWidth, LetterWidth + SizeTextWidth + kBarWidth);
    metrics.Height.Absolute(EdgeHeight, RowHeight);
    // The first row hangs from the top of the view, each later one from the bottom of the row
    // before, which is why Last moves on only after the metrics are set.
    if (Last == nullptr) {
      metrics.Y.Set(EdgeTop, RelSameAs, nullptr, EdgeTop, Gap);
      First = row;
    } else {
      metrics.Y.Set(EdgeTop, RelAfter, Last, EdgeBottom, Gap);
    }
    SetChildLayoutMetrics(*row, metrics);
    row->Create();
    Last = row;
    ContentHeight += RowHeight + Gap;
  }
  Layout();

  // The frame is sized from the content, with room for scroll bars and caption, and keeps its
  // position and its place in the stacking order.
  if (TWindow* const frame = GetParentO(); frame != nullptr && frame->GetHandle() != nullptr) {
    int const width = ContentWidth() + ::GetSystemMetrics(SM_CXVSCROLL);
    int const height =
        ContentHeight + ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYHSCROLL);
    ::SetWindowPos(frame->GetHandle(), nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Rows also leave through here, so the two pointers must not outlive the windows they name. They
// become null and do not move on to a neighbour.
void DiskInfoView::RemoveChild(TWindow* child) {
  if (child == First) {
    First = nullptr;
  }
  if (child == Last) {
    Last = nullptr;
  }
  TLayoutWindow::RemoveChild(child);
}

void DiskInfoView::EvSize(unsigned sizeType, TSize& size) {
  TLayoutWindow::EvSize(sizeType, size);
  if (GetScroller() == nullptr || InSize) {
    return;
  }
  // Setting the range shows or hides a bar, which sizes the view again.
  InSize = true;
  RECT client{};
  ::GetClientRect(GetHandle(), &client);
  // The range is the part of the content that does not fit: 123 pixels of rows in a client height
  // of 100 give 23, and 0 if all of it fits.
  GetScroller()->SetRange(std::max(0L, static_cast<long>(ContentWidth() - client.right)),
                          std::max(0L, static_cast<long>(ContentHeight - client.bottom)));
  InSize = false;
}

// --- One drive ------------------------------------------------------------------

DiskWindow::DiskWindow(DiskInfoView& view, TDriveRecord const& drive)
    : TWindow(&view, nullptr), Drive(&drive), View(&view) {
  // The record and the view are held by pointer, so the document and the view must outlive this
  // row.
  Attr.Style = WS_CHILD | WS_VISIBLE;
  SetBkgndColor(TColor::Sys3dFace);
}

DiskWindow::~DiskWindow() = default;

void DiskWindow::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  HDC const hdc = dc.GetHDC();
  RECT client{};
  ::GetClientRect(GetHandle(), &client);
  HGDIOBJ const oldFont = ::SelectObject(hdc, static_cast<HFONT>(GetFont(FontGui)));
  int const oldMode = ::SetBkMode(hdc, TRANSPARENT);

  char const letter[] = {static_cast<char>('A' + Drive->Index), 0};
  RECT letterBox = client;
  ::DrawTextA(hdc, letter, 1, &letterBox, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);

  int const x = View->LetterWidth;
  // The white bar is painted at full width first and the used part over it, so the white that
  // remains stands for free space.
  RECT bar{x, 0, x + DiskInfoView::kBarWidth, client.bottom};
  ::FillRect(hdc, &bar, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  // A total of 500 with 125 free gives 0.75 of the bar. A zero total counts as full, which avoids
  // the division, and the clamp holds the bar in its place if free exceeds total.
  double const used = Drive->Total != 0 ? (Drive->Total - Drive->Free) / Drive->Total : 1.0;
  bar.right = x + static_cast<int>(std::clamp(used, 0.0, 1.0) * DiskInfoView::kBarWidth);
  HBRUSH const usedBrush = ::CreateSolidBrush(kUsedColor);
  ::FillRect(hdc, &bar, usedBrush);
  ::DeleteObject(usedBrush);

  TString<char> const text =
      FileSizeToString(static_cast<long long>(Drive->Free), kFreeSpaceFormat);
  // Right-aligned in the whole row, whose width leaves SizeTextWidth to the right of the bar for
  // this text.
  RECT textBox = client;
  ::DrawTextA(hdc, text.c_str(), -1, &textBox, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);

  ::SetBkMode(hdc, oldMode);
  ::SelectObject(hdc, oldFont);
}

// --- Opening --------------------------------------------------------------------

TWindow* OpenDiskInfoWindow(WINDOWPLACEMENT const* placement, bool activate) {
  TDocManager* const manager = DocManager();
  if (manager == nullptr) {
    return nullptr;
  }
  if (TWindow* const shown = manager->ShowAnyInstance(DiskInfoFactory(), placement, activate)) {
    return shown;
  }
  // Done only when a new window is about to be made; an instance already shown has returned above.
  if (MDIClient* const client = MDIClient::Of(manager)) {
    client->EnsureNoMaximizedMDIChild();
  }
  // A document whose window went without it is shown again rather than
  // doubled.
  auto* document = static_cast<DiskInfoDoc*>(manager->FindFirst(DiskInfoFactory()));
  if (document == nullptr) {
    document = DiskInfoFactory().MakeDocument();
  }
  auto* const view = new DiskInfoView(*document);
  auto* const child = new MDIChild(view);
  child->SetCaption(ProgramText(kTextDiskSpaceTitle));
  // The document's menu (the template's window id) joins the frame's
  // object group while the window is active.
  TModule* const localized = GetLocalizedRsc();
  int const menu = DiskInfoFactory().WindowId;
  // The menu is attached only if the localized module has it; otherwise the window opens without
  // one.
  if (localized != nullptr && child->GetApplication() != nullptr &&
      ::FindResourceA(localized->GetHandle(), MAKEINTRESOURCEA(menu), RT_MENU) != nullptr) {
    child->SetMenuDescr(TMenuDescr::GetInstance(*child->GetApplication(), TResId(menu), 0, 0, 0, 1,
                                                0, 0, 0, 0, localized));
  }
  // Set before Create, so that the window is made with the stored placement.
  if (placement != nullptr) {
    child->SetPlacement(*placement);
  }
  if (!child->Create()) {
    return nullptr;
  }
  ::ShowWindow(child->GetHandle(), activate ? SW_SHOW : SW_SHOWNA);
  return child;
}
