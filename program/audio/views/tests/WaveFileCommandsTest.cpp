// The wave window's save, format, level and play commands, the new-wave
// dialog they open, and the rulers and zoom that option texts of another
// program set: real windows, the dialogs answered from timers as a person
// would, the results read back from the document, its files and the views.
#include "foundation/files/TFile.h"
#include "foundation/sync/TVitalInterThreadMessage.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/window/TCommandEnabler.h"
#include "program/audio/document/NewWave.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/document/tests/PlaybackTestSupport.h"
#include "program/audio/document/tests/SelectorAnswer.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/RulerTestSupport.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <commdlg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace RulerTest;
using UvelleTest::PumpFor;

HWND Item(HWND dialog, int id) {
  return ::GetDlgItem(dialog, id);
}
bool Checked(HWND dialog, int id) {
  return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}
// An id the dialog does not have gives a null window, which Windows reports as not enabled, so a
// missing control reads the same as a disabled one.
bool Enabled(HWND dialog, int id) {
  return ::IsWindowEnabled(Item(dialog, id)) != FALSE;
}
// Reads at most 127 characters. The buffer starts zeroed, so a window without text gives an empty
// string, which atof in the dialog test would turn into 0.
std::string TextOf(HWND window) {
  char text[128] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}
// A person's click on a radio button of the dialog.
void Click(HWND dialog, int id) {
  ::SendMessageA(Item(dialog, id), BM_CLICK, 0, 0);
  // BM_CLICK is sent and has been handled by now; the short pump lets messages the click posted
  // run too, before a test reads the other controls.
  PumpFor(20);
}

