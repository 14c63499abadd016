/*
 * Checks when the entries of a log reach the disk and what the file then holds. A small entry
 * class supplies the text, and the log takes entries made with new, holding them back until their
 * number reaches the constructor's limit or the log is destroyed. Most tests therefore close a
 * scope before they read the file. Each entry ends with CRLF.
 */
#include "foundation/persistence/TLogFile.h"

#include "foundation/files/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TextEntry : public TLogEntry {
public:
  explicit TextEntry(std::string text) : m_text(std::move(text)) {}
  TString<char> GetText() const override { return TString<char>(m_text.c_str()); }
  TObject* CreateClone(void*) const override { return new TextEntry(m_text); }

private:
  std::string m_text;
};

} // namespace

TEST(TLogFileTest, EntriesReachTheDiskAtTheLimitOrAtTheEnd) {
  FileTestFolder folder;
  {
    TLogFile log(folder.Name("log.txt"), false, 3);
    log.AddEntry(new TextEntry("one"));
    log.AddEntry(new TextEntry("two"));
    EXPECT_FALSE(folder.Exists("log.txt"));
    // The third entry meets the limit of 3 and sends all three out; the fourth waits for the
    // destructor.
    log.AddEntry(new TextEntry("three"));
    EXPECT_EQ(folder.ReadBytes("log.txt"), "one\r\ntwo\r\nthree\r\n");
    log.AddEntry(new TextEntry("four"));
    EXPECT_EQ(folder.ReadBytes("log.txt"), "one\r\ntwo\r\nthree\r\n");
  }
  EXPECT_EQ(folder.ReadBytes("log.txt"), "one\r\ntwo\r\nthree\r\nfour\r\n");
}

TEST(TLogFileTest, AppendsOrOverwritesAnExistingFile) {
  FileTestFolder folder;
  folder.WriteBytes("log.txt", "old\r\n");
  {
    TLogFile log(folder.Name("log.txt"), false, 1000);
    log.AddEntry(new TextEntry("new"));
  }
  EXPECT_EQ(folder.ReadBytes("log.txt"), "old\r\nnew\r\n");
  {
    TLogFile log(folder.Name("log.txt"), true, 1000);
    log.AddEntry(new TextEntry("only"));
  }
  EXPECT_EQ(folder.ReadBytes("log.txt"), "only\r\n");
}

TEST(TLogFileTest, BatchesLargerThanTheBufferAreWrittenWhole) {
  FileTestFolder folder;
  std::string line(1000, 'x');
  std::string expected;
  {
    TLogFile log(folder.Name("log.txt"), true, 1000);
    // The 150 entries stay below the limit of 1000, so more than 150000 bytes go out in one batch
    // at the end.
    for (int i = 0; i < 150; ++i) {
      std::string text = std::to_string(i) + line;
      expected += text + "\r\n";
      log.AddEntry(new TextEntry(text));
    }
  }
  EXPECT_EQ(folder.ReadBytes("log.txt"), expected);
}

TEST(TLogFileTest, ALogThatCannotBeWrittenOrIsBypassedWritesNothing) {
  FileTestFolder folder;
  {
    TLogFile log(folder.Name("no\\such\\log.txt"), false, 1);
    // With a limit of 1 the write is tried at once, and its failure switches the log to bypassed.
    log.AddEntry(new TextEntry("lost"));
    EXPECT_TRUE(log.IsBypassed());
    log.AddEntry(new TextEntry("dropped"));
  }
  {
    TLogFile log(folder.Name("off.txt"), false, 1);
    log.Bypass(true);
    log.AddEntry(new TextEntry("dropped"));
  }
  EXPECT_FALSE(folder.Exists("off.txt"));
}

TEST(TLogFileTest, ACopyKeepsThePendingEntriesAndWritesThemItself) {
  FileTestFolder folder;
  TLogFile* original = new TLogFile(folder.Name("log.txt"), false, 1000);
  original->AddEntry(new TextEntry("kept"));
  {
    TLogFile copy(*original);
    // Writes the original's entry, after which the copy must still own one of its own to append.
    delete original;
    EXPECT_EQ(folder.ReadBytes("log.txt"), "kept\r\n");
  }
  EXPECT_EQ(folder.ReadBytes("log.txt"), "kept\r\nkept\r\n");
}
