/*
 * Edits a copy of a unit's page layout, with a scaled preview of the sheet in which a click picks
 * the label position to edit. Control changes flow through SaveData into the copy, which the
 * preview reads by pointer when it paints; UpdateControls carries values the other way. The
 * preview's Current decides which position the two offset edits stand for, so offsets are stored
 * before the selection moves and shown after it. The unit itself changes only when the dialog ends
 * with IDOK and the copy is submitted.
 */
#include "program/label/TLabelPageLayoutDialog.h"

#include "foundation/core/NumericUtilities.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TOutputBitmap.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TUIThreadData.h"
#include "program/label/LabelDrawing.h"
#include "program/label/LabelOperations.h"
#include "program/label/TLabelUnit.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/OkApplyDialog.h"
#include "program/shell/ProgramGlobals.h"
#include "program/shell/TPresetBox.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTextCentimetres = 2077;

TString<unsigned short> Centimetres() {
  return TString<unsigned short>((TString<char>(" ") + ProgramText(kTextCentimetres)).c_str());
}

char const* SettingsNameOf(int resourceId) {
  switch (resourceId) {
  case kBackPageLayoutDialog:
    return "CaseBackPageLayout";
  case kDiscPageLayoutDialog:
    return "DiskPageLayout";
  default:
    return "CaseFrontPageLayout";
  }
}

// The template has to fit the layout's kind, because the dialog creates the two-page box and the
// spine edit by Kind and not by the resource it was given.
int ResourceOfKind(int kind) {
  switch (kind) {
  case kCaseBack:
    return kBackPageLayoutDialog;
  case kDisc:
    return kDiscPageLayoutDialog;
  default:
    return kFrontPageLayoutDialog;
  }
}

// Rounding matters for typed values: 4.35 * 100 comes out just below 435 in binary, and a cast
// alone would store 434.
int Round(double value) {
  return static_cast<int>(RoundToClosestInteger(value));
}

} // namespace

// --- The preview ------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLabelPageLayoutPreview, TControl)
EV_MESSAGE(WM_SETCURSOR, EvSetCursor, B_U_U_U),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT), END_RESPONSE_TABLE;

// The layout is kept as a pointer, so it must outlive the preview; in return each repaint shows
// the owner's latest edits without any copying.
TLabelPageLayoutPreview::TLabelPageLayoutPreview(TWindow* parent, int id, bool singleSelection,
                                                 TLabelPageLayout const* layout,
                                                 TLayoutSelectionCallback callback, void* data)
    : TControl(parent, id, nullptr, 0, 0, 10, 10), Layout(layout), Paper(0, 0, 0, 0),
      Callback(callback), CallbackData(data), SingleSelection(singleSelection) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
  SetBkgndColor(TColor::Transparent);
}

void TLabelPageLayoutPreview::GetWindowClass(WNDCLASSA& windowClass) {
  TControl::GetWindowClass(windowClass);
  // The scale depends on the client size, so any resize has to repaint the whole control. Paint
  // covers the full area itself, which is why no background brush is set below.
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.hbrBackground = nullptr;
  windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
}

