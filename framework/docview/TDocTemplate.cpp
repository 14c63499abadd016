/*
 * Builds document templates, enters them in the global list of TDocManager and supplies the
 * default behaviour that concrete kinds override. The name and default constructors join the list,
 * the two copying constructors stay out of it, and destruction leaves it if the template is still
 * there. The file filters and the start folder of file dialogs are worked out on request, each
 * through a chain of fallbacks.
 */
#include "framework/docview/TDocTemplate.h"

#include "framework/docview/TDocManager.h"
#include "framework/docview/TFileHistorian.h"

#include "foundation/files/TFile.h"

#include <shlobj.h>
#include <windows.h>

#include <cstring>

TDocTemplate::TDocTemplate() : PreferenceTemplate(this), TypeTexts{nullptr, nullptr} {
  Join();
}

TDocTemplate::TDocTemplate(char const* name, char const* defaultExtension, unsigned flags)
    : Name(name ? name : ""), PreferenceTemplate(this), TypeTexts{nullptr, nullptr},
      DefaultExtension(defaultExtension ? defaultExtension : "") {
  // Flags belongs to the base struct, so it can't be set in this class's initializer list.
  Flags = flags;
  Join();
}

// PreferenceTemplate is taken from the source instead of pointing to the copy, so a copy of a copy
// still leads to the original template. OpenPath and SavePath are left out and start as
// default-constructed names; a new member must be added here by hand to be copied.
TDocTemplate::TDocTemplate(TDocTemplate const& other)
    : TListElement(other), TDocTemplateData(other), Name(other.Name),
      PreferenceTemplate(other.PreferenceTemplate), TypeTexts{other.TypeTexts[0],
                                                              other.TypeTexts[1]},
      OpenFilterText(other.OpenFilterText), SaveFilterText(other.SaveFilterText),
      OpenFilterBuilder(other.OpenFilterBuilder), SaveFilterBuilder(other.SaveFilterBuilder),
      SelectorOptions(other.SelectorOptions), DefaultExtension(other.DefaultExtension),
      BackupSuffix(other.BackupSuffix), LastUsedOpenFilter(other.LastUsedOpenFilter),
      LastUsedSaveFilter(other.LastUsedSaveFilter), IconId(other.IconId),
      ProgramValue(other.ProgramValue), SelectorHook(other.SelectorHook) {}

TDocTemplate::TDocTemplate(TDocTemplateData const& data)
    : TDocTemplateData(data), PreferenceTemplate(this), TypeTexts{nullptr, nullptr} {}

TDocTemplate::~TDocTemplate() {
  IgnoreThis();
  TFileHistorian::DetachGroupLabels(TypeTexts[0]);
}

void TDocTemplate::Join() {
  // Must come before Append: the first template built finds no list yet.
  TDocManager::CreateTemplateList();
  TDocManager::GetTemplateList()->Append(this);
}

void TDocTemplate::IgnoreThis() {
  // The membership test lets this run for copies that never joined, and again from the destructor
  // after an earlier explicit call.
  if (TDoubleList* const list = TDocManager::GetTemplateList(); list && list->HasElement(this)) {
    list->Detach(this);
  }
}

bool TDocTemplate::IsOfType(char const* name) const {
  // Compares exactly, including case; null matches no template, not even a nameless one.
  return name != nullptr && std::strcmp(Name.c_str(), name) == 0;
}

TDocumentInfo* TDocTemplate::QueryInfo(TFileName const&, EDocumentQueryInfoContext) const {
  return nullptr;
}

TFileName TDocTemplate::GetDefaultDocumentFileName() const {
  // An extension of "txt" gives "system\def.txt"; the dot is part of the prefix, so
  // DefaultExtension is expected without one.
  TString<char> name("system\\def.");
  name += DefaultExtension;
  return TFileName::CreateApplicationRelative(name.c_str());
}

// The base opens nothing: a kind that can read files overrides this, and callers must be ready for
// null.
TDocument* TDocTemplate::OpenDoc(TFileName const&, DocMemento const*, bool, bool, bool, bool,
                                 void*) {
  return nullptr;
}

TDocument* TDocTemplate::CreateEmpty(bool, bool) const {
  return nullptr;
}

bool TDocTemplate::OnBeginMultiOpen(int) {
  return true;
}

TString<char> TDocTemplate::GetFileOpenDialogCaption() const {
  return TString<char>();
}

TView* TDocTemplate::CreateView(TDocument&, ViewMemento const*) {
  return nullptr;
}

ViewMemento* TDocTemplate::CreateUnpackedViewMemento(TPackedMemento const*) {
  return nullptr;
}

DocMemento* TDocTemplate::CreateUnpackedDocMemento(TPackedMemento const*) {
  return nullptr;
}

namespace {

// Guarantees the dialog a non-empty set, also when a filter text or a builder yields no entries.
TFileNameFilterSet OrAllFiles(TFileNameFilterSet set) {
  if (set.GetNumBusySlots() == 0) {
    set.SetDefault();
  }
  return set;
}

// The text is reached through a pointer to a pointer, so both levels are checked before the first
// character.
bool HasText(char const* const* text) {
  return text != nullptr && *text != nullptr && **text != 0;
}

} // namespace

TFileNameFilterSet TDocTemplate::GetFileOpenFilter(int mode, void* data) const {
  // A filter text wins over the builder, which is then not called at all. The text is read anew on
  // each call, so rebinding it takes effect at the next dialog.
  if (HasText(OpenFilterText)) {
    return OrAllFiles(TFileNameFilterSet(*OpenFilterText, nullptr, nullptr));
  }
  if (OpenFilterBuilder) {
    return OrAllFiles(OpenFilterBuilder(mode, data));
  }
  return OrAllFiles(TFileNameFilterSet());
}

TFileNameFilterSet TDocTemplate::GetFileSaveFilter(int mode,
                                                   TFileWritingOptions const* options) const {
  if (HasText(SaveFilterText)) {
    return OrAllFiles(TFileNameFilterSet(*SaveFilterText, nullptr, nullptr));
  }
  if (SaveFilterBuilder) {
    return OrAllFiles(SaveFilterBuilder(mode, options));
  }
  return OrAllFiles(TFileNameFilterSet());
}

TFileName FileDialogStartFolder(TFileName const& preferred) {
  if (!preferred.IsEmpty() && TFile::Exist(preferred, TFile::T_Folder)) {
    return preferred;
  }
  char documents[MAX_PATH] = {};
  // CSIDL_FLAG_CREATE makes the documents folder when it is missing; the call needs a buffer of at
  // least MAX_PATH characters.
  if (SUCCEEDED(::SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr,
                                   SHGFP_TYPE_CURRENT, documents)) &&
      documents[0] != 0) {
    return TFileName(documents);
  }
  // Last resort: the preferred name goes back unchanged, though it may be empty or name no
  // existing folder.
  return preferred;
}
