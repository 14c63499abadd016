/*
 * Holds the three units of a label set with their options and variables, and the program-wide
 * defaults that outlive each label. Options travel in a circle: a new label copies the defaults,
 * its destructor copies them back, and the settings functions load and save them. New objects pass
 * through CreateLabelObjectAt, which shows them provisionally, lets the installed editor work on
 * them and then inserts them through an undoable operation. WriteState and RestoreState mirror
 * each other group by group.
 */
#include "program/label/TLabel.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/persistence/TAutoConfig.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/persistence/TTaggedStream.h"
#include "framework/window/TWindow.h"
#include "program/label/LabelFileTags.h"
#include "program/label/LabelObjectFactory.h"
#include "program/label/LabelOperations.h"

char const kLabelSignature[] = "Qz Label 1.000a";
char const kLabelOptionsSignature[] = "LabelOptions";

// A local static is built at the first call, so the defaults exist whenever another static object
// or a label asks for them. The three functions below work the same way.
TLabelOptions& DefaultLabelOptions() {
  static TLabelOptions options;
  return options;
}

TFileName const& LabelOptionsFileName() {
  static TFileName const name = TFileName::CreateApplicationRelative("Presets\\Label\\Options.dat");
  return name;
}

TString<unsigned short>& LabelImageFolder() {
  static TString<unsigned short> folder;
  return folder;
}

int& LabelImageFilterIndex() {
  static int index = -1;
  return index;
}

void LoadLabelEditSettings(TConfig& config) {
  // The template image folder is the fallback for a configuration that has no image path yet.
  TFileName const images =
      TFileName::CreateApplicationRelative("Presets\\Label\\Templates\\Images");
  LabelImageFolder() = TString<unsigned short>(
      config.GetValue(TString<char>(images.GetName().c_str()), "labelImagePath").c_str());
  LabelImageFilterIndex() = config.GetValue(-1, "labelImageFileFilter");
  TFileName const& file = LabelOptionsFileName();
  if (!TFile::Exist(file, TFile::T_File)) {
    return;
  }
  try {
    TTaggedInputStream in(true, file, true);
    // The type name is compared before anything is restored, so a file of another kind leaves the
    // defaults alone.
    if (std::strcmp(in.TypeName.c_str(), kLabelOptionsSignature) == 0) {
      DefaultLabelOptions().RestoreState(in, 0, LabelTag::OptionsFileOptions, 0);
    }
  } catch (TException const&) {
    // A damaged options file only costs the defaults: new labels start with
    // the built-in options, and the next save writes a sound file.
  }
}

void SaveLabelEditSettings(TConfig& config) {
  config.SetValue(TString<char>(LabelImageFolder().c_str()), "labelImagePath");
  config.SetValue(LabelImageFilterIndex(), "labelImageFileFilter");
  TFileName const& file = LabelOptionsFileName();
  // The folder may not exist before the first save, so it is made before the stream is saved into
  // it. Writing is closed before SaveAs, so that the file receives the finished stream.
  TFile::EnsurePath(file.GetPath(), true);
  TTaggedOutputStream out(true, kLabelOptionsSignature);
  DefaultLabelOptions().WriteState(out, 0, LabelTag::OptionsFileOptions, 0);
  out.CloseWriting();
  out.SaveAs(file, true, false);
}

namespace {

void LoadEntry(TConfig& config, void*) {
  LoadLabelEditSettings(config);
}
void SaveEntry(TConfig& config, int, void*) {
  SaveLabelEditSettings(config);
}

// Built during static initialization, it ties the "LabelEdit" section to the two functions above.
TAutoConfig const g_labelEditEntry("LabelEdit", LoadEntry, SaveEntry, 0, nullptr);

} // namespace

// --- TLabel ------------------------------------------------------------------

namespace {
TLabelObjectEditor g_editor = nullptr;
} // namespace

void SetLabelObjectEditor(TLabelObjectEditor editor) {
  g_editor = editor;
}

// A missing editor counts as not confirmed here, whereas CreateLabelObjectAt takes it as consent.
bool RunLabelObjectEditor(TLabelObject& object, TLabel& label) {
  return g_editor != nullptr && g_editor(object, label);
}

TLabel::TLabel(TLabelDocument* document, TUserVariableSet const& variables)
    : Front(kCaseFront), Back(kCaseBack), Disc(kDisc), CurrentUnit(&Front),
      Options(DefaultLabelOptions()), Variables(variables), Document(document) {}

// CurrentUnit points into the object itself, so a copy has to start at its own Front and not take
// over the source's pointer. The view is not taken over either.
TLabel::TLabel(TLabel const& source, TLabelDocument* document, EOpenMode mode)
    : Front(source.Front), Back(source.Back), Disc(source.Disc), CurrentUnit(&Front),
      Options(source.Options), Variables(source.Variables), Document(document) {
  if (mode == 4) {
    Front.Clear();
    Back.Clear();
    Disc.Clear();
  }
}

