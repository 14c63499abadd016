#include "program/label/TLabelDocument.h"

#include "foundation/errors/TException.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"
#include "framework/dialogs/SmallDialogControls.h"
#include "framework/docview/TMemento.h"
#include "program/label/LabelFileTags.h"
#include "program/label/LabelLimits.h"
#include "program/label/LabelTexts.h"
#include "program/label/LabelViewMemento.h"
#include "program/shell/LabelFileSelector.h"
#include "program/shell/LocalizedTexts.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

TLabelViewCreator g_viewCreator = nullptr;
TTemplateDialogRunner g_templateDialogRunner = nullptr;

TUserVariableSet const& GlobalOrEmpty() {
  static TUserVariableSet const empty;
  TUserVariableSet const* global = GetGlobalUserVariables();
  return global != nullptr ? *global : empty;
}

// The label file's folder, against which picture names are stored.
TFileName FolderOf(TFileName const& name) {
  return name.GetPath();
}

} // namespace

// --- Template ----------------------------------------------------------------

TLabelFactory::TLabelFactory() : TDocTemplate("Label", "lab", 0) {
  TypeTexts[0] = ProgramTextSlot(kTextLabelDocumentDescription);
  TypeTexts[1] = ProgramTextSlot(kTextLabelTemplateDescription);
  OpenFilterText = ProgramTextSlot(kTextLabelFileFilter);
  SaveFilterText = ProgramTextSlot(kTextLabelFileFilter);
  IconId = 1;
  ProgramValue = 1012;
  for (unsigned const flag : {0x02u, 0x04u, 0x08u, 0x10u, 0x20u, 0x40u}) {
    SetFlag(flag, true);
  }
  SetFlag(TDocTemplateData::HasInfo, false);
  SelectorHook = CustomizeLabelFileSelector;
}

TLabelFactory::~TLabelFactory() {}

TDocument* TLabelFactory::OpenDoc(TFileName const& name, DocMemento const* memento, bool withView,
                                  bool, bool, bool, void*) {
  return OpenLabelDocument(name, memento, withView);
}

TView* TLabelFactory::CreateView(TDocument& document, ViewMemento const* memento) {
  if (document.GetNumView() > 0) {
    return document.ActivateAnyView(nullptr);
  }
  auto* label = dynamic_cast<TLabelDocument*>(&document);
  return label != nullptr ? CreateLabelView(*label, memento, 0) : nullptr;
}

DocMemento* TLabelFactory::CreateUnpackedDocMemento(TPackedMemento const* packed) {
  return packed != nullptr ? new DocMemento : nullptr;
}

ViewMemento* TLabelFactory::CreateUnpackedViewMemento(TPackedMemento const* packed) {
  return UnpackLabelViewMemento(packed);
}

TLabelFactory& LabelTemplate() {
  static TLabelFactory factory;
  return factory;
}

namespace {
// Built before the program's main entry, so that the template list holds it.
TLabelFactory& g_labelTemplate = LabelTemplate();
} // namespace

void SetLabelViewCreator(TLabelViewCreator creator) {
  g_viewCreator = creator;
}

TView* CreateLabelView(TLabelDocument& document, ViewMemento const* memento, int flags) {
  return g_viewCreator != nullptr ? g_viewCreator(document, memento, flags) : nullptr;
}

// --- Document ----------------------------------------------------------------

TLabelDocument::TLabelDocument(TFileName const* name, TUserVariableSet const& variables)
    : TDocument(LabelTemplate(), name, nullptr), TLabel(this, variables) {}

TLabelDocument::TLabelDocument(TLabelDocument const& source, EOpenMode mode)
    : TDocument(source, true), TLabel(source, this, mode) {}

TLabelDocument::~TLabelDocument() {}

bool TLabelDocument::IsChanged() const {
  if (TDocument::IsChanged()) {
    return true;
  }
  for (TLabelUnit const* unit : {&Front, &Back, &Disc}) {
    if (unit->IsModifiedAndNotUndoable() ||
        unit->GetOperationMarker() != unit->FindLastNonTrivialUndoableOperationId()) {
      return true;
    }
  }
  return false;
}

