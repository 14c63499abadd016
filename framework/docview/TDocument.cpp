/*
 * Implements a document's life: it registers with the manager under a file name or a numbered
 * untitled title, serves a list of views, counts the documents that refer to it, and is closed,
 * saved and deleted. Closing runs from Close through CanCloseDocument, which may save, to Delete,
 * which ends in delete this. Saves through the file dialog or under the current name meet in the
 * long SaveDoc overload, which picks a backup mode, lets WriteKeepingPrevious guard the old file
 * around OnSave, and then updates names and titles. The manager may be null, and the code here
 * checks for that before using it.
 */
#include "framework/docview/TDocument.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/system/TFileSelector.h"
#include "foundation/text/BuildString.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/time/ValueFormatting.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/dialogs/MessageMarkup.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/TView.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"

#include <mbstring.h>
#include <new>

#include <cstdio>
#include <cstring>
#include <set>

// Source of EverlastingId. Constructors take the value and then increment it, so the first
// document gets 1 and the number of a deleted document is not handed out again.
std::int32_t TDocument::s_everlastingId = 1;

TFileWritingOptions::~TFileWritingOptions() = default;

TString<char> TFileWritingOptions::GetDescription() const {
  return TString<char>();
}

TDocumentInfo::TDocumentInfo(TDocumentInfo const& other) {
  *this = other;
}

// Deep copy: the lines are owned through pointers, so each one is cloned instead of sharing its
// address with the other object.
TDocumentInfo& TDocumentInfo::operator=(TDocumentInfo const& other) {
  // Without this test, self-assignment would delete the very lines it is about to copy.
  if (this != &other) {
    Lines.DeleteAll();
    for (LString<char> const* line : other.Lines) {
      Lines.Append(new LString<char>(line->GetString()));
    }
    for (int i = 0; i < 5; ++i) {
      Values[i] = other.Values[i];
    }
    Flags[0] = other.Flags[0];
    Flags[1] = other.Flags[1];
  }
  return *this;
}

TDocumentInfo::~TDocumentInfo() = default;

namespace {

TString<char> Narrow(TString<unsigned short> const& text) {
  return text.to_astr();
}

// The caption of the document manager's boxes.
char const* AppCaption(TDocManager const* manager) {
  return manager ? manager->GetName() : "";
}

// Gives null when there is no manager or no main frame yet; callers then use no owner window and
// skip the repaint.
HWND FrameHandle(TDocManager const* manager) {
  TDecoratedMDIFrame* const frame = manager ? manager->GetFrameWindow() : nullptr;
  return frame ? frame->GetHandle() : nullptr;
}

// Stands in wherever a document or file selector supplies no format of its own. It is a function
// static, so the returned reference stays valid after the call.
TFileFormat const& DefaultFormat() {
  static TFileFormat const format;
  return format;
}

bool ShiftHeld() {
  // GetKeyState sets the high bit of its SHORT result while the key is down, which makes the value
  // negative.
  return ::GetKeyState(VK_SHIFT) < 0;
}

} // namespace

// Constructed during static initialization, so a document must not be allocated by a static object
// in another source file whose constructor could run earlier.
NH_Heap TDocument::s_documentHeap(NH_MULTITHREADED, "DocumentHeap");

