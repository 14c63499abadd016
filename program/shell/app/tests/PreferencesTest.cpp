// The preferences dialog and the further pages as a person uses them: a real
// sheet under the display, check boxes clicked and fields typed through the
// input queue, OK and Cancel pressed, and the settings read back afterwards.
#include "program/shell/app/PreferencesDialog.h"

#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/docview/TDocManager.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TempFolder.h"
#include "program/audio/views/LevelDialUnit.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/app/PreferencePages.h"
#include "program/shell/app/WaveApp.h"
#include "program/shell/app/WaveStatusBar.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using ProgramTest::Answered;
using ProgramTest::AnswerWhenShown;

// The document manager WithApp starts for a test body; the tests set its auto-save and
// startup-screen switches and read them back after the dialog has closed.
class TPrefsApp : public TDocManager {
public:
  TPrefsApp() : TDocManager("prefs", nullptr, false, 0, 0, 0, false, false) {}
};

std::string TextOf(HWND window) {
  char text[256] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

// The sheet is told from other windows by its exact caption, so a changed caption would leave the
// waiting answer unused and the tests would fail at Answered().
bool IsPreferencesSheet(HWND window) {
  return TextOf(window) == "Preferences";
}

// Carries the wanted id into FindById and the window out; Found stays null when no child has the
// id.
struct TFind {
  int Id;
  HWND Found;
};

BOOL CALLBACK FindById(HWND child, LPARAM data) {
  auto* const find = reinterpret_cast<TFind*>(data);
  if (::GetDlgCtrlID(child) == find->Id) {
    find->Found = child;
    // FALSE ends the enumeration, so the first child with the id is the one taken.
    return FALSE;
  }
  return TRUE;
}

// A control anywhere below the window (the pages are children of the sheet).
HWND Control(HWND top, int id) {
  // EnumChildWindows also walks the children of children, which is how a control on a page is
  // found from the sheet's window.
  TFind find{id, nullptr};
  ::EnumChildWindows(top, FindById, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

// Works through the real mouse position, so the window must be visible and not covered. Hidden
// controls are therefore set by message in the tests, not clicked.
void ClickOn(HWND window) {
  UvelleTest::MoveMouseTo(UvelleTest::CentreOf(window));
  UvelleTest::LeftButton(true);
  UvelleTest::LeftButton(false);
}

void Tap(WORD key) {
  UvelleTest::Key(key, true);
  UvelleTest::Key(key, false);
}

// Selects the whole text of a field by a click and Ctrl+A's stand-in (Home,
// Shift+End) and types over it.
void TypeInto(HWND edit, char const* text) {
  // The click gives the field the focus, which the keys that follow depend on.
  ClickOn(edit);
  Tap(VK_HOME);
  UvelleTest::Key(VK_SHIFT, true);
  Tap(VK_END);
  // Shift is held just for the End key, which stretches the selection from the start to the end of
  // the text. It has to be up again before the typing, or the new text would be typed shifted.
  UvelleTest::Key(VK_SHIFT, false);
  UvelleTest::Type(text);
}

// A control that does not exist reads as unchecked, since a message to a null window gives 0.
bool Checked(HWND top, int id) {
  return ::SendMessageA(Control(top, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::vector<std::string> ComboTexts(HWND combo) {
  std::vector<std::string> texts;
  // A missing combo gives 0 and an error gives -1; either way the loop does not run and the list
  // comes back empty.
  int const count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // CB_GETLBTEXT is given no buffer size, so an entry must fit in 127 characters and its
    // terminator.
    char text[128] = {};
    ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    texts.push_back(text);
  }
  return texts;
}

// The application's values the general page edits, put back after each test.
class TGeneralValues {
public:
  // Reads the values when the fixture is built, before the test body can change them.
  TGeneralValues()
      : HalcyraKeys(ProgramPreferences().HalcyraKeys), StopIfBack(Player().StopIfBack),
        TempDir(AudioFileSettings().TempDir) {}
  // The query and the placement are not saved but set back to their defaults, so a code page faked
  // by one test or a position it left does not reach the next. The language is not kept here; the
  // tests that check it set it first.
  ~TGeneralValues() {
    ProgramPreferences().HalcyraKeys = HalcyraKeys;
    Player().StopIfBack = StopIfBack;
    AudioFileSettings().TempDir = TempDir;
    CodePageKindQuery = SystemCodePageKind;
    PreferencesPlacement() = TPreferencesPlacement();
  }

private:
  bool HalcyraKeys;
  bool StopIfBack;
  TFileName TempDir;
};

// Base of the dialog tests: WithApp supplies the surroundings a body needs, and Kept undoes the
// changes to the shared settings.
class Preferences : public ProgramTest::TLanguageFilesTest {
protected:
  // Runs body on a thread with a document manager and the language files.
  template <class Body> void WithApp(Body&& body) {
    UvelleTest::OnAppThread<TPrefsApp>([&](TPrefsApp& app) {
      // Both modules live on this lambda's stack. The body may use their texts and dialogs, but
      // nothing may reach them through the global pointers once the lambda has ended.
      TModule localized((UvelleTest::ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true,
                        true);
      TModule common((UvelleTest::ProgramFolder() + "system\\CommonRsc_Kv.dll").c_str(), true,
                     true);
      SetLocalizedRsc(&localized, false);
      SetCommonRsc(&common, false);
      // Starts the body with a usable folder, because the preferences dialog refuses OK while the
      // temporary folder is unusable.
      AudioFileSettings().TempDir = GetTempDirectory();
      // A failed ASSERT in a body returns from that body alone, so the steps below still run.
      body(app);
      UvelleTest::ReleaseInput();
      // The global pointers are cleared before the modules they point to are destroyed at the end
      // of this scope.
      SetLocalizedRsc(nullptr, false);
      SetCommonRsc(nullptr, false);
    });
  }
  // As a member it is built before SetUp and destroyed after TearDown, so the restoring also
  // happens when a test fails.
  TGeneralValues Kept;
};

TEST(PreferencesLanguages, TheCodePageChoosesTheLanguagesOffered) {
  struct TCase {
    ECodePageKind Kind;
    std::vector<int> Languages;
  } const cases[] = {
      {ECodePageKind::Japanese, {9, 17}},
      {ECodePageKind::OtherDoubleByte, {9}},
      {ECodePageKind::SingleByte, {9, 12, 7}},
  };
  for (TCase const& c : cases) {
    std::vector<int> languages;
    // The numbers are gathered in the order offered and compared as whole vectors, so the order
    // counts too: 9, 12, 7 for a single-byte code page would not match 9, 7, 12.
    for (TLanguageChoice const& choice : LanguageChoices(c.Kind)) {
      languages.push_back(choice.Language);
    }
    EXPECT_EQ(c.Languages, languages) << static_cast<int>(c.Kind);
  }
}

TEST_F(Preferences, TheLanguageComboListsTheCodePagesLanguagesWithTheCurrentOneChosen) {
  struct TCase {
    // A plain function pointer, as CodePageKindQuery takes one; the lambdas in the table convert
    // to it because they capture nothing.
    ECodePageKind (*Query)();
    std::vector<std::string> Texts;
  } const cases[] = {
      {[] { return ECodePageKind::Japanese; }, {"English", "Japanese"}},
      {[] { return ECodePageKind::OtherDoubleByte; }, {"English"}},
      {[] { return ECodePageKind::SingleByte; }, {"English", "French", "German"}},
  };
  WithApp([&](TPrefsApp&) {
    TDocManager::SetLanguage(9);
    for (TCase const& c : cases) {
      // Replaced before each opening, so that the combo is filled for the code page of this case
      // and not for that of the machine.
      CodePageKindQuery = c.Query;
      std::vector<std::string> texts;
      std::string chosen;
      std::string title;
      // The answer is set up before the dialog opens, because OpenPreferencesDialog returns after
      // the dialog has closed. What the checks need is copied into the locals outside while the
      // sheet still exists.
      AnswerWhenShown(IsPreferencesSheet, [&](HWND sheet) {
        auto* const dialog = dynamic_cast<PropertyDialog*>(GetWindowPtr(sheet));
        // If the window is not a PropertyDialog the title stays empty, and the comparison below
        // fails instead of the test crashing.
        title = dialog ? std::string(dialog->GetPageRef(0)->GetTabText(0).c_str()) : "";
        HWND const combo = Control(sheet, kGeneralLanguage);
        texts = ComboTexts(combo);
        // The window text of the combo is its current choice, here English for language 9.
        chosen = TextOf(combo);
        ClickOn(::GetDlgItem(sheet, IDCANCEL));
      });
      OpenPreferencesDialog();
      ASSERT_TRUE(Answered());
      EXPECT_EQ(c.Texts, texts);
      EXPECT_EQ("English", chosen);
      EXPECT_EQ(ProgramText(kGeneralPageTitle), title);
    }
  });
}

TEST_F(Preferences, OkWritesEachCheckBoxAndTheLanguageBackAndKeepsTheHiddenSwitches) {
  WithApp([&](TPrefsApp& app) {
    CodePageKindQuery = [] { return ECodePageKind::SingleByte; };
    TDocManager::SetLanguage(9);
    // The three switches start as on, off, on. Each box is clicked once, so OK must leave off, on,
    // off, which shows that each box reaches its own switch.
    app.SetAutoSavePref(true);
    app.SetAutoSaveLayout(false);
    app.SetShowsStartupScreen(true);
    ProgramPreferences().HalcyraKeys = true;
    Player().StopIfBack = true;
    // These start at the opposite of what is expected, so a sheet that was not examined cannot
    // pass the checks.
    bool hiddenInvisible = false;
    bool playInBackground = true;
    bool otherKeys = false;
    AnswerWhenShown(IsPreferencesSheet, [&](HWND sheet) {
      hiddenInvisible = !::IsWindowVisible(Control(sheet, kGeneralHalcyraKeys)) &&
                        !::IsWindowVisible(Control(sheet, kGeneralPlayInBackground));
      // With StopIfBack set to true this box must be unchecked.
      playInBackground = Checked(sheet, kGeneralPlayInBackground);
      otherKeys = Checked(sheet, kGeneralHalcyraKeys);
      ClickOn(Control(sheet, kGeneralAutoSavePref));
      ClickOn(Control(sheet, kGeneralAutoSaveLayout));
      ClickOn(Control(sheet, kGeneralStartupScreen));
      // The language combo: opened, one entry down (French), chosen.
      ClickOn(Control(sheet, kGeneralLanguage));
      // The list holds English, French and German in that order, so one step down from language 9
      // gives French, language 12.
      Tap(VK_DOWN);
      Tap(VK_RETURN);
      ClickOn(::GetDlgItem(sheet, IDOK));
    });
    OpenPreferencesDialog();
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(hiddenInvisible);
    EXPECT_FALSE(playInBackground) << "245 shows the inverse of StopIfBack";
    EXPECT_TRUE(otherKeys);
    EXPECT_FALSE(app.IsAutoSavePref());
    EXPECT_TRUE(app.IsAutoSaveLayout());
    EXPECT_FALSE(app.ShowsStartupScreen());
    EXPECT_EQ(12, TDocManager::GetLanguage());
    // The page writes its hidden boxes back as well; left alone, they must return the values they
    // were loaded with, the inverted one included.
    EXPECT_TRUE(ProgramPreferences().HalcyraKeys);
    EXPECT_TRUE(Player().StopIfBack);

    // A hidden switch changed behind the page still goes back, inverted.
    AnswerWhenShown(IsPreferencesSheet, [&](HWND sheet) {
      ::SendMessageA(Control(sheet, kGeneralPlayInBackground), BM_SETCHECK, BST_CHECKED, 0);
      ::SendMessageA(Control(sheet, kGeneralHalcyraKeys), BM_SETCHECK, BST_UNCHECKED, 0);
      ClickOn(::GetDlgItem(sheet, IDOK));
    });
    OpenPreferencesDialog();
    ASSERT_TRUE(Answered());
    // The box checked by message gives StopIfBack false, and the unchecked one gives HalcyraKeys
    // false. Both were true before, so these values can have come just from the hidden boxes.
    EXPECT_FALSE(Player().StopIfBack);
    EXPECT_FALSE(ProgramPreferences().HalcyraKeys);
  });
}

TEST_F(Preferences, CancelAndTheCloseBoxWriteNothing) {
  WithApp([&](TPrefsApp& app) {
    CodePageKindQuery = [] { return ECodePageKind::SingleByte; };
    TDocManager::SetLanguage(9);
    app.SetAutoSavePref(true);
    app.SetAutoSaveLayout(true);
    app.SetShowsStartupScreen(true);
    // The first pass presses Cancel, the second posts kCmDialogClose to the sheet. Both start from
    // the same values, since the checks after the first pass require that it changed nothing.
    for (bool escape : {false, true}) {
      AnswerWhenShown(IsPreferencesSheet, [&](HWND sheet) {
        // All four settings are changed on the page first, so that a value written in spite of the
        // cancelling would show.
        ClickOn(Control(sheet, kGeneralAutoSavePref));
        ClickOn(Control(sheet, kGeneralAutoSaveLayout));
        ClickOn(Control(sheet, kGeneralStartupScreen));
        ClickOn(Control(sheet, kGeneralLanguage));
        Tap(VK_DOWN);
        Tap(VK_RETURN);
        if (escape) {
          ::PostMessageA(sheet, WM_COMMAND, kCmDialogClose, 0);
        } else {
          ClickOn(::GetDlgItem(sheet, IDCANCEL));
        }
      });
      OpenPreferencesDialog();
      ASSERT_TRUE(Answered());
      EXPECT_TRUE(app.IsAutoSavePref());
      EXPECT_TRUE(app.IsAutoSaveLayout());
      EXPECT_TRUE(app.ShowsStartupScreen());
      EXPECT_EQ(9, TDocManager::GetLanguage());
    }
  });
}

TEST_F(Preferences, HoldingCtrlAndShiftOpensNothing) {
  WithApp([&](TPrefsApp&) {
    // The keys reach the thread whose window has the focus, as the
    // desktop's menu does when the command comes.
    HWND const focus = ::CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                         200, 80, nullptr, nullptr, nullptr, nullptr);
    ::SetForegroundWindow(focus);
    ::SetFocus(focus);
    // Lets the new window receive its activation and focus messages before the keys are pressed.
    UvelleTest::PumpFor(100);
    // One answer serves both openings below: the first must leave it unused, and the second then
    // takes it.
    AnswerWhenShown(IsPreferencesSheet,
                    [&](HWND sheet) { ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0); });
    UvelleTest::Key(VK_CONTROL, true);
    UvelleTest::Key(VK_SHIFT, true);
    // Both keys are still down during this call and are released after it returns. Had the dialog
    // opened, the answer would have closed it and Answered() would be true.
    OpenPreferencesDialog();
    UvelleTest::Key(VK_SHIFT, false);
    UvelleTest::Key(VK_CONTROL, false);
    EXPECT_FALSE(Answered());
    // With one of them only the dialog opens.
    UvelleTest::Key(VK_CONTROL, true);
    // The answer set up above is still waiting and now closes the dialog with Cancel.
    OpenPreferencesDialog();
    UvelleTest::Key(VK_CONTROL, false);
    EXPECT_TRUE(Answered());
    ::DestroyWindow(focus);
  });
}

TEST_F(Preferences, TheSecondOpeningStandsWhereTheFirstWasClosed) {
  WithApp([&](TPrefsApp&) {
    AnswerWhenShown(IsPreferencesSheet, [&](HWND sheet) {
      ::SetWindowPos(sheet, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      // Closed with OK at the new position, 123 from the left and 77 from the top; the size is
      // left as it was.
      ClickOn(::GetDlgItem(sheet, IDOK));
    });
    OpenPreferencesDialog();
    ASSERT_TRUE(Answered());
    // Starts as all zeros, so a rectangle that was not read cannot match the expected corner.
    RECT again{};
    AnswerWhenShown(IsPreferencesSheet, [&](HWND sheet) {
      ::GetWindowRect(sheet, &again);
      ClickOn(::GetDlgItem(sheet, IDCANCEL));
    });
    OpenPreferencesDialog();
    ASSERT_TRUE(Answered());
    EXPECT_EQ(123, again.left);
    EXPECT_EQ(77, again.top);
    // The placement also holds a page, which is 0 as the sheet was closed on its first page.
    EXPECT_EQ(0, PreferencesPlacement().Page);
  });
}

// An unusable temporary folder blocks OK with its message after the pages
// have saved, shows the file page at its folder field, and Cancel puts the
// system's temporary folder in its place. On the main thread: message boxes
// belong to it.
TEST_F(Preferences, AnUnusableTempFolderBlocksOkAndCancelReplacesIt) {
  // A folder that is not expected to exist on the machine, set directly and not typed, so the
  // check at OK meets it as a stored setting.
  AudioFileSettings().TempDir = TFileName("Z:\\no\\such\\folder\\here");
  // Starts as false and is checked on the page below, so finding it true at the end shows that the
  // pages saved although OK was refused.
  ProgramPreferences().HalcyraKeys = false;
  // Collects the message boxes raised while the dialog runs, so that their number, text and icon
  // can be checked at the end.
  ProgramTest::TBoxRecorder boxes;
  int pageAfterOk = -1;
  int focusAfterOk = 0;
  bool stillOpen = false;
  // Built here and not by OpenPreferencesDialog, so that the answer can ask the dialog itself for
  // its current page.
  PrefPropertyDialog dialog(nullptr, Tab::SingleHeight | Tab::UseTabBitmaps);
  dialog.Add(ProgramText(kGeneralPageTitle), new GeneralPage);
  dialog.Add("Files", new FilePage);
  AnswerWhenShown(IsPreferencesSheet, [&](HWND sheet) {
    ::SendMessageA(Control(sheet, kGeneralHalcyraKeys), BM_SETCHECK, BST_CHECKED, 0);
    ClickOn(::GetDlgItem(sheet, IDOK));
    // Read after the refused OK and before Cancel: the sheet must still be visible, and the page
    // and focus must have moved to the folder field.
    stillOpen = ::IsWindowVisible(sheet) != 0;
    pageAfterOk = dialog.GetCurrPage();
    focusAfterOk = ::GetDlgCtrlID(::GetFocus());
    // Ends the dialog, since OK did not; without this press Execute would not return.
    ClickOn(::GetDlgItem(sheet, IDCANCEL));
  });
  dialog.Execute();
  ASSERT_TRUE(Answered());
  // Exactly one box: the refused OK raises it, and Cancel must add none.
  ASSERT_EQ(1u, boxes.Boxes.size());
  EXPECT_EQ(ProgramText(kTempFolderUnusable), boxes.Boxes[0].Text);
  EXPECT_EQ(static_cast<unsigned>(MB_ICONSTOP), boxes.Boxes[0].Type & MB_ICONMASK);
  EXPECT_TRUE(stillOpen);
  // Pages count from 0 in the order they were added, so 1 is the file page while the dialog opened
  // on the general page.
  EXPECT_EQ(1, pageAfterOk);
  EXPECT_EQ(kFileTempFolder, focusAfterOk);
  EXPECT_TRUE(ProgramPreferences().HalcyraKeys) << "the pages saved before the check";
  EXPECT_EQ(std::string(GetTempDirectory().GetName().to_astr().c_str()),
            std::string(AudioFileSettings().TempDir.GetName().to_astr().c_str()));
}

// --- The further pages ------------------------------------------------------

TEST(PreferenceArithmetic, BuffersFrameRatesSignaturesAndFolders) {
  // 1027 is brought down to 1024, while 64 and 65536 are stored as they are.
  EXPECT_EQ(1024, StoredBufferSize(1027));
  EXPECT_EQ(64, StoredBufferSize(64));
  EXPECT_EQ(65536, StoredBufferSize(65536));
  // The value fits 16-bit stereo at 44100 Hz, which is 176400 bytes a second: 6 buffers of 16384
  // bytes are 98304 bytes, or 557 ms. Likewise 1024 samples at 44100 Hz last 23.2 ms, given as 23.
  EXPECT_EQ(557, WaveOutLatencyMs(16384, 6));
  EXPECT_EQ(23, DriverLatencyMs(1024));

  // A choice is the rate times 100, except that 29.97 with bit 0 of the options set becomes 2998
  // to keep it apart from plain 2997.
  struct TRate {
    double Rate;
    int Options;
    int Choice;
  } const rates[] = {{24, 0, 2400},    {25, 0, 2500}, {29.97, 0, 2997},
                     {29.97, 1, 2998}, {30, 0, 3000}, {75, 0, 7500}};
  for (TRate const& r : rates) {
    EXPECT_EQ(r.Choice, FrameRateChoice(r.Rate, r.Options)) << r.Choice;
    double rate = 0;
    // Starts with bit 0 the wrong way round, so storing a choice must really write it: 2998 has to
    // set the bit and the other choices have to clear it.
    int options = r.Options ^ 1;
    StoreFrameRateChoice(r.Choice, rate, options);
    EXPECT_DOUBLE_EQ(r.Rate, rate) << r.Choice;
    // Compares bit 0 alone, the one the choice decides.
    EXPECT_EQ(r.Options, options & 1) << r.Choice;
  }

  EXPECT_EQ(26, TimeSignatureIndex(7, 8));
  EXPECT_EQ("7/8", std::string(TimeSignatureText(26).c_str()));
  // A signature outside the list gives -1, whether through its denominator, as in 7/3, or its
  // numerator, as in 17/4.
  EXPECT_EQ(-1, TimeSignatureIndex(7, 3));
  EXPECT_EQ(-1, TimeSignatureIndex(17, 4));
  // Going from index to signature and back must return the same index, which also shows that no
  // two indexes stand for the same signature.
  for (int i = 0; i < kTimeSignatureCount; ++i) {
    int numerator = 0;
    int denominator = 0;
    TimeSignatureOfIndex(i, numerator, denominator);
    EXPECT_EQ(i, TimeSignatureIndex(numerator, denominator));
  }

  // A lone drive letter gets its colon; a longer path and an empty text are kept unchanged.
  EXPECT_EQ("D:", std::string(StoredTempFolder("D").c_str()));
  EXPECT_EQ("D:\\temp", std::string(StoredTempFolder("D:\\temp").c_str()));
  EXPECT_EQ("", std::string(StoredTempFolder("").c_str()));

  // Formats of one sample rate share a line, separated by commas, and each rate ends its line with
  // a line break. The second case has two rates and so gives two lines.
  EXPECT_EQ("44.1 kHz, Mono 16-bit, Stereo 16-bit\n",
            std::string(DeviceFormatsText(WAVE_FORMAT_4M16 | WAVE_FORMAT_4S16).c_str()));
  EXPECT_EQ("11.025 kHz, Mono 8-bit\n22.05 kHz, Stereo 8-bit\n",
            std::string(DeviceFormatsText(WAVE_FORMAT_1M08 | WAVE_FORMAT_2S08).c_str()));
}

// Matches the caption that TPagesSheet gives itself, which keeps these sheets apart from the real
// preferences dialog.
bool IsTestSheet(HWND window) {
  return TextOf(window) == "Pages";
}

// A sheet of the tests' own holding the eight pages, as the preferences
// dialog would if it offered them.
class TPagesSheet : public PropertyDialog {
public:
  TPagesSheet() : PropertyDialog(nullptr, kPreferencesSheetDialog, Tab::SingleHeight) {}
  void SetupWindow() override {
    // The base class sets up the window first; the caption follows, and by it the waiting answer
    // finds the sheet.
    PropertyDialog::SetupWindow();
    SetCaption("Pages");
  }
};

// The page's window once it is current.
HWND ShowPage(TPagesSheet& sheet, int index) {
  // The index is the page's place in the order of the Add calls. Pending messages run before the
  // handle is read, so the page has been brought forward when the caller uses its controls.
  sheet.SelectTab(index);
  UvelleTest::Pump();
  return sheet.GetPageRef(index)->GetHandle();
}

// Adds to the base fixture the settings the further pages write. SetUp copies them and TearDown
// puts them back, so a test may change them freely.
class PreferencePages : public Preferences {
protected:
  void SetUp() override {
    Preferences::SetUp();
    // The member of this name hides the global function inside the fixture and its tests, which is
    // why they write ::Player() to reach the real player.
    Player = ::Player();
    Scale = TimeDisplay();
    Files = AudioFileSettings();
    Views = DoubleViewSettings();
    Wave = WaveToggles();
    LevelUnit = LevelScale::DialUnitSetting();
  }
  void TearDown() override {
    ::Player().OutDev = Player.OutDev;
    ::Player().SizeOutBuf = Player.SizeOutBuf;
    ::Player().NumOutBuf = Player.NumOutBuf;
    ::Player().PlayPos = Player.PlayPos;
    ::Player().PlayBackRes = Player.PlayBackRes;
    TimeDisplay() = Scale;
    AudioFileSettings() = Files;
    DoubleViewSettings() = Views;
    WaveToggles() = Wave;
    LevelScale::DialUnitSetting() = LevelUnit;
    // The base comes last here and first in SetUp, so the two nest.
    Preferences::TearDown();
  }
  // Holds five fields of the player's state rather than the whole of it, and TearDown writes back
  // just these. A test that changes another field needs it added here, in the assignment and in
  // TearDown.
  struct TPlayerCopy {
    int OutDev;
    int SizeOutBuf;
    int NumOutBuf;
    bool PlayPos;
    int PlayBackRes;
    TPlayerCopy& operator=(TPlayerState const& p) {
      OutDev = p.OutDev;
      SizeOutBuf = p.SizeOutBuf;
      NumOutBuf = p.NumOutBuf;
      PlayPos = p.PlayPos;
      PlayBackRes = p.PlayBackRes;
      return *this;
    }
  } Player{};
  TimeDisplaySettings Scale;
  TAudioFileSettings Files;
  TDoubleViewSettings Views;
  TWaveToggles Wave;
  int LevelUnit = 0;
};

TEST_F(PreferencePages, EachPageShowsItsSettingsAndOkStoresWhatWasTyped) {
  WithApp([&](TPrefsApp&) {
    ::Player().SizeOutBuf = 4096;
    ::Player().NumOutBuf = 4;
    ::Player().PlayPos = true;
    ::Player().PlayBackRes = 24;
    TimeDisplay().FrameRate = 29.97;
    TimeDisplay().Options = 1;
    TimeDisplay().BeatMeasure = 3;
    TimeDisplay().BeatWholeNote = 4;
    TimeDisplay().DialUnit = kTimeUnitTimecode;
    LevelScale::DialUnitSetting() = kLevelUnitDecibels;
    // Above what the page shows: the field reads 999, and OK then stores 999 in place of 1500.
    DoubleViewSettings().OpenSec = 1500;
    WaveToggles().RightSlope = 2;
    AudioFileSettings().TempFileRes = -32;

    // The order of the Add calls gives the indexes used with ShowPage below, from 0 for the audio
    // page to 7 for the sync page.
    TPagesSheet sheet;
    sheet.Add("Audio", new AudioCardPage);
    sheet.Add("Bars", new ToolBarPage);
    sheet.Add("Editing", new EditingPage);
    sheet.Add("Files", new FilePage);
    sheet.Add("Display", new DisplayPage);
    sheet.Add("Units", new UnitsPage);
    sheet.Add("Scale", new TimeScalePage);
    sheet.Add("Sync", new TSyncPage);
    std::string latencyBefore;
    std::string latencyAfter;
    bool dropFramesShown = false;
    bool resolution24 = false;
    bool positionFromDevice = true;
    std::string signatureShown;
    std::string rightSlope;
    std::string tempResolution;
    std::string openSeconds;
    bool timecodeUnit = false;
    bool decibelUnit = false;
    bool infoButtonsHidden = false;
    AnswerWhenShown(IsTestSheet, [&](HWND window) {
      HWND page = ShowPage(sheet, 0);
      infoButtonsHidden = !::IsWindowVisible(::GetDlgItem(page, kCardOutInfo)) &&
                          !::IsWindowVisible(::GetDlgItem(page, kCardInInfo));
      // The radio buttons have consecutive ids, so the offset picks the choice; offset 3 is the
      // 24-bit one.
      resolution24 = Checked(page, kCardResolution + 3);
      positionFromDevice = Checked(page, kCardPlayPosition);
      latencyBefore = TextOf(::GetDlgItem(page, kCardLatency));
      // The latency is read again right after the typing, with the sheet still open, so the text
      // has to follow the field without waiting for OK.
      TypeInto(::GetDlgItem(page, kCardSizeOutBuf), "1027");
      latencyAfter = TextOf(::GetDlgItem(page, kCardLatency));

      page = ShowPage(sheet, 2);
      rightSlope = TextOf(::GetDlgItem(page, kEditRightSlope));

      page = ShowPage(sheet, 3);
      tempResolution = TextOf(::GetDlgItem(page, kFileTempResolution));
      // A bare letter, which must be stored as "D:" after OK.
      TypeInto(::GetDlgItem(page, kFileTempFolder), "D");

      page = ShowPage(sheet, 4);
      openSeconds = TextOf(::GetDlgItem(page, kDisplayOpenSeconds));

      page = ShowPage(sheet, 5);
      timecodeUnit = Checked(page, kUnitsTime + 2);
      decibelUnit = Checked(page, kUnitsLevel + 1);
      // Moves the time unit from timecode at offset 2 to samples at offset 3, while the level unit
      // is left alone and must survive OK.
      ClickOn(::GetDlgItem(page, kUnitsTime + 3));

      page = ShowPage(sheet, 6);
      dropFramesShown = Checked(page, kScaleFrameRate + 3);
      signatureShown = TextOf(::GetDlgItem(page, kScaleSignature));
      // Replaces the 3/4 shown before; on OK the text is split into 7 for BeatMeasure and 8 for
      // BeatWholeNote.
      TypeInto(::GetDlgItem(page, kScaleSignature), "7/8");
      ClickOn(::GetDlgItem(window, IDOK));
    });
    EXPECT_EQ(IDOK, sheet.Execute());
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(infoButtonsHidden);
    EXPECT_TRUE(resolution24);
    EXPECT_FALSE(positionFromDevice) << "201 shows the inverse of PlayPos";
    // Four buffers of 4096 bytes are 16384 bytes, which at 176400 bytes a second last 92.9 ms. The
    // text gives 92, so the fraction is cut, not rounded. After the typing 4 times 1024 bytes last
    // 23.2 ms, shown as 23.
    EXPECT_EQ(std::string(ProgramText(kTextWaveOutLatency)) + "92 ms", latencyBefore);
    EXPECT_EQ(std::string(ProgramText(kTextWaveOutLatency)) + "23 ms", latencyAfter);
    EXPECT_EQ(1024, ::Player().SizeOutBuf);
    EXPECT_EQ(4, ::Player().NumOutBuf);
    // The box was shown unchecked and not touched, so the inversion on loading and that on storing
    // must cancel out.
    EXPECT_TRUE(::Player().PlayPos);
    EXPECT_EQ(24, ::Player().PlayBackRes);
    EXPECT_EQ(ProgramText(kTextSlopeAny), rightSlope);
    EXPECT_EQ(ProgramText(kTextResFloat), tempResolution);
    EXPECT_EQ("D:", std::string(AudioFileSettings().TempDir.GetName().to_astr().c_str()));
    EXPECT_EQ(-32, AudioFileSettings().TempFileRes);
    EXPECT_EQ("999", openSeconds);
    EXPECT_EQ(999, DoubleViewSettings().OpenSec);
    EXPECT_TRUE(timecodeUnit);
    EXPECT_TRUE(decibelUnit);
    EXPECT_EQ(kTimeUnitSamples, TimeDisplay().DialUnit);
    EXPECT_EQ(kLevelUnitDecibels, LevelScale::DialUnitSetting());
    EXPECT_TRUE(dropFramesShown);
    // The frame rate was shown but not changed, so OK must give back both 29.97 and the drop-frame
    // bit.
    EXPECT_DOUBLE_EQ(29.97, TimeDisplay().FrameRate);
    EXPECT_EQ(1, TimeDisplay().Options & 1);
    EXPECT_EQ("3/4", signatureShown);
    EXPECT_EQ(7, TimeDisplay().BeatMeasure);
    EXPECT_EQ(8, TimeDisplay().BeatWholeNote);
    EXPECT_EQ(2, WaveToggles().RightSlope);
  });
}

TEST_F(PreferencePages, ChoosingAnotherFrameRateClearsTheDropFrames) {
  WithApp([&](TPrefsApp&) {
    // Starts at 29.97 with bit 0 set, the drop-frame choice, so that there is a bit to clear.
    TimeDisplay().FrameRate = 29.97;
    TimeDisplay().Options = 1;
    bool clicked = false;
    TPagesSheet sheet;
    sheet.Add("Scale", new TimeScalePage);
    AnswerWhenShown(IsTestSheet, [&](HWND window) {
      HWND const page = ShowPage(sheet, 0);
      // Offset 1 is 25 frames a second; offset 3, seen in the test above, is 29.97 with drop
      // frames.
      HWND const radio = ::GetDlgItem(page, kScaleFrameRate + 1);
      ClickOn(radio);
      clicked = Checked(page, kScaleFrameRate + 1);
      ClickOn(::GetDlgItem(window, IDOK));
    });
    sheet.Execute();
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(clicked);
    EXPECT_DOUBLE_EQ(25.0, TimeDisplay().FrameRate);
    // The bit belongs to the old choice. If it stayed set, the options would still say drop frames
    // beside a rate of 25.
    EXPECT_EQ(0, TimeDisplay().Options & 1);
  });
}

TEST_F(PreferencePages, TheBarsPageSwitchesTheStatusBarToTheLayoutWithKeyboardModesAndBack) {
  WithApp([&](TPrefsApp&) {
    TWindow host(nullptr, "host");
    host.GetAttr().Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    host.GetAttr().W = 640;
    host.GetAttr().H = 160;
    ASSERT_TRUE(host.Create());
    auto* const bar =
        new WaveStatusBar(&host, TGadget::Recessed, 3, new TGadgetWindowFont, nullptr, true);
    bar->GetAttr().W = 600;
    ASSERT_TRUE(bar->Create());
    auto* const field = new TextGadget(77); // a document's field, as a wave window adds it
    bar->InsertGadget(*field);
    EXPECT_EQ(WaveStatusBar::kUnchosen, bar->Kind);
    // The number of gadgets with the document's field included, the measure for the return to the
    // compact layout. The field was inserted last, so its index is this number less one.
    int const plain = bar->GadgetCount();
    // The ids of the mode panes and the grip present after each click.
    auto const modePanes = [&] {
      std::vector<int> ids;
      // Ids that are not on the bar are skipped, so a complete mode layout gives all five in this
      // order and a compact one gives an empty list.
      for (int id : {30002, 30003, 30004, 30005, static_cast<int>(TGadget::kSizeGripId)})
        if (bar->GadgetWithId(id) != nullptr)
          ids.push_back(id);
      return ids;
    };
    std::vector<int> withModes, compact;
    bool noneChosen = false;
    bool fieldBeforeModes = false;
    int kindAfterModes = -1;
    TPagesSheet sheet;
    sheet.Add("Bars", new ToolBarPage);
    AnswerWhenShown(IsTestSheet, [&](HWND window) {
      HWND const page = ShowPage(sheet, 0);
      // The bar's kind is still unchosen, so neither of the two radio buttons may be checked.
      noneChosen = !Checked(page, kBarsStatusKind) && !Checked(page, kBarsStatusKind + 1);
      ClickOn(::GetDlgItem(page, kBarsStatusBar)); // shown: the kinds can be chosen
      ClickOn(::GetDlgItem(page, kBarsStatusKind + 1));
      // Read while the sheet is still open: the click itself changes the bar, without waiting for
      // OK.
      kindAfterModes = bar->Kind;
      withModes = modePanes();
      // The field must keep its place at index plain - 1 and the first mode pane must follow at
      // index plain, so the panes are added behind the document's fields.
      fieldBeforeModes = (*bar)[plain - 1] == field && bar->GadgetWithId(30002) == (*bar)[plain];
      ClickOn(::GetDlgItem(page, kBarsStatusKind));
      compact = modePanes();
      // Cancel does not undo the clicks; the bar is still compact when its kind is checked below.
      ClickOn(::GetDlgItem(window, IDCANCEL));
    });
    sheet.Execute();
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(noneChosen);
    EXPECT_EQ(WaveStatusBar::kWithModes, kindAfterModes);
    EXPECT_EQ(
        (std::vector<int>{30002, 30003, 30004, 30005, static_cast<int>(TGadget::kSizeGripId)}),
        withModes);
    EXPECT_TRUE(fieldBeforeModes) << "the document's fields stay before the modes";
    EXPECT_TRUE(compact.empty());
    EXPECT_EQ(WaveStatusBar::kCompact, bar->Kind);
    // Back at the starting number, so the mode panes and the grip were removed and the document's
    // field was not.
    EXPECT_EQ(plain, bar->GadgetCount());
    EXPECT_EQ(field, bar->GadgetWithId(77));
    EXPECT_STREQ("CAPS", TStatusBar::GetModeTexts()[1].c_str());
    // The mode texts are static and outlive this bar, so they are reset for the tests that follow.
    TStatusBar::SetModeTexts(nullptr);
    host.Destroy();
  });
}

TEST_F(PreferencePages, CancelLeavesThePagesSettingsAndAnUnshownPageWritesNothing) {
  WithApp([&](TPrefsApp&) {
    ::Player().SizeOutBuf = 4096;
    AudioFileSettings().TempDir = TFileName("C:\\kept");
    TPagesSheet sheet;
    sheet.Add("Audio", new AudioCardPage);
    sheet.Add("Files", new FilePage);
    AnswerWhenShown(IsTestSheet, [&](HWND window) {
      HWND const page = ShowPage(sheet, 0);
      // A valid size that differs from 4096, so a write in spite of Cancel would be seen.
      TypeInto(::GetDlgItem(page, kCardSizeOutBuf), "2048");
      ClickOn(::GetDlgItem(window, IDCANCEL));
    });
    EXPECT_EQ(IDCANCEL, sheet.Execute());
    ASSERT_TRUE(Answered());
    EXPECT_EQ(4096, ::Player().SizeOutBuf);

    // A second sheet, closed with OK without its file page ever being selected. The folder must
    // stay as set, which shows that a page that was not shown does not write empty fields over the
    // settings.
    TPagesSheet again;
    again.Add("Audio", new AudioCardPage);
    again.Add("Files", new FilePage);
    AnswerWhenShown(IsTestSheet, [&](HWND window) { ClickOn(::GetDlgItem(window, IDOK)); });
    EXPECT_EQ(IDOK, again.Execute());
    ASSERT_TRUE(Answered());
    EXPECT_EQ("C:\\kept", std::string(AudioFileSettings().TempDir.GetName().to_astr().c_str()));
  });
}

TEST_F(PreferencePages, TheChannelDialogEnablesThePairsOfTheMasksAndWritesBothChoices) {
  WithApp([&](TPrefsApp&) {
    // Two neighbouring bits stand for one pair of channels: 3 << 2 sets bits 2 and 3, which is
    // pair 1, and the output's 3 is pair 0.
    std::int32_t input = 3 << 2;
    std::int32_t output = 3;
    // The masks have one bit for each channel, and one bit is enough to enable its pair. 0x5 has
    // bits 0 and 2, giving input pairs 0 and 1; 0x11 has bits 0 and 4, giving output pairs 0 and
    // 2.
    TIvraIoDialog dialog(nullptr, &input, &output, 0x5, 0x11);
    std::vector<int> enabledInputs;
    std::vector<int> enabledOutputs;
    bool inputShown = false;
    AnswerWhenShown([](HWND window) { return TextOf(window) == "Channels"; },
                    [&](HWND window) {
                      // All 16 pairs of both directions are asked, so a pair enabled by mistake
                      // shows up in the lists as well as a missing one.
                      for (int k = 0; k < 16; ++k) {
                        if (::IsWindowEnabled(::GetDlgItem(window, kIvraFirstInput + k))) {
                          enabledInputs.push_back(k);
                        }
                        if (::IsWindowEnabled(::GetDlgItem(window, kIvraFirstOutput + k))) {
                          enabledOutputs.push_back(k);
                        }
                      }
                      inputShown = ::IsDlgButtonChecked(window, kIvraFirstInput + 1) != 0;
                      // Chooses output pair 2, one of those the mask enables.
                      ClickOn(::GetDlgItem(window, kIvraFirstOutput + 2));
                      ClickOn(::GetDlgItem(window, IDOK));
                    });
    EXPECT_EQ(IDOK, dialog.Execute());
    ASSERT_TRUE(Answered());
    EXPECT_EQ((std::vector<int>{0, 1}), enabledInputs);
    EXPECT_EQ((std::vector<int>{0, 2}), enabledOutputs);
    EXPECT_TRUE(inputShown);
    // The input was not touched and comes back as it went in, while the output moves from pair 0
    // to pair 2, bits 4 and 5.
    EXPECT_EQ(3 << 2, input);
    EXPECT_EQ(3 << 4, output);
  });
}

} // namespace
