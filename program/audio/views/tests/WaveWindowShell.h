// A frame with its MDI desktop on the test's application thread, the
// language libraries loaded, and wave windows opened on test documents: what
// the wave window, ruler and style tests share. The documents outlive their
// windows (the wave template does not live by its views): the shell deletes
// them after the frame.
#ifndef PROGRAM_AUDIO_VIEWS_TESTS_WAVEWINDOWSHELL_H
#define PROGRAM_AUDIO_VIEWS_TESTS_WAVEWINDOWSHELL_H

#include "foundation/errors/TException.h"
#include "foundation/system/TModule.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/docview/TDocManager.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/document/TWave.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/WaveViewGlobalMemento.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace WaveWindowTestSupport {

struct TWaveWindowShell {
  using TMakeClient = MDIClient* (*)();
  // The frame over a desktop of the caller's kind, which the frame owns. The
  // desktop is made once the shell's resource libraries are set: a window
  // takes its accelerators' library from the one set when it is made, and
  // the wave windows from the desktop.
  explicit TWaveWindowShell(char const* caption, TMakeClient makeClient = &PlainClient) {
    PostHandle = TException::GetPostHandle();
    Localized = std::make_unique<TModule>(
        (UvelleTest::ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true, true);
    Common = std::make_unique<TModule>(
        (UvelleTest::ProgramFolder() + "system\\CommonRsc_Kv.dll").c_str(), true, true);
    SetLocalizedRsc(Localized.get(), false);
    SetCommonRsc(Common.get(), false);
    Client = makeClient();
    Frame = new FrameWindow(caption, TResId(0), *Client, true);
    Frame->GetAttr().X = 10;
    Frame->GetAttr().Y = 10;
    Frame->GetAttr().W = 760;
    Frame->GetAttr().H = 560;
    EXPECT_TRUE(Frame->Create());
    ::ShowWindow(Frame->GetHandle(), SW_SHOWNORMAL);
    ::SetForegroundWindow(Frame->GetHandle());
    UvelleTest::PumpFor(30);
  }
  virtual ~TWaveWindowShell() {
    UvelleTest::ReleaseInput();
    Frame->Destroy(0);
    delete Frame;
    UvelleTest::Pump();
    for (TWave* wave : Waves)
      wave->Delete();
    if (TDocManager* const manager = DocManager())
      manager->DeleteCondemned();
    TException::NotifyPostHandle(PostHandle);
    SetLocalizedRsc(nullptr, false);
    SetCommonRsc(nullptr, false);
  }
  TWaveWindowShell(TWaveWindowShell const&) = delete;
  TWaveWindowShell& operator=(TWaveWindowShell const&) = delete;

  static MDIClient* PlainClient() { return new MDIClient; }

  // The wave's window at the rectangle, or from the memento as it is; a
  // second window of a wave opened already shares its document.
  DoubleView* Open(TWave* wave, RECT const& rect) {
    WaveViewGlobalMemento memento;
    memento.SetNormalRect(rect);
    return Open(wave, &memento);
  }
  DoubleView* Open(TWave* wave, WaveViewGlobalMemento const* memento) {
    if (std::find(Waves.begin(), Waves.end(), wave) == Waves.end())
      Waves.push_back(wave);
    DoubleView* const view = CreateWaveView(wave, memento, false);
    UvelleTest::PumpFor(60);
    return view;
  }

  // The wave's window at the rectangle with the whole wave in view: its
  // first pane, or null when no window opened.
  WavePane* OpenWhole(TWave* wave, RECT const& rect) {
    DoubleView* const view = Open(wave, rect);
    if (view == nullptr)
      return nullptr;
    view->GetMainView()->OnZoomAll();
    UvelleTest::PumpFor(30);
    return view->GetMainView()->GetPane(0);
  }

  std::uintptr_t PostHandle = 0;
  std::unique_ptr<TModule> Localized;
  std::unique_ptr<TModule> Common;
  MDIClient* Client = nullptr;
  FrameWindow* Frame = nullptr;
  std::vector<TWave*> Waves;
};

} // namespace WaveWindowTestSupport

#endif
