// Help by language and context, tips of the day and warnings from any
// thread. No help file can be built here: the calls of WinHelp and of the
// shell are recorded.
#include "framework/docview/tests/DocViewTestSupport.h"

#include "foundation/tests/TestData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace DocViewTest;

// Drives a TDocApp through OnDocAppThread and checks the help calls and message boxes that come
// out of it. Help calls land in the shared list gHelpCalls: THelpRecorder clears it and installs
// the two recording functions, THelpRecord names the help file through the early-init record, and
// TProgramFile puts tables into the program's folder. These helpers undo their work in their
// destructors, so a test declares them before it runs the app and keeps them until its checks are
// done. The warning tests read Boxes() instead, and pump messages first where a warning was
// posted.
struct THelpCall {
  unsigned Command;
  ULONG_PTR Data;
  std::string File;
  std::string Macro;
};
std::vector<THelpCall> gHelpCalls;

bool RecordWinHelp(HWND, char const* file, unsigned command, ULONG_PTR data) {
  // Only for command 0x102 is the data a pointer to text. It is copied into a string at once, so
  // the entry does not depend on the caller's buffer. For other commands the data is a number,
  // such as topic 321, and reading it as a pointer would crash.
  gHelpCalls.push_back(
      THelpCall{command, data, file, command == 0x102 ? reinterpret_cast<char const*>(data) : ""});
  // True tells the program that the help call worked.
  return true;
}

// A shell call has neither command nor data, so both are 0 and the word "open" in Macro tells it
// from a recorded WinHelp call.
void RecordShellOpen(char const* file) {
  gHelpCalls.push_back(THelpCall{0, 0, file, "open"});
}

class THelpRecorder {
public:
  THelpRecorder() {
    // The list is global and still holds the calls of the test before, which would spoil the
    // counts.
    gHelpCalls.clear();
    SetHelpCalls({RecordWinHelp, RecordShellOpen});
  }
  // A copy's destructor would take the recording functions out while the first recorder is still
  // in use.
  THelpRecorder(THelpRecorder const&) = delete;
  THelpRecorder& operator=(THelpRecorder const&) = delete;
  // Two null pointers bring the system's own calls back for the tests that follow.
  ~THelpRecorder() { SetHelpCalls({nullptr, nullptr}); }
};

// A record naming the help file, kept for the run of one test.
struct THelpRecord {
  explicit THelpRecord(std::string const& helpFile) : File(helpFile) {
    // This points into the File member, not into the caller's string, so File must stay unchanged
    // and in place while the record is set. That is also why the type cannot be copied.
    Info.HelpFile = File.c_str();
    Info.TipsAllowed = 1;
    SetEarlyInitRecord(&Info);
  }
  THelpRecord(THelpRecord const&) = delete;
  THelpRecord& operator=(THelpRecord const&) = delete;
  // Runs before File and Info are destroyed, so the program is never left with a pointer to a dead
  // record.
  ~THelpRecord() { SetEarlyInitRecord(nullptr); }
  std::string File;
  TEarlyInitInfo Info;
};

// A file of the program's folder that the test makes and removes.
struct TProgramFile {
  TProgramFile(std::string const& relative, std::string const& contents)
      : Path(ProgramFolder() + relative) {
    // Binary mode writes the bytes as given, which a table of numbers needs. The stream closes
    // when the constructor ends, so the file is complete before the app reads it. No folder is
    // made here: one named in the relative path must exist already.
    std::ofstream out(Path, std::ios::binary);
    out << contents;
  }
  TProgramFile(TProgramFile const&) = delete;
  TProgramFile& operator=(TProgramFile const&) = delete;
  ~TProgramFile() { ::DeleteFileA(Path.c_str()); }
  std::string Path;
};

TEST(HelpTest, TheSecondaryWindowStaysAwayFromTheCursor) {
  // What counts is the cursor's place within the screen, not its bare coordinates. In the last
  // check the left edge is at -800, so x = 0 lies 800 of 1600 across, the same share as 512 of
  // this screen.
  RECT const screen{0, 0, 1024, 1024};
  struct TCase {
    POINT Cursor;
    char const* Window;
  };
  // Never the cursor's own cell; the nearest free one, rows before columns
  // on a tie.
  for (TCase const& c :
       {TCase{{0, 0}, "Popup10"}, TCase{{1023, 1023}, "Popup33"}, TCase{{100, 500}, "Popup01"},
        TCase{{700, 100}, "Popup10"}, TCase{{300, 300}, "Popup00"}}) {
    EXPECT_STREQ(TDocManager::ChooseHelpWindow(c.Cursor, screen).c_str(), c.Window)
        << c.Cursor.x << "," << c.Cursor.y;
  }
  // A screen of another size is scaled to the grid.
  EXPECT_STREQ(TDocManager::ChooseHelpWindow(POINT{0, 0}, RECT{-800, 0, 800, 1200}).c_str(),
               "Popup00");
}

