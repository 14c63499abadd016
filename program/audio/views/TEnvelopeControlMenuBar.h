// The menu bar of the envelope curve control: a drop-down of the control's
// commands, their buttons, and a pane that shows the control's status text
// while the pointer lies over the control (refreshed at idle). The buttons'
// states come from the control.
#ifndef PROGRAM_AUDIO_VIEWS_TENVELOPECONTROLMENUBAR_H
#define PROGRAM_AUDIO_VIEWS_TENVELOPECONTROLMENUBAR_H

#include "framework/gadgets/TMenuBar.h"

class TCurveControl;
class TTextGadget;

class TEnvelopeControlMenuBar : public TMenuBar {
public:
  TEnvelopeControlMenuBar(TWindow* parent, TCurveControl& control);

  void UpdateStatus();
  TTextGadget* GetStatusGadget() const { return Status; }

  void OnIdle() override;
  void EvCommandEnable(TCommandEnabler& enabler) override;

private:
  TCurveControl& Control;
  TTextGadget* Status = nullptr;
};

#endif