// Runs act on the new-wave dialog once it shows, then OK or Cancel.
void WhenNewWaveShown(std::function<void(HWND)> act, bool ok) {
  // Only arranges the answer and returns, so it has to be called before the command that opens the
  // dialog. The callback keeps its own copy of act, but what act captures by reference must live
  // until the dialog has closed; the tests keep those locals in the scope that opens it.
  ProgramTest::AnswerWhenShown(ProgramTest::Titled("New wave"), [act, ok](HWND dialog) {
    PumpFor(60);
    act(dialog);
    // The button is posted rather than sent, so this callback has returned before the dialog
    // handles OK or Cancel and goes away.
    PumpFor(20);
    ::PostMessageA(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
  });
}

// The choices the new-wave dialog keeps between uses, compared as one value. Chan is 1 for mono, 2
// for stereo and 3 for stereo in two files. Rate is the rate chosen, XRate the one in the edit
// field: a dialog opened at 12000 whose 48000 button is clicked stores Rate 48000 and XRate 12000.
struct TNewWave {
  int Chan;
  int Res;
  unsigned Rate;
  unsigned XRate;
  bool operator==(TNewWave const& o) const {
    return Chan == o.Chan && Res == o.Res && Rate == o.Rate && XRate == o.XRate;
  }
};
// Lets a failed comparison print the four values by name. It has to stay in the namespace of
// TNewWave for the test library to find it.
std::ostream& operator<<(std::ostream& out, TNewWave const& s) {
  return out << "Chan " << s.Chan << " Res " << s.Res << " Rate " << s.Rate << " XRate " << s.XRate;
}
TNewWave NewWaveSettings() {
  TWaveToggles const& t = WaveToggles();
  return {t.NewChannels, t.NewResolution, t.NewRate, t.NewOtherRate};
}
// Writes straight into the toggles the whole program shares, so the values stay until something
// else sets them; the fixture puts the old ones back after each test.
void SetNewWaveSettings(TNewWave const& s) {
  TWaveToggles& t = WaveToggles();
  t.NewChannels = s.Chan;
  t.NewResolution = s.Res;
  t.NewRate = s.Rate;
  t.NewOtherRate = s.XRate;
}
// The stored choices every test begins with: stereo, 16 bits, 44100. A result that differs from
// them was therefore put there by the dialog.
constexpr TNewWave kStart{2, 16, 44100, 44100};

// An enabler that remembers the answer of the command's enabler.
class TEnableProbe : public TCommandEnabler {
public:
  explicit TEnableProbe(unsigned id) : TCommandEnabler(id) {}
  // The base still gets the answer, because IsEnabled asks it through GetHandled whether anyone
  // answered; the copy kept here tells what the answer was.
  void Enable(bool enable) override {
    TCommandEnabler::Enable(enable);
    Enabled = enable;
  }
  // No menu item or button stands behind the probe, so a text or check mark set by a handler is
  // dropped.
  void SetText(char const*) override {}
  void SetCheck(bool) override {}
  bool Enabled = false;
};
// Both parts are needed. A command that nobody answers counts as disabled here, and so does one
// whose handler answered with false.
bool IsEnabled(DoubleView& view, unsigned id) {
  TEnableProbe probe(id);
  view.EvCommandEnable(probe);
  return probe.GetHandled() && probe.Enabled;
}
// Sent in the form of a menu choice, with the id in the low word and no control window. The call
// returns when the handler does, so a command that runs a modal dialog is over, its answer
// included, by the time the caller reads results.
void Command(DoubleView& view, unsigned id) {
  ::SendMessageA(view.GetHandle(), WM_COMMAND, id, 0);
  PumpFor(30);
}

// Every box of the library is recorded and answered Yes or OK.
std::vector<std::string> g_boxes;
// The low four bits of the type hold the button set and the icon flags lie above them, hence the
// mask: MB_YESNO with a question icon is 0x24, and 0x24 & 0xF is 4, which is MB_YESNO, so the
// answer is IDYES. A null text is kept as an empty string and so still counts as a box.
int RecordBox(HWND, char const* text, char const*, unsigned type) {
  g_boxes.push_back(text != nullptr ? text : "");
  return (type & 0xF) == MB_YESNO || (type & 0xF) == MB_YESNOCANCEL ? IDYES : IDOK;
}
// Keeps the recorder installed for one scope and then puts the previous function back. Starting
// one empties g_boxes, so the list holds the boxes of the current scope alone and can still be
// read after it ends.
struct TBoxRecorder {
  TBoxRecorder() : Previous(SetUvelleMessageBoxFunction(&RecordBox)) { g_boxes.clear(); }
  ~TBoxRecorder() { SetUvelleMessageBoxFunction(Previous); }
  TUvelleMessageBoxFunction Previous;
};

// Half of full scale on the left from frame 1 on, silence elsewhere.
std::int32_t HalfLeft(long frame, int channel) {
  // 16384 is half of the 16-bit range and the factor 256 lifts it to 24 bits: 4194304 of 8388608.
  // That is a ratio of 0.5, or 20 * log10(0.5) = -6.02 dB, the figure the level test expects.
  // Frame 0 is silent so that one file offers both a silent and a loud place.
  return frame > 0 && channel == 0 ? 16384 * 256 : 0;
}

// The toggles and the time display belong to the whole process, and these tests change both. The
// fixture saves them before a test and restores them after it, so no test depends on which one ran
// before.
class WaveFileCommands : public TRulerWindowTest {
protected:
  void SetUp() override {
    TRulerWindowTest::SetUp();
    SavedToggles = WaveToggles();
    SavedDisplay = TimeDisplay();
    // Has to follow the save above, or TearDown would restore these test values instead of the
    // ones found.
    SetNewWaveSettings(kStart);
  }
  void TearDown() override {
    WaveToggles() = SavedToggles;
    TimeDisplay() = SavedDisplay;
    TRulerWindowTest::TearDown();
  }
  // Writes an interleaved 16-bit file at 44100 Hz into the test's folder, opens it and opens a
  // document on it. A failure is reported here and null comes back or is passed on, so callers
  // assert on the result before using it.
  TWave* Make(char const* name, int channels, long frames,
              AudioTest::TSampleFunction const& sample) {
    std::string const path = Path(name);
    EXPECT_TRUE(AudioTest::MakeAudioFile(
        path, kTypeWave, TSamplePattern(kSfInt16LE, channels, true, 44100), frames, sample));
    TAudioFile* const file =
        FindOrOpenAudioFile(AudioTest::Name(path), -1, nullptr, true, nullptr, false, nullptr);
    EXPECT_NE(file, nullptr);
    return file != nullptr ? OpenWaveDocument(file, TFileName(), true, nullptr) : nullptr;
  }
  TWaveToggles SavedToggles;
  TimeDisplaySettings SavedDisplay;
};

RECT const kPlace{0, 0, 640, 400};

TEST_F(WaveFileCommands, TheNewWaveDialogOpensOnThePatternAndStoresWhatOkTakes) {
  // One opening of the dialog. On and Off list the buttons expected to be checked and unchecked at
  // opening, and a 0 in the last place means no button. Read off the cases, 107 is mono and 108
  // stereo; 301, 303 and 304 are 16, 24 and 32 bits; 213 is 48000, 214 is 44100 and 218 any other
  // rate.
  struct TCase {
    char const* Name;
    TSamplePattern Pattern;
    std::uint32_t Mask;
    bool FloatLabel;
    int Click; // after reading the opening state; 0 none
    bool Ok;
    int On[3];
    int Off[2];
    // A button that must be greyed out, or 0 for none. With the mask 0x3A000 the 32-bit button 304
    // is still checked at opening but disabled, and OK then leaves the stored resolution at 16.
    int Disabled;
    bool EditEnabled; // after the click
    double Edit;      // at opening
    // What the toggles must hold once the dialog has closed. The cancelled case starts from
    // channel choice 3 while its pattern is mono, so a dialog that stored its opening state in
    // spite of Cancel would show up as 1.
    TNewWave After;
    TNewWave Start = kStart;
  } const cases[] = {
      {"48 kHz",
       TSamplePattern(kSfInt16LE, 2, true, 48000),
       0x7A000,
       false,
       0,
       true,
       {213, 108, 301},
       {107, 218},
       0,
       false,
       48000,
       {2, 16, 48000, 48000}},
      {"12 kHz",
       TSamplePattern(kSfInt16LE, 1, true, 12000),
       0x7A000,
       false,
       0,
       true,
       {218, 107, 301},
       {108, 213},
       0,
       true,
       12000,
       {1, 16, 12000, 12000}},
      {"32 bits outside the mask",
       TSamplePattern(kSfFloat32LE, 2, true, 44100),
       0x3A000,
       true,
       0,
       true,
       {304, 214, 108},
       {301, 218},
       304,
       false,
       44100,
       {2, 16, 44100, 44100}},
      {"stereo in two files",
       TSamplePattern(kSfInt24LE, 2, false, 44100),
       0x7A000,
       false,
       0,
       true,
       {303, 214, 0},
       {107, 108},
       0,
       false,
       44100,
       {3, 24, 44100, 44100}},
      {"a listed rate clicked",
       TSamplePattern(kSfInt16LE, 2, true, 12000),
       0x7A000,
       false,
       213,
       true,
       {218, 108, 301},
       {213, 0},
       0,
       false,
       12000,
       {2, 16, 48000, 12000}},
      {"cancelled",
       TSamplePattern(kSfInt16LE, 1, true, 12000),
       0x7A000,
       false,
       213,
       false,
       {218, 107, 301},
       {213, 0},
       0,
       false,
       12000,
       {3, 16, 44100, 44100},
       {3, 16, 44100, 44100}},
  };
  InWindow([&](TWaveShell& shell) {
    for (TCase const& c : cases) {
      // Each accepted case changes the stored choices, so they are set afresh; otherwise a case
      // would begin with the results of the one before.
      SetNewWaveSettings(c.Start);
      std::vector<int> on;
      std::vector<int> off;
      bool disabled = false;
      bool editAtOpening = false;
      bool editAfter = false;
      double edit = 0;
      std::string label;
      // The callback runs while the dialog is open inside RunNewWaveDialog below. It only collects
      // into these locals, and the checks follow once the dialog is gone, so a failed check cannot
      // leave it standing open.
      WhenNewWaveShown(
          [&](HWND dialog) {
            for (int id : c.On)
              if (id != 0 && Checked(dialog, id))
                on.push_back(id);
            for (int id : c.Off)
              if (id != 0 && !Checked(dialog, id))
                off.push_back(id);
            // True as well when the case names no button, so the check after the dialog needs no
            // exception for that.
            disabled = c.Disabled == 0 || !Enabled(dialog, c.Disabled);
            // The edit field is read before and after the click because a listed rate switches it
            // off: opened at 12000 it is enabled, and after a click on 213 it is not.
            editAtOpening = Enabled(dialog, NewWaveDialog::kRateEdit);
            edit = std::atof(TextOf(Item(dialog, NewWaveDialog::kRateEdit)).c_str());
            label = TextOf(Item(dialog, NewWaveDialog::k32Bits));
            if (c.Click != 0)
              Click(dialog, c.Click);
            editAfter = Enabled(dialog, NewWaveDialog::kRateEdit);
          },
          c.Ok);
      TSamplePattern pattern(c.Pattern);
      bool const answered = RunNewWaveDialog(shell.Frame->GetHandle(), pattern, true, true, true,
                                             c.FloatLabel, c.Mask);
      // Comes first because without an answer the values collected above are just their initial
      // ones, and the checks below would mislead.
      ASSERT_TRUE(ProgramTest::Answered()) << c.Name;
      EXPECT_EQ(answered, c.Ok) << c.Name;
      // Only matching buttons were collected, so the count must equal the number of ids the case
      // names. This works because a 0 stands in the last place only: stereo in two files names 303
      // and 214 and expects 2.
      EXPECT_EQ(on.size(), std::size_t(c.On[2] != 0 ? 3 : 2)) << c.Name << ": selected at opening";
      EXPECT_EQ(off.size(), std::size_t(c.Off[1] != 0 ? 2 : 1)) << c.Name << ": not selected";
      EXPECT_TRUE(disabled) << c.Name;
      // 12000 is the one rate among the cases without a button of its own, so only there does the
      // dialog open with the edit field in use.
      EXPECT_EQ(editAtOpening, c.Pattern.SampleRate == 12000) << c.Name;
      EXPECT_EQ(editAfter, c.EditEnabled) << c.Name;
      EXPECT_EQ(edit, c.Edit) << c.Name;
      EXPECT_EQ(label, c.FloatLabel ? ProgramText(kTextDepthFloat) : "&32 bit") << c.Name;
      EXPECT_EQ(NewWaveSettings(), c.After) << c.Name;
      if (c.Ok) {
        EXPECT_EQ(pattern.SampleRate, int(c.After.Rate)) << c.Name;
        // Channel choice 3 is the only one that gives a file per channel; mono and stereo both
        // leave the pattern interleaved.
        EXPECT_EQ(pattern.Interleaved != 0, c.After.Chan != 3) << c.Name;
      } else {
        // Cancel must leave the caller's pattern alone as well as the stored choices.
        EXPECT_TRUE(IsSameSamplePattern(pattern, c.Pattern)) << c.Name;
      }
    }
  });
}

// 999 declares another format and rate: the samples are not converted (the
// file stays byte for byte) and the channel layout stays what it was.
TEST_F(WaveFileCommands, ChangingTheFormatReinterpretsTheSamplesAndKeepsTheChannels) {
  TWave* const wave = Make("declared.wav", 2, 4410, &Sine);
  ASSERT_NE(wave, nullptr);
  // Taken before the document is shown in a window, for the comparison after that window has
  // closed.
  AudioTest::Bytes const file = AudioTest::ReadBytes(Path("declared.wav"));
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, kPlace);
    ASSERT_NE(view, nullptr);
    // The first round changes the rate and then cancels, which must leave the document and the
    // stored choices alike untouched.
    WhenNewWaveShown([](HWND dialog) { Click(dialog, 213); }, false);
    Command(*view, kCmChangeFormat);
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_EQ(wave->SampleRate, 44100);
    EXPECT_EQ(wave->Format.Code, std::uint32_t(kSfInt16LE));
    EXPECT_EQ(NewWaveSettings(), kStart);

    // Starts as true, so the check below passes only if the callback ran and found both channel
    // buttons disabled.
    bool channelsOffered = true;
    WhenNewWaveShown(
        [&](HWND dialog) {
          channelsOffered = Enabled(dialog, 107) || Enabled(dialog, 108);
          Click(dialog, 213);
          Click(dialog, 303);
        },
        true);
    Command(*view, kCmChangeFormat);
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_FALSE(channelsOffered);
    EXPECT_EQ(wave->SampleRate, 48000);
    EXPECT_EQ(wave->Format.Code, std::uint32_t(kSfInt24LE));
    EXPECT_EQ(wave->Format.BitDepth, 24);
    // The layout has one bit a channel, so 3 means left and right are both still there although
    // the format changed.
    EXPECT_EQ(wave->Channels.GetLayout(), 3u);
    EXPECT_EQ(wave->GetChannelCount(), 2);
    EXPECT_NE(wave->Interleaved, 0);
    // The chosen rate and depth are stored, while the last value stays 44100: that is the rate the
    // dialog opened with, and clicking a listed rate does not replace it.
    EXPECT_EQ(NewWaveSettings(), (TNewWave{2, 24, 48000, 44100}));
  });
  EXPECT_EQ(AudioTest::ReadBytes(Path("declared.wav")), file);
}

