// The window of an audio document: a WaveMDIChild on the MDI desktop around
// a DoubleView, which is at once the document's view and the layout window
// of the main wave view and the optional overview above it. The double view
// routes the document's view messages (0 and 1000-1009) to the panes of both
// views, owns the window's command table and keeps the placement memento
// that travels with the window.
#ifndef PROGRAM_AUDIO_VIEWS_DOUBLEVIEW_H
#define PROGRAM_AUDIO_VIEWS_DOUBLEVIEW_H

#include "framework/shell/MDIChild.h"
#include "framework/window/TLayoutWindow.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/TAudioObject.h"
#include "program/shell/CommandIds.h"

#include <cstddef>
#include <cstdint>

class TAudioFile;
class WavePane;
class WaveView;
class WaveViewGlobalMemento;

class DoubleView : public TLayoutWindow, public TAudioObjectView {
public:
  DoubleView(TWindow* parent, TWave& document, WaveViewGlobalMemento const* placement);
  ~DoubleView() override;
  // From a reserve of five blocks, refilled five at a time when empty.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);
  void SetupWindow() override;
  void Layout() override;
  void EvSize(unsigned sizeType, TSize& size);

  bool OnStartRubber() override;
  void OnEndRubber(TRect const& rect) override;
  void SetStatusBar(bool install) override;
  void UpdateStatusBar() override;
  int OnViewMessage(int message, long a, long b) override;
  // The window's memento in its packed form, for the saved layout.
  TPackedMemento* CreatePackedMemento() override;

  std::int64_t GetLeftSample() const;
  void InvalidateTimeScales();
  void ForEachPane(void (*function)(WavePane& pane, void* data), void* data);
  void ForEachTimeScale(void (*function)(TWindow& scale, void* data), void* data);
  void SetOverviewHeight(int height);
  void ArrangeViews(int overviewHeight, bool relayout);
  WaveView* GetOtherView(WaveView* view);
  void RefreshOverviewShadow();
  int GetArrowStep();
  void ShowPlayPosition(long a, long b);
  void AdaptToNewLength();

  bool IsSetupDone() const { return SetupDone; }
  WaveView* GetMainView() const { return MainView; }
  WaveView* GetOverview() const { return OverviewView; }
  TWave& GetWave() const { return Document; }
  WaveViewGlobalMemento& GetMemento() const { return *Memento; }
  bool IsOverviewOpen() const;
  WaveView* CommandingView = nullptr;

  // The ids the command table handles in code: the zoom memories, the mouse
  // tools, the preset texts and the ids other windows lend to this one.
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  void EvCommandEnable(TCommandEnabler& enabler) override;
  // The view message that redraws the time scales: of the ids the views
  // take, the wave's own messages leave this one to the views.
  static constexpr int kWvRedrawTimeScales = 1008;
  // Save, export, format, level and play commands.
  void CmPlaySelection();
  void CeHasSelection(TCommandEnabler& enabler);
  void CeNotClipboard(TCommandEnabler& enabler);
  void CeTwoChannelFiles(TCommandEnabler& enabler);
  void CmSaveChannelFile(WPARAM id);
  void CmSaveCopy();
  void CmSaveCompressed();
  void CmExportWma();
  void CmSaveConverted();
  void CmChangeFormat();
  void CmShowLevels();
  void CmPlayLoop();
  void CmPlayNothing();
  void CmPlayMode(WPARAM id);
  void CePlayMode(TCommandEnabler& enabler);
  void CePlaySubMode(TCommandEnabler& enabler);
  void CePlaySwitch(TCommandEnabler& enabler);
  // The clipboard, edit, undo and new-window commands (DoubleViewEditCommands.cpp).
  // A copy of the selection (or of the whole document) in a new window: at
  // the point of the MDI desktop, or 16 pixels off this window; with convert
  // a stereo range is mixed down to mono (left minus right with difference)
  // and a one-channel range doubled. Null when no window was opened here.
  DoubleView* CopyToNewWindow(TPoint const* point, bool convert, bool whole, bool difference);
  void CmCopy();
  void CmCopyAndJoin();
  void CmCut();
  void CmPaste(WPARAM id);
  void CmPasteSeveralTimes();
  void CmMixClipboard();
  void CmDelete();
  void CmCrop();
  void CmSilence();
  void CmInsertSilence();
  void CmReverse();
  void CmSwapChannels();
  void CmInvertPhase();
  void CmRemoveDcOffset();
  void CmUndo();
  void CmRedo();
  void CmUndoStatistics();
  void CmInsertAudioFile(WPARAM id);
  void CmSaveSelection();
  void CmCopyToNewWindow();
  void CmConvertToNewWindow();
  void CmDifferenceToNewWindow();
  void CmAnotherWindow();
  void CeSelectionExists(TCommandEnabler& enabler);
  void CeCrop(TCommandEnabler& enabler);
  void CeSwapChannels(TCommandEnabler& enabler);
  void CeClipboardPaste(TCommandEnabler& enabler);
  void CeCopy(TCommandEnabler& enabler);
  void CeInsertSilence(TCommandEnabler& enabler);
  void CeUndo(TCommandEnabler& enabler);
  void CeRedo(TCommandEnabler& enabler);
  void CeUndoStatistics(TCommandEnabler& enabler);
  void CeOneChannelOfStereo(TCommandEnabler& enabler);
  void CeBothChannelsOfStereo(TCommandEnabler& enabler);

private:
  WaveView* MakeView(bool overview);
  void CopyFlagToDocument();

