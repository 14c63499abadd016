/*
 * Shows and applies a three-band equaliser through a dialog with one page of seven spin edits and
 * a response graph. Values go from the EqOpcodes block into the edits by SetControlsFromParameters
 * and back by SaveData, and OnApply then runs ProcessEq on the selection of the active wave. The
 * graph reads the edits rather than the block, so it follows values not yet saved. It keeps each
 * band's factors per column and computes anew only the bands that changed since the last paint.
 */
#include "program/audio/processing/EqDialog.h"

#include "foundation/errors/TException.h"
#include "framework/docview/TDocManager.h"
#include "framework/graphics/Curve3D.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TPalette.h"
#include "framework/valueedit/TSpinEdit.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/TWave.h"
#include "program/audio/processing/EqResponse.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The spin edits in the page's order: id, field, initial range, increment
// (0: the control's default).
struct TEqField {
  int Id;
  // A member pointer, so that one loop can copy any of the values between its edit and a block.
  std::int32_t EqOpcodes::*Field;
  int Low;
  int High;
  int Increment;
};
// The position in this table is also the index into EqPage::Edits, so the page's loops and GetEdit
// depend on both having the same order. The frequency ranges hold only until UpdateFrequencyRanges
// fits them to a wave.
TEqField const kFields[7] = {
    {kEqLpfId, &EqOpcodes::Lpf, 20, 20000, 100}, {kEqLpfDbId, &EqOpcodes::LpfDB, -24, 24, 0},
    {kEqBpfId, &EqOpcodes::Bpf, 20, 20000, 10},  {kEqBpfDbId, &EqOpcodes::BpfDB, -24, 24, 0},
    {kEqBpfQId, &EqOpcodes::BpfQ, 1, 18, 0},     {kEqHpfId, &EqOpcodes::Hpf, 20, 20000, 5},
    {kEqHpfDbId, &EqOpcodes::HpfDB, -24, 24, 0},
};

// Null when no hook is installed or the hook has no wave to give, so callers must check.
TWave* ActiveWave() {
  TWaveViewHooks const& hooks = WaveViewHooks();
  return hooks.ActiveWave != nullptr ? hooks.ActiveWave() : nullptr;
}

bool HasSelection(TWave const* wave) {
  // Equal ends still count as a selection; an end before the start means there is none.
  return wave != nullptr && wave->SelectionStart <= wave->SelectionEnd;
}

// Bands are numbered as ResponseAt uses them: 0 is the low shelf with the Hpf fields, 1 the peak,
// and anything else the high shelf with the Lpf fields.
bool BandDiffers(EqOpcodes const& a, EqOpcodes const& b, int band) {
  switch (band) {
  case 0:
    return a.Hpf != b.Hpf || a.HpfDB != b.HpfDB;
  case 1:
    return a.Bpf != b.Bpf || a.BpfDB != b.BpfDB || a.BpfQ != b.BpfQ;
  default:
    return a.Lpf != b.Lpf || a.LpfDB != b.LpfDB;
  }
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  // A bar that reaches past the plot leaves an empty or inverted rectangle for the part above it,
  // which must not be drawn.
  if (right <= left || bottom <= top) {
    return;
  }
  RECT const r{left, top, right, bottom};
  HBRUSH const brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

} // namespace

// --- EqDialog ------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(EqDialog, OkApplyTabDialog)
EV_COMMAND(kApplyCommand, OnApply), EV_CONTROL_RULE(IDOK, EnableOk), END_RESPONSE_TABLE;

EqDialog::EqDialog(TWindow* parent) : OkApplyTabDialog(parent, kEqDialogResource, 10) {
  SetIdentity("EQ Processor");
}

void EqDialog::SetupWindow() {
  OkApplyTabDialog::SetupWindow();
  UpdateControls();
}