TEST_F(WaveFileCommands, TheLevelsAtTheCursorShowInDecibelsInsideTheDocumentOnly) {
  // The cursor position decides the text. Frame 0 is silent and shows as -144 dB, frame 10 holds
  // half of full scale and shows as -6.02 dB. At the length, 100, the cursor is one past the last
  // frame, and no box may appear.
  struct TCase {
    int Channels;
    std::int64_t Cursor; // -1: at the length
    char const* Shown;   // null: no box
  } const cases[] = {
      {1, 0, "Level at the cursor: -144 dB"},
      {1, 10, "Level at the cursor: -6.02 dB"},
      {1, -1, nullptr},
      {2, 10, "Level at the cursor: left -6.02 dB, right -144 dB"},
  };
  for (TCase const& c : cases) {
    TWave* const wave =
        Make(c.Channels == 1 ? "mono.wav" : "stereo.wav", c.Channels, 100, &HalfLeft);
    ASSERT_NE(wave, nullptr);
    InWindow([&](TWaveShell& shell) {
      DoubleView* const view = shell.Open(wave, kPlace);
      ASSERT_NE(view, nullptr);
      wave->SetCursor(3, c.Cursor < 0 ? wave->GetLength() : c.Cursor, false, true);
      // Installed before the command, since a real box would wait for a person and hold up the
      // test.
      TBoxRecorder const boxes;
      Command(*view, kCmShowLevels);
      if (c.Shown == nullptr) {
        EXPECT_TRUE(g_boxes.empty()) << c.Cursor;
      } else {
        ASSERT_EQ(g_boxes.size(), 1u) << c.Cursor;
        EXPECT_EQ(g_boxes[0], c.Shown);
      }
    });
    // The first three cases each write mono.wav again, so the file of the case before has to be
    // closed before the next one is made.
    CloseReleasedAudioFiles();
  }
}

