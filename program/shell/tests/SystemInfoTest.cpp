// System information and feedback as a person uses them: the report of the
// outside library (a stand-in of the tests' own that records its calls)
// headed by the program's name, version and language, the dialog that shows
// and copies it, and the feedback dialog that mails the user's text or,
// when mail fails, leaves it on the clipboard for the mail program. The
// clipboard, the mail and the mail program are recorders: nothing leaves
// the machine.
#include "program/shell/SystemInfo.h"
#include "program/shell/SendFeedback.h"

#include "foundation/persistence/TConfig.h"
#include "foundation/system/CrashLog.h"
#include "foundation/system/TEmail.h"
#include "framework/docview/TDocManager.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/OutsideServices.h"
#include "program/shell/tests/ProgramTestSupport.h"
#include "program/shell/tests/SystemInfoTestLibrary.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using ProgramTest::Answered;
using ProgramTest::AnswerWhenShown;
using ProgramTest::Titled;

// Expected reports are this text, the language's name, a blank line and the library's answer. It
// is spelled out here, so a new version or build number in the program must be followed here.
constexpr char kHead[] = "Carvossa 1.00a (build 74) - ";

// One path serves both the test's own load and the one given to the program, so both reach the
// same loaded module and therefore the same record.
std::string TestLibraryPath() {
  return UvelleTest::ProgramFolder() + "sysinfotest\\Tools\\SystemInfo\\SystemInfo.dll";
}

// The stand-in held loaded for the test, so that its record outlives the
// report's own load and free of it.
class THeldLibrary {
public:
  // Windows counts the loads of a module. This one keeps the count above zero when the report
  // frees its own, so the library's static record stays in memory with what was written to it.
  THeldLibrary() : Module(::LoadLibraryA(TestLibraryPath().c_str())) {
    // The detour over a plain function pointer type keeps compilers from warning about a cast
    // between unlike function types.
    auto const entry = reinterpret_cast<TSystemInfoTestRecordEntry>(
        reinterpret_cast<void (*)()>(::GetProcAddress(Module, kSystemInfoTestRecordEntry)));
    // Without the entry Record stays null, so each test asserts on it before writing an answer
    // through it.
    Record = entry ? entry() : nullptr;
    // Starts the test from zeros: no calls counted, AnswerNull off, and an empty Answer, which
    // selects the default text.
    if (Record) {
      *Record = TSystemInfoTestRecord{};
    }
  }
  // Gives up the test's own load. Record points into the module and must not be used after this.
  ~THeldLibrary() {
    if (Module) {
      ::FreeLibrary(Module);
    }
  }
  // A copy would free the same load a second time.
  THeldLibrary(THeldLibrary const&) = delete;
  THeldLibrary& operator=(THeldLibrary const&) = delete;
  HMODULE Module;
  TSystemInfoTestRecord* Record = nullptr;
};

// What the dialogs handed to the outside services.
struct TOutsideLog {
  std::vector<std::string> Clipboard;
  std::vector<TEmail> Mails;
  std::vector<std::string> MailPrograms;
  // Set by the test before the dialog runs: the result RecordMail gives, which picks the dialog's
  // path for sent or failed mail.
  bool MailWorks = true;
};
// The recorders are plain functions without a context argument, so they find the running test's
// log here. It is valid only between SetUp and TearDown; a recorder called outside that time would
// write through null.
TOutsideLog* gLog = nullptr;

bool RecordCopy(char const* text) {
  gLog->Clipboard.emplace_back(text);
  return true;
}
bool RecordMail(TEmail& mail) {
  // The copy is stored before the result is given, so a mail that "fails" can be examined as well.
  gLog->Mails.push_back(mail);
  return gLog->MailWorks;
}
bool RecordMailProgram(char const* address) {
  gLog->MailPrograms.emplace_back(address);
  return true;
}

