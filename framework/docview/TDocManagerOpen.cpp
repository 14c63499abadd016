/*
 * Opens documents by file name, whether the names come from a dialog, a drop, a text sent by
 * another process, a saved layout or a reload. Most routes end in OpenDocument, which reuses a
 * document already open on the file or has the template open it. OpenProperDocument chooses the
 * template by extension, while the methods for several files are given one. Texts from other
 * processes wait in a queue until a wake-up message or an idle pass, and their paths must pass
 * IsOpenableForeignPath. Dropped lists are checked as memory blocks before the shell functions
 * read them.
 */
#include "framework/docview/TDocManager.h"

#include "foundation/errors/TException.h"
#include "foundation/system/TFileSelector.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/docview/TMemento.h"
#include "framework/docview/TView.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/window/TUIThreadData.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr char kBlanks[] = " \t";
// A received text that starts with this goes to OnProcessExternalProcessInfo and is not taken as a
// file name.
constexpr char kExternalInfoPrefix[] = "__id__";
// Introduces two numbers after a received path, as in "/REGION:3,9".
constexpr char kRegionPrefix[] = "/REGION:";

// One WM_COPYDATA text waiting for the next idle pass.
class TCopyData : public TListElement {
public:
  explicit TCopyData(TString<char> const& text) : Text(text) {}
  TString<char> Text;
};

// The one queue shared by EvCopyData, which appends, and ProcessCopyDataQueue, which drains it. It
// is made on first use.
TDoubleList& CopyDataQueue() {
  static TDoubleList queue(true);
  return queue;
}

// A mode with a bit of the copy mask set makes OpenDocument return a copy instead of the opened
// document itself.
bool IsCopyMode(EOpenMode mode) {
  return (mode & kOpenCopyMask) != 0;
}

TString<char> Narrow(TString<unsigned short> const& text) {
  return text.to_astr();
}

// What a double-click in the shell would open: an existing file named with
// a drive letter or on a network share. Device names and the raw forms
// "\\.\" and "\\?\" that reach devices and bypass the name rules are
// refused: the text comes from another process.
bool IsOpenableForeignPath(TString<char> const& path) {
  char const* const p = path.c_str();
  // The tests run from left to right and stop at the first mismatch, so a text shorter than three
  // characters is not read past its ending zero.
  bool const drive = std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
                     (p[2] == '\\' || p[2] == '/');
  bool const unc =
      (p[0] == '\\' && p[1] == '\\') && p[2] != 0 && p[2] != '.' && p[2] != '?' && p[2] != '\\';
  if (!drive && !unc) {
    return false;
  }
  if (std::strchr(p, '\t') != nullptr) {
    // Several files of one document: each is checked.
    TFlexList<TFileName> names;
    TDocManager::ExplodeStringOfFileNames(path.to_wstr(), names);
    for (TFileName const* name : names) {
      // The exploded names contain no tab, so the recursion goes one level deep. A single refused
      // name refuses the whole text.
      if (!IsOpenableForeignPath(Narrow(name->GetName()))) {
        return false;
      }
    }
    return names.GetCount() > 0;
  }
  // Each part between slashes is tested, not just the last, so a device name in the place of a
  // folder is refused as well. The last part has no slash after it and is tested after the loop.
  TString<char> component;
  for (char const* c = p; *c; ++c) {
    if (*c == '\\' || *c == '/') {
      if (IsDeviceName(component.c_str())) {
        return false;
      }
      component.Clear();
    } else {
      component += *c;
    }
  }
  if (IsDeviceName(component.c_str())) {
    return false;
  }
  TFileName const name(p);
  return name.HasGoodFormat(false) && TFile::Exist(name, TFile::T_File);
}

