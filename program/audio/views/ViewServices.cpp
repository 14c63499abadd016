/*
 * Links the wave documents to their windows and keeps the settings of both kinds of wave view. The
 * document side reaches the views through a table of function pointers, which a global object
 * fills before main. Most of those functions first look up a window of the wave, the active one or
 * its first, and do nothing or return null or 0 when there is none. The settings live in single
 * shared objects that the load functions fill from the configuration and the save functions write
 * back under the same keys.
 */
#include "program/audio/views/ViewServices.h"

#include "foundation/persistence/TConfig.h"
#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/NewWave.h"
#include "program/audio/document/TWave.h"
#include "program/audio/processing/ProcessorRegistry.h"
#include "program/audio/views/DiskInfoWindow.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WaveCompatibility.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/WaveViewGlobalMemento.h"

#include <cstring>

bool StoreZoomMode = false;

namespace {

bool g_doubleViewSettingsLoaded = false;

// Scrolls only when the active window shows this wave; windows in the background keep their place.
void ScrollWaveToPosition(TWave& wave, long long position) {
  DoubleView* const view = GetActiveDoubleView();
  if (view != nullptr && &view->GetWave() == &wave && view->GetMainView() != nullptr)
    view->GetMainView()->MakePositionVisible(position);
}

// The active window comes first, as a wave can have several. The result is null when the wave's
// first view is missing or of another kind.
DoubleView* FindWaveWindow(TWave& wave) {
  DoubleView* const active = GetActiveDoubleView();
  if (active != nullptr && &active->GetWave() == &wave)
    return active;
  return dynamic_cast<DoubleView*>(wave.GetFirstView());
}

void ShowWaveRange(TWave& wave, long long start, long long end) {
  DoubleView* const view = FindWaveWindow(wave);
  if (view != nullptr && view->GetMainView() != nullptr)
    view->GetMainView()->ZoomToRange(start, end, 100);
}

// A placement of another memento type turns into null in the cast, the same as no placement.
TView* CreateViewOfWave(TWave& wave, ViewMemento const* placement, bool hidden) {
  return CreateWaveView(&wave, dynamic_cast<WaveViewGlobalMemento const*>(placement), hidden);
}

long long LeftSampleOfView(TView* view) {
  DoubleView const* const window = dynamic_cast<DoubleView*>(view);
  return window != nullptr ? window->GetLeftSample() : 0;
}

WaveView* MainViewOfFirstWindow(TWave& wave) {
  DoubleView* const window = dynamic_cast<DoubleView*>(wave.GetFirstView());
  return window != nullptr ? window->GetMainView() : nullptr;
}

// The sign picks the direction and the count is passed on as positive: -3 moves the cursor left by
// 3. Zero does nothing.
void MoveCursorByPixels(TWave& wave, int pixels) {
  WaveView* const view = MainViewOfFirstWindow(wave);
  if (view == nullptr)
    return;
  if (pixels < 0)
    wave.MoveCursorLeft(*view, -pixels);
  else if (pixels > 0)
    wave.MoveCursorRight(*view, pixels);
}

void ScrollWaveToShow(TWave& wave, long long position, int alignment) {
  WaveView* const view = MainViewOfFirstWindow(wave);
  // The two sides number the alignment differently: negative becomes 0, zero becomes -1 and
  // positive becomes 1.
  if (view != nullptr)
    view->ScrollToShow(position, alignment < 0 ? 0 : alignment == 0 ? -1 : 1);
}

ViewMemento* UnpackViewMementoOfWave(TPackedMemento const* packed) {
  return UnpackWaveViewMemento(packed);
}

// Returns a memento only when the window's layout is not the wanted one. It is made with new and
// passes to the caller; null means no window or nothing to change.
ViewMemento* MementoIfLayoutDiffers(TView* view, bool stereo) {
  auto* const window = dynamic_cast<DoubleView*>(view);
  if (window == nullptr || window->GetMainView() == nullptr ||
      window->GetMainView()->IsStereo() == stereo)
    return nullptr;
  return new WaveViewGlobalMemento(*window);
}

// Installed before main, as the views are part of every program that links
// the audio layer.
struct THookInstaller {
  // This runs during static initialization, where the order between source files is not fixed, so
  // the installation must not rely on plain globals of other files.
  THookInstaller() { InstallWaveViewHooks(); }
} const g_hookInstaller;

} // namespace

void InstallWaveViewHooks() {
  TWaveViewHooks& hooks = WaveViewHooks();
  hooks.ScrollToPosition = &ScrollWaveToPosition;
  hooks.ShowRange = &ShowWaveRange;
  hooks.CreateView = &CreateViewOfWave;
  hooks.LeftSample = &LeftSampleOfView;
  // This entry moves the cursor by a number of pixels, despite its name.
  hooks.ScrollByPixels = &MoveCursorByPixels;
  hooks.ScrollToShow = &ScrollWaveToShow;
  hooks.UnpackViewMemento = &UnpackViewMementoOfWave;
  InstallFadeDialogHooks();
  hooks.ActiveWave = &GetActiveWaveDocument;
  hooks.MementoIfLayoutDiffers = &MementoIfLayoutDiffers;
}

