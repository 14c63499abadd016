// The program's dialog bases run as a person uses them: the OK/Apply dialogs
// modal and modeless with reuse, the open modes of the label file dialog, the
// level field, the input box and the document chooser.
#include "foundation/system/TFileSelector.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/TDocTemplate.h"
#include "framework/docview/TDocument.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "kits/arbolis/SftTree.h"
#include "program/shell/LabelFileSelector.h"
#include "program/shell/LevelSpinBox.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/OkApplyDialog.h"
#include "program/shell/ProgramGlobals.h"
#include "program/shell/TDocumentSelectionDialog.h"
#include "program/shell/TGenericInputBox.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using ProgramTest::Answered;
using ProgramTest::AnswerWhenShown;
using UvelleTest::Pump;
using UvelleTest::PumpUntil;

// Each id names a dialog template that the classes below load from GetDefModule(). The run
// functions get the same id and use it to find a dialog that is already open.
constexpr int kLevelsDialog = 601;
constexpr int kCurvesDialog = 602;
constexpr int kLevelDialog = 603;

// Reads at most 127 characters. The buffer starts zeroed, so a window without text gives an empty
// string.
std::string TextOf(HWND window) {
  char text[128] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

using ProgramTest::Titled;

// Posts the click instead of sending it, so a handler that presses a button returns before the
// dialog acts on it. The message goes to the dialog directly, so a disabled button does not hold
// it back.
void Press(HWND dialog, int id) {
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// An OK/Apply dialog that counts its applies.
class TLevelsDialog : public OkApplyDialog {
public:
  TLevelsDialog(TWindow* parent) : OkApplyDialog(parent, kLevelsDialog, GetDefModule()) {}
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    // In a modeless run the base turns the OK button into this command. Handling it here, without
    // the base, leaves the dialog open; other commands, Cancel among them, go on to the base.
    if (id == kApplyCommand) {
      ++Applies;
      return 0;
    }
    return OkApplyDialog::EvCommand(id, control, code);
  }
  int Applies = 0;
};

class TCurvesDialog : public OkApplyTabDialog {
public:
  TCurvesDialog(TWindow* parent) : OkApplyTabDialog(parent, kCurvesDialog, 10, GetDefModule()) {}
};

// Passed to the factories through their untyped data pointer. LastExisting records what the run
// function offered for reuse, null when it found nothing.
struct TFactoryLog {
  int Calls = 0;
  void* LastExisting = nullptr;
};

OkApplyDialog* MakeLevels(OkApplyDialog* existing, void* data) {
  auto* const log = static_cast<TFactoryLog*>(data);
  ++log->Calls;
  log->LastExisting = existing;
  // Handing back the offered dialog is what makes the run function reuse it. A new one is made
  // only when nothing was offered, as a child of the program's main window, where the next request
  // looks for it.
  return existing != nullptr ? existing : new TLevelsDialog(ProgramMainWindow());
}

OkApplyTabDialog* MakeCurves(OkApplyTabDialog* existing, void* data) {
  auto* const log = static_cast<TFactoryLog*>(data);
  ++log->Calls;
  log->LastExisting = existing;
  return existing != nullptr ? existing : new TCurvesDialog(ProgramMainWindow());
}

// Makes SetMainWindow public, because TMainWindow below has to set and clear the application's
// main window itself.
class TBasesApp : public TDocManager {
public:
  TBasesApp() : TDocManager("bases", nullptr, false, 0, 0, 0, false, false) {}
  using TApplication::SetMainWindow;
};

// The language's libraries on the test's own thread (the record is per
// thread).
struct TThreadLibraries {
  TThreadLibraries()
      : Localized((UvelleTest::ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true, true),
        Common((UvelleTest::ProgramFolder() + "system\\CommonRsc_Kv.dll").c_str(), true, true) {
    SetLocalizedRsc(&Localized, false);
    SetCommonRsc(&Common, false);
  }
  // The record is cleared in the body, before the two modules are destroyed as members, so it does
  // not point at a library that is already unloaded.
  ~TThreadLibraries() {
    SetLocalizedRsc(nullptr, false);
    SetCommonRsc(nullptr, false);
  }
  TModule Localized;
  TModule Common;
};

// A main window for the run functions to look among its children, on an
// application of the test's own thread.
struct TMainWindow {
  explicit TMainWindow(TBasesApp& app) : App(app), Frame(nullptr, "main") {
    Frame.GetAttr().W = 500;
    Frame.GetAttr().H = 400;
    EXPECT_TRUE(Frame.Create());
    App.SetMainWindow(&Frame);
  }
  // The application forgets the frame before its window goes. The messages left over are then
  // handled while the frame object and the libraries still exist.
  ~TMainWindow() {
    App.SetMainWindow(nullptr);
    Frame.Destroy();
    Pump();
  }
  // Declared before the frame, so the libraries are loaded before it is built and unloaded after
  // it is gone.
  TThreadLibraries Libraries;
  TBasesApp& App;
  TFrameWindow Frame;
};

// Builds the main window on the application's thread and runs the body with it. An ASSERT that
// fails in the body returns from the body alone, so the window is still taken down and RestoreApp
// still runs.
template <class Body> void OnMainWindow(Body&& body) {
  UvelleTest::OnAppThread<TBasesApp>([&](TBasesApp& app) {
    TMainWindow main(app);
    body(main);
  });
  UvelleTest::RestoreApp();
}

class DialogBases : public ProgramTest::TLanguageFilesTest {};

TEST_F(DialogBases, AModelessDialogIsReusedAndAModalRequestReplacesIt) {
  OnMainWindow([](TMainWindow& main) {
    TFactoryLog log;
    OkApplyDialog* first = nullptr;
    // The second argument chooses the kind of run: false opens a modeless dialog and returns at
    // once with the dialog in the out parameter, true runs it modally and returns whether it ended
    // with OK.
    ASSERT_TRUE(
        RunOkApplyDialog(kLevelsDialog, false, true, MakeLevels, &log, nullptr, &first, nullptr));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, log.LastExisting);
    OkApplyDialog* second = nullptr;
    ASSERT_TRUE(
        RunOkApplyDialog(kLevelsDialog, false, true, MakeLevels, &log, nullptr, &second, nullptr));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, log.LastExisting);
    // The handle is kept because the modal request below takes this window away, and IsWindow can
    // still be asked about the old handle.
    HWND const modeless = first->GetHandle();
    // Its own captions in the modeless run.
    EXPECT_EQ("Apply", TextOf(::GetDlgItem(modeless, IDOK)));
    EXPECT_EQ("Close", TextOf(::GetDlgItem(modeless, IDCANCEL)));

    bool modelessGone = false;
    std::string ok;
    std::string cancel;
    AnswerWhenShown(Titled("Levels"), [&](HWND dialog) {
      // Looked up while the modal dialog is open, which shows that the modeless one went before it
      // appeared and not merely by the end of the run.
      modelessGone = !::IsWindow(modeless);
      ok = TextOf(::GetDlgItem(dialog, IDOK));
      cancel = TextOf(::GetDlgItem(dialog, IDCANCEL));
      Press(dialog, IDOK);
    });
    EXPECT_TRUE(RunOkApplyDialog(kLevelsDialog, true, true, MakeLevels, &log, nullptr, nullptr,
                                 &main.Frame));
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(modelessGone);
    // The dialog that was replaced is not offered for reuse, so the factory had to make a new one.
    EXPECT_EQ(nullptr, log.LastExisting);
    // A modal run replaces the template's own Apply and Close captions with the program's texts
    // for OK and Cancel.
    EXPECT_EQ(ProgramText(kTextModalOk), ok);
    EXPECT_EQ(ProgramText(kTextModalCancel), cancel);
    EXPECT_EQ(nullptr, Dialog::FindWithId(&main.Frame, kLevelsDialog));

    AnswerWhenShown(Titled("Levels"), [](HWND dialog) { Press(dialog, IDCANCEL); });
    EXPECT_FALSE(RunOkApplyDialog(kLevelsDialog, true, true, MakeLevels, &log, nullptr, nullptr,
                                  &main.Frame));
    EXPECT_TRUE(Answered());
  });
}