// Draws into an off-screen bitmap and copies the finished area to the window. It also records the
// sheet and label rectangles in client pixels, which HitTest uses, so clicks are judged by what
// was last painted.
void TLabelPageLayoutPreview::Paint(TDC& dc, bool, TRect& area, TPrintHelper const*) {
  TRect const client = GetClientRect();
  if (client.Width() <= 0 || client.Height() <= 0 || Layout == nullptr) {
    return;
  }
  TOutputBitmap output(dc, TSize(client.Width(), client.Height()), "LabelPageLayoutPreview");
  TBitmap* const bitmap = output.GetBitmap();
  if (bitmap == nullptr) {
    return;
  }
  TMemoryDC memory(dc);
  memory.Select(*bitmap);
  HDC const hdc = memory.GetHDC();
  {
    TLabelBrush const grey(::CreateSolidBrush(0x808080));
    ::FillRect(hdc, &client, grey);
  }
  TLabelPageLayout const& layout = *Layout;
  int w = layout.Paper.cx;
  int h = layout.Paper.cy;
  // Only the sheet is turned; the positions and label sizes below are used as they stand.
  if (layout.Landscape) {
    std::swap(w, h);
  }
  int const aw = client.Width() - 10;
  int const ah = client.Height() - 10;
  // The smaller ratio makes both sides fit. A 220 by 310 client leaves 210 by 300, so a 2100 by
  // 2970 sheet gets min(0.1, 0.101) = 0.1 and is drawn 210 by 297 from (5, 5); a position of (200,
  // 200) lands at (25, 25). A sheet without area gets scale 0 and avoids the division.
  float const s = (w > 0 && h > 0) ? std::min(static_cast<float>(aw) / static_cast<float>(w),
                                              static_cast<float>(ah) / static_cast<float>(h))
                                   : 0.0f;
  int const d = static_cast<int>(static_cast<float>(w) * s);
  int const e = static_cast<int>(static_cast<float>(h) * s);
  int const x0 = (aw - d) / 2 + 5;
  int const y0 = (ah - e) / 2 + 4;
  Paper = TRect(x0, y0, x0 + d, y0 + e);
  TLabelPen const black(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  {
    // The shadow is painted first, so the sheet covers all of it but the 3-pixel strips at the
    // right and bottom.
    TRect shadow = Paper;
    shadow.Shift(3, 3);
    ::FillRect(hdc, &shadow, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    TLabelGdiSelect const pen(hdc, black);
    TLabelGdiSelect const brush(hdc, ::GetStockObject(WHITE_BRUSH));
    ::SetBkMode(hdc, OPAQUE);
    ::Rectangle(hdc, Paper.left, Paper.top, Paper.right, Paper.bottom);
  }
  auto scaled = [s](int length) { return static_cast<int>(static_cast<float>(length) * s); };
  int width = 0;
  int height = 0;
  switch (layout.Kind) {
  case kCaseBack:
    // The stored width of a back excludes its spines, so both are added: a label of 1370 with
    // spines of 65 is drawn as 1500 wide.
    width = scaled(layout.Label.cx + 2 * layout.Second.cx);
    height = scaled(layout.Label.cy);
    break;
  case kDisc:
    width = height = scaled(layout.Label.cx);
    break;
  default:
    // Scaling one page before doubling gives both pages the same number of pixels, which puts the
    // fold exactly in the middle.
    width = scaled(layout.Label.cx) * (layout.TwoPageFront ? 2 : 1);
    height = scaled(layout.Label.cy);
    break;
  }
  // Rebuilt on each paint in the order of Positions, so an index into this list is also an index
  // into the layout.
  PositionRects.clear();
  TLabelBrush const selection(::CreateSolidBrush(kLayoutSelectionColor));
  TLabelGdiSelect const pen(hdc, black);
  for (std::size_t i = 0; i < layout.Positions.size(); ++i) {
    int const left = x0 + scaled(layout.Positions[i].cx);
    int const top = y0 + scaled(layout.Positions[i].cy);
    TRect const r(left, top, left + width, top + height);
    PositionRects.push_back(r);
    // In multiple selection bit i of Mask stands for position i, wrapping after 32: a mask of 5
    // marks positions 0 and 2.
    bool const selected =
        SingleSelection ? static_cast<int>(i) == Current : (Mask & (1u << (i % 32))) != 0;
    TLabelGdiSelect const brush(hdc, selected ? static_cast<HGDIOBJ>(selection.Get())
                                              : ::GetStockObject(WHITE_BRUSH));
    switch (layout.Kind) {
    case kCaseBack: {
      ::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
      // Rounded up, so that even a very thin spine stays at least one pixel wide at a small scale.
      int const c = static_cast<int>(std::ceil(static_cast<float>(layout.Second.cx) * s));
      ::MoveToEx(hdc, r.left + c, r.top, nullptr);
      ::LineTo(hdc, r.left + c, r.bottom);
      ::MoveToEx(hdc, r.right - c, r.top, nullptr);
      ::LineTo(hdc, r.right - c, r.bottom);
      break;
    }
    case kDisc: {
      ::Ellipse(hdc, r.left, r.top, r.right, r.bottom);
      // The hole as the disc frame draws it: the inset on every side.
      int const inset = scaled(layout.Label.cy);
      // Selected afresh because the disc's own brush may be the selection colour, and the hole has
      // to stay white.
      TLabelGdiSelect const white(hdc, ::GetStockObject(WHITE_BRUSH));
      ::Ellipse(hdc, r.left + inset, r.top + inset, r.right - inset, r.bottom - inset);
      break;
    }
    default:
      ::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
      if (layout.TwoPageFront) {
        int const fold = (r.left + r.right) / 2;
        ::MoveToEx(hdc, fold, r.top, nullptr);
        ::LineTo(hdc, fold, r.bottom);
      }
      break;
    }
  }
  ::BitBlt(dc.GetHDC(), area.left, area.top, area.Width(), area.Height(), hdc, area.left, area.top,
           SRCCOPY);
  // The bitmap is taken out of the memory context before either is destroyed, since GDI does not
  // delete a bitmap that is still selected.
  memory.RestoreBitmap();
}

// Right and bottom edges are excluded, so labels that touch do not share a pixel. Where rectangles
// overlap the lowest index wins; -1 means that no label was hit.
int TLabelPageLayoutPreview::HitTest(TPoint const& point) const {
  for (std::size_t i = 0; i < PositionRects.size(); ++i) {
    TRect const& r = PositionRects[i];
    if (r.left <= point.x && point.x < r.right && r.top <= point.y && point.y < r.bottom) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool TLabelPageLayoutPreview::EvSetCursor(HWND window, unsigned hitTest, unsigned mouseMsg) {
  if (hitTest != HTCLIENT) {
    return TWindow::EvSetCursor(window, hitTest, mouseMsg);
  }
  // The message carries no position, so the cursor is fetched in screen coordinates and converted
  // to the client coordinates of the recorded rectangles.
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(GetHandle(), &cursor);
  HCURSOR shape = nullptr;
  if (HitTest(TPoint(cursor.x, cursor.y)) >= 0 && GetCommonRsc() != nullptr) {
    shape = GetCommonRsc()->LoadCursorA(MAKEINTRESOURCEA(kLayoutPositionCursor));
  }
  ::SetCursor(shape != nullptr ? shape : ::LoadCursor(nullptr, IDC_ARROW));
  // True tells Windows that the cursor is set, so default handling does not replace it.
  return true;
}

// Reports a click in two phases: phase 1 while Current still names the old position, so the owner
// can save its edits, and phase 0 once the new selection is in place. In single selection a click
// beside all labels clears the selection.
void TLabelPageLayoutPreview::EvLButtonDown(unsigned, TPoint& point) {
  if (!Enabled) {
    return;
  }
  if (Callback != nullptr) {
    Callback(Current, Mask, 1, CallbackData);
  }
  if (SingleSelection) {
    Mask = 0;
  }
  int const hit = HitTest(point);
  // A miss changes nothing in multiple selection, and returning here also keeps a negative hit out
  // of the shift below.
  if (!SingleSelection && hit < 0) {
    return;
  }
  Current = hit;
  if (!SingleSelection) {
    std::uint32_t const bit = 1u << (hit % 32);
    // With positions 0 and 2 marked the mask is 5. Clicking 2 leaves 1 and sets Current to -1, as
    // no single position was picked; clicking 0 then would empty the mask, so its bit is put back
    // and Current is 0.
    Mask ^= bit;
    if ((Mask & bit) == 0) {
      if (Mask != 0) {
        Current = -1;
      } else {
        // One position always stays selected.
        Mask = bit;
      }
    }
  }
  Invalidate(true);
  if (Callback != nullptr) {
    Callback(Current, Mask, 0, CallbackData);
  }
}

// --- The dialog ----------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLabelPageLayoutDialog, Dialog)
EV_COMMAND(kLayoutLandscape, CmLandscapeOrTwoPage),
    EV_COMMAND(kLayoutTwoPage, CmLandscapeOrTwoPage),
    EV_COMMAND(kLayoutDefaultSize, CmDefaultSize), END_RESPONSE_TABLE;

// The preset box is given the dialog's own copy, so it does not reach the unit's layout. The
// number edits and the preview are not made here but in SetupWindow.
TLabelPageLayoutDialog::TLabelPageLayoutDialog(TWindow* parent, TLabelPageLayout const& layout,
                                               int resourceId)
    : Dialog(parent, resourceId, GetLocalizedRsc()), PresetBox(nullptr), Layout(layout),
      PositionCount(static_cast<std::int32_t>(layout.Positions.size())) {
  SetIdentity(SettingsNameOf(resourceId));
  PresetBox = CreatePresetBox(this, kLayoutPresetBox, &Layout, nullptr, false);
  CreateCheckBox(kLayoutLandscape, Layout.Landscape);
  CreateStaticText(kLayoutOffsetXCaption);
  CreateStaticText(kLayoutOffsetYCaption);
  if (Layout.Kind == kCaseFront) {
    CreateCheckBox(kLayoutTwoPage, Layout.TwoPageFront);
  }
  CreateButton(kLayoutDefaultSize);
  CreateBitmapButton(IDOK, ProgramBitmap::Ok);
  CreateBitmapButton(IDCANCEL, ProgramBitmap::Cancel);
  CreateBitmapButton(kHelpCommand, ProgramBitmap::Help);
}

TLabelPageLayoutDialog::~TLabelPageLayoutDialog() = default;

void TLabelPageLayoutDialog::SetupWindow() {
  Dialog::SetupWindow();
  SetSizeHint(kLayoutPresetBox, "ry");
  TString<unsigned short> const cm = Centimetres();
  // The disc's hole inset starts at the kind's default, which lies below
  // the label sizes' range.
  TLabelSizes defaults;
  // For a disc the height edit holds the hole inset, so its lower limit may have to drop below the
  // usual 4 cm.
  double heightMinimum = 4;
  if (Layout.Kind == kDisc && GetDefaultLabelSizes(kDisc, &defaults)) {
    heightMinimum = std::min(heightMinimum, defaults.Label.cy / 100.0);
  }
  // Each row names the member that receives the new control, so the loop can create and store all
  // edits alike. Layout values are divided by 100 because a centimetre is 100 stored units: 2100
  // shows as 21.
  struct TEdit {
    TRealNumberEditControl** Edit;
    int Id;
    bool Unit;
    double Value;
    double Minimum;
    double Maximum;
    int Decimals;
    char const* Key;
    int Entries;
  } const edits[] = {
      {&Count, kLayoutPositionCount, false, static_cast<double>(PositionCount), 1, 20, 0, "nviews",
       5},
      {&PaperWidth, kLayoutPaperWidth, true, Layout.Paper.cx / 100.0, 5, 50, 2, "psx", 10},
      {&PaperHeight, kLayoutPaperHeight, true, Layout.Paper.cy / 100.0, 5, 50, 2, "psy", 10},
      {&LabelWidth, kLayoutLabelWidth, true, Layout.Label.cx / 100.0, 4, 20, 2, "p1x", 10},
      {&LabelHeight, kLayoutLabelHeight, true, Layout.Label.cy / 100.0, heightMinimum, 20, 2, "p1y",
       10},
      {&SpineWidth, kLayoutSpineWidth, true, Layout.Second.cx / 100.0, 0.5, 1, 2, "p2x", 10},
      {&OffsetX, kLayoutOffsetX, true, 0, 0, 50, 2, "ofx", 10},
      {&OffsetY, kLayoutOffsetY, true, 0, 0, 50, 2, "ofy", 10},
  };
  for (TEdit const& e : edits) {
    // SaveData and UpdateControls make the same test on Kind before they touch the spine edit.
    if (e.Id == kLayoutSpineWidth && Layout.Kind != kCaseBack) {
      continue;
    }
    *e.Edit = TRealNumberEditControl::New(this, e.Id, e.Unit ? cm.c_str() : nullptr, e.Value,
                                          e.Minimum, e.Maximum, e.Decimals);
    (*e.Edit)->AllowHistory(e.Key, e.Entries, false);
    Attach(*e.Edit, nullptr);
  }
  Preview = new TLabelPageLayoutPreview(this, kLayoutPreview, true, &Layout, OnSelection, this);
  Attach(Preview, nullptr);
  // Needs the edits and the preview to exist, because it fills the former and asks the latter for
  // the current position.
  UpdateControls();
  RefreshPresetTitle();
}

double TLabelPageLayoutDialog::ValueOf(TRealNumberEditControl* edit) const {
  double value = 0;
  if (edit != nullptr) {
    edit->GetValue(&value, true);
  }
  return value;
}

void TLabelPageLayoutDialog::SetValueOf(TRealNumberEditControl* edit, double value) {
  if (edit != nullptr) {
    edit->SetValue(value, false, false, false);
  }
}

void TLabelPageLayoutDialog::InvalidatePreview() {
  if (Preview != nullptr && Preview->GetHandle() != nullptr) {
    Preview->Invalidate(true);
  }
}

bool TLabelPageLayoutDialog::SaveData() {
  // No count edit means that SetupWindow has not made the controls yet; reading them would replace
  // the layout's sizes with zeros.
  if (Count == nullptr) {
    return true;
  }
  PositionCount = static_cast<std::int32_t>(ValueOf(Count));
  Layout.Paper.cx = Round(ValueOf(PaperWidth) * 100);
  Layout.Paper.cy = Round(ValueOf(PaperHeight) * 100);
  Layout.Label.cx = Round(ValueOf(LabelWidth) * 100);
  Layout.Label.cy = Round(ValueOf(LabelHeight) * 100);
  if (Layout.Kind == kCaseBack) {
    Layout.Second.cx = Round(ValueOf(SpineWidth) * 100);
  }
  Layout.Landscape = IsChecked(kLayoutLandscape, true);
  if (Layout.Kind == kCaseFront) {
    Layout.TwoPageFront = IsChecked(kLayoutTwoPage, true);
  }
  StoreCurrentOffset();
  return true;
}

// The reverse of SaveData. The position count is left out, so its edit keeps the number it shows.
void TLabelPageLayoutDialog::UpdateControls() {
  if (Count == nullptr) {
    return;
  }
  SetValueOf(PaperWidth, Layout.Paper.cx / 100.0);
  SetValueOf(PaperHeight, Layout.Paper.cy / 100.0);
  SetValueOf(LabelWidth, Layout.Label.cx / 100.0);
  SetValueOf(LabelHeight, Layout.Label.cy / 100.0);
  if (Layout.Kind == kCaseBack) {
    SetValueOf(SpineWidth, Layout.Second.cx / 100.0);
  }
  SetCheck(kLayoutLandscape, Layout.Landscape ? BST_CHECKED : BST_UNCHECKED, true);
  if (Layout.Kind == kCaseFront) {
    SetCheck(kLayoutTwoPage, Layout.TwoPageFront ? BST_CHECKED : BST_UNCHECKED, true);
  }
  ShowCurrentOffset();
  InvalidatePreview();
}

void TLabelPageLayoutDialog::StoreCurrentOffset() {
  int const current = Preview != nullptr ? Preview->Current : -1;
  // Current can lie beyond the list after the count was lowered: with position 3 selected and the
  // count set to 2, the offsets belong to nothing and are not stored.
  if (current >= 0 && current < static_cast<int>(Layout.Positions.size())) {
    Layout.Positions[static_cast<std::size_t>(current)] =
        TSize(Round(ValueOf(OffsetX) * 100), Round(ValueOf(OffsetY) * 100));
  }
}

void TLabelPageLayoutDialog::ShowCurrentOffset() {
  int const current = Preview != nullptr ? Preview->Current : -1;
  bool const valid = current >= 0 && current < static_cast<int>(Layout.Positions.size());
  if (valid) {
    TSize const& position = Layout.Positions[static_cast<std::size_t>(current)];
    SetValueOf(OffsetX, position.cx / 100.0);
    SetValueOf(OffsetY, position.cy / 100.0);
  }
  for (int id : {kLayoutOffsetX, kLayoutOffsetY, kLayoutOffsetXCaption, kLayoutOffsetYCaption}) {
    // Without a valid position the edits keep their last numbers but are disabled along with their
    // captions, so they cannot be changed.
    EnableControl(id, valid);
  }
}

void TLabelPageLayoutDialog::RefreshPresetTitle() {
  if (PresetBox == nullptr || PresetBox->GetHandle() == nullptr) {
    return;
  }
  TString<char> title = Layout.Title;
  // Compares the copy with its preset file, so pending edits must already be in Layout for the
  // star to be right.
  if (Layout.IsModified()) {
    title += " *";
  }
  PresetBox->SetComboTitle(title.c_str());
}

// Both phases read the preview's Current themselves, which is why the index and mask passed in are
// ignored.
void TLabelPageLayoutDialog::OnSelection(int, std::uint32_t, int phase, void* data) {
  auto* const dialog = static_cast<TLabelPageLayoutDialog*>(data);
  if (phase == 1) {
    dialog->StoreCurrentOffset();
  } else {
    dialog->ShowCurrentOffset();
  }
}

// The list is resized before SaveData, so the offsets are stored against the new length. Growing
// adds positions at (0, 0), shrinking drops them from the end. The id test below depends on the
// numeric order of the control ids.
bool TLabelPageLayoutDialog::OnNewControlValue(int id, double value, bool) {
  if (id == kLayoutPositionCount) {
    // A negative value converted to an unsigned size would ask for an enormous list, so it is
    // raised to 0 first.
    std::size_t const n = static_cast<std::size_t>(std::max(0, static_cast<int>(value)));
    Layout.Positions.resize(n, TSize(0, 0));
  }
  if (id == kLayoutPositionCount ||
      (id >= kLayoutPaperHeight && id <= kLayoutOffsetY && id != kLayoutLandscape &&
       id != kLayoutOffsetXCaption && id != kLayoutOffsetYCaption)) {
    SaveData();
    InvalidatePreview();
  }
  return true;
}

void TLabelPageLayoutDialog::CmLandscapeOrTwoPage() {
  SaveData();
  InvalidatePreview();
}

void TLabelPageLayoutDialog::CmDefaultSize() {
  // The defaults go into the layout first and then into the edits; calling SaveData in between
  // would overwrite them with the old numbers.
  Layout.SetDefaultLabelSize();
  UpdateControls();
}

// Does the title comparison only after user input, not on every idle call. SaveData comes first,
// since the title compares the stored layout and ShowCurrentOffset would otherwise put the old
// offsets back into the edits.
void TLabelPageLayoutDialog::OnIdle() {
  if (ExistUserEvent()) {
    ClearUserEvent();
    SaveData();
    RefreshPresetTitle();
    ShowCurrentOffset();
  }
  Dialog::OnIdle();
}

void TLabelPageLayoutDialog::CloseWindow(int retVal) {
  if (retVal == IDOK) {
    SaveData();
    // Keeps the confirmed layout as the last-used one, which a new TLabelPageLayout tries to load
    // when it is constructed.
    Layout.SaveLast();
  }
  Dialog::CloseWindow(retVal);
}

void EditUnitPageLayout(TWindow* parent, TLabelUnit& unit) {
  TWindow* const main = ProgramMainWindow();
  TLabelPageLayoutDialog dialog(main != nullptr ? main : parent, unit.PageLayout,
                                ResourceOfKind(unit.PageLayout.Kind));
  // Any other result drops the dialog's copy and leaves the unit as it was.
  if (dialog.Execute() == IDOK) {
    SubmitChangePageLayout(unit, dialog.GetLayout());
  }
}
