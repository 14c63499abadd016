// Opening a list of files as audio documents.
#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/TWave.h"

int OpenWaveDocuments(TFlexList<TFileName> const& files, std::vector<TWave*>& documents,
                      TOpenDocumentOptions const& options) {
  documents.clear();
  TDocManager* const manager = DocManager();
  if (manager == nullptr)
    return 0;
  for (TListElement* e = files.GetFirst(); e != nullptr; e = e->GetNext()) {
    auto* const wave = dynamic_cast<TWave*>(
        manager->OpenDocument(TWave::GetFactory(), *static_cast<TFileName*>(e), options));
    // The caller wants waves of every file or none: what was opened stays
    // open (it may have been open before), but the list is dropped.
    if (wave == nullptr) {
      documents.clear();
      return 0;
    }
    documents.push_back(wave);
  }
  return static_cast<int>(documents.size());
}