// Within a page the rules run before the transfer, so the ranges already suit the wave when the
// values arrive. The dialog's own rules come last, because EnableOk looks at the gains now in the
// edits. Pages without a window have no controls to fill and are passed over.
void EqDialog::UpdateControls() {
  ForEachPage(
      [](PropertyPage* page, void*) {
        if (page->GetHandle() != nullptr) {
          page->ExecuteRules();
          page->TransferData(tdSetData);
        }
      },
      nullptr);
  ExecuteRules();
}

void EqDialog::CleanupWindow() {
  // The values are read from the edits, so this must come before the base class takes the window
  // down.
  SaveData();
  OkApplyTabDialog::CleanupWindow();
}

void EqDialog::OnApply() {
  // ProcessEq works from the block, so the edits are stored first. They stay stored even when
  // there is no selection and nothing is processed.
  SaveData();
  TWave* const wave = ActiveWave();
  if (!HasSelection(wave) || Block == nullptr) {
    return;
  }
  // Asked before any sample is touched; a refusal ends the command.
  if (!wave->CanModify(true)) {
    return;
  }
  try {
    // A negative start passes 0 in place of the active channels.
    std::uint32_t const channels = wave->SelectionStart < 0 ? 0 : wave->GetActiveChannels();
    ProcessEq(*wave, channels, static_cast<std::int32_t>(wave->SelectionStart),
              static_cast<std::int32_t>(wave->SelectionEnd), *Block, true);
  } catch (AException const& e) {
    ReportFailure(e, TReportTime::kAfterCurrentMessage);
  }
}

void EqDialog::EnableOk(TCommandEnabler& enabler) {
  // A modal run only sets values, so OK needs no wave there. Otherwise OK needs a selection and at
  // least one band with a gain.
  if (IsModalRun()) {
    enabler.Enable(true);
    return;
  }
  enabler.Enable(Page != nullptr && Page->IsOkForGlobalOk(0) && HasSelection(ActiveWave()));
}

// --- EqPage --------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(EqPage, PropertyPage)
EV_NOTIFY(EN_CHANGE, kEqLpfId, OnValueChanged, v),
    EV_NOTIFY(EN_CHANGE, kEqLpfDbId, OnValueChanged, v),
    EV_NOTIFY(EN_CHANGE, kEqHpfId, OnValueChanged, v),
    EV_NOTIFY(EN_CHANGE, kEqHpfDbId, OnValueChanged, v),
    EV_NOTIFY(EN_CHANGE, kEqBpfId, OnValueChanged, v),
    EV_NOTIFY(EN_CHANGE, kEqBpfDbId, OnValueChanged, v),
    EV_NOTIFY(EN_CHANGE, kEqBpfQId, OnValueChanged, v),
    EV_CONTROL_RULE(kEqLpfId, UpdateFrequencyRanges), END_RESPONSE_TABLE;

EqPage::EqPage(EqDialog* dialog)
    : PropertyPage(dialog, kEqPageResource, GetLocalizedRsc()), Owner(dialog) {
  // Creates the edits in table order, which keeps Edits[i] and kFields[i] paired.
  for (int i = 0; i < 7; ++i) {
    TEqField const& f = kFields[i];
    auto* const edit = new TRangeSpinEdit(this, f.Id);
    edit->SpinAttr.SetRange(f.Low, f.High);
    if (f.Increment != 0) {
      edit->SpinAttr.SetIncrement(f.Increment);
    }
    Edits[i] = edit;
  }
  // The page is both the graph's parent window and the source of the values it draws.
  Graph = new EqGraph(this, this);
}

// Gives null for an id outside kFields; the callers here use the result unchecked, so they must
// pass ids from the table.
TRangeSpinEdit* EqPage::GetEdit(int id) const {
  for (int i = 0; i < 7; ++i) {
    if (kFields[i].Id == id) {
      return Edits[i];
    }
  }
  return nullptr;
}

