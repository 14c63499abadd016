// The caption button of an MDI child that drags the child's contents: a
// press runs a modal loop that tells the child's drag hooks where the
// pointer goes and which keys are held, until the left button goes up, a
// quit message waits or the capture is lost.
#ifndef FRAMEWORK_SHELL_TDRAGBUTTON_H
#define FRAMEWORK_SHELL_TDRAGBUTTON_H

#include "framework/UvelleApi.h"
#include "framework/gadgets/TCaptionButton.h"

class MDIChild;

class UVELLE_API TDragButton : public TCaptionButton {
public:
  // The hit-test code the child answers over the button.
  enum { kHitCode = 10001 };

  // Left of the child's fold button when it has one, else first.
  explicit TDragButton(MDIChild* child);
  ~TDragButton() override;

  void DoButtonLoop() override;
  // Sees every message pumped during the loop and consumes none.
  bool OnMessage(MSG& msg) override;

private:
  MDIChild* Child;
  void* DragResult;
  // While the loop runs: cleared when the button goes with its child, which
  // the loop's own pumping may delete.
  bool* Alive;
};

#endif