TEST(HelpTest, AContextTableOfTwentyBytesHoldsTwoRecords) {
  TTempFolder folder;
  // A record takes 8 bytes, low byte first: a 2-byte key, a 2-byte control and a 4-byte context.
  // So 10 27 00 00 is 0x2710 = 10000 and A0 86 01 00 is 0x186A0 = 100000. The last 4 bytes are
  // half a record and must be ignored. The length 20 is given because the text constructor would
  // stop at the first zero byte.
  std::string const bytes("\x01\x00\x02\x00\x10\x27\x00\x00"
                          "\x03\x00\x04\x00\xA0\x86\x01\x00"
                          "\xFF\xFF\xFF\xFF",
                          20);
  std::string const file = folder.Write("helpcmd.bin", bytes);
  std::vector<TDocManager::TContextHelpRecord> const records =
      TDocManager::ReadContextHelpTable(TFileName(file.c_str()));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Key, 1);
  EXPECT_EQ(records[0].Control, 2);
  EXPECT_EQ(records[0].Context, 10000u);
  EXPECT_EQ(records[1].Context, 100000u);
  // A missing table is no error: it reads as one without records.
  EXPECT_TRUE(
      TDocManager::ReadContextHelpTable(TFileName(folder.Path("missing.bin").c_str())).empty());
}

TEST(HelpTest, TheHelpFileIsLookedForInTheLanguagesFolderThenInEnglish) {
  TTempFolder folder;
  // The literal is split because a hex escape takes in each hex digit that follows: the "a" of
  // "ais" would become part of \xE7.
  std::string const french = folder.GetFolder() + "\\Fran\xE7"
                                                  "ais";
  std::string const english = folder.GetFolder() + "\\English";
  ::CreateDirectoryA(french.c_str(), nullptr);
  ::CreateDirectoryA(english.c_str(), nullptr);
  // The unnamed stream closes at the end of the statement, so the file is on disk before the app
  // looks for it.
  std::ofstream(french + "\\Prog.hlp") << "f";
  std::ofstream(english + "\\Prog.hlp") << "e";
  THelpRecord const record(folder.Path("Prog.hlp"));
  // Static, so that the lambda can reach it without a capture.
  static std::string found;
  // Each round deletes the file it has just found, so the next round has to fall back one step:
  // French folder, English folder, then the path named in the record.
  for (std::string const& expected :
       {french + "\\Prog.hlp", english + "\\Prog.hlp", folder.Path("Prog.hlp")}) {
    OnDocAppThread<TDocApp>([](TDocApp& app) {
      TDocManager::SetLanguage(12);
      found = app.GetHelpFileName().c_str();
    });
    EXPECT_EQ(found, expected);
    ::DeleteFileA(expected.c_str());
  }
  ::RemoveDirectoryA(french.c_str());
  ::RemoveDirectoryA(english.c_str());
}

TEST(HelpTest, ContextRequestsFindTheirTopicsThroughTheTable) {
  THelpRecorder const recorder;
  TTempFolder folder;
  THelpRecord const record(folder.Write("Prog.hlp", "h"));
  // Window help id 7, control 1001: topic 4242; the frame's own (7, 0): 77.
  TProgramFile const table("system\\helpcmd.bin", std::string("\x07\x00\xE9\x03\x92\x10\x00\x00"
                                                              "\x07\x00\x00\x00\x4D\x00\x00\x00",
                                                              16));
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    app.MakeShell();
    HWND const frame = app.TheFrame->GetHandle();
    ::SetWindowContextHelpId(frame, 7);
    // For a child window the menu argument is the control id, here the 1001 of the table. The
    // button gets no help id of its own, so topic 4242 can be found only with the 7 set on the
    // frame.
    HWND const button = ::CreateWindowExA(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                          frame, reinterpret_cast<HMENU>(1001), nullptr, nullptr);
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = 1001;
    info.hItemHandle = button;
    app.DoHelp(&info);
    // With type -2 and control 0 the frame itself is asked about, which matches the table's (7, 0)
    // record.
    info.iContextType = -2;
    info.iCtrlId = 0;
    info.hItemHandle = frame;
    app.DoHelp(&info);
    THelpInfoWithKey keyed{};
    keyed.Info.cbSize = sizeof keyed.Info;
    // Type -3 says that a key travels with the HELPINFO. No window handle is filled in, so the 7
    // can come only from the Key field.
    keyed.Info.iContextType = -3;
    keyed.Info.iCtrlId = 1001;
    keyed.Key = 7;
    app.DoHelp(&keyed.Info);
    // The handle is still the frame's from the request before, yet the menu item 0 must open the
    // finder and not the frame's topic 77.
    info.iContextType = HELPINFO_MENUITEM;
    info.iCtrlId = 0;
    app.DoHelp(&info);
    // No record has control 555, so this request adds no call: five requests, four entries.
    info.iCtrlId = 555;
    app.DoHelp(&info);
    ::DestroyWindow(button);
  });
  ASSERT_EQ(gHelpCalls.size(), 4u);
  // The window request uses command 8, while the -2 and -3 requests use command 1 for their
  // topics.
  EXPECT_EQ(gHelpCalls[0].Command, 8u);
  EXPECT_EQ(gHelpCalls[0].Data, 4242u);
  EXPECT_EQ(gHelpCalls[1].Command, 1u);
  EXPECT_EQ(gHelpCalls[1].Data, 77u);
  EXPECT_EQ(gHelpCalls[2].Command, 1u);
  EXPECT_EQ(gHelpCalls[2].Data, 4242u);
  EXPECT_EQ(gHelpCalls[3].Command, 11u) << "the finder for (0, 0); nothing for an unknown item";
}

