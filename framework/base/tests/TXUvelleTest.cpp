/*
 * Checks how library exceptions find their text, keep their class when thrown through a base
 * pointer, and reach the user when left unhandled. The lookups run against the library's string
 * table, the test program's own table and no module, so a found text can be told from the
 * fallback. For the unhandled cases a recording module and a recording message box take the place
 * of the real ones, which lets a test choose the answer and read back what was shown. The box
 * tests share gBox, which TBoxScope resets on construction.
 */
#include "framework/base/TXUvelle.h"
#include "foundation/system/TModule.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/base/UvelleStrings.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Spells out the fallback independently of the library, so a changed wording fails the tests.
// Fallback(32747) begins with "TException #32747".
std::string Fallback(unsigned id) {
  return "TException #" + std::to_string(id) +
         " (Could not load description string; <except.rc> not bound?).";
}

TEST(TXUvelleTest, WithoutModuleTheTextIsTheFallbackNamingTheId) {
  TXUvelle x(kOutOfMemoryText, nullptr);
  EXPECT_EQ(std::string(x.why().c_str()), Fallback(32761));
  EXPECT_EQ(x.GetErrorCode(), 32761u);
}

// Raised twice because one throw enters one handler: the first catch proves the library type, the
// second that the same kind is reachable as AException with its text intact.
TEST(TXUvelleTest, RaisedKindIsCaughtAsTXUvelleAndAsAException) {
  try {
    TXInvalidMainWindow::Raise();
    FAIL();
  } catch (TXUvelle& x) {
    EXPECT_EQ(x.GetErrorCode(), 32759u);
  }
  try {
    TXInvalidMainWindow::Raise();
    FAIL();
  } catch (AException& x) {
    EXPECT_EQ(std::string(x.why().c_str()), "Internal error: Invalid MainWindow");
  }
}

TEST(TXUvelleTest, ThrowThroughABasePointerKeepsTheClassAndInstancesAreCounted) {
  int const before = TXBase::InstanceCount;
  {
    // The temporary dies at the end of this statement, so only the clone is left and the count is
    // before + 1. Throw raises a separate object, which is why the clone still has to be deleted
    // here.
    TXBase* const copy = TXCommCtrl().Clone();
    EXPECT_EQ(TXBase::InstanceCount, before + 1);
    EXPECT_THROW(copy->Throw(), TXCommCtrl);
    delete copy;
  }
  EXPECT_EQ(TXBase::InstanceCount, before);
}

TEST(TXUvelleTest, MakeMessageFormatsTheTextOfTheGivenModule) {
  EXPECT_EQ(std::string(TXUvelle::MakeMessage(kCreateText, "Main", GetUvelleModule()).c_str()),
            "Internal error: Create fail for window Main");
  // The test program's own table lacks 32747.
  EXPECT_EQ(std::string(TXUvelle::MakeMessage(kCreateText, "Main", GetDefModule()).c_str()),
            Fallback(32747));
  // Starts as true, so the expectation below passes only if the lookup itself clears the flag.
  bool found = true;
  TXUvelle::ResourceIdToString(&found, kCreateText, GetDefModule());
  EXPECT_FALSE(found);
}

// The kinds look their texts up in the program (the global application
// module) first; texts the program lacks come from the library's table, not
// the fallback.
TEST(TXUvelleTest, KindsTakeTheLibraryTextWhenTheProgramLacksIt) {
  // The texts expected below depend on which program is the global module, so the test stops here
  // if it is another one.
  ASSERT_EQ(gModule, &UvelleTest::App());
  EXPECT_EQ(std::string(TXOutOfMemory().why().c_str()), "Out of memory");
  EXPECT_EQ(std::string(TXInvalidMainWindow().why().c_str()), "Internal error: Invalid MainWindow");
  // The test program's table carries its own 32755.
  EXPECT_EQ(std::string(TXCommCtrl().why().c_str()), "The program's common-control text");
  EXPECT_EQ(TXCommCtrl().GetErrorCode(), 32755u);
}

