// The MDI layout: which documents were open and how their windows lay, kept
// in the layout database as one record per document and one per MDI window;
// and the windows of one kind shown alone for a while, then put back.
#include "foundation/errors/TException.h"
#include "foundation/memory/NH_Heap.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/TMemento.h"
#include "framework/docview/TView.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/mdi/TMDIClient.h"
#include "framework/window/TWindow.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr char kLayoutTypeName[] = "MDILayout";
constexpr unsigned short kLayoutTypeVersion = 1;
// The kit's record slots grow by this many; a missing file is made.
constexpr long kLayoutGrowBy = 5;
constexpr unsigned long kLayoutFlags = DATORN_CREATE;

// The fixed part of a layout record: the kit's header, then three fields.
constexpr unsigned short kLayoutFixedSize = DATORN_HEADER_SIZE + 12;
enum ELayoutKind : std::int32_t { kDocumentRecord = 0, kViewRecord = 1 };
enum ELayoutTag : short { kTemplateTag = 1, kNamesTag = 4, kMementoTag = 5 };

struct TLayoutFields {
  std::int32_t Kind;
  std::int32_t Order;
  std::int32_t DocumentId;
};

// A packed memento as bytes; empty for none. Its size field must match.
using TPackedBytes = std::string;

TPackedBytes Pack(TPackedMemento* packed) {
  TPackedBytes bytes;
  if (packed) {
    if (packed->Size >= sizeof(TPackedMemento)) {
      bytes.assign(reinterpret_cast<char const*>(packed), packed->Size);
    }
    NH_Heap::FreeMem(packed);
  }
  return bytes;
}

TPackedMemento const* AsPacked(TPackedBytes const& bytes) {
  return bytes.empty() ? nullptr : reinterpret_cast<TPackedMemento const*>(bytes.data());
}

struct TDocMementoItem {
  std::int32_t DocumentId;
  TString<char> TemplateName;
  TString<char> Names;
  TPackedBytes Packed;
};

struct TViewMementoItem {
  std::int32_t Order;
  std::int32_t DocumentId;
  TPackedBytes Packed;
};

void WriteRecord(TDatabase& db, short type, TLayoutFields const& fields, TDocMementoItem const* doc,
                 TPackedBytes const& packed) {
  unsigned char fixed[kLayoutFixedSize] = {};
  std::memcpy(fixed + DATORN_HEADER_SIZE, &fields, sizeof fields);
  TRecordMaker maker(type, kLayoutFixedSize, fixed);
  if (doc) {
    maker.AppendVarString(kTemplateTag, doc->TemplateName);
    maker.AppendVarString(kNamesTag, doc->Names);
  }
  if (!packed.empty()) {
    maker.AppendVarData(kMementoTag, packed.data(), static_cast<unsigned long>(packed.size()));
  }
  maker.AppendVarStop();
  db.AddRecord(maker);
}

// A stored memento whose size field differs from its data counts as none.
TPackedBytes ReadPacked(TDatabase const& db, unsigned long record) {
  unsigned long size = 0;
  void* const data = db.LoadVarData(record, kMementoTag, &size);
  TPackedBytes bytes;
  if (data) {
    std::uint32_t stated = 0;
    if (size >= sizeof stated) {
      std::memcpy(&stated, data, sizeof stated);
    }
    if (size >= sizeof stated && stated == size) {
      bytes.assign(static_cast<char const*>(data), size);
    }
    NH_Heap::FreeMem(data);
  }
  return bytes;
}

// The first document that may be remembered and has a view in the MDI window.
TView* RememberedViewIn(TFlexList<TDocument> const& documents, HWND child) {
  for (TDocument* doc : documents) {
    if (doc->IsFileLess() || doc->IsUntitled() || !doc->CanBeMemorizedInLayout()) {
      continue;
    }
    for (TView* view : doc->GetViews()) {
      TWindow* const window = view->GetWindow();
      if (window && window->GetHandle() && ::GetParent(window->GetHandle()) == child) {
        return view;
      }
    }
  }
  return nullptr;
}

