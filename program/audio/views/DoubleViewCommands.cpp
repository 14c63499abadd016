// The wave window's command table: its search, the ids handled in code and
// the cursor, selection, zoom, display and processor commands.
#include "framework/window/TCommandEnabler.h"
#include "program/audio/processing/FadeProcessors.h"
#include "program/audio/processing/ProcessorRegistry.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/SaveStyleDialog.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WaveMouseTool.h"
#include "program/audio/views/WaveStylePresets.h"
#include "program/audio/views/WaveView.h"

namespace {

enum : unsigned {
  kCmFirstZoomMemory = 110,
  kCmLastZoomMemory = 117,
  kCmToolNudgeLeft = 206,
  kCmToolNudgeRight = 207,
  kCmToolSelect = 208,
  kCmToolPlay = 210,
  kCmToolZoom = 213,
  kCmFirstStylePreset = 278,
  kCmLastStylePreset = 283,
  kFirstLentId = 5000,
  kLastLentId = 5999,
  kCmNormalize = 204,
  kCmEqualiser = 457,
  kCmCrossfade = 484,
  kCmGain = 607,
  // Tool-bar images of a zoom memory: empty, then holding a zoom.
  kEmptyMemoryImage = 72,
  kUsedMemoryImage = 80,
};

// A message of the document's own, asking every view for its title anew.
constexpr UINT kMsgRefreshTitles = 0x8BCE;

bool HasSelection(TAudioObject const& object) {
  return object.SelectionEnd >= object.SelectionStart;
}

} // namespace

bool DoubleView::Find(TEventInfo& info, TEqualOperator equal) {
  info.Object = reinterpret_cast<GENERIC*>(this);
  return SearchEntries(__entries, info, equal) || SearchEntries(EditEntries, info, equal) ||
         SearchEntries(FileEntries, info, equal) || TLayoutWindow::Find(info, equal);
}

TResponseTableEntry<DoubleView> const DoubleView::__entries[] = {
    EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT),
    EV_MESSAGE(kMsgRefreshTitles, EvRefreshTitles, I32_WPARAM_LPARAM),
    EV_COMMAND_ENABLE(160, CeAlways), EV_COMMAND_RANGE(161, 162, CmPlayScroll),
    EV_COMMAND_ENABLE_RANGE(161, 162, CePlayScroll), EV_COMMAND(183, CmStretchWindow),
    EV_COMMAND_AND_ID(kCmNormalize, CmProcessor),
    EV_COMMAND_RANGE(kCmFirstStylePreset, kCmLastStylePreset, CmStylePreset),
    EV_COMMAND(284, CmSaveStyle), EV_COMMAND_RANGE(320, 325, CmMoveCursor),
    EV_COMMAND_ENABLE(326, CeAlways), EV_COMMAND_RANGE(327, 328, CmMoveCursor),
    EV_COMMAND_RANGE(329, 330, CmCursorToSelection), EV_COMMAND_ENABLE_RANGE(329, 330, CeSelection),
    EV_COMMAND(331, CmMoveCursorDialog), EV_COMMAND(332, CmCycleChannels),
    EV_COMMAND_RANGE(340, 345, CmExtendSelection), EV_COMMAND(346, CmSelectToStart),
    EV_COMMAND_ENABLE(346, CeSelectToStart), EV_COMMAND(347, CmSelectToEnd),
    EV_COMMAND_ENABLE(347, CeSelectToEnd), EV_COMMAND_ENABLE(348, CeNotEmpty),
    EV_COMMAND(349, CmSelectAll), EV_COMMAND_ENABLE(349, CeNotEmpty),
    EV_COMMAND(352, CmLevelMarkToPeak), EV_COMMAND_ENABLE(352, CeSelection),
    EV_COMMAND(353, CmToggleSelection), EV_COMMAND_ENABLE(353, CeToggleSelection),
    EV_COMMAND_RANGE(361, 365, CmCenter), EV_COMMAND_ENABLE_RANGE(363, 364, CeSelection),
    EV_COMMAND_ENABLE(365, CeAlways), EV_COMMAND_RANGE(366, 367, CmPageScroll),
    EV_COMMAND_AND_ID(kCmEqualiser, CmProcessor), EV_COMMAND(kCmZoomToSelection, CmZoomToSelection),
    EV_COMMAND_ENABLE(kCmZoomToSelection, CeSelection), EV_COMMAND(482, CmFade),
    EV_COMMAND_AND_ID(kCmCrossfade, CmProcessor), EV_COMMAND_RANGE(573, 574, CmZoomSlider),
    EV_COMMAND(575, CmZoomWhole), EV_COMMAND_RANGE(576, 577, CmZoomSlider),
    EV_COMMAND_AND_ID(578, CmFitLevel), EV_COMMAND_RANGE(579, 580, CmZoomSlider),
    EV_COMMAND(581, CmZoomOverviewWhole), EV_COMMAND_RANGE(582, 583, CmZoomSlider),
    EV_COMMAND_AND_ID(584, CmFitLevel), EV_COMMAND_AND_ID(kCmGain, CmProcessor),
    EV_COMMAND(628, CmStoreSnapshot), EV_COMMAND(629, CmRecallSnapshot),
    EV_COMMAND(630, CmToggleOverview), EV_COMMAND(885, CmSnapCursor),
    EV_COMMAND_ENABLE(885, CeSnapCursor), EV_COMMAND(981, CmZoomDialog),
    EV_COMMAND(982, CmViewMenu), EV_COMMAND(985, CmPreviousZoom),
    EV_COMMAND_ENABLE(985, CePreviousZoom), EV_COMMAND(987, CmZoomOneToOne),
    EV_COMMAND(988, CmZoomFinest), EV_COMMAND_RANGE(1003, 1004, CmExtendToEdge),
    EV_COMMAND_ENABLE_RANGE(1003, 1004, CeExtendToEdge), EV_COMMAND(1007, CmEdgeToCursor),
    EV_COMMAND_ENABLE(1007, CeSelection), EV_COMMAND_RANGE(1010, 1012, CmSelectChannels),
    EV_COMMAND_ENABLE_RANGE(1010, 1012, CeSelectChannels), EV_COMMAND(1482, CmKeyOnly),
    EV_COMMAND(1970, CmQuickFade), EV_COMMAND_ENABLE(1970, CeSelection), END_RESPONSE_TABLE;

