/*
 * Lets the user edit the style of a text box, circle, line or track list, and choose picture files
 * for image objects and the frame. A style dialog works on its own Copy of the object: the
 * controls are filled from it, SaveData reads them back into it, and AssignToObject carries it to
 * the live object on Apply. RunStyleDialog surrounds this with a backup, so that OK leaves the
 * Copy in the object and any other ending restores the state before the dialog. Pictures take
 * another path: the file is chosen and checked first, and the object is changed directly
 * afterwards.
 */
#include "program/label/TLabelStyleDialogs.h"

#include "foundation/core/NumericUtilities.h"
#include "foundation/files/TFile.h"
#include "foundation/system/TFileSelector.h"
#include "framework/controls/TGroupBoxEx.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/dialogs/TCommonDialog.h"
#include "framework/docview/TDocManager.h"
#include "framework/graphics/TDib.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TUIThreadData.h"
#include "imaging/image/TImage.h"
#include "program/label/LabelColorSwatch.h"
#include "program/label/LabelOperations.h"
#include "program/label/LabelTexts.h"
#include "program/label/TGetTextVariableDialog.h"
#include "program/label/TLabel.h"
#include "program/label/TLabelFrame.h"
#include "program/label/TLabelObjectDialogs.h"
#include "program/label/TLabelUnit.h"
#include "program/label/TLabelView.h"
#include "program/label/TVariableFormatsDialog.h"
#include "program/shell/LocalizedTexts.h"

#include <cstdlib>

namespace {

// Labels of the frame groups' fields: enabled with their group.
enum : int {
  kBorderThicknessCaption = 101,
  kBorderColorCaption = 103,
  kCornerSizeCaption = 106,
  kBackgroundColorCaption = 109,
  kMarginCaption = 116,
};

// The font dialog of the styles: screen fonts that scale, with effects and
// colour, starting from the style's font.
constexpr std::uint32_t kStyleFontFlags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS |
                                          CF_SCRIPTSONLY | CF_FORCEFONTEXIST | CF_SCALABLEONLY;
// The flags add up as 0x1 + 0x40 + 0x100 + 0x400 + 0x10000 + 0x20000; adding or dropping one stops
// the build here until the sum is adjusted.
static_assert(kStyleFontFlags == 0x30541, "the style font dialog's flags");

// The edit control works with doubles while the styles hold whole numbers. Rounding instead of
// cutting off makes 4.9999 a 5.
int ValueOf(TRealNumberEditControl* edit) {
  double value = 0;
  edit->GetValue(&value, true);
  return static_cast<int>(RoundToClosestInteger(value));
}

// The leading space separates the unit from the number in front of it.
TString<unsigned short> CentimetreText() {
  return TString<unsigned short>((TString<char>(" ") + ProgramText(kTextCentimetreUnit)).c_str());
}

} // namespace

// --- Shared ------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLabelStyleDialog, Dialog)
EV_COMMAND(kStyleApply, CmApply), END_RESPONSE_TABLE;

// The three buttons are common to all style dialogs, so their templates need these ids. View is
// held by the dialog and has to outlive it.
TLabelStyleDialog::TLabelStyleDialog(TWindow* parent, int templateId, char const* identity,
                                     TLabelView& view)
    : Dialog(parent, templateId, GetLocalizedRsc()), View(view) {
  SetIdentity(identity);
  CreateBitmapButton(IDOK, kOkBitmap);
  CreateBitmapButton(IDCANCEL, kCancelBitmap);
  CreateBitmapButton(kStyleApply, kApplyBitmap);
}

// The controls are read before the base closes the dialog. After OK the Copy is therefore complete
// when RunStyleDialog fetches it; any other result leaves the last edits unread.
void TLabelStyleDialog::CloseWindow(int retVal) {
  if (retVal == IDOK) {
    SaveData();
  }
  Dialog::CloseWindow(retVal);
}

// SaveData has to come first, since AssignToObject hands over the Copy and not the controls. The
// refresh follows the assignment so that it works on the new values. HideSelection stays set after
// Apply, until RunStyleDialog clears it when the dialog has ended.
void TLabelStyleDialog::CmApply() {
  SaveData();
  View.HideSelection = true;
  AssignToObject();
  View.RefreshVariables();
}