// The decimal numbers of a text; false when one passes the largest 32-bit
// number, since the text comes from another process.
bool NumbersIn(char const* text, std::vector<std::int64_t>& numbers) {
  // Anything that is not a digit only separates numbers: "3,9" gives 3 and 9, and "-5" gives 5. A
  // text without digits succeeds with no numbers.
  for (char const* c = text; *c;) {
    if (std::isdigit(static_cast<unsigned char>(*c))) {
      std::int64_t value = 0;
      while (std::isdigit(static_cast<unsigned char>(*c))) {
        value = value * 10 + (*c - '0');
        // Tested after each digit, so value is at most INT32_MAX before the next multiplication
        // and the 64-bit number cannot overflow. "2147483647" passes and "2147483648" returns
        // false.
        if (value > INT32_MAX) {
          return false;
        }
        ++c;
      }
      numbers.push_back(value);
    } else {
      ++c;
    }
  }
  return true;
}

// A name with '~' is a short name: the file system tells the long one.
TString<char> LongNameOf(TString<char> const& path) {
  if (path.Contains('~')) {
    WIN32_FIND_DATAA found{};
    HANDLE const search = ::FindFirstFileA(path.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      ::FindClose(search);
      TString<char> result = path;
      long const slash = result.FindLastOf("\\/");
      // Only the last part of the path is replaced; short folder names before it stay. For
      // "C:\DATA\LETTER~1.TXT" the text is cut to "C:\DATA\" and the found name appended. Without
      // a slash the position is -1, so the cut is at 0 and the whole text is replaced.
      result.CutFrom(static_cast<unsigned long>(slash + 1));
      result += found.cFileName;
      return result;
    }
  }
  return path;
}

} // namespace

// Splits at tabs and appends one new TFileName per piece to whatever the list holds. Empty pieces
// are skipped: "a", two tabs and "b" give two names, and an empty text gives none.
void TDocManager::ExplodeStringOfFileNames(TString<unsigned short> const& names,
                                           TFlexList<TFileName>& list) {
  unsigned short const* start = names.c_str();
  for (unsigned short const* c = start;; ++c) {
    if (*c == '\t' || *c == 0) {
      if (c > start) {
        list.Append(new TFileName(TString<unsigned short>(start, TLength(c - start))));
      }
      if (*c == 0) {
        break;
      }
      start = c + 1;
    }
  }
}

namespace {

// The memento is only pointed to, so it must outlive the OpenDocument call that receives these
// options. The other options keep their defaults.
TOpenDocumentOptions OpenWithMemento(DocMemento const* memento) {
  TOpenDocumentOptions options;
  options.Memento = memento;
  return options;
}

} // namespace

// Opens a file with a template that lists its extension. Text after the first '|' is split off as
// open options. With a probe nothing is opened and the result is null: the flag only tells whether
// some template would take the extension.
TDocument* TDocManager::OpenProperDocument(TFileName const& name, bool* probe, TPoint const*) {
  if (probe) {
    *probe = false;
  }
  TString<char> path = Narrow(name.GetName());
  TString<char> options;
  if (long const bar = path.FindFirst('|'); bar >= 0) {
    options = path.GetFrom(static_cast<unsigned long>(bar + 1));
    options.Trim(kBlanks);
    path.CutFrom(static_cast<unsigned long>(bar));
    path.Trim(kBlanks);
    path.RemoveQuotes();
  }
  TString<unsigned short> const extension = path.to_wstr().GetExtension();
  if (extension.IsEmpty() || GetTemplateList() == nullptr) {
    return nullptr;
  }
  TDoubleList* const list = GetTemplateList();
  for (TListElement* e = list->GetFirst(); e; e = list->GetNext(e)) {
    auto* const kind = static_cast<TDocTemplate*>(e);
    if (kind->HasFlag(TDocTemplateData::NotByExtension) ||
        kind->GetFileOpenFilter(0, nullptr).FindExtension(extension.c_str(), nullptr) < 0) {
      continue;
    }
    if (probe) {
      *probe = true;
      continue;
    }
    std::unique_ptr<DocMemento> memento;
    // Options reach only a template that declares it takes them; for others they are dropped and
    // the file opens without a memento.
    if (kind->HasFlag(TDocTemplateData::TakesOpenOptions) && !options.IsEmpty()) {
      memento = std::make_unique<DocMemento>();
      memento->SetOptions(options);
    }
    // If this template does not produce a document, the next one that lists the extension is
    // tried.
    if (TDocument* const document =
            OpenDocument(*kind, TFileName(path.c_str()), OpenWithMemento(memento.get()))) {
      return document;
    }
  }
  return nullptr;
}

