// Wave windows for the ruler, scrub and dialog tests: an MDI frame on an
// application thread with the language libraries, wave windows opened on
// test files, and a person's right click answered by a key in the menu.
#ifndef PROGRAM_AUDIO_VIEWS_TESTS_RULERTESTSUPPORT_H
#define PROGRAM_AUDIO_VIEWS_TESTS_RULERTESTSUPPORT_H

#include "foundation/system/TModule.h"
#include "framework/docview/TDocManager.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WaveViewGlobalMemento.h"
#include "program/audio/views/tests/WaveWindowShell.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace RulerTest {

class TWaveApp : public TDocManager {
public:
  TWaveApp() : TDocManager("rulers", nullptr, false, 0, 0, 0, false, false) {}
  bool OnStartRubber() override { return true; }
};

inline std::int32_t Sine(long frame, int channel) {
  double const amplitude = channel == 0 ? 8000.0 : 4000.0;
  return static_cast<std::int32_t>(
             std::lround(std::sin(frame * 2.0 * 3.14159265358979 / 44.1) * amplitude)) *
         256;
}

struct TWaveShell : WaveWindowTestSupport::TWaveWindowShell {
  TWaveShell() : TWaveWindowShell("rulers") {}
};

class TRulerWindowTest : public AudioTest::TWaveTest {
protected:
  void TearDown() override {
    UvelleTest::RestoreApp();
    AudioTest::TWaveTest::TearDown();
  }
  TWave* MakeWave(char const* name, int channels, long frames) {
    std::string const path = Path(name);
    EXPECT_TRUE(AudioTest::MakeAudioFile(
        path, kTypeWave, TSamplePattern(kSfInt16LE, channels, true, 44100), frames, &Sine));
    TAudioFile* const file =
        FindOrOpenAudioFile(AudioTest::Name(path), -1, nullptr, true, nullptr, false, nullptr);
    EXPECT_NE(file, nullptr);
    return file != nullptr ? OpenWaveDocument(file, TFileName(), true, nullptr) : nullptr;
  }
  template <class Body> void InWindow(Body&& body) {
    UvelleTest::OnAppThread<TWaveApp>([&](TWaveApp&) {
      try {
        TWaveShell shell;
        body(shell);
      } catch (AException const& error) {
        ADD_FAILURE() << "exception: " << error.why().c_str();
      } catch (std::exception const& error) {
        ADD_FAILURE() << "exception: " << error.what();
      }
    });
  }
};

// A client point of the window on the screen, for the pointer.
inline POINT OnScreen(TWindow& window, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(window.GetHandle(), &p);
  return p;
}

inline bool IsPopupMenu(HWND window) {
  char name[32] = {};
  ::GetClassNameA(window, name, sizeof name);
  return std::string(name) == "#32768";
}

// Closes a menu that no key reached, so that a failing test ends.
inline void CALLBACK EndStrayMenu(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ::EndMenu();
}

// Opens the window's context menu with a right press at its client point
// and, once the menu shows, types the item's access key (0: Escape). The
// frame gives the items their access keys: the first letter not taken by an
// item above. The press is posted: a synthesized button's release would
// reach the window after the menu closed and start a menu of its own.
inline bool ChooseFromContextMenu(HWND window, POINT client, char key) {
  UvelleTest::AnswerWhenShown(&IsPopupMenu, [key](HWND) {
    WORD const vk = key == 0 ? WORD(VK_ESCAPE) : WORD(::VkKeyScanA(key) & 0xFF);
    UvelleTest::SendKey(vk, true);
    UvelleTest::SendKey(vk, false);
  });
  UINT_PTR const guard = ::SetTimer(nullptr, 0, 3000, &EndStrayMenu);
  ::PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(client.x, client.y));
  UvelleTest::PumpUntil([] { return UvelleTest::Answered(); }, 2500);
  UvelleTest::PumpFor(120);
  ::KillTimer(nullptr, guard);
  return UvelleTest::Answered();
}

} // namespace RulerTest

#endif
