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
#include "program/shell/CommandIds.h"

namespace {

enum : unsigned {
  kFirstLentId = 5000,
  kLastLentId = 5999,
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
    EV_COMMAND_ENABLE(kCmFollowPlaybackMenu, CeAlways),
    EV_COMMAND_RANGE(kCmDoNotFollowPlayback, kCmFollowPlayback, CmPlayScroll),
    EV_COMMAND_ENABLE_RANGE(kCmDoNotFollowPlayback, kCmFollowPlayback, CePlayScroll),
    EV_COMMAND(kCmStretchWindow, CmStretchWindow), EV_COMMAND_AND_ID(kCmNormalize, CmProcessor),
    EV_COMMAND_RANGE(kCmFirstStylePreset, kCmLastStylePreset, CmStylePreset),
    EV_COMMAND(kCmSaveStyle, CmSaveStyle),
    EV_COMMAND_RANGE(kCmPixelLeft, kCmPageRight, CmMoveCursor),
    EV_COMMAND_ENABLE(kCmCursorMenu, CeAlways),
    EV_COMMAND_RANGE(kCmToStart, kCmToEnd, CmMoveCursor),
    EV_COMMAND_RANGE(kCmToSelectionStart, kCmAfterSelectionEnd, CmCursorToSelection),
    EV_COMMAND_ENABLE_RANGE(kCmToSelectionStart, kCmAfterSelectionEnd, CeSelection),
    EV_COMMAND(kCmMoveCursorTo, CmMoveCursorDialog), EV_COMMAND(kCmCycleChannels, CmCycleChannels),
    EV_COMMAND_RANGE(kCmExtendPixelLeft, kCmExtendPageRight, CmExtendSelection),
    EV_COMMAND(kCmSelectToStart, CmSelectToStart),
    EV_COMMAND_ENABLE(kCmSelectToStart, CeSelectToStart), EV_COMMAND(kCmSelectToEnd, CmSelectToEnd),
    EV_COMMAND_ENABLE(kCmSelectToEnd, CeSelectToEnd), EV_COMMAND_ENABLE(kCmSelectMenu, CeNotEmpty),
    EV_COMMAND(kCmSelectAll, CmSelectAll), EV_COMMAND_ENABLE(kCmSelectAll, CeNotEmpty),
    EV_COMMAND(kCmLevelMarkAtPeak, CmLevelMarkToPeak),
    EV_COMMAND_ENABLE(kCmLevelMarkAtPeak, CeSelection),
    EV_COMMAND(kCmToggleSelection, CmToggleSelection),
    EV_COMMAND_ENABLE(kCmToggleSelection, CeToggleSelection),
    EV_COMMAND_RANGE(kCmCenterStart, kCmCenterPosition, CmCenter),
    EV_COMMAND_ENABLE_RANGE(kCmCenterSelectionStart, kCmCenterSelectionEnd, CeSelection),
    EV_COMMAND_ENABLE(kCmCenterPosition, CeAlways),
    EV_COMMAND_RANGE(kCmScrollPageLeft, kCmScrollPageRight, CmPageScroll),
    EV_COMMAND_AND_ID(kCmEqualiser, CmProcessor), EV_COMMAND(kCmZoomToSelection, CmZoomToSelection),
    EV_COMMAND_ENABLE(kCmZoomToSelection, CeSelection), EV_COMMAND(kCmFade, CmFade),
    EV_COMMAND_AND_ID(kCmCrossfade, CmProcessor),
    EV_COMMAND_RANGE(kCmTimeSliderStart, kCmTimeSliderEnd, CmZoomSlider),
    EV_COMMAND(kCmZoomWhole, CmZoomWhole),
    EV_COMMAND_RANGE(kCmLevelSliderStart, kCmLevelSliderEnd, CmZoomSlider),
    EV_COMMAND_AND_ID(kCmFitLevel, CmFitLevel),
    EV_COMMAND_RANGE(kCmOverviewTimeSliderStart, kCmOverviewTimeSliderEnd, CmZoomSlider),
    EV_COMMAND(kCmOverviewZoomWhole, CmZoomOverviewWhole),
    EV_COMMAND_RANGE(kCmOverviewLevelSliderStart, kCmOverviewLevelSliderEnd, CmZoomSlider),
    EV_COMMAND_AND_ID(kCmFitOverviewLevel, CmFitLevel), EV_COMMAND_AND_ID(kCmGain, CmProcessor),
    EV_COMMAND(kCmStoreSnapshot, CmStoreSnapshot), EV_COMMAND(kCmRecallSnapshot, CmRecallSnapshot),
    EV_COMMAND(kCmToggleOverview, CmToggleOverview), EV_COMMAND(kCmSnapCursor, CmSnapCursor),
    EV_COMMAND_ENABLE(kCmSnapCursor, CeSnapCursor), EV_COMMAND(kCmZoomDialog, CmZoomDialog),
    EV_COMMAND(kCmViewMenuKey, CmViewMenu), EV_COMMAND(kCmPreviousZoom, CmPreviousZoom),
    EV_COMMAND_ENABLE(kCmPreviousZoom, CePreviousZoom), EV_COMMAND(kCmZoomOneToOne, CmZoomOneToOne),
    EV_COMMAND(kCmZoomFinest, CmZoomFinest),
    EV_COMMAND_RANGE(kCmExtendToStart, kCmExtendToEnd, CmExtendToEdge),
    EV_COMMAND_ENABLE_RANGE(kCmExtendToStart, kCmExtendToEnd, CeExtendToEdge),
    EV_COMMAND(kCmEdgeToCursor, CmEdgeToCursor), EV_COMMAND_ENABLE(kCmEdgeToCursor, CeSelection),
    EV_COMMAND_RANGE(kCmSelectBoth, kCmSelectRight, CmSelectChannels),
    EV_COMMAND_ENABLE_RANGE(kCmSelectBoth, kCmSelectRight, CeSelectChannels),
    EV_COMMAND(kCmKeyOnly, CmKeyOnly), EV_COMMAND(kCmQuickFade, CmQuickFade),
    EV_COMMAND_ENABLE(kCmQuickFade, CeSelection), END_RESPONSE_TABLE;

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
  if (id == kCmDoNotFollowPlayback)
    mode = mode == 0 ? 1 : 0;
  else
    mode = mode == 1 ? 0 : 1;
}

void DoubleView::CePlayScroll(TCommandEnabler& enabler) {
  enabler.Enable(true);
  enabler.SetRadioCheck(WaveViewSettings().Wpsm ==
                        (enabler.GetId() == kCmDoNotFollowPlayback ? 0 : 1));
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
