/*
 * Checks that hidden message keys are kept as a text file with one key per line, which a later
 * object reads back. Keys not listed count as shown, and a failed write does not lose the choice
 * held in memory.
 */
#include "framework/dialogs/MessageShowStatus.h"

#include "foundation/files/tests/FileTestFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageShowStatusTest, HiddenKeysSurviveANewRunAndAnEmptyFileShowsAll) {
  FileTestFolder folder;
  TFileName const file = folder.Name("MessageShowStatus.set");
  {
    TMessageShowStatus status(file);
    EXPECT_TRUE(status.IsShown("k1"));
    status.SetShown("k1", false);
    status.SetShown("k2", false);
    // Hiding a key twice must not list it twice; the file read below holds k1 once.
    status.SetShown("k1", false);
    EXPECT_FALSE(status.IsShown("k1"));
  }
  EXPECT_EQ(folder.ReadBytes("MessageShowStatus.set"), "k1\r\nk2\r\n");
  {
    // A second object has nothing but the file to go by, like a new run of the program.
    TMessageShowStatus status(file);
    EXPECT_FALSE(status.IsShown("k2"));
    status.SetShown("k1", true);
    EXPECT_TRUE(status.IsShown("k1"));
  }
  EXPECT_EQ(folder.ReadBytes("MessageShowStatus.set"), "k2\r\n");
  DeleteFileA(folder.Path("MessageShowStatus.set").c_str());
  EXPECT_TRUE(TMessageShowStatus(file).IsShown("k2"));
}

TEST(MessageShowStatusTest, UnwritableFileKeepsTheChoiceForTheRun) {
  FileTestFolder folder;
  // The folder does not exist, so every write fails.
  TMessageShowStatus status(folder.Name("missing\\MessageShowStatus.set"));
  status.SetShown("k", false);
  EXPECT_FALSE(status.IsShown("k"));
}

} // namespace
