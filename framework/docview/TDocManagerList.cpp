/*
 * Finds, lists, visits and closes open documents, mostly by walking the Documents list and
 * filtering it with IsOf. Closing needs the most care, since deleting one document may take others
 * with it: the closing methods collect pointers first and test each with HasElement, or settle
 * their place in the list again after a deletion. CloseAll asks through CanCloseAll before it
 * deletes anything. The active view and document come from the MDI client instead of the list.
 */
#include "framework/docview/TDocManager.h"

#include "framework/docview/TView.h"
#include "framework/mdi/TMDIChild.h"
#include "framework/mdi/TMDIClient.h"
#include "framework/window/TFrameWindow.h"

#include <mbstring.h>

#include <cstring>
#include <vector>

namespace {

// A document belongs to a kind by the kind's name, whichever object made it.
bool IsOf(TDocument const& doc, TDocTemplate const* kind) {
  // A null kind matches every document, so callers taking a pointer can pass null for all kinds.
  // The comparison of names is case-sensitive.
  return kind == nullptr || std::strcmp(doc.GetTemplate().Name.c_str(), kind->Name.c_str()) == 0;
}

// Order for BuildDocumentList: titles compared without regard to case, in the multibyte code page,
// so "beta" sorts between "Alpha" and "Gamma".
int CompareTitles(TDocument const* a, TDocument const* b) {
  return _mbsicmp(reinterpret_cast<unsigned char const*>(a->GetTitle(false, false).c_str()),
                  reinterpret_cast<unsigned char const*>(b->GetTitle(false, false).c_str()));
}

} // namespace

// Gives the first template in list order whose IsOfType accepts the name. Null comes back for a
// null name, a missing list or an unknown name, so callers must test the result.
TDocTemplate* TDocManager::FindTemplate(char const* name) {
  TDoubleList* const list = GetTemplateList();
  if (list == nullptr || name == nullptr) {
    return nullptr;
  }
  for (TListElement* e = list->GetFirst(); e; e = list->GetNext(e)) {
    auto* const kind = static_cast<TDocTemplate*>(e);
    if (kind->IsOfType(name)) {
      return kind;
    }
  }
  return nullptr;
}

TDocument* TDocManager::FindFirst(TDocTemplate const& kind) const {
  for (TDocument* doc : Documents) {
    if (IsOf(*doc, &kind)) {
      return doc;
    }
  }
  return nullptr;
}

TDocument* TDocManager::FindMasterDoc() {
  for (TDocument* doc : Documents) {
    if (doc->IsMasterDocument()) {
      return doc;
    }
  }
  return nullptr;
}

TDocument* TDocManager::FindDocument(long everlastingId) const {
  for (TDocument* doc : Documents) {
    if (doc->GetEverlastingId() == everlastingId) {
      return doc;
    }
  }
  return nullptr;
}

// Looks for a document of the kind attached to the tab-separated names. With names "a" and "b", a
// document attached to both is returned at once with exact set to true, even if it holds further
// files. One attached only to "a" is a partial match, returned with exact false if no full match
// turns up. An empty list of names gives null.
TDocument* TDocManager::FindDocument(TDocTemplate const& kind, TString<unsigned short> const& names,
                                     bool* exact) {
  TFlexList<TFileName> files;
  ExplodeStringOfFileNames(names, files);
  TDocument* partial = nullptr;
  if (files.GetCount() > 0) {
    for (TDocument* doc : Documents) {
      if (!IsOf(*doc, &kind)) {
        continue;
      }
      int attached = 0;
      for (TFileName const* file : files) {
        if (doc->IsAttachedTo(*file)) {
          ++attached;
        }
      }
      if (attached == files.GetCount()) {
        if (exact) {
          *exact = true;
        }
        return doc;
      }
      // The walk goes on after a partial match, because a later document may match in full. Among
      // several partial ones the last in the list wins.
      if (attached > 0) {
        partial = doc;
      }
    }
  }
  if (exact) {
    *exact = false;
  }
  return partial;
}

TDocument* TDocManager::FindDocument(TDocTemplate const* kind,
                                     bool (*test)(TDocument const&, void const*),
                                     void const* data) {
  for (TDocument* doc : Documents) {
    // The kind is tested first, so the callback sees only documents of the kind asked for.
    if (IsOf(*doc, kind) && test(*doc, data)) {
      return doc;
    }
  }
  return nullptr;
}

TView* TDocManager::FindActiveView() {
  if (Client == nullptr) {
    return nullptr;
  }
  TMDIChild* const child = GetMDIClient()->GetActiveMDIChild();
  if (child == nullptr) {
    return nullptr;
  }
  // The cast gives null when the active MDI child holds a window that is not a view, so an active
  // child does not guarantee an active view.
  return dynamic_cast<TView*>(child->GetClientWindow());
}

TDocument* TDocManager::FindActiveDocument() {
  TView* const view = FindActiveView();
  return view ? view->GetDocument() : nullptr;
}