TLabelColorSwatch* TLabelStyleDialog::MakeSwatch(int id, COLORREF color) {
  TLabelColorSwatch* const swatch = CreateLabelColorSwatch(this, id, true);
  swatch->SetSwatchColor(color);
  return swatch;
}

TRealNumberEditControl* TLabelStyleDialog::MakeNumber(int id, double value, double minimum,
                                                      double maximum, char const* history,
                                                      int entries) {
  TRealNumberEditControl* const edit =
      TRealNumberEditControl::New(this, id, nullptr, value, minimum, maximum, 0);
  edit->AllowHistory(history, entries, false);
  return edit;
}

// The margin is stored in hundredths of a centimetre and shown in centimetres: 25 appears as 0.25,
// and the limits 0 and 1 stand for 0 and 100 stored. The temporary text lives until the end of the
// full expression, so its c_str() is valid throughout the call to New.
TRealNumberEditControl* TLabelStyleDialog::MakeMargin(std::int32_t margin) {
  TRealNumberEditControl* const edit = TRealNumberEditControl::New(
      this, kStyleMargin, CentimetreText().c_str(), margin * 0.01, 0, 1, 2);
  edit->AllowHistory("TextMargin", 10, false);
  return edit;
}

// Builds the controls for the frame that text box and track list have in common. It fills the
// pointers which SaveTextFrame and the enabling rules use, so it belongs in the constructor of a
// dialog that relies on them.
void TLabelStyleDialog::MakeTextFrame(TLabelTextFrame const& frame) {
  BorderGroup = CreateGroupBoxEx(kStyleBorderGroup, 3, frame.DrawBorder);
  BackgroundGroup = CreateGroupBoxEx(kStyleBackgroundGroup, 3, frame.DrawBackground);
  BorderColor = MakeSwatch(kStyleBorderColor, frame.BorderColor);
  BackgroundColor = MakeSwatch(kStyleBackgroundColor, frame.BackgroundColor);
  Thickness = MakeNumber(kStyleBorderThickness, frame.BorderThickness, 1, 100, "BordThickness", 5);
  CornerSize = MakeNumber(kStyleCornerSize, frame.CornerSize, 1, 100, "CornerSize", 5);
  CreateCheckBox(kStyleRoundCorners, frame.RoundCorners);
  // The captions are bound so that the rules reach them.
  for (int id : {kBorderThicknessCaption, kBorderColorCaption, kCornerSizeCaption,
                 kBackgroundColorCaption, kMarginCaption}) {
    CreateStaticText(id);
  }
}

// The counterpart of MakeTextFrame, which must have run because the pointers are used without a
// test. Colours and sizes are saved even when their group is off, so they are still there when it
// is switched on again.
void TLabelStyleDialog::SaveTextFrame(TLabelTextFrame& frame) {
  frame.RoundCorners = IsChecked(kStyleRoundCorners, true);
  frame.DrawBorder = BorderGroup->IsChecked();
  frame.DrawBackground = BackgroundGroup->IsChecked();
  frame.BorderColor = BorderColor->GetSwatchColor();
  frame.BackgroundColor = BackgroundColor->GetSwatchColor();
  frame.BorderThickness = ValueOf(Thickness);
  frame.CornerSize = ValueOf(CornerSize);
}

// A group that was not created counts as off; the line dialog, for instance, creates none.
bool TLabelStyleDialog::IsBorderOn() const {
  return BorderGroup != nullptr && BorderGroup->IsChecked();
}

bool TLabelStyleDialog::IsBackgroundOn() const {
  return BackgroundGroup != nullptr && BackgroundGroup->IsChecked();
}

// The response tables send whole ranges of ids here, and an id without a case of its own follows
// the border group. With the border on and round corners unchecked, the thickness is enabled while
// the corner size and its caption are not.
void TLabelStyleDialog::CeFrameRule(TCommandEnabler& enabler) {
  switch (enabler.GetId()) {
  case kCornerSizeCaption:
  case kStyleCornerSize:
    enabler.Enable(IsBorderOn() && IsChecked(kStyleRoundCorners, true));
    break;
  case kBackgroundColorCaption:
  case kStyleBackgroundColor:
    enabler.Enable(IsBackgroundOn());
    break;
  default:
    enabler.Enable(IsBorderOn());
    break;
  }
}

