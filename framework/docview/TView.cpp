#include "framework/docview/TView.h"

#include "framework/docview/TDocManager.h"
#include "framework/docview/TDocument.h"

TView::TView(TStaticString name, TDocument& doc, TWindow* window)
    : Document(&doc), Manager(doc.GetDocManager()), Window(window), ViewName(name) {
  doc.AttachView(*this);
}

TView::~TView() {
  if (Document) {
    Document->DetachView(*this);
    Document->UpdateViewTitles();
  }
}

bool TView::CanCloseView() {
  if (Document == nullptr) {
    return true;
  }
  // During close-all every view asks; otherwise only the last one.
  if ((Manager && Manager->ClosingAll) || Document->GetViews().size() <= 1) {
    return Document->CanCloseDocument();
  }
  return true;
}