TEST(HelpTest, ShiftShowsTheTopicInASecondaryWindowThroughAMacro) {
  THelpRecorder const recorder;
  TTempFolder folder;
  std::string const help = folder.Write("Prog.hlp", "h");
  THelpRecord const record(help);
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    // The secondary window depends on the cursor. At (0, 0) it is Popup10, as in the first case of
    // the first test, so the macro's text can be foretold.
    UvelleTest::MoveCursor(0, 0);
    app.OpenHelpWindow(nullptr, 8, 321, true);
    SetKeyState(VK_SHIFT, true);
    app.OpenHelpWindow(nullptr, 8, 321, true);
    // Topic 100000 goes to the TipDay window even though Shift is down and the cursor would give
    // Popup10.
    app.OpenHelpWindow(nullptr, 8, 100000, true);
    // Released again so that the key does not reach the calls after it.
    SetKeyState(VK_SHIFT, false);
    app.CmHelpContents();
  });
  // The macro carries the path with forward slashes, while the plain call checked last keeps the
  // backslashes.
  std::string slashed = help;
  for (char& c : slashed) {
    c = c == '\\' ? '/' : c;
  }
  ASSERT_EQ(gHelpCalls.size(), 4u);
  EXPECT_EQ(gHelpCalls[0].Command, 8u);
  EXPECT_EQ(gHelpCalls[1].Macro, "JumpContext(\"" + slashed + ">Popup10\",321)");
  EXPECT_EQ(gHelpCalls[2].Macro, "JumpContext(\"" + slashed + ">TipDay\",100000)");
  EXPECT_EQ(gHelpCalls[3].Command, 11u);
  EXPECT_EQ(gHelpCalls[3].File, help);
}

TEST(HelpTest, APdfHelpFileOpensThroughTheShell) {
  THelpRecorder const recorder;
  TTempFolder folder;
  std::string const pdf = folder.Write("Manual.pdf", "%PDF");
  THelpRecord const record(pdf);
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    app.CmHelpContents();
    // Closing help must not open the document a second time, so the shell call from the contents
    // command stays the only entry.
    app.OpenHelpWindow(nullptr, HELP_QUIT, 0, false);
  });
  ASSERT_EQ(gHelpCalls.size(), 1u);
  EXPECT_EQ(gHelpCalls[0].Macro, "open");
  EXPECT_EQ(gHelpCalls[0].File, pdf);
}

TEST(HelpTest, AMissingHelpFileIsSaidInsteadOfWaitedFor) {
  // The system's calls, as the program makes them.
  SetHelpCalls({nullptr, nullptr});
  TTempFolder folder;
  // The path is only named; no file is written there.
  std::string const missing = folder.Path("Gone.hlp");
  THelpRecord const record(missing);
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TBoxScope boxes;
    app.OpenHelpWindow(nullptr, 8, 321, false);
    // The second request gets a box of its own, which makes two.
    app.CmHelpContents();
    std::vector<std::string> const shown = Boxes().Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("Gone.hlp"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("cannot be found"), std::string::npos) << shown[0];
    // Closing help asks nothing of a file.
    app.OpenHelpWindow(nullptr, HELP_QUIT, 0, false);
    EXPECT_EQ(Boxes().Shown().size(), 2u);
  });
}

