// The caption button that rolls its window up to the caption and back. It is
// one of its window's parts: the window passes it the frame's hit tests,
// presses and painting.
#ifndef FRAMEWORK_GADGETS_TFOLDBUTTON_H
#define FRAMEWORK_GADGETS_TFOLDBUTTON_H

#include "framework/gadgets/TCaptionButton.h"
#include "framework/window/TWindowPart.h"

#include <cstdint>

class UVELLE_API TFoldButton : public TCaptionButton, public TWindowPart {
public:
  // The hit-test code of the button in its window's frame. Wine passes it on
  // to WM_NCLBUTTONDOWN, where the press loop runs.
  static constexpr unsigned kHitTest = 10000;

  explicit TFoldButton(TWindow* owner) : TCaptionButton(owner, 0, 0), UnfoldedHeight(0) {}

  // Released on the button: the window folds or unfolds.
  void OnButtonUp(bool inside) override;

  // The window's height before it folded; 0 while it is unfolded.
  std::int32_t UnfoldedHeight;

private:
  void SetupPart() override;
  unsigned PartHitTest(TPoint const& screenPoint) override;
  bool PressPart(unsigned hitTest) override;
  bool PaintsFrame() const override;
  HRGN FrameRegion(HRGN region) override;
  void PaintFrame() override;
};

#endif