// The view shown in an MDI window, of any document; null for a window that
// shows none.
TView* ViewIn(TFlexList<TDocument> const& documents, HWND child) {
  for (TDocument* doc : documents) {
    for (TView* view : doc->GetViews()) {
      TWindow* const window = view->GetWindow();
      HWND const handle = window ? window->GetHandle() : nullptr;
      if (handle && (handle == child || ::GetParent(handle) == child)) {
        return view;
      }
    }
  }
  return nullptr;
}

// A hidden MDI window has no tab; a shown one gets its tab back.
void TellTabStrip(TDesktopHost* desktop, HWND window, bool shown) {
  if (desktop) {
    desktop->ShowChildTab(window, shown);
  }
}

// Showing a hidden MDI child does not make it the active one: the desktop
// must be told.
void ShowActivated(HWND window, HWND desktop) {
  ::ShowWindow(window, SW_SHOW);
  if (desktop && ::GetParent(window) == desktop) {
    ::SendMessageA(desktop, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  }
}

} // namespace

TDocSetupDatabase::TDocSetupDatabase(TFileName const& file, char const* owner)
    : TDatabase(file, owner, kLayoutGrowBy, kLayoutFlags),
      LayoutType(RegisterType(kLayoutTypeName, kLayoutTypeVersion)) {}

TFileName TDocSetupDatabase::GetDefaultFile() {
  TEarlyInitInfo const* const info = GetEarlyInitInfo();
  return TFileName::CreateApplicationRelative("system\\layout", info ? info->ConfigSuffix : nullptr,
                                              "dat");
}