// The style is written after OK alone, font and colour together. Callers pass a style of their
// Copy, so a chosen font reaches the live object with the next Apply or OK and is still dropped by
// Cancel.
bool TLabelStyleDialog::ChooseFont(TLabelTextStyle& style) {
  TChooseFontDialog::TData data;
  data.Flags = kStyleFontFlags;
  data.LogFont = style.Font;
  data.Color = TColor(static_cast<COLORREF>(style.Color));
  FontDialog dialog(this, data);
  if (dialog.Execute() != IDOK) {
    return false;
  }
  style.Font = data.LogFont;
  style.Color = data.Color.GetValue();
  return true;
}

// --- Text box ----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLabelBoxTextDialog, TLabelStyleDialog)
EV_COMMAND(kStyleFont, CmFont), EV_COMMAND(kStyleVariable, CmVariable),
    EV_CONTROL_RULE_RANGE(kStyleBorderGroup + 1, kStyleBorderColor + 1, CeFrameRule),
    EV_CONTROL_RULE_RANGE(kCornerSizeCaption, kStyleCornerSize, CeFrameRule),
    EV_CONTROL_RULE_RANGE(kBackgroundColorCaption, kStyleBackgroundColor, CeFrameRule),
    EV_CONTROL_RULE(kStyleWordWrap, CeTextRule),
    EV_CONTROL_RULE(kStyleDottedLeader, CeTextRule), END_RESPONSE_TABLE;

// The Copy keeps the ids of the object, as it is later assigned back over it. The controls are
// filled from the Copy, never from the live object.
TLabelBoxTextDialog::TLabelBoxTextDialog(TWindow* parent, TLabelView& view, TLabelBoxText& object)
    : TLabelStyleDialog(parent, kLabelBoxTextTemplate, "LabelBoxTextDialog", view), Object(object),
      Copy(object, true) {
  TLabelTextStyle const& style = Copy.Style;
  CreateEditControl(kStyleText, style.SourceText);
  SetFocusedControl(kStyleText);
  // The last three arguments are the values the buttons stand for. QueryRadioGroup hands the
  // chosen one back in SaveData, so it can go into the style without a translation.
  CreateRadioGroup(kStyleHorizontal, 3, style.HorizontalJustification, 1, 2, 4);
  CreateRadioGroup(kStyleVertical, 3, style.VerticalJustification, 16, 32, 64);
  CreateRadioGroup(kStyleRotation, 3, style.Angle, 0, 900, 2700);
  CreateCheckBox(kStyleWordWrap, style.WordWrap);
  CreateCheckBox(kStyleDottedLeader, style.DottedLeader);
  CreateButton(kStyleFont);
  CreateButton(kStyleVariable);
  MakeTextFrame(Copy.Frame);
  CreateGroupBoxEx(kStyleTextGroup, 2, false);
  Margin = MakeMargin(style.Margin);
}

// The font and its colour are missing here because ChooseFont has already put them into the Copy.
bool TLabelBoxTextDialog::SaveData() {
  TLabelTextStyle& style = Copy.Style;
  style.HorizontalJustification = QueryRadioGroup(kStyleHorizontal);
  style.VerticalJustification = QueryRadioGroup(kStyleVertical);
  style.Angle = QueryRadioGroup(kStyleRotation);
  style.WordWrap = IsChecked(kStyleWordWrap, true);
  style.DottedLeader = IsChecked(kStyleDottedLeader, true);
  SaveTextFrame(Copy.Frame);
  double margin = 0;
  Margin->GetValue(&margin, true);
  // The way back from centimetres to hundredths needs rounding: 0.29 * 100 is slightly below 29 as
  // a double, and a plain cast would store 28.
  style.Margin = static_cast<std::int32_t>(RoundToClosestInteger(margin * 100));
  style.SourceText = GetText(kStyleText, true);
  // The shown text starts over as the raw source text. Apply and RunStyleDialog both call
  // RefreshVariables once the object has been assigned.
  style.ShownText = style.SourceText;
  return true;
}

