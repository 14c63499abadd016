// The caption button that rolls its window up to the caption and back.
#ifndef FRAMEWORK_GADGETS_TFOLDBUTTON_H
#define FRAMEWORK_GADGETS_TFOLDBUTTON_H

#include "framework/gadgets/TCaptionButton.h"

#include <cstdint>

class UVELLE_API TFoldButton : public TCaptionButton {
public:
  explicit TFoldButton(TWindow* owner) : TCaptionButton(owner, 0, 0), UnfoldedHeight(0) {}

  // Released on the button: the window folds or unfolds.
  void OnButtonUp(bool inside) override;

  // The window's height before it folded; 0 while it is unfolded.
  std::int32_t UnfoldedHeight;
};

#endif