TDocument* TLabelDocument::CreateCopy(EOpenMode mode) const {
  try {
    return new TLabelDocument(*this, mode);
  } catch (std::bad_alloc const&) {
    return nullptr;
  }
}

TDocument* TLabelDocument::OpenCopy(EOpenMode mode) const {
  auto* copy = static_cast<TLabelDocument*>(CreateCopy(mode));
  if (copy != nullptr) {
    CreateLabelView(*copy, nullptr, 0);
  }
  return copy;
}

TPackedMemento* TLabelDocument::CreatePackedMemento() {
  auto* const words = static_cast<std::uint32_t*>(GetDefaultHeap().AllocMem(8));
  words[0] = 8;
  words[1] = 0;
  return reinterpret_cast<TPackedMemento*>(words);
}

void TLabelDocument::WriteLabelFile(TFileName const& name) const {
  TTaggedOutputStream out(true, kLabelSignature);
  TLabel::WriteState(out, FolderOf(name), LabelTag::Label, 0);
  out.CloseWriting();
  out.SaveAs(name, true, false);
}

bool TLabelDocument::OnSave(TFileFormat const&, TFileName const& name, ESaveMode, bool*, int,
                            TFileWritingOptions const*, bool, bool) {
  return SaveLabel(name);
}

bool TLabelDocument::SaveLabel(TFileName const& name) {
  try {
    WriteLabelFile(name);
  } catch (TException const& failure) {
    TExceptionThrower(true).SetAndThrow(failure);
    return false;
  }
  for (TLabelUnit* unit : {&Front, &Back, &Disc}) {
    if (ClearHistoriesOnSave) {
      unit->CleanupHistory(true);
    } else {
      unit->UpdateOperationMarker();
    }
    unit->UnsetModified();
  }
  SetIsChanged(false);
  return true;
}

// --- Creating and opening ----------------------------------------------------

TLabelDocument* CreateLabelDocument(TUserVariableSet const& variables) {
  try {
    return new TLabelDocument(nullptr, variables);
  } catch (std::bad_alloc const&) {
    return nullptr;
  }
}

TLabelDocument* OpenLabelDocument(TFileName const& name, DocMemento const* memento, bool withView) {
  TLabelDocument* document = nullptr;
  try {
    TTaggedInputStream in(true, name, true);
    // Another type, such as the options file, is no label: nothing opens
    // and nothing is said.
    if (std::strcmp(in.TypeName.c_str(), kLabelSignature) != 0) {
      return nullptr;
    }
    // A tree with a broken link lost part of itself: opening what is left
    // would show a label with content silently missing.
    if (!in.IsWhole()) {
      ThrowDamagedLabel();
    }
    document = new TLabelDocument(&name, GlobalOrEmpty());
    TWaitCursor const wait;
    document->TLabel::RestoreState(in, FolderOf(name), LabelTag::Label, 0);
    if (withView) {
      ViewMemento const* view = nullptr;
      if (memento != nullptr && ::GetKeyState(VK_CONTROL) >= 0) {
        view = memento->GetViewMemento();
      }
      CreateLabelView(*document, view, 0);
    }
    return document;
  } catch (TException const& failure) {
    if (document != nullptr) {
      document->Delete();
    }
    // The damaged-file message says which file: it may come from a template
    // or a file the user did not open by hand.
    if (std::strcmp(failure.GetText(), GetStaticString(kMsgDamagedFile)) == 0) {
      TExceptionThrower(true).SetAndThrow(
          TException(GetMessageWithFileName(failure.GetText(), name).c_str()));
    } else {
      TExceptionThrower(true).SetAndThrow(failure);
    }
    return nullptr;
  } catch (...) {
    // Any other failure opens nothing and says nothing, as a foreign file.
    if (document != nullptr) {
      document->Delete();
    }
    return nullptr;
  }
}

// --- CD descriptions -----------------------------------------------------------

void SetTemplateDialogRunner(TTemplateDialogRunner runner) {
  g_templateDialogRunner = runner;
}

void RunTemplateDialog(int cdType, TUserVariableSet const& variables, bool fromDescription) {
  if (g_templateDialogRunner != nullptr) {
    g_templateDialogRunner(cdType, variables, fromDescription);
  }
}