TEST_F(DialogBases, ModelessApplyKeepsTheDialogWhileCloseAndTheCloseBoxEndIt) {
  OnMainWindow([](TMainWindow&) {
    TFactoryLog log;
    OkApplyDialog* shown = nullptr;
    ASSERT_TRUE(
        RunOkApplyDialog(kLevelsDialog, false, true, MakeLevels, &log, nullptr, &shown, nullptr));
    // The cast holds because MakeLevels makes no other kind of dialog.
    auto* const levels = static_cast<TLevelsDialog*>(shown);
    HWND const window = levels->GetHandle();
    Press(window, IDOK);
    // The click was only posted, so messages have to be pumped before the count can change.
    EXPECT_TRUE(PumpUntil([&] { return levels->Applies == 1; }));
    EXPECT_TRUE(::IsWindow(window));
    Press(window, IDCANCEL);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }));
    // Still one: closing does not apply the settings.
    EXPECT_EQ(1, levels->Applies);

    // Reopened through the factory, then the title bar's close box.
    ASSERT_TRUE(
        RunOkApplyDialog(kLevelsDialog, false, true, MakeLevels, &log, nullptr, &shown, nullptr));
    // Closing ended the window but not the object. The factory is offered the same dialog again,
    // which is also why levels can still be read after its window is gone.
    EXPECT_EQ(levels, log.LastExisting);
    HWND const again = shown->GetHandle();
    ::PostMessageA(again, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(again); }));
    EXPECT_EQ(1, levels->Applies);
  });
}