LRESULT DoubleView::EvCommand(UINT id, HWND control, UINT code) {
  if (id >= kCmFirstZoomMemory && id <= kCmLastZoomMemory) {
    int const slot = static_cast<int>(id - kCmFirstZoomMemory);
    if (StoreZoomMode) {
      StoreZoomMemory(slot);
      StoreZoomMode = false;
    } else {
      RecallZoomMemory(slot);
    }
    return 0;
  }
  switch (id) {
  case kCmToolNudgeLeft:
    WaveMouseTool() = kWaveToolNudgeLeft;
    return 0;
  case kCmToolNudgeRight:
    WaveMouseTool() = kWaveToolNudgeRight;
    return 0;
  case kCmToolSelect:
    WaveMouseTool() = kWaveToolSelect;
    return 0;
  case kCmToolPlay:
    WaveMouseTool() = kWaveToolPlay;
    return 0;
  case kCmToolZoom:
    WaveMouseTool() = kWaveToolZoom;
    return 0;
  default:
    return TLayoutWindow::EvCommand(id, control, code);
  }
}

void DoubleView::EvCommandEnable(TCommandEnabler& enabler) {
  unsigned const id = enabler.GetId();
  // Items of other windows that must stay usable whenever a wave window has
  // the focus.
  if (id >= kFirstLentId && id <= kLastLentId) {
    enabler.Enable(true);
    return;
  }
  if (id >= kCmFirstZoomMemory && id <= kCmLastZoomMemory) {
    if (GetActiveWaveDocument() == nullptr) {
      enabler.Enable(false);
      return;
    }
    TWaveBookmarks const* const memories = Document.FindBookmarks();
    bool const used =
        memories != nullptr && (*memories)[std::size_t(id - kCmFirstZoomMemory)].IsUsed();
    enabler.SetImage(int(id - kCmFirstZoomMemory) + (used ? kUsedMemoryImage : kEmptyMemoryImage));
    enabler.Enable(used || StoreZoomMode);
    return;
  }
  // The preset names only: the items stay enabled by their handler.
  if (id >= kCmFirstStylePreset && id <= kCmLastStylePreset) {
    enabler.SetText(GetWaveStylePresetMenuText(int(id - kCmFirstStylePreset)).c_str());
    return;
  }
  switch (id) {
  case kCmToolNudgeLeft:
  case kCmToolNudgeRight:
    enabler.Enable(HasSelection(Document));
    return;
  case kCmToolSelect:
    enabler.Enable(true);
    return;
  case kCmToolPlay:
    enabler.Enable(Document.GetLength() > 0);
    return;
  case kCmToolZoom:
    enabler.Enable(MainView != nullptr &&
                   MainView->TimeZoom.Code !=
                       MainView->TimeZoom.UsableStep(MainView->TimeZoom.LastIndex));
    return;
  default:
    TLayoutWindow::EvCommandEnable(enabler);
  }
}

// --- Display, presets and processors ------------------------------------------------

void DoubleView::CmPlayScroll(WPARAM id) {
  int& mode = WaveViewSettings().Wpsm;
  if (id == 161)
    mode = mode == 0 ? 1 : 0;
  else
    mode = mode == 1 ? 0 : 1;
}

void DoubleView::CePlayScroll(TCommandEnabler& enabler) {
  enabler.Enable(true);
  enabler.SetRadioCheck(WaveViewSettings().Wpsm == (enabler.GetId() == 161 ? 0 : 1));
}

void DoubleView::CmStylePreset(WPARAM id) {
  ApplyWaveStylePreset(*this, int(id - kCmFirstStylePreset));
}

void DoubleView::CmSaveStyle() {
  RunSaveStyleDialog(*this);
}

void DoubleView::CmProcessor(WPARAM id) {
  std::int32_t const processor = id == kCmNormalize   ? kNormalizeProcessor
                                 : id == kCmEqualiser ? kEqProcessor
                                 : id == kCmCrossfade ? kXFadeProcessor
                                                      : kGainProcessor;
  RunProcessor(processor, nullptr, false, true, nullptr, nullptr);
}

void DoubleView::CmFade() {
  if (auto* const block = static_cast<FadeOpcodes*>(GetProcessorSettings(kFadeProcessor)))
    FadeCommand(Document, *block);
}

void DoubleView::CmQuickFade() {
  QuickFadeCommand(Document);
}

void DoubleView::CmKeyOnly() {
  // The wave child takes this key even from its controls; it does nothing.
}

LRESULT DoubleView::EvRefreshTitles(WPARAM, LPARAM) {
  Document.UpdateViewTitles();
  return 0;
}