void TDocManager::OpenProperDocuments(TFlexList<TFileName> const& names, bool* probe,
                                      TPoint const* dropPoint) {
  for (TFileName const* name : names) {
    OpenProperDocument(*name, probe, dropPoint);
  }
}

// Returns the document showing the file, a copy of it in copy mode, or null on failure or refusal.
// An AException is reported to the user here and becomes null; other exceptions reach the caller.
TDocument* TDocManager::OpenDocument(TDocTemplate& kind, TFileName const& name,
                                     TOpenDocumentOptions const& options) {
  DocMemento const* const memento = options.Memento;
  bool const askReload = options.AskReload;
  bool const activate = options.Activate;
  bool* const alreadyOpen = options.AlreadyOpen;
  bool const updateRecent = options.UpdateRecent;
  bool const openFlag = options.OpenFlag;
  bool const forceNew = options.ForceNew;
  EOpenMode const mode = options.Mode;
  void* const extra = options.Extra;
  // This return comes before AlreadyOpen is written, so for a missing file the caller's flag keeps
  // its former value.
  if (!TFile::Exist(name, TFile::T_File)) {
    return nullptr;
  }
  bool const copyMode = IsCopyMode(mode);
  TDocument* document = nullptr;
  TDocument* result = nullptr;
  try {
    bool openAfresh = true;
    // forceNew skips the search for an open document, except in copy mode, where a document that
    // is found serves as the source of the copy.
    if (forceNew && !copyMode) {
      if (alreadyOpen) {
        *alreadyOpen = false;
      }
    } else {
      TDocument* const found = FindDocument(kind, name.GetName(), nullptr);
      if (copyMode) {
        if (alreadyOpen) {
          *alreadyOpen = false;
        }
        if (found) {
          return found->OpenCopy(mode);
        }
      } else {
        if (alreadyOpen) {
          *alreadyOpen = found != nullptr;
        }
        if (found) {
          Uncondemn(found);
          // The question is put only if the open document has changes and no referents, since
          // answering yes deletes it and reads the file again. In the other cases the open
          // document is kept and shown.
          if (askReload && found->IsChanged() && !found->HasReferents() &&
              Uvelle::ShowMessageBox(kMsgReloadChangedOpenFile, GetName(),
                                     MB_YESNO | MB_ICONQUESTION) == IDYES) {
            found->Delete();
          } else {
            openAfresh = false;
            found->OnUserOpeningAlreadyOpenedDocument();
            if (!activate) {
              return found;
            }
            // A document can be open without a view. It then gets a new one, laid out from the
            // view memento if the caller gave one.
            if (found->GetNumView() > 0) {
              found->ActivateAnyView(nullptr);
            } else {
              kind.CreateView(*found, memento ? memento->GetViewMemento() : nullptr);
            }
            if (memento && memento->GetOptions()) {
              found->ExecuteOpenOptions(*memento->GetOptions(), true);
            }
            return found;
          }
        }
      }
    }
    if (openAfresh) {
      // A single-document kind must give up its present document first. If that one refuses to
      // close, nothing is opened.
      if (kind.HasFlag(TDocTemplateData::SingleDocument)) {
        if (TDocument* const single = FindFirst(kind); single && !single->Close()) {
          return nullptr;
        }
      }
      // An exclusive kind closes the documents of all kinds first. This is left out while a layout
      // is being restored, because each exclusive document would otherwise close those restored
      // before it.
      if (kind.HasFlag(TDocTemplateData::Exclusive) && !RestoringLayout && !CloseAll(nullptr)) {
        return nullptr;
      }
      document =
          kind.OpenDoc(name, memento, activate && !copyMode, openFlag, false, forceNew, extra);
      if (document) {
        if (copyMode) {
          TDocument* const opened = document;
          // Cleared before the copy is made, because opened is deleted on both paths below. If
          // OpenCopy throws an AException, the code after the catch then finds no document to
          // touch.
          document = nullptr;
          TDocument* copy = nullptr;
          try {
            copy = opened->OpenCopy(mode);
          } catch (...) {
            // The document was opened only to be copied: it has no view to
            // close it, and must not keep its file open.
            opened->Delete();
            throw;
          }
          opened->Delete();
          return copy;
        }
        // The name is added only if the template's OpenDoc attached none, so that the document
        // does not carry it twice.
        if (document->GetNumFileNames() == 0) {
          document->AddFileName(name);
        }
        document->SetUntitledIndex(0);
        document->SetChanged(false);
        if (kind.HasFlag(TDocTemplateData::ClosesEmptyOnOpen) && document->GetNumView() > 0) {
          // An empty file opens as an empty document: it is the one asked for.
          CloseEmptyDocuments(&kind, document);
        }
        // Set as the last step, so an exception in any step above leaves the caller with null even
        // though the document may still be open.
        result = document;
      }
    }
  } catch (AException& e) {
    WarnUser(e, true);
    result = nullptr;
  }
  // Only a document still alive is touched: the reload question or a failed
  // open may have deleted it.
  if (updateRecent && activate && document && Documents.HasElement(document) &&
      document->GetNumFileNames() > 0) {
    // Reached for a newly opened document only, as one found already open was returned earlier.
    // The entry is removed by file name and template name together.
    FileHistorian.RemoveRecentFile(Narrow(document->GetFileName(0).GetName()),
                                   document->GetTemplate().Name);
  }
  return result;
}