  bool SetupDone = false;
  WaveViewGlobalMemento* Memento;
  WaveView* OverviewView = nullptr;
  WaveView* MainView = nullptr;
  TWave& Document;
  std::int32_t KnownLength;
  int OverviewHeightNow = 80;

  // The wave window's command table, kept by subject in three parts that
  // are searched in turn before the layout window's: the cursor, selection,
  // zoom, display and processor commands (the class's own table, in
  // DoubleViewCommands.cpp), the clipboard, edit, undo and new-window
  // commands (DoubleViewEditCommands.cpp), and the save, export, format,
  // level and play commands (DoubleViewFileCommands.cpp).
  static TResponseTableEntry<DoubleView> const EditEntries[];
  static TResponseTableEntry<DoubleView> const FileEntries[];

  // Cursor, selection, zoom, display and processor commands
  // (DoubleViewCommands.cpp and DoubleViewNavigation.cpp).
  WaveView* CommandView() const;
  void CmMoveCursor(WPARAM id);
  void CmCursorToSelection(WPARAM id);
  void CmMoveCursorDialog();
  void CmCycleChannels();
  void CmExtendSelection(WPARAM id);
  void CmSelectToStart();
  void CmSelectToEnd();
  void CmSelectAll();
  void CmLevelMarkToPeak();
  void CmToggleSelection();
  void CmCenter(WPARAM id);
  void CmPageScroll(WPARAM id);
  void CmExtendToEdge(WPARAM id);
  void CmEdgeToCursor();
  void CmSelectChannels(WPARAM id);
  void CmSnapCursor();
  void CmPreviousZoom();
  void CmZoomOneToOne();
  void CmZoomFinest();
  void CmZoomWhole();
  void CmZoomOverviewWhole();
  void CmZoomSlider(WPARAM id);
  void CmFitLevel(WPARAM id);
  void CmZoomDialog();
  void CmViewMenu();
  void CmZoomToSelection();
  void CmToggleOverview();
  void CmStretchWindow();
  void CmStoreSnapshot();
  void CmRecallSnapshot();
  void CmPlayScroll(WPARAM id);
  void CmStylePreset(WPARAM id);
  void CmSaveStyle();
  void CmProcessor(WPARAM id);
  void CmFade();
  void CmQuickFade();
  void CmKeyOnly();
  LRESULT EvRefreshTitles(WPARAM, LPARAM);
  void StoreZoomMemory(int slot);
  void RecallZoomMemory(int slot);
  void CeAlways(TCommandEnabler& enabler);
  void CeSelection(TCommandEnabler& enabler);
  void CeNotEmpty(TCommandEnabler& enabler);
  void CeSelectToStart(TCommandEnabler& enabler);
  void CeSelectToEnd(TCommandEnabler& enabler);
  void CeToggleSelection(TCommandEnabler& enabler);
  void CePlayScroll(TCommandEnabler& enabler);
  void CeSnapCursor(TCommandEnabler& enabler);
  void CePreviousZoom(TCommandEnabler& enabler);
  void CeNotInUse(TCommandEnabler& enabler);
  void CeExtendToEdge(TCommandEnabler& enabler);
  void CeSelectChannels(TCommandEnabler& enabler);

  DECLARE_RESPONSE_TABLE(DoubleView);
};

class WaveMDIChild : public MDIChild {
public:
  WaveMDIChild(DoubleView& view, WaveViewGlobalMemento const* placement);
  ~WaveMDIChild() override;

  char const* GetClassName() override { return "Wave"; }
  HWND GetCommandTarget() override;
  bool CanHandleKeyCommand(unsigned id);
  void EvMDIActivate(HWND activated, HWND deactivated);
  bool EvMouseWheel(unsigned modKeys, int delta, TPoint& point);
  bool OnBeginDrag() override;
  void* OnDragging(TPoint const& point, int keys) override;
  void OnEndDrag(bool dropped, void* result, TPoint const& point, int keys) override;

  DoubleView* GetDoubleView() const { return View; }

private:
  DoubleView* View;
  TWave* Dragged = nullptr;
  bool DropOnDesktop = false;

  DECLARE_RESPONSE_TABLE(WaveMDIChild);
};

// The wave window of a document exactly at the placement's normal
// rectangle (when it has no window placement); null placement: the
// framework's default position.
DoubleView* CreateWaveView(TWave* document, WaveViewGlobalMemento const* placement, bool hidden);
// A copy of the whole document in a new window at the point of the MDI
// desktop (mixed down to mono with toMono), through a window of the
// document; null when none was opened.
DoubleView* CopyToNewWindow(TWave& document, TPoint const& point, bool toMono);
// A new string of the text followed by the string.
TString<char> ConcatText(char const* text, TString<char> const& string);

struct TOpenAudioFileRequest {
  TAudioFile* File = nullptr;
  bool Owner = true;
  bool AsUntitled = false;
  TSamplePattern const* Pattern = nullptr;
  char const* Originator = nullptr;
  bool Hidden = false;
};
bool OpenAudioFileAsWave(TOpenAudioFileRequest const& request);

DoubleView* GetActiveDoubleView();
class TextGadget;
// The status gadgets of the active wave window (0 position ... 5 rate), null
// while none are installed.
TextGadget* GetWaveStatusGadget(int index);
TWave* GetActiveWaveDocument();
// True while CreateWaveView runs (the views then do not refit their zoom).
bool IsCreatingWaveView();
// The mouse-wheel remainder below one notch (120).
int GetWheelRemainder();
void ResetWheelRemainder();

#endif