void TLabelBoxTextDialog::AssignToObject() {
  Object = Copy;
}

void TLabelBoxTextDialog::CmFont() {
  ChooseFont(Copy.Style);
}

// The chosen variable goes into the edit control and not into the Copy, so it can be edited
// further and is picked up by SaveData like typed text.
void TLabelBoxTextDialog::CmVariable() {
  TString<char> text;
  if (ChooseTextVariable(this, text, View.GetLabel().Variables, false, true)) {
    SmartReplaceTextInEditControl(kStyleText, text.c_str(), false);
  }
}

// Both options need rotation 0. The dotted leader also needs horizontal value 1 and no word wrap:
// at rotation 0 with horizontal value 2, wrapping can be chosen but the leader cannot. The rule
// reads the controls, as the Copy may lag behind them.
void TLabelBoxTextDialog::CeTextRule(TCommandEnabler& enabler) {
  bool const upright = QueryRadioGroup(kStyleRotation) == 0;
  if (enabler.GetId() == kStyleWordWrap) {
    enabler.Enable(upright);
    return;
  }
  enabler.Enable(upright && QueryRadioGroup(kStyleHorizontal) == 1 &&
                 !IsChecked(kStyleWordWrap, true));
}

// --- Circle ------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLabelCircleDialog, TLabelStyleDialog)
EV_CONTROL_RULE_RANGE(kStyleBorderGroup + 1, kStyleBorderColor, CeFrameRule),
    EV_CONTROL_RULE_RANGE(kBackgroundColorCaption, kStyleBackgroundColor, CeFrameRule),
    END_RESPONSE_TABLE;

// A circle has neither corners nor margin, so it does without MakeTextFrame. It fills the same
// group pointers of the base class, which lets CeFrameRule work unchanged.
TLabelCircleDialog::TLabelCircleDialog(TWindow* parent, TLabelView& view, TLabelCircle& object)
    : TLabelStyleDialog(parent, kLabelCircleTemplate, "LabelCircleDialog", view), Object(object),
      Copy(object, true) {
  BorderGroup = CreateGroupBoxEx(kStyleBorderGroup, 3, Copy.DrawBorder);
  BackgroundGroup = CreateGroupBoxEx(kStyleBackgroundGroup, 3, Copy.DrawBackground);
  BorderColor = MakeSwatch(kStyleBorderColor, Copy.BorderColor);
  BackgroundColor = MakeSwatch(kStyleBackgroundColor, Copy.BackgroundColor);
  Thickness = MakeNumber(kStyleBorderThickness, Copy.BorderThickness, 1, 100, "BordThickness", 5);
  for (int id : {kBorderThicknessCaption, kBorderColorCaption, kBackgroundColorCaption}) {
    CreateStaticText(id);
  }
}

// Colours and thickness are kept even when border or background is off, so switching it on later
// brings them back.
bool TLabelCircleDialog::SaveData() {
  Copy.DrawBorder = BorderGroup->IsChecked();
  Copy.DrawBackground = BackgroundGroup->IsChecked();
  Copy.BorderColor = BorderColor->GetSwatchColor();
  Copy.BackgroundColor = BackgroundColor->GetSwatchColor();
  Copy.BorderThickness = ValueOf(Thickness);
  return true;
}

// Assign carries the base part as well as the style, so everything in the Copy reaches the live
// circle.
void TLabelCircleDialog::AssignToObject() {
  Object.Assign(Copy);
}

// --- Line --------------------------------------------------------------------

TLabelLineDialog::TLabelLineDialog(TWindow* parent, TLabelView& view, TLabelLine& object)
    : TLabelStyleDialog(parent, kLabelLineTemplate, "LabelLineDialog", view), Object(object),
      Copy(object, true) {
  // The line borrows the border controls for its own colour and thickness. Without group boxes
  // there is nothing to switch off, hence no enabling rules.
  BorderColor = MakeSwatch(kStyleBorderColor, Copy.Color);
  Thickness = MakeNumber(kStyleBorderThickness, Copy.Thickness, 1, 100, "BordThickness", 5);
}