// Unlike OpenDocument, this does not look for a document already open on the file, and it neither
// adds the file name nor resets the changed state of the result.
TDocument* TDocManager::OpenAsTemplate(TDocTemplate& kind, TFileName const& name, bool openFlag) {
  if (!TFile::Exist(name, TFile::T_File)) {
    return nullptr;
  }
  try {
    if (kind.HasFlag(TDocTemplateData::SingleDocument)) {
      if (TDocument* const single = FindFirst(kind); single && !single->Close()) {
        return nullptr;
      }
    }
    if (kind.HasFlag(TDocTemplateData::Exclusive) && !RestoringLayout && !CloseAll(nullptr)) {
      return nullptr;
    }
    return kind.OpenDoc(name, nullptr, true, openFlag, true, false, nullptr);
  } catch (AException& e) {
    WarnUser(e, true);
    return nullptr;
  }
}

// Opens tab-separated names one after another with the same kind and returns the document of the
// last one that opened. The first file that fails ends the run, but what was opened before it
// stays.
TDocument* TDocManager::OpenMultiFileDocument(TDocTemplate& kind,
                                              TString<unsigned short> const& names,
                                              DocMemento const* memento, bool askReload,
                                              bool activate, bool* alreadyOpen) {
  if (alreadyOpen) {
    *alreadyOpen = true;
  }
  TDocument* document = nullptr;
  try {
    TFlexList<TFileName> files;
    ExplodeStringOfFileNames(names, files);
    bool const several = files.GetCount() > 1;
    if (several && !kind.OnBeginMultiOpen(files.GetCount())) {
      return nullptr;
    }
    // Counts the files opened so far in this run. It must return to 0 before the loop, since the
    // member keeps its value from the run before.
    IndexOpened = 0;
    for (TFileName const* file : files) {
      bool found = false;
      TOpenDocumentOptions options;
      options.Memento = memento;
      options.AskReload = askReload;
      options.Activate = activate;
      options.AlreadyOpen = &found;
      // The single files leave the recent list alone, because the entry for several files is the
      // joined list of names, removed once after the loop.
      options.UpdateRecent = false;
      TDocument* const opened = OpenDocument(kind, *file, options);
      if (opened == nullptr) {
        break;
      }
      document = opened;
      // One file that had to be opened makes the answer false: if the first of three was already
      // open and the second was not, the result is false whatever the third gives.
      if (!found && alreadyOpen) {
        *alreadyOpen = false;
      }
      ++IndexOpened;
    }
    if (several) {
      kind.OnEndMultiOpen();
    }
    if (document == nullptr && alreadyOpen) {
      *alreadyOpen = false;
    }
    if (document && document->GetNumFileNames() > 0) {
      FileHistorian.RemoveRecentFile(document->GetFileNamesAsOneString("\t"),
                                     document->GetTemplate().Name);
    }
  } catch (...) {
    // Opening from the history or a layout tries what it can; the documents
    // that opened stay, and the failures reported themselves.
  }
  return document;
}

