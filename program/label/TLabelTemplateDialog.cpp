/*
 * Keeps one preview document in step with a list of template files and hands a copy of it to the
 * program when the dialog ends with OK. A change of CD type refills the list, and each refill or
 * selection change goes through LoadPreview, which drops the old document, opens the selected
 * file, fills in the variables and repaints the preview. The list and the preview control reach
 * the shared document through the dialog, which owns it and deletes it at the latest in its
 * destructor. Whatever the user picks, a template or the empty label, must therefore be copied
 * while the dialog object still exists.
 */
#include "program/label/TLabelTemplateDialog.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFolderScanner.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/text/MessageIds.h"
#include "framework/dialogs/SmallDialogControls.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TOutputBitmap.h"
#include "framework/window/TUIThreadData.h"
#include "program/label/LabelDrawing.h"
#include "program/label/LabelPrinting.h"
#include "program/label/TLabel.h"
#include "program/label/TLabelDocument.h"
#include "program/shell/OkApplyDialog.h"
#include "program/shell/ProgramGlobals.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The row texts carry no folder, so FillList and LoadPreview must both build their paths from here
// with the same CdType. Type 3 gives "Presets\Label\Templates\Data"; type 0 falls through to
// "Audio".
TFileName TemplateFolder(int cdType) {
  char const* const sub = cdType == 2 ? "AudioData" : cdType == 3 ? "Data" : "Audio";
  return TFileName::CreateApplicationRelative(
      (std::string("Presets\\Label\\Templates\\") + sub).c_str());
}

namespace {

// Whether a template opens as a label: the checks of opening one, without a
// document. A template that does not is left out of the list; the text of
// its failure, or the damaged-file text for a file of another kind, comes
// back in `why`.
bool OpensAsLabel(TFileName const& file, std::string* why) {
  // `why` must come in empty: the test at the end uses that to tell whether a failure has already
  // supplied its own text.
  try {
    TTaggedInputStream in(true, file, true);
    if (std::strcmp(in.TypeName.c_str(), kLabelSignature) == 0) {
      TLabel label(nullptr, TUserVariableSet());
      label.PassesOptionsOn = false;
      label.RestoreState(in, file.GetPath(), "cda", 0);
      return true;
    }
  } catch (TException const& failure) {
    if (failure.HasText()) {
      *why = failure.GetText();
    }
  } catch (...) {
    // Any other failure is told as a damaged file.
  }
  // Reached by a wrong signature, by an exception without text and by any foreign exception; all
  // three leave `why` empty and share the one message.
  if (why->empty()) {
    *why = GetStaticString(kMsgDamagedFile);
  }
  return false;
}

} // namespace

// --- The list ------------------------------------------------------------------------------------

TTemplateList::TTemplateList(TLabelTemplateDialog* dialog, int id)
    : TPlainList(dialog, id), Dialog(dialog) {}

void TTemplateList::OnSelectionChange(bool fromKit) {
  // The list is repainted at once, before the slower load of the file, so the new selection shows
  // while the preview is still being opened.
  TPlainList::OnSelectionChange(fromKit);
  ::RedrawWindow(GetHandle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  Dialog->LoadPreview();
}

// --- The preview ---------------------------------------------------------------------------------

TLabelTemplatePreview::TLabelTemplatePreview(TLabelTemplateDialog* dialog, int id)
    : TControl(dialog, id, nullptr, 0, 0, 10, 10), Dialog(dialog) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
  SetBkgndColor(TColor::Transparent);
}

