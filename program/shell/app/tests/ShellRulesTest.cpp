// The application's tables and rules without a running program: keyboard
// shortcuts, play channels, desktop drops, the Undo and Redo texts, the
// speed-bar catalogue, the CD-description hand-off and the help menu's
// dialogs.
#include "foundation/persistence/TConfig.h"
#include "foundation/sync/TVitalInterThreadMessage.h"
#include "foundation/tests/TestData.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/TDocTemplate.h"
#include "framework/docview/TDocument.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TGdiBase.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/app/AppIds.h"
#include "program/shell/app/AppShortcuts.h"
#include "program/shell/app/SaveAllDialog.h"
#include "program/shell/app/WFrameWindow.h"
#include "program/shell/app/WaveApp.h"
#include "program/shell/app/WaveMDIClient.h"
#include "program/shell/app/WaveStatusBar.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The parameter order differs from the initializer's: numLock comes last in a call but is stored
// before shift and ctrl. Key(VK_NUMPAD1, 79, false, false, false, true) therefore sets Num Lock
// and nothing else.
TKeyState Key(int virtualKey, int scan, bool extended = false, bool shift = false,
              bool ctrl = false, bool numLock = false) {
  return {extended, virtualKey, scan, numLock, shift, ctrl};
}

// Gives 0 when no row matches, so the tests below read 0 as "no shortcut". It passes no predicate,
// which is why the cases for another child call FindShortcut themselves.
int ActionFor(TKeyState const& key, EShortcutTarget target = EShortcutTarget::AudioChild) {
  TShortcutRow const* const row = FindShortcut(kStandardShortcuts, key, target, nullptr);
  return row ? row->Action : 0;
}

// Two look-ups are chained: the key gives an action number through ActionFor, and
// ShortcutFrameCommand turns that number into a menu command.
TEST(Shortcuts, KeysGiveTheirCommandsInAnAudioWindow) {
  struct TCase {
    char const* Name;
    TKeyState Key;
    int Command;
  };
  TCase const cases[] = {
      {"keypad Enter", Key(VK_RETURN, 28, true), kCmPlay},
      {"F6", Key(VK_F6, 64), kCmPlaySelection},
      {"Shift+F6", Key(VK_F6, 64, false, true), kCmPlayLoop},
      {"F7", Key(VK_F7, 65), kCmStop},
      {"F3", Key(VK_F3, 61), kCmUndo},
      {"F4", Key(VK_F4, 62), kCmRedo},
      {"keypad 0 as Insert without Num Lock", Key(VK_INSERT, 82), kCmStop},
      {"keypad decimal", Key(VK_DECIMAL, 83), kCmCenterPosition},
      {"Ctrl+F9", Key(VK_F9, 67, false, false, true), kCmPlayOptions},
      {"F9", Key(VK_F9, 67), kCmKeyOnly},
  };
  for (TCase const& c : cases) {
    int const action = ActionFor(c.Key);
    EXPECT_EQ(c.Command, ShortcutFrameCommand(action, false)) << c.Name;
  }
  // Space has one action but two commands: the flag passed to ShortcutFrameCommand decides whether
  // the same action plays or stops.
  int const space = ActionFor(Key(VK_SPACE, 57));
  EXPECT_EQ(kCmPlay, ShortcutFrameCommand(space, false));
  EXPECT_EQ(kCmStop, ShortcutFrameCommand(space, true));
}

TEST(Shortcuts, GreyKeysAndAltFormsMatchNothing) {
  // The grey End and Down keys carry the extended bit.
  EXPECT_EQ(0, ActionFor(Key(VK_END, 79, true)));
  EXPECT_EQ(0, ActionFor(Key(VK_DOWN, 80, true)));
  // Both Enter keys report scan 28 and differ in the extended bit. Without the bit this is the
  // main Enter key, which must stay free for normal use.
  EXPECT_EQ(0, ActionFor(Key(VK_RETURN, 28)));
  // Keypad 1 and 2 go to the selection edges, with Shift they mark them,
  // whatever the Num Lock state.
  EXPECT_EQ(10, ActionFor(Key(VK_NUMPAD1, 79, false, false, false, true)));
  EXPECT_EQ(10, ActionFor(Key(VK_END, 79)));
  EXPECT_EQ(8, ActionFor(Key(VK_END, 79, false, true, false, false)));
  // With Num Lock on, Windows reports Shift+keypad 1 as VK_END and hides the Shift key. End with
  // Num Lock on and no Shift flag must therefore count as the shifted key and give 8, not 10.
  EXPECT_EQ(8, ActionFor(Key(VK_END, 79, false, false, false, true)));
  EXPECT_EQ(9, ActionFor(Key(VK_DOWN, 80, false, false, false, true)));
  // Ctrl+F2 is a row of its own that does nothing: the key goes on.
  EXPECT_EQ(23, ActionFor(Key(VK_F2, 60, false, false, true)));
  EXPECT_EQ(0, ShortcutFrameCommand(23, false));
}