void TDocManager::OpenMultipleFiles(TFlexList<TFileName> const& files, TDocTemplate& kind,
                                    TListOfPointers<TDocument>* opened, bool noActivate,
                                    bool askReload, bool* alreadyOpen, bool updateRecent,
                                    bool openFlag, EOpenMode mode) {
  TFileName const* const first = files.GetFirst();
  if (first == nullptr) {
    return;
  }
  if (TDocTemplate* const prefs = kind.GetPreferenceTemplate()) {
    // PrepareOpenSelector reads this path back as the folder in which the next dialog starts.
    prefs->OpenPath = first->GetPath();
  }
  IndexOpened = 0;
  TOpenDocumentOptions options;
  options.AskReload = askReload;
  options.Activate = !noActivate;
  options.AlreadyOpen = alreadyOpen;
  options.UpdateRecent = updateRecent;
  options.OpenFlag = openFlag;
  options.Mode = mode;
  // A single file is opened without the begin and end calls to the template, and IndexOpened stays
  // 0.
  if (files.GetCount() == 1) {
    TDocument* const document = OpenDocument(kind, *first, options);
    if (document && opened) {
      opened->Append(document);
    }
    return;
  }
  if (kind.OnBeginMultiOpen(files.GetCount())) {
    for (TFileName const* file : files) {
      try {
        TDocument* const document = OpenDocument(kind, *file, options);
        if (document == nullptr) {
          continue;
        }
        // Several of the files may end up in one document, which is listed only once.
        if (opened && opened->FindEqual(document) == nullptr) {
          opened->Append(document);
        }
        ++IndexOpened;
      } catch (...) {
        // One file of a selection that fails does not stop the others.
      }
    }
  }
  kind.OnEndMultiOpen();
}

namespace {

// The file selector of the open dialogs, set up from the template.
void PrepareOpenSelector(TFileSelector& selector, TDocTemplate& kind, char const* caption,
                         bool singleSelection, TWindow* owner, TDocManager& manager) {
  selector.m_kind = TFileSelector::kOpenDialog;
  TDecoratedMDIFrame* const frame = manager.GetFrameWindow();
  // The given owner comes first, then the main frame if there is one; otherwise the dialog has no
  // owner.
  selector.m_owner = owner ? owner->GetHandle() : frame ? frame->GetHandle() : nullptr;
  // The program's own dialog template is used only if the localized module really contains it;
  // otherwise the selector keeps its default.
  if (TModule* const localized = GetLocalizedRsc();
      localized && localized->FindResourceA(TResId(kFileDialogTemplate), RT_DIALOG)) {
    selector.m_templateModule = localized->GetHandle();
    selector.m_templateId = kFileDialogTemplate;
  }
  selector.m_multipleSelection = kind.HasFlag(TDocTemplateData::MultiSelect) && !singleSelection;
  selector.m_fileMustExist = true;
  selector.m_iconId = kind.IconId > 0 ? kind.IconId : 0;
  selector.m_iconModule = ::GetModuleHandleA(nullptr);
  selector.m_filters = kind.GetFileOpenFilter(0, nullptr);
  // The last filter and folder are kept in the preference template, or in the kind itself when it
  // has none. RememberOpenFilter must choose the same way, or the filter would be stored where it
  // is not read.
  TDocTemplate* const prefs = kind.GetPreferenceTemplate() ? kind.GetPreferenceTemplate() : &kind;
  // The filter is remembered by its internal name and not by its position, so it is found again
  // even if the list of filters is in another order.
  selector.m_filterIndex =
      selector.m_filters.FindFilterIndexFromIntName(prefs->LastUsedOpenFilter.c_str());
  selector.m_initialFolder = FileDialogStartFolder(prefs->OpenPath);
  selector.m_defaultExtension = kind.DefaultExtension;
  TString<char> const title =
      caption && *caption ? TString<char>(caption) : kind.GetFileOpenDialogCaption();
  if (!title.IsEmpty()) {
    selector.m_title = title;
  }
  // Called last, so the hook sees the finished settings and can override any of them.
  if (kind.SelectorHook) {
    kind.SelectorHook(selector);
  }
}

void RememberOpenFilter(TFileSelector const& selector, TDocTemplate& kind) {
  TDocTemplate* const prefs = kind.GetPreferenceTemplate() ? kind.GetPreferenceTemplate() : &kind;
  prefs->LastUsedOpenFilter = selector.m_filters.GetFilterIntName(selector.m_selectedFilterIndex);
}

} // namespace

