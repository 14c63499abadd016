// The document manager: its preferences, the start and end of the instance,
// and every road by which a file becomes a document (command line, copy
// data from this and from another process, dropped files, the File menu's
// history, the file dialog, reloading).
#include "framework/docview/DocViewThreadState.h"
#include "framework/docview/tests/DocViewTestSupport.h"

#include "foundation/files/TFile.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/system/TFileSelector.h"
#include "foundation/tests/TestData.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/dialogs/MessageShowStatus.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/tests/TestInput.h"

#include <gtest/gtest.h>

#include <commdlg.h>
#include <shlobj.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace DocViewTest;

TFileName Name(std::string const& path) {
  return TFileName(path.c_str());
}

// The "Text" kind that these tests open: several files at once, options
// reach its documents, it lives by its views and keeps recent files.
constexpr unsigned kTextFlags = TDocTemplateData::MultiSelect | TDocTemplateData::LivesByViews |
                                TDocTemplateData::RecentList | TDocTemplateData::TakesOpenOptions;

// Null means either that no open document is attached to the path or that the attached one is not
// a TTextDocument, so the tests use it both to prove that nothing opened and to reach the text and
// options.
TTextDocument* OpenedText(TDocManager& app, std::string const& path) {
  for (TDocument* doc : app.GetDocList()) {
    if (doc->IsAttachedTo(Name(path))) {
      return dynamic_cast<TTextDocument*>(doc);
    }
  }
  return nullptr;
}

// Opens a file as the open command does: activated, into the recent list,
// no second copy; `askReload` says whether a changed open copy asks first.
TDocument* Open(TDocManager& app, TDocTemplate& kind, std::string const& path,
                bool askReload = false, bool* alreadyOpen = nullptr) {
  // Everything except these two options keeps its default. AlreadyOpen points at the caller's
  // bool, which has to outlive the call; null means that the caller does not want the answer.
  TOpenDocumentOptions options;
  options.AskReload = askReload;
  options.AlreadyOpen = alreadyOpen;
  return app.OpenDocument(kind, Name(path), options);
}

// Lists the names of the values directly under a group, in stored order, and skips keys that are
// no values. A missing group gives the same empty vector as a group without values. The config has
// one current position, so it is put back at the root before and after; otherwise the next reader
// would start inside the group.
std::vector<std::string> Values(TConfig& config, char const* group) {
  std::vector<std::string> names;
  config.MoveToRoot();
  if (config.MoveDownIfExist(group)) {
    for (TConfigKey* key = config.GetFirstKey(); key; key = key->GetNext()) {
      if (key->IsValue()) {
        names.push_back(key->GetName().c_str());
      }
    }
  }
  config.MoveToRoot();
  return names;
}

TEST(DocManagerPrefTest, WithoutAutomaticSavingOnlyTheSwitchAndTheTipsAreSaved) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTextTemplate kind("PrefKind", "prf", 0);
    kind.OpenPath = TFileName("C:\\open");
    TConfig& prefs = app.GetPreferences();
    // The run without automatic saving has to come first: both runs write into the same config, so
    // values left by a full save would hide what the small one writes.
    app.SetAutoSavePref(false);
    app.SetTipIndex(7);
    app.SavePref(prefs);
    // Comparing vectors checks the order as well as the names, so a new value in this group, or a
    // different writing order, needs a change here.
    EXPECT_EQ(Values(prefs, "General"), (std::vector<std::string>{"AutoSavePref", "Tips", "iTip"}));
    // The template's values go into a group of their own, here its name PrefKind with Doc in
    // front. It has no values until automatic saving is on.
    EXPECT_TRUE(Values(prefs, "DocPrefKind").empty());
    app.SetAutoSavePref(true);
    app.SavePref(prefs);
    EXPECT_EQ(Values(prefs, "General").size(), 5u);
    EXPECT_EQ(Values(prefs, "DocPrefKind"),
              (std::vector<std::string>{"OpenPath", "SavePath", "lastUsedOpenFilter",
                                        "lastUsedSaveFilter"}));
    // Read back into a template that starts empty.
    kind.OpenPath = TFileName();
    prefs.MoveToRoot();
    app.LoadPref(prefs);
    EXPECT_STREQ(kind.OpenPath.GetName().to_astr().c_str(), "C:\\open");
    EXPECT_EQ(app.GetTipIndex(), 7);
  });
}

// The stored 3 is not changed between the two loads. Only TipsAllowed differs, so the 0 at the end
// comes from the program's switch and not from the preferences.
TEST(DocManagerPrefTest, TipsNotAllowedByTheProgramReadAsOff) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TConfig& prefs = app.GetPreferences();
    prefs.MoveDown("General");
    prefs.SetValue(3, "Tips");
    prefs.MoveToRoot();
    TEarlyInitInfo info;
    info.TipsAllowed = 1;
    // The record is handed over by address, and the later change to info.TipsAllowed takes effect
    // without setting it again. It therefore has to be taken back before info goes out of scope.
    SetEarlyInitRecord(&info);
    app.LoadPref(prefs);
    EXPECT_EQ(app.GetTips(), 3);
    info.TipsAllowed = 0;
    app.LoadPref(prefs);
    EXPECT_EQ(app.GetTips(), 0);
    SetEarlyInitRecord(nullptr);
  });
}

// TFileApp is built without arguments by OnDocAppThread, so the path can reach its base
// constructor only through a global, which must be set before the thread starts.
std::string gSettingsFile;

// A manager over a settings file of the test.
struct TFileApp : TDocApp {
  TFileApp() : TDocApp(gSettingsFile.c_str()) {}
};

// Three owners use the file in turn: a seeding config, the manager, and a config that reads the
// result. Each is gone before the next one opens the file.
TEST(DocManagerPrefTest, PreferencesLiveInTheSettingsFileFromStartToEnd) {
  TTempFolder folder;
  std::string const file = folder.Path("main_kv.set");
  {
    // The block ends the seed's life before the manager starts, so its values have to be in the
    // file by the time the manager reads it.
    TConfig seed("Main", TFileName(file.c_str()), true, TConfig::M_None, true);
    seed.MoveDown("General");
    seed.SetValue(false, "AutoSaveLayout");
    seed.SetValue(5, "iTip");
  }
  gSettingsFile = file;
  OnDocAppThread<TFileApp>([](TFileApp& app) {
    app.GetPreferences().MoveToRoot();
    app.LoadPref(app.GetPreferences());
    EXPECT_FALSE(app.IsAutoSaveLayout());
    EXPECT_EQ(app.GetTipIndex(), 5);
    // 6 differs from the seeded 5, so the last check cannot pass on what the seed wrote.
    app.SetTipIndex(6);
    app.GetPreferences().MoveToRoot();
    app.SavePref(app.GetPreferences());
  });
  TConfig reread("Main", TFileName(file.c_str()), false, TConfig::M_None, false);
  reread.MoveDown("General");
  EXPECT_EQ(reread.GetValue(0, "iTip"), 6) << "the destructor wrote the file";
}