// Tells stored settings from mere defaults: the flag is set only at the end of
// LoadDoubleViewSettings.
bool DoubleViewSettingsLoaded() {
  return g_doubleViewSettingsLoaded;
}

TDoubleViewSettings& DoubleViewSettings() {
  static TDoubleViewSettings settings;
  return settings;
}

TWaveViewSettings& WaveViewSettings() {
  static TWaveViewSettings settings;
  return settings;
}

void LoadDoubleViewSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("WaveDoubleView");
  TDoubleViewSettings& s = DoubleViewSettings();
  s.OpenOverView = config.GetValue(true, "OpenOverView");
  s.OpenOverView2 = config.GetValue(false, "OpenOverView2");
  s.AutoZoom = config.GetValue(true, "AutoZoom");
  s.OpenSec = config.GetValue(10, "OpenSec");
  // Zero and negative values are raised to 1.
  if (s.OpenSec < 1) {
    s.OpenSec = 1;
  }
  g_doubleViewSettingsLoaded = true;
}

void SaveDoubleViewSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("WaveDoubleView");
  TDoubleViewSettings const& s = DoubleViewSettings();
  config.SetValue(s.OpenOverView, "OpenOverView");
  config.SetValue(s.OpenOverView2, "OpenOverView2");
  config.SetValue(s.AutoZoom, "AutoZoom");
  config.SetValue(s.OpenSec, "OpenSec");
}

void LoadWaveViewSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("WaveView");
  TWaveViewSettings& s = WaveViewSettings();
  int const wpsm = config.GetValue(2, "wpsm");
  // Only 0 and 1 are accepted. The read default of 2 is outside that range, so a missing key ends
  // as 1 as well.
  s.Wpsm = wpsm == 0 || wpsm == 1 ? wpsm : 1;
  // Scrubbing divides by the sensitivity: a value that is not positive
  // takes the default.
  int const sensitivity = config.GetValue(2, "MouseZoomSens");
  s.MouseZoomSens = sensitivity > 0 ? sensitivity : 2;
}

void SaveWaveViewSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("WaveView");
  TWaveViewSettings const& s = WaveViewSettings();
  config.SetValue(s.Wpsm, "wpsm");
  config.SetValue(s.MouseZoomSens, "MouseZoomSens");
}

// Gives null when the handle belongs to no window object or to one that is not a WaveMDIChild.
DoubleView* FindDoubleView(HWND mdiChild) {
  auto* const child = dynamic_cast<WaveMDIChild*>(GetWindowPtr(mdiChild));
  return child != nullptr ? child->GetDoubleView() : nullptr;
}

WaveView* GetActiveWaveView() {
  DoubleView* const view = GetActiveDoubleView();
  return view != nullptr ? view->GetMainView() : nullptr;
}

// Makes an empty wave and opens it at the given rectangle. The memento exists only to carry that
// rectangle into CreateWaveView.
DoubleView* NewWaveWindow(TRect const& rect) {
  TWave* const wave = NewEmptyWave(GetNewWaveSamplePattern());
  WaveViewGlobalMemento memento;
  memento.SetNormalRect(rect);
  DoubleView* const view = CreateWaveView(wave, &memento, false);
  // No window has taken the wave, so it must be deleted here or it would leak.
  if (view == nullptr)
    wave->Delete();
  return view;
}

void OpenDiskInfoWindow() {
  OpenDiskInfoWindow(nullptr, true);
}

// Finds the window by its exact caption, including case, so a caption changed elsewhere must be
// changed here too. A null or unknown caption returns false and opens nothing.
bool RestoreToolWindowByCaption(char const* caption, WINDOWPLACEMENT const* placement,
                                bool activate) {
  if (caption == nullptr)
    return false;
  if (std::strcmp(caption, "Disk Space") == 0)
    return OpenDiskInfoWindow(placement, activate) != nullptr;
  struct TProcessorCaption {
    char const* Caption;
    int Id;
  };
  static TProcessorCaption const processors[] = {
      {"Normalize Processor", 1}, {"Gain Processor", 14},     {"Fade Processor", 15},
      {"XFade Processor", 16},    {"Dynamics Processor", 13}, {"EQ Processor", 6}};
  for (TProcessorCaption const& processor : processors)
    if (std::strcmp(caption, processor.Caption) == 0) {
      // RunProcessor takes the derived placement type, so the plain structure is copied into its
      // base part. The object is declared outside the condition because its address must stay
      // valid during the call; without a placement, null is passed instead.
      TWindowPlacement position;
      if (placement != nullptr)
        static_cast<WINDOWPLACEMENT&>(position) = *placement;
      return RunProcessor(processor.Id, nullptr, false, activate,
                          placement != nullptr ? &position : nullptr, nullptr);
    }
  return false;
}