TEST_F(WaveFileCommands, EnablersFollowSelectionAndChannels) {
  TWave* const mono = Make("mono.wav", 1, 1000, &Sine);
  TWave* const stereo = Make("stereo.wav", 2, 1000, &Sine);
  ASSERT_NE(mono, nullptr);
  ASSERT_NE(stereo, nullptr);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const monoView = shell.Open(mono, kPlace);
    DoubleView* const stereoView = shell.Open(stereo, kPlace);
    ASSERT_NE(monoView, nullptr);
    ASSERT_NE(stereoView, nullptr);
    // Only the stereo document gets a selection. That one step accounts for the different answers
    // to playing the selection; the answers for saving the left or right file come from the
    // channel count.
    stereo->SetSelection(100, 199, 3, false);
    struct TCase {
      DoubleView* View;
      unsigned Id;
      bool Enabled;
    } const cases[] = {
        {monoView, kCmPlaySelection, false}, {stereoView, kCmPlaySelection, true},
        {monoView, kCmSaveConverted, true},  {monoView, kCmSaveCopy, true},
        {monoView, kCmSaveLeftFile, false},  {monoView, kCmSaveRightFile, false},
        {stereoView, kCmSaveLeftFile, true}, {stereoView, kCmSaveRightFile, true},
    };
    for (TCase const& c : cases)
      EXPECT_EQ(IsEnabled(*c.View, c.Id), c.Enabled) << c.Id << " " << (c.View == monoView);
  });
}

// 631 sets the loop flag and keeps it: the next playback loops again.
TEST_F(WaveFileCommands, LoopPlaybackLeavesTheLoopFlagSetAfterItStops) {
  // Declared first and therefore destroyed last, after the window in which the playback ran.
  AudioTest::TWaveOutSeam const device;
  TWave* const wave = Make("loop.wav", 2, 4410, &Sine);
  ASSERT_NE(wave, nullptr);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, kPlace);
    ASSERT_NE(view, nullptr);
    // Cleared beforehand, so that finding the flag set afterwards proves the command set it.
    wave->Flags &= ~std::uint32_t(TAudioObject::kLoop);
    Command(*view, kCmPlayLoop);
    EXPECT_NE(wave->Flags & TAudioObject::kLoop, 0u);
    EXPECT_TRUE(UvelleTest::PumpUntil([] { return IsPlaybackActive(); }, 5000));
    EXPECT_TRUE(RequestPlaybackStop());
    EXPECT_TRUE(UvelleTest::PumpUntil([] { return !IsPlaybackActive(); }, 5000));
    // Anything still queued from the end of the playback gets its turn before the flag is read
    // again; a late reset would be seen here.
    PumpFor(100);
    EXPECT_NE(wave->Flags & TAudioObject::kLoop, 0u);
  });
}

// The play-mode ids reach the document's play modes; 1478 starts nothing.
TEST_F(WaveFileCommands, PlayModeIdsReachTheDocumentAndPlayTypeEightStartsNothing) {
  AudioTest::TWaveOutSeam const device;
  TWave* const wave = Make("modes.wav", 2, 4410, &Sine);
  ASSERT_NE(wave, nullptr);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, kPlace);
    ASSERT_NE(view, nullptr);
    // The expected values for each id, chosen so that neighbours differ in one of them: 903 and
    // 911 only in the switch, 911 and 921 only in the submode (1 and 2). An id sent to the wrong
    // entry would therefore be noticed.
    struct TCase {
      unsigned Id;
      int Mode, SubMode, Switch;
    } const cases[] = {
        {896, 2, 1, 0}, {903, 5, 1, 0}, {911, 5, 1, 1}, {921, 5, 2, 1}, {925, 5, 5, 1},
    };
    for (TCase const& c : cases) {
      Command(*view, c.Id);
      EXPECT_EQ(wave->PlayMode, c.Mode) << c.Id;
      EXPECT_EQ(wave->PlaySubMode, c.SubMode) << c.Id;
      EXPECT_EQ(wave->PlaySwitch, c.Switch) << c.Id;
    }
    Command(*view, kCmTimeCodeLocked);
    // A playback might begin a little after the command returns, so it gets 200 ms to show itself
    // before its absence counts.
    PumpFor(200);
    EXPECT_FALSE(IsPlaybackActive());
  });
}

// The compression chooser (976) and the Windows Media options (1935)
// answered with Cancel end the command: no name is asked, nothing written.
TEST_F(WaveFileCommands, ACancelledEncoderChoiceSavesNothing) {
  TWave* const wave = Make("encoded.wav", 2, 4410, &Sine);
  ASSERT_NE(wave, nullptr);
  // Lists the names in the test's folder. The lists from before and after a command are compared
  // whole, so a new, missing or renamed file makes them differ.
  auto const files = [this] {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE const search = ::FindFirstFileA(Path("*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
      return names;
    do
      names.push_back(found.cFileName);
    while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return names;
  };
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, kPlace);
    ASSERT_NE(view, nullptr);
    std::vector<std::string> const before = files();
    for (unsigned id : {unsigned(kCmSaveCompressed), unsigned(kCmExportWma)}) {
      std::string shown;
      ProgramTest::AnswerWhenShown(
          [&shell](HWND window) {
            char kind[16] = {};
            ::GetClassNameA(window, kind, sizeof kind);
            // #32770 is the window class of Windows dialogs. The main window and file selectors
            // are left out, so the Cancel can only reach the chooser or the options, never a
            // request for a file name.
            return window != shell.Frame->GetHandle() && !AudioTest::IsFileSelector(window) &&
                   std::string(kind) == "#32770";
          },
          [&shown](HWND dialog) {
            // The title is kept to prove that a dialog really came up and to name it if the file
            // lists differ.
            shown = TextOf(dialog);
            ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
          });
      Command(*view, id);
      EXPECT_TRUE(ProgramTest::Answered()) << id;
      EXPECT_FALSE(shown.empty()) << id;
      EXPECT_EQ(files(), before) << id << " (" << shown << ")";
    }
  });
}

// How many writes may still succeed. Set to 2, it lets two writes through and refuses the third;
// it then stays at 0, so later writes of the same save are refused as well, as on a disk that
// stays full.
unsigned long g_writesLeft = 0;
unsigned long FailAfterCount(TFile const&, unsigned long) {
  if (g_writesLeft == 0)
    return ERROR_DISK_FULL;
  --g_writesLeft;
  return 0;
}

