// The help-id editor as its author meets it: help on a dialog's control with
// Ctrl and Shift held opens it, keys and clicks from a timer inside its own loop fill
// and press it, and the table, the header and the log of the outside
// library's stand-in are read back.
#include "foundation/files/TFile.h"
#include "foundation/system/TModule.h"
#include "foundation/tests/TestData.h"
#include "foundation/text/StringUtilities.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/docview/tests/DocViewTestSupport.h"
#include "framework/helpauthoring/HelpAuthoring.h"
#include "framework/helpauthoring/TDialogEditHelpId.h"
#include "framework/valueedit/TStringEditControl.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/TestInput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace DocViewTest;

// Together these two make the key of the edit's record in the table: the dialog's context help id
// first, then the control's id.
constexpr int kDialogHelpId = 7;
constexpr int kEditId = 100;

std::string InProgram(std::string const& relative) {
  return ProgramFolder() + relative;
}

// Binary mode keeps the "\r\n" of the contents as two bytes; text mode would write an extra
// carriage return and the byte comparisons would fail. The stream closes when the function
// returns, before the editor reads the file.
void WriteProgramFile(std::string const& relative, std::string const& contents) {
  std::ofstream out(InProgram(relative), std::ios::binary);
  out << contents;
}

std::string ReadProgramFile(std::string const& relative) {
  return ReadFile(InProgram(relative));
}

