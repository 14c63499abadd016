/*
 * Checks library loading, string-table lookup, version information and the Yes/No error box, using
 * a small DLL and this program's own handle. The module tests compare what is found by name or
 * handle with known contents, and the version tests read the same DLL by handle and by path. The
 * error-box test runs unattended: a thread timer finds the box and posts the answer held in a
 * shared variable.
 */
#include "foundation/system/TModule.h"
#include "foundation/errors/TException.h"
#include "foundation/system/TModuleVersionInfo.h"
#include "foundation/tests/TestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

char const* const kLibrary = "VersionedTestLib.dll";

} // namespace

TEST(TModule, LoadsALibraryByNameAndFindsItsProcedures) {
  TModule module(kLibrary, true, true);
  ASSERT_TRUE(module.IsLoaded());
  EXPECT_STREQ(kLibrary, module.GetName());
  TModuleProc proc(module, "VersionedTestValue");
  ASSERT_NE(nullptr, proc.GetProc());
  // The cast must match the exported function, which takes nothing and returns int. It is declared
  // extern "C", so the plain name finds it.
  auto const value = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(proc.GetProc()));
  EXPECT_EQ(42, value());
  EXPECT_EQ(nullptr, TModuleProc(module, "NoSuchProcedure").GetProc());

  // A second object wrapping the same handle is equal and frees nothing.
  TModule wrapper(nullptr, module.GetHandle());
  EXPECT_TRUE(wrapper == module);
  // With a null name the wrapper reports the full path behind the handle, not the bare name the
  // first object was given.
  EXPECT_STREQ((ProgramFolder() + kLibrary).c_str(), wrapper.GetName());
}

TEST(TModule, MissingLibraryIsNotLoadedOrThrows) {
  {
    TModule missing("NoSuchLibrary.dll", true, false);
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(nullptr, missing.GetProcAddress("Anything"));
    EXPECT_TRUE(missing.LoadStringA(1).IsEmpty());
  }
  // The third argument decides how a failed load shows: true throws an int, false leaves an object
  // that answers null and empty.
  EXPECT_THROW(TModule("NoSuchLibrary.dll", true, true), int);
  static unsigned short const wideName[] = {'N', 'o', 'n', 'e', '.', 'd', 'l', 'l', 0};
  TModule wide(wideName, true, false);
  EXPECT_STREQ("None.dll", wide.GetName());
  EXPECT_FALSE(wide.IsLoaded());
}

TEST(TModule, LoadsStringsOfTheStringTable) {
  TModule module(kLibrary, true, true);
  // String tables are stored in blocks of sixteen, block id / 16 + 1 and slot id % 16. So 17 is
  // slot 1 of block 2, and 16 is slot 0.
  EXPECT_STREQ("second of block two", module.LoadStringA(17).c_str());
  EXPECT_STREQ("first of block two", module.LoadStringA(16).c_str());
  EXPECT_STREQ("caf\xe9 cr\xe8me", module.LoadStringA(40).c_str());
  char buffer[8];
  // Eight bytes hold seven characters and the terminator, so the text is cut after "second ".
  EXPECT_EQ(7, module.LoadStringA(17, buffer, sizeof buffer));
  EXPECT_STREQ("second ", buffer);
  std::strcpy(buffer, "junk");
  // An absent string must also empty the buffer, hence the junk put there first.
  EXPECT_EQ(0, module.LoadStringA(18, buffer, sizeof buffer));
  EXPECT_STREQ("", buffer);
  EXPECT_EQ(0, module.LoadStringA(5000, buffer, sizeof buffer));
}

TEST(TModuleVersionInfo, ReadsTheFixedPartAndStrings) {
  TModule module(kLibrary, true, true);
  TModuleVersionInfo info(module.GetHandle());
  ASSERT_TRUE(info.HasFixedInfo());
  EXPECT_EQ(0xFEEF04BDul, info.GetSignature());
  EXPECT_EQ(0x00010002ul, info.GetFileVersionMS());
  EXPECT_EQ(0x00030004ul, info.GetFileVersionLS());
  EXPECT_EQ(0x00050006ul, info.GetProductVersionMS());
  EXPECT_EQ(static_cast<unsigned long>(VFT_DLL), info.GetFileType());
  EXPECT_TRUE(info.IsPreRelease());
  EXPECT_TRUE(info.IsSpecialBuild());
  EXPECT_FALSE(info.IsDebug());
  EXPECT_EQ(0x040904B0u, info.GetLanguage());
  EXPECT_FALSE(info.GetLanguageName().IsEmpty());

  char const* value = nullptr;
  ASSERT_TRUE(info.GetFileVersion(value, 0));
  EXPECT_STREQ("1.2.3.4", value);
  ASSERT_TRUE(info.GetFileDescription(value, 0x040904B0));
  EXPECT_STREQ("Versioned test library", value);
  ASSERT_TRUE(info.GetSpecialBuild(value));
  EXPECT_STREQ("marked", value);
  EXPECT_FALSE(info.GetLegalCopyright(value));
  // A language and code page the file lacks must fail, not fall back to the one it has.
  EXPECT_FALSE(info.GetFileVersion(value, 0x040704E4));
  EXPECT_STREQ("\\StringFileInfo\\040904b0\\FileVersion",
               TModuleVersionInfo::MakeInfoPath("FileVersion", 0x040904B0).c_str());

  TModuleVersionInfo byName((ProgramFolder() + kLibrary).c_str());
  EXPECT_EQ(info.GetFileVersionLS(), byName.GetFileVersionLS());
}

TEST(TModuleVersionInfo, FileWithoutVersionThrows) {
  EXPECT_THROW(TModuleVersionInfo((ProgramFolder() + "CrashingProgram.exe").c_str()), int);
  EXPECT_THROW(TModuleVersionInfo("C:\\no\\such\\file.dll"), int);
}

namespace {

int g_answer = IDYES;

BOOL CALLBACK AnswerDialog(HWND window, LPARAM) {
  char className[16] = "";
  GetClassNameA(window, className, sizeof className);
  // "#32770" is the window class of system dialogs; the posted command acts like a click on the
  // button with that id.
  if (std::strcmp(className, "#32770") == 0)
    PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(g_answer), 0);
  return TRUE;
}

// Runs in the message box's own loop, so it answers the box of this thread.
void CALLBACK AnswerTimer(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), AnswerDialog, 0);
}

} // namespace

TEST(TModule, ErrorAnswersZeroForYesAndMinusOneForNo) {
  TModule module("Carvossa", GetModuleHandleA(nullptr));
  UINT_PTR const timer = SetTimer(nullptr, 0, 200, AnswerTimer);
  // Without the timer nothing would answer the box, and the test would hang in Error.
  ASSERT_NE(0u, timer);
  TException exception("a failure");
  g_answer = IDYES;
  EXPECT_EQ(0, module.Error(exception, 0, 0));
  g_answer = IDNO;
  EXPECT_EQ(-1, module.Error(exception, 0, 0));
  KillTimer(nullptr, timer);
}