// What a person in front of a save does, from timers on the thread of the
// windows and on the one that shows the application's boxes: the selector
// gets the name, the question whether to keep a backup is answered No, and
// every other box (a warning) is read and closed with OK.
struct TSaveAnswers {
  // The timers run on two threads while the test reads and sets these fields on one of them, so
  // the fields are used under this lock while saves are being answered.
  std::mutex Lock;
  std::string Name;
  // The type list's entry to choose before OK (-1: leave it).
  int Filter = -1;
  // The type lists the selectors showed, one text a selector.
  std::vector<std::string> TypeLists;
  // A file that must keep its name while a box is up, and whether it did.
  std::string Kept;
  // The answerer only ever turns this to false, so one look after many boxes covers them all. A
  // test that starts on another file has to set it back to true.
  bool KeptWhileBoxUp = true;
  std::vector<std::string> Warnings;
  // Hands over the warnings collected so far and leaves the list empty, so each is reported once.
  // A caller waiting for several has to gather them itself.
  std::vector<std::string> TakeWarnings() {
    std::lock_guard<std::mutex> const hold(Lock);
    std::vector<std::string> taken;
    taken.swap(Warnings);
    return taken;
  }
};
// Timer and window callbacks get no pointer of ours here, so they find the state through this
// global. It is set before the timers start and cleared after they are stopped.
TSaveAnswers* g_saveAnswers = nullptr;

BOOL CALLBACK AnswerSaveWindow(HWND window, LPARAM) {
  char kind[16] = {};
  ::GetClassNameA(window, kind, sizeof kind);
  // Hidden windows are passed over without a mark, so a dialog still being built is answered on a
  // later tick. The mark keeps a window from being answered twice, since the timer fires every 40
  // ms and a dialog may take longer than that to close.
  if (!::IsWindowVisible(window) || std::string(kind) != "#32770" ||
      ::GetPropA(window, "SaveAnswered") != nullptr)
    return TRUE;
  ::SetPropA(window, "SaveAnswered", reinterpret_cast<HANDLE>(1));
  std::lock_guard<std::mutex> const hold(g_saveAnswers->Lock);
  // The order of the tests sorts the windows: a file selector first, then anything with a No
  // button as the backup question, and what is left counts as a warning.
  if (AudioTest::IsFileSelector(window)) {
    if (HWND const types = ::GetDlgItem(window, 0x470)) {
      std::string list;
      int const count = static_cast<int>(::SendMessageA(types, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        char text[256] = {};
        ::SendMessageA(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        list += std::string(text) + "|";
      }
      g_saveAnswers->TypeLists.push_back(list);
      // CB_SETCURSEL does not notify the parent window, so the two messages a person's choice
      // would cause are sent by hand; without them the dialog would not learn of the new type.
      if (g_saveAnswers->Filter >= 0) {
        ::SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(g_saveAnswers->Filter), 0);
        for (WORD code : {WORD(CBN_SELCHANGE), WORD(CBN_SELENDOK)})
          ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(0x470, code),
                         reinterpret_cast<LPARAM>(types));
      }
    }
    // The common file dialog has its name field under one of two ids, the combo box 0x47C or the
    // edit field 0x480. Setting both works with whichever the selector has.
    for (int box : {0x47C, 0x480})
      ::SendMessageA(window, CDM_SETCONTROLTEXT, static_cast<WPARAM>(box),
                     reinterpret_cast<LPARAM>(g_saveAnswers->Name.c_str()));
    ::PostMessageA(window, WM_COMMAND, IDOK, 0);
  } else if (::GetDlgItem(window, IDNO) != nullptr) {
    ::PostMessageA(window, WM_COMMAND, IDNO, 0);
  } else {
    // Checked before the OK is posted, while the box is surely still up: this is the moment at
    // which a person would look for the old file.
    if (!g_saveAnswers->Kept.empty() &&
        ::GetFileAttributesA(g_saveAnswers->Kept.c_str()) == INVALID_FILE_ATTRIBUTES)
      g_saveAnswers->KeptWhileBoxUp = false;
    g_saveAnswers->Warnings.push_back(ProgramTest::WindowTexts(window));
    ::PostMessageA(window, WM_COMMAND, IDOK, 0);
  }
  // TRUE keeps the enumeration going, so one tick answers every waiting dialog of the thread.
  return TRUE;
}

// A timer without a window calls back on the thread that set it, and only the windows of that
// thread are listed here. That is why each of the two threads needs a timer of its own.
void CALLBACK AnswerSaveWindows(HWND, UINT, UINT_PTR, DWORD) {
  if (g_saveAnswers != nullptr)
    ::EnumThreadWindows(::GetCurrentThreadId(), &AnswerSaveWindow, 0);
}

// Has the signature ExecuteMainThreadProc takes, so the same function serves both threads. With a
// null window SetTimer picks the id itself, and the returned value is what StopAnswering needs
// later.
long StartAnswering(void*) {
  return static_cast<long>(::SetTimer(nullptr, 0, 40, &AnswerSaveWindows));
}
long StopAnswering(void* timer) {
  ::KillTimer(nullptr, reinterpret_cast<UINT_PTR>(timer));
  return 0;
}

class TSaveAnswerer {
public:
  // The state is published before either timer starts. The first timer belongs to the thread that
  // creates the object, the second to the main thread, which shows the application's boxes.
  TSaveAnswerer() {
    g_saveAnswers = &State;
    Timer = StartAnswering(nullptr);
    BoxTimer = ExecuteMainThreadProc(&StartAnswering, nullptr);
  }
  // Each timer is stopped on the thread that started it, since a thread cannot kill another one's
  // windowless timer. Only then is the state withdrawn.
  ~TSaveAnswerer() {
    ExecuteMainThreadProc(&StopAnswering, reinterpret_cast<void*>(BoxTimer));
    StopAnswering(reinterpret_cast<void*>(Timer));
    g_saveAnswers = nullptr;
  }
  // The global points at State inside this very object and the destructor ends its timers, so a
  // copy would stop them a second time.
  TSaveAnswerer(TSaveAnswerer const&) = delete;
  TSaveAnswerer& operator=(TSaveAnswerer const&) = delete;
  TSaveAnswers State;

private:
  long Timer = 0;
  long BoxTimer = 0;
};

// Brackets keep neighbouring texts apart in a failure message. An empty list gives an empty
// string, which the tests use to say that there was no warning.
std::string Joined(std::vector<std::string> const& texts) {
  std::string all;
  for (std::string const& text : texts)
    all += "[" + text + "] ";
  return all;
}

