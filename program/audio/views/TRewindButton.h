// The main frame's tool-bar buttons that scroll the active wave document
// backward (gadget 133) or forward (134) for as long as they are held. All of
// them share one repeat timer, so pressing one while another runs replaces
// its timer; with no wave document active a press only shows the button down.
#ifndef PROGRAM_AUDIO_VIEWS_TREWINDBUTTON_H
#define PROGRAM_AUDIO_VIEWS_TREWINDBUTTON_H

#include "framework/gadgets/TButtonGadget.h"

#include <windows.h>

class TRewindButton : public TButtonGadgetEx {
public:
  TRewindButton(TBitmapPattern const& pattern, int id, TType type = Command);

  void BeginPressed(TPoint& point) override;
  void CancelPressed(TPoint& point, bool inMouse) override;

  // The timer of the button held now, 0 when none runs.
  static UINT_PTR RunningTimer();

  // The views scroll by this many units a tick; Shift makes it four times.
  static constexpr int kScrollStep = 20;
  static constexpr UINT kRepeatPeriod = 50;
  // A timer id is the gadget id + this, so the tick knows its direction.
  static constexpr int kTimerIdOffset = 999;
  static constexpr int kRewindId = 133;
};

void CALLBACK RewindTimerProc(HWND window, UINT message, UINT_PTR timerId, DWORD time);

#endif