// Swaps process-wide state for each test: the outside services, the library's path, the language
// and the support address. The address is set anew in each SetUp, so a test may change it without
// disturbing the next one of this fixture.
class SystemInfoFixture : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    gLog = &Log;
    // The log is in place before the recorders that write to it. The services replaced here are
    // kept for TearDown.
    Before = SetOutsideServices({&RecordCopy, &RecordMail, &RecordMailProgram});
    SetSystemInfoLibraryPath(TFileName(TestLibraryPath().c_str()));
    Language = TDocManager::GetLanguage();
    // 9 is English, as the table in the first report test shows; the other tests expect "English"
    // in the heading.
    TDocManager::SetLanguage(9);
    SupportAddress() = kDefaultSupportAddress;
  }
  void TearDown() override {
    TDocManager::SetLanguage(Language);
    SetSystemInfoLibraryPath(TFileName());
    // Runs against the order of SetUp: the recorders go first, then the log they write to.
    SetOutsideServices(Before);
    gLog = nullptr;
    TLanguageFilesTest::TearDown();
  }
  TOutsideLog Log;
  TOutsideServices Before{};
  int Language = 0;
};

// These three add nothing to the fixture; they only group the tests under separate suite names.
class SystemReport : public SystemInfoFixture {};
class SystemInfoDialog : public SystemInfoFixture {};
class Feedback : public SystemInfoFixture {};

std::string ControlText(HWND dialog, int id) {
  HWND const control = ::GetDlgItem(dialog, id);
  // The extra character is room for the null that GetWindowTextA writes. A text of 5 characters
  // gets a buffer of 6 and is cut back to 5 below; an empty control gets 1 and ends as an empty
  // string.
  std::string text(static_cast<std::size_t>(::GetWindowTextLengthA(control)) + 1, '\0');
  ::GetWindowTextA(control, &text[0], static_cast<int>(text.size()));
  text.resize(text.size() - 1);
  return text;
}

// A click on a control as a person gives it; each at another spot than the
// one before, so that two clicks never make a double click.
void Click(HWND dialog, int id) {
  // Kept between calls and across dialogs. The first click uses -6, the next 6, and so on, so two
  // clicks on the same wide control land 12 pixels apart.
  static int shift = 6;
  shift = -shift;
  HWND const control = ::GetDlgItem(dialog, id);
  POINT point = UvelleTest::CentreOf(control);
  RECT bounds{};
  ::GetWindowRect(control, &bounds);
  // Only a control wider than 24 pixels is clicked off its centre. In a narrower one the shifted
  // point would lie close to the edge or beyond it.
  if (bounds.right - bounds.left > 4 * 6) {
    point.x += shift;
  }
  UvelleTest::MoveMouseTo(point);
  UvelleTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
  UvelleTest::MouseButton(MOUSEEVENTF_LEFTUP);
}

// Whether the control's font, as the system drew it, gives every character
// one width.
bool IsFixedWidth(HWND control) {
  // Measures eight narrow and eight wide letters in the control's own font. A proportional font
  // gives two different widths, a fixed one the same width twice.
  HDC const dc = ::GetDC(control);
  auto const font = reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0));
  HGDIOBJ const before = ::SelectObject(dc, font);
  SIZE narrow{};
  SIZE wide{};
  ::GetTextExtentPoint32A(dc, "iiiiiiii", 8, &narrow);
  ::GetTextExtentPoint32A(dc, "WWWWWWWW", 8, &wide);
  ::SelectObject(dc, before);
  ::ReleaseDC(control, dc);
  // WM_GETFONT answers null for a control that was never given a font. That counts as not fixed,
  // whatever the device context's default font measured.
  return font != nullptr && narrow.cx == wide.cx;
}

