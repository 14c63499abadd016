/*
 * Checks the record that belongs to a user interface thread: its starting values, its lifetime,
 * and what VeryFirstInit writes into it. The record is looked up per thread, so tests that need a
 * second application build it on a thread of their own and compare with the main thread's record
 * there. The start-up tests change the main thread's record and the global resource pointers, so
 * each ends with VeryFirstInit(nullptr), and the last one also deletes the modules it loaded.
 */
#include "framework/window/TUIThreadData.h"
#include "foundation/system/TModule.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/controls/ControlsThreadState.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <thread>

namespace {

TEST(TUIThreadDataTest, LoadingThreadHasARecordWithItsInitialValuesOtherThreadsNone) {
  TUIThreadData* const data = GetUIThreadData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data, GetMainThreadData());
  EXPECT_EQ(GetMainThreadId(), GetCurrentThreadId());
  EXPECT_EQ(data->BackupMode, 4);
  ASSERT_NE(GetControlsThreadState(), nullptr);
  EXPECT_EQ(GetControlsThreadState()->TreeNodeTextSize, 260);
  EXPECT_TRUE(data->DispatchCacheEnabled);
  // Starts as the main thread's pointer, so the null check below passes only if the new thread
  // really stored its own result.
  TUIThreadData* other = data;
  std::thread([&] { other = GetUIThreadData(); }).join();
  EXPECT_EQ(other, nullptr);
}

TEST(TUIThreadDataTest, DefaultModuleIsTheProgramNotTheLibrary) {
  EXPECT_EQ(GetDefModule()->GetHandle(), GetModuleHandleA(nullptr));
  EXPECT_NE(GetDefModule()->GetHandle(), GetUvelleModule()->GetHandle());
}

TEST(TUIThreadDataTest, PointArrayZeroIsTheFirstEveryOtherValueTheSecond) {
  EXPECT_NE(&GetThreadPointArray(0), &GetThreadPointArray(5));
  EXPECT_EQ(&GetThreadPointArray(1), &GetThreadPointArray(5));
  EXPECT_EQ(&GetThreadPointArray(-1), &GetThreadPointArray(1));
  EXPECT_NE(&GetThreadIntArray(0), &GetThreadIntArray(1));
}

class TCountedModule : public TModule {
public:
  explicit TCountedModule(int& deleted)
      : TModule("counted", GetModuleHandleA(nullptr)), m_deleted(deleted) {}
  ~TCountedModule() override { ++m_deleted; }

private:
  int& m_deleted;
};

// A message thread of its own makes its record and its end destroys it.
class TOwnerApp : public TApplication {
public:
  TOwnerApp() : TApplication("owner", gOwnerModule, false) {}
  static TModule* gOwnerModule;
};
TModule* TOwnerApp::gOwnerModule = nullptr;

TEST(TUIThreadDataTest, ApplicationDeletesOnlyTheResourceModulesItOwnsAndEndsTheRecord) {
  int ownedDeleted = 0;
  int lentDeleted = 0;
  TCountedModule lent(lentDeleted);
  bool recordGone = false;
  // The main thread already has its application, so the second one is built on a new thread.
  std::thread([&] {
    {
      TOwnerApp app;
      EXPECT_EQ(GetUIThreadData()->Application, &app);
      EXPECT_NE(GetUIThreadData(), GetMainThreadData());
      SetCommonRsc(new TCountedModule(ownedDeleted), true);
      SetLocalizedRsc(&lent, false);
    }
    // Read after the inner scope has destroyed the application but still on the same thread,
    // because the lookup answers for the calling thread.
    recordGone = GetUIThreadData() == nullptr;
  }).join();
  EXPECT_TRUE(recordGone);
  EXPECT_EQ(ownedDeleted, 1);
  // The lent module is a local of this test and dies after this check, so a count of 0 means that
  // the application left it alone.
  EXPECT_EQ(lentDeleted, 0);
  EXPECT_EQ(GetUIThreadData()->Application, &UvelleTest::App());
}

TEST(TUIThreadDataTest, EarlyStartUpRegistersTheWindowPointerMessageWithTheWholeHandle) {
  std::ostringstream name;
  // The name holds the module handle in uppercase hex without a prefix: a handle of 0x1A0000 gives
  // QzGetWindowPtr(1A0000). Registering an equal name again returns the same message number, so
  // equal numbers show equal names.
  name << "QzGetWindowPtr(" << std::uppercase << std::hex
       << reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr)) << ")";
  EXPECT_EQ(GetUIThreadData()->WindowPtrMessage, RegisterWindowMessageA(name.str().c_str()));

  TEarlyInitInfo info;
  EXPECT_TRUE(info.SlipCloseBox);
  info.NoMdiTabs = true;
  info.SlipCloseBox = false;
  EXPECT_TRUE(VeryFirstInit(&info));
  EXPECT_TRUE(GetUIThreadData()->NoMdiTabs);
  EXPECT_FALSE(GetUIThreadData()->SlipCloseBox);
  EXPECT_EQ(GetUIThreadData()->EarlyInitInfo, &info);
  EXPECT_EQ(GetEarlyInitInfo(), &info);
  // The record holds the address of the local info, so it has to be cleared before info goes out
  // of scope.
  EXPECT_TRUE(VeryFirstInit(nullptr));
  EXPECT_EQ(GetUIThreadData()->EarlyInitInfo, nullptr);
}

// The library itself stands in for the program's resource libraries: it lies
// in the program's folder.
TEST(TUIThreadDataTest, EarlyStartUpLoadsTheResourceLibrariesAndFallsBackToTheDefaultEntry) {
  // The low ten bits of a locale id are its primary language: 0x0409 gives 9. The table then has
  // 12, 9 and 0, entry 9 names a missing file, and the language recorded at the end is 12.
  int const system = static_cast<int>(GetSystemDefaultLCID() & 0x3FF);
  TLanguageFile const table[] = {
      {system == 12 ? 7 : 12, "first.dll"}, {system, "missing.dll"}, {0, "Uvelle.dll"}};
  TEarlyInitInfo info;
  info.CommonResourceDll = "Uvelle.dll";
  info.ResourceDlls = table;
  ASSERT_TRUE(VeryFirstInit(&info));
  HINSTANCE const uvelle = GetUvelleModule()->GetHandle();
  ASSERT_NE(GetCommonRsc(), nullptr);
  EXPECT_EQ(GetCommonRsc()->GetHandle(), uvelle);
  EXPECT_EQ(GetGlobalCommonRsc(), GetCommonRsc());
  ASSERT_NE(GetLocalizedRsc(), nullptr);
  EXPECT_EQ(GetLocalizedRsc()->GetHandle(), uvelle);
  EXPECT_EQ(GetGlobalLocalizedRsc(), GetLocalizedRsc());
  // The chosen library was missing: the first entry's language, the default file.
  EXPECT_EQ(GetUIThreadData()->LanguageId, table[0].Language);

  // The string lookup is detached before the modules go. The deletes read their pointers through
  // the getters, so they have to come before the setters clear them.
  NotifyLocalizedStringDll(nullptr);
  delete GetCommonRsc();
  delete GetLocalizedRsc();
  SetCommonRsc(nullptr, false);
  SetLocalizedRsc(nullptr, false);
  SetGlobalCommonRsc(nullptr);
  SetGlobalLocalizedRsc(nullptr);
  EXPECT_TRUE(VeryFirstInit(nullptr));
}

} // namespace