TEST(Shortcuts, AModalDialogTakesOnlyItsMarkedRowsAndNoChildNone) {
  EXPECT_EQ(0, ActionFor(Key(VK_SPACE, 57), EShortcutTarget::ModalDialog));
  EXPECT_EQ(0, ActionFor(Key(VK_NUMPAD4, 75), EShortcutTarget::ModalDialog));
  EXPECT_EQ(4, ActionFor(Key(VK_F6, 64), EShortcutTarget::ModalDialog));
  EXPECT_EQ(22, ActionFor(Key(VK_F2, 60), EShortcutTarget::ModalDialog));
  // F6 is a telling key here, since even a modal dialog takes it: the miss can only come from the
  // target.
  EXPECT_EQ(0, ActionFor(Key(VK_F6, 64), EShortcutTarget::None));
  // Another child answers for itself.
  auto const onlySpace = [](int action) { return action == 25; };
  EXPECT_NE(nullptr, FindShortcut(kStandardShortcuts, Key(VK_SPACE, 57),
                                  EShortcutTarget::OtherChild, onlySpace));
  EXPECT_EQ(nullptr, FindShortcut(kStandardShortcuts, Key(VK_F6, 64), EShortcutTarget::OtherChild,
                                  onlySpace));
}

// The virtual key is the same in both searches and the scan code alone differs, so a table that
// matched on the virtual key would fail the second check.
TEST(Shortcuts, JapaneseTableUsesItsOwnScanCodes) {
  EXPECT_NE(nullptr, FindShortcut(kJapaneseShortcuts, Key(VK_SPACE, 52),
                                  EShortcutTarget::AudioChild, nullptr));
  EXPECT_EQ(nullptr, FindShortcut(kJapaneseShortcuts, Key(VK_SPACE, 57),
                                  EShortcutTarget::AudioChild, nullptr));
}

TEST(Shortcuts, ARealKeyPressReachesTheMessageAsTheTablesReadIt) {
  // One round trip through the system: the keypad Enter arrives with the
  // extended bit and scan 28, as the table's second row wants it.
  HWND const window = ::CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                        200, 80, nullptr, nullptr, nullptr, nullptr);
  // SendInput feeds whichever window has the keyboard focus, so the window must exist and be
  // brought to the front before the key is sent.
  ASSERT_NE(nullptr, window);
  ::SetForegroundWindow(window);
  ::SetFocus(window);
  INPUT input[2] = {};
  for (INPUT& i : input) {
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = VK_RETURN;
    i.ki.wScan = 28;
    i.ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
  }
  // The second event releases the key. Without it the system would go on treating Enter as held
  // down after the test.
  input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
  ::SendInput(2, input, sizeof(INPUT));
  MSG msg{};
  bool seen = false;
  DWORD const start = ::GetTickCount();
  // The subtraction is unsigned, so the three-second limit stays right even if the tick count
  // wraps to zero during the wait.
  while (!seen && ::GetTickCount() - start < 3000) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        seen = true;
        TKeyState key = KeyStateOf(msg);
        EXPECT_TRUE(key.Extended);
        EXPECT_EQ(28, key.ScanCode);
        EXPECT_EQ(1, ActionFor(key));
      }
      ::DispatchMessageA(&msg);
    }
    ::Sleep(10);
  }
  // The checks on the key run only if it arrives; this one turns a key that never came into a
  // failure instead of a silent pass.
  EXPECT_TRUE(seen);
  ::DestroyWindow(window);
}