TEST(DocManagerLifeTest, TheStartOpensTheCommandLineDocumentOrRestoresTheLayout) {
  TTempFolder folder;
  std::string const file = folder.Write("cmd.tst", "from the command line");
  struct TCase {
    std::vector<std::string> Arguments;
    bool Opens;
    int Restores;
  };
  // Without arguments the layout is restored once and nothing opens. The argument |_NR_ suppresses
  // the restoring. A file opens its document and also takes the place of the layout, so the count
  // of restores stays 0.
  for (TCase const& c : {TCase{{"prog"}, false, 1}, TCase{{"prog", "|_NR_"}, false, 0},
                         TCase{{"prog", file, "/REGION:10,10"}, true, 0}}) {
    std::vector<std::string> arguments = c.Arguments;
    // The pointers lead into the strings of the local copy, which is needed because the case is
    // const while argv wants writable characters. The vector of strings must not grow or change
    // after this loop.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
      argv.push_back(argument.data());
    }
    TEarlyInitInfo info;
    info.Argc = static_cast<std::int32_t>(argv.size());
    info.Argv = argv.data();
    info.TipsAllowed = 1;
    SetEarlyInitRecord(&info);
    // Static pointers let the lambda use the case without capturing anything. They are assigned
    // separately on each pass because a static initialiser would run only for the first case.
    static TCase const* current;
    static std::string const* path;
    current = &c;
    path = &file;
    OnDocAppThread<TDocApp>([](TDocApp& app) {
      TTextTemplate kind("StartKind", "tst", kTextFlags);
      // This call does more than check the refusal: it is the close request that InitInstance
      // remembers and posts again as WM_CLOSE, which is looked for further down.
      EXPECT_FALSE(app.CanClose()) << "closing while the application starts waits";
      app.InitInstance();
      EXPECT_EQ(app.LayoutRestores, current->Restores);
      TTextDocument* const doc = OpenedText(app, *path);
      EXPECT_EQ(doc != nullptr, current->Opens);
      if (doc) {
        // The region is a start and a length: 10,10 gives the selection from 10 to 10 + 10 - 1 =
        // 19 with the caret at the start, 10.
        EXPECT_EQ(doc->Options, (std::vector<std::string>{"SL=10 |SR=19 |CRS=10"}));
        EXPECT_EQ(doc->Text, "from the command line");
      }
      MSG msg;
      // The loop takes all waiting commands off the frame's queue. The flag stays set once the tip
      // command was seen, so another command after it does not hide it.
      bool tipPosted = false;
      while (::PeekMessageA(&msg, app.TheFrame->GetHandle(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        tipPosted = tipPosted || msg.wParam == kCmTipOfTheDayAtStart;
      }
      EXPECT_TRUE(tipPosted);
      // The close that came during the start is asked for again at its end.
      EXPECT_TRUE(::PeekMessageA(&msg, app.TheFrame->GetHandle(), WM_CLOSE, WM_CLOSE, PM_REMOVE));
      // The first WM_CLOSE was removed by the call above, so a second one would mean that the
      // request had been posted twice.
      EXPECT_FALSE(::PeekMessageA(&msg, app.TheFrame->GetHandle(), WM_CLOSE, WM_CLOSE, PM_REMOVE));
      // With the start over, the same call agrees to the close and also marks the manager as
      // quitting.
      EXPECT_TRUE(app.CanClose());
      EXPECT_TRUE(app.NowQuitting());
      app.CloseAll(nullptr);
    });
  }
  // The records and their argv lived only in the loop body, so a test that runs later must not
  // find the last one still set.
  SetEarlyInitRecord(nullptr);
}

// Ctrl is read at the moment CanClose runs, so the key has to be down during that call and not
// merely before it.
TEST(DocManagerLifeTest, CtrlAtTheEndInvertsTheAutomaticLayoutSaving) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    if (TDocViewThreadState* const data = GetDocViewThreadState()) {
      // A new manager counts as starting, and in that state CanClose refuses. This test does not
      // run InitInstance, so it ends the start by hand.
      data->ApplicationStarting = false;
    }
    for (bool automatic : {true, false}) {
      for (bool ctrl : {false, true}) {
        // Reset for each combination, since the expectation is 0 or 1 and not a running sum.
        app.LayoutSaves = 0;
        app.SetAutoSaveLayout(automatic);
        SetKeyState(VK_CONTROL, ctrl);
        EXPECT_TRUE(app.CanClose());
        SetKeyState(VK_CONTROL, false);
        // A save happens when exactly one of the two is true: automatic without Ctrl, or Ctrl
        // without automatic. Both together, or neither, save nothing.
        EXPECT_EQ(app.LayoutSaves, automatic != ctrl ? 1 : 0) << automatic << ctrl;
      }
    }
  });
}

// One copy-data text as another process sends it: bytes and their count.
void SendCopyData(TDocManager& app, std::string const& text) {
  // The size counts the terminating zero. The data points into the caller's string, which is often
  // a temporary, while the file opens only at a later idle pass, so the manager has to keep its
  // own copy of the text.
  COPYDATASTRUCT data{};
  data.cbData = static_cast<DWORD>(text.size() + 1);
  data.lpData = const_cast<char*>(text.c_str());
  EXPECT_EQ(app.EvCopyData(0, reinterpret_cast<LPARAM>(&data)), 0);
}