TEST_F(DialogBases, TheTabbedBaseIsReusedAndRetitledForItsModalRun) {
  OnMainWindow([](TMainWindow& main) {
    TFactoryLog log;
    OkApplyTabDialog* first = nullptr;
    ASSERT_TRUE(RunOkApplyTabDialog(kCurvesDialog, false, true, MakeCurves, &log, nullptr, &first,
                                    nullptr));
    OkApplyTabDialog* second = nullptr;
    ASSERT_TRUE(RunOkApplyTabDialog(kCurvesDialog, false, true, MakeCurves, &log, nullptr, &second,
                                    nullptr));
    EXPECT_EQ(first, second);
    HWND const modeless = first->GetHandle();
    bool modelessGone = false;
    std::string ok;
    // The same replacement as with the plain base: the modeless window must be gone, and the OK
    // button retitled, by the time the modal one is shown.
    AnswerWhenShown(Titled("Curves"), [&](HWND dialog) {
      modelessGone = !::IsWindow(modeless);
      ok = TextOf(::GetDlgItem(dialog, IDOK));
      Press(dialog, IDOK);
    });
    EXPECT_TRUE(RunOkApplyTabDialog(kCurvesDialog, true, true, MakeCurves, &log, nullptr, nullptr,
                                    &main.Frame));
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(modelessGone);
    EXPECT_EQ(ProgramText(kTextModalOk), ok);
  });
}

// --- The label file dialog's open modes ---------------------------------------------

// A named callback: on i686 a lambda does not convert to the system's
// stdcall procedure type.
BOOL CALLBACK FindModeChild(HWND child, LPARAM data) {
  // GetDlgItem looks only at direct children, so the match is the window that holds the mode
  // buttons, not a button or a window further out.
  if (::GetDlgItem(child, kOpenModeCopy) != nullptr) {
    *reinterpret_cast<HWND*>(data) = child;
    return FALSE;
  }
  return TRUE;
}