void* TDocument::operator new(std::size_t size) {
  void* const block = s_documentHeap.AllocMem(static_cast<unsigned long>(size));
  // A class operator new that may throw must not return null, or the constructor would run on a
  // null address; exhaustion therefore becomes bad_alloc.
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

void TDocument::operator delete(void* block) {
  NH_Heap::FreeMem(block);
}

TDocument::TDocument(TDocTemplate const& kind, TFileName const* name, TDocument* parent)
    : Template(kind), Manager(DocManager()), EverlastingId(s_everlastingId++),
      ParentDocument(parent) {
  // Init runs before AddDocument so that the document already has its name or untitled title when
  // the manager receives it.
  Init(name);
  if (Manager) {
    Manager->AddDocument(*this);
  }
}

// Copies only the template and the manager. File names, title, views and referents are not taken
// over; Init(nullptr) gives the copy a fresh untitled number, and it gets its own EverlastingId.
TDocument::TDocument(TDocument const& other, bool addToList)
    : TListElement(), Template(other.Template), Manager(other.Manager),
      EverlastingId(s_everlastingId++) {
  Init(nullptr);
  if (addToList && Manager) {
    Manager->AddDocument(*this);
  } else {
    // Delete consults this flag before it records file names, so a copy kept out of the document
    // list also stays out of the recent files.
    Template.SetFlag(TDocTemplateData::RecentList, false);
  }
}

TDocument::TDocument()
    : Template(TDocTemplateData()), Manager(DocManager()), EverlastingId(s_everlastingId++) {
  Init(nullptr);
}

// Unlike the other constructors this one does not call Init, so it takes no untitled number and
// sets neither a title nor a file name.
TDocument::TDocument(TDocManager* manager, TDocTemplateData const& data)
    : Template(data), Manager(manager), EverlastingId(s_everlastingId++) {
  if (Manager) {
    Manager->AddDocument(*this);
  }
}

// Settles the document's identity in one of three ways: no name or an empty one gives an untitled
// number, a file-less template keeps the name only as title text, and otherwise the name becomes
// the first entry of FileNames.
void TDocument::Init(TFileName const* name) {
  if (name == nullptr || name->IsEmpty()) {
    TakeUntitledIndex();
  } else if (Template.HasFlag(TDocTemplateData::FileLess)) {
    TitleText = Narrow(name->GetName());
  } else {
    FileNames.Append(new TFileName(*name));
  }
}

// The lowest index from 1 up that no other document holds: closing the
// second of three untitled documents makes the next one the second again.
void TDocument::TakeUntitledIndex() {
  std::set<int> used;
  if (Manager) {
    for (TDocument const* other : Manager->GetDocList()) {
      if (other != this && other->UntitledIndex > 0) {
        used.insert(other->UntitledIndex);
      }
    }
  }
  // With 1 and 3 in use the loop stops at 2; with none in use it stops at once at 1.
  int index = 1;
  while (used.count(index) != 0) {
    ++index;
  }
  UntitledIndex = index;
  char number[16];
  std::snprintf(number, sizeof number, "%d", index);
  TitleText = GetStaticString(kMsgUntitled);
  TitleText += number;
}

TDocument::~TDocument() {
  // Views still attached here are not deleted. They are told to forget the document while the list
  // can still be walked, and only then does the list let go of them.
  for (TView* view : Views) {
    view->ForgetDocument();
  }
  Views.DetachAll();
  delete Originator;
  Originator = nullptr;
  if (Manager) {
    // Takes the document off the manager's pending deletions as well as its list, so that neither
    // keeps a pointer to freed memory.
    Manager->Uncondemn(this);
    Manager->RemoveDocument(*this);
  }
}

// Orders documents by title without extension or change mark, ignoring case and respecting
// multibyte characters. The other object must really be a TDocument, since the cast is unchecked.
int TDocument::Compare(TObject const& other, int) const {
  auto const& document = static_cast<TDocument const&>(other);
  return _mbsicmp(reinterpret_cast<unsigned char const*>(GetTitle(false, false).c_str()),
                  reinterpret_cast<unsigned char const*>(document.GetTitle(false, false).c_str()));
}

// Tears the document down without asking the user and destroys the object at the end, so neither
// the caller nor this method may touch a member afterwards. CanCloseDocument has to be called
// beforehand if the user should have a say.
void TDocument::Delete() {
  if (Manager && Manager->FocusedDocument == this) {
    Manager->FocusedDocument = nullptr;
  }
  delete Originator;
  Originator = nullptr;
  if (Manager && !Manager->NowQuitting()) {
    // Child documents that live by their views go with their parent.
    for (;;) {
      // The search starts again from the head of the list after each child, because deleting a
      // child changes the list being walked. A child that still has referents is left alone.
      TDocument* child = nullptr;
      for (TDocument* other : Manager->GetDocList()) {
        if (other != this && other->ParentDocument == this &&
            other->Template.HasFlag(TDocTemplateData::LivesByViews) && !other->HasReferents()) {
          child = other;
          break;
        }
      }
      if (child == nullptr) {
        break;
      }
      child->Delete();
    }
  }
  DeleteViews();
  // The history entry has to be written before the object goes, as it is built from FileNames.
  // Several names are joined with tabs into a single entry.
  if (Template.HasFlag(TDocTemplateData::RecentList) && FileNames.GetCount() > 0 && Manager) {
    Manager->GetFileHistorian().AddRecentFile(GetFileNamesAsOneString("\t"), Template.Name, false);
  }
  delete this;
}

void TDocument::DeleteViews() {
  // Views that go now must not condemn the document from under its caller.
  bool const livesByViews = Template.HasFlag(TDocTemplateData::LivesByViews);
  Template.SetFlag(TDocTemplateData::LivesByViews, false);
  // Each pass removes the first view, either through the view's own Delete or by the detach below,
  // so the loop ends. After Delete the pointer is only compared until the list proves that the
  // view is still there.
  while (TView* const view = Views.GetFirst()) {
    view->Delete();
    if (Views.GetFirst() == view) {
      // A view whose window is not deleted with it stays behind: it only
      // forgets the document.
      Views.Detach(view);
      view->ForgetDocument();
    }
  }
  // Puts back the value the flag had on entry, so callers other than Delete find the template
  // setting unchanged.
  Template.SetFlag(TDocTemplateData::LivesByViews, livesByViews);
}

TView* TDocument::GetFirstView() const {
  return Views.GetFirst();
}

void TDocument::DetachView(TView& view) {
  Views.Detach(&view);
}

// Returns false if the document stays open. On true the object has already been destroyed. An
// unconditional end of the program skips the question entirely.
bool TDocument::Close() {
  if ((Manager == nullptr || !Manager->IsEndingUnconditionally()) && !CanCloseDocument()) {
    return false;
  }
  Delete();
  return true;
}

void TDocument::ExecuteOpenOptions(TString<char> const&, bool) {}

// A positive value means focus was gained, a negative one that it was lost, and zero does nothing.
// UpdateViewTitles and SaveDocAs also call it with 1 just to refresh the main window's caption.
void TDocument::OnFocus(int gained) {
  if (Manager == nullptr || gained == 0) {
    return;
  }
  TDecoratedMDIFrame* const frame = Manager->GetFrameWindow();
  if (gained > 0) {
    if (frame && frame->GetHandle()) {
      // Builds the title, a dash and the manager's name, for example "report - Name" for
      // report.txt, since the title is asked for without its extension.
      TString<char> caption = GetTitle(false, false);
      caption += " - ";
      caption += Manager->GetName();
      frame->SetCaption(caption.c_str());
    }
    Manager->FocusedDocument = this;
  } else {
    if (frame && frame->GetHandle()) {
      frame->SetCaption(Manager->GetName());
    }
    Manager->FocusedDocument = nullptr;
  }
}

bool TDocument::OnEnableSaveCommand() const {
  return IsChanged() && !IsFileLess() && !IsReadOnly();
}

void TDocument::EnableEdit(bool enable, bool showFrames) {
  for (TView* view : Views) {
    TFrameWindow* const frame = view->GetFrameWindow();
    TWindow* const window = view->GetWindow();
    // A view without a frame or a created window is skipped; the remaining views are still
    // handled.
    if (frame == nullptr || window == nullptr || window->GetHandle() == nullptr) {
      continue;
    }
    window->EnableWindow(enable);
    if (showFrames && frame->GetHandle()) {
      frame->ShowWindow(enable ? SW_RESTORE : SW_MINIMIZE);
    }
  }
}

bool TDocument::IsAttachedTo(TFileName const& name) const {
  for (TFileName const* file : FileNames) {
    if (file->Compare(name, 0) == 0) {
      return true;
    }
  }
  return false;
}

// Joins the titles of all files with " : ". For a.txt and b.txt in C:\docs the result is "a : b",
// and WithFolder turns it into "a : b (C:\docs\)". FullPath is tested first and so wins over
// WithFolder. The folder comes from the first file only.
TString<char> TDocument::GetDecoratedName(long flags) const {
  TString<char> text;
  for (TFileName const* file : FileNames) {
    if (!text.IsEmpty()) {
      text += " : ";
    }
    text += Narrow(file->GetTitle((flags & WithExtension) != 0));
  }
  // Without a file title the stored title is used, and this is the only case in which QuotedTitle
  // has an effect; the path flags are ignored here.
  if (text.IsEmpty()) {
    text = TitleText;
    if (flags & QuotedTitle) {
      text.Prepend("\"");
      text += "\"";
    }
    return text;
  }
  TString<char> const folder = Narrow(FileNames.GetFirst()->GetPath().GetName());
  if (flags & FullPath) {
    TFileName joined(folder.c_str(), text.c_str());
    return Narrow(joined.GetName());
  }
  if (flags & WithFolder) {
    return text + " (" + folder + "\\)";
  }
  return text;
}

TString<char> TDocument::GetTitle(bool withExtension, bool markChanged) const {
  TString<char> title =
      FileNames.GetCount() > 0 ? Narrow(FileNames.GetFirst()->GetTitle(withExtension)) : TitleText;
  // A changed report.txt shows as "report.txt *" when both arguments are true.
  if (markChanged && IsChanged()) {
    title += " *";
  }
  return title;
}

// The index counts from 0 but is shown from 1: index 1 of a changed report.txt gives "report.txt *
// : 2". A negative index means the view is not numbered.
TString<char> TDocument::GetTitleInst(int index) const {
  TString<char> title = GetTitle(true, true);
  if (index >= 0) {
    char number[16];
    std::snprintf(number, sizeof number, " : %d", index + 1);
    title += number;
  }
  return title;
}

void TDocument::UpdateViewTitles() {
  // While a layout is being restored the titles are left alone; a caller that needs them current
  // must call again afterwards.
  if (Manager && Manager->IsNowRestoringLayout()) {
    return;
  }
  bool const numbered = Views.GetCount() >= 2;
  int index = 0;
  for (TView* view : Views) {
    // A lone view gets -1 and therefore no number; from two views on, all are numbered in list
    // order.
    view->SetIndex(numbered ? index : -1);
    ++index;
    TString<char> const title = GetTitleInst(view->GetIndex());
    TFrameWindow* const frame = view->GetFrameWindow();
    bool changed = true;
    if (frame && frame->GetHandle()) {
      // The comparison has to come before SetTitle, which may overwrite the window text. Without a
      // frame window the title counts as changed.
      changed = std::strcmp(TWindow::GetWindowText(frame->GetHandle()).c_str(), title.c_str()) != 0;
    }
    view->SetTitle(title);
    if (changed && view->IsTopView()) {
      OnFocus(1);
    }
  }
}

// Brings the first view's frame to the front and returns that view, or null if the document has
// none. A given placement takes precedence; otherwise the frame is restored only if it is
// minimized.
TView* TDocument::ActivateAnyView(WINDOWPLACEMENT const* placement) {
  TView* const view = Views.GetFirst();
  if (view == nullptr) {
    return nullptr;
  }
  if (TFrameWindow* const frame = view->GetFrameWindow(); frame && frame->GetHandle()) {
    if (placement) {
      WINDOWPLACEMENT copy = *placement;
      // SetWindowPlacement requires the length field to be set, and the caller's structure is
      // const, hence the copy.
      copy.length = sizeof copy;
      ::SetWindowPlacement(frame->GetHandle(), &copy);
    } else if (::IsIconic(frame->GetHandle())) {
      frame->ShowWindow(SW_RESTORE);
    }
    frame->BringWindowToTop();
  }
  return view;
}

void TDocument::NotifyViews(int message, long a, long b, TView* except) {
  for (TView* view : Views) {
    // A view that answers 0 ends the round, so views later in the list do not see the message.
    if (view != except && view->OnViewMessage(message, a, b) == 0) {
      return;
    }
  }
}

// Each referring document has one entry with a count, so it may refer to this one several times
// and must release as often when it uses decrementOnly.
void TDocument::AddReferent(TDocument& referent) {
  for (TReferent& entry : Referents) {
    if (entry.Document == &referent) {
      ++entry.Count;
      return;
    }
  }
  Referents.push_back(TReferent{&referent, 1});
}

// Returns 0 if the document was no referent, 1 if this document stays, and 2 if the last referent
// went and the mode asks for condemnation. With a count of 3, decrementOnly leaves 2 and returns
// 1; without it the whole entry goes at once.
int TDocument::RemoveReferent(TDocument const& referent, EReferentMode mode, bool decrementOnly) {
  for (auto it = Referents.begin(); it != Referents.end(); ++it) {
    if (it->Document != &referent) {
      continue;
    }
    --it->Count;
    if (decrementOnly && it->Count > 0) {
      return 1;
    }
    Referents.erase(it);
    if (!Referents.empty()) {
      return 1;
    }
    if (mode == CondemnWithoutReferents ||
        (mode == CondemnWithoutReferentsAndViews && Views.GetCount() == 0)) {
      if (Manager) {
        // The deletion is handed to the manager instead of being done here, so this object still
        // exists when the caller gets the 2.
        Manager->PosponeDelete(this);
      }
      return 2;
    }
    return 1;
  }
  return 0;
}

bool TDocument::HasReferent(TDocument const& referent) const {
  for (TReferent const& entry : Referents) {
    if (entry.Document == &referent) {
      return true;
    }
  }
  return false;
}

void TDocument::NotifyReferentsAboutNewFileName() {
  // Works on a copy because a referent may add or remove references in its callback, which would
  // invalidate iterators into the member vector.
  std::vector<TReferent> const referents = Referents;
  for (TReferent const& entry : referents) {
    entry.Document->OnReferenceWithNewFileName(*this);
  }
}

void TDocument::SetOriginator(TString<char> const& originator) {
  delete Originator;
  Originator = nullptr;
  // An empty originator is stored as a null pointer.
  if (!originator.IsEmpty()) {
    Originator = new TString<char>(originator);
  }
}

TFileName TDocument::GetFileName(int index) const {
  TFileName const* const name = index >= 0 ? FileNames.Element(index) : nullptr;
  return name && index < FileNames.GetCount() ? *name : TFileName();
}

void TDocument::AddFileName(TFileName const& name) {
  FileNames.Append(new TFileName(name));
}

// Replaces only the first name and keeps the others, whereas UpdateFileNameList discards the whole
// list.
void TDocument::ChangeFileName(TFileName const& name) {
  if (TFileName* const first = FileNames.GetFirst()) {
    *first = name;
  } else {
    AddFileName(name);
  }
}

TString<char> TDocument::GetFileNamesAsOneString(char const* separator) const {
  TString<char> joined;
  for (TFileName const* name : FileNames) {
    if (!joined.IsEmpty()) {
      joined += separator;
    }
    joined += Narrow(name->GetName());
  }
  return joined;
}

TFrameWindow* TDocument::GetFrameWindow() const {
  TView* const view = Views.GetFirst();
  return view ? view->GetFrameWindow() : nullptr;
}

void TDocument::RevertToSaved(bool force) {
  if (Manager) {
    Manager->ReloadDocument(*this, force);
  }
}

bool TDocument::IsCloseable() const {
  if ((Manager && Manager->IsEndingUnconditionally()) || IsFileLess() || IsReadOnly()) {
    return true;
  }
  if (Manager) {
    for (TDocument* other : Manager->GetDocList()) {
      if (other->ParentDocument == this && !other->CanCloseDocument()) {
        return false;
      }
    }
  }
  return !IsInUse(false) && !IsChanged();
}

// Decides whether the document may go, asking the user if necessary. Children are asked first, and
// one refusal among them stops the parent. The later tests depend on their order: a document in
// use refuses even with Shift held, and the save question comes last.
bool TDocument::CanCloseDocument() {
  // At the end of a run one question may already have covered every
  // document.
  if (Manager && (Manager->IsEndingUnconditionally() || Manager->DocumentsAsked)) {
    return true;
  }
  if (Manager) {
    // The children are collected before any is asked, because a message box runs its own message
    // loop and a save can have side effects, so the manager's list could change during the walk.
    std::vector<TDocument*> children;
    for (TDocument* other : Manager->GetDocList()) {
      if (other->ParentDocument == this) {
        children.push_back(other);
      }
    }
    for (TDocument* child : children) {
      if (!child->CanCloseDocument()) {
        return false;
      }
    }
  }
  if (IsInUse(true)) {
    return false;
  }
  // Shift held closes without the question: the user discards on purpose.
  if (ShiftHeld()) {
    return true;
  }
  // There is nothing to ask about a document that has no file, cannot be written or has no view.
  if (IsFileLess() || IsReadOnly() || Views.GetCount() == 0) {
    return true;
  }
  if (!IsChanged()) {
    SaveLayout();
    return true;
  }
  try {
    switch (Uvelle::ShowMessageBox(GetSaveQueryMessage().c_str(), AppCaption(Manager),
                                   MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      SaveLayout();
      // After Yes, closing depends on the save: a failed or cancelled one keeps the document open.
      return SaveDoc(false, false, false);
    case IDNO:
      return true;
    // Cancel ends here, as does any other answer, so closing needs an explicit Yes or No.
    default:
      return false;
    }
  } catch (AException& e) {
    if (Manager) {
      Manager->WarnUser(e, true);
    }
    return false;
  }
}

// Refuses untitled or changed documents because the files on disk would not hold the current
// content. On success the list receives its own copies of the names.
bool TDocument::GetBackupFileList(TFlexList<TFileName>& list, bool warn, bool) const {
  if (IsUntitled() || IsChanged()) {
    if (warn) {
      Uvelle::ShowMessageBox(kMsgSaveDocumentFirst, AppCaption(Manager),
                             MB_OK | MB_ICONEXCLAMATION);
    }
    return false;
  }
  for (TFileName const* name : FileNames) {
    list.Append(new TFileName(*name));
  }
  return true;
}

int TDocument::GetFileSaveFilterIndex(TFileNameFilterSet const&, TString<char> const&, ESaveMode,
                                      TFileWritingOptions const*) {
  return 0;
}

TString<char> TDocument::GetFileSelectorCaptionForSaveAs(int) const {
  return BuildString(kMsgSaveAsCaption, GetTitle(false, false).c_str());
}

bool TDocument::UpdateFileNameList(TFileName name, int) {
  FileNames.DeleteAll();
  FileNames.Append(new TFileName(name));
  return true;
}

bool TDocument::AdjustFileNameForSaving(TFileName&, ESaveMode, TFileNameFilter const&, int) {
  return true;
}

// Only the first name counts as the document's own. While there is none, any non-empty name is
// new.
bool TDocument::IsNewFileName(TFileName const& name) const {
  TFileName const* const first = FileNames.GetFirst();
  if (first == nullptr) {
    return !name.IsEmpty();
  }
  return first->Compare(name, 0) != 0;
}

TString<char> TDocument::GetFileTitleForSaving(ESaveMode, TFileNameFilterSet const&,
                                               TFileWritingOptions const*, int) const {
  TFileName const* const first = FileNames.GetFirst();
  return first ? Narrow(first->GetTitle(true)) : TString<char>();
}

// Builds the text step by step: names joined by " | ", then folder, size and date. A document
// without files ends after its title. Size and date are read from the first file only, which is
// why a multi-file document adds that file's name in parentheses.
TString<char> TDocument::GetInfo(int) const {
  TString<char> text(GetStaticString(kMsgInfoName));
  text += " : ";
  if (FileNames.GetCount() == 0) {
    text += GetTitle(false, false);
    return text;
  }
  bool firstName = true;
  for (TFileName const* name : FileNames) {
    if (!firstName) {
      text += " | ";
    }
    firstName = false;
    text += Narrow(name->GetTitle(true));
  }
  TFileName const& first = *FileNames.GetFirst();
  TString<char> const folder = Narrow(first.GetPath().GetName());
  TString<char> const which =
      IsMultiFileDoc() ? TString<char>(" (") + Narrow(first.GetTitle(true)) + ")" : TString<char>();
  if (!folder.IsEmpty()) {
    text += "\n";
    text += GetStaticString(kMsgInfoFolder);
    text += " : ";
    text += folder;
    text += "\\";
  }
  try {
    if (TFile::Exist(first, TFile::T_File)) {
      text += "\n";
      text += GetStaticString(kMsgInfoSize);
      text += " : ";
      text += FileSizeToString(TFile::GetSize(first, true), 130);
      text += which;
      unsigned short date = 0;
      unsigned short time = 0;
      TFile::GetDateTime(first, &date, &time);
      text += "\n";
      text += GetStaticString(kMsgInfoDate);
      text += " : ";
      text += GetDateString(date);
      text += which;
    }
  } catch (AException&) {
    // The information box shows what could be read; a file that vanished
    // meanwhile is no error worth a second box.
  }
  return text;
}

TString<char> TDocument::GetSaveQueryMessage() const {
  // The title can contain characters that the message box would read as markup, so it is
  // neutralized before being inserted.
  return BuildString(kMsgSaveChanges, NeutralizeMarkup(GetTitle(true, false).c_str()).c_str());
}

// This implementation writes nothing, reports success and leaves updateName as the caller set it.
bool TDocument::OnSave(TFileFormat const&, TFileName const&, ESaveMode, bool*, int,
                       TFileWritingOptions const*, bool, bool) {
  return true;
}

void TDocument::AlertNameAlreadyUsed() const {
  Uvelle::ShowMessageBox(kMsgNameIsOwnFile, AppCaption(Manager), MB_OK | MB_ICONSTOP);
}

// Saves a separate copy under the template's default file name, so this document keeps its own
// name and changed state. The copy is deleted on both the normal and the exception path.
void TDocument::SaveAsDefaultDocument() const {
  TDocument* const copy = CreateDefaultDocument();
  if (copy == nullptr) {
    return;
  }
  copy->AddToMenuHistory(false);
  TFileFormat const* const format = copy->GetFileFormat();
  try {
    copy->SaveDoc(format ? *format : DefaultFormat(), Template.GetDefaultDocumentFileName(),
                  SaveAsDefault, 0, nullptr, false, false);
  } catch (...) {
    copy->Delete();
    throw;
  }
  copy->Delete();
}

bool TDocument::SaveDoc(bool asMode1, bool first, bool second) {
  if (!IsReadyToSave(true)) {
    return false;
  }
  TFileName const* const name = FileNames.GetFirst();
  // Without a usable file name the save goes through the dialog instead.
  if (name == nullptr || !name->HasGoodFormat(false)) {
    return SaveDocAs(0, Save, nullptr);
  }
  TFileFormat const* const format = GetFileFormat();
  // The name is passed as a copy because a save may rebuild FileNames, and a reference into that
  // list would then dangle.
  return SaveDoc(format ? *format : DefaultFormat(), TFileName(*name),
                 asMode1 ? Save : SaveUnderName, 0, nullptr, first, second);
}

// Fills a file selector, lets the template hook and then ComplementSelectSaveFile adjust it, and
// passes the choice to SaveDoc. Returns false if the user cancels, the name is refused or the save
// fails.
bool TDocument::SaveDocAs(int index, ESaveMode mode, TFileWritingOptions const* options) {
  if (!IsReadyToSave(true)) {
    return false;
  }
  TFileSelector selector;
  selector.m_kind = TFileSelector::kSaveDialog;
  selector.m_owner = FrameHandle(Manager);
  if (TModule* const localized = GetLocalizedRsc();
      localized && localized->FindResourceA(TResId(kFileDialogTemplate), RT_DIALOG)) {
    selector.m_templateModule = localized->GetHandle();
    selector.m_templateId = kFileDialogTemplate;
  }
  selector.m_iconId = Template.IconId > 0 ? Template.IconId : 0;
  selector.m_iconModule = ::GetModuleHandleA(nullptr);
  selector.m_filters = Template.GetFileSaveFilter(mode, options);
  TString<char> title;
  if (!IsUntitled() && FileNames.GetCount() > 0) {
    title = GetFileTitleForSaving(mode, selector.m_filters, options, index);
    selector.m_fileName =
        TFileName(FileNames.GetFirst()->GetPath().GetName().c_str(), title.c_str());
  }
  selector.m_filterIndex = GetFileSaveFilterIndex(selector.m_filters, title, mode, options);
  TDocTemplate* const prefs = Template.PreferenceTemplate;
  // The last save folder is offered only while it still exists; otherwise the start folder is
  // derived from the last open path.
  if (prefs && !prefs->SavePath.IsEmpty() && TFile::Exist(prefs->SavePath, TFile::T_Folder)) {
    selector.m_initialFolder = prefs->SavePath;
  } else {
    selector.m_initialFolder = FileDialogStartFolder(prefs ? prefs->OpenPath : TFileName());
  }
  selector.m_defaultExtension = Template.DefaultExtension;
  selector.m_title = GetFileSelectorCaptionForSaveAs(index);
  if (Template.SelectorHook) {
    Template.SelectorHook(selector);
  }
  ComplementSelectSaveFile(selector);
  if (!selector.Select()) {
    return false;
  }
  TFileName* const chosen = selector.m_selectedFiles.GetFirst();
  if (chosen == nullptr) {
    return false;
  }
  TFileName name(*chosen);
  // A copy must not be written over one of the document's own files.
  if (mode == SaveCopy && IsAttachedTo(name)) {
    AlertNameAlreadyUsed();
    return false;
  }
  // A negative selection counts as the first filter. An index beyond the filter set yields an
  // empty filter instead of an access past its end.
  int const filterIndex = selector.m_selectedFilterIndex < 0 ? 0 : selector.m_selectedFilterIndex;
  TFileNameFilter const filter = filterIndex < selector.m_filters.GetNumBusySlots()
                                     ? selector.m_filters[filterIndex]
                                     : TFileNameFilter();
  if (!AdjustFileNameForSaving(name, mode, filter, index)) {
    return false;
  }
  if (prefs) {
    TFileName const folder = name.GetPath();
    prefs->SavePath = folder;
    if (!TFile::Exist(folder, TFile::T_Folder)) {
      prefs->OpenPath = folder;
    }
    prefs->LastUsedSaveFilter = filter.GetIntName();
  }
  TFileFormat const* const format = selector.GetFileFormat();
  bool const saved =
      SaveDoc(format ? *format : DefaultFormat(), name, mode, index, options, false, false);
  // The main caption may have to show a new name, which matters only if this document is the
  // active one.
  if (Manager && Manager->FindActiveDocument() == this) {
    OnFocus(1);
  }
  return saved;
}

namespace {

int ThreadBackupMode() {
  TUIThreadData const* const data = GetUIThreadData();
  return data ? data->BackupMode : TDocManager::kAutomaticBackup;
}

void RenameQuietly(TFileName const& from, TFileName const& to) {
  try {
    TFile::Rename(from, to);
  } catch (AException&) {
    // Putting files back is the last step of a failed save: its own failure
    // must not hide the save's.
  }
}

// Keeps the file that a save replaces (and the older backup that the
// backup step replaces) aside until the new one is written, and puts them
// back when it is not.
class TPreviousFileKeeper {
public:
  // Must be constructed before the write check, which can turn the current file into the backup
  // and so replace an older one. That older backup is moved aside here, but only if a backup is
  // possible at all: the file exists, a mode is set and the suffix is not empty.
  TPreviousFileKeeper(TFileName const& name, int backupMode, TString<char> const& suffix)
      : Name(name), Existed(TFile::Exist(name, TFile::T_File)) {
    TString<unsigned short> const wideSuffix = suffix.to_wstr();
    Backup = name;
    Backup.SetBackupExtension(wideSuffix.c_str());
    Folder = name.GetPath();
    WithBackup = Existed && backupMode != TFile::BM_None && !suffix.IsEmpty();
    if (WithBackup && TFile::Exist(Backup, TFile::T_File)) {
      OldBackup = MoveAside(Backup);
    }
  }
  TPreviousFileKeeper(TPreviousFileKeeper const&) = delete;
  TPreviousFileKeeper& operator=(TPreviousFileKeeper const&) = delete;

  // After the write check (which may have renamed the file to its backup).
  void Prepare(bool moveAside) {
    // Detects from the disk what the write check did: if the file was there before, is gone now
    // and the backup exists, it was renamed.
    BackupMade =
        Existed && !TFile::Exist(Name, TFile::T_File) && TFile::Exist(Backup, TFile::T_File);
    if (moveAside && Existed && TFile::Exist(Name, TFile::T_File)) {
      Previous = MoveAside(Name);
    }
  }
  // Drops the files kept aside. If no new backup was made, for instance because the user declined
  // it, the older one gets its name back.
  void Succeeded() {
    if (!Previous.IsEmpty()) {
      TFile::Delete(Previous, false, true);
    }
    if (!OldBackup.IsEmpty()) {
      if (BackupMade) {
        TFile::Delete(OldBackup, false, true);
      } else {
        RenameQuietly(OldBackup, Backup);
      }
    }
  }
  // Undoes the steps in reverse. If report.txt had become the backup, the partial report.txt is
  // deleted, the backup is renamed to report.txt, and only then can the older backup return to the
  // name just vacated.
  void Failed() {
    // A file that existed and was never moved is still the original, so it is not deleted.
    if (TFile::Exist(Name, TFile::T_File) && (!Previous.IsEmpty() || BackupMade || !Existed)) {
      TFile::Delete(Name, false, true);
    }
    if (!Previous.IsEmpty()) {
      RenameQuietly(Previous, Name);
    } else if (BackupMade) {
      RenameQuietly(Backup, Name);
    }
    if (!OldBackup.IsEmpty()) {
      RenameQuietly(OldBackup, Backup);
    }
  }

private:
  TFileName MoveAside(TFileName const& file) {
    TString<unsigned short> const prefix = TString<char>("~sv").to_wstr();
    // The temporary name is taken in the file's own folder, so the rename does not have to move
    // data to another drive.
    TFileName const aside = TFile::GetTempName(&Folder, prefix.c_str(), nullptr);
    TFile::Rename(file, aside);
    return aside;
  }

  TFileName Name;
  TFileName Backup;
  TFileName Folder;
  TFileName Previous;
  TFileName OldBackup;
  bool Existed;
  bool WithBackup = false;
  bool BackupMade = false;
};

} // namespace

bool TDocument::SaveDoc(TFileFormat const& format, TFileName const& name, ESaveMode mode, int index,
                        TFileWritingOptions const* options, bool first, bool second) {
  bool const newName = IsNewFileName(name);
  // A mode set for the thread overrides the template flags; only kAutomaticBackup leads to the
  // choice below.
  int backupMode = ThreadBackupMode();
  if (backupMode == TDocManager::kAutomaticBackup) {
    if (mode == SaveAsDefault) {
      // The order of the tests matters. With BackupAlways, a SaveUnderName gives BM_Always, but
      // Save falls through to the next test and gives BM_Ask if BackupOnNewName is set, otherwise
      // BM_None.
      backupMode = TFile::BM_None;
    } else if (Template.HasFlag(TDocTemplateData::BackupAlways) && mode != Save) {
      backupMode = TFile::BM_Always;
    } else if (Template.HasFlag(TDocTemplateData::BackupOnNewName) &&
               (newName || mode != SaveUnderName)) {
      backupMode = TFile::BM_Ask;
    } else {
      backupMode = TFile::BM_None;
    }
  }
  // Comes last so that this mode suppresses the backup even against a thread setting.
  if (mode == SaveNoBackup) {
    backupMode = TFile::BM_None;
  }
  // OnSave may clear this to keep the names, titles and changed state from being updated here; the
  // save still counts as successful.
  bool updateName = true;
  if (!WriteKeepingPrevious(format, name, mode, &updateName, index, options, first, second,
                            backupMode)) {
    return false;
  }
  if (updateName) {
    UpdateAfterSuccesfulSaving(mode, index, name, PreviousNames.c_str());
  }
  return true;
}

bool TDocument::WriteKeepingPrevious(TFileFormat const& format, TFileName const& name,
                                     ESaveMode mode, bool* updateName, int index,
                                     TFileWritingOptions const* options, bool first, bool second,
                                     int backupMode) {
  // A backup of a backup ("x.~av" with the suffix "~") has the file's own
  // name: making it would move the good file away, and the write check would
  // delete it as "the old backup".
  TFileName backupName = name;
  backupName.SetBackupExtension(Template.BackupSuffix.to_wstr().c_str());
  if (backupName.Compare(name, 0) == 0) {
    backupMode = TFile::BM_None;
  }
  // The keeper has no destructor that restores files, so each way out after this point has to call
  // Succeeded or Failed.
  TPreviousFileKeeper keeper(name, backupMode, Template.BackupSuffix);
  TString<unsigned short> const suffix = Template.BackupSuffix.to_wstr();
  HWND const frame = FrameHandle(Manager);
  bool writable = false;
  try {
    writable = TFile::CanWrite(reinterpret_cast<std::uintptr_t>(frame), name, IsNewFileName(name),
                               static_cast<TFile::EBackupMode>(backupMode), suffix.c_str());
    if (writable) {
      // When KeepsPreviousFile is true the old file stays in place during OnSave instead of being
      // moved aside.
      keeper.Prepare(!KeepsPreviousFile());
    }
  } catch (AException const& error) {
    // The files are put back before the box appears, so the folder is in order again while the
    // user reads it.
    keeper.Failed();
    // A folder that refuses the backup or the move is a failed save like
    // any other: said in the standard box, not as an escaped exception.
    if (Manager == nullptr) {
      throw;
    }
    Manager->WarnUser(error, false);
    return false;
  } catch (...) {
    keeper.Failed();
    throw;
  }
  if (!writable) {
    keeper.Failed();
    return false;
  }
  if (frame) {
    ::UpdateWindow(frame);
  }
  // Recorded before OnSave, which could change the list; SaveDoc passes it on for the recent
  // files.
  PreviousNames = GetFileNamesAsOneString("\t");
  bool saved = false;
  try {
    saved = OnSave(format, name, mode, updateName, index, options, first, second);
  } catch (...) {
    keeper.Failed();
    throw;
  }
  if (!saved) {
    keeper.Failed();
    return false;
  }
  keeper.Succeeded();
  return true;
}

void TDocument::UpdateAfterSuccesfulSaving(ESaveMode mode, int index, TFileName const& name,
                                           char const* previousNames) {
  // Other modes, such as SaveCopy, write a file without making it the document's own, so name and
  // changed state stay as they are.
  if (mode != SaveUnderName && mode != Save && mode != SaveAsDefault) {
    return;
  }
  // UpdateFileNameList runs only for a new name, and if it refuses, the shorter path below still
  // marks the document as saved.
  if (IsNewFileName(name) && UpdateFileNameList(name, index)) {
    bool const wasUntitled = IsUntitled();
    delete Originator;
    Originator = nullptr;
    UntitledIndex = 0;
    SetChanged(false);
    TitleText = TString<char>();
    UpdateViewTitles();
    OnSaved();
    // The names given up by saving elsewhere go into the recent files, so the previous file
    // remains easy to reopen; an untitled document had none.
    if (!wasUntitled && Template.HasFlag(TDocTemplateData::RecentList) && Manager &&
        previousNames) {
      Manager->GetFileHistorian().AddRecentFile(TString<char>(previousNames), Template.Name, false);
    }
    return;
  }
  SetChanged(false);
  TitleText = TString<char>();
  UpdateViewTitles();
  OnSaved();
}