// Tells whether a remembered id still names an open document. The pointer may be stale, so it is
// only compared with the list entries until HasElement has found it; no member may be called on it
// before that.
bool TDocManager::IsValidDocument(TDocumentID const& id, bool notCondemned) const {
  auto* const doc = const_cast<TDocument*>(id.GetDocument());
  if (doc == nullptr || !Documents.HasElement(doc)) {
    return false;
  }
  if (notCondemned && doc->IsCondemned()) {
    return false;
  }
  // A new document can lie at the address of a deleted one, and the everlasting id tells them
  // apart. An id of 0 skips this test and accepts the address alone.
  return id.GetId() == 0 || id.GetId() == doc->GetEverlastingId();
}

void TDocManager::ForEach(TDocTemplate const* kind, void (*fn)(TDocument&, void*), void* data) {
  TDocument* doc = Documents.GetFirst();
  while (doc) {
    // Read before the callback runs, so that fn may delete the document it is given. It must not
    // delete the one after it, which is already held here.
    TDocument* const next = Documents.GetNext(doc);
    if (IsOf(*doc, kind)) {
      fn(*doc, data);
    }
    doc = next;
  }
}

// Stops at the first view for which fn returns false.
void TDocManager::ForEachViewOf(TDocument const& doc, bool (*fn)(TWindow*, void*), void* data) {
  for (TView* view : doc.GetViews()) {
    if (!fn(view->GetWindow(), data)) {
      return;
    }
  }
}

void TDocManager::ForEachViewOf(TDocTemplate const& kind, bool (*fn)(TWindow*, void*), void* data) {
  for (TDocument* doc : Documents) {
    if (IsOf(*doc, &kind)) {
      // A false from fn ends only the walk through this document's views; the next document of the
      // kind is still visited.
      ForEachViewOf(*doc, fn, data);
    }
  }
}

void TDocManager::InvalidateAllViewsOf(TDocTemplate const& kind) {
  for (TDocument* doc : Documents) {
    if (IsOf(*doc, &kind)) {
      doc->NotifyViews(0, 0, 0, nullptr);
    }
  }
}

void TDocManager::ForEachDocSetTempFlag(TDocTemplate const* kind, bool on) {
  for (TDocument* doc : Documents) {
    if (IsOf(*doc, kind)) {
      doc->SetTempFlag(on);
    }
  }
}

void TDocManager::ForEachDocSetInternalTempFlag(TDocTemplate const* kind, bool on) {
  for (TDocument* doc : Documents) {
    if (IsOf(*doc, kind)) {
      doc->SetInternalTempFlag(on);
    }
  }
}

void TDocManager::ForEachDocRemoveReferent(TDocument const& referent, TDocTemplate const* kind,
                                           TDocument::EReferentMode mode, bool onlyLast) {
  TDocument* doc = Documents.GetFirst();
  while (doc) {
    // The next document is read, and the history entry made, before RemoveReferent, so nothing
    // here touches doc after that call.
    TDocument* const next = Documents.GetNext(doc);
    if (IsOf(*doc, kind)) {
      if (doc->GetNumView() == 0) {
        doc->AddToMenuHistory(false);
      }
      doc->RemoveReferent(referent, mode, onlyLast);
    }
    doc = next;
  }
}

// Appends the matching documents to the list and then sorts the whole list by title, entries it
// already held included. Condemned documents and those with limited life are left out whatever the
// flags say.
void TDocManager::BuildDocumentList(TListOfPointers<TDocument>& list, TDocTemplate const* kind,
                                    bool withViewsOnly, bool changedOnly, bool withClipboard,
                                    bool withReferencedOnes) {
  for (TDocument* doc : Documents) {
    if (!IsOf(*doc, kind) || doc->HasLimitedLife() || doc->IsCondemned() ||
        (withViewsOnly && doc->GetNumView() == 0) || (changedOnly && !doc->IsChanged()) ||
        (doc->IsClipboard() && !withClipboard)) {
      continue;
    }
    // With withReferencedOnes set, a document without views is listed only if at least one of its
    // referents effectively refers to it. Documents with views skip this test.
    if (withReferencedOnes && doc->GetNumView() == 0) {
      bool referred = false;
      for (TDocument::TReferent const& referent : doc->Referents) {
        if (referent.Document->IsEffectivelyReferingTo(*doc)) {
          referred = true;
          break;
        }
      }
      if (!referred) {
        continue;
      }
    }
    list.Append(doc);
  }
  list.Sort(&CompareTitles);
}

// Asks each document concerned whether it may close and stops at the first refusal; nothing is
// closed here. When the program ends unconditionally no document is asked.
bool TDocManager::CanCloseAll(TDocTemplate const* kind) {
  if (EndingUnconditionally) {
    return true;
  }
  // The documents are collected first because asking one may change the list. HasElement below
  // then skips those that have gone in the meantime.
  std::vector<TDocument*> asked;
  for (TDocument* doc : Documents) {
    // With a kind, each document of it is asked. Without one, only documents that have no parent
    // are asked.
    if (kind ? IsOf(*doc, kind) : doc->FindParentDocument() == nullptr) {
      asked.push_back(doc);
    }
  }
  for (TDocument* doc : asked) {
    if (Documents.HasElement(doc) && !doc->CanCloseDocument()) {
      return false;
    }
  }
  return true;
}