// Gives null until the buttons exist, so it also serves as the test for whether the file dialog is
// ready to be answered.
HWND FindModeButtons(HWND fileDialog) {
  HWND found = nullptr;
  ::EnumChildWindows(fileDialog, FindModeChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Checked holds a button's id, while Chosen holds a mode value: 1 for the file itself, 2 for a
// copy, 4 for an emptied one. Disabled follows the same order.
struct TModeRun {
  int Checked = 0; // the button checked at the start, 0 none
  bool Disabled[3] = {};
  int Chosen = 0;
};

// Runs the label file dialog with the modes; at the start the timer reads the
// buttons, unchecks them all and clicks click (0: none), then cancels.
TModeRun RunModes(int initial, int disabled, int click) {
  TFileSelector selector;
  selector.m_kind = TFileSelector::kOpenDialog;
  CustomizeLabelFileSelector(selector);
  selector.m_initialOpenMode = initial;
  selector.m_disabledOpenModes = disabled;
  TModeRun run;
  AnswerWhenShown([](HWND window) { return FindModeButtons(window) != nullptr; },
                  [&](HWND dialog) {
                    HWND const modes = FindModeButtons(dialog);
                    int const buttons[] = {kOpenModeItself, kOpenModeCopy, kOpenModeEmptied};
                    for (int i = 0; i < 3; ++i) {
                      HWND const button = ::GetDlgItem(modes, buttons[i]);
                      // The state is read before the button is unchecked below, since the first
                      // reading is the one that shows the initial mode.
                      if (::SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED) {
                        run.Checked = buttons[i];
                      }
                      run.Disabled[i] = !::IsWindowEnabled(button);
                      ::SendMessageA(button, BM_SETCHECK, BST_UNCHECKED, 0);
                    }
                    if (click != 0) {
                      ::SendMessageA(::GetDlgItem(modes, click), BM_SETCHECK, BST_CHECKED, 0);
                    }
                    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                  });
  // Cancelling makes Select return false, but the chosen mode is filled in all the same, so no
  // real file is needed.
  EXPECT_FALSE(selector.Select());
  EXPECT_TRUE(Answered());
  run.Chosen = selector.m_chosenOpenMode;
  return run;
}

TEST_F(DialogBases, TheLabelFileDialogShowsAndReturnsItsOpenModes) {
  // Starts at mode 2 with the bit of mode 4 disabled. The check mark is set by message, which
  // works on a disabled button too, so 4 comes back.
  TModeRun const copy = RunModes(2, 4, kOpenModeEmptied);
  EXPECT_EQ(kOpenModeCopy, copy.Checked);
  EXPECT_FALSE(copy.Disabled[0]);
  EXPECT_FALSE(copy.Disabled[1]);
  EXPECT_TRUE(copy.Disabled[2]);
  EXPECT_EQ(4, copy.Chosen);

  TModeRun const none = RunModes(1, 0, 0);
  EXPECT_EQ(kOpenModeItself, none.Checked);
  // No button was checked at the end, and 1 comes back, the mode the dialog started with.
  EXPECT_EQ(1, none.Chosen);

  // The mask 3 is 1 + 2, so it disables the first two modes.
  EXPECT_EQ(2, RunModes(4, 3, kOpenModeCopy).Chosen);
}

// --- The level field ------------------------------------------------------------------

class TLevelDialog : public Dialog {
public:
  TLevelDialog(int unit, int raw, int low, int high)
      : Dialog(nullptr, kLevelDialog, GetDefModule()),
        Box(CreateLevelSpinBox(this, 100, unit, raw, low, high)) {}
  LevelSpinBox* Box;
};

double Amplitude(int amplitude) {
  // The logarithm needs a positive number, so zero and below give a fixed floor. For 16423 the
  // ratio is about 0.5012, which gives -6.0 dB.
  return amplitude <= 0 ? -100.0 : 20.0 * std::log10(amplitude / 32768.0);
}
int Level(double decibels) {
  // The inverse of Amplitude; adding 0.5 rounds to the nearest whole level. For -6 dB, 32768 times
  // 0.50119 is 16422.9, which becomes 16423.
  return static_cast<int>(32768.0 * std::pow(10.0, decibels / 20.0) + 0.5);
}
int DialUnit() {
  return kLevelUnitPercent;
}

TEST_F(DialogBases, ALevelFieldShowsAndReadsItsUnits) {
  TLevelDialog dialog(kLevelUnitPercent, 32767, 0, 32767);
  ASSERT_TRUE(dialog.Create());
  Pump();
  LevelSpinBox& box = *dialog.Box;
  EXPECT_EQ(0, box.SpinAttr.GetLow());
  EXPECT_EQ(100, box.SpinAttr.GetHigh());
  EXPECT_EQ("100 %", TextOf(box.GetHandle()));
  box.SetValue(50);
  // Half of 32767 is 16383.5, and the fraction is dropped.
  EXPECT_EQ(16383, box.GetLevel());
  // Beyond the range reads as its end.
  box.SetWindowText("150");
  EXPECT_EQ(32767, box.GetLevel());

  box.SetLevelUnit(kLevelUnitSample16, 1234);
  EXPECT_EQ("1234", TextOf(box.GetHandle()));
  EXPECT_EQ(100, box.SpinAttr.GetIncrement());
  EXPECT_EQ(1000, box.SpinAttr.GetLargeIncrement());
  EXPECT_EQ(1234, box.GetLevel());
  box.SetLevel(99);
  EXPECT_EQ("99", TextOf(box.GetHandle()));

  // Decibels through the services the audio layer installs.
  TLevelServices const before = GetLevelServices();
  // The services are shared by the whole program, so the earlier ones are put back at the end.
  // Between the two calls there are only EXPECTs, which do not leave the test, so a failed check
  // cannot skip that step.
  InstallLevelServices({Amplitude, Level, DialUnit});
  box.SetLevelUnit(kLevelUnitDecibels, 16423);
  EXPECT_EQ("-6.0 dB", TextOf(box.GetHandle()));
  EXPECT_EQ(16423, box.GetLevel());
  // The dial unit changes the unit and keeps the level.
  UpdateLevelSpinBoxUnit(&dialog, 100);
  EXPECT_EQ(kLevelUnitPercent, box.GetLevelUnit());
  // The level 16423 is 50.1 percent and shows as 50. Read back from the field, it is 16383, so
  // changing the unit keeps the level only to a whole percent.
  EXPECT_EQ("50 %", TextOf(box.GetHandle()));
  EXPECT_EQ(16383, GetLevelSpinBoxValue(&dialog, 100));
  // An unknown unit is only stored.
  box.SetLevelUnit(7, 0);
  EXPECT_EQ(7, box.GetLevelUnit());
  EXPECT_EQ("50 %", TextOf(box.GetHandle()));
  // The text still says 50 %, but with a unit the field does not know the level reads as 0.
  EXPECT_EQ(0, box.GetLevel());
  InstallLevelServices(before);
  dialog.Destroy();
}

// --- The input box --------------------------------------------------------------------------

TEST_F(DialogBases, TheInputBoxTrimsItsTextAndRefusesBlanks) {
  // The cases cover blanks trimmed at both ends, a text of blanks alone, which OK turns into a
  // refusal with an empty text, and Cancel, which leaves the caller's text as it was.
  struct TCase {
    char const* Typed;
    int Button;
    bool Answer;
    char const* Text;
  } const cases[] = {
      {"  \tnew name \t", IDOK, true, "new name"},
      {"   ", IDOK, false, ""},
      {"changed", IDCANCEL, false, "old"},
  };
  for (TCase const& c : cases) {
    TString<char> text("old");
    bool okEnabledEmpty = true;
    AnswerWhenShown(Titled("Rename"), [&](HWND dialog) {
      ::SetDlgItemTextA(dialog, kInputBoxEdit, "");
      // The rules run at idle; here at once.
      if (auto* const box = dynamic_cast<Dialog*>(GetWindowPtr(dialog))) {
        // The OK button follows the edit field only when the rules run, so without this call the
        // button could still show its state for the earlier text.
        box->ExecuteRules();
      }
      okEnabledEmpty = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE;
      ::SetDlgItemTextA(dialog, kInputBoxEdit, c.Typed);
      Press(dialog, c.Button);
    });
    EXPECT_EQ(c.Answer, RunGenericInputBox(nullptr, text, 40, "Rename", 0, 0, nullptr)) << c.Typed;
    EXPECT_TRUE(Answered());
    EXPECT_FALSE(okEnabledEmpty);
    EXPECT_STREQ(c.Text, text.c_str());
  }
}

// --- The document chooser ---------------------------------------------------------------

class TProjectTemplate : public TDocTemplate {
public:
  TProjectTemplate() : TDocTemplate("CD Project", "prj", 0) {}
  TDocument* CreateEmpty(bool, bool) const override {
    // The count lets the test see that the chooser's new button went through the template exactly
    // once.
    ++Created;
    return new TDocument(*this, nullptr, nullptr);
  }
  mutable int Created = 0;
};

std::vector<std::string> ListRows(HWND dialog) {
  HWND const list = ::GetDlgItem(dialog, kDocumentList);
  std::vector<std::string> rows;
  for (int row = 0; row < SftTree_GetCount(list); ++row) {
    // The extra place is for the closing zero that SftTree_GetText writes after the text.
    std::vector<char> text(static_cast<std::size_t>(SftTree_GetTextLength(list, row)) + 1);
    SftTree_GetText(list, row, text.data());
    rows.push_back(text.data());
  }
  return rows;
}

TEST_F(DialogBases, TheDocumentChooserListsTheTemplatesDocumentsAndChoosesOne) {
  UvelleTest::OnAppThread<TBasesApp>([](TBasesApp&) {
    TThreadLibraries libraries;
    TProjectTemplate kind;
    // Deliberately not in alphabetical order, so the sorted list differs from the order in which
    // the documents were made.
    TFileName const names[] = {TFileName("c:\\b.prj"), TFileName("c:\\a.prj"),
                               TFileName("c:\\c.prj")};
    TDocument* docs[3] = {};
    for (int i = 0; i < 3; ++i) {
      docs[i] = new TDocument(kind, &names[i], nullptr);
    }
    std::vector<std::string> rows;
    std::string caption;
    bool newEnabled = true;
    // The chooser is recognised by its list control, because its title is a program text that is
    // itself checked below.
    AnswerWhenShown([](HWND window) { return ::GetDlgItem(window, kDocumentList) != nullptr; },
                    [&](HWND dialog) {
                      rows = ListRows(dialog);
                      caption = TextOf(dialog);
                      newEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, kNewDocumentButton));
                      SftTree_SetSelection(::GetDlgItem(dialog, kDocumentList), 1);
                      Press(dialog, IDOK);
                    });
    // The second argument decides whether a new document may be made; with false the new button is
    // disabled.
    TDocument* const chosen = RunDocumentSelectionDialog(kind, false);
    ASSERT_TRUE(Answered());
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(ProgramText(kTextChooseCdProject), caption);
    EXPECT_FALSE(newEnabled);
    EXPECT_EQ(rows[1], std::string(chosen != nullptr ? chosen->GetDecoratedName(0).c_str() : ""));
    // Sorted, the rows are a, b and c. Row 1 is therefore b, the document made first.
    EXPECT_EQ(docs[0], chosen); // b sorts second

    // The new button makes the template's empty document.
    AnswerWhenShown([](HWND window) { return ::GetDlgItem(window, kDocumentList) != nullptr; },
                    [](HWND dialog) { Press(dialog, kNewDocumentButton); });
    TDocument* const created = RunDocumentSelectionDialog(kind, true);
    EXPECT_EQ(1, kind.Created);
    EXPECT_NE(nullptr, created);

    AnswerWhenShown([](HWND window) { return ::GetDlgItem(window, kDocumentList) != nullptr; },
                    [](HWND dialog) { Press(dialog, IDCANCEL); });
    EXPECT_EQ(nullptr, RunDocumentSelectionDialog(kind, true));
    for (TDocument* doc : docs) {
      // The documents were built on the template, a local of this function, so they are deleted
      // before it goes out of scope.
      doc->Delete();
    }
    if (created != nullptr) {
      created->Delete();
    }
    Pump();
  });
  UvelleTest::RestoreApp();
}

TEST_F(DialogBases, WithoutDocumentsTheChooserOffersNoOk) {
  UvelleTest::OnAppThread<TBasesApp>([](TBasesApp&) {
    TThreadLibraries libraries;
    TProjectTemplate kind;
    // Both start with values the checks reject, so they pass only if the handler really read the
    // dialog.
    bool okEnabled = true;
    std::size_t rows = 9;
    AnswerWhenShown([](HWND window) { return ::GetDlgItem(window, kDocumentList) != nullptr; },
                    [&](HWND dialog) {
                      okEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK));
                      rows = ListRows(dialog).size();
                      Press(dialog, IDCANCEL);
                    });
    EXPECT_EQ(nullptr, RunDocumentSelectionDialog(kind, true));
    EXPECT_TRUE(Answered());
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(0u, rows);
  });
  UvelleTest::RestoreApp();
}

} // namespace