bool ProgramFileExists(std::string const& relative) {
  return ::GetFileAttributesA(InProgram(relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A line counts once its '\n' is reached, so "a\r\nb" gives just "a". An empty or unreadable log
// therefore gives no lines.
std::vector<std::string> Lines(std::string const& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  return lines;
}

// The authoring files of the program's folder for one test: the token
// header (which makes the machine an authoring one), the table, the help
// project with one RTF source, and the outside library's stand-in when asked.
class TAuthoringFiles {
public:
  // Parents are listed before their children, as CreateDirectoryA makes one level at a time. A
  // folder that exists already makes the call fail and is not noted, so the destructor leaves it
  // alone. Noted folders go to the front of Made, which puts children before parents for the
  // removal.
  TAuthoringFiles(std::string const& header, std::string const& table) {
    for (char const* folder : {"help", "help\\Project", "help\\Project\\Common",
                               "help\\Project\\English", "system", "System\\WinConfig"}) {
      if (::CreateDirectoryA(InProgram(folder).c_str(), nullptr)) {
        Made.insert(Made.begin(), folder);
      }
    }
    WriteProgramFile(HelpAuthoring::kHeaderFile, header);
    // An empty table means no file at all, so a test can show that the editor did not create one.
    if (!table.empty()) {
      WriteProgramFile(HelpAuthoring::kTableFile, table);
    }
  }
  TAuthoringFiles(TAuthoringFiles const&) = delete;
  TAuthoringFiles& operator=(TAuthoringFiles const&) = delete;
  ~TAuthoringFiles() {
    // The library must be unloaded first, because Windows does not delete a DLL that is still
    // loaded. The files go next, since RemoveDirectoryA removes only empty folders.
    HelpAuthoring::TRedactis::Unload();
    for (char const* file :
         {HelpAuthoring::kHeaderFile, HelpAuthoring::kTableFile, HelpAuthoring::kProjectFile,
          HelpAuthoring::kLibraryFile, "System\\Redactis.ini", "System\\Redactis.log",
          "Redactis.dll", "Redactis.log", "help\\Project\\English\\Topics.rtf",
          "System\\WinConfig\\DialogEditHelpId.set"}) {
      ::DeleteFileA(InProgram(file).c_str());
    }
    for (std::string const& folder : Made) {
      ::RemoveDirectoryA(InProgram(folder).c_str());
    }
    // The copied token and the remembered boxes and RTF file outlive an editor, so they are
    // dropped here or they would show up in the next test.
    TDialogEditHelpId::ForgetSession();
  }

  // The project names Topics.rtf (which exists) and a second source.
  void WriteProject() {
    // Two lines of the section name sources: Topics.rtf, whose $(ROOT) is dropped, and
    // Sub\More.rtf, which is listed but not created here. The commented line must not turn up in
    // the library's log.
    WriteProgramFile(HelpAuthoring::kProjectFile, "[OPTIONS]\r\n"
                                                  "TITLE=Help\r\n"
                                                  "[FILES]\r\n"
                                                  "$(ROOT)Topics.rtf\r\n"
                                                  ";Old.rtf\r\n"
                                                  "Sub\\More.rtf\r\n"
                                                  "[MAP]\r\n");
    WriteProgramFile("help\\Project\\English\\Topics.rtf", "{\\rtf1 }");
  }
  // The stand-in as System\Redactis.dll (or elsewhere) with its answers.
  void InstallLibrary(char const* relative, std::string const& answers) {
    // ASSERT_TRUE leaves this method only; the calling test goes on, marked as failed. The answers
    // are "name=value" lines, and an empty text keeps the library's defaults.
    ASSERT_TRUE(::CopyFileA(InProgram("redactis\\Redactis.dll").c_str(),
                            InProgram(relative).c_str(), FALSE));
    WriteProgramFile("System\\Redactis.ini", "[Answers]\r\n" + answers);
  }
  static std::vector<std::string> Log() { return Lines(ReadProgramFile("System\\Redactis.log")); }

private:
  std::vector<std::string> Made;
};

// The capital H matters although the folder is made as "help": the log is compared as text, and
// the paths in it are spelled this way.
std::string RtfSource(char const* name) {
  return InProgram(std::string("Help\\Project\\English\\") + name);
}

// What a person does in the editor: one step per tick of a thread timer that
// runs inside the editor's own loop; a step answers true when done.
using TStep = std::function<bool(HWND editor)>;
// The state shared by HelpOnEdit, which fills it and reads it at the end, and RunStep, which
// advances it. Both run on the application thread, so no lock is needed.
struct TScript {
  std::vector<TStep> Steps;
  std::size_t Next = 0;
  bool Opened = false;
  // Set while a step runs. A step that lets messages through could otherwise be entered again by
  // the next tick.
  bool Busy = false;
  std::string TokenShown;
  // Ticks after the last step while the editor stays open; at the limit it
  // is cancelled, so that a test that fails never hangs in its loop.
  int Lingering = 0;
  bool Forced = false;
};
// At 60 ms a tick this is a little under two seconds.
constexpr int kLingerTicks = 30;
// A timer callback without a window gets no pointer of the caller's, so the running script is
// reached through this global. It is null when no script runs.
TScript* gScript = nullptr;

// Tells the editor by its visible "Help ID" title. Returning FALSE ends the enumeration at the
// first match.
BOOL CALLBACK FindEditorWindow(HWND window, LPARAM found) {
  if (::IsWindowVisible(window) && TWindow::GetWindowText(window).GetLength() > 0 &&
      AreEqual(TWindow::GetWindowText(window).c_str(), "Help ID")) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Searches the calling thread's windows, so it must be called on the application thread; elsewhere
// it would find nothing and the editor would seem closed.
HWND FindEditor() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindEditorWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Runs at most one step per tick and does nothing while no editor is visible, both before it opens
// and after it closes. A step that closes the editor before the last one therefore leaves the
// script unfinished.
void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD) {
  if (gScript == nullptr || gScript->Busy) {
    return;
  }
  HWND const editor = FindEditor();
  if (editor == nullptr) {
    return;
  }
  if (gScript->Next >= gScript->Steps.size()) {
    // The comparison is for equality, so the cancel is posted once however many ticks follow. It
    // is posted rather than sent so that this callback returns before the editor closes.
    if (++gScript->Lingering == kLingerTicks) {
      gScript->Forced = true;
      ::PostMessageA(editor, WM_COMMAND, IDCANCEL, 0);
    }
    return;
  }
  // Read before the first step runs, so this is the token the editor's set-up put there and not
  // something the script typed.
  if (!gScript->Opened) {
    gScript->Opened = true;
    gScript->TokenShown = TWindow::GetWindowText(::GetDlgItem(editor, kHelpIdToken)).c_str();
  }
  gScript->Busy = true;
  bool const done = gScript->Steps[gScript->Next](editor);
  gScript->Busy = false;
  // A step that answers false stays current and runs again on the next tick; Wait is built on
  // this.
  if (done) {
    ++gScript->Next;
  }
}

// Keys through the input queue, without running the messages: the editor's
// loop runs them once the step is over.
void SendText(char const* text) {
  for (char const* c = text; *c; ++c) {
    SHORT const scan = ::VkKeyScanA(*c);
    bool const shift = (scan & 0x100) != 0;
    if (shift) {
      UvelleTest::SendKey(VK_SHIFT, true);
    }
    UvelleTest::SendKey(static_cast<WORD>(scan & 0xFF), true);
    UvelleTest::SendKey(static_cast<WORD>(scan & 0xFF), false);
    if (shift) {
      UvelleTest::SendKey(VK_SHIFT, false);
    }
  }
}

void SendClick(HWND control) {
  POINT const centre = UvelleTest::CentreOf(control);
  int const width = ::GetSystemMetrics(SM_CXSCREEN);
  int const height = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT inputs[3] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_MOUSE;
    // Absolute mouse input runs from 0 to 65535 across the primary screen, not in pixels. On a
    // screen 1920 wide, x = 960 gives (960 * 65535 + 960) / 1919 = 32785. The added half width
    // makes up for the division's rounding down.
    input.mi.dx = static_cast<LONG>((centre.x * 65535L + width / 2) / (width - 1));
    input.mi.dy = static_cast<LONG>((centre.y * 65535L + height / 2) / (height - 1));
  }
  // Move, press and release go out in one SendInput call, so no other input can come between them.
  inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(3, inputs, sizeof(INPUT));
}

// HelpOnEdit holds Ctrl and Shift down when the editor opens. This has to be the first step, or
// the keys typed next would arrive as Ctrl and Shift combinations instead of text.
TStep ReleaseModifiers() {
  return [](HWND) {
    UvelleTest::SendKey(VK_SHIFT, false);
    UvelleTest::SendKey(VK_CONTROL, false);
    return true;
  };
}

// Focuses the control, selects its text and types over it.
TStep TypeInto(int id, char const* text) {
  // The step keeps the pointer and not the text, so the text must live until the script has run; a
  // literal does. Focus and selection take effect at once, while the keys wait in the queue and
  // replace the selection when the editor's loop reads them.
  return [id, text](HWND editor) {
    HWND const control = ::GetDlgItem(editor, id);
    ::SetFocus(control);
    ::SendMessageA(control, EM_SETSEL, 0, -1);
    SendText(text);
    return true;
  };
}

TStep Click(int id) {
  // The click is queued and reaches the button after the step has returned, by way of the screen
  // position. The button must therefore be visible and uncovered.
  return [id](HWND editor) {
    SendClick(::GetDlgItem(editor, id));
    return true;
  };
}

// A field of the framework's own (no system edit) gets its text as a paste
// would put it.
TStep SetField(int id, char const* text) {
  // As in TypeInto, only the pointer is kept. The c_str() of a temporary still works inside the
  // HelpOnEdit call, because the temporary lives until that whole expression ends.
  return [id, text](HWND editor) {
    ::SetFocus(::GetDlgItem(editor, id));
    // The main window serves only to turn the control's handle into its framework object.
    TWindow* const frame = DocManager()->GetMainWindow();
    auto* const field = dynamic_cast<TStringEditControl*>(
        frame ? frame->GetWindowPtr(::GetDlgItem(editor, id)) : nullptr);
    if (field == nullptr) {
      // The failure is noted and the step still answers true, so the script goes on to its closing
      // step instead of repeating this one.
      ADD_FAILURE() << "no field " << id;
      return true;
    }
    field->SetText(TString<char>(text).to_wstr(), false, true, false);
    return true;
  };
}

TStep Wait(int ticks) {
  // The count is shared because std::function copies the lambda, and a lambda that is not mutable
  // cannot change an int it holds by value. Wait(2) answers false on the first tick, with 1 left,
  // and true on the second.
  auto left = std::make_shared<int>(ticks);
  return [left](HWND) { return --*left <= 0; };
}

struct TResult {
  bool Opened = false;
  bool Finished = false;
  // False when the tick limit had to cancel the editor, even though its window is gone by then.
  bool Closed = false;
  std::string TokenShown;
};

// On the application thread: a dialog with help id 7 whose edit 100 the
// person asks help on with Ctrl and Shift held (the system's help request of
// the control, which its window passes on to the dialog); the steps run in
// the editor that opens inside the request.
TResult HelpOnEdit(std::vector<TStep> steps) {
  // Results are carried out of the application thread in this local, so each test can check them
  // after the instance has closed and released the library.
  TResult result;
  OnDocAppThread<TDocApp>([&](TDocApp& app) {
    TModule english(InProgram("system\\EnglishRsc_Kv.dll").c_str(), true, true);
    // The previous module is put back at the end, since english is destroyed when the lambda
    // returns.
    TModule* const previous = GetLocalizedRsc();
    SetLocalizedRsc(&english, false);
    app.MakeShell();
    app.OnInitInstance();
    auto* const dialog = new UvelleTest::TTestDialog(app.TheFrame);
    dialog->Create();
    dialog->ShowWindow(SW_SHOW);
    ::SetWindowContextHelpId(dialog->GetHandle(), kDialogHelpId);
    HWND const edit = ::GetDlgItem(dialog->GetHandle(), kEditId);
    ::SetForegroundWindow(dialog->GetHandle());
    // A real click on the edit gives it the focus and leaves the cursor on it, so the mouse
    // position read for the request below lies over the control.
    UvelleTest::MoveMouseTo(UvelleTest::CentreOf(edit));
    UvelleTest::LeftButton(true);
    UvelleTest::LeftButton(false);

    TScript script;
    script.Steps = std::move(steps);
    gScript = &script;
    // A timer without a window belongs to the thread, so its ticks are dispatched by whichever
    // message loop runs there, the editor's included. It must start before the request, because
    // the request does not return while the editor is open.
    UINT_PTR const timer = ::SetTimer(nullptr, 0, 60, RunStep);
    // Both keys must be down before WM_HELP is sent, as they are what turns the help request into
    // a call for the editor.
    UvelleTest::Key(VK_CONTROL, true);
    UvelleTest::Key(VK_SHIFT, true);
    HELPINFO request{};
    request.cbSize = sizeof request;
    request.iContextType = HELPINFO_WINDOW;
    request.iCtrlId = kEditId;
    request.hItemHandle = edit;
    ::GetCursorPos(&request.MousePos);
    ::SendMessageA(edit, WM_HELP, 0, reinterpret_cast<LPARAM>(&request));
    // When the editor has run its script this holds at once. If it never opened, no step has
    // advanced, so the wait runs to its limit and Opened stays false.
    UvelleTest::PumpUntil([&] { return script.Next >= script.Steps.size() && !FindEditor(); },
                          10000);
    ::KillTimer(nullptr, timer);
    // Cleared because script is a local. Killing a timer does not take back a tick already in the
    // queue, and RunStep ignores such a tick once this is null.
    gScript = nullptr;
    // Lets go of whatever is still held, such as Ctrl and Shift when no step ran to release them.
    UvelleTest::ReleaseInput();
    result.Opened = script.Opened;
    result.Finished = script.Next >= script.Steps.size();
    result.Closed = !script.Forced && FindEditor() == nullptr;
    result.TokenShown = script.TokenShown;
    // An editor left open is closed only after the result is filled in, so this tidying cannot
    // hide the failure from Closed.
    if (HWND const left = FindEditor()) {
      ::SendMessageA(left, WM_COMMAND, IDCANCEL, 0);
      UvelleTest::PumpFor(100);
    }
    dialog->Destroy(IDCANCEL);
    app.OnCloseInstance();
    SetLocalizedRsc(previous, false);
  });
  return result;
}

// Builds one table record: key and control in two bytes each, number in four, low byte first.
// Record(7, 100, 257) gives 07 00 64 00 01 01 00 00. The explicit length of 8 keeps the zero
// bytes.
std::string Record(int key, int control, long number) {
  char const bytes[8] = {
      static_cast<char>(key & 0xFF),          static_cast<char>(key >> 8 & 0xFF),
      static_cast<char>(control & 0xFF),      static_cast<char>(control >> 8 & 0xFF),
      static_cast<char>(number & 0xFF),       static_cast<char>(number >> 8 & 0xFF),
      static_cast<char>(number >> 16 & 0xFF), static_cast<char>(number >> 24 & 0xFF)};
  return std::string(bytes, 8);
}

// The numbers leave 257 as the first gap, which is what a new token gets in these tests. The lines
// are already sorted, so a rewrite without a new token gives the same bytes.
std::string const kHeader = "#define\tIDH_old\t256\r\n"
                            "#define\tIDH_other\t258\r\n";

// The blank in "my topic" becomes an underscore and the prefix is added. The starting table is out
// of order on purpose: key 7 stands before key 3.
TEST(HelpIdEditorTest, CtrlShiftHelpOpensTheEditorThatNamesNumbersAndRewritesTheFiles) {
  TBoxScope const boxes;
  TAuthoringFiles const files(kHeader, Record(kDialogHelpId, 5, 258) + Record(3, 1, 256));
  TResult const result = HelpOnEdit(
      {ReleaseModifiers(), TypeInto(kHelpIdToken, "my topic"), Wait(2), Click(kHelpIdApply)});
  ASSERT_TRUE(result.Opened);
  EXPECT_EQ(result.TokenShown, "") << "the edit had no record";
  EXPECT_TRUE(result.Closed);
  EXPECT_EQ(ReadProgramFile(HelpAuthoring::kHeaderFile), "#define\tIDH_my_topic\t257\r\n"
                                                         "#define\tIDH_old\t256\r\n"
                                                         "#define\tIDH_other\t258\r\n");
  // The whole table is sorted again on saving, so key 3 moves to the front and the new record
  // follows control 5 under key 7.
  EXPECT_EQ(ReadProgramFile(HelpAuthoring::kTableFile), Record(3, 1, 256) +
                                                            Record(kDialogHelpId, 5, 258) +
                                                            Record(kDialogHelpId, kEditId, 257));
  // Applying also leaves the full token name on the clipboard.
  EXPECT_EQ(std::string(GetTextFromClipboard().c_str()), "IDH_my_topic");
  EXPECT_TRUE(Boxes().Shown().empty());
}

// "IDH_OTHER" finds IDH_other without regard to case, so the existing 258 is used and the header
// gets no second spelling. The table still holds one record, with 256 replaced by 258.
TEST(HelpIdEditorTest, AControlWithARecordShowsItsTokenAndTakesAnotherWithoutAQuestion) {
  TBoxScope const boxes;
  TAuthoringFiles const files(kHeader, Record(kDialogHelpId, kEditId, 256));
  TResult const result = HelpOnEdit(
      {ReleaseModifiers(), TypeInto(kHelpIdToken, "IDH_OTHER"), Wait(2), Click(kHelpIdApply)});
  ASSERT_TRUE(result.Opened);
  EXPECT_EQ(result.TokenShown, "IDH_old");
  EXPECT_EQ(ReadProgramFile(HelpAuthoring::kTableFile), Record(kDialogHelpId, kEditId, 258));
  EXPECT_EQ(ReadProgramFile(HelpAuthoring::kHeaderFile), kHeader);
  EXPECT_TRUE(Boxes().Shown().empty());
}

TEST(HelpIdEditorTest, AnExistingNameForAControlWithoutARecordIsAskedForAndCancelChangesNothing) {
  // The list holds the answer for the one box expected here: Cancel to the question about the
  // existing token.
  TBoxScope const boxes({IDCANCEL});
  TAuthoringFiles const files(kHeader, "");
  TResult const result = HelpOnEdit(
      {ReleaseModifiers(), TypeInto(kHelpIdToken, "IDH_old"), Wait(2), Click(kHelpIdApply)});
  ASSERT_TRUE(result.Opened);
  EXPECT_TRUE(result.Closed) << "Apply closes also when the step ended early";
  ASSERT_EQ(Boxes().Shown().size(), 1u);
  EXPECT_NE(Boxes().Shown()[0].find("Token already exists. Are you sure?"), std::string::npos);
  EXPECT_FALSE(ProgramFileExists(HelpAuthoring::kTableFile));
  EXPECT_EQ(ReadProgramFile(HelpAuthoring::kHeaderFile), kHeader);
}

// Adding a topic first applies the token, then loads the library, opens the project's sources and
// passes the fields on. Boxes 200 and 202 are ticked, which gives "PLENA;BREVA".
TEST(HelpIdEditorTest, AddingATopicOpensTheSourcesAndPassesTheFieldsInOrder) {
  TBoxScope const boxes;
  TAuthoringFiles files(kHeader, "");
  files.WriteProject();
  files.InstallLibrary(HelpAuthoring::kLibraryFile, "");
  TResult const result = HelpOnEdit(
      {ReleaseModifiers(), TypeInto(kHelpIdToken, "new topic"), TypeInto(kHelpIdTitle, "Main"),
       TypeInto(kHelpIdKeywords, "alpha"), TypeInto(kHelpIdALinks, "beta"),
       SetField(kHelpIdRtfFile, RtfSource("Topics.rtf").c_str()), Click(kHelpIdFirstEdition),
       Click(kHelpIdFirstEdition + 2), Wait(2), Click(kHelpIdAddTopic)});
  ASSERT_TRUE(result.Opened);
  EXPECT_TRUE(result.Closed) << "a topic added closes the editor";
  std::vector<std::string> const log = TAuthoringFiles::Log();
  // XB_Open gets both listed sources, Sub\More.rtf too, although that file was not created. The
  // last line appears because HelpOnEdit closes the instance before it returns.
  std::vector<std::string> const expected{
      "XB_Init", "XB_Open|4242|" + RtfSource("Topics.rtf") + "|" + RtfSource("Sub\\More.rtf"),
      "XB_AddTopic|4242|" + RtfSource("Topics.rtf") + "|IDH_new_topic|Main|PLENA;BREVA|alpha|beta",
      "XB_End|4242"};
  EXPECT_EQ(log, expected);
  // IDH_new_topic sorts before IDH_old, so its line with the free number 257 stands in front of
  // the old header.
  EXPECT_EQ(ReadProgramFile(HelpAuthoring::kHeaderFile),
            "#define\tIDH_new_topic\t257\r\n" + kHeader);
  EXPECT_TRUE(Boxes().Shown().empty());
}

// The library is loaded and opens its sources, but the log goes from XB_Open straight to XB_End
// with no XB_AddTopic. The editor stays open after the message, so the script has to cancel it.
TEST(HelpIdEditorTest, AMissingRtfFileIsReportedAndNothingIsAdded) {
  TBoxScope const boxes;
  TAuthoringFiles files(kHeader, "");
  files.WriteProject();
  files.InstallLibrary(HelpAuthoring::kLibraryFile, "");
  TResult const result = HelpOnEdit({ReleaseModifiers(), TypeInto(kHelpIdToken, "x"),
                                     SetField(kHelpIdRtfFile, RtfSource("Gone.rtf").c_str()),
                                     Wait(2), Click(kHelpIdAddTopic), Wait(4), Click(IDCANCEL)});
  ASSERT_TRUE(result.Opened);
  ASSERT_EQ(Boxes().Shown().size(), 1u);
  EXPECT_NE(Boxes().Shown()[0].find("This RTF file does not exist!"), std::string::npos);
  std::vector<std::string> const log = TAuthoringFiles::Log();
  // Stops the test here on a wrong count, as the lines below index into the log.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "XB_Init");
  EXPECT_EQ(log[1].rfind("XB_Open|4242|", 0), 0u);
  EXPECT_EQ(log[2], "XB_End|4242");
}

// The first click loads the library and, finding nothing, asks a second time; the second click
// finds it loaded and asks once. That makes three XB_GotoTopic lines, which with XB_Init, XB_Open
// and XB_End come to six. Each click ends in one message, hence two boxes.
TEST(HelpIdEditorTest, ATopicNotFoundIsAskedTwiceOnlyByTheCommandThatLoadedTheLibrary) {
  TBoxScope const boxes;
  TAuthoringFiles files(kHeader, "");
  files.WriteProject();
  files.InstallLibrary(HelpAuthoring::kLibraryFile, "Found=0\r\n");
  TResult const result = HelpOnEdit({ReleaseModifiers(), TypeInto(kHelpIdToken, "IDH_old"), Wait(2),
                                     Click(kHelpIdGotoTopic), Wait(4), Click(kHelpIdGotoTopic),
                                     Wait(4), Click(IDCANCEL)});
  ASSERT_TRUE(result.Opened);
  std::vector<std::string> const log = TAuthoringFiles::Log();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[2], "XB_GotoTopic|4242|IDH_old");
  EXPECT_EQ(log[3], "XB_GotoTopic|4242|IDH_old");
  EXPECT_EQ(log[4], "XB_GotoTopic|4242|IDH_old");
  EXPECT_EQ(log[5], "XB_End|4242") << "the instance's close releases the library";
  std::vector<std::string> const shown = Boxes().Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("Topic Not Found"), std::string::npos);
}