TEST(DocManagerCopyDataTest, TextsOpenAtTheNextIdlePassOrGoToTheProgramHooks) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTempFolder folder;
    TTextTemplate kind("CopyKind", "tst", kTextFlags);
    std::string const file = folder.Write("f.tst", "copied");
    // The first bar ends the path, and what follows is for the document.
    SendCopyData(app, file + "|SL=10 |SR=19 |CRS=10");
    EXPECT_EQ(OpenedText(app, file), nullptr) << "nothing happens inside the message";
    app.OnIdle();
    TTextDocument* const doc = OpenedText(app, file);
    ASSERT_NE(doc, nullptr);
    // The leading bar stays part of the option string here, unlike a region on the command line,
    // whose options arrive without it.
    EXPECT_EQ(doc->Options, (std::vector<std::string>{"|SL=10 |SR=19 |CRS=10"}));

    // Texts that begin with the full __id__ go to the external hook, even with nothing after it;
    // __id_ is one underscore short and reaches neither hook. Leading blanks and tabs are dropped
    // before the bar is looked for, so a blank before |cmd and a tab before |two still end in the
    // remote hook, without them.
    for (char const* text : {"__id__x", "__id__", "__id_", " |cmd", "|", "\t|two"}) {
      SendCopyData(app, text);
    }
    // One idle pass works off all the waiting texts and keeps the order in which they came.
    app.OnIdle();
    EXPECT_EQ(app.ExternalTexts, (std::vector<std::string>{"__id__x", "__id__"}));
    EXPECT_EQ(app.RemoteTexts, (std::vector<std::string>{"|cmd", "|", "|two"}));
    app.CloseAll(nullptr);
  });
}

TEST(DocManagerCopyDataTest, QuotedNamesRegionsAndShortNamesBecomeDocumentStrings) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTempFolder folder;
    TTextTemplate kind("QuotedKind", "tst", kTextFlags);
    std::string const file = folder.Write("with blank.tst", "quoted");
    // The quotes keep the blank inside the name from ending it, the blanks around the whole text
    // are dropped, and the region's numbers may be parted by a blank instead of a comma.
    SendCopyData(app, "  \"" + file + "\" /REGION:100 50  ");
    std::string const plain = folder.Write("plain.tst", "plain");
    SendCopyData(app, plain + " /REGION:7,1,2");
    std::string const wrap = folder.Write("wrap.tst", "wrap");
    // The start alone still fits a signed 32-bit number, but the end, 2147483647 + 5 - 1 =
    // 2147483651, does not.
    SendCopyData(app, wrap + " /REGION:2147483647 5");
    std::string const big = folder.Write("big.tst", "big");
    // Here the start itself is too large: 4294967296 is 2 to the power of 32 and would turn into 0
    // if it were cut to 32 bits.
    SendCopyData(app, big + " /REGION:4294967296 1");
    app.OnIdle();
    for (std::string const& name : {wrap, big}) {
      TTextDocument* const opened = OpenedText(app, name);
      // A region that is refused does not stop the file from opening; it opens without options.
      ASSERT_NE(opened, nullptr) << name;
      EXPECT_TRUE(opened->Options.empty()) << "a region past 32 bits is no region: " << name;
    }
    TTextDocument* const doc = OpenedText(app, file);
    ASSERT_NE(doc, nullptr);
    // The region joins the path as a document string's options do.
    EXPECT_EQ(doc->Options, (std::vector<std::string>{"SL=100 |SR=149 |CRS=100"}));
    TTextDocument* const other = OpenedText(app, plain);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->Options.empty()) << "three numbers are no region";
    // Short names are optional on a volume. Without a tilde in the answer there is no separate
    // short form to test, and the part below is skipped.
    char shortName[MAX_PATH] = "";
    if (::GetShortPathNameA(file.c_str(), shortName, MAX_PATH) > 0 &&
        std::strchr(shortName, '~') != nullptr) {
      // Closing first makes the count of 1 below prove that the short name opened a document, and
      // did not merely find the one already open.
      app.CloseAll(nullptr);
      SendCopyData(app, shortName);
      app.OnIdle();
      ASSERT_EQ(app.GetDocList().GetCount(), 1);
      // The title shows the long name although the short one was sent.
      EXPECT_STREQ(app.GetDocList().GetFirst()->GetTitle(true, false).c_str(), "with blank.tst");
    }
    app.CloseAll(nullptr);
  });
}

TEST(DocManagerCopyDataTest, ForeignTextsOpenOnlyExistingFilesUnderOrdinaryNames) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTempFolder folder;
    TTextTemplate kind("ForeignKind", "tst", kTextFlags);
    std::string const file = folder.Write("g.tst", "x");
    // The path without its drive, such as C:, begins with a backslash. Dropping that one too, as
    // the list below does, makes C:folder\g.tst, a path relative to the drive's current folder.
    std::string const rest = file.substr(2);
    // Several of these texts lead to the file that does exist, so they must fail because of their
    // form: the two device prefixes are an example. The others are relative or missing names and
    // reserved device names, in either case of letters, with one or more extensions, as a folder,
    // or padded with blanks and dots.
    for (std::string const& text :
         {"\\\\.\\" + file, "\\\\?\\" + file, std::string("relative.tst"), file + ".missing.tst",
          file.substr(0, 2) + "\\CON.tst", folder.GetFolder() + "\\NUL\\g.tst",
          std::string("\\\\.\\COM1"), std::string("C:") + rest.substr(1),
          folder.GetFolder() + "\\CON.a.tst", folder.GetFolder() + "\\nul.x.tst",
          folder.GetFolder() + "\\lpt1.a.tst", folder.GetFolder() + "\\COM1 .. .tst",
          folder.GetFolder() + "\\Aux.tst"}) {
      SendCopyData(app, text);
      // The same name with options behind it takes the path through the splitting at the bar,
      // where it must be refused just the same.
      SendCopyData(app, text + "|SL=1 |SR=1 |CRS=1");
    }
    // A text without its zero byte ends where the message says it ends.
    std::string const cut = file + "|SL=1";
    COPYDATASTRUCT data{};
    // The count stops right after the path, with no zero byte counted, while the buffer goes on
    // with |SL=1. A reader that looked for the zero instead would hand an option to the document.
    data.cbData = static_cast<DWORD>(file.size());
    data.lpData = const_cast<char*>(cut.c_str());
    app.EvCopyData(0, reinterpret_cast<LPARAM>(&data));
    app.OnIdle();
    // 13 names sent twice and the cut text make 27 messages, and only the last of them may leave a
    // document.
    ASSERT_EQ(app.GetDocList().GetCount(), 1);
    auto* const doc = dynamic_cast<TTextDocument*>(app.GetDocList().GetFirst());
    EXPECT_TRUE(doc->IsAttachedTo(Name(file)));
    EXPECT_TRUE(doc->Options.empty());
    app.CloseAll(nullptr);
  });
}