// Only the full check mark counts; an indeterminate state would read as unchecked.
bool Checked(HWND dialog, int id) {
  return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// The crash log beside the test program for the test's length; one left by
// an earlier crash is put back after.
class TCrashLog {
public:
  explicit TCrashLog(char const* content) : Name(GetExceptionLogFileName()) {
    // The move fails when there is no log, which leaves Earlier false. The replace flag lets it
    // overwrite a ".kept" file that an interrupted run left behind.
    Earlier = ::MoveFileExA(Name.c_str(), (Name + ".kept").c_str(), MOVEFILE_REPLACE_EXISTING);
    // Null content means that no crash log exists during the test; an empty string would create an
    // empty file.
    if (content) {
      EXPECT_TRUE(ProgramTest::WriteWholeFile(Name, content));
    }
  }
  ~TCrashLog() {
    ::DeleteFileA(Name.c_str());
    // The test's own log is deleted first; the earlier one returns only if the constructor did
    // move one away.
    if (Earlier) {
      ::MoveFileExA((Name + ".kept").c_str(), Name.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
  }
  TCrashLog(TCrashLog const&) = delete;
  TCrashLog& operator=(TCrashLog const&) = delete;

private:
  std::string Name;
  bool Earlier = false;
};

} // namespace

// --- The report -----------------------------------------------------------------------------

TEST_F(SystemReport, TheLibrarysTextIsHeadedByNameVersionAndLanguage) {
  // Held across all five reports. Otherwise the module could be unloaded between them, and the
  // count and the answer would start over with each load.
  THeldLibrary held;
  ASSERT_NE(nullptr, held.Record) << TestLibraryPath();
  std::strcpy(held.Record->Answer, "X");
  // The last row is a number the program has no name for, which must give "Unknown" and not an
  // empty name.
  struct TCase {
    int Language;
    char const* Name;
  } const cases[] = {
      {12, "French"}, {9, "English"}, {7, "German"}, {17, "Japanese"}, {3, "Unknown"}};
  for (TCase const& c : cases) {
    TDocManager::SetLanguage(c.Language);
    EXPECT_STREQ((std::string(kHead) + c.Name + "\r\n\r\nX").c_str(), BuildSystemReport().c_str());
  }
  // Five languages, five calls: each report asks the library once. The patterns below are those of
  // the last call alone, since the entry empties its buffer before it writes them.
  EXPECT_EQ(5, held.Record->Calls);
  EXPECT_EQ(-1, held.Record->What);
  EXPECT_STREQ("<break>\n<app>*.exe\n<app>*.dll\n<app>system\\*.dll\n<app>system\\plugins\\*.dll\n"
               "<break>\n<system>wnaspi32.dll\n<system>ASPI32.sys\n<system>vobhw.dll\n"
               "<system>asapi.dll\n<system>drivers\\asapi.sys\n<system>IOSUBSYS\\*.vxd\n",
               held.Record->Patterns);
}

// Three places where the report can fail, each giving an empty text without even the heading: the
// load, the search for the entry, and the entry's answer.
TEST_F(SystemReport, WithoutTheLibraryItsEntryOrItsTextTheReportIsEmpty) {
  SetSystemInfoLibraryPath(
      TFileName((UvelleTest::ProgramFolder() + "missing\\SystemInfo.dll").c_str()));
  EXPECT_STREQ("", BuildSystemReport().c_str()) << "no library";
  // A library without the entry: the language's resource library.
  SetSystemInfoLibraryPath(
      TFileName((UvelleTest::ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str()));
  EXPECT_STREQ("", BuildSystemReport().c_str()) << "no entry";
  SetSystemInfoLibraryPath(TFileName(TestLibraryPath().c_str()));
  THeldLibrary held;
  ASSERT_NE(nullptr, held.Record);
  held.Record->AnswerNull = 1;
  EXPECT_STREQ("", BuildSystemReport().c_str()) << "no text";
  // The call was counted, so the empty report comes from the null answer and not from a library
  // that was never reached.
  EXPECT_EQ(1, held.Record->Calls);
}

// No THeldLibrary here, as it would keep the module loaded. The fresh load has a zeroed record, so
// the entry gives its default text.
TEST_F(SystemReport, TheLibraryIsFreedAfterEachReport) {
  EXPECT_STREQ((std::string(kHead) + "English\r\n\r\n" + kSystemInfoTestDefaultAnswer).c_str(),
               BuildSystemReport().c_str());
  // A null handle shows that the module has left the process and that the report kept no load of
  // its own.
  EXPECT_EQ(nullptr, ::GetModuleHandleA(TestLibraryPath().c_str()));
}

// --- The system information dialog ----------------------------------------------------------

TEST_F(SystemInfoDialog, ShowsTheReportInAFixedFontAndCopiesIt) {
  THeldLibrary held;
  ASSERT_NE(nullptr, held.Record);
  std::strcpy(held.Record->Answer, "Windows 7\r\nProcessor: 4 cores");
  // What the dialog shows is gathered in locals and checked after it has closed. A failed ASSERT
  // inside the lambda would leave it before the click that closes the dialog.
  std::string shown;
  bool fixed = false;
  bool closeFocused = false;
  // Starts as a selection from 0 to 1, so the check for an empty one fails unless the control
  // really answered.
  DWORD selection = MAKELONG(0, 1);
  // Arranged before the dialog is shown, because the call that shows it returns only after the
  // dialog has been closed.
  AnswerWhenShown(Titled("System information"), [&](HWND dialog) {
    UvelleTest::PumpFor(50);
    shown = ControlText(dialog, kSystemInfoReport);
    selection =
        static_cast<DWORD>(::SendDlgItemMessageA(dialog, kSystemInfoReport, EM_GETSEL, 0, 0));
    fixed = IsFixedWidth(::GetDlgItem(dialog, kSystemInfoReport));
    closeFocused = ::GetFocus() == ::GetDlgItem(dialog, IDOK);
    Click(dialog, kSystemInfoCopy);
    Click(dialog, IDOK);
  });
  ShowSystemInfoDialog(nullptr);
  ASSERT_TRUE(Answered());
  std::string const report = std::string(kHead) + "English\r\n\r\nWindows 7\r\nProcessor: 4 cores";
  EXPECT_EQ(report, shown);
  EXPECT_TRUE(fixed) << "the report's columns line up";
  EXPECT_TRUE(closeFocused);
  // EM_GETSEL packs the start into the low word and the end into the high word; equal halves mean
  // a caret without a selection.
  EXPECT_EQ(LOWORD(selection), HIWORD(selection)) << "nothing selected";
  ASSERT_EQ(1u, Log.Clipboard.size());
  EXPECT_EQ(report, Log.Clipboard[0]);
}

TEST_F(SystemInfoDialog, WithoutTheLibraryTheDialogShowsAnEmptyReport) {
  SetSystemInfoLibraryPath(
      TFileName((UvelleTest::ProgramFolder() + "missing\\SystemInfo.dll").c_str()));
  // The placeholder tells an empty report that was read from one that was never read.
  std::string shown = "?";
  AnswerWhenShown(Titled("System information"), [&](HWND dialog) {
    shown = ControlText(dialog, kSystemInfoReport);
    Click(dialog, IDOK);
  });
  ShowSystemInfoDialog(nullptr);
  ASSERT_TRUE(Answered());
  EXPECT_EQ("", shown);
}

// --- Feedback ---------------------------------------------------------------------------------

TEST_F(Feedback, OkStaysDisabledUntilTheMessageHoldsACharacterAndCancelSendsNothing) {
  // Both flags start at the opposite of the expected value, so a callback that does not run cannot
  // pass the test.
  bool okAtStart = true;
  bool okTyped = false;
  bool messageFocused = false;
  std::string note;
  AnswerWhenShown(Titled("Send feedback"), [&](HWND dialog) {
    UvelleTest::PumpFor(50);
    auto* const box = dynamic_cast<Dialog*>(GetWindowPtr(dialog));
    messageFocused = ::GetFocus() == ::GetDlgItem(dialog, kFeedbackMessage);
    note = ControlText(dialog, kFeedbackNote);
    // Running the rules by hand brings OK's state up to date before it is read, here and again
    // after the typing.
    box->ExecuteRules();
    okAtStart = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE;
    // The key goes to whatever has the focus, so this step relies on the dialog opening with the
    // message box focused.
    UvelleTest::Type("a");
    box->ExecuteRules();
    okTyped = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE;
    Click(dialog, IDCANCEL);
  });
  // In place before the dialog runs, so that message boxes are collected in Boxes for the checks.
  ProgramTest::TBoxRecorder boxes;
  RunFeedbackDialog(nullptr);
  ASSERT_TRUE(Answered());
  EXPECT_TRUE(messageFocused);
  EXPECT_EQ(ProgramText(kTextFeedbackNote), note);
  EXPECT_FALSE(okAtStart);
  EXPECT_TRUE(okTyped);
  EXPECT_TRUE(Log.Mails.empty());
  EXPECT_TRUE(Log.Clipboard.empty());
  EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(Feedback, AProblemReportCarriesTheReportAndTheCrashLogAfterTheText) {
  TCrashLog const log("Exception C0000005 at 0040123A\r\n");
  THeldLibrary held;
  ASSERT_NE(nullptr, held.Record);
  std::strcpy(held.Record->Answer, "Windows 7");
  bool attachStart = true;
  // Three clicks give three entries. The last one shows that choosing the problem report sets the
  // mark again after the feature request took it away.
  std::vector<bool> attachAfter;
  AnswerWhenShown(Titled("Send feedback"), [&](HWND dialog) {
    UvelleTest::PumpFor(50);
    attachStart = Checked(dialog, kFeedbackAttach);
    UvelleTest::Type("Crash on save");
    Click(dialog, kFeedbackProblem);
    attachAfter.push_back(Checked(dialog, kFeedbackAttach));
    Click(dialog, kFeedbackFeature);
    attachAfter.push_back(Checked(dialog, kFeedbackAttach));
    Click(dialog, kFeedbackProblem);
    attachAfter.push_back(Checked(dialog, kFeedbackAttach));
    // OK is disabled until the rules have seen the typed text; a click on a disabled button would
    // leave the dialog open.
    dynamic_cast<Dialog*>(GetWindowPtr(dialog))->ExecuteRules();
    Click(dialog, IDOK);
  });
  ProgramTest::TBoxRecorder boxes;
  RunFeedbackDialog(nullptr);
  ASSERT_TRUE(Answered());
  EXPECT_FALSE(attachStart);
  EXPECT_EQ((std::vector<bool>{true, false, true}), attachAfter)
      << "a problem report sets the attachment, a feature request clears it";
  ASSERT_EQ(1u, Log.Mails.size());
  TEmail const& mail = Log.Mails[0];
  ASSERT_EQ(1, mail.m_toAddresses.GetNumBusySlots());
  EXPECT_STREQ("Orvelle", mail.m_toNames[0].c_str());
  EXPECT_STREQ(kDefaultSupportAddress, mail.m_toAddresses[0].c_str());
  EXPECT_STREQ("Carvossa 1.00a (build 74) - Problem Report", mail.m_subject.c_str());
  // The order is the typed text, a blank line, the system report, a row of stars with a blank
  // line, then the crash log. The stars belong to the log.
  EXPECT_EQ("Crash on save\r\n\r\n" + std::string(kHead) + "English\r\n\r\nWindows 7" +
                "\r\n*******************\r\n\r\n" + "Exception C0000005 at 0040123A\r\n",
            mail.m_noteText.c_str());
  EXPECT_TRUE(Log.Clipboard.empty());
  ASSERT_EQ(1u, boxes.Boxes.size());
  EXPECT_EQ(ProgramText(kTextFeedbackSent), boxes.Boxes[0].Text);
  // The type also holds the button bits, so the icon is masked out before it is compared.
  EXPECT_EQ(static_cast<unsigned>(MB_ICONINFORMATION), boxes.Boxes[0].Type & MB_ICONMASK);
}

TEST_F(Feedback, AFailedMailGoesToTheClipboardAndTheMailProgram) {
  TCrashLog const noLog(nullptr);
  // An address other than the default shows that the mail, the clipboard text and the mail program
  // all take it from the setting.
  SupportAddress() = "help@example.org";
  Log.MailWorks = false;
  AnswerWhenShown(Titled("Send feedback"), [&](HWND dialog) {
    UvelleTest::PumpFor(50);
    UvelleTest::Type("More zoom");
    dynamic_cast<Dialog*>(GetWindowPtr(dialog))->ExecuteRules();
    Click(dialog, IDOK);
  });
  ProgramTest::TBoxRecorder boxes;
  RunFeedbackDialog(nullptr);
  ASSERT_TRUE(Answered());
  ASSERT_EQ(1u, Log.Mails.size());
  EXPECT_STREQ("help@example.org", Log.Mails[0].m_toAddresses[0].c_str());
  // No kind was clicked, so this is the initial one, a feature request without attachment. The
  // blank line after the text stays even so.
  EXPECT_STREQ("More zoom\r\n\r\n", Log.Mails[0].m_noteText.c_str()) << "nothing attached";
  ASSERT_EQ(1u, Log.Clipboard.size());
  // The clipboard text must stand on its own for pasting, so address and subject come ahead of the
  // same body as in the mail.
  EXPECT_EQ("Post following text to: help@example.org\r\n\r\n"
            "Carvossa 1.00a (build 74) - Feature Request\r\n\r\nMore zoom\r\n\r\n",
            Log.Clipboard[0]);
  EXPECT_EQ(std::vector<std::string>{"help@example.org"}, Log.MailPrograms);
  ASSERT_EQ(1u, boxes.Boxes.size());
  EXPECT_EQ(ProgramText(kTextFeedbackNotSent), boxes.Boxes[0].Text);
  EXPECT_EQ(static_cast<unsigned>(MB_ICONSTOP), boxes.Boxes[0].Type & MB_ICONMASK);
}

// Runs without the fixture, so it sets and clears the library's path itself.
TEST(FeedbackMessage, AMissingReportOrCrashLogLeavesOnlyWhatThereIs) {
  // No library: the report is empty; a crash log that is not there is skipped.
  SetSystemInfoLibraryPath(TFileName("Z:\\missing\\SystemInfo.dll"));
  // The attachment is asked for, yet neither part can be had: the body ends after the text and its
  // blank line, without heading or stars.
  TFeedbackMessage const message =
      ComposeFeedback(EFeedbackKind::ProblemReport, TString<char>("text"), true,
                      TFileName("Z:\\missing\\Carvossa.LOG"));
  SetSystemInfoLibraryPath(TFileName());
  EXPECT_STREQ("Carvossa 1.00a (build 74) - Problem Report", message.Subject.c_str());
  EXPECT_STREQ("text\r\n\r\n", message.Body.c_str());
}

// A config with nothing stored gives the default address; one that was saved to gives back the
// stored address.
TEST(FeedbackSettings, TheSupportAddressIsASettingWithTheBuiltInDefault) {
  TString<char> const before = SupportAddress();
  TConfig empty("Carvossa", TConfig::M_None);
  LoadFeedbackSettings(empty);
  EXPECT_STREQ(kDefaultSupportAddress, SupportAddress().c_str());
  TConfig stored("Carvossa", TConfig::M_None);
  SupportAddress() = "help@example.org";
  SaveFeedbackSettings(stored);
  // Emptied between save and load, so the address checked below can only have come from the
  // config.
  SupportAddress() = "";
  LoadFeedbackSettings(stored);
  EXPECT_STREQ("help@example.org", SupportAddress().c_str());
  // The address is shared by the whole program, so the value from before the test is put back.
  SupportAddress() = before;
}
