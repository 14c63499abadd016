#include "framework/window/TCommCtrl.h"
#include "foundation/tests/TestData.h"
#include "framework/window/TApplication.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TCommCtrl, BindsTheLibraryOnceForTheProcess) {
  TCommCtrlDll* const binding = TCommCtrl::Dll();
  ASSERT_NE(binding, nullptr);
  EXPECT_EQ(TCommCtrl::Dll(), binding);
  EXPECT_TRUE(TCommCtrl::IsAvailable());
  EXPECT_NE(binding->InitCommonControls.GetProc(), nullptr);
  EXPECT_NE(binding->ImageList_Create.GetProc(), nullptr);
  EXPECT_NE(binding->MakeDragList.GetProc(), nullptr);
  EXPECT_NE(binding->ShowHideMenuCtl.GetProc(), nullptr);
  EXPECT_TRUE(binding->IsLoaded());
}

// What the stand-in CTL3D32.DLL of the tests counts.
struct TCtl3dStandInCalls {
  // These fields are read through a pointer that the DLL returns, so their order and types must
  // match those on its side.
  int Registers;
  int Unregisters;
  int AutoSubclasses;
  HINSTANCE LastInstance;
};

unsigned long Windows3() {
  return 3;
}

std::string StandInFolder() {
  return ProgramFolder() + "ctl3d";
}

class TCtl3dApp : public TApplication {
public:
  TCtl3dApp() : TApplication("ctl3d", gCtl3dModule, false) {}
  static TModule* gCtl3dModule;
};
TModule* TCtl3dApp::gCtl3dModule = nullptr;

class Ctl3dTest : public ::testing::Test {
protected:
  void TearDown() override {
    SetCtl3dVersionQuery(nullptr);
    // Null brings back the default search order for DLLs.
    SetDllDirectoryA(nullptr);
    UvelleTest::RestoreApp();
  }
};

TEST_F(Ctl3dTest, DoesNothingFromWindows4On) {
  UvelleTest::App().EnableCtl3d(true);
  EXPECT_FALSE(UvelleTest::App().Ctl3dEnabled());
  EXPECT_EQ(UvelleTest::App().GetCtl3dModule(), nullptr);
}

TEST_F(Ctl3dTest, LoadsRegistersSwitchesAndUnloadsBeforeWindows4) {
  SetCtl3dVersionQuery(&Windows3);
  ASSERT_TRUE(SetDllDirectoryA(StandInFolder().c_str()));
  HMODULE held = nullptr;
  TCtl3dStandInCalls* calls = nullptr;
  UvelleTest::OnAppThread<TCtl3dApp>([&](TCtl3dApp& app) {
    // Autosubclassing asks for the 3-D controls to be on already.
    app.EnableCtl3dAutosubclass(true);
    EXPECT_EQ(app.GetCtl3dModule(), nullptr);

    app.EnableCtl3d(true);
    EXPECT_TRUE(app.Ctl3dEnabled());
    TCtl3dDll* const library = app.GetCtl3dModule();
    ASSERT_NE(library, nullptr);
    char path[MAX_PATH] = {};
    library->GetModuleFileNameA(path, MAX_PATH);
    EXPECT_NE(std::string(path).find("\\ctl3d\\"), std::string::npos) << path;
    EXPECT_NE(library->Ctl3dWinIniChange.GetProc(), nullptr);
    EXPECT_NE(library->Ctl3dDlgFramePaint.GetProc(), nullptr);

    // Held here so that its counts can be read after the application let it go.
    held = LoadLibraryA(path);
    calls = reinterpret_cast<TCtl3dStandInCalls* (*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(held, "Ctl3dStandInCalls")))();
    EXPECT_EQ(calls->Registers, 1);
    EXPECT_EQ(calls->LastInstance, app.GetHandle());

    app.EnableCtl3dAutosubclass(true);
    // Autosubclassing registers a second time. Switching it off takes one registration back, and
    // the end of the application takes back the other, which makes the two counted after the
    // thread is done.
    EXPECT_EQ(calls->Registers, 2);
    EXPECT_EQ(calls->AutoSubclasses, 1);
    app.EnableCtl3dAutosubclass(false);
    EXPECT_EQ(calls->Unregisters, 1);

    // Off keeps the library; on again neither loads nor registers anew.
    app.EnableCtl3d(false);
    EXPECT_FALSE(app.Ctl3dEnabled());
    EXPECT_EQ(app.GetCtl3dModule(), library);
    app.EnableCtl3dAutosubclass(true);
    // With the controls off the request is ignored, just as it was before the first load.
    EXPECT_EQ(calls->AutoSubclasses, 1);
    app.EnableCtl3d(true);
    EXPECT_EQ(app.GetCtl3dModule(), library);
    EXPECT_EQ(calls->Registers, 2);
  });
  ASSERT_NE(calls, nullptr);
  EXPECT_EQ(calls->Unregisters, 2);
  // The counts lie in the DLL's memory, so this reference is given up only after the last reading.
  FreeLibrary(held);
}

TEST_F(Ctl3dTest, AMissingLibraryLeavesTheControlsOff) {
  SetCtl3dVersionQuery(&Windows3);
  UvelleTest::App().EnableCtl3d(true);
  EXPECT_FALSE(UvelleTest::App().Ctl3dEnabled());
  EXPECT_EQ(UvelleTest::App().GetCtl3dModule(), nullptr);
}

} // namespace