TEST(HelpIdEditorTest, WithoutTheLibraryInItsFolderTheTopicCommandsDoNothing) {
  TBoxScope const boxes;
  TAuthoringFiles files(kHeader, "");
  files.WriteProject();
  // A library of that name beside the program, where the system's search
  // for a bare name would find it, is not the program's.
  files.InstallLibrary("Redactis.dll", "");
  // Without the library Add Topic does not close the editor, so the script ends with Cancel.
  TResult const result = HelpOnEdit({ReleaseModifiers(), TypeInto(kHelpIdToken, "solo"), Wait(2),
                                     Click(kHelpIdGotoTopic), Wait(3), Click(kHelpIdAddTopic),
                                     Wait(3), Click(IDCANCEL)});
  ASSERT_TRUE(result.Opened);
  EXPECT_TRUE(Boxes().Shown().empty());
  EXPECT_FALSE(ProgramFileExists("System\\Redactis.log"));
  // Shows directly that the copy beside the program was not taken.
  EXPECT_FALSE(HelpAuthoring::TRedactis::IsBound());
  // The token was still applied by the add command.
  EXPECT_EQ(ReadProgramFile(HelpAuthoring::kHeaderFile),
            "#define\tIDH_old\t256\r\n#define\tIDH_other\t258\r\n#define\tIDH_solo\t257\r\n");
}

} // namespace