void EqPage::SetupWindow() {
  PropertyPage::SetupWindow();
  // The graph takes the place of the template's frame.
  if (HWND const place = ::GetDlgItem(GetHandle(), kEqGraphPlace)) {
    // GetWindowRect answers in screen coordinates, while MoveWindow wants those of the page, so
    // both corners are mapped in between.
    RECT r;
    ::GetWindowRect(place, &r);
    ::MapWindowPoints(nullptr, GetHandle(), reinterpret_cast<POINT*>(&r), 2);
    ::ShowWindow(place, SW_HIDE);
    ::MoveWindow(Graph->GetHandle(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  Graph->SetBlock(Owner->GetBlock());
}

void EqPage::TransferData(TTransferDirection direction) {
  PropertyPage::TransferData(direction);
  // Handles only the direction from block to edits; the way back is SaveData.
  if (direction == tdSetData) {
    SetControlsFromParameters();
  }
}

void EqPage::SetControlsFromParameters() {
  EqOpcodes const* const block = Owner->GetBlock();
  if (block == nullptr || GetHandle() == nullptr) {
    return;
  }
  // Filling an edit can send EN_CHANGE. While the counter is above zero OnValueChanged ignores it,
  // and the plot is invalidated once at the end instead of for each edit.
  ++Reentry;
  for (int i = 0; i < 7; ++i) {
    Edits[i]->SetValue(static_cast<int>(block->*kFields[i].Field), true, false);
  }
  --Reentry;
  Graph->SetBlock(block);
  Graph->InvalidatePlot();
}

bool EqPage::SaveData() {
  PropertyPage::SaveData();
  TDocManager* const manager = DocManager();
  EqOpcodes* const block = Owner->GetBlock();
  // While the program quits, or without a block, nothing is written, and the page still reports
  // success.
  if ((manager != nullptr && manager->NowQuitting()) || block == nullptr) {
    return true;
  }
  for (int i = 0; i < 7; ++i) {
    int value = 0;
    Edits[i]->GetValue(&value);
    block->*kFields[i].Field = value;
  }
  return true;
}

bool EqPage::IsOkForGlobalOk(int) {
  // With all three gains at 0 the equaliser changes nothing, whatever the frequencies and the Q,
  // so one gain other than 0 is required.
  for (int id : {kEqLpfDbId, kEqBpfDbId, kEqHpfDbId}) {
    int value = 0;
    GetEdit(id)->GetValue(&value);
    if (value != 0) {
      return true;
    }
  }
  return false;
}

void EqPage::OnValueChanged() {
  // Only redraws; the block keeps its old values until SaveData.
  if (Reentry == 0) {
    Graph->InvalidatePlot();
  }
}

void EqPage::UpdateFrequencyRanges(TCommandEnabler&) {
  TWave* const wave = ActiveWave();
  // The rule can run many times, so the ranges are set again only when the wave's sample rate
  // differs from the one last used.
  if (wave == nullptr || wave->SampleRate == RangeRate) {
    return;
  }
  RangeRate = wave->SampleRate;
  // Half the sample rate, the highest frequency the wave can hold; the upper limits are fractions
  // of it.
  double const x = RangeRate * 0.5;
  // Rounds down to a full hundred: at 44100 Hz, x * 0.56 is 12348 and the limit becomes 12300.
  auto const hundreds = [](double v) { return static_cast<int>(v) / 100 * 100; };
  auto const range = [this](int id, int low, int high) {
    TRangeSpinEdit* const edit = GetEdit(id);
    edit->SpinAttr.SetLow(low);
    edit->SpinAttr.SetHigh(high);
    edit->WhenLeaving();
  };
  range(kEqLpfId, 2000, hundreds(x * 0.56));
  int const hpfHigh = hundreds(x * 0.6);
  // The lower limit is the next multiple of 5 above x * 0.002, so it is never below 5: 44 becomes
  // 45 at 44100 Hz. The upper limit stops at 2000, and is lower only for small rates, such as 1800
  // at 6000 Hz.
  range(kEqHpfId, (5 + static_cast<int>(x * 0.002)) / 5 * 5, hpfHigh < 2000 ? hpfHigh : 2000);
  range(kEqBpfId, 50, hundreds(x * 0.6666));
}

// --- EqGraph -------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(EqGraph, TControl)
EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM), END_RESPONSE_TABLE;

EqGraph::EqGraph(TWindow* parent, EqPage* page) : TControl(parent, kEqGraphId), Page(page) {
  // The graph is created by code and not from the dialog template, so its style has to be given
  // here.
  ClearFlag(FlagFromResource);
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.ExStyle = 0;
  SetBkgndColor(TColor::Transparent);
}

EqGraph::~EqGraph() = default;

void EqGraph::SetupWindow() {
  // The palette matters only on screens of 256 colours or fewer; a library
  // without the bitmap draws in the system's colours.
  HINSTANCE const module = GetCommonRsc() != nullptr ? GetCommonRsc()->GetHandle() : nullptr;
  if (module != nullptr &&
      ::FindResourceA(module, MAKEINTRESOURCEA(kEqPaletteBitmap), MAKEINTRESOURCEA(2)) != nullptr) {
    TDib const dib(module, TResId(kEqPaletteBitmap));
    if (dib.IsOK()) {
      Palette = std::make_unique<TPalette>(dib);
    }
  }
  // An empty table makes the first Paint build its columns, since the count cannot match.
  Frequencies.clear();
  // Every band differs from these at the first paint.
  Last.Lpf = Last.Hpf = Last.Bpf = 0;
  // The edits' gains lie between -24 and 24, so 999 can never equal a real one.
  Last.LpfDB = Last.HpfDB = Last.BpfDB = 999;
  Last.BpfQ = 0;
  TControl::SetupWindow();
  // Until Paint works out the smaller plot area, an invalidation covers the whole client area.
  GetClientRect(Plot);
}

void EqGraph::CleanupWindow() {
  TControl::CleanupWindow();
  Palette.reset();
  LowCache.clear();
  PeakCache.clear();
  HighCache.clear();
  Frequencies.clear();
  Colors.clear();
}

// Draws only a sunken frame two pixels wide and returns true, so that Windows does not fill the
// inside.
bool EqGraph::EvEraseBkgnd(HDC dc) {
  RECT r;
  ::GetClientRect(GetHandle(), &r);
  HPEN const pens[4] = {::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW)),
                        ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT)),
                        ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWFRAME)),
                        ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNFACE))};
  HGDIOBJ const old = ::SelectObject(dc, pens[0]);
  for (int inner = 0; inner < 2; ++inner) {
    int const l = r.left + inner;
    int const t = r.top + inner;
    int const rr = r.right - 1 - inner;
    int const b = r.bottom - 1 - inner;
    ::SelectObject(dc, pens[inner * 2]);
    Line(dc, l, b, l, t);
    Line(dc, l, t, rr, t);
    ::SelectObject(dc, pens[inner * 2 + 1]);
    Line(dc, rr, t, rr, b);
    // LineTo leaves out its end point, so the line runs one pixel further to include the corner.
    Line(dc, rr, b, l - 1, b);
  }
  ::SelectObject(dc, old);
  // A pen still selected into a device context cannot be deleted, hence the old one is put back
  // first.
  for (HPEN pen : pens) {
    ::DeleteObject(pen);
  }
  return true;
}