void TDocManager::OpenFileOpenDialog(TDocTemplate& kind, char const* caption,
                                     TListOfPointers<TDocument>* opened, bool noActivate,
                                     bool askReload, bool* alreadyOpen, bool updateRecent,
                                     bool openFlag, bool singleSelection, TWindow* owner) {
  TFileSelector selector;
  PrepareOpenSelector(selector, kind, caption, singleSelection, owner, *this);
  if (!selector.Select()) {
    return;
  }
  // Reached only after a confirmed selection, so a cancelled dialog leaves the remembered filter
  // as it was.
  RememberOpenFilter(selector, kind);
  OpenMultipleFiles(selector.m_selectedFiles, kind, opened, noActivate, askReload, alreadyOpen,
                    updateRecent, openFlag, selector.m_chosenOpenMode);
}

// Only asks for names and opens nothing. The mode and the integer are not used.
bool TDocManager::OpenFileOpenDialog(TDocTemplate& kind, char const* caption, bool singleSelection,
                                     TFlexList<TFileName>& chosen, EOpenMode, int, TWindow* owner) {
  TFileSelector selector;
  PrepareOpenSelector(selector, kind, caption, singleSelection, owner, *this);
  if (!selector.Select()) {
    return false;
  }
  RememberOpenFilter(selector, kind);
  for (TFileName const* name : selector.m_selectedFiles) {
    // Copied because the selector and its list of files end with this call.
    chosen.Append(new TFileName(*name));
  }
  return true;
}

// Closes the document and opens its files again, asking first if there are changes to lose.
// Without force an unchanged document is left alone. After a reload the caller's reference is
// dead, since the reopened document is another object.
void TDocManager::ReloadDocument(TDocument& doc, bool force) {
  if (!force) {
    if (!doc.IsChanged()) {
      return;
    }
    if (Uvelle::ShowMessageBox(kMsgDiscardAndReload, GetName(), MB_YESNO | MB_ICONQUESTION) !=
        IDYES) {
      return;
    }
  }
  // Set before Delete, so that code running during the deletion can see the mark.
  doc.SetState(TDocument::ScheduledForReopening, true);
  // The names and the template are fetched while the document still exists; after Delete it can no
  // longer be asked.
  TString<unsigned short> const names = doc.GetFileNamesAsOneString("\t").to_wstr();
  TDocTemplate* const kind = doc.GetTemplate().GetPreferenceTemplate();
  doc.Delete();
  if (kind) {
    OpenMultiFileDocument(*kind, names, nullptr, true, true, nullptr);
  }
}