// In the mask 1 is the left channel, 2 the right and 3 both. A command flips its own bit: 3 with
// play-left gives 2, and 2 gives 3. Where that would leave 0, as for 1 with play-left, the other
// channel is switched on instead, so playback never ends up without a channel in these cases.
TEST(PlayChannels, TogglingTheOnlyChannelSwitchesToTheOther) {
  EXPECT_EQ(2, NextChannelMask(1, kCmPlayLeft));
  EXPECT_EQ(2, NextChannelMask(3, kCmPlayLeft));
  EXPECT_EQ(3, NextChannelMask(2, kCmPlayLeft));
  EXPECT_EQ(1, NextChannelMask(2, kCmPlayRight));
  EXPECT_EQ(1, NextChannelMask(3, kCmPlayRight));
  EXPECT_EQ(3, NextChannelMask(1, kCmPlayRight));
}

TEST(Desktop, DropCursorsByKind) {
  EXPECT_EQ(939, DesktopDropCursor(6));
  EXPECT_EQ(879, DesktopDropCursor(1));
  EXPECT_EQ(17037, DesktopDropCursor(2));
  EXPECT_EQ(17037, DesktopDropCursor(5));
}

// Language 7 has a home page of its own, whereas 10 shares the home page of 9 and 12 shares its
// support page.
TEST(Desktop, WebPagesFollowTheLanguage) {
  EXPECT_STRNE(WebAddress(kCmWebHome, 7), WebAddress(kCmWebHome, 9));
  EXPECT_STREQ(WebAddress(kCmWebHome, 9), WebAddress(kCmWebHome, 10));
  EXPECT_STREQ(WebAddress(kCmWebSupport, 12), WebAddress(kCmWebSupport, 9));
  // A command that is no web command gives an empty string and not nullptr; EXPECT_STREQ tells the
  // two apart.
  EXPECT_STREQ("", WebAddress(kCmPlay, 9));
}

class DesktopHelp : public ProgramTest::TLanguageFilesTest {};