void EqGraph::InvalidatePlot() {
  if (GetHandle() != nullptr) {
    // Limited to the plot and without erasing, so the labels stay and the bars are redrawn without
    // flicker.
    RECT const r{Plot.left, Plot.top, Plot.right, Plot.bottom};
    ::InvalidateRect(GetHandle(), &r, FALSE);
  }
}

void EqGraph::BuildColumns(int count) {
  LowCache.assign(std::size_t(count), 1.0);
  PeakCache.assign(std::size_t(count), 1.0);
  HighCache.assign(std::size_t(count), 1.0);
  Frequencies.assign(std::size_t(count), 0);
  Colors.assign(std::size_t(count), 0);
  // The columns are spaced evenly on a logarithmic scale from 25 Hz to 25 * 800 = 20000 Hz. With
  // 101 columns each is about 1.069 times the one before, and column 50 lies at 707 Hz. A single
  // column would divide by zero, hence the check.
  double const ratio = count > 1 ? std::pow(800.0, 1.0 / (count - 1)) : 1.0;
  double f = 25.0;
  for (int i = 0; i < count; ++i) {
    Colors[std::size_t(i)] = GetSpectralColor(count > 1 ? i * 1000 / (count - 1) : 0);
    Frequencies[std::size_t(i)] = static_cast<std::int32_t>(f);
    f *= ratio;
  }
  // Every band is computed afresh for the new columns.
  Last.Lpf = Last.Hpf = Last.Bpf = 0;
  Last.LpfDB = Last.HpfDB = Last.BpfDB = 999;
  Last.BpfQ = 0;
}

