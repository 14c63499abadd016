/*
 * Passes a mouse action's moves to the image-list drag; End, also run by the destructor, finishes
 * the drag and frees the list only once.
 */
#include "framework/window/TDragImageListAction.h"

#include "framework/graphics/TImageList.h"

TDragImageListAction::~TDragImageListAction() {
  End();
}

void TDragImageListAction::OnMouseMove(TPoint const& screenPoint, HWND) {
  TImageList::DragMove(screenPoint);
}

void TDragImageListAction::Show(bool show) {
  TImageList::DragShowNolock(show);
}

void TDragImageListAction::End() {
  if (!List) {
    return;
  }
  TImageList::DragLeave(::GetDesktopWindow());
  TImageList::EndDrag();
  delete List;
  List = nullptr;
}