// The private memory the process has committed.
std::uint64_t CommittedPrivateBytes() {
  std::uint64_t total = 0;
  MEMORY_BASIC_INFORMATION region{};
  // Walks the address space region by region, from address zero until VirtualQuery no longer fills
  // a whole record, which is how it reports the end of the range.
  for (char const* at = nullptr; ::VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<char const*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
      total += region.RegionSize;
    }
    // An end below the current address means that the sum wrapped round. Without this stop the
    // walk would begin again at low addresses and not finish.
    if (static_cast<char const*>(region.BaseAddress) + region.RegionSize < at) {
      break;
    }
  }
  return total;
}

// Another thread sends records of 0.9 MB to the main frame one after the
// other, as a program that keeps sending does, and notes the most memory the
// process held between two of them.
struct TFlood {
  HWND Frame;
  int Records;
  // Measured before the thread starts, so that only the growth during the sending is judged.
  std::uint64_t Before;
  std::uint64_t Most = 0;
  // Release/acquire: the main thread reads Most once it sees Done.
  std::atomic<bool> Done{false};

  // SendMessage returns only after the frame has handled the record. The one buffer can therefore
  // be used for each record, and the readings between two sends show what the manager has kept and
  // not a message still under way.
  static DWORD WINAPI Run(void* self) {
    auto& flood = *static_cast<TFlood*>(self);
    std::string text(900 * 1024, 'x');
    for (int i = 0; i < flood.Records; ++i) {
      COPYDATASTRUCT data{0, static_cast<DWORD>(text.size() + 1), text.data()};
      ::SendMessageA(flood.Frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
      // 240 records give 30 readings, after the records numbered 0, 8, 16 and so on up to 232.
      if (i % 8 == 0) {
        std::uint64_t const now = CommittedPrivateBytes();
        flood.Most = now > flood.Most ? now : flood.Most;
      }
    }
    flood.Done.store(true, std::memory_order_release);
    return 0;
  }
};

TEST(DocManagerCopyDataTest, ASenderThatKeepsSendingLeavesNoRecordsBehind) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    app.MakeShell();
    TFlood flood{app.GetMainWindow()->GetHandle(), 240, CommittedPrivateBytes()};
    HANDLE const thread = ::CreateThread(nullptr, 0, &TFlood::Run, &flood, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The frame belongs to this thread, so the sender stays blocked in SendMessage unless messages
    // are pumped here. The limit is two minutes.
    EXPECT_TRUE(PumpAppUntil(
        app, [](void* f) { return static_cast<TFlood*>(f)->Done.load(std::memory_order_acquire); },
        &flood, 120000));
    ::WaitForSingleObject(thread, 10000);
    ::CloseHandle(thread);
    // 240 records take 216 MB: kept until an idle pass that never comes
    // while they arrive, they would all be there at the end.
    std::int64_t const grown =
        static_cast<std::int64_t>(flood.Most) - static_cast<std::int64_t>(flood.Before);
    // The limit leaves room for about 72 records of 900 KB, well under the 240 that are sent. The
    // difference is signed because the process may also hold less than at the start.
    EXPECT_LT(grown, 64ll * 1024 * 1024) << grown / (1024 * 1024) << " MB more";
  });
}

TEST(DocManagerCopyDataTest, ASecondStartHandsItsFileToTheRunningFrame) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTempFolder folder;
    TTextTemplate kind("SecondKind", "tst", kTextFlags);
    std::string const file = folder.Write("second.tst", "from another process");
    app.MakeShell();
    // A separate program plays the second start: it gets the file and the region as arguments, and
    // the document must appear in this process.
    std::string const program = ProgramFolder() + "UvelleStartupProbe.exe";
    // Both paths are quoted because either may hold blanks. The string is not const, as
    // CreateProcess wants a command line that it may write to.
    std::string command = "\"" + program + "\" second \"" + file + "\" /REGION:3,4";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ::SetEnvironmentVariableA("STARTUP_PROBE_OUT", nullptr);
    ASSERT_TRUE(::CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, nullptr, &startup, &process));
    static std::string const* path;
    // The condition below is a function without captures whose only argument is the manager, so
    // the path reaches it through a static pointer.
    path = &file;
    // Pumping does two jobs: it lets the frame receive the other process's message and it gives
    // the manager the idle pass in which the file is opened.
    EXPECT_TRUE(PumpAppUntil(
        app, [](void* a) { return OpenedText(*static_cast<TDocApp*>(a), *path) != nullptr; }, &app,
        15000));
    ::WaitForSingleObject(process.hProcess, 10000);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    TTextDocument* const doc = OpenedText(app, file);
    ASSERT_NE(doc, nullptr);
    // 3,4 becomes the selection from 3 to 3 + 4 - 1 = 6. The leading bar shows that the text came
    // as copy data and not through this process's own command line.
    EXPECT_EQ(doc->Options, (std::vector<std::string>{"|SL=3 |SR=6 |CRS=3"}));
    EXPECT_EQ(doc->GetNumView(), 1);
    app.CloseAll(nullptr);
  });
}

// A drop block holding the list as given, after its header.
HGLOBAL MakeDropBlock(std::string const& list, POINT point) {
  // GHND gives zeroed memory, so fWide stays 0 and marks the names as single-byte text. Nothing is
  // added behind the list: a caller that wants a well-formed drop must bring the closing zeros
  // itself.
  HGLOBAL const memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + list.size());
  auto* const drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  // The offset of the names from the start of the block, here directly behind the header.
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = point;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
  ::GlobalUnlock(memory);
  // Whoever gets the handle passes it on with WM_DROPFILES and does not use it again.
  return memory;
}

// A drop of files as the shell makes it.
HGLOBAL MakeDrop(std::vector<std::string> const& files, POINT point) {
  std::string list;
  for (std::string const& file : files) {
    list += file;
    list += '\0';
  }
  // Each name ends with a zero and an empty name ends the list, so two files a and b are stored as
  // a, zero, b, zero, zero.
  list += '\0';
  return MakeDropBlock(list, point);
}

// The titles of the open documents, in the manager's order.
std::vector<std::string> OpenTitles(TDocApp& app) {
  std::vector<std::string> titles;
  for (TDocument* doc : app.GetDocList()) {
    titles.push_back(doc->GetTitle(true, false).c_str());
  }
  return titles;
}

