/*
 * Lets the user choose and name a style slot, then stores the view's display block there. The
 * controls are read into Chosen and Names before the base class closes the dialog, so
 * RunSaveStyleDialog can take them from the object after Execute returns. Names and block are set
 * in memory first and only then written to the style file.
 */
#include "program/audio/views/SaveStyleDialog.h"

#include "foundation/errors/TException.h"
#include "foundation/system/TSystem.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/docview/TDocManager.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WaveStylePresets.h"
#include "program/audio/views/WaveStyleSettings.h"
#include "program/audio/views/WaveViewGlobalMemento.h"
#include "program/shell/FailureReports.h"

namespace {

constexpr int kOkGlyph = 22100;
constexpr int kCancelGlyph = 22101;
constexpr int kHelpGlyph = 22102;

// Where the dialog stood when it last closed, while the program runs; 0 and
// 0 centre it.
int g_lastX = 0;
int g_lastY = 0;

} // namespace

SaveStyleDialog::SaveStyleDialog(TWindow* parent)
    : Dialog(parent, kResourceId, ::GetLocalizedRsc()) {
  CreateBitmapButton(IDOK, kOkGlyph);
  CreateBitmapButton(IDCANCEL, kCancelGlyph);
  CreateBitmapButton(kHelp, kHelpGlyph);
  CreateRadioGroup(kFirstSlot, kWaveStyleSlots, 0, 0, 1, 2, 3, 4, 5);
  // Slot 0 gets no edit, so its name cannot be changed here. The edit ids start at slot 1: slot 3
  // uses kFirstName + 2, which is 202.
  for (int slot = 1; slot < kWaveStyleSlots; ++slot) {
    Names[slot] = GetWaveStylePresetName(slot);
    CreateEditControl(kFirstName + slot - 1, Names[slot], kPresetNameLength);
  }
  Names[0] = GetWaveStylePresetName(0);
  Attr.X = g_lastX;
  Attr.Y = g_lastY;
}

bool SaveStyleDialog::SaveData() {
  Chosen = QueryRadioGroup(kFirstSlot);
  for (int slot = 1; slot < kWaveStyleSlots; ++slot)
    Names[slot] = GetText(kFirstName + slot - 1, true);
  return true;
}

// Reads the place from the live window, so it must run before the base class closes it; cancelling
// keeps the place too.
void SaveStyleDialog::KeepPlacement() {
  if (GetHandle()) {
    GetHWndState();
    g_lastX = Attr.X;
    g_lastY = Attr.Y;
  }
}

// The base dialog closes on OK without asking SaveData: the choices are
// read here, while the controls exist.
void SaveStyleDialog::CmOk() {
  KeepPlacement();
  if (SaveData())
    Dialog::CmOk();
}

void SaveStyleDialog::CmCancel() {
  KeepPlacement();
  Dialog::CmCancel();
}

void RunSaveStyleDialog(DoubleView& view) {
  SaveStyleDialog dialog(&view);
  if (dialog.Execute() != IDOK)
    return;
  for (int slot = 1; slot < kWaveStyleSlots; ++slot)
    SetWaveStylePresetName(slot, dialog.GetName(slot));
  StoreDisplayBlockInSlot(view.GetMemento().Display, dialog.GetChosenSlot());
  try {
    SaveWaveStylePresets(GetWaveStyleFileName(TSystem::GetNumColors()));
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kNow);
  }
}