namespace {

TStep ExpectTexts(char const* token, char const* store) {
  // The checks use EXPECT because the ASSERT macros return without a value, which a step answering
  // a bool cannot do.
  return [token, store](HWND editor) {
    EXPECT_EQ(std::string(TWindow::GetWindowText(::GetDlgItem(editor, kHelpIdToken)).c_str()),
              token);
    EXPECT_EQ(std::string(TWindow::GetWindowText(::GetDlgItem(editor, kHelpIdStore)).c_str()),
              store);
    return true;
  };
}

// Copy keeps the text as typed, "shared" without a prefix, since the prefix is added on applying.
// The store outlives the first application instance; files spans both openings, so its destructor
// does not clear the store in between.
TEST(HelpIdEditorTest, CopyKeepsTheTokenForThePasteOfALaterOpening) {
  TBoxScope const boxes;
  TAuthoringFiles const files(kHeader, "");
  TResult const first =
      HelpOnEdit({ReleaseModifiers(), TypeInto(kHelpIdToken, "shared"), Wait(2), Click(kHelpIdCopy),
                  Wait(3), ExpectTexts("shared", "shared"), Click(IDCANCEL)});
  ASSERT_TRUE(first.Opened);
  TResult const second =
      HelpOnEdit({ReleaseModifiers(), TypeInto(kHelpIdToken, "other"), Wait(2), Click(kHelpIdPaste),
                  Wait(3), ExpectTexts("shared", "shared"), Click(IDCANCEL)});
  ASSERT_TRUE(second.Opened);
  EXPECT_TRUE(second.Closed);
  EXPECT_EQ(std::string(TDialogEditHelpId::GetTokenStore().c_str()), "shared");
  EXPECT_FALSE(ProgramFileExists(HelpAuthoring::kTableFile)) << "cancel applies nothing";
}

} // namespace