TEST(DocManagerDropTest, DroppedFilesOpenInDropOrderAndForeignKindsAreSkipped) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTempFolder folder;
    TTextTemplate kind("DropKind", "tst", kTextFlags);
    app.MakeShell();
    // The names are dropped in the order c, a, d, b, so neither sorting them nor reversing them
    // could give the expected c, a, b. The third has an extension that the kind does not take, and
    // the file after it must still open.
    std::string const a = folder.Write("c.tst", "1");
    std::string const b = folder.Write("a.tst", "2");
    std::string const skipped = folder.Write("d.xyz", "3");
    std::string const c = folder.Write("b.tst", "4");
    ::ShowWindow(app.TheFrame->GetHandle(), SW_MINIMIZE);
    ::SendMessageA(app.TheFrame->GetHandle(), WM_DROPFILES,
                   reinterpret_cast<WPARAM>(MakeDrop({a, b, skipped, c}, POINT{5, 5})), 0);
    EXPECT_EQ(OpenTitles(app), (std::vector<std::string>{"c.tst", "a.tst", "b.tst"}));
    // The window was minimised before the drop, so the drop has to bring it back.
    EXPECT_FALSE(::IsIconic(app.TheFrame->GetHandle()));
    app.CloseAll(nullptr);
  });
}

TEST(DocManagerDropTest, ADropThatIsNoWholeListOfThisProcessOpensNothing) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTempFolder folder;
    TTextTemplate kind("DropKind", "tst", kTextFlags);
    app.MakeShell();
    std::string const file = folder.Write("dropped.tst", "1");
    // Starts as a correct drop. Only its offset is then changed, to 1048576, far behind the end of
    // the small block.
    HGLOBAL const outside = MakeDrop({file}, POINT{1, 1});
    {
      auto* const drop = static_cast<DROPFILES*>(::GlobalLock(outside));
      drop->pFiles = 1 << 20;
      ::GlobalUnlock(outside);
    }
    // Four bytes less than the header, so reading a whole DROPFILES from it would run past the
    // requested size.
    HGLOBAL const tooShort = ::GlobalAlloc(GHND, sizeof(DROPFILES) - 4);
    // Ordinary heap memory that the test owns. The manager gets its address in place of a handle
    // and must neither read it as a drop nor free it, since the unique_ptr frees it at the end.
    auto const heapBlock = std::make_unique<char[]>(4096);
    std::memset(heapBlock.get(), 'x', 4096);
    struct {
      char const* what;
      WPARAM value;
    } const drops[] = {
        {"a value that is no handle", 0x12345678},
        {"a small number", 4},
        {"a block of this process that is no drop", reinterpret_cast<WPARAM>(heapBlock.get())},
        {"a list that does not end", reinterpret_cast<WPARAM>(MakeDropBlock(file, POINT{1, 1}))},
        {"names that start past the block", reinterpret_cast<WPARAM>(outside)},
        {"a block shorter than the header", reinterpret_cast<WPARAM>(tooShort)},
    };
    for (auto const& drop : drops) {
      SCOPED_TRACE(drop.what);
      ::SendMessageA(app.TheFrame->GetHandle(), WM_DROPFILES, drop.value, 0);
      // Checked after each block, so that a failure names the one that caused it.
      EXPECT_TRUE(OpenTitles(app).empty());
    }
    // The manager still takes a drop as the shell makes it.
    ::SendMessageA(app.TheFrame->GetHandle(), WM_DROPFILES,
                   reinterpret_cast<WPARAM>(MakeDrop({file}, POINT{1, 1})), 0);
    EXPECT_EQ(OpenTitles(app), (std::vector<std::string>{"dropped.tst"}));
    app.CloseAll(nullptr);
  });
}

TEST(DocManagerHistoryTest, TheFileMenuOpensRecentAndFavouriteFiles) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTempFolder folder;
    TTextTemplate kind("MenuKind", "tst", kTextFlags);
    app.MakeShell();
    std::string const recent = folder.Write("recent.tst", "r");
    std::string const favourite = folder.Write("favourite.tst", "f");
    TFileHistorian& history = app.GetFileHistorian();
    // The history stores the name of the kind with each file. It has to match the template above
    // for the menu item to open the file.
    history.AddRecentFile(recent.c_str(), "MenuKind", false);
    history.AddFavouriteFile(favourite.c_str(), "MenuKind");
    HMENU const file = ::CreatePopupMenu();
    HMENU const favourites = ::CreatePopupMenu();
    ::AppendMenuA(favourites, MF_STRING, kCmAddFavourite, "Add");
    ::AppendMenuA(file, MF_STRING, 100, "Open");
    ::AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(favourites), "Favourites");
    ::AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(file, MF_STRING, kCmExitItem, "Exit");
    // The bar owns the File popup, which in turn owns the favourites popup, so destroying the bar
    // at the end destroys all three. It is taken off the frame first.
    HMENU const bar = ::CreateMenu();
    ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "File");
    ::SetMenu(app.TheFrame->GetHandle(), bar);
    // The frame rebuilds the history block when the menu drops down.
    ::SendMessageA(app.TheFrame->GetHandle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
    // The submenu began with Add alone. The rebuilding put two entries behind it, and the
    // favourite file is the one at position 2.
    ASSERT_EQ(::GetMenuItemCount(favourites), 3);
    EXPECT_EQ(::GetMenuItemID(favourites, 2), static_cast<UINT>(kCmFirstHistoryItem));
    // The frame's menus group the recent files by template: a separator,
    // then the kind's files numbered from 1.
    EXPECT_EQ(::GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR,
              static_cast<UINT>(MF_SEPARATOR));
    char label[MAX_PATH] = "";
    ::GetMenuStringA(file, 3, label, MAX_PATH, MF_BYPOSITION);
    EXPECT_EQ(std::string(label).substr(0, 3), "&1 ");
    // The block now starts behind Open at 0 and Favourites at 1: the separator is at 2 and the
    // recent file at 3. Both lists draw their commands from one range, so the favourite has the
    // first number and the recent file the next.
    UINT const recentId = ::GetMenuItemID(file, 3);
    EXPECT_EQ(recentId, static_cast<UINT>(kCmFirstHistoryItem + 1));
    // The block goes in before Exit, which has to stay the last entry.
    EXPECT_EQ(::GetMenuItemID(file, ::GetMenuItemCount(file) - 1), static_cast<UINT>(kCmExitItem));
    ::SendMessageA(app.TheFrame->GetHandle(), WM_COMMAND, recentId, 0);
    ::SendMessageA(app.TheFrame->GetHandle(), WM_COMMAND, kCmFirstHistoryItem, 0);
    EXPECT_NE(OpenedText(app, recent), nullptr);
    EXPECT_NE(OpenedText(app, favourite), nullptr);
    EXPECT_EQ(history.GetRecentFiles().GetCount(), 0) << "open files leave the recent list";
    // Closing puts them back on top.
    app.CloseAll(nullptr);
    // Both files are counted: the one opened as a favourite joins the recent files too when it is
    // closed.
    EXPECT_EQ(history.GetRecentFiles().GetCount(), 2);
    ::SetMenu(app.TheFrame->GetHandle(), nullptr);
    ::DestroyMenu(bar);
  });
}