void TDocManager::SaveLayout(TDatabase& db, short type) {
  if (db.IsReadOnly()) {
    return;
  }
  try {
    if (Client == nullptr || GetMDIClient()->GetHandle() == nullptr) {
      return;
    }
    std::vector<TDocMementoItem> docs;
    std::vector<TViewMementoItem> views;
    for (HWND child = ::GetWindow(GetMDIClient()->GetHandle(), GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (::GetWindow(child, GW_OWNER) != nullptr || GetWindowPtr(child) == nullptr) {
        continue;
      }
      TView* const view = RememberedViewIn(Documents, child);
      if (view == nullptr) {
        continue;
      }
      TDocument& doc = *view->GetDocument();
      std::int32_t const id = doc.GetEverlastingId();
      views.push_back(
          {static_cast<std::int32_t>(views.size()), id, Pack(view->CreatePackedMemento())});
      bool const known = std::any_of(docs.begin(), docs.end(), [id](TDocMementoItem const& item) {
        return item.DocumentId == id;
      });
      if (!known) {
        docs.push_back({id, doc.GetTemplate().GetName(), doc.GetFileNamesAsOneString("\t"),
                        Pack(doc.CreatePackedMemento())});
      }
    }
    // One write replaces the old layout, or a failed one keeps it whole.
    TDatabase::TUpdate update(db);
    db.DeleteAllRecords(type);
    for (TDocMementoItem const& doc : docs) {
      WriteRecord(db, type, {kDocumentRecord, 0, doc.DocumentId}, &doc, doc.Packed);
    }
    for (TViewMementoItem const& view : views) {
      WriteRecord(db, type, {kViewRecord, view.Order, view.DocumentId}, nullptr, view.Packed);
    }
    update.Commit();
  } catch (...) {
    // The program is ending: a layout that cannot be made must not stop it,
    // and the database kept its previous file.
  }
}

void TDocManager::RestoreLayout(TDatabase const& db, short type) {
  if (::GetKeyState(VK_CONTROL) < 0 || RestoringLayout) {
    return;
  }
  // Ends the restore on every path, an exception that is not the system's
  // included: a flag left set would refuse every later restore, and the
  // frame would keep its tab strip paused.
  class TRestoreScope {
  public:
    explicit TRestoreScope(TDocManager& manager) : Manager(manager) {
      Manager.DoBeforeRestoringLayout();
      if (Manager.Frame) {
        Manager.GetFrameWindow()->DoBeforeRestoringLayout();
      }
      Manager.RestoringLayout = true;
    }
    TRestoreScope(TRestoreScope const&) = delete;
    TRestoreScope& operator=(TRestoreScope const&) = delete;
    ~TRestoreScope() {
      if (!Finished) {
        try {
          Finish();
        } catch (...) {
          // Only reached while another exception unwinds: that one is the
          // one to report.
        }
      }
    }
    void Finish() {
      Finished = true;
      Manager.RestoringLayout = false;
      for (TDocument* doc : Manager.Documents) {
        doc->UpdateViewTitles();
      }
      Manager.DoAfterRestoringLayout();
      if (Manager.Frame) {
        Manager.GetFrameWindow()->DoAfterRestoringLayout();
      }
    }

  private:
    TDocManager& Manager;
    bool Finished = false;
  };
  TRestoreScope scope(*this);
  for (TDocument* doc : Documents) {
    doc->SetRestoredFromLayout(false);
  }
  try {
    std::vector<TDocMementoItem> docs;
    std::vector<TViewMementoItem> views;
    TDatabase::TFinder finder(db, type);
    for (unsigned long record = finder.GetFirst(); record; record = finder.GetNext()) {
      unsigned char fixed[kLayoutFixedSize] = {};
      if (db.GetFixedPart(record, fixed, sizeof fixed) < kLayoutFixedSize) {
        continue;
      }
      TLayoutFields fields{};
      std::memcpy(&fields, fixed + DATORN_HEADER_SIZE, sizeof fields);
      if (fields.Kind == kDocumentRecord) {
        docs.push_back({fields.DocumentId, db.GetVarString(record, kTemplateTag),
                        db.GetVarString(record, kNamesTag), ReadPacked(db, record)});
      } else if (fields.Kind == kViewRecord) {
        views.push_back({fields.Order, fields.DocumentId, ReadPacked(db, record)});
      }
    }
    std::stable_sort(
        views.begin(), views.end(),
        [](TViewMementoItem const& a, TViewMementoItem const& b) { return a.Order < b.Order; });
    // Document items keyed by id, the first of an id kept: a layout of many
    // windows must not look each one's document up along the whole list.
    std::unordered_map<std::int32_t, TDocMementoItem const*> byId;
    for (TDocMementoItem const& item : docs) {
      byId.emplace(item.DocumentId, &item);
    }
    // The bottom-most window first, so that the topmost is made last.
    for (auto v = views.rbegin(); v != views.rend(); ++v) {
      auto const found = byId.find(v->DocumentId);
      if (found == byId.end()) {
        continue;
      }
      TDocMementoItem const* const d = found->second;
      TDocTemplate* const kind = FindTemplate(d->TemplateName.c_str());
      if (kind == nullptr) {
        continue;
      }
      TString<unsigned short> const names(d->Names.c_str());
      bool exact = false;
      if (TDocument* const open = FindDocument(*kind, names, &exact)) {
        Uncondemn(open);
        if (exact) {
          if (!open->IsRestoredFromLayout()) {
            std::unique_ptr<DocMemento> memento(
                kind->CreateUnpackedDocMemento(AsPacked(d->Packed)));
            open->ApplyMemento(memento.get());
            open->SetRestoredFromLayout(true);
          }
          std::unique_ptr<ViewMemento> memento(
              kind->CreateUnpackedViewMemento(AsPacked(v->Packed)));
          kind->CreateView(*open, memento.get());
        }
        continue;
      }
      std::unique_ptr<DocMemento> memento(kind->CreateUnpackedDocMemento(AsPacked(d->Packed)));
      if (memento) {
        memento->AdoptViewMemento(kind->CreateUnpackedViewMemento(AsPacked(v->Packed)));
      }
      if (TDocument* const opened =
              OpenMultiFileDocument(*kind, names, memento.get(), true, true, nullptr)) {
        opened->SetRestoredFromLayout(true);
      }
    }
  } catch (AException const& e) {
    WarnUser(e, true);
  }
  scope.Finish();
}

void TDocManager::OnlyShowSpecificWindows(TDocTemplate const& kind, TGlobalWindowState& state) {
  state.Reset();
  state.Kind = &kind;
  HWND const frame = Frame ? GetFrameWindow()->GetHandle() : nullptr;
  if (frame == nullptr) {
    return;
  }
  HWND const client = Client ? GetMDIClient()->GetHandle() : nullptr;
  for (HWND child = client ? ::GetWindow(client, GW_CHILD) : nullptr; child;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    state.MdiChildren.push_back(child);
  }
  for (HWND child : state.MdiChildren) {
    TView* const view = ViewIn(Documents, child);
    // A document belongs to its kind by name: it keeps a copy of its template.
    if (view && std::strcmp(view->GetDocument()->GetTemplate().GetName(), kind.GetName()) == 0) {
      if (!::IsWindowEnabled(child)) {
        ::EnableWindow(child, TRUE);
        state.EnabledWindows.push_back(child);
      }
      state.HotDocuments = true;
    } else if (::IsWindowVisible(child)) {
      (view ? state.HiddenViewWindows : state.HiddenOtherWindows).push_back(child);
    }
  }
  if (!::IsWindowEnabled(frame)) {
    ::EnableWindow(frame, TRUE);
    state.EnabledWindows.push_back(frame);
  }
  ::SetForegroundWindow(frame);
  // An MDI child that shows no view still has a tab, which must not stay
  // for a hidden window.
  for (HWND window : state.HiddenOtherWindows) {
    ::ShowWindow(window, SW_HIDE);
    TellTabStrip(Client, window, false);
  }
  for (HWND window : state.HiddenViewWindows) {
    ::ShowWindow(window, SW_HIDE);
    TellTabStrip(Client, window, false);
  }
  for (HWND child : state.MdiChildren) {
    if (::IsWindowVisible(child)) {
      ::BringWindowToTop(child);
      break;
    }
  }
}

void TDocManager::RestoreWindowStates(TGlobalWindowState& state, TWindow* toTop) {
  // Each sent to the bottom in topmost-first order leaves them as they lay.
  for (HWND child : state.MdiChildren) {
    if (::IsWindow(child)) {
      ::SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  for (HWND window : state.EnabledWindows) {
    if (::IsWindow(window)) {
      ::EnableWindow(window, FALSE);
    }
  }
  HWND const desktop = Client ? GetMDIClient()->GetHandle() : nullptr;
  HWND const topmost = state.GetTopmostChild();
  HWND const top = toTop ? toTop->GetHandle() : nullptr;
  bool topShown = false;
  for (HWND window : state.HiddenViewWindows) {
    if (::IsWindow(window)) {
      if (window == topmost) {
        ShowActivated(window, desktop);
      } else {
        ::ShowWindow(window, SW_SHOWNA);
      }
      TellTabStrip(Client, window, true);
      topShown = topShown || window == top;
    }
  }
  for (HWND window : state.HiddenOtherWindows) {
    if (::IsWindow(window)) {
      if (window == top) {
        ShowActivated(window, desktop);
      } else {
        ::ShowWindow(window, SW_SHOWNA);
      }
      TellTabStrip(Client, window, true);
      topShown = topShown || window == top;
    }
  }
  if (top && !topShown) {
    ::BringWindowToTop(top);
  }
  // Spent: a second call must not disable the frame again.
  state.EnabledWindows.clear();
  state.HiddenViewWindows.clear();
  state.HiddenOtherWindows.clear();
}