// A save of a copy that fails on the disk, at the first write, the second
// and so on, tells the user and leaves the file it was to replace and that
// file's peak file byte for byte, until a save gets through. The boxes of
// the application are shown by the thread that serves them.
TEST_F(WaveFileCommands, AFailedSaveWarnsAndLeavesTheTargetAndItsPeakFileAsTheyWere) {
  TWave* const wave = Make("doc.wav", 2, 4410, &Sine);
  ASSERT_NE(wave, nullptr);
  // The target is mono, 22050 Hz and 300 frames long, unlike the stereo document, so an untouched
  // file and a finished save can be told apart by their bytes.
  ASSERT_TRUE(AudioTest::MakeAudioFile(Path("copy.wav"), kTypeWave,
                                       TSamplePattern(kSfInt16LE, 1, true, 22050), 300, &HalfLeft));
  // Three arbitrary bytes are enough: the peak file is only compared, and any rewrite would change
  // them.
  AudioTest::WriteBytes(Path("copy.gpk"), AudioTest::Hex("0A 0B 0C"));
  AudioTest::Bytes const target = AudioTest::ReadBytes(Path("copy.wav"));
  AudioTest::Bytes const peak = AudioTest::ReadBytes(Path("copy.gpk"));
  UvelleTest::OnAppThreadServingMain<TWaveApp>([&](TWaveApp&) {
    TWaveShell shell;
    // As at the start: the main window hands the application what it does
    // not handle itself, the exceptions posted to it among them, so that a
    // second report of one failure would show as well.
    shell.Frame->SetFlag(TWindow::FlagMainWindow);
    DoubleView* const view = shell.Open(wave, kPlace);
    ASSERT_NE(view, nullptr);
    // Declared after the shell, so the timers stop before the window goes away.
    TSaveAnswerer answers;
    // The warnings take the application's own way to the person.
    TAudioWarning const recorder = SetAudioWarning(nullptr);
    auto const name = [&answers](std::string const& path) {
      std::lock_guard<std::mutex> const hold(answers.State.Lock);
      answers.State.Name = path;
    };
    // What a save that gets through writes.
    name(Path("reference.wav"));
    Command(*view, kCmSaveCopy);
    CloseReleasedAudioFiles();
    AudioTest::Bytes const written = AudioTest::ReadBytes(Path("reference.wav"));
    // An empty reference could never serve as the sign of success in the loop below, so the test
    // ends here if the first save wrote nothing.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(Joined(answers.State.TakeWarnings()), "");
    name(Path("copy.wav"));
    {
      std::lock_guard<std::mutex> const hold(answers.State.Lock);
      answers.State.Kept = Path("copy.wav");
    }
    unsigned long count = 0;
    bool saved = false;
    for (; count < 60 && !saved; ++count) {
      // Each round lets one more write through than the round before, which moves the failure step
      // by step through the whole save until nothing is left to fail.
      g_writesLeft = count;
      TFile::SetWriteFault(&FailAfterCount);
      Command(*view, kCmSaveCopy);
      // Removed as soon as the command returns, so the failure is confined to the save itself.
      TFile::SetWriteFault(nullptr);
      // Released files are closed first, so the comparison reads what is finally on the disk.
      CloseReleasedAudioFiles();
      AudioTest::Bytes const now = AudioTest::ReadBytes(Path("copy.wav"));
      saved = now == written;
      if (saved) {
        EXPECT_EQ(Joined(answers.State.TakeWarnings()), "");
        continue;
      }
      ASSERT_EQ(now, target) << count;
      ASSERT_EQ(AudioTest::ReadBytes(Path("copy.gpk")), peak) << count;
      std::vector<std::string> told;
      // The box is shown by another thread and may come up after the command has returned, so the
      // warning is waited for rather than expected at once.
      EXPECT_TRUE(UvelleTest::PumpUntil(
          [&] {
            for (std::string& text : answers.State.TakeWarnings())
              told.push_back(text);
            return !told.empty();
          },
          5000))
          << "a save that failed at write " << count << " told nothing";
      // One failure, one warning, which names the file.
      PumpFor(100);
      for (std::string& text : answers.State.TakeWarnings())
        told.push_back(text);
      EXPECT_EQ(told.size(), 1u) << count << ": " << Joined(told);
      EXPECT_NE(Joined(told).find("copy.wav"), std::string::npos) << Joined(told);
    }
    EXPECT_TRUE(answers.State.KeptWhileBoxUp) << "the target lost its name while a box was up";
    SetAudioWarning(recorder);
    EXPECT_TRUE(saved);
    // The loop adds one more after the successful round. If a save needs 3 writes, rounds 0, 1 and
    // 2 fail, round 3 succeeds and count ends as 4; more than 2 here therefore means at least two
    // writes.
    EXPECT_GT(count, 2u) << "the save wrote several times";
    EXPECT_STREQ(wave->GetFileName().GetName().to_astr().c_str(),
                 AudioTest::Name(Path("doc.wav")).GetName().to_astr().c_str())
        << "a copy leaves the document under its name";
  });
}

// Every frame of the document's channels as the readers deliver them.
std::vector<std::vector<float>> FloatFrames(TWave& wave) {
  int const channels = wave.GetChannelCount() == 2 ? 2 : 1;
  std::int64_t const length = wave.GetLength();
  std::vector<std::vector<float>> out(static_cast<std::size_t>(channels));
  std::vector<std::vector<float>> blocks(static_cast<std::size_t>(channels),
                                         std::vector<float>(4096));
  // For one channel the second pointer stays null, matching the layout 1 asked for below.
  float* pointers[2] = {blocks[0].data(), channels == 2 ? blocks[1].data() : nullptr};
  TSampleCollector collector(wave, channels == 2 ? 3u : 1u, kSfFloat32LE);
  // Reads the whole document in blocks of up to 4096 frames until a read delivers nothing. Just
  // the frames delivered are appended, so a short last block adds no leftovers: 4410 frames can
  // come as 4096 and then 314.
  collector.AddRange(0, length);
  for (long got; (got = collector.ReadOrThrow(pointers, 4096)) > 0;)
    for (int c = 0; c < channels; ++c)
      out[std::size_t(c)].insert(out[std::size_t(c)].end(), pointers[c], pointers[c] + got);
  return out;
}