LRESULT TDocManager::EvCopyData(WPARAM, LPARAM lParam) {
  TString<char> text;
  // The record comes from another process: the checking reader keeps the
  // text inside the bytes it announces.
  if (ReadCopyDataText(reinterpret_cast<COPYDATASTRUCT const*>(lParam), text)) {
    // The sender waits until this handler returns and its data is valid only until then. So the
    // text is copied into the queue and the opening, which may ask the user something, happens
    // later.
    CopyDataQueue().Append(new TCopyData(text));
    ::PostThreadMessageA(GetThreadId(), kCopyDataWakeUpMessage, 0, 0);
  }
  return 0;
}

LRESULT TDocManager::EvCopyDataWakeUp(WPARAM, LPARAM) {
  ProcessCopyDataQueue();
  return 0;
}

// A message posted to a thread belongs to no window and is lost if a modal loop takes it from the
// queue. The idle pass picks up texts whose wake-up was lost that way.
void TDocManager::OnIdle() {
  TApplication::OnIdle();
  ProcessCopyDataQueue();
}

void TDocManager::ProcessCopyDataQueue() {
  TDoubleList& queue = CopyDataQueue();
  while (TListElement* const element = queue.DetachFirst()) {
    // The element is already off the queue when it is processed. If opening shows a message box
    // and its loop drains the queue again, this text is not handled twice, and it is freed even if
    // processing throws.
    std::unique_ptr<TCopyData> const data(static_cast<TCopyData*>(element));
    ProcessCopyDataText(data->Text);
  }
}

void TDocManager::ProcessCopyDataText(TString<char> const& received) {
  if (received.GetLength() > 5 && received.StartsWith(kExternalInfoPrefix)) {
    OnProcessExternalProcessInfo(received.to_wstr());
    return;
  }
  TString<char> document;
  if (long const bar = received.FindFirst('|'); bar >= 0) {
    TString<char> before = received.GetLeft(static_cast<unsigned long>(bar));
    before.Trim(kBlanks);
    TString<char> const rest = received.GetFrom(static_cast<unsigned long>(bar));
    if (before.IsEmpty()) {
      OnGlobalRemoteControlMessage(rest.c_str());
      return;
    }
    document = before + "|" + rest;
  } else {
    TString<char> text = received;
    text.Trim(kBlanks);
    TString<char> path;
    TString<char> extra;
    long const open = text.FindFirst('"');
    long const close = open >= 0 ? text.Find('"', open + 1) : -1;
    // Empty quotes do not count as a path; such a text is split at a blank like an unquoted one.
    if (open >= 0 && close > open + 1) {
      path = text.GetRange(static_cast<unsigned long>(open + 1),
                           static_cast<unsigned long>(close - open - 1));
      extra = text.GetFrom(static_cast<unsigned long>(close + 1));
    } else {
      // Without quotes the path ends at the first blank after the last dot, so blanks in folder
      // names survive: "C:\My Files\a.txt /REGION:3,9" gives "C:\My Files\a.txt" and the rest.
      // Without a dot the first blank of the text ends the path.
      long const dot = text.FindLast('.');
      long const blank = text.Find(' ', dot < 0 ? 0 : dot);
      if (blank >= 0) {
        path = text.GetLeft(static_cast<unsigned long>(blank));
        extra = text.GetFrom(static_cast<unsigned long>(blank));
      } else {
        path = text;
      }
    }
    path = LongNameOf(path);
    extra.Trim(kBlanks);
    document = path;
    if (extra.StartsWith(kRegionPrefix)) {
      std::vector<std::int64_t> numbers;
      // Exactly two numbers are needed. With any other count, or a number that is too large, the
      // region is dropped and the file is still opened.
      if (NumbersIn(extra.c_str() + std::strlen(kRegionPrefix), numbers) && numbers.size() == 2) {
        document += RegionOptions(numbers[0], numbers[1]);
      }
    }
  }
  if (document.IsEmpty()) {
    return;
  }
  // Cuts, trims and unquotes the text as OpenProperDocument does, so that the path tested is the
  // path opened. A change to one of the two must be made in the other.
  TString<char> path = document;
  if (long const bar = path.FindFirst('|'); bar >= 0) {
    path.CutFrom(static_cast<unsigned long>(bar));
    path.Trim(kBlanks);
    path.RemoveQuotes();
  }
  if (IsOpenableForeignPath(path)) {
    OpenProperDocument(TFileName(document.to_wstr()), nullptr, nullptr);
  }
}