// Drops the frame's File menu down with Alt+F and closes it with Escape, as a
// person does; the frame rebuilds the history block on the way.
void OpenAndCloseTheFileMenu() {
  // Alt goes down before F and comes up after it, which makes the pair a menu shortcut and not two
  // single keys.
  for (WORD key : {WORD(VK_MENU), WORD('F')}) {
    UvelleTest::SendKey(key, true);
  }
  for (WORD key : {WORD('F'), WORD(VK_MENU)}) {
    UvelleTest::SendKey(key, false);
  }
  // The first Escape closes the dropped menu, the second leaves the menu bar. With only one, the
  // bar would keep the keyboard and disturb the next opening.
  for (int i = 0; i < 2; ++i) {
    UvelleTest::SendKey(VK_ESCAPE, true);
    UvelleTest::SendKey(VK_ESCAPE, false);
  }
  // The keys are only queued until messages are pumped, so the opening, the rebuilding and the
  // closing of the menu all take place in here.
  UvelleTest::PumpFor(300);
}

// Recent files follow the favourites submenu without a separator in the
// ungrouped layout: every later opening still finds the submenu in place.
TEST(DocManagerHistoryTest, TheFavouritesStayAtEveryOpeningOfTheFileMenu) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTempFolder folder;
    TTextTemplate kind("FavouriteKind", "tst", kTextFlags);
    app.MakeShell();
    // In this layout no separator marks where the block begins. The recent file stands at position
    // 2, directly behind the submenu that must survive.
    app.SetGroupHistoryByTemplate(false);
    TFileHistorian& history = app.GetFileHistorian();
    history.AddRecentFile(folder.Write("recent.tst", "r").c_str(), "FavouriteKind", false);
    history.AddFavouriteFile(folder.Write("favourite.tst", "f").c_str(), "FavouriteKind");
    HMENU const file = ::CreatePopupMenu();
    HMENU const favourites = ::CreatePopupMenu();
    ::AppendMenuA(favourites, MF_STRING, kCmAddFavourite, "Add");
    ::AppendMenuA(file, MF_STRING, 100, "Open");
    ::AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(favourites), "Favourites");
    ::AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(file, MF_STRING, kCmExitItem, "Exit");
    // The ampersand gives the menu its Alt+F. The test before this one needs none, since it sends
    // its messages straight to the frame.
    HMENU const bar = ::CreateMenu();
    ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    HWND const frame = app.TheFrame->GetHandle();
    ::SetMenu(frame, bar);
    ::ShowWindow(frame, SW_SHOWNORMAL);
    ::SetForegroundWindow(frame);
    // Simulated keys go to the window in the foreground, so the frame needs time to appear and
    // become active before the first one is sent.
    UvelleTest::PumpFor(100);
    // The first opening only has to put the block in. The second and third must take the old one
    // out before that, and there a wrong border could remove the submenu or let the entries pile
    // up.
    for (int opening = 1; opening <= 3; ++opening) {
      OpenAndCloseTheFileMenu();
      // An ASSERT, because the next check uses the submenu's handle, which is of no use once the
      // submenu has left the menu.
      ASSERT_EQ(::GetSubMenu(file, 1), favourites) << "opening " << opening;
      EXPECT_EQ(::GetMenuItemCount(favourites), 3) << "opening " << opening;
      EXPECT_EQ(::GetMenuItemID(file, 2), static_cast<UINT>(kCmFirstHistoryItem + 1))
          << "opening " << opening;
      EXPECT_EQ(::GetMenuItemID(file, ::GetMenuItemCount(file) - 1),
                static_cast<UINT>(kCmExitItem));
    }
    ::SetMenu(frame, nullptr);
    ::DestroyMenu(bar);
  });
}

// With an application, a replaced box function stands in for the framework's
// box: a message the person chose not to see again reaches neither.
TEST(DocManagerBoxTest, ASuppressedMessageNeverReachesAReplacedBoxFunction) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    // Boxes are shown on the main thread, which here runs no application of
    // its own: it stands in for the program's, whose thread has one.
    TUIThreadData* const main = GetMainThreadData();
    ASSERT_NE(nullptr, main);
    main->DocManager = &app;
    // Only one answer is prepared. The two suppressed calls must not use it up, as the last call
    // needs it.
    TBoxScope boxes({IDYES});
    // Drops the choices already held in memory, so that the test starts from a state of its own.
    TMessageShowStatus::ForgetProcess();
    TMessageShowStatus::Process().SetShown("replacedKey", false);
    // A suppressed message gives the declining answer of its button set: No for Yes and No, Cancel
    // for OK and Cancel.
    EXPECT_EQ(Uvelle::ShowMessageBox("Go on?((%replacedKey%))((s))", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(Uvelle::ShowMessageBox("Go on?((%replacedKey%))((s))", nullptr, MB_OKCANCEL),
              IDCANCEL);
    EXPECT_TRUE(Boxes().Shown().empty());
    // Shown again, the message reaches the function and its answer counts.
    TMessageShowStatus::Process().SetShown("replacedKey", true);
    EXPECT_EQ(Uvelle::ShowMessageBox("Go on?((%replacedKey%))((s))", nullptr, MB_YESNO), IDYES);
    EXPECT_EQ(Boxes().Shown().size(), 1u);
    // Removes the file of stored choices as well as the state in memory, so that later tests do
    // not find replacedKey.
    TFileName const status = TMessageShowStatus::DefaultFile();
    ::DeleteFileW(reinterpret_cast<wchar_t const*>(static_cast<unsigned short const*>(status)));
    TMessageShowStatus::ForgetProcess();
    // The manager lives only as long as this thread's run, while the main thread's data lives on,
    // so the pointer must not stay behind.
    main->DocManager = nullptr;
  });
}

// Drives the system's file dialog from its hook: types the name and presses
// OK, as a person would.
std::string gDialogAnswer;
// Filled each time a dialog is ready and read after it has closed, so it tells which dialog came
// last.
std::string gDialogTitle;