// Called once per paint, so that all columns are drawn from the same set of values.
void EqGraph::ReadCurrentValues() {
  for (TEqField const& f : kFields) {
    int value = 0;
    Page->GetEdit(f.Id)->GetValue(&value);
    Current.*f.Field = value;
  }
}

int EqGraph::ResponseAt(std::int32_t frequency, int column) {
  auto const c = std::size_t(column);
  double const f = frequency;
  // A band whose settings match the last paint keeps its cached factor, so changing one edit
  // recomputes one band. This relies on Last staying untouched until every column is done.
  if (BandDiffers(Current, Last, 0)) {
    LowCache[c] = EqLowShelfFactor(f, Current.Hpf, Current.HpfDB);
  }
  if (BandDiffers(Current, Last, 1)) {
    PeakCache[c] = EqPeakFactor(f, Current.Bpf, Current.BpfDB, Current.BpfQ);
  }
  if (BandDiffers(Current, Last, 2)) {
    HighCache[c] = EqHighShelfFactor(f, Current.Lpf, Current.LpfDB);
  }
  // The factors are linear gains, so they multiply before the conversion to decibels.
  double const db = 20.0 * std::log10(LowCache[c] * PeakCache[c] * HighCache[c]);
  double const whole = std::round(db);
  // The cast cuts towards zero, so a result such as 5.9999999999 would show as 5; values that
  // close to a whole number are rounded first. Others are cut, -3.7 to -3.
  return static_cast<int>(std::fabs(db - whole) < 1e-9 ? whole : db);
}