namespace {

// Whether the names from offset on end, each with a zero and the list with a
// second one, before size bytes.
template <class C> bool EndsWithin(unsigned char const* data, SIZE_T offset, SIZE_T size) {
  bool previousWasEnd = false;
  // The bound keeps a wide character that is cut off at the end of the block from being read. For
  // the bytes of "a", zero, "b", zero, zero the last zero follows another and ends the list. A
  // zero right at offset is an empty list and passes too.
  for (SIZE_T at = offset; at + sizeof(C) <= size; at += sizeof(C)) {
    C c;
    // Copied byte by byte because the offset comes from the block and need not be aligned for a
    // wide character.
    std::memcpy(&c, data + at, sizeof c);
    if (c == 0 && (previousWasEnd || at == offset)) {
      return true;
    }
    previousWasEnd = c == 0;
  }
  return false;
}

// WM_DROPFILES carries a handle, and any program can post it with a value of
// its choosing: the names are read only from a block of this process that
// holds a whole DROPFILES, its list ending inside the block.
bool IsWholeDropList(HDROP drop) {
  auto const block = reinterpret_cast<HGLOBAL>(drop);
  SIZE_T const size = block ? ::GlobalSize(block) : 0;
  if (size < sizeof(DROPFILES) || size == static_cast<SIZE_T>(-1)) {
    return false;
  }
  auto const* const data = static_cast<unsigned char const*>(::GlobalLock(block));
  if (data == nullptr) {
    return false;
  }
  DROPFILES header;
  std::memcpy(&header, data, sizeof header);
  // The names must start behind the header and inside the block. fWide tells whether they are wide
  // characters, and so in which steps the end is searched.
  bool const whole = header.pFiles >= sizeof(DROPFILES) && header.pFiles < size &&
                     (header.fWide ? EndsWithin<wchar_t>(data, header.pFiles, size)
                                   : EndsWithin<char>(data, header.pFiles, size));
  ::GlobalUnlock(block);
  return whole;
}

} // namespace

void TDocManager::DropInfoToFileNameList(HDROP drop, TFlexList<TFileName>& list, TPoint& point) {
  // A refused block leaves list and point untouched and is not freed here.
  if (!IsWholeDropList(drop)) {
    return;
  }
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  UINT const count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // With no buffer the call returns the length without the ending zero, hence the extra
    // character in the buffer.
    UINT const length = ::DragQueryFileA(drop, i, nullptr, 0);
    std::vector<char> buffer(length + 1, 0);
    ::DragQueryFileA(drop, i, buffer.data(), length + 1);
    list.Append(new TFileName(buffer.data()));
  }
  POINT where{};
  ::DragQueryPoint(drop, &where);
  // The point is in client coordinates of the window that received the drop. It is read before
  // DragFinish, which frees the block and makes the handle useless.
  point = TPoint(where.x, where.y);
  ::DragFinish(drop);
}

LRESULT TDocManager::EvDropFiles(WPARAM drop, LPARAM) {
  TFlexList<TFileName> names;
  TPoint point;
  DropInfoToFileNameList(reinterpret_cast<HDROP>(drop), names, point);
  // For a refused drop the list is empty and nothing opens, but a minimized frame is still
  // restored below.
  OpenProperDocuments(names, nullptr, &point);
  if (TDecoratedMDIFrame* const frame = GetFrameWindow();
      frame && frame->GetHandle() && ::IsIconic(frame->GetHandle())) {
    ::ShowWindow(frame->GetHandle(), SW_RESTORE);
  }
  return 0;
}