bool TLabelLineDialog::SaveData() {
  Copy.Color = BorderColor->GetSwatchColor();
  Copy.Thickness = ValueOf(Thickness);
  return true;
}

void TLabelLineDialog::AssignToObject() {
  Object.Assign(Copy);
}

// --- Track list --------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLabelListDialog, TLabelStyleDialog)
EV_COMMAND(kStyleFont, CmLineFont), EV_COMMAND(kListExtraFont, CmExtraFont),
    EV_COMMAND(kListExtraVariable, CmVariable),
    EV_CONTROL_RULE_RANGE(kStyleBorderGroup + 1, kStyleBorderColor + 1, CeFrameRule),
    EV_CONTROL_RULE_RANGE(kCornerSizeCaption, kStyleCornerSize, CeFrameRule),
    EV_CONTROL_RULE_RANGE(kBackgroundColorCaption, kStyleBackgroundColor, CeFrameRule),
    END_RESPONSE_TABLE;

// Two styles are edited side by side: LineStyle supplies the margin and the dotted leader,
// ExtraStyle the text of the extra line. Each has its own font button.
TLabelListDialog::TLabelListDialog(TWindow* parent, TLabelView& view, TLabelList& object)
    : TLabelStyleDialog(parent, kLabelListTemplate, "LabelListDialog", view), Object(object),
      Copy(object, true) {
  CreateEditControl(kListExtraText, Copy.ExtraStyle.SourceText);
  SetFocusedControl(kListExtraText);
  CreateButton(kStyleFont);
  CreateButton(kListExtraFont);
  CreateButton(kListExtraVariable);
  CreateCheckBox(kStyleDottedLeader, Copy.LineStyle.DottedLeader);
  MakeTextFrame(Copy.Frame);
  Margin = MakeMargin(Copy.LineStyle.Margin);
  FirstTrack = MakeNumber(kListFirstTrack, Copy.FirstTrack, 1, 99, "FirstTrack", 5);
  LastTrack = MakeNumber(kListLastTrack, Copy.LastTrack, 1, 99, "LastTrack", 5);
}

// Fonts are again absent, since CmLineFont and CmExtraFont write them into the Copy at once.
bool TLabelListDialog::SaveData() {
  Copy.LineStyle.DottedLeader = IsChecked(kStyleDottedLeader, true);
  SaveTextFrame(Copy.Frame);
  double margin = 0;
  Margin->GetValue(&margin, true);
  Copy.LineStyle.Margin = static_cast<std::int32_t>(RoundToClosestInteger(margin * 100));
  Copy.ExtraStyle.SourceText = GetText(kListExtraText, true);
  // As in the text box, the shown text is reset to the source until the variables are refreshed.
  Copy.ExtraStyle.ShownText = Copy.ExtraStyle.SourceText;
  // The range is taken as entered: drawing copes with a first track past
  // the last.
  Copy.FirstTrack = ValueOf(FirstTrack);
  Copy.LastTrack = ValueOf(LastTrack);
  return true;
}

void TLabelListDialog::AssignToObject() {
  Object = Copy;
}

void TLabelListDialog::CmLineFont() {
  ChooseFont(Copy.LineStyle);
}

void TLabelListDialog::CmExtraFont() {
  ChooseFont(Copy.ExtraStyle);
}

void TLabelListDialog::CmVariable() {
  TString<char> text;
  // The extra line repeats for every track: a track code stays open.
  if (ChooseTextVariable(this, text, View.GetLabel().Variables, false, false)) {
    SmartReplaceTextInEditControl(kListExtraText, text.c_str(), false);
  }
}

// --- Image files -------------------------------------------------------------

