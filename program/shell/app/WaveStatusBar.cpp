/*
 * Keeps a status bar that can switch between a layout with panes for the lock and insert keys and
 * one without them. SetKind is the entry point: it first takes away existing mode panes, adds new
 * ones only for the kind that has them, and lays out and repaints the bar if its window exists.
 * NumModeIndicators carries the number of panes from insertion to removal.
 */
#include "program/shell/app/WaveStatusBar.h"

#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/base/UvelleStrings.h"
#include "framework/gadgets/TControlBar.h"

WaveStatusBar* TheStatusBar = nullptr;

namespace {

// The mode bits of the second layout with the key each pane follows.
struct TModePane {
  unsigned Bit;
  int Key;
};
constexpr TModePane kModes[] = {{TStatusBar::CapsLock, VK_CAPITAL},
                                {TStatusBar::NumLock, VK_NUMLOCK},
                                {TStatusBar::ScrollLock, VK_SCROLL},
                                {TStatusBar::Overtype, VK_INSERT}};

// Needs exactly one set bit, as in the table above: 8 gives 3. For zero or several bits the loop
// would find no match.
int BitIndex(unsigned bit) {
  int index = 0;
  while ((1u << index) != bit)
    ++index;
  return index;
}

} // namespace

WaveStatusBar::WaveStatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned mode,
                             TFont* font, TModule* module, bool)
    : StatusBar(parent, style, mode, font, module) {
  TheStatusBar = this;
}

WaveStatusBar::~WaveStatusBar() {
  if (TheStatusBar == this) {
    TheStatusBar = nullptr;
  }
}

void WaveStatusBar::SetKind(std::int32_t kind) {
  Kind = kind;
  RemoveModePanes();
  if (kind == kWithModes) {
    InsertModePanes();
  }
  if (GetHandle()) {
    LayoutSession();
    Invalidate();
  }
}

// The mode panes and the grip are always the last gadgets of the bar.
void WaveStatusBar::RemoveModePanes() {
  while (NumModeIndicators > 0) {
    TGadget* last = FirstGadget();
    while (last != nullptr && NextGadget(*last) != nullptr) {
      last = NextGadget(*last);
    }
    // The first gadget is never removed, even if the count is higher than the number of gadgets
    // after it.
    if (last == nullptr || last == FirstGadget()) {
      break;
    }
    delete Remove(*last);
    --NumModeIndicators;
  }
  NumModeIndicators = 0;
  SetModeIndicators(GetModeIndicators() & ~kModePanes);
}

void WaveStatusBar::InsertModePanes() {
  // The framework names the panes in its own string table; the program
  // gives them to the bars once.
  if (GetModeTexts().empty()) {
    SetModeTexts(GetUvelleModule()->LoadStringA(kStatusModeNames).c_str());
  }
  auto const& texts = GetModeTexts();
  for (TModePane const& mode : kModes) {
    // The bit's position picks both the text and the gadget id: a bit of value 4 has position 2
    // and gives id 30003.
    int const index = BitIndex(mode.Bit);
    // A text list that is too short costs the pane rather than a read past its end, and the
    // skipped pane is not counted.
    if (index >= static_cast<int>(texts.size())) {
      continue;
    }
    auto* const pane = new TModeGadget(mode.Key, texts[std::size_t(index)].c_str(), 30001 + index,
                                       GetBorderStyle(), TTextGadget::Center);
    TGadgetMargins margins = pane->GetMargins();
    margins.Left = margins.Right = 2;
    pane->SetMargins(margins);
    TGadgetWindow::InsertGadget(*pane, After, nullptr);
    ++NumModeIndicators;
  }
  InsertSizeGrip();
  SetModeIndicators(GetModeIndicators() | kModePanes);
}