// Acts only on CDN_INITDONE, when the dialog has its controls and title, and leaves all other
// messages to the default handling by returning 0.
UINT_PTR AnswerFileDialog(TFileSelector*, HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_NOTIFY || reinterpret_cast<NMHDR const*>(lParam)->code != CDN_INITDONE) {
    return 0;
  }
  // The hook gets a child window of the dialog. The title, the name box and the buttons belong to
  // the parent.
  HWND const dialog = ::GetParent(hook);
  char title[MAX_PATH] = "";
  ::GetWindowTextA(dialog, title, MAX_PATH);
  gDialogTitle = title;
  // An empty answer means cancel. This command, like OK below, is posted and not sent, so the
  // dialog handles it after it has finished this notification.
  if (gDialogAnswer.empty()) {
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  for (int box : {0x47C, 0x480}) {
    ::SendMessageA(dialog, CDM_SETCONTROLTEXT, box,
                   reinterpret_cast<LPARAM>(gDialogAnswer.c_str()));
  }
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  return 0;
}

void HookFileDialog(TFileSelector& selector) {
  // The template calls this through its SelectorHook, so the selector has its answering function
  // before the dialog is shown.
  selector.m_userHook = AnswerFileDialog;
}

// The system's file dialog leaves the current folder where the user chose a
// file; the tests after this one find their data relative to theirs.
class TCurrentFolderScope {
public:
  TCurrentFolderScope() { ::GetCurrentDirectoryA(sizeof m_folder, m_folder); }
  ~TCurrentFolderScope() { ::SetCurrentDirectoryA(m_folder); }
  // A copy would set the folder a second time when it is destroyed, perhaps after something else
  // has changed it.
  TCurrentFolderScope(TCurrentFolderScope const&) = delete;
  TCurrentFolderScope& operator=(TCurrentFolderScope const&) = delete;

private:
  char m_folder[MAX_PATH] = {};
};

TEST(DocManagerDialogTest, TheFileDialogOpensAndSaveAsWritesUnderTheChosenName) {
  // The title of the save dialog is compared word by word below, so the texts have to be English.
  TEnglishTexts const texts;
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TBoxScope boxes;
    TTempFolder folder;
    // Back before the temporary folder goes, which cannot while it is current.
    TCurrentFolderScope const currentFolder;
    TTextTemplate kind("DialogKind", "tst", kTextFlags);
    kind.SelectorHook = HookFileDialog;
    kind.OpenPath = TFileName(folder.GetFolder().c_str());
    app.MakeShell();
    std::string const file = folder.Write("chosen.tst", "chosen text");
    gDialogAnswer = file;
    // Receives the documents that the dialog opens, which is how the test gets at the result.
    TListOfPointers<TDocument> opened;
    app.OpenFileOpenDialog(kind, "Open a text", &opened, false, true, nullptr, true, true, false,
                           nullptr);
    EXPECT_EQ(gDialogTitle, "Open a text");
    ASSERT_EQ(opened.GetCount(), 1);
    auto* const doc = dynamic_cast<TTextDocument*>(opened[0]);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Text, "chosen text");

    gDialogAnswer = folder.Path("saved as.tst");
    doc->Text = "saved text";
    doc->SetChanged(true);
    // Applies until the end of the lambda, so the saves below run without making backup files.
    TDocManager::BackupModeOverrider const overrider(TFile::BM_None);
    EXPECT_TRUE(doc->SaveDocAs(0, TDocument::Save, nullptr));
    // The title is built from the document's name without its extension: chosen.tst gives chosen.
    EXPECT_EQ(gDialogTitle, "Save chosen as");
    EXPECT_EQ(folder.Read("saved as.tst"), "saved text");
    // Saving under a new name leaves the old file as it was. From here on the document is attached
    // to the new one and counts as unchanged.
    EXPECT_EQ(folder.Read("chosen.tst"), "chosen text");
    EXPECT_TRUE(doc->IsAttachedTo(Name(folder.Path("saved as.tst"))));
    EXPECT_FALSE(doc->IsChanged());
    EXPECT_STREQ(kind.SavePath.GetName().to_astr().c_str(), folder.GetFolder().c_str());
    // A copy over one of its own files is refused.
    gDialogAnswer = folder.Path("saved as.tst");
    // The document is attached to this file since the save above, so a copy onto it returns false
    // after one message.
    EXPECT_FALSE(doc->SaveDocAs(0, TDocument::SaveCopy, nullptr));
    EXPECT_EQ(Boxes().Shown().size(), 1u);
    gDialogAnswer.clear();
    EXPECT_FALSE(doc->SaveDocAs(0, TDocument::Save, nullptr)) << "cancelled";
    app.CloseAll(nullptr);
  });
}

TEST(DocManagerOpenTest, OpeningAChangedOpenFileAsksOnceAndNoKeepsIt) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    // The answers are used in order, and the first opening asks nothing: No goes to the second
    // opening and Yes to the third.
    TBoxScope boxes({IDNO, IDYES});
    TTempFolder folder;
    TTextTemplate kind("AskKind", "tst", kTextFlags);
    std::string const file = folder.Write("ask.tst", "disk");
    bool already = false;
    TDocument* const doc = Open(app, kind, file, true, &already);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(already);
    // The text in memory now differs from the file, so the later comparison can tell a reload from
    // a document that was left alone.
    static_cast<TTextDocument*>(doc)->Text = "edited";
    doc->SetChanged(true);
    EXPECT_EQ(Open(app, kind, file, true, &already), doc);
    EXPECT_TRUE(already);
    EXPECT_EQ(Boxes().Shown().size(), 1u);
    // Yes reloads it from the disk.
    TDocument* const reloaded = Open(app, kind, file, true, &already);
    ASSERT_NE(reloaded, nullptr);
    // The old pointer doc is not used from here on, because reloading may have put another object
    // in its place.
    EXPECT_EQ(static_cast<TTextDocument*>(reloaded)->Text, "disk");
    EXPECT_EQ(app.GetDocList().GetCount(), 1);
    EXPECT_EQ(Boxes().Shown().size(), 2u);
    app.CloseAll(nullptr);
  });
}

TEST(DocManagerOpenTest, AFailedReopenAfterTheReloadQuestionTouchesNoDeletedDocument) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TBoxScope boxes({IDYES});
    TTempFolder folder;
    TTextTemplate kind("ReopenKind", "tst", kTextFlags);
    std::string const file = folder.Write("reopen.tst", "disk");
    TDocument* const doc = Open(app, kind, file, true);
    ASSERT_NE(doc, nullptr);
    doc->SetChanged(true);
    // Set only after the first opening, so the failure hits the reopening, when the old document
    // has already been given up.
    kind.ThrowOnOpen = true;
    EXPECT_EQ(Open(app, kind, file, true), nullptr);
    EXPECT_EQ(app.GetDocList().GetCount(), 0);
    std::vector<std::string> const shown = Boxes().Shown();
    // The first text is the reload question, the second the message of the exception.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "the file is damaged\n");
  });
}