namespace {

TStep ExpectEditions(std::vector<bool> ticked, std::string rtf) {
  // Both values are copied into the step, so unlike the steps holding a text pointer it does not
  // depend on the caller's variables. ticked needs four entries, one for each box from 200 to 203.
  return [ticked, rtf](HWND editor) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(::IsDlgButtonChecked(editor, kHelpIdFirstEdition + i) == BST_CHECKED,
                ticked[static_cast<std::size_t>(i)])
          << "edition box " << kHelpIdFirstEdition + i;
    }
    TWindow* const frame = DocManager()->GetMainWindow();
    auto* const field = dynamic_cast<TStringEditControl*>(
        frame ? frame->GetWindowPtr(::GetDlgItem(editor, kHelpIdRtfFile)) : nullptr);
    EXPECT_NE(field, nullptr);
    if (field) {
      EXPECT_EQ(std::string(field->GetText().to_astr().c_str()), rtf);
    }
    return true;
  };
}

// The second opening starts from boxes 201 and 203. Its clicks clear 203 and tick 200, so the
// third must show 200 and 201. The file name is not touched again and must come through both
// times.
TEST(HelpIdEditorTest, TheEditionBoxesAndTheRtfFileCarryOverToTheNextOpening) {
  TBoxScope const boxes;
  TAuthoringFiles const files(kHeader, "");
  std::string const rtf = RtfSource("Topics.rtf");
  TResult const first =
      HelpOnEdit({ReleaseModifiers(), ExpectEditions({false, false, false, false}, ""),
                  Click(kHelpIdFirstEdition + 1), Click(kHelpIdFirstEdition + 3),
                  SetField(kHelpIdRtfFile, rtf.c_str()), Wait(3), Click(IDCANCEL)});
  ASSERT_TRUE(first.Opened);
  EXPECT_TRUE(first.Closed);
  // Cancelled, yet the boxes and the file are kept; the next opening
  // changes them again, and the one after that shows the change.
  TResult const second = HelpOnEdit(
      {ReleaseModifiers(), ExpectEditions({false, true, false, true}, rtf),
       Click(kHelpIdFirstEdition + 3), Click(kHelpIdFirstEdition), Wait(3), Click(IDCANCEL)});
  ASSERT_TRUE(second.Opened);
  TResult const third = HelpOnEdit(
      {ReleaseModifiers(), ExpectEditions({true, true, false, false}, rtf), Click(IDCANCEL)});
  ASSERT_TRUE(third.Opened);
  EXPECT_TRUE(third.Closed);
  EXPECT_FALSE(ProgramFileExists(HelpAuthoring::kTableFile)) << "cancel applies nothing";
}

