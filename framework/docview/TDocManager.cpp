#include "framework/docview/TDocManager.h"

#include "framework/docview/TDocument.h"
#include "framework/docview/TView.h"
#include "framework/mdi/MDIClient.h"
#include "framework/mdi/TMDIChild.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>

TDocManager::TDocManager(char const* name, char const*, bool, int, unsigned long, int, bool,
                         bool mainThread)
    : TApplication(name, gModule, mainThread) {
  Register();
}

TDocManager::TDocManager(char const* name, TModule*& globalModule, bool mainThread)
    : TApplication(name, globalModule, mainThread) {
  Register();
}

void TDocManager::Register() {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->ApplicationStarting = true;
    data->DocManager = this;
    if (data->CommonRsc == nullptr) {
      SetCommonRsc(this, false);
    }
  }
}

TDocManager::~TDocManager() {
  // The documents stay; they only forget the manager.
  for (TDocument* document : Documents) {
    document->Manager = nullptr;
  }
  if (TUIThreadData* const data = GetUIThreadData(); data && data->DocManager == this) {
    data->DocManager = nullptr;
  }
}

void TDocManager::InitInstance() {
  TApplication::InitInstance();
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->ApplicationStarting = false;
  }
}

void TDocManager::NotifyNoMoreFrame() {
  Frame = nullptr;
}

void TDocManager::DoHelp(HELPINFO*) {}

TView* TDocManager::FindActiveView() {
  if (Client == nullptr) {
    return nullptr;
  }
  TMDIChild* const child = Client->GetActiveMDIChild();
  if (child == nullptr) {
    return nullptr;
  }
  return dynamic_cast<TView*>(child->GetClientWindow());
}

TDocument* TDocManager::FindMasterDoc() {
  for (TDocument* document : Documents) {
    if (document->IsMasterDocument()) {
      return document;
    }
  }
  return nullptr;
}

void TDocManager::AddDocument(TDocument& document) {
  Documents.push_back(&document);
}

void TDocManager::RemoveDocument(TDocument& document) {
  Documents.erase(std::remove(Documents.begin(), Documents.end(), &document), Documents.end());
}
