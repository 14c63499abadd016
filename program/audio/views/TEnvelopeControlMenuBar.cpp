/*
 * Builds the bar for one curve control and hands its work back to that control. The drop-down and
 * the buttons share one callback, one germ table and one cookie, so a command takes the same path
 * from either. Idle time refreshes the status pane, and enabling requests for the control's
 * commands go to the control itself.
 */
#include "program/audio/views/TEnvelopeControlMenuBar.h"

#include "framework/gadgets/TButtonGadget.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/gadgets/TGadget.h"
#include "framework/window/TCommandEnabler.h"
#include "program/audio/document/PeripheryTexts.h"
#include "program/audio/views/TCurveControl.h"
#include "program/shell/LocalizedTexts.h"

TEnvelopeControlMenuBar::TEnvelopeControlMenuBar(TWindow* parent, TCurveControl& control)
    : TMenuBar(parent), Control(control) {
  // The cookie is the bare address of the control, so the control must outlive the bar and its
  // gadgets.
  auto const cookie = reinterpret_cast<LONG_PTR>(&control);
  TSpeedMenuGerm const* const germs = TCurveControl::GetCommandGerms();
  InsertGadget(*new TMenuButtonGadget(ProgramText(kTextEnvMenuCaption),
                                      &TCurveControl::MenuCallback, germs, cookie));
  InsertGadget(*new TSeparatorGadget(false, -20, 0));
  // Bitmap and command of each button; 0 a separator.
  int const buttons[][2] = {
      {23004, kCmEnvUndo},
      {23000, kCmEnvRedo},
      {0, 0},
      {287, kCmEnvDeselectAll},
      {288, kCmEnvDeleteSelected},
      {289, kCmEnvResetSelected},
      {292, kCmEnvResetAll},
      {0, 0},
      {290, kCmEnvInvert},
      {291, kCmEnvReverse},
      {0, 0},
      {293, kCmEnvSpline},
      {0, 0},
  };
  for (auto const& button : buttons) {
    if (button[0] == 0) {
      InsertGadget(*new TSeparatorGadget(false, -20, 0));
    } else {
      InsertGadget(*TButtonGadget::NewCommandButton(button[0], button[1],
                                                    &TCurveControl::MenuCallback, germs, cookie));
    }
  }
  Status = new TTextGadget(0, TGadget::Recessed, TTextGadget::Left, 10, nullptr, nullptr);
  InsertGadget(*Status);
}

void TEnvelopeControlMenuBar::UpdateStatus() {
  if (Status == nullptr) {
    return;
  }
  // Both calls give screen coordinates, so no conversion is needed. If there is no window yet or a
  // call fails, inside stays false and the pane is emptied.
  POINT cursor{};
  RECT window{};
  bool inside = false;
  if (Control.GetHandle() != nullptr && ::GetCursorPos(&cursor) &&
      ::GetWindowRect(Control.GetHandle(), &window)) {
    inside = ::PtInRect(&window, cursor) != FALSE;
  }
  Status->SetText(inside ? Control.GetStatusText().c_str() : "");
}

void TEnvelopeControlMenuBar::OnIdle() {
  UpdateStatus();
  TMenuBar::OnIdle();
}

void TEnvelopeControlMenuBar::EvCommandEnable(TCommandEnabler& enabler) {
  int const id = static_cast<int>(enabler.GetId());
  // The range test relies on the command ids being contiguous, 1984 to 1992. A command numbered
  // 1993 would go to the base class until the upper bound is moved.
  if (id >= kCmEnvDeselectAll && id <= kCmEnvRedo) {
    Control.EnableCommand(enabler);
    return;
  }
  TMenuBar::EvCommandEnable(enabler);
}