TEST(TXUvelleTest, EveryNamedStringHasItsText) {
  for (EUvelleString id : kUvelleStrings) {
    bool found = false;
    TXUvelle::ResourceIdToString(&found, id, GetUvelleModule());
    EXPECT_TRUE(found) << id;
  }
  struct {
    unsigned id;
    char const* text;
  } const samples[] = {
      {kStatusModeNames, "EXT|CAPS|NUM|SCRL|OVR|REC"},
      {kStatusModeBlanks, "   |    |   |    |   |   "},
      {kOkToResumeText, "Internal error: OK to resume?"},
      {kTaskListHint, "Switch to another task"},
      {kLayoutRelativeText,
       "Internal error: Invalid relative window specified in layout constraint in window %s"},
  };
  for (auto const& s : samples) {
    EXPECT_EQ(std::string(GetUvelleModule()->LoadStringA(s.id).c_str()), s.text) << s.id;
  }
}

// Overrides Error to keep its arguments instead of asking the user. The 0 it returns is what the
// test then expects back from Unhandled.
class TRecordingModule : public TModule {
public:
  TRecordingModule() : TModule("rec", GetModuleHandleA(nullptr)) {}
  int Error(AException& x, unsigned caption, unsigned prompt) override {
    Text = x.why().c_str();
    Caption = caption;
    Prompt = prompt;
    return 0;
  }
  std::string Text;
  unsigned Caption = 0;
  unsigned Prompt = 0;
};

TEST(TXUvelleTest, UnhandledAsksTheModuleWithTheLibraryCaption) {
  TRecordingModule module;
  TXUvelle x("broken", 5);
  EXPECT_EQ(x.Unhandled(&module, kOkToResumeText), 0);
  EXPECT_EQ(module.Text, "broken");
  EXPECT_EQ(module.Caption, 32766u);
  EXPECT_EQ(module.Prompt, 32765u);
}

struct TBoxRecord {
  std::string Text;
  std::string Caption;
  unsigned Type = 0;
  int Answer = IDOK;
};
TBoxRecord gBox;

int RecordBox(HWND, char const* text, char const* caption, unsigned type) {
  gBox.Text = text;
  gBox.Caption = caption;
  gBox.Type = type;
  return gBox.Answer;
}

// Installs RecordBox for one test and puts the previous function back on destruction, also when
// the test returns early. Copying is deleted because a second destructor would restore the
// function again.
class TBoxScope {
public:
  explicit TBoxScope(int answer) : m_previous(SetUvelleMessageBoxFunction(RecordBox)) {
    gBox = TBoxRecord{};
    gBox.Answer = answer;
  }
  ~TBoxScope() { SetUvelleMessageBoxFunction(m_previous); }
  TBoxScope(TBoxScope const&) = delete;
  TBoxScope& operator=(TBoxScope const&) = delete;

private:
  TUvelleMessageBoxFunction m_previous;
};

TEST(TXUvelleTest, GlobalHandlerShowsUnknownTExceptionAndAnswersMinusOne) {
  TBoxScope box(IDOK);
  TXUvelle empty("", 0);
  EXPECT_EQ(HandleGlobalException(empty, nullptr, nullptr), -1);
  EXPECT_EQ(gBox.Text, "Unknown TException");
  EXPECT_EQ(gBox.Caption, "Unhandled TException");
  // MB_OK is zero and cannot be tested as a bit, so the button field is masked out and compared
  // whole, together with the stop icon.
  EXPECT_EQ(gBox.Type & (MB_ICONSTOP | MB_TYPEMASK), unsigned(MB_ICONSTOP | MB_OK));
  EXPECT_NE(gBox.Type & (MB_TASKMODAL | MB_SYSTEMMODAL), 0u);
}

TEST(TXUvelleTest, GlobalHandlerWithExtraAsksYesOrNo) {
  TBoxScope box(IDYES);
  TXUvelle x("Disk full", 0);
  EXPECT_EQ(HandleGlobalException(x, "Carvossa", "Go on?"), 0);
  EXPECT_EQ(gBox.Text, "Disk full\nGo on?");
  EXPECT_EQ(gBox.Caption, "Carvossa");
  EXPECT_EQ(gBox.Type & MB_TYPEMASK, unsigned(MB_YESNO));
  // RecordBox reads Answer at each call, so the same scope can serve a second answer: Yes gives 0,
  // No gives -1.
  gBox.Answer = IDNO;
  EXPECT_EQ(HandleGlobalException(x, "Carvossa", "Go on?"), -1);
}

} // namespace