// Ends a dialog that is still open when it should have closed itself long
// ago, so that a failure fails instead of hanging in its loop.
bool gGuardFired = false;
// The timer is killed first, so the guard acts once. The flag is set only when a dialog was really
// left, which tells a forced end from one the dialog made itself.
void CALLBACK EndLeftDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  if (HWND const left = FindEditor()) {
    gGuardFired = true;
    ::PostMessageA(left, WM_COMMAND, IDCANCEL, 0);
  }
}

TEST(HelpIdEditorTest, TheDummyRunsTheEditorsTemplateAndClosesItself) {
  bool built = false;
  int result = 0;
  DWORD took = 0;
  OnDocAppThread<TDocApp>([&](TDocApp& app) {
    TModule english(InProgram("system\\EnglishRsc_Kv.dll").c_str(), true, true);
    TModule* const previous = GetLocalizedRsc();
    SetLocalizedRsc(&english, false);
    app.MakeShell();
    gGuardFired = false;
    // Set before Execute, which does not return until the dialog ends. At 3000 ms it fires well
    // after the 2000 ms the test allows, so a forced end fails the time check as well as the flag.
    UINT_PTR const guard = ::SetTimer(nullptr, 0, 3000, EndLeftDialog);
    DWORD const start = ::GetTickCount();
    TDialogDummy dummy(app.TheFrame);
    result = dummy.Execute();
    took = ::GetTickCount() - start;
    ::KillTimer(nullptr, guard);
    // Checked on the application thread, where FindEditor can see the dialog's window if one is
    // left.
    built = dummy.GetHandle() == nullptr && FindEditor() == nullptr;
    SetLocalizedRsc(previous, false);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(gGuardFired);
  EXPECT_LT(took, 2000u);
  EXPECT_TRUE(built) << "nothing of it is left";
}

} // namespace
