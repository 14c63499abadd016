/*
 * Reads version texts from a loaded library and from the running program, and checks how the
 * product line is put together. The getters answer false when a text is absent and true with an
 * empty string when it is present but blank.
 */
#include "framework/dialogs/ProjectRCVersion.h"

#include "foundation/system/TModule.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

struct TLoaded {
  explicit TLoaded(char const* name) : Handle(LoadLibraryA(name)), Module(name, Handle) {}
  ~TLoaded() { FreeLibrary(Handle); }
  // Must stay declared ahead of Module: members are initialized in declaration order, and Module
  // is built from this handle.
  HINSTANCE Handle;
  TModule Module;
};

TEST(ProjectRCVersionTest, ReadsTheTextsOfTheFirstTranslation) {
  TLoaded library("VersionedTestLib.dll");
  ASSERT_NE(library.Handle, nullptr);
  ProjectRCVersion version(&library.Module);
  char* text = nullptr;
  ASSERT_TRUE(version.GetProductName(text));
  EXPECT_STREQ(text, "Carvossa tests");
  ASSERT_TRUE(version.GetProductVersion(text));
  EXPECT_STREQ(text, "5.6");
  ASSERT_TRUE(version.GetDebug(text));
  EXPECT_STREQ(text, "marked");
  EXPECT_FALSE(version.GetCopyright(text));
}

TEST(ProjectRCVersionTest, ProgramFileWithEmptyVersionAndNoSpecialBuild) {
  // A null module stands for the program file itself, so the expected texts are those of the test
  // executable.
  ProjectRCVersion version(nullptr);
  char* text = nullptr;
  ASSERT_TRUE(version.GetProductName(text));
  EXPECT_STREQ(text, "Carvossa framework tests");
  ASSERT_TRUE(version.GetProductVersion(text));
  EXPECT_STREQ(text, "");
  ASSERT_TRUE(version.GetCopyright(text));
  EXPECT_STREQ(text, "No rights reserved");
  EXPECT_FALSE(version.GetDebug(text));
}

TEST(ProjectRCVersionTest, ProductLineLeavesOutAnEmptyVersion) {
  EXPECT_STREQ(AboutProductLine("Carvossa", "version", "2.1").c_str(), "Carvossa version 2.1");
  EXPECT_STREQ(AboutProductLine("Carvossa", "version", "").c_str(), "Carvossa");
  EXPECT_STREQ(AboutProductLine("Carvossa", "version", nullptr).c_str(), "Carvossa");
}

} // namespace