// The help menu's two commands open their dialogs where they had none.
TEST_F(DesktopHelp, FeedbackAndSystemInformationOpenTheirDialogs) {
  WaveMDIClient client(true);
  struct TCase {
    int Command;
    char const* Caption;
  } const cases[] = {{kCmFeedback, "Send feedback"}, {kCmSystemInfo, "System information"}};
  for (TCase const& c : cases) {
    // The answer is arranged before the command is sent, so that it is already in place when the
    // dialog opens. The posted IDCANCEL stands for a press of Cancel.
    ProgramTest::AnswerWhenShown(ProgramTest::Titled(c.Caption), [](HWND dialog) {
      ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    client.EvCommand(static_cast<UINT>(c.Command), nullptr, 0);
    EXPECT_TRUE(ProgramTest::Answered()) << c.Caption;
  }
}

class FrameTexts : public ProgramTest::TLanguageFilesTest {};

TEST_F(FrameTexts, LongUndoNamesAreCutAtSixty) {
  std::string const name(70, 'n');
  std::string const undo = BuildUndoMenuText(false, name.c_str()).c_str();
  // Text 1797 marks the cut: it follows the sixty letters here, while the short "Gain" below goes
  // without it. The key names after the tab are localized too, so the expected text is put
  // together from ProgramText instead of being written out.
  std::string const expected = std::string(ProgramText(408)) + " " + std::string(60, 'n') +
                               ProgramText(1797) + "\t" + ProgramText(977) + "+Z";
  EXPECT_EQ(expected, undo);
  std::string const redo = BuildUndoMenuText(true, "Gain").c_str();
  EXPECT_EQ(std::string(ProgramText(409)) + " Gain\t" + ProgramText(977) + "+" + ProgramText(1591) +
                "+Z",
            redo);
  // With an empty name the space in front of it goes as well, and the tab follows text 408
  // directly.
  EXPECT_EQ(std::string(ProgramText(408)) + "\t" + ProgramText(977) + "+Z",
            BuildUndoMenuText(false, "").c_str());
}

// Application object for the frame tests below. It adds nothing to TDocManager except fixed
// constructor arguments, so that it can be created without any.
class TFrameApp : public TDocManager {
public:
  TFrameApp() : TDocManager("framebar", nullptr, false, 0, 0, 0, false, false) {}
};

// The status bar's font follows the framework's own "StatusBar"/"Font" in
// the frame's section; a group of that name at the top is not the one.
TEST(FrameStatusBar, TheFrameworksFontChoiceMakesTheBarBold) {
  // Both values are tried, so a bar that ignores the setting and keeps one fixed weight fails in
  // one of the rounds.
  for (int const choice : {0, 1}) {
    UvelleTest::OnAppThread<TFrameApp>([choice](TFrameApp& app) {
      // The program's early start gives its thread the shared fonts.
      InitThreadGdiResources();
      TConfig& prefs = app.GetPreferences();
      prefs.MoveToRoot();
      prefs.MoveDown("Frame Window");
      prefs.MoveDown("StatusBar");
      prefs.SetValue(choice, "Font");
      // MoveDown goes on from the current group. Without the return to the root, this StatusBar
      // group would be looked for inside the one just written.
      prefs.MoveToRoot();
      prefs.MoveDown("StatusBar");
      // The group at the top gets the opposite value: when the choice is 1 it holds 0. A frame
      // that read this group by mistake would fail in both rounds.
      prefs.SetValue(1 - choice, "Font");
      prefs.MoveToRoot();
      auto* const client = new MDIClient;
      auto* const frame = new WFrameWindow("bar", TResId(0), *client, true, nullptr);
      ASSERT_TRUE(frame->Create());
      EXPECT_EQ(choice, frame->GetStatusBarFont());
      ASSERT_NE(nullptr, frame->GetWaveStatusBar());
      LOGFONTA face{};
      HFONT const font = frame->GetWaveStatusBar()->GetFont();
      ASSERT_NE(0, ::GetObjectA(font, sizeof face, &face));
      if (choice != 0) {
        EXPECT_EQ(FW_BOLD, face.lfWeight);
      } else {
        // The plain font's exact weight is left open; it just has to be lighter than bold.
        EXPECT_LT(face.lfWeight, FW_BOLD);
      }
      // The window is destroyed before its object, and the thread's shared fonts go last because
      // the status bar uses them while it exists.
      frame->Destroy(0);
      delete frame;
      TermThreadGdiResources();
    });
  }
}

// The forwarded-key message has a fixed number: another program can send it
// with any value, which the frame must not take for the address of a key.
TEST(FrameMessages, AKeyForwardedWithAnAddressThisProcessDidNotListIsIgnored) {
  UvelleTest::OnAppThread<TFrameApp>([](TFrameApp&) {
    InitThreadGdiResources();
    auto* const client = new MDIClient;
    auto* const frame = new WFrameWindow("keys", TResId(0), *client, true, nullptr);
    ASSERT_TRUE(frame->Create());
    MSG unlisted{};
    unlisted.message = WM_KEYDOWN;
    unlisted.wParam = VK_SPACE;
    // The first two values are made-up numbers that must not be followed as pointers. The third is
    // a readable address with a proper WM_KEYDOWN behind it, which shows that being listed is what
    // counts, not whether the memory can be read. SendMessageA returns after the frame has dealt
    // with the message, so no waiting is needed.
    for (LPARAM const value :
         {LPARAM{0x12345678}, LPARAM{4}, reinterpret_cast<LPARAM>(&unlisted)}) {
      EXPECT_EQ(0, ::SendMessageA(frame->GetHandle(), kMsgForwardedKey, 1, value));
    }
    frame->Destroy(0);
    delete frame;
    TermThreadGdiResources();
  });
}

// Playback's stop messages reach the frame as the frame vital message; the
// frame hands on what this process posted and nothing else.
struct TCountedVitalMessage : TVitalInterThreadMessage {
  explicit TCountedVitalMessage(int* received) : Received(received) {}
  ~TCountedVitalMessage() override { ++Received[1]; }
  void OnReception() override { ++Received[0]; }
  // Points at two counters owned by the test: the first counts receptions, the second
  // destructions. They lie outside the message so that they can be read once it is gone.
  int* Received;
};

TEST(FrameMessages, TheFrameHandsOnTheVitalMessagesPostedToItAndIgnoresOthers) {
  UvelleTest::OnAppThread<TFrameApp>([](TFrameApp&) {
    InitThreadGdiResources();
    auto* const client = new MDIClient;
    auto* const frame = new WFrameWindow("vital", TResId(0), *client, true, nullptr);
    ASSERT_TRUE(frame->Create());
    // Nothing in the test names the frame to playback, so creating the frame must have registered
    // its window.
    EXPECT_EQ(frame->GetHandle(), GetPlaybackFrameWindow()) << "playback posts to the frame";
    int received[2] = {0, 0};
    // The foreign one first: posted messages run in turn, so it has run once
    // the listed one has.
    TCountedVitalMessage foreign(received);
    ::PostMessageA(frame->GetHandle(), kMsgFrameVitalMessage, reinterpret_cast<WPARAM>(&foreign),
                   0);
    // This one comes from new because auto-delete frees it after its reception. The foreign
    // message is a local object, which must not be deleted by whoever receives it.
    auto* const message = new TCountedVitalMessage(received);
    message->SetMessageCode(77);
    message->SetAutoDelete(true);
    ASSERT_TRUE(PostFrameVitalMessage(frame->GetHandle(), message));
    // The wait is for the destruction, which comes after the reception, so both counters are final
    // by then. The foreign message cannot supply this 1: its destructor runs when the lambda ends,
    // after the checks.
    EXPECT_TRUE(UvelleTest::PumpUntil([&] { return received[1] == 1; }, 10000));
    EXPECT_EQ(1, received[0]) << "handled once, the foreign one not at all";
    EXPECT_EQ(1, received[1]) << "the posted message freed once handled";
    frame->Destroy(0);
    delete frame;
    TermThreadGdiResources();
  });
}

// Every tool-bar command of the main frame and of the label view says what
// it does in the status bar and in its tip, also where no menu holds it.
class FrameHints : public ProgramTest::TLanguageFilesTest {};

TEST_F(FrameHints, EveryToolBarCommandHasAHintAndATip) {
  // The command numbers are gathered first, so that one loop can put the tool-bar table and the
  // label view's commands through the same checks.
  std::vector<int> commands;
  for (TPublicCommandId const& command : PublicCommands) {
    commands.push_back(command.Id);
  }
  // The label view's menu bar: print, the tools, zoom in and out.
  for (int id : {2140, 2144, 2145, 2232, 2146, 2147, 2159, 2149, 2170, 2171}) {
    commands.push_back(id);
  }
  UvelleTest::OnAppThread<TFrameApp>([&](TFrameApp&) {
    InitThreadGdiResources();
    TModule localized((UvelleTest::ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true,
                      true);
    SetLocalizedRsc(&localized, false);
    auto* const client = new MDIClient;
    auto* const frame = new WFrameWindow("hints", TResId(0), *client, true, nullptr);
    ASSERT_TRUE(frame->Create());
    for (int id : commands) {
      std::string const hint = frame->OnHintMessage(id).c_str();
      EXPECT_FALSE(hint.empty()) << id;
      // A line break would mean that the hint came back with a second part still attached to it.
      EXPECT_EQ(std::string::npos, hint.find('\n')) << id << ": the hint alone";
      char tip[128] = {};
      EXPECT_GT(frame->GetHintText(static_cast<unsigned>(id), tip, sizeof tip, HintTooltip), 0)
          << id;
      // The hint is a std::string, so this compares the texts and not the addresses of two
      // buffers.
      EXPECT_NE(hint, tip) << id << ": the tip is the short form";
    }
    char none[16] = {};
    EXPECT_EQ(0, frame->GetHintText(4242, none, sizeof none, HintTooltip)) << "no such command";
    EXPECT_TRUE(frame->OnHintMessage(4242).IsEmpty());
    // The tool bars follow the frame's hint mode: hints on hover by default,
    // on press once toggled.
    auto* const bar = new TControlBar(frame);
    ASSERT_TRUE(bar->Create());
    frame->OnIdle();
    EXPECT_EQ(TGadgetWindow::EnterHints, bar->GetHintMode());
    frame->CmdToggleHint();
    // The bar does not have to change at the moment of the toggle; the frame passes its mode on in
    // OnIdle, which the test calls itself before each look at the bar.
    frame->OnIdle();
    EXPECT_EQ(TGadgetWindow::PressHints, bar->GetHintMode());
    frame->Destroy(0);
    delete frame;
    // The module is a local object of this lambda, so it is withdrawn as the source of texts
    // before it is destroyed.
    SetLocalizedRsc(nullptr, false);
    TermThreadGdiResources();
  });
}

TEST(FrameTables, MenuGroupsCatalogueAndDefaultBar) {
  int const groups[8] = {1, 0, 1, 0, 0, 1, 1, 1};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(groups[i], kMainMenuGroups[i]) << i;
  }
  EXPECT_STREQ("StandardCommands", StandardCommandsPreset.Name);
  EXPECT_EQ(PosTop, StandardCommandsPreset.Location);
  EXPECT_EQ(2, StandardCommandsPreset.ButtonSize);
  TCommandPair const* last = StandardCommandsPreset.Commands;
  EXPECT_EQ(20002, last->Id);
  // The list ends with an entry whose Id is 0. Looking one entry ahead leaves the pointer on the
  // final real command instead of on that end mark.
  while ((last + 1)->Id != 0) {
    ++last;
  }
  EXPECT_EQ(551, last->Id);
  // Every catalogue entry is unique by command: the stored bars find their
  // buttons by it.
  for (int i = 0; i < kPublicCommandCount; ++i) {
    // Starting at i + 1 compares each pair once and no entry with itself: three entries would give
    // 0-1, 0-2 and 1-2.
    for (int j = i + 1; j < kPublicCommandCount; ++j) {
      EXPECT_NE(PublicCommands[i].Id, PublicCommands[j].Id);
    }
  }
}

TEST(CdHandOff, TheFirstLineMustNameUsExactly) {
  // The input mixes both kinds of line end, indents a line, leaves a space after "Live", holds an
  // empty line and stops without a line end. The result has the id line and the empty line
  // removed, the others trimmed, and CR LF after each.
  EXPECT_STREQ("CdTitle=Live\r\nType=Audio\r\n",
               ExtractCdDescription("__id__ = Carvossa\r\n  CdTitle=Live \n\nType=Audio").c_str());
  EXPECT_STREQ("CdTitle=x\r\n", ExtractCdDescription("__id__==Carvossa\nCdTitle=x").c_str());
  std::string const folder = SourceTreePath("program/shell/app/tests/data/ignored-descriptions/");
  WIN32_FIND_DATAA found{};
  HANDLE const search = ::FindFirstFileA((folder + "*.txt").c_str(), &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, search);
  int files = 0;
  // FindFirstFileA has already delivered the first file, so the body must run once before the next
  // one is asked for.
  do {
    std::string const text = ProgramTest::ReadWholeFile(folder + found.cFileName);
    EXPECT_TRUE(ExtractCdDescription(text.c_str()).IsEmpty()) << found.cFileName;
    ++files;
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  // The lower bound keeps the test from passing on a folder that has lost its samples.
  EXPECT_GE(files, 5);
}

// Documents that record their saves instead of writing.
std::vector<std::string> g_saved;

class TRecordingDocument : public TDocument {
public:
  TRecordingDocument(TDocTemplate const& kind, char const* name, bool fails = false)
      : TDocument(kind, nullptr, nullptr), Name(name), Fails(fails) {}
  // The name is recorded before the result is given, so a save that fails still shows up in the
  // list. The "+" is added when both flags are set, which lets the test see what
  // SaveDocumentsInOrder passed on.
  bool SaveDoc(bool, bool first, bool second) override {
    g_saved.push_back(Name + (first && second ? "+" : ""));
    return !Fails;
  }
  std::string Name;
  bool Fails;
};

TEST(SaveAll, AudioDocumentsAreSavedFirstAndAFailureStopsTheRest) {
  TDocTemplate audio("SaveAllAudio", "wav", 0);
  TDocTemplate labels("SaveAllLabel", "lab", 0);
  // The audio documents are recognised by this shared pointer, so it must be set before the first
  // save.
  AudioDocumentTemplate = &audio;
  TRecordingDocument front(labels, "front");
  TRecordingDocument take(audio, "take");
  TRecordingDocument back(labels, "back");
  TListOfPointers<TDocument> list(false);
  list.Append(&front);
  // The audio document stands between the two others, so saving in plain list order would give
  // front, take, back and fail the check.
  list.Append(&take);
  list.Append(&back);
  g_saved.clear();
  EXPECT_TRUE(SaveDocumentsInOrder(list, true));
  EXPECT_EQ((std::vector<std::string>{"take+", "front", "back"}), g_saved);
  g_saved.clear();
  EXPECT_TRUE(SaveDocumentsInOrder(list, false));
  EXPECT_EQ((std::vector<std::string>{"take", "front", "back"}), g_saved);
  // The audio document is still saved first, then "front" is tried and fails, and "back" must not
  // be reached: two names are recorded, not three.
  front.Fails = true;
  g_saved.clear();
  EXPECT_FALSE(SaveDocumentsInOrder(list, false));
  EXPECT_EQ((std::vector<std::string>{"take", "front"}), g_saved);
  // The pointer refers to a local template, so it is cleared before that object goes away and a
  // later test could follow it.
  AudioDocumentTemplate = nullptr;
}

} // namespace