void TLabelTemplatePreview::GetWindowClass(WNDCLASSA& windowClass) {
  TControl::GetWindowClass(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  // Without a class brush Windows does not erase the background first; Paint covers the whole area
  // itself, which avoids flicker.
  windowClass.hbrBackground = nullptr;
  windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
}

// Draws the full client area into a bitmap and then copies just the invalid rectangle to the
// screen. With no preview document the grey ground is all that appears.
void TLabelTemplatePreview::Paint(TDC& dc, bool, TRect& area, TPrintHelper const*) {
  TRect const client = GetClientRect();
  if (client.Width() <= 0 || client.Height() <= 0) {
    return;
  }
  TOutputBitmap output(dc, TSize(client.Width(), client.Height()), "LabelTemplatePreview");
  TBitmap* const bitmap = output.GetBitmap();
  if (bitmap == nullptr) {
    return;
  }
  TMemoryDC memory(dc);
  memory.Select(*bitmap);
  {
    TLabelBrush const grey(::CreateSolidBrush(0x808080));
    ::FillRect(memory.GetHDC(), &client, grey);
  }
  if (TLabelDocument* const document = Dialog->GetPreviewDocument()) {
    DrawAllUnits(*document, *this, memory);
  }
  ::BitBlt(dc.GetHDC(), area.left, area.top, area.Width(), area.Height(), memory.GetHDC(),
           area.left, area.top, SRCCOPY);
  // The bitmap belongs to `output`, so it is taken out of the memory DC before either of them is
  // destroyed.
  memory.RestoreBitmap();
}

// --- The dialog ----------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLabelTemplateDialog, Dialog)
EV_COMMAND(kTemplateAudio, CmAudio), EV_COMMAND(kTemplateData, CmData),
    EV_COMMAND(kTemplateAudioData, CmAudioData),
    EV_COMMAND(kTemplateEmptyLabel, CmEmptyLabel), END_RESPONSE_TABLE;

// CdType is brought to 1, 2 or 3 here, so a caller's 0 or 7 becomes 1 and the audio box is the one
// checked.
TLabelTemplateDialog::TLabelTemplateDialog(TWindow* parent, int cdType,
                                           TUserVariableSet const& variables)
    : Dialog(parent, kTemplateDialog, GetLocalizedRsc()),
      List(new TTemplateList(this, kTemplateList)), CdType(cdType == 2 || cdType == 3 ? cdType : 1),
      Variables(variables) {
  int const checked = CdType == 2   ? kTemplateAudioData
                      : CdType == 3 ? kTemplateData
                                    : kTemplateAudio;
  for (int id : {kTemplateAudio, kTemplateData, kTemplateAudioData}) {
    CreateCheckBox(id, id == checked);
  }
  CreateButton(kTemplateEmptyLabel);
  CreateBitmapButton(IDOK, ProgramBitmap::Ok);
  CreateBitmapButton(IDCANCEL, ProgramBitmap::Cancel);
  CreateBitmapButton(kHelpCommand, ProgramBitmap::Help);
}

TLabelTemplateDialog::~TLabelTemplateDialog() {
  DeletePreview();
}

void TLabelTemplateDialog::SetupWindow() {
  Dialog::SetupWindow();
  Preview = new TLabelTemplatePreview(this, kTemplatePreview);
  Attach(Preview, nullptr);
  // Comes last because filling ends in LoadPreview, which can repaint the preview only once its
  // control has a window.
  FillList();
}

// Maps type 1 to slot 0, type 3 to slot 1 and type 2 to slot 2. The result is a reference, so
// SwitchTo can write through it; a type not visited yet yields row 0.
std::int32_t& TLabelTemplateDialog::RememberedRow(int cdType) {
  return Remembered[cdType == 3 ? 1 : cdType == 2 ? 2 : 0];
}

void TLabelTemplateDialog::DeletePreview() {
  if (PreviewDocument != nullptr) {
    TLabelDocument* const document = PreviewDocument;
    // Cleared before the deletion, so a paint that arrives meanwhile finds no document instead of
    // a dying one.
    PreviewDocument = nullptr;
    document->PassesOptionsOn = false;
    document->Delete();
  }
}

void TLabelTemplateDialog::FillList() {
  HWND const list = List->GetHandle();
  if (list == nullptr) {
    return;
  }
  ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  List->Clear();
  TFlexList<TFileName> files;
  FindFiles(files, TemplateFolder(CdType), false,
            reinterpret_cast<unsigned short const*>(u"*.lab"));
  std::vector<std::string> titles;
  for (TFileName const* file : files) {
    std::string why;
    if (!OpensAsLabel(*file, &why)) {
      // Said once a run, by the route of a label file that fails to open,
      // with the file's name.
      std::string const name = TString<char>(file->GetName().to_astr()).c_str();
      // Skipped outlives a refill, so switching to another type and back does not report the same
      // file again.
      if (std::find(Skipped.begin(), Skipped.end(), name) == Skipped.end()) {
        Skipped.push_back(name);
        TExceptionThrower(true).SetAndThrow(why.c_str(), name.c_str());
      }
      continue;
    }
    titles.push_back(TString<char>(file->GetTitle(false).to_astr()).c_str());
  }
  // Compares without regard to case. The remembered selection is a row number, so it depends on
  // this order being the same at each refill.
  std::sort(titles.begin(), titles.end(), [](std::string const& a, std::string const& b) {
    return ::lstrcmpiA(a.c_str(), b.c_str()) < 0;
  });
  // Each row holds the bare title; LoadPreview turns it back into a file name by adding ".lab", so
  // nothing else may be put into the text.
  for (std::string const& title : titles) {
    List->AddRow(title.c_str(), 0);
  }
  ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
  if (List->GetSelectedRow() < 0) {
    int const row = RememberedRow(CdType);
    // A remembered row past the end, or an empty folder, selects nothing.
    if (row < List->GetRowCount()) {
      ::SftTree_SetSelection(list, row);
    }
  }
  // Needed even when no row is selected, since this is what removes the document of the previous
  // type.
  LoadPreview();
}

void TLabelTemplateDialog::LoadPreview() {
  TWaitCursor const wait;
  // Dropping the old document first means that no selection, or a file that fails to open, leaves
  // the preview empty rather than stale.
  DeletePreview();
  int const row = List->GetSelectedRow();
  if (row >= 0) {
    TFileName file = TemplateFolder(CdType);
    file.Append((TString<char>(List->GetRowText(row)) + ".lab").to_wstr().c_str());
    PreviewDocument = OpenLabelDocument(file, nullptr, false);
    if (PreviewDocument != nullptr) {
      // The variables have to be in place before the evaluation that uses them.
      PreviewDocument->Variables = Variables;
      PreviewDocument->EvaluateVariables();
    }
  }
  if (Preview != nullptr && Preview->GetHandle() != nullptr) {
    ::RedrawWindow(Preview->GetHandle(), nullptr, nullptr,
                   RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  }
}

void TLabelTemplateDialog::SwitchTo(int cdType) {
  // Stored while CdType still names the old type and the list still has its rows; FillList clears
  // them.
  RememberedRow(CdType) = List->GetSelectedRow();
  CdType = cdType;
  FillList();
}

void TLabelTemplateDialog::CmAudio() {
  SwitchTo(1);
}

void TLabelTemplateDialog::CmData() {
  SwitchTo(3);
}

void TLabelTemplateDialog::CmAudioData() {
  SwitchTo(2);
}

// Puts a new document in the place of the preview and closes with OK, so RunLabelTemplateDialog
// treats it like a chosen template. If none could be created, the dialog still closes and nothing
// is opened.
void TLabelTemplateDialog::CmEmptyLabel() {
  DeletePreview();
  PreviewDocument = CreateLabelDocument(Variables);
  if (PreviewDocument != nullptr) {
    PreviewDocument->Variables = Variables;
    PreviewDocument->EvaluateVariables();
  }
  TDialog::CmOk();
}

void RunLabelTemplateDialog(int cdType, TUserVariableSet const& variables, bool fromDescription) {
  TLabelTemplateDialog dialog(ProgramMainWindow(), cdType, variables);
  if (dialog.Execute() != IDOK || dialog.GetPreviewDocument() == nullptr) {
    return;
  }
  // The dialog deletes its own document when it goes out of scope at the end of this function, so
  // the label that stays open has to be a separate copy.
  auto* const copy = static_cast<TLabelDocument*>(dialog.GetPreviewDocument()->OpenCopy(2));
  if (copy != nullptr && fromDescription) {
    // Set before the evaluation so that it runs with the new option.
    copy->Options.ShowCodes = false;
    copy->EvaluateVariables();
    copy->SetIsChanged(true);
  }
}
