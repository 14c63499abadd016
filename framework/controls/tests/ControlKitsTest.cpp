/*
 * Checks that starting an application registers three window classes for the program's module, and
 * that its end removes those of the tab and tree kits but leaves the combo's. The test first
 * clears the classes and at the end restores the environment's application, which registers them
 * again.
 */
#include "framework/window/ControlKits.h"
#include "framework/window/TApplication.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

constexpr char const* kKitClasses[] = {kComboKitClass, kTabKitClass, kTreeKitClass};

// Looks the class up under the given module; the details filled into info are not used.
bool ClassExists(HINSTANCE instance, char const* name) {
  WNDCLASSA info{};
  return GetClassInfoA(instance, name, &info) != FALSE;
}

class TKitApp : public TApplication {
public:
  TKitApp() : TApplication("kits", gKitModule, false) {}
  static TModule* gKitModule;
};
TModule* TKitApp::gKitModule = nullptr;

// The kits register for the program's module, the first application's; the
// environment's application did so already, so its classes go first here.
TEST(ControlKits, AnApplicationRegistersTheKitsAndLetsTabAndTreeGo) {
  HINSTANCE const program = gModule->GetHandle();
  UnregisterControlKits(program);
  // The combo class is removed by name, since an application's end leaves it registered, as
  // checked below.
  UnregisterClassA(kComboKitClass, program);
  for (char const* name : kKitClasses) {
    ASSERT_FALSE(ClassExists(program, name)) << name;
  }

  UvelleTest::OnAppThread<TKitApp>([&](TKitApp&) {
    for (char const* name : kKitClasses) {
      EXPECT_TRUE(ClassExists(program, name)) << name;
    }
  });
  EXPECT_TRUE(ClassExists(program, kComboKitClass));
  EXPECT_FALSE(ClassExists(program, kTabKitClass));
  EXPECT_FALSE(ClassExists(program, kTreeKitClass));

  UvelleTest::RestoreApp();
  for (char const* name : kKitClasses) {
    EXPECT_TRUE(ClassExists(program, name)) << name;
  }
}

} // namespace
