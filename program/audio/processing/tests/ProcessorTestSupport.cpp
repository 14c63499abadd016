/*
 * Brings up what a processor test needs and takes it down again in reverse. SetUp adds the
 * writer's result handler and the registry to the wave fixture. OnMainWindow runs a test body on
 * an application thread, where a TProcessorShell holds the language modules and the main frame for
 * as long as the body runs. The box recorder replaces the message box function with one that notes
 * the text in a shared list.
 */
#include "program/audio/processing/tests/ProcessorTestSupport.h"

#include "foundation/errors/TException.h"
#include "foundation/system/TModule.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/format/TAudioObject.h"
#include "program/audio/processing/ProcessorRegistry.h"
#include "program/shell/LocalizedTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

namespace AudioTest {

namespace {

class TProcessorApp : public TDocManager {
public:
  TProcessorApp() : TDocManager("processors", nullptr, false, 0, 0, 0, false, false) {}
  using TApplication::SetMainWindow;
};

int RecordBox(HWND, char const* text, char const*, unsigned) {
  // A null text is stored as an empty one, since a std::string must not be built from null.
  TBoxRecorder::Texts().push_back(text != nullptr ? text : "");
  return IDOK;
}

} // namespace

struct TProcessorShell {
  explicit TProcessorShell(TProcessorApp& app)
      : App(app),
        Localized((UvelleTest::ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true, true),
        Common((UvelleTest::ProgramFolder() + "system\\CommonRsc_Kv.dll").c_str(), true, true) {
    SetLocalizedRsc(&Localized, false);
    SetCommonRsc(&Common, false);
    Frame = std::make_unique<TFrameWindow>(nullptr, "processors");
    Frame->GetAttr().X = 20;
    Frame->GetAttr().Y = 20;
    Frame->GetAttr().W = 640;
    Frame->GetAttr().H = 420;
    EXPECT_TRUE(Frame->Create());
    ::ShowWindow(Frame->GetHandle(), SW_SHOWNORMAL);
    App.SetMainWindow(Frame.get());
  }
  ~TProcessorShell() {
    UvelleTest::ReleaseInput();
    // The application lets go of the frame before it is destroyed, and the pump handles leftover
    // messages while the language modules are still set. The modules are unset last, before the
    // members holding them are destroyed.
    App.SetMainWindow(nullptr);
    Frame->Destroy();
    UvelleTest::Pump();
    SetLocalizedRsc(nullptr, false);
    SetCommonRsc(nullptr, false);
  }
  TProcessorApp& App;
  TModule Localized;
  TModule Common;
  std::unique_ptr<TFrameWindow> Frame;
};

void TProcessorTest::SetUp() {
  TWaveTest::SetUp();
  // The handler found here is kept so that TearDown can put it back.
  PreviousHandler = SetWriterResultHandler(&HandleProcessedWaveMessage);
  RegisterBuiltinProcessors();
}

void TProcessorTest::TearDown() {
  SetActiveAudioObject(nullptr);
  DeleteProcessorRegistry();
  SetWriterResultHandler(PreviousHandler);
  TWaveTest::TearDown();
}

void TProcessorTest::OnMainWindow(std::function<void(TFrameWindow&)> const& body) {
  UvelleTest::OnAppThreadServingMain<TProcessorApp>([&](TProcessorApp& app) {
    // A framework exception is turned into a test failure on this thread; the shell has already
    // been torn down by unwinding when the handler runs.
    try {
      TProcessorShell shell(app);
      body(*shell.Frame);
    } catch (AException const& error) {
      ADD_FAILURE() << "exception: " << error.why().c_str();
    }
  });
  UvelleTest::RestoreApp();
}

TWave* TProcessorTest::Open(char const* name, std::uint32_t code, long frames, int channels) {
  // Every code other than kSfInt24LE gets the 16-bit noise.
  return OpenWave(name, channels, frames, code == kSfInt24LE ? &Noise24 : &Noise16, code);
}

TBoxRecorder::TBoxRecorder() {
  Texts().clear();
  SetUvelleMessageBoxFunction(&RecordBox);
}

TBoxRecorder::~TBoxRecorder() {
  SetUvelleMessageBoxFunction(nullptr);
}

std::vector<std::string>& TBoxRecorder::Texts() {
  // Static because the box function is a plain function with no recorder to refer to; each new
  // recorder empties the list.
  static std::vector<std::string> texts;
  return texts;
}

} // namespace AudioTest
