// Finding the files of a document that another refers to: where the
// reference says, beside the referring file, in the folders searched
// before, or where the user shows them.
#include "foundation/files/TFile.h"
#include "foundation/system/TFileSelector.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/TWave.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

enum ELocateText : int {
  kTextLookForFile = 1100,    // %s the missing file
  kTextChannelsDiffer = 1101, // %s the file found
  kTextWhereIsFile = 1102,    // %s the missing file's title
};

// The result is copied into a std::string before the temporary narrow string is destroyed, so
// callers may hold on to it.
std::string Narrow(TString<unsigned short> const& text) {
  return text.to_astr().c_str();
}

// The text of the entry serves as the format and must take exactly one string. Results longer than
// 1023 characters are cut.
std::string Format(int entry, std::string const& value) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, ProgramText(entry), value.c_str());
  return buffer;
}

// lstrcmpiW ignores case, as Windows file names do, so C:\Waves and c:\waves count as one folder.
bool SameName(TFileName const& a, TFileName const& b) {
  return ::lstrcmpiW(reinterpret_cast<wchar_t const*>(static_cast<unsigned short const*>(a)),
                     reinterpret_cast<wchar_t const*>(static_cast<unsigned short const*>(b))) == 0;
}

// The folder first in the list, once.
void PutFirst(TFlexList<TFileName>& list, TFileName const& folder) {
  for (TFileName* e = list.GetFirst(); e != nullptr; e = list.GetNext(e))
    if (SameName(*e, folder)) {
      // The list holds pointers made with new, so the entry is unlinked and then deleted. The loop
      // must stop here, since its step would read the deleted entry; one removal is enough because
      // each folder is put in only once.
      delete list.Detach(e);
      break;
    }
  list.Prepend(new TFileName(folder));
}

// The existing file for the reference, or an empty name.
TFileName Locate(TFileName const& base, TFileName const& given, TFlexList<TFileName>& search) {
  // A relative reference is resolved against the folder of base. One with a drive or a UNC path is
  // taken as it is, and so is a relative one when base is empty.
  TFileName name = given;
  if (!given.ContainsDrive() && !given.IsUNC() && !base.IsEmpty())
    name = TFileName::GetAbsoluteFileName(base.GetPath(), given);
  if (TFile::Exist(name, TFile::T_File))
    return name;
  // The searched folders are tried with the file's title alone; folders named in the reference
  // play no part there.
  TString<unsigned short> const title = given.GetTitle(true);
  for (TFileName* folder = search.GetFirst(); folder != nullptr; folder = search.GetNext(folder)) {
    TFileName const candidate(folder->GetName().c_str(), title.c_str());
    if (TFile::Exist(candidate, TFile::T_File))
      return candidate;
  }
  // Any answer but yes gives an empty name, which makes LocateSourceFiles give up on the whole
  // reference.
  if (ChoiceMessage(Format(kTextLookForFile, Narrow(name.GetName())).c_str(),
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return TFileName();
  TFileSelector selector;
  selector.m_kind = TFileSelector::kOpenDialog;
  if (TDocManager* const manager = DocManager())
    selector.m_owner =
        manager->GetMainWindow() != nullptr ? manager->GetMainWindow()->GetHandle() : nullptr;
  selector.m_filters = TWave::GetFactory().GetFileOpenFilter(0, nullptr);
  selector.m_filterIndex =
      selector.m_filters.FindFilterIndexFromIntName(TFileNameFilterSet::kAnyIntName);
  selector.m_title = TString<char>(Format(kTextWhereIsFile, Narrow(title)).c_str());
  selector.m_fileName = TFileName(title.c_str());
  selector.m_fileMustExist = true;
  if (!selector.Select())
    return TFileName();
  TFileName const* const chosen = selector.m_selectedFiles.GetFirst();
  // The file is looked for once more after the dialog, so that only a name that exists at this
  // moment is returned.
  if (chosen == nullptr || !TFile::Exist(*chosen, TFile::T_File))
    return TFileName();
  // The chosen folder goes to the front of the caller's list. When the right file of a pair is
  // looked for next, this folder is tried first and often spares the user a second question.
  PutFirst(search, chosen->GetPath());
  return *chosen;
}

} // namespace

// Expects names to hold two entries, the second empty for a single file. Both files must be found
// before anything is opened, so a missing right file leaves no left one open. The result is the
// open document itself, or null if any step fails.
TSampleSource* LocateSourceFiles(TFileName const& base, TFileName const* names,
                                 TFlexList<TFileName>& searchList, int channels) {
  TDocManager* const manager = DocManager();
  if (manager == nullptr || names == nullptr || names[0].IsEmpty())
    return nullptr;
  int const count = names[1].IsEmpty() ? 1 : 2;
  TFileName found[2];
  for (int i = 0; i < count; ++i) {
    found[i] = Locate(base, names[i], searchList);
    if (found[i].IsEmpty())
      return nullptr;
  }
  bool alreadyOpen = false;
  TDocument* document = nullptr;
  // A left file that did not join its right one opens as a document of its
  // own, which a refusal closes too unless it was open before.
  TDocument* const leftBefore =
      count == 2 ? manager->FindDocument(TWave::GetFactory(), found[0].GetName(), nullptr)
                 : nullptr;
  if (count == 2) {
    // A pair is passed to the document manager as one string, the left name, a tab and the right
    // name.
    TString<unsigned short> both = found[0].GetName();
    both += static_cast<unsigned short>('\t');
    both += found[1].GetName();
    // The pairing scope covers just this open call and ends with the block, so the single-file
    // branch runs without it.
    TWave::Factory::TPairingScope const pairing;
    document = manager->OpenMultiFileDocument(TWave::GetFactory(), both, nullptr, false, false,
                                              &alreadyOpen);
  } else {
    TOpenDocumentOptions options;
    options.Activate = false;
    options.UpdateRecent = false;
    options.AlreadyOpen = &alreadyOpen;
    document = manager->OpenDocument(TWave::GetFactory(), found[0], options);
  }
  // The cast also yields null when nothing was opened, so one test covers both a failed open and a
  // document of another kind.
  auto* const wave = dynamic_cast<TWave*>(document);
  if (wave == nullptr)
    return nullptr;
  // The channel count is known only once the document is open. On a mismatch, closing depends on
  // alreadyOpen, so that a document the user already had open stays open.
  if (wave->GetChannelCount() != channels) {
    ExclamMessage(Format(kTextChannelsDiffer, Narrow(found[0].GetName())).c_str());
    if (!alreadyOpen)
      wave->Close();
    if (count == 2 && leftBefore == nullptr) {
      TDocument* const left =
          manager->FindDocument(TWave::GetFactory(), found[0].GetName(), nullptr);
      // If the pair did join, the lookup by the left name may return the very document closed
      // above, and it must not be closed twice.
      if (left != nullptr && left != document)
        left->Close();
    }
    return nullptr;
  }
  return wave;
}