// Copies pass their options on as well, so the last label destroyed decides, unless
// PassesOptionsOn was cleared.
TLabel::~TLabel() {
  if (PassesOptionsOn) {
    DefaultLabelOptions() = Options;
  }
}

TLabelUnit& TLabel::GetUnit(int kind) {
  switch (kind) {
  case kCaseBack:
    return Back;
  case kDisc:
    return Disc;
  default:
    return Front;
  }
}

// Only the unit that becomes current is evaluated; the others get their turn when they are chosen
// or through EvaluateVariables.
void TLabel::SetCurrentUnit(int kind) {
  CurrentUnit = &GetUnit(kind);
  CurrentUnit->EvaluateVariables(Options.ShowCodes, Variables, Options.SerialNumber);
  if (View != nullptr) {
    View->Invalidate(true);
  }
}

void TLabel::EvaluateVariables() {
  for (TLabelUnit* unit : {&Front, &Back, &Disc}) {
    unit->EvaluateVariables(Options.ShowCodes, Variables, Options.SerialNumber);
  }
}

TLabelObject* TLabel::CreateLabelObjectAt(TRect const& rect, int tool, bool select) {
  long classId = kLabelNoClass;
  switch (tool) {
  case kToolText:
    classId = kLabelBoxTextClass;
    break;
  case kToolCircle:
    classId = kLabelCircleClass;
    break;
  case kToolLine:
    classId = kLabelLineClass;
    break;
  case kToolImage:
    classId = kLabelImageClass;
    break;
  case kToolTrackList:
    classId = kLabelListClass;
    break;
  default:
    break;
  }
  TLabelObject* const object = classId != kLabelNoClass ? CreateLabelObject(classId) : nullptr;
  // The reference pins the unit, so the object leaves the same unit it entered even if CurrentUnit
  // changes while the editor is open.
  TLabelUnit& unit = *CurrentUnit;
  if (object == nullptr) {
    if (View != nullptr) {
      View->Invalidate(true);
    }
    return nullptr;
  }
  object->Rect = rect;
  if (select) {
    unit.SelectAll(false);
    object->Selected = true;
  }
  // A provisional insertion, made only so that the object can be seen during editing; it does not
  // go through the undoable operation.
  unit.Append(object);
  if (select) {
    unit.SelectObject(object, false);
  }
  // The view's pane is a child window: an invalidated view alone would not
  // draw the new object, and the dialog that edits it comes up at once. The
  // user must see the object while its dialog is open.
  if (View != nullptr && View->GetHandle() != nullptr) {
    ::RedrawWindow(View->GetHandle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  bool const confirmed = g_editor == nullptr || g_editor(*object, *this);
  // The object comes out again in either case. A confirmed one must enter through
  // SubmitCreateLabelObject, or undo would know nothing of it.
  unit.Detach(object);
  TLabelObject* result = nullptr;
  if (confirmed) {
    TLabelObjectList alone;
    alone.Append(object);
    SubmitCreateLabelObject(unit, alone, 0);
    // Looked up by its id rather than returned by the old pointer, so the result is what the unit
    // really holds after the operation.
    result = unit.FindById(object->Id);
  } else {
    // After Detach no unit owns the object, so a cancelled one has to be deleted here.
    object->Delete();
  }
  unit.CountSelected();
  if (View != nullptr) {
    View->Invalidate(true);
  }
  return result;
}

void TLabel::WriteState(TTaggedOutputStream& out, TFileName const& folder, char const* tag,
                        int index) const {
  // The scope makes the folder available to the units through its token, so it has to live until
  // the last of them is written.
  TLabelFolderScope const scope(folder);
  long const data = scope.GetToken();
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  Front.WriteState(out, data, LabelTag::FrontUnit, 0);
  Back.WriteState(out, data, LabelTag::BackUnit, 0);
  Disc.WriteState(out, data, LabelTag::DiscUnit, 0);
  Options.WriteState(out, data, LabelTag::Options, 0);
  Variables.WriteState(out, data, LabelTag::Variables, 0);
}

bool TLabel::RestoreState(TTaggedInputStream& in, TFileName const& folder, char const* tag,
                          int index) {
  TLabelFolderScope const scope(folder);
  long const data = scope.GetToken();
  TGroupVisit const visit(in);
  // This test comes before any change, which is how a missing group leaves the label untouched.
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  Front.RestoreState(in, data, LabelTag::FrontUnit, 0);
  Back.RestoreState(in, data, LabelTag::BackUnit, 0);
  Disc.RestoreState(in, data, LabelTag::DiscUnit, 0);
  Options.RestoreState(in, data, LabelTag::Options, 0);
  // Cleared first so that variables from before the load do not remain among those of the file.
  Variables.RemoveAll();
  Variables.RestoreState(in, data, LabelTag::Variables, 0);
  return true;
}