TEST(DocManagerOpenTest, ACopyModeLeavesNoDocumentOfTheFileOpen) {
  // Static because the members of a local class cannot use the function's ordinary variables.
  static bool copyFails = false;
  struct TCopyingTemplate : TTextTemplate {
    TCopyingTemplate() : TTextTemplate("CopyModeKind", "tst", kTextFlags) {}
  };
  struct TCopyingDocument : TTextDocument {
    using TTextDocument::TTextDocument;
    TDocument* OpenCopy(EOpenMode) const override {
      if (copyFails) {
        throw TException("no room for the copy");
      }
      // The copy is a plain document without a file name, which is what makes it untitled. It
      // takes over only the text.
      auto* const copy = new TTextDocument(GetTemplate(), nullptr);
      copy->Text = Text;
      return copy;
    }
  };
  struct TKind : TCopyingTemplate {
    TDocument* OpenDoc(TFileName const& name, DocMemento const*, bool, bool, bool, bool,
                       void*) override {
      auto* const doc = new TCopyingDocument(*this, &name);
      doc->Text = ReadFile(name.GetName().to_astr().c_str());
      return doc;
    }
  };
  for (bool const fails : {false, true}) {
    SCOPED_TRACE(fails ? "the copy fails" : "the copy is made");
    copyFails = fails;
    OnDocAppThread<TDocApp>([fails](TDocApp& app) {
      TBoxScope boxes({IDOK});
      TTempFolder folder;
      TKind kind;
      std::string const file = folder.Write("copy.tst", "original");
      TOpenDocumentOptions asCopy;
      // The mode under test: the manager opens the file's own document, asks it for OpenCopy and
      // returns that copy in place of the original.
      asCopy.Mode = 4;
      TDocument* const copy = app.OpenDocument(kind, Name(file), asCopy);
      // Holds in both rounds: whether the copy was made or threw, the document attached to the
      // file must be gone.
      EXPECT_EQ(app.FindDocument(kind, TString<char>(file.c_str()).to_wstr(), nullptr), nullptr);
      if (fails) {
        EXPECT_EQ(copy, nullptr);
        EXPECT_EQ(app.GetDocList().GetCount(), 0);
        std::vector<std::string> const shown = Boxes().Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], "no room for the copy\n");
        return;
      }
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(static_cast<TTextDocument*>(copy)->Text, "original");
      EXPECT_TRUE(copy->IsUntitled());
      // The test holds the copy itself and ends it directly, without closing views.
      copy->Delete();
    });
  }
  copyFails = false;
}

// A kind that closes its empty documents when one opens: an empty file is
// an empty document too, and it is the one the person asked for.
TEST(DocManagerOpenTest, OpeningAnEmptyFileClosesTheOtherEmptyDocumentsButNotItself) {
  struct TKind : TTextTemplate {
    TKind() : TTextTemplate("EmptyKind", "tst", kTextFlags | TDocTemplateData::ClosesEmptyOnOpen) {}
    TDocument* OpenDoc(TFileName const& name, DocMemento const* memento, bool withView,
                       bool openFlag, bool asTemplate, bool forceNew, void* extra) override {
      auto* const doc = static_cast<TTextDocument*>(
          TTextTemplate::OpenDoc(name, memento, withView, openFlag, asTemplate, forceNew, extra));
      // Decided after the base has read the file, since only then is it known whether there is any
      // text.
      doc->Empty = doc->Text.empty();
      return doc;
    }
  };
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTempFolder folder;
    TKind kind;
    auto* const blank = new TTextDocument(kind, nullptr);
    blank->Empty = true;
    // The kind lives by its views, so the blank document gets one, as an open document would have.
    kind.CreateView(*blank, nullptr);
    TDocument* const opened = Open(app, kind, folder.Write("empty.tst", ""));
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(app.GetDocList().HasElement(opened));
    // The pointer serves only for the lookup in the list. The document behind it has been closed
    // and must not be touched.
    EXPECT_FALSE(app.GetDocList().HasElement(blank));
    EXPECT_EQ(app.GetDocList().GetCount(), 1);
    app.CloseAll(nullptr);
  });
}

TEST(DocManagerOpenTest, RevertReloadsAChangedDocumentAfterTheQuestion) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    // The first call below finds no changes and asks nothing, so No is left for the second call
    // and Yes for the third.
    TBoxScope boxes({IDNO, IDYES});
    TTempFolder folder;
    TTextTemplate kind("RevertKind", "tst", kTextFlags);
    std::string const file = folder.Write("revert.tst", "saved");
    TDocument* const doc = Open(app, kind, file);
    ASSERT_NE(doc, nullptr);
    doc->RevertToSaved(false);
    EXPECT_TRUE(Boxes().Shown().empty()) << "an unchanged document is left alone";
    doc->SetChanged(true);
    doc->RevertToSaved(false);
    EXPECT_TRUE(app.GetDocList().HasElement(doc)) << "No keeps the changes";
    doc->RevertToSaved(false);
    ASSERT_EQ(app.GetDocList().GetCount(), 1);
    // Fetched again from the list, as the reload may have replaced the object that doc pointed to.
    auto* const again = dynamic_cast<TTextDocument*>(app.GetDocList().GetFirst());
    EXPECT_EQ(again->Text, "saved");
    EXPECT_FALSE(again->IsChanged());
    app.CloseAll(nullptr);
  });
}

TEST(DocManagerOpenTest, ASingleDocumentKindClosesItsOpenDocumentFirst) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTempFolder folder;
    TTextTemplate kind("SingleKind", "tst", kTextFlags | TDocTemplateData::SingleDocument);
    TDocument* const first = Open(app, kind, folder.Write("1.tst", "1"));
    ASSERT_NE(first, nullptr);
    // Opening the second file closes the first document, so the pointer first must not be used
    // after this line.
    TDocument* const second = Open(app, kind, folder.Write("2.tst", "2"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(app.GetDocList().GetCount(), 1);
    // A missing file gives null also for a kind that holds one document at a time.
    EXPECT_EQ(Open(app, kind, folder.Path("missing.tst")), nullptr);
    app.CloseAll(nullptr);
  });
}

} // namespace