// Closes documents whose template has LivesByViews; others stay open and the result is still true.
// False means that a document refused, in which case nothing has been deleted.
bool TDocManager::CloseAll(TDocTemplate const* kind) {
  if (!CanCloseAll(kind)) {
    return false;
  }
  for (bool again = true; again;) {
    again = false;
    for (TDocument* doc : Documents) {
      if (!doc->GetTemplate().HasFlag(TDocTemplateData::LivesByViews) || !IsOf(*doc, kind)) {
        continue;
      }
      if (doc->HasReferents()) {
        // Others still need it: only its windows go.
        if (doc->GetNumView() > 0) {
          doc->DeleteViews();
        }
        continue;
      }
      doc->Delete();
      // The deletion changed the list being walked, so the loop is left and the search starts
      // again from the first document.
      again = true;
      break;
    }
  }
  return true;
}

// Closes without asking, so it passes over whatever might need a question: changed documents,
// those with referents, and FileLess or Exclusive kinds. Returns 0 for an unknown template and 1
// otherwise. A zero parameter means all kinds.
LRESULT TDocManager::CloseAllUnchanged(WPARAM kindParam, LPARAM) {
  // Any process can post this message: its parameter is used as a template
  // only when it is one of ours.
  TDocTemplate const* kind = nullptr;
  if (kindParam != 0) {
    TDoubleList* const list = GetTemplateList();
    for (TListElement* e = list ? list->GetFirst() : nullptr; e && !kind; e = list->GetNext(e)) {
      // The received number is only compared with the addresses of known templates and is not
      // followed as a pointer.
      if (reinterpret_cast<WPARAM>(static_cast<TDocTemplate*>(e)) == kindParam) {
        kind = static_cast<TDocTemplate*>(e);
      }
    }
    if (kind == nullptr) {
      return 0;
    }
  }
  TDocument* doc = Documents.GetFirst();
  while (doc) {
    TDocument* const next = Documents.GetNext(doc);
    TDocTemplate const& own = doc->GetTemplate();
    if (IsOf(*doc, kind) && own.HasFlag(TDocTemplateData::LivesByViews) &&
        !own.HasFlag(TDocTemplateData::FileLess) && !own.HasFlag(TDocTemplateData::Exclusive) &&
        !doc->IsChanged() && !doc->HasReferents()) {
      doc->Delete();
      // Deleting may take other documents (its children) with it.
      doc = next == nullptr || Documents.HasElement(next) ? next : Documents.GetFirst();
      continue;
    }
    doc = next;
  }
  return 1;
}

// Deletes the empty, closeable documents of the kind except keep. OpenDocument passes the document
// it has just opened as keep, since that one may be empty too.
void TDocManager::CloseEmptyDocuments(TDocTemplate const* kind, TDocument const* keep) {
  std::vector<TDocument*> empty;
  for (TDocument* doc : Documents) {
    if (doc != keep && IsOf(*doc, kind) && doc->IsEmpty() && doc->IsCloseable()) {
      empty.push_back(doc);
    }
  }
  for (TDocument* doc : empty) {
    if (Documents.HasElement(doc)) {
      doc->Delete();
    }
  }
}

void TDocManager::DeleteAllDocumentsWithoutView(TDocTemplate const* kind) {
  std::vector<TDocument*> lonely;
  for (TDocument* doc : Documents) {
    if (IsOf(*doc, kind) && doc->GetNumView() == 0) {
      lonely.push_back(doc);
    }
  }
  // Deleting one document may remove another that was collected, so each pointer is looked up in
  // the list before it is used.
  for (TDocument* doc : lonely) {
    if (Documents.HasElement(doc)) {
      doc->Delete();
    }
  }
}

// Works on the first document of the kind only. With activate the document brings up a view
// itself; without it the first view's frame is just placed. The result is null if there is no
// document or no view.
TWindow* TDocManager::ShowAnyInstance(TDocTemplate const& kind, WINDOWPLACEMENT const* placement,
                                      bool activate) {
  TDocument* const doc = FindFirst(kind);
  if (doc == nullptr) {
    return nullptr;
  }
  TView* view = nullptr;
  if (activate) {
    view = doc->ActivateAnyView(placement);
  } else {
    view = doc->GetFirstView();
    if (view && placement) {
      if (TFrameWindow* const frame = view->GetFrameWindow(); frame && frame->GetHandle()) {
        // SetWindowPlacement needs the length field filled in, and the caller's structure is
        // const, so a copy is completed and passed.
        WINDOWPLACEMENT copy = *placement;
        copy.length = sizeof copy;
        ::SetWindowPlacement(frame->GetHandle(), &copy);
      }
    }
  }
  return view ? view->GetFrameWindow() : nullptr;
}