TFileName AskImageFileName(TFileName const& current) {
  TFileSelector selector;
  selector.m_kind = TFileSelector::kOpenDialog;
  TDocManager* const manager = DocManager();
  TWindow* const main = manager != nullptr ? manager->GetMainWindow() : nullptr;
  // The dialog belongs to the main window when there is one; without a document manager or main
  // window it has no owner.
  selector.m_owner = main != nullptr ? main->GetHandle() : nullptr;
  // The custom template lives in the language module, so module and template id are set together
  // or not at all.
  if (TModule* const language = GetLocalizedRsc()) {
    selector.m_templateModule = language->GetHandle();
    selector.m_templateId = kLabelImageOpenTemplate;
  }
  for (int text = kTextImageFilterFirst; text <= kTextImageFilterLast; ++text) {
    selector.m_filters.AddSmart(ProgramText(text));
  }
  selector.m_filters.CreateItem_AllTypes(
      TString<unsigned short>(ProgramText(kTextImageFilterAll)).c_str());
  selector.m_filters.Sort();
  selector.m_initialFolder = TFileName(LabelImageFolder());
  selector.m_fileName = current;
  // A negative index means that no filter is remembered, and the one named "all" is looked up
  // instead. The lookup has to follow Sort, because sorting can move the entries and an index
  // counts in the final order.
  int const remembered = LabelImageFilterIndex();
  selector.m_filterIndex =
      remembered >= 0 ? remembered : selector.m_filters.FindFilterIndexFromIntName("all");
  selector.m_fileMustExist = true;
  // Cancelling, or a selection without a file, gives an empty name, which both callers test with
  // IsEmpty. Folder and filter are not updated in that case.
  if (!selector.Select() || selector.m_selectedFiles.GetFirst() == nullptr) {
    return TFileName();
  }
  TFileName const chosen = *selector.m_selectedFiles.GetFirst();
  TFileName folder = chosen.GetPath();
  folder.RemovePathSeparator(4);
  // The function returns a reference, so this assignment stores the folder that the next call
  // starts in. The filter index below is kept the same way.
  LabelImageFolder() = folder.GetName();
  LabelImageFilterIndex() = selector.m_selectedFilterIndex;
  return chosen;
}

// --- The view's runners ------------------------------------------------------

namespace {

// The main window is preferred as parent; the fallback, here the view, is used when there is no
// document manager or main window.
TWindow* DialogParent(TWindow* fallback) {
  TDocManager* const manager = DocManager();
  TWindow* const main = manager != nullptr ? manager->GetMainWindow() : nullptr;
  return main != nullptr ? main : fallback;
}

// These overloads give RunStyleDialog one call for all four kinds: text box and list are copied
// with operator=, circle and line with Assign.
void AssignObject(TLabelBoxText& target, TLabelBoxText const& source) {
  target = source;
}
void AssignObject(TLabelList& target, TLabelList const& source) {
  target = source;
}
void AssignObject(TLabelCircle& target, TLabelCircle const& source) {
  target.Assign(source);
}
void AssignObject(TLabelLine& target, TLabelLine const& source) {
  target.Assign(source);
}

// The backup is what Cancel puts back, undoing every Apply.
template <class TDialogClass, class TObjectClass>
bool RunStyleDialog(TLabelView& view, TObjectClass& object) {
  // The backup has to be taken before the dialog exists, since Apply writes to the object while
  // the dialog is open. It keeps the ids, so restoring does not give the object new ones.
  TObjectClass const backup(object, true);
  bool ok = false;
  {
    // GetCopy refers to a member of the dialog, so the assignment has to happen inside this block.
    // The block then destroys the dialog before the view is refreshed.
    TDialogClass dialog(DialogParent(&view), view, object);
    ok = dialog.Execute() == IDOK;
    AssignObject(object, ok ? dialog.GetCopy() : backup);
  }
  // Undoes the hiding that Apply switched on. The refresh is needed after Cancel too, because an
  // earlier Apply may have left the view showing values that have just been taken back.
  view.HideSelection = false;
  view.RefreshVariables();
  return ok;
}

} // namespace

bool TLabelView::EditBoxText(TLabelBoxText& object) {
  return RunStyleDialog<TLabelBoxTextDialog>(*this, object);
}

bool TLabelView::EditCircle(TLabelCircle& object) {
  return RunStyleDialog<TLabelCircleDialog>(*this, object);
}

bool TLabelView::EditLine(TLabelLine& object) {
  return RunStyleDialog<TLabelLineDialog>(*this, object);
}

bool TLabelView::EditList(TLabelList& object) {
  return RunStyleDialog<TLabelListDialog>(*this, object);
}

