// A frame with its MDI desktop on the test's application thread, the
// language libraries loaded, and wave windows opened on test documents: what
// the memento and style-preset tests share.
#ifndef PROGRAM_AUDIO_VIEWS_TESTS_WAVESTYLETESTSHELL_H
#define PROGRAM_AUDIO_VIEWS_TESTS_WAVESTYLETESTSHELL_H

#include "foundation/errors/TException.h"
#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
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

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace WaveStyleTest {

class TStyleApp : public TDocManager {
public:
  TStyleApp() : TDocManager("wavestyle", nullptr, false, 0, 0, 0, false, false) {}
};

struct TStyleShell : WaveWindowTestSupport::TWaveWindowShell {
  TStyleShell() : TWaveWindowShell("styles") {}
};

class TStyleWindowTest : public AudioTest::TWaveTest {
protected:
  void TearDown() override {
    UvelleTest::RestoreApp();
    AudioTest::TWaveTest::TearDown();
  }
  // A stereo or mono wave over a new file; the shell that opens it deletes it.
  TWave* MakeWave(char const* name, int channels, long frames) {
    std::string const path = Path(name);
    EXPECT_TRUE(AudioTest::MakeAudioFile(
        path, kTypeWave, TSamplePattern(kSfInt16LE, channels, true, 44100), frames,
        [](long frame, int channel) {
          return static_cast<std::int32_t>(std::lround(std::sin(frame * 0.01 + channel) * 6000.0)) *
                 256;
        }));
    TAudioFile* const file =
        FindOrOpenAudioFile(AudioTest::Name(path), -1, nullptr, true, nullptr, false, nullptr);
    EXPECT_NE(file, nullptr);
    return file != nullptr ? OpenWaveDocument(file, TFileName(), true, nullptr) : nullptr;
  }
  template <class Body> void InWindow(Body&& body) { InWindow(body, false); }
  // With the main thread served, for runs that end in a warning box (boxes
  // are the main thread's).
  template <class Body> void InWindowServingMain(Body&& body) { InWindow(body, true); }
  template <class Body> void InWindow(Body&& body, bool servingMain) {
    auto const run = [&](TStyleApp&) {
      try {
        TStyleShell shell;
        body(shell);
      } catch (AException const& error) {
        ADD_FAILURE() << "exception: " << error.why().c_str();
      } catch (std::exception const& error) {
        ADD_FAILURE() << "exception: " << error.what();
      }
    };
    if (servingMain)
      UvelleTest::OnAppThreadServingMain<TStyleApp>(run);
    else
      UvelleTest::OnAppThread<TStyleApp>(run);
  }
};

} // namespace WaveStyleTest

#endif
