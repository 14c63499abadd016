/*
 * Binds a window to a document for the life of the view and settles the document's fate when its
 * last view goes. The constructor enters the view in the document's list; the destructor takes it
 * out, refreshes the titles and, if none remain, condemns or records the document. Caption,
 * closing and activity all work through the window's parent frame or the manager's active MDI
 * child.
 */
#include "framework/docview/TView.h"

#include "framework/docview/TDocManager.h"
#include "framework/docview/TDocument.h"
#include "framework/docview/TFileHistorian.h"
#include "framework/mdi/TMDIChild.h"
#include "framework/mdi/TMDIClient.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TWindow.h"

std::int32_t TView::s_everlastingId = 1;

TView::TView(TStaticString name, TDocument& doc, TWindow* window)
    : Document(&doc), Manager(doc.GetDocManager()), EverlastingId(s_everlastingId++),
      Window(window), ViewName(name) {
  doc.Views.Append(this);
}

TView::~TView() {
  // Null after ForgetDocument: the document went first, so nothing may be detached or notified.
  TDocument* const document = Document;
  if (document == nullptr) {
    return;
  }
  // Detached before titles and count are read, so that both reflect the remaining views.
  document->DetachView(*this);
  document->UpdateViewTitles();
  if (document->GetNumView() > 0) {
    return;
  }
  if (document->GetTemplate().HasFlag(TDocTemplateData::LivesByViews)) {
    TDocManager* const manager = document->GetDocManager();
    if (document->CanBeDeletedOnLastClosedView() && !document->HasReferents()) {
      // Handed to the manager instead of deleted here, since OnLastClosedView is still called on
      // the document below.
      if (manager) {
        manager->PosponeDelete(document);
      }
    } else if (document->GetTemplate().HasFlag(TDocTemplateData::RecentList) &&
               document->GetNumFileNames() > 0 && manager) {
      manager->GetFileHistorian().AddRecentFile(document->GetFileNamesAsOneString("\t"),
                                                document->GetTemplate().Name, false);
    }
  }
  document->OnLastClosedView();
}

TWindow* TView::GetParentWindow() const {
  return Window ? Window->GetParentO() : nullptr;
}

TFrameWindow* TView::GetFrameWindow() const {
  return dynamic_cast<TFrameWindow*>(GetParentWindow());
}

bool TView::IsTopView() const {
  TMDIClient* const client = Manager ? Manager->GetMDIClient() : nullptr;
  TMDIChild* const child = client ? client->GetActiveMDIChild() : nullptr;
  return child != nullptr && Window != nullptr && child->GetClientWindow() == Window;
}

void TView::Delete() {
  // The frame is preferred because shutting down the client alone would leave its frame standing.
  if (TFrameWindow* const frame = GetFrameWindow()) {
    TWindow::ShutDownWindow(frame, 0);
  } else if (Window) {
    TWindow::ShutDownWindow(Window, 0);
  }
}

bool TView::SetTitle(TString<char> const& title) {
  TFrameWindow* const frame = GetFrameWindow();
  return frame != nullptr && frame->SetCaption(title.c_str());
}

int TView::OnViewMessage(int message, long, long) {
  if (message == 0 && Window && Window->GetHandle()) {
    Window->Invalidate(true);
  }
  // Nonzero lets the notification go on to further views.
  return 1;
}

bool TView::CanCloseView() {
  if (Document == nullptr) {
    return true;
  }
  // During close-all every view asks; otherwise only the last one.
  if ((Manager && Manager->ClosingAll) || Document->GetNumView() <= 1) {
    return Document->CanCloseDocument();
  }
  return true;
}
