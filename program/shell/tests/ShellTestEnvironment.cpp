// The application object that the shell's windows and dialogs run under, made
// once for the test program (unless another part made one already).
#include "framework/docview/TEarlyInitInfo.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"

#include <gtest/gtest.h>

namespace {

class TShellEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    TUIThreadData* const data = GetUIThreadData();
    if (data && data->Application) {
      return;
    }
    ASSERT_TRUE(VeryFirstInit(nullptr));
    App = new TApplication("ShellTests");
  }
  void TearDown() override {
    // Its end takes the graphics state and the thread's record with it.
    delete App;
    App = nullptr;
  }

private:
  TApplication* App = nullptr;
};

::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new TShellEnvironment);

} // namespace
