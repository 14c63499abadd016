#include "framework/docview/TDocument.h"

#include "framework/docview/TDocManager.h"
#include "framework/docview/TView.h"
#include "framework/window/TWindow.h"

#include <algorithm>
#include <cstdio>

TDocument::TDocument(TDocManager* manager, TDocTemplateData const& data)
    : Template(data), Manager(manager) {
  if (Manager) {
    Manager->AddDocument(*this);
  }
}

TDocument::~TDocument() {
  for (TView* view : Views) {
    view->ForgetDocument();
  }
  if (Manager) {
    Manager->RemoveDocument(*this);
  }
}

bool TDocument::OnEnableSaveCommand() const {
  return IsChanged() && !IsFileLess() && !IsReadOnly();
}

void TDocument::SetChanged(bool changed) {
  State = changed ? (State | Changed) : (State & ~Changed);
}

bool TDocument::Close() {
  std::vector<TView*> const views = Views;
  for (TView* view : views) {
    if (!view->CanCloseView()) {
      return false;
    }
  }
  for (TView* view : views) {
    TWindow* const window = view->GetWindow();
    // A view inside a frame goes with its frame.
    TWindow* const frame = window ? window->GetParentO() : nullptr;
    if (frame && frame->GetHandle()) {
      TWindow::ShutDownWindow(frame, 0);
    } else if (window) {
      TWindow::ShutDownWindow(window, 0);
    }
  }
  return true;
}

void TDocument::AttachView(TView& view) {
  Views.push_back(&view);
}

void TDocument::DetachView(TView& view) {
  Views.erase(std::remove(Views.begin(), Views.end(), &view), Views.end());
}

TString<char> TDocument::GetTitle() const {
  if (!FileNames.empty()) {
    char const* const name = FileNames.front().c_str();
    char const* slash = name;
    for (char const* p = name; *p; ++p) {
      if (*p == '\\' || *p == '/') {
        slash = p + 1;
      }
    }
    return TString<char>(slash);
  }
  return TitleText;
}

TString<char> TDocument::GetTitleInst(int viewIndex) const {
  TString<char> title = GetTitle();
  if (viewIndex >= 0) {
    char number[16];
    std::snprintf(number, sizeof number, ":%d", viewIndex + 1);
    title += number;
  }
  return title;
}

void TDocument::UpdateViewTitles() {
  int index = 0;
  bool const numbered = Views.size() >= 2;
  for (TView* view : Views) {
    view->SetIndex(numbered ? index : -1);
    ++index;
    TWindow* const window = view->GetWindow();
    TWindow* const frame = window ? window->GetParentO() : nullptr;
    if (frame && frame->GetHandle()) {
      frame->SetCaption(GetTitleInst(view->GetIndex()).c_str());
    }
  }
}

TString<char> TDocument::GetFileNamesAsOneString(char const* separator) const {
  TString<char> joined;
  for (std::size_t i = 0; i < FileNames.size(); ++i) {
    if (i > 0) {
      joined += separator;
    }
    joined += FileNames[i];
  }
  return joined;
}

void TDocument::AddFileName(char const* name) {
  FileNames.push_back(TString<char>(name));
}
