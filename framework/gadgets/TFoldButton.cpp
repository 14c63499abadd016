/*
 * Connects a caption button to its window's frame and does the folding itself. PartHitTest answers
 * kHitTest over the button, PressPart runs the button loop for that code alone, and a release
 * inside calls Fold. The window keeps no fold state except UnfoldedHeight in the button and an
 * internal flag, so a window without a button is never folded.
 */
#include "framework/gadgets/TFoldButton.h"

#include "framework/window/TWindow.h"

void TFoldButton::OnButtonUp(bool inside) {
  if (inside) {
    Window->Fold();
  }
}

void TFoldButton::SetupPart() {
  Init();
}

unsigned TFoldButton::PartHitTest(TPoint const& screenPoint) {
  return IsInitialized() && IsInButton(&screenPoint) ? kHitTest : 0;
}

bool TFoldButton::PressPart(unsigned hitTest) {
  if (!IsInitialized() || hitTest != kHitTest) {
    return false;
  }
  DoButtonLoop();
  return true;
}

bool TFoldButton::PaintsFrame() const {
  return IsInitialized();
}

HRGN TFoldButton::FrameRegion(HRGN region) {
  return RegionWithoutCaptionEnd(region);
}

void TFoldButton::PaintFrame() {
  PaintCaptionEnd();
}

// --- The window's folding, which keeps its height in the button -------------

void TWindow::SetCanBeFold() {
  if (IsFlagSet(FlagNoFold) || FoldButton) {
    return;
  }
  FoldButton = new TFoldButton(this);
  AddPart(FoldButton);
  if (Handle) {
    FoldButton->Init();
  }
}

bool TWindow::IsFolded() const {
  return FoldButton && FoldButton->UnfoldedHeight != 0;
}

long TWindow::GetUnfoldedHeight() const {
  return FoldButton ? FoldButton->UnfoldedHeight : 0;
}

void TWindow::Fold() {
  if (FoldButton == nullptr) {
    return;
  }
  bool const tool = (GetExStyle() & WS_EX_TOOLWINDOW) != 0;
  int const folded = ::GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION) +
                     2 * ::GetSystemMetrics(SM_CYDLGFRAME) + 1;
  int const current = Attr.H;
  int height = 0;
  bool endsFolded = false;
  // With a folded height of 30, a window 400 high stores 400 and shrinks to 30; the next call
  // finds 30 <= 40 and restores 400. If it was stretched to 200 meanwhile, it stores 200 and folds
  // again.
  if (FoldButton->UnfoldedHeight != 0 && current <= folded + 10) {
    height = FoldButton->UnfoldedHeight;
  } else {
    int const difference = current > folded ? current - folded : folded - current;
    if (difference <= 4) {
      height = folded + 100;
    } else {
      FoldButton->UnfoldedHeight = current;
      height = folded;
      endsFolded = true;
    }
  }
  // An outer suspension must survive this resize, so the flag is cleared only if it was clear
  // before.
  bool const wasSuspended = IsFlagSet(FlagLayoutSuspended);
  SetFlag(FlagLayoutSuspended);
  SetWindowPos(nullptr, 0, 0, Attr.W, height, SWP_NOMOVE | SWP_NOZORDER);
  if (!wasSuspended) {
    ClearFlag(FlagLayoutSuspended);
  }
  if (endsFolded) {
    SetIntFlag(0x4);
  } else {
    FoldButton->UnfoldedHeight = 0;
    ClearIntFlag(0x4);
  }
}