void EqGraph::Paint(TDC& tdc, bool, TRect&, TPrintHelper const*) {
  // The block only decides whether to draw; the values come from the edits.
  if (Block == nullptr) {
    return;
  }
  HDC const dc = tdc.GetHDC();
  HPALETTE oldPalette = nullptr;
  if (Palette != nullptr) {
    oldPalette = ::SelectPalette(dc, *Palette, FALSE);
    ::RealizePalette(dc);
  }
  HGDIOBJ const oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE a{};
  SIZE b{};
  ::GetTextExtentPoint32A(dc, "3.2 kHz", 7, &a);
  ::GetTextExtentPoint32A(dc, "-24", 3, &b);
  RECT client;
  ::GetClientRect(GetHandle(), &client);
  // Leaves room on the left for the widest level label and above for the frequency labels, both
  // measured in the font just selected.
  Plot = TRect(client.left + b.cx + 4, client.top + a.cy + 4, client.right - 5, client.bottom - 5);
  int const w = Plot.right - Plot.left;
  int const h2 = (Plot.bottom - Plot.top) / 2;
  // Each column takes three pixels, two for the bar and one for the gap.
  int const n = w / 3;
  if (n < 2) {
    ::SelectObject(dc, oldFont);
    return;
  }
  // A new size gets columns of its own.
  if (static_cast<int>(Frequencies.size()) != n) {
    BuildColumns(n);
  }
  HGDIOBJ const oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));

  struct {
    int Frequency;
    char const* Text;
  } const labels[] = {
      {50, "50 Hz"}, {200, "200 Hz"}, {800, "800 Hz"}, {3200, "3.2 kHz"}, {12000, "12 kHz"}};
  for (auto const& label : labels) {
    // The factor is 1 / ln(800) and 0.04 is 1 / 25, so the labels share the scale of BuildColumns:
    // 25 Hz falls on the left edge and 20000 Hz on the right. With w = 300, 800 Hz lies 155 pixels
    // in.
    int const x =
        Plot.left + static_cast<int>(w * std::log(label.Frequency * 0.04) * 0.14959758250306676);
    Line(dc, x, Plot.top - 4, x, Plot.top);
    RECT r{x + 2, Plot.top - 1 - a.cy, x + 2 + a.cx, Plot.top - 1};
    ::DrawTextA(dc, label.Text, -1, &r, DT_SINGLELINE | DT_VCENTER);
  }
  for (int level : {-24, -12, 0, 12, 24}) {
    // Half the plot height stands for 30 dB, with 0 dB in the middle. With h2 = 90, a level of 12
    // lies 36 pixels above the centre. The bars below use the same formula.
    int const y = Plot.bottom - level * h2 / 30 - h2;
    Line(dc, Plot.left - 4, y, Plot.left, y);
    char text[8];
    std::snprintf(text, sizeof text, "%d", level);
    RECT r{0, y - 1 - b.cy / 2, Plot.left - 1, y - 1 + b.cy / 2 + 1};
    ::DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }

  ReadCurrentValues();
  // Three bands together can exceed 30 dB, so the bars are clipped to keep them off the labels and
  // the frame. Restoring the saved state removes the clipping again.
  int const saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, Plot.left, Plot.top, Plot.right, Plot.bottom);
  int x = Plot.left + 1;
  for (int i = 0; i < n; ++i, x += 3) {
    int const d = ResponseAt(Frequencies[std::size_t(i)], i);
    int const y = Plot.bottom - d * h2 / 30 - h2;
    // Colour fills the column from the bottom up to the response and black covers the rest, so the
    // old picture needs no erasing.
    Fill(dc, x, y, x + 2, Plot.bottom, Colors[std::size_t(i)]);
    Fill(dc, x, Plot.top, x + 2, y, RGB(0, 0, 0));
    Fill(dc, x + 2, Plot.top, x + 3, Plot.bottom, RGB(0, 0, 0));
  }
  ::RestoreDC(dc, saved);
  // Set only after the loop: any earlier, the remaining columns would see no difference and keep
  // old factors.
  Last = Current;
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldFont);
  if (oldPalette != nullptr) {
    ::SelectPalette(dc, oldPalette, FALSE);
  }
}

// --- Running --------------------------------------------------------------------------

OkApplyTabDialog* CreateEqDialog(OkApplyTabDialog* existing, void* block) {
  // The cast is unchecked, so the pointer must really be to an EqOpcodes.
  auto* const eq = static_cast<EqOpcodes*>(block);
  // An open EQ dialog is reused and only given the new block. Null or a dialog of another type
  // fails the cast, and a new one is made.
  if (auto* const dialog = dynamic_cast<EqDialog*>(existing)) {
    dialog->SetBlock(eq);
    return dialog;
  }
  auto* const dialog = new EqDialog(ProgramMainWindow());
  dialog->Page = new EqPage(dialog);
  dialog->Add(ProgramText(kTextEqPageTitle), dialog->Page, -1);
  dialog->SetBlock(eq);
  return dialog;
}

// Passes CreateEqDialog along as the maker of the dialog. The block must outlive the dialog, which
// holds only a pointer and writes the edits back through it, also on closing.
bool RunEqDialog(EqOpcodes* block, bool modal, bool show, TWindowPlacement const* placement,
                 OkApplyTabDialog** shown) {
  return RunOkApplyTabDialog(kEqDialogResource, modal, show, &CreateEqDialog, block, placement,
                             shown, ProgramMainWindow());
}
