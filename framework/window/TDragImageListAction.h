// The drag image of a system image list moved by a running mouse action, as
// its sub-action.
#ifndef FRAMEWORK_WINDOW_TDRAGIMAGELISTACTION_H
#define FRAMEWORK_WINDOW_TDRAGIMAGELISTACTION_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/window/TMouseAction.h"

#include <windows.h>

class TImageList;

// Moves a drag image with the running mouse action: its sub-action. It owns
// the image list whose image is dragged and ends the drag when it ends.
class UVELLE_API TDragImageListAction : public TMouseSubAction {
public:
  explicit TDragImageListAction(TImageList* list) : List(list) {}
  ~TDragImageListAction() override;
  TDragImageListAction(TDragImageListAction const&) = delete;
  TDragImageListAction& operator=(TDragImageListAction const&) = delete;

  void OnMouseMove(TPoint const& screenPoint, HWND windowUnderCursor) override;
  void Show(bool show) override;
  void End() override;
  TImageList* GetList() const { return List; }

private:
  TImageList* List;
};

#endif