// The class id decides the cast, so an id and its type must match here. EditImage receives the
// plain object because it checks the type itself; a class without a dialog gives false.
bool TLabelView::RunObjectDialog(TLabelObject& object) {
  switch (object.GetClassIdValue()) {
  case kLabelBoxTextClass:
    return EditBoxText(static_cast<TLabelBoxText&>(object));
  case kLabelImageClass:
    return EditImage(object);
  case kLabelCircleClass:
    return EditCircle(static_cast<TLabelCircle&>(object));
  case kLabelLineClass:
    return EditLine(static_cast<TLabelLine&>(object));
  case kLabelListClass:
    return EditList(static_cast<TLabelList&>(object));
  default:
    return false;
  }
}

namespace {

// The pixel size of a picture file read through the image library's
// reader; false, with a warning, when it cannot be read.
bool ReadPictureSize(TFileName const& name, int& width, int& height) {
  std::unique_ptr<TDib> const picture = ReadLabelPicture(name);
  if (!picture) {
    return false;
  }
  width = picture->Width();
  // A bitmap stored from the top row down has a negative height in Windows, so the sign is
  // dropped. When reading fails, width and height keep the values of the caller.
  height = std::abs(picture->Height());
  return true;
}

} // namespace

// Nothing is changed until the file exists and its size has been read, so false means that the
// object is as it was. The width is tested because the new height follows from the proportions.
bool TLabelView::EditImage(TLabelObject& object) {
  auto* const image = dynamic_cast<TLabelImage*>(&object);
  if (image == nullptr) {
    return false;
  }
  TRect const rect = object.Rect;
  TFileName const name = AskImageFileName(image->Picture.GetFileName());
  if (name.IsEmpty() || !TFile::Exist(name, TFile::T_File)) {
    return false;
  }
  int width = 0;
  int height = 0;
  if (!ReadPictureSize(name, width, height) || width <= 0) {
    return false;
  }
  // Left, top and right stay as they are; the bottom edge alone moves to fit the proportions of
  // the new picture.
  object.Rect.bottom = ImageBottomForPicture(rect, width, height);
  // The reference reads the picture again, bounded, when it is drawn.
  image->Picture.SetFileName(name, false);
  return true;
}

void TLabelView::EditFramePicture() {
  TLabelFrame* const frame = CurrentUnit().GetFrame();
  if (frame == nullptr) {
    return;
  }
  TFileName const name = AskImageFileName(frame->Picture.GetFileName());
  if (name.IsEmpty()) {
    return;
  }
  bool tiled = false;
  int width = 0;
  int height = 0;
  // Tiling is offered just for a picture whose size is known and which fits into the frame. If it
  // cannot be measured, or there is no pane to convert with, the file is still taken, untiled.
  if (ReadPictureSize(name, width, height) && GetPane() != nullptr) {
    TSize size(width, height);
    // MM_HIMETRIC counts hundredths of a millimetre: at 96 pixels per inch, 96 pixels become 2540.
    // Its y axis points up, so a converted height may be negative, which is why the comparison
    // uses absolute values.
    GetPane()->ScaleFromPixelsToLogicalUnits(&size, MM_HIMETRIC);
    TRect area = frame->Rect;
    // Normalising works on a copy, so the rectangle of the frame keeps its own orientation.
    area.Normalize();
    if (std::abs(size.cx) <= area.Width() && std::abs(size.cy) <= area.Height()) {
      switch (ChoiceMessage(ProgramText(kTextTilePicture), MB_YESNOCANCEL | MB_ICONQUESTION)) {
      case IDYES:
        tiled = true;
        break;
      // Cancel drops the chosen file altogether, whereas No goes on and sets it untiled.
      case IDCANCEL:
        return;
      default:
        break;
      }
    }
  }
  // The clone has to be taken before SetFileName, because it is the earlier state that
  // SubmitChangeLabelObject receives once the frame has changed.
  TLabelObjectList before(true, nullptr);
  before.Append(frame->Clone(true));
  frame->Picture.SetFileName(name, tiled);
  Redraw(false);
  SubmitChangeLabelObject(CurrentUnit(), before);
}