// The save dialogs list the audio types, and the file written is of the type
// chosen: by the type list, or by a known extension typed under "all
// files". The project's readers take each back with the same samples.
TEST_F(WaveFileCommands, ASaveWritesTheTypeTheDialogChose) {
  TWave* const wave = Make("doc.wav", 2, 4410, &Sine);
  ASSERT_NE(wave, nullptr);
  std::vector<std::vector<float>> const expected = FloatFrames(*wave);
  TFileNameFilterSet const types =
      TWave::GetFactory().GetFileSaveFilter(TDocument::SaveCopy, nullptr);
  // The entry for all files is the last in the list, so its index is the count less one.
  int const allFiles = types.GetNumBusySlots() - 1;
  // A plug-in that takes the samples as they are (PARIS at 16 bits) writes
  // the first channel alone: its files are mono.
  struct {
    char const* Filter; // internal name of the type chosen, null: all files
    char const* Typed;
    // The name on the disk may differ from the one typed. With the wave type chosen, w.aif becomes
    // w.wav; under all files, the unknown extension of q.xyz is kept and .wav is added.
    char const* Written;
    int Type;
    int Channels;
  } const cases[] = {
      {"aiff", "a.aif", "a.aif", kTypeAiff, 2},  {"au", "u.au", "u.au", kTypeAu, 2},
      {"wav", "w.aif", "w.wav", kTypeWave, 2},   {"zqx", "z.zqx", "z.zqx", kTypeLossless, 2},
      {"paf", "p.paf", "p.paf", kTypeParis, 1},  {nullptr, "x.aif", "x.aif", kTypeAiff, 2},
      {nullptr, "y.au", "y.au", kTypeAu, 2},     {nullptr, "k.zqx", "k.zqx", kTypeLossless, 2},
      {nullptr, "v.wav", "v.wav", kTypeWave, 2}, {nullptr, "q.xyz", "q.xyz.wav", kTypeWave, 2},
  };
  // The outside readers take the types they know (the peer check, outside
  // Wine): the files, their samples as sox's 32-bit output, a manifest.
  char const* const peer = std::getenv("CARVOSSA_AUDIO_PEER_DIR");
  std::string const peerFolder = peer != nullptr ? std::string("Z:") + peer : std::string();
  std::string manifest;
  // Builds interleaved 32-bit little-endian samples with the 16-bit value in the upper half. A
  // sample of 0.5 gives 16384, or 0x4000, then 0x40000000 after the shift, and is stored as 00 00
  // 00 40.
  auto const s32 = [&expected](int channels) {
    AudioTest::Bytes bytes;
    for (std::size_t i = 0; i < expected[0].size(); ++i)
      for (int c = 0; c < channels; ++c) {
        std::uint32_t const v = std::uint32_t(std::lround(expected[std::size_t(c)][i] * 32768.0f))
                                << 16;
        for (int k = 0; k < 4; ++k)
          bytes.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
      }
    return bytes;
  };
  UvelleTest::OnAppThreadServingMain<TWaveApp>([&](TWaveApp&) {
    TWaveShell shell;
    shell.Frame->SetFlag(TWindow::FlagMainWindow);
    DoubleView* const view = shell.Open(wave, kPlace);
    ASSERT_NE(view, nullptr);
    TSaveAnswerer answers;
    TAudioWarning const recorder = SetAudioWarning(nullptr);
    for (auto const& c : cases) {
      SCOPED_TRACE(c.Typed);
      {
        std::lock_guard<std::mutex> const hold(answers.State.Lock);
        answers.State.Name = Path(c.Typed);
        answers.State.Filter =
            c.Filter != nullptr ? types.FindFilterIndexFromIntName(c.Filter) : allFiles;
        // Emptied for each case, so that exactly one entry afterwards means the save opened a
        // single selector.
        answers.State.TypeLists.clear();
      }
      Command(*view, kCmSaveCopy);
      CloseReleasedAudioFiles();
      EXPECT_EQ(Joined(answers.State.TakeWarnings()), "");
      {
        std::lock_guard<std::mutex> const hold(answers.State.Lock);
        ASSERT_EQ(answers.State.TypeLists.size(), 1u);
        std::string const& list = answers.State.TypeLists[0];
        for (char const* shown :
             {"Wave", "AIFF", "AU", "Zqx", "Sound Designer", "Paris", "All files"})
          EXPECT_NE(list.find(shown), std::string::npos) << shown << " in " << list;
      }
      TAudioFile* const file = FindOrOpenAudioFile(AudioTest::Name(Path(c.Written)), -1, nullptr,
                                                   true, nullptr, false, nullptr);
      ASSERT_NE(file, nullptr) << c.Written << " among " << [this] {
        std::string names;
        WIN32_FIND_DATAA found{};
        HANDLE const search = ::FindFirstFileA(Path("*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
          do
            names += std::string(found.cFileName) + " ";
          while (::FindNextFileA(search, &found));
          ::FindClose(search);
        }
        return names;
      }();
      // The lossless format opens decoded, as a WAV-like file: its bytes tell.
      AudioTest::Bytes const bytes = AudioTest::ReadBytes(Path(c.Written));
      if (c.Type == kTypeLossless)
        EXPECT_EQ(
            std::string(bytes.begin(), bytes.begin() + std::min<std::size_t>(4, bytes.size())),
            "Zqx ");
      else
        EXPECT_EQ(file->TypeCode, c.Type);
      TWave* const back = OpenWaveDocument(file, TFileName(), true, nullptr);
      ASSERT_NE(back, nullptr);
      std::vector<std::vector<float>> const read = FloatFrames(*back);
      // The channel count of the case matters here: the Paris file comes back with one channel,
      // and only the document's first is compared with it.
      ASSERT_EQ(read.size(), std::size_t(c.Channels));
      for (std::size_t ch = 0; ch < read.size(); ++ch) {
        ASSERT_EQ(read[ch].size(), expected[ch].size()) << ch;
        // The tolerance is one step of 16 bits, which allows for rounding between formats but not
        // for a wrong sample.
        for (std::size_t i = 0; i < read[ch].size(); ++i)
          ASSERT_NEAR(read[ch][i], expected[ch][i], 1.0 / 32768) << ch << " " << i;
      }
      // The reopened document is deleted and its file closed before the next case and before the
      // copy for the peer check is read.
      back->Delete();
      CloseReleasedAudioFiles();
      if (!peerFolder.empty() && c.Type != kTypeLossless) {
        std::string const copy = std::string("saved-") + c.Written;
        ::CreateDirectoryA(peerFolder.c_str(), nullptr);
        AudioTest::WriteBytes(peerFolder + "\\" + copy, AudioTest::ReadBytes(Path(c.Written)));
        AudioTest::WriteBytes(peerFolder + "\\" + copy + ".s32", s32(c.Channels));
        // One line a file: name, rate, channels and frames, as in "saved-a.aif 44100 2 4410".
        manifest += copy + " 44100 " + std::to_string(c.Channels) + " " +
                    std::to_string(expected[0].size()) + "\n";
      }
    }
    SetAudioWarning(recorder);
    if (!peerFolder.empty()) {
      AudioTest::WriteBytes(peerFolder + "\\manifest-saved.txt",
                            AudioTest::Bytes(manifest.begin(), manifest.end()));
    }
    EXPECT_STREQ(wave->GetFileName().GetName().to_astr().c_str(),
                 AudioTest::Name(Path("doc.wav")).GetName().to_astr().c_str());
  });
}

// Run by the small-disk check, which mounts a full small disk and a
// read-only folder (each with keep.wav) and judges the files afterwards:
// a save into either fails with one box that names the file, and the file
// keeps its name while the box is up.
TEST_F(WaveFileCommands, ASaveIntoAFullDiskOrAReadOnlyFolderKeepsTheOriginal) {
  char const* const work = std::getenv("CARVOSSA_SMALL_DISK");
  if (work == nullptr)
    GTEST_SKIP() << "run by the small-disk check, which mounts the folders";
  // One second of 16-bit stereo makes 176400 bytes of samples.
  TWave* const wave = Make("big.wav", 2, 44100, &Sine);
  ASSERT_NE(wave, nullptr);
  UvelleTest::OnAppThreadServingMain<TWaveApp>([&](TWaveApp&) {
    TWaveShell shell;
    shell.Frame->SetFlag(TWindow::FlagMainWindow);
    DoubleView* const view = shell.Open(wave, kPlace);
    ASSERT_NE(view, nullptr);
    TSaveAnswerer answers;
    TAudioWarning const recorder = SetAudioWarning(nullptr);
    for (char const* folder : {"full", "readonly"}) {
      SCOPED_TRACE(folder);
      // The file dialog takes a typed name with backslashes only: one with
      // slashes leaves it open on the folder, and the save never starts.
      std::string target = std::string("Z:") + work + "/" + folder + "/keep.wav";
      std::replace(target.begin(), target.end(), '/', '\\');
      {
        std::lock_guard<std::mutex> const hold(answers.State.Lock);
        answers.State.Name = target;
        answers.State.Kept = target;
        // Set back for each folder, because the answerer only turns it off; a failure in the first
        // folder would otherwise count against the second too.
        answers.State.KeptWhileBoxUp = true;
      }
      Command(*view, kCmSaveCopy);
      std::vector<std::string> told;
      // The result of the wait is not checked here: a missing warning leaves the list empty, and
      // the count below reports that.
      UvelleTest::PumpUntil(
          [&] {
            for (std::string& text : answers.State.TakeWarnings())
              told.push_back(text);
            return !told.empty();
          },
          5000);
      PumpFor(100);
      for (std::string& text : answers.State.TakeWarnings())
        told.push_back(text);
      CloseReleasedAudioFiles();
      ASSERT_EQ(told.size(), 1u) << Joined(told);
      EXPECT_NE(told[0].find("keep.wav"), std::string::npos) << told[0];
      std::lock_guard<std::mutex> const hold(answers.State.Lock);
      EXPECT_TRUE(answers.State.KeptWhileBoxUp);
    }
    SetAudioWarning(recorder);
  });
}

TEST_F(WaveFileCommands, OptionTextsSetTheTimeRulersAndTheZoomOfTheWavesWindow) {
  TWave* const wave = Make("steered.wav", 2, 88200, &Sine);
  ASSERT_NE(wave, nullptr);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, kPlace);
    ASSERT_NE(view, nullptr);
    TimeDisplaySettings& display = TimeDisplay();
    // Set by hand to values no option has touched yet, so the table shows which texts change them
    // and which leave them alone.
    display.BeatWholeNote = 8;
    display.FrameRate = 25.0;
    // The texts run one after the other on the same settings, so each row also shows what the
    // earlier ones left. The tempo is held between 10 and 500. SGN=3/5 takes the 3 but keeps the
    // unit 8, SGN=20/4 cuts the beats to 16, and FRM=29 is not accepted, so 29.97 stays.
    struct TCase {
      char const* Text;
      double Tempo;
      int Beats, Unit;
      double FrameRate;
    } const cases[] = {
        {"BPM=5", 10, 4, 8, 25},          {"BPM=900", 500, 4, 8, 25},
        {"SGN=3/5", 500, 3, 8, 25},       {"SGN=20/4", 500, 16, 4, 25},
        {"FRM=29.97", 500, 16, 4, 29.97}, {"FRM=29", 500, 16, 4, 29.97},
    };
    display.BeatMeasure = 4;
    for (TCase const& c : cases) {
      wave->ExecuteOpenOptions(TString<char>(c.Text), true);
      EXPECT_EQ(display.Tempo, c.Tempo) << c.Text;
      EXPECT_EQ(display.BeatMeasure, c.Beats) << c.Text;
      EXPECT_EQ(display.BeatWholeNote, c.Unit) << c.Text;
      EXPECT_EQ(display.FrameRate, c.FrameRate) << c.Text;
    }

    // The range starts at frame 1000 and is 500 long, so its last frame is 1000 + 500 - 1 = 1499.
    // The view may show more around it, but it has to hold both ends.
    wave->ExecuteOpenOptions(TString<char>("ZOOM=1000,500|OFS=441"), true);
    PumpFor(60);
    WaveView* const main = view->GetMainView();
    std::int64_t const left = main->GetLeftSample();
    std::int64_t const shown = main->GetVisibleFrames();
    EXPECT_LE(left, 1000);
    EXPECT_GE(left + shown - 1, 1499);
    EXPECT_LE(shown, 1500) << "zoomed in to the range, not the whole wave";
    // Both views are checked because the offset has to reach every ruler of the window. It arrives
    // with its sign turned: OFS=441 gives -441.
    for (WaveView* each : {view->GetMainView(), view->GetOverview()}) {
      if (each != nullptr && each->GetTimeRuler() != nullptr) {
        EXPECT_EQ(each->GetTimeRuler()->GetOffset(), -441);
      }
    }
  });
}

} // namespace
