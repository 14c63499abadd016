// The application object that the label tests' windows and dialogs need, made
// once for the program as the program's start-up makes it.
#include "framework/docview/TEarlyInitInfo.h"
#include "framework/window/TApplication.h"

#include <gtest/gtest.h>

namespace {

class TLabelEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    ASSERT_TRUE(VeryFirstInit(nullptr));
    Application = new TApplication("LabelTests");
  }
  // Its end takes the graphics state and the thread's record with it.
  void TearDown() override {
    delete Application;
    Application = nullptr;
  }

private:
  TApplication* Application = nullptr;
};

::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new TLabelEnvironment);

} // namespace