TEST(TipsTest, TipsComeFromTheContentsFileAndTheTopicHeader) {
  THelpRecorder const recorder;
  TTempFolder folder;
  THelpRecord const record(folder.Write("Prog.hlp", "h"));
  // The contents file lies beside the help file and shares its base name. Lines with "=" are tips
  // and those without are headings. First and Second are old tips with indexes 0 and 1, Third is
  // the new one with index 2.
  folder.Write("Prog.cnt", ":Base Prog.hlp\n"
                           "1 Old tips\n"
                           "1 First=IDH_TIP_ONE\n"
                           "1 Second=IDH_TIP_TWO>TipDay\n"
                           "2 New tips\n"
                           "2 Third=IDH_TIP_THREE\n");
  // The header turns topic names into numbers. IDH_TIP_TWO_LONGER stands before IDH_TIP_TWO on
  // purpose: a search that matched only the start of a name would give 1 instead of 100002.
  TProgramFile const header("system\\tipsday.h", "#define IDH_TIP_ONE 100001\n"
                                                 "#define IDH_TIP_TWO_LONGER 1\n"
                                                 "#define IDH_TIP_TWO 100002\n"
                                                 "#define IDH_TIP_THREE 100003\n");
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    // The argument 3 takes in old and new tips, 1 only new and 2 only old. From index 0 the three
    // calls show tips 0, 1 and 2, and the index ends at 3: it is not wrapped when stored, only
    // when used.
    app.SetTipIndex(0);
    app.ShowTipOfTheDay(3);
    EXPECT_EQ(app.GetTipIndex(), 1);
    app.ShowTipOfTheDay(3);
    app.ShowTipOfTheDay(3);
    EXPECT_EQ(app.GetTipIndex(), 3);
    app.SetTipIndex(5);
    app.ShowTipOfTheDay(1);
    EXPECT_EQ(app.GetTipIndex(), 3) << "new tips only: 2 + 5 % 1, then one on";
    app.SetTipIndex(3);
    app.ShowTipOfTheDay(2);
    EXPECT_EQ(app.GetTipIndex(), 2) << "old tips only: 3 % 2, then one on";
    // Whatever choice of tips is set, this command is expected to end at 0 here and after the old
    // tips command below.
    app.CmTipsOnOff();
    EXPECT_EQ(app.GetTips(), 0);
    app.CmNewTips();
    EXPECT_EQ(app.GetTips(), 1);
    app.CmOldTips();
    app.CmTipsOnOff();
    EXPECT_EQ(app.GetTips(), 0);
  });
  // Tip topics show in the tips' own window.
  std::vector<std::string> topics;
  for (THelpCall const& call : gHelpCalls) {
    std::size_t const window = call.Macro.find(">TipDay\",");
    // Must stop here on failure: npos + 9 would wrap round to 8 and cut a wrong piece out of the
    // text.
    ASSERT_NE(window, std::string::npos) << call.Macro;
    // The text searched for is 9 characters long, so what remains is the topic and the closing
    // bracket, such as "100001)".
    topics.push_back(call.Macro.substr(window + 9));
  }
  // Five topics for five ShowTipOfTheDay calls: the commands that change the choice of tips show
  // none. The fourth is index 2 (2 + 0), the fifth index 1 (3 % 2).
  EXPECT_EQ(topics,
            (std::vector<std::string>{"100001)", "100002)", "100003)", "100003)", "100002)"}));
}

TEST(TipsTest, MissingTipFilesShowNothing) {
  THelpRecorder const recorder;
  TTempFolder folder;
  THelpRecord const record(folder.Write("Prog.hlp", "h"));
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    // The help file exists but has no contents file beside it. An index other than 0 shows that it
    // is neither moved on nor reset.
    app.SetTipIndex(4);
    app.ShowTipOfTheDay(3);
    EXPECT_EQ(app.GetTipIndex(), 4);
  });
  EXPECT_TRUE(gHelpCalls.empty());
}

TEST(WarningTest, TenWarningsQueuedBeforeTheCommandRunsGiveOneCommandAndTenBoxes) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TBoxScope boxes;
    app.MakeShell();
    for (int i = 0; i < 10; ++i) {
      app.WarnUser(TException(("warning " + std::to_string(i)).c_str(), "more"), true);
    }
    EXPECT_TRUE(Boxes().Shown().empty()) << "posted, not shown";
    // Lets the waiting messages run, among them the command that shows the queued warnings.
    UvelleTest::PumpFor(100);
    int commands = 0;
    for (int id : app.Commands) {
      commands += id == kCmWarnUser ? 1 : 0;
    }
    // One command empties the whole queue, so later warnings need not post another while one is
    // pending.
    EXPECT_EQ(commands, 1);
    std::vector<std::string> const shown = Boxes().Shown();
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[0], "warning 0\nmore\n");
    EXPECT_EQ(app.ExceptionTexts.size(), 10u);
  });
}

TEST(WarningTest, AnErrorCodeAddsTheSystemsTextAndAnOwnTextShowsAtOnce) {
  TEnglishTexts const texts;
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TBoxScope boxes;
    // No shell has been made in this test, and the warning shows without any pumping although true
    // asks for posting.
    app.WarnUser(TException("not found", 2), true);
    app.WarnUser(AException(TString<char>("plain words")), false);
    std::vector<std::string> const shown = Boxes().Shown();
    ASSERT_EQ(shown.size(), 2u);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins so.
    EXPECT_EQ(shown[0].rfind("not found\nSystem error", 0), 0u) << shown[0];
    // The system's wording is left open: only the code 2, the opening quote and the ending are
    // checked.
    EXPECT_NE(shown[0].find("2 (\""), std::string::npos) << shown[0];
    EXPECT_EQ(shown[0].substr(shown[0].size() - 3), "\")\n");
    // An own text is shown as it is, without the line end that the other warnings get.
    EXPECT_EQ(shown[1], "plain words");
  });
}

// A failure with its own words, posted from inside a message, must wait for
// that message to end like any other warning.
TEST(WarningTest, APostedFailureWithItsOwnTextWaitsForTheCurrentMessage) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TBoxScope boxes;
    app.MakeShell();
    app.WarnUser(AException(TString<char>("own words")), true);
    EXPECT_TRUE(Boxes().Shown().empty()) << "posted, not shown";
    UvelleTest::PumpFor(100);
    std::vector<std::string> const shown = Boxes().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "own words");
  });
}

// A worker reports while a warning box is up: it must not wait for the box.
std::atomic<TDocManager*> gWarned{nullptr};
std::atomic<bool> gWorkerReturned{false};

std::atomic<bool> gWorkerStarted{false};

void WarnFromAWorker() {
  // The worker's own warning brings up a box too, which may call this function again. The exchange
  // lets only the first call start a worker.
  if (gWorkerStarted.exchange(true)) {
    return;
  }
  // Detached: a worker that waited for the box would otherwise hold this box
  // up for ever, and the test would hang instead of failing.
  std::thread([] {
    gWarned.load()->WarnUser(TException("from the worker"), true);
    // Set only once WarnUser has returned, so it stays false while the worker is held up.
    gWorkerReturned = true;
  }).detach();
  // Waits at most 250 times 20 ms, about 5 seconds, and then lets the box go either way. The test
  // judges by the flag.
  for (int i = 0; i < 250 && !gWorkerReturned; ++i) {
    ::Sleep(20);
  }
}

TEST(WarningTest, AWorkerWarnsWhileABoxIsShownWithoutWaitingForIt) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TBoxScope boxes;
    app.MakeShell();
    // The app and the flags must be set before the callback is installed, as the worker reads
    // them.
    gWarned = &app;
    gWorkerReturned = false;
    gWorkerStarted = false;
    Boxes().DuringBox = WarnFromAWorker;
    // Shown at once, so the callback has run to its end when this returns and the flag can be
    // checked on the next line.
    app.WarnUser(TException("first"), false);
    EXPECT_TRUE(gWorkerReturned);
    UvelleTest::PumpFor(100);
    std::vector<std::string> const shown = Boxes().Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "from the worker\n");
  });
}

TEST(WarningTest, APostedExceptionIsShownAndOnlyOneThisProcessPosted) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TBoxScope boxes;
    app.MakeShell();
    HWND const frame = app.TheFrame->GetHandle();
    // Its address travels in the message, so it must live until the pumping is over. Its text must
    // not appear among the boxes.
    TException forged("forged");
    ::PostMessageA(frame, kPostedExceptionMessage, 0, reinterpret_cast<LPARAM>(&forged));
    std::uintptr_t const before = TException::GetPostHandle();
    TException::NotifyPostHandle(reinterpret_cast<std::uintptr_t>(frame));
    // With the frame as post handle the exception goes there as a message. It does not come out
    // here as a C++ exception: the lines after it must run.
    TExceptionThrower(true).SetAndThrow("posted");
    // The handle is shared by the process, so the former one is put back. The message is already
    // on its way and still gets shown.
    TException::NotifyPostHandle(before);
    UvelleTest::PumpFor(100);
    EXPECT_EQ(Boxes().Shown(), (std::vector<std::string>{"posted\n"}));
  });
}

} // namespace
