// The wave window's clipboard, edit, undo and new-window commands used as
// the menu uses them: WM_COMMAND to the frame, which hands it to the active
// wave window; boxes and dialogs answered from timers; the document read
// back afterwards.
#include "foundation/system/TModule.h"
#include "foundation/text/StringUtilities.h"
#include "framework/docview/TDocManager.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/document/WaveUndo.h"
#include "program/audio/document/tests/SelectorAnswer.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WaveCompatibility.h"
#include "program/audio/views/WaveDialogs.h"
#include "program/audio/views/tests/WaveWindowShell.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace AudioTest;
using UvelleTest::PumpFor;
using UvelleTest::PumpUntil;
using WaveWindowTestSupport::TWaveWindowShell;

// Its open dialog chooses the document Chosen, open already, as a person
// would choose its file.
class TEditApp : public TDocManager {
public:
  TEditApp() : TDocManager("waveedits", nullptr, false, 0, 0, 0, false, false) {}
  void OpenFileOpenDialog(TDocTemplate&, char const*, TListOfPointers<TDocument>* opened, bool,
                          bool, bool* alreadyOpen, bool, bool, bool, TWindow*) override {
    if (Chosen == nullptr || opened == nullptr)
      return;
    opened->Append(Chosen);
    if (alreadyOpen != nullptr)
      *alreadyOpen = true;
  }
  TWave* Chosen = nullptr;
};

// Left: a ramp of frame x 256; right: 1000 less, negated.
std::int32_t Distinct(long frame, int channel) {
  return static_cast<std::int32_t>(channel == 0 ? frame % 20000 : -(frame % 20000) - 1000) * 256;
}

// A box of the thread seen by a timer: its texts and default button, then
// the button pressed.
struct TBoxSeen {
  std::string Texts;
  int DefaultButton = 0;
};

void AnswerBox(char const* part, int button, TBoxSeen* seen) {
  ProgramTest::AnswerWhenShown(
      [part = std::string(part)](HWND window) {
        return ProgramTest::IsMessageBoxWith(window, part.c_str());
      },
      [button, seen](HWND box) {
        if (seen != nullptr) {
          seen->Texts = ProgramTest::WindowTexts(box);
          for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
            HWND const button = ::GetDlgItem(box, id);
            if (button != nullptr &&
                (::GetWindowLongA(button, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON)
              seen->DefaultButton = id;
          }
        }
        ::PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
      });
}

// A dialog answered with OK after act ran on it.
void AnswerDialog(char const* caption, std::function<void(HWND)> act) {
  ProgramTest::AnswerWhenShown(ProgramTest::Titled(caption), [act](HWND dialog) {
    PumpFor(40);
    act(dialog);
    PumpFor(20);
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
}

void TypeInto(HWND edit, char const* text) {
  ::SetFocus(edit);
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  ::SendMessageA(edit, WM_CLEAR, 0, 0);
  for (char const* p = text; *p != 0; ++p)
    ::SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(*p), 1);
}

// Answers what the enablers answer.
class TProbe : public TCommandEnabler {
public:
  TProbe(unsigned id, HWND receiver) : TCommandEnabler(id, receiver) {}
  void Enable(bool enable) override {
    TCommandEnabler::Enable(enable);
    Enabled = enable;
  }
  void SetText(char const*) override {}
  void SetCheck(bool) override {}
  bool Enabled = true;
};

std::string ShortText(int position) {
  return std::string(ProgramText(position)).substr(0, 24);
}

class WaveEditCommands : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    PreviousHandler = SetWriterResultHandler(&HandleProcessedWaveMessage);
  }
  void TearDown() override {
    SetWriterResultHandler(PreviousHandler);
    DeleteClipboardWave();
    UvelleTest::RestoreApp();
    TWaveTest::TearDown();
  }
  // A wave over a new 16-bit file; the window shell deletes it.
  TWave* MakeWave(char const* name, int channels, long frames, TSampleFunction const& sample,
                  int rate = 44100) {
    std::string const path = Path(name);
    EXPECT_TRUE(MakeAudioFile(path, kTypeWave, TSamplePattern(kSfInt16LE, channels, true, rate),
                              frames, sample));
    TAudioFile* const file =
        FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
    EXPECT_NE(file, nullptr);
    return file != nullptr ? OpenWaveDocument(file, TFileName(), true, nullptr) : nullptr;
  }
  template <class Body> void InWindow(Body&& body) {
    UvelleTest::OnAppThreadServingMain<TEditApp>([&](TEditApp& app) {
      App = &app;
      try {
        TWaveWindowShell shell("edits");
        Shell = &shell;
        body(shell);
      } catch (AException const& error) {
        ADD_FAILURE() << "exception: " << error.why().c_str();
      }
      Shell = nullptr;
    });
  }
  DoubleView* Open(TWave* wave) { return Shell->Open(wave, RECT{10, 10, 510, 310}); }
  // As the menu sends it: to the frame, which passes it to the active child.
  void Command(unsigned id) {
    ::SendMessageA(Shell->Frame->GetHandle(), WM_COMMAND, id, 0);
    PumpFor(30);
  }
  bool Enabled(DoubleView& view, unsigned id) {
    TProbe probe(id, Shell->Frame->GetHandle());
    Shell->Frame->RouteCommandEnable(view.GetHandle(), probe);
    return probe.Enabled;
  }
  // The window a command opened: the active one, its document left for the
  // shell to delete.
  DoubleView* NewWindow(DoubleView* before) {
    DoubleView* const now = GetActiveDoubleView();
    if (now == nullptr || now == before)
      return nullptr;
    Shell->Waves.push_back(&now->GetWave());
    return now;
  }
  void Copy(TWave& wave, std::int64_t first, std::int64_t last) {
    wave.SetSelection(first, last, wave.GetChannelMask(), true);
    Command(20023);
    ASSERT_NE(GetClipboardWaveDocument(), nullptr);
    ASSERT_EQ(GetClipboardWaveDocument()->GetLength(), last - first + 1);
  }
  TWaveWindowShell* Shell = nullptr;
  TEditApp* App = nullptr;
  TWriterResultHandler PreviousHandler = nullptr;
};

TEST_F(WaveEditCommands, EnablersFollowTheSelectionTheChannelsAndTheHistory) {
  TWave* const stereo = MakeWave("enable.wav", 2, 1000, &Distinct);
  InWindow([&](TWaveWindowShell&) {
    DoubleView* const view = Open(stereo);
    ASSERT_NE(view, nullptr);
    struct TCase {
      char const* Name;
      std::int64_t First;
      std::int64_t Last;
      std::uint32_t Mask;
      std::int64_t Cursor;
      unsigned Id;
      bool Enabled;
    } const cases[] = {
        {"crop of a part", 10, 99, 3, 0, 141, true},
        {"crop of the whole", 0, 999, 3, 0, 141, false},
        {"crop without selection", -1, -2, 3, 0, 141, false},
        {"swap on one channel", 10, 99, 1, 0, 151, false},
        {"swap on both", 10, 99, 3, 0, 151, true},
        {"996 on the left", 10, 99, 1, 0, 996, true},
        {"997 on the left", 10, 99, 1, 0, 997, false},
        {"996 on both", 10, 99, 3, 0, 996, false},
        {"997 on both", 10, 99, 3, 0, 997, true},
        {"2047 on both", 10, 99, 3, 0, 2047, true},
        {"silence 2 s past the end", -1, -2, 3, 1000 + 88200, 185, true},
        {"silence 61 s past the end", -1, -2, 3, 1000 + 61 * 44100, 185, false},
        {"silence inside", -1, -2, 3, 500, 185, false},
        {"delete without selection", -1, -2, 3, 0, 20011, false},
        {"copy", 10, 99, 3, 0, 20023, true},
        {"undo without history", 10, 99, 3, 0, 20021, false},
        {"redo without history", 10, 99, 3, 0, 20000, false},
        {"statistics without history", 10, 99, 3, 0, 481, false},
        {"insert a file", -1, -2, 3, 0, 990, true},
    };
    for (TCase const& c : cases) {
      SCOPED_TRACE(c.Name);
      if (c.First < 0)
        stereo->ClearSelection(true);
      else
        stereo->SetSelection(c.First, c.Last, c.Mask, true);
      stereo->Cursor = c.Cursor;
      EXPECT_EQ(Enabled(*view, c.Id), c.Enabled);
    }
    // The paste commands need a clipboard and are refused to the clipboard.
    for (unsigned id : {165u, 249u, 250u, 251u, 252u, 384u, 20024u, 20109u})
      EXPECT_FALSE(Enabled(*view, id)) << id;
    Copy(*stereo, 0, 9);
    for (unsigned id : {165u, 249u, 250u, 251u, 252u, 384u, 20024u, 20109u})
      EXPECT_TRUE(Enabled(*view, id)) << id;
  });
}

// The clipboard's bytes plus the document's: one byte below the limit
// passes, the limit itself stops. The documents are long by silence.
TEST_F(WaveEditCommands, APasteStopsWhenTheCombinedSizeReachesTwoBillionBytes) {
  struct TCase {
    std::int64_t Combined;
    long ClipboardFrames;
    bool Passes;
  } const cases[] = {{1999999999, 1, true}, {2000000000, 2, false}};
  int index = 0;
  for (TCase const& c : cases) {
    SCOPED_TRACE(c.Combined);
    std::string const name = "big" + std::to_string(index++) + ".wav";
    TWave* const big = MakeWave(name.c_str(), 1, 1000, &Distinct);
    InWindow([&](TWaveWindowShell&) {
      // An overview would draw all of the long document.
      bool const overview = DoubleViewSettings().OpenOverView;
      DoubleViewSettings().OpenOverView = false;
      DoubleView* const view = Open(big);
      DoubleViewSettings().OpenOverView = overview;
      ASSERT_NE(view, nullptr);
      ASSERT_EQ(view->GetOverview(), nullptr);
      Copy(*big, 0, c.ClipboardFrames - 1);
      TWave& clipboard = *GetClipboardWaveDocument();
      std::int64_t const added =
          FramesToBytes64(clipboard.GetChannelCount(), clipboard, clipboard.GetLength());
      std::int64_t const frames = (c.Combined - added) / 2;
      ASSERT_EQ(frames * 2 + added, c.Combined);
      big->InsertSilence(1, 1000, frames - 1, false, false);
      ASSERT_EQ(big->GetLength(), frames);
      big->ClearSelection(true);
      big->Cursor = 0;
      TBoxSeen seen;
      AnswerBox(ShortText(kTextCombinedSizeLimit).c_str(), IDOK, &seen);
      Command(20024);
      EXPECT_EQ(ProgramTest::Answered(), !c.Passes);
      EXPECT_EQ(big->GetLength(), c.Passes ? frames + c.ClipboardFrames : frames);
    });
  }
}

TEST_F(WaveEditCommands, A48000HzClipboardIntoA44100HzDocumentAsksWithNoAsTheDefault) {
  TWave* const source = MakeWave("rate48.wav", 2, 1000, &Distinct, 48000);
  TWave* const target = MakeWave("rate44.wav", 2, 1000, &Distinct);
  InWindow([&](TWaveWindowShell&) {
    ASSERT_NE(Open(source), nullptr);
    Copy(*source, 0, 99);
    ASSERT_NE(Open(target), nullptr);
    target->SetSelection(10, 19, 3, true);
    auto const before = Read24(*target);
    for (unsigned id : {20024u, 250u, 251u, 252u}) {
      SCOPED_TRACE(id);
      TBoxSeen seen;
      AnswerBox(ShortText(kTextSampleRateMismatch).c_str(), IDNO, &seen);
      Command(id);
      ASSERT_TRUE(ProgramTest::Answered());
      EXPECT_EQ(seen.DefaultButton, IDNO);
      EXPECT_EQ(Read24(*target), before);
      EXPECT_EQ(target->GetNumUndoMementos(), 0);
    }
    // Yes goes on.
    AnswerBox(ShortText(kTextSampleRateMismatch).c_str(), IDYES, nullptr);
    Command(20024);
    EXPECT_EQ(target->GetLength(), 1090);
  });
}

TEST_F(WaveEditCommands, AThousandCopiesArePastedAsOneUndoStep) {
  TWave* const wave = MakeWave("multi.wav", 2, 1000, &Distinct);
  InWindow([&](TWaveWindowShell&) {
    ASSERT_NE(Open(wave), nullptr);
    Copy(*wave, 100, 109);
    wave->ClearSelection(true);
    wave->Cursor = 1000;
    AnswerDialog("Paste several times",
                 [](HWND dialog) { TypeInto(::GetDlgItem(dialog, kWaveDialogEdit), "1000"); });
    Command(165);
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_EQ(wave->GetLength(), 1000 + 10000);
    EXPECT_EQ(wave->GetNumUndoMementos(), 1);
    EXPECT_EQ(wave->SelectionStart, 1000);
    EXPECT_EQ(wave->SelectionEnd, 10999);
    auto const samples = Read24(*wave);
    EXPECT_EQ(samples[0][10999], Distinct(109, 0));
    EXPECT_EQ(samples[1][1000 + 5000], Distinct(100, 1));
    Command(20021);
    EXPECT_EQ(wave->GetLength(), 1000);
  });
}

// Each crop is one step whatever it deletes; the last row follows a delete,
// whose step a crop that deletes only before the selection must not join.
TEST_F(WaveEditCommands, CropKeepsTheSelectionAsOneUndoStep) {
  struct TCase {
    char const* Name;
    bool DeleteFirst;
    std::int64_t First;
    std::int64_t Last;
  } const cases[] = {
      {"from frame 0", false, 0, 299},
      {"in the middle", false, 200, 499},
      {"to the end", false, 700, 999},
      {"to the end after a delete", true, 700, 999},
  };
  int index = 0;
  for (TCase const& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string const name = "crop" + std::to_string(index++) + ".wav";
    TWave* const wave = MakeWave(name.c_str(), 2, 1000, &Distinct);
    InWindow([&](TWaveWindowShell&) {
      ASSERT_NE(Open(wave), nullptr);
      std::int64_t first = c.First;
      std::int64_t last = c.Last;
      if (c.DeleteFirst) {
        wave->SetSelection(0, 99, 3, true);
        Command(20011);
        first -= 100;
        last -= 100;
      }
      auto const whole = Read24(*wave);
      int const steps = wave->GetNumUndoMementos();
      wave->SetSelection(first, last, 3, true);
      Command(141);
      ASSERT_EQ(wave->GetLength(), last - first + 1);
      auto const kept = Read24(*wave);
      for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(kept[std::size_t(channel)],
                  std::vector<std::int32_t>(whole[std::size_t(channel)].begin() + first,
                                            whole[std::size_t(channel)].begin() + last + 1));
      EXPECT_EQ(wave->Cursor, 0);
      EXPECT_EQ(wave->GetNumUndoMementos(), steps + 1);
      Command(20021);
      EXPECT_EQ(Read24(*wave), whole);
    });
  }
}

TEST_F(WaveEditCommands, AMixTenFramesBeforeTheEndGrowsTheDocumentAndSelectsTheMix) {
  TWave* const wave = MakeWave("mix.wav", 2, 5000, &Distinct);
  InWindow([&](TWaveWindowShell&) {
    ASSERT_NE(Open(wave), nullptr);
    Copy(*wave, 0, 999);
    wave->ClearSelection(true);
    wave->Cursor = 4990;
    AnswerDialog("Mix", [](HWND) {});
    Command(384);
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_EQ(wave->GetLength(), 5000 + 990);
    EXPECT_EQ(wave->SelectionStart, 4990);
    EXPECT_EQ(wave->GetSelectionLength(), 1000);
    auto const samples = Read24(*wave);
    // Both at unit gain: the document's frame plus the clipboard's.
    EXPECT_EQ(samples[0][4995], Distinct(4995, 0) + Distinct(5, 0));
    EXPECT_EQ(samples[1][5500], Distinct(510, 1));
  });
}

TEST_F(WaveEditCommands, InsertSilenceWithoutSelectionFillsUpToTheCursorOnly) {
  struct TCase {
    std::int64_t Past;
    std::int64_t Grown;
  } const cases[] = {{88200, 88200}, {0, 0}};
  int index = 0;
  for (TCase const& c : cases) {
    SCOPED_TRACE(c.Past);
    std::string const name = "silence" + std::to_string(index++) + ".wav";
    TWave* const wave = MakeWave(name.c_str(), 2, 44100, &Distinct);
    InWindow([&](TWaveWindowShell&) {
      ASSERT_NE(Open(wave), nullptr);
      wave->ClearSelection(true);
      wave->Cursor = 44100 + c.Past;
      Command(185);
      EXPECT_EQ(wave->GetLength(), 44100 + c.Grown);
      EXPECT_EQ(wave->GetNumUndoMementos(), c.Grown != 0 ? 1 : 0);
      if (c.Grown != 0) {
        auto const samples = Read24(*wave);
        EXPECT_EQ(samples[1][44099], Distinct(44099, 1));
        EXPECT_EQ(samples[1][44100 + 88199], 0);
      }
    });
  }
}

// Right channel: a constant 1 % above zero; left: a square wave around 0.
std::int32_t RightOffset(long frame, int channel) {
  if (channel == 1)
    return 328 * 256;
  return (frame % 2 == 0 ? 5000 : -5000) * 256;
}
std::int32_t NoOffset(long frame, int) {
  return (frame % 2 == 0 ? 5000 : -5000) * 256;
}

// The question names the right channel's offset; Cancel leaves it (OK
// removes it: the selection edits' test).
TEST_F(WaveEditCommands, DcOffsetOfTheRightChannelIsShown) {
  TWave* const wave = MakeWave("dc.wav", 2, 2000, &RightOffset);
  InWindow([&](TWaveWindowShell&) {
    ASSERT_NE(Open(wave), nullptr);
    wave->SetSelection(0, 1999, 2, true);
    TBoxSeen seen;
    AnswerBox("DC offset", IDCANCEL, &seen);
    std::uint32_t const changes = wave->ChangeCounter;
    Command(383);
    ASSERT_TRUE(ProgramTest::Answered());
    // 328 / 32768 of full scale.
    EXPECT_NE(seen.Texts.find("1.0010 %"), std::string::npos) << seen.Texts;
    EXPECT_EQ(wave->ChangeCounter, changes);
    EXPECT_EQ(Read24(*wave)[1][7], RightOffset(7, 1));
  });
}

TEST_F(WaveEditCommands, DcOffsetBelowTheThresholdOnlyInforms) {
  TWave* const wave = MakeWave("nodc.wav", 2, 2000, &NoOffset);
  InWindow([&](TWaveWindowShell&) {
    ASSERT_NE(Open(wave), nullptr);
    wave->SetSelection(0, 1999, 3, true);
    AnswerBox(ShortText(1151).c_str(), IDOK, nullptr);
    std::uint32_t const changes = wave->ChangeCounter;
    Command(383);
    EXPECT_TRUE(ProgramTest::Answered());
    PumpFor(100);
    EXPECT_EQ(wave->ChangeCounter, changes);
    EXPECT_EQ(wave->GetNumUndoMementos(), 0);
  });
}

// OK clears the history only when it holds undo steps; Cancel is the
// default either way.
TEST_F(WaveEditCommands, UndoStatisticsClearOnlyAHistoryWithUndoSteps) {
  struct TCase {
    char const* Name;
    bool UndoLast;
    int UndoAfter;
    int RedoAfter;
  } const cases[] = {{"undo steps", false, 0, 0}, {"only redo steps", true, 0, 1}};
  int index = 0;
  for (TCase const& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string const name = "stats" + std::to_string(index++) + ".wav";
    TWave* const wave = MakeWave(name.c_str(), 2, 1000, &Distinct);
    InWindow([&](TWaveWindowShell&) {
      ASSERT_NE(Open(wave), nullptr);
      wave->SetSelection(10, 99, 3, true);
      Command(152);
      if (c.UndoLast)
        Command(20021);
      TBoxSeen seen;
      AnswerBox("Clear the undo history", IDOK, &seen);
      Command(481);
      ASSERT_TRUE(ProgramTest::Answered());
      EXPECT_EQ(seen.DefaultButton, IDCANCEL);
      EXPECT_EQ(wave->GetNumUndoMementos(), c.UndoAfter);
      EXPECT_EQ(wave->GetNumRedoMementos(), c.RedoAfter);
    });
  }
}

// 996 doubles the left channel's range; 997 sums both, 2047 takes left
// minus right, each in a window of its own.
TEST_F(WaveEditCommands, NewWindowsFromTheSelectionConvertTheChannels) {
  struct TCase {
    unsigned Id;
    std::uint32_t Mask;
    int Channels;
    std::function<std::int32_t(long frame, int channel)> Expected;
  } const cases[] = {
      {996, 1, 2, [](long f, int) { return Distinct(f, 0); }},
      {995, 2, 1, [](long f, int) { return Distinct(f, 1); }},
      {997, 3, 1, [](long f, int) { return Distinct(f, 0) + Distinct(f, 1); }},
      {2047, 3, 1, [](long f, int) { return Distinct(f, 0) - Distinct(f, 1); }},
  };
  TWave* const wave = MakeWave("convert.wav", 2, 1000, &Distinct);
  InWindow([&](TWaveWindowShell&) {
    DoubleView* const view = Open(wave);
    ASSERT_NE(view, nullptr);
    for (TCase const& c : cases) {
      SCOPED_TRACE(c.Id);
      ::SendMessageA(Shell->Client->GetHandle(), WM_MDIACTIVATE,
                     reinterpret_cast<WPARAM>(view->GetParentO()->GetHandle()), 0);
      PumpFor(30);
      ASSERT_EQ(GetActiveDoubleView(), view);
      wave->SetSelection(100, 199, c.Mask, true);
      Command(c.Id);
      DoubleView* const made = NewWindow(view);
      ASSERT_NE(made, nullptr);
      TWave& copy = made->GetWave();
      ASSERT_EQ(copy.GetChannelCount(), c.Channels);
      ASSERT_EQ(copy.GetLength(), 100);
      auto const samples = Read24(copy);
      for (int channel = 0; channel < c.Channels; ++channel)
        for (long i : {0L, 57L, 99L})
          EXPECT_NEAR(samples[std::size_t(channel)][std::size_t(i)], c.Expected(100 + i, channel),
                      1)
              << channel << " " << i;
    }
  });
}

TEST_F(WaveEditCommands, ADropNearTheLowerRightCornerOpensAWindowInsideTheDesktop) {
  TWave* const wave = MakeWave("corner.wav", 1, 1000, &Distinct);
  InWindow([&](TWaveWindowShell& shell) {
    DoubleView* const view = Open(wave);
    ASSERT_NE(view, nullptr);
    RECT desktop{};
    ::GetClientRect(shell.Client->GetHandle(), &desktop);
    TPoint const point(desktop.right - 3, desktop.bottom - 3);
    DoubleView* const made = view->CopyToNewWindow(&point, false, true, false);
    PumpFor(30);
    ASSERT_NE(made, nullptr);
    shell.Waves.push_back(&made->GetWave());
    EXPECT_EQ(made->GetWave().GetLength(), 1000);
    RECT r{};
    ::GetWindowRect(made->GetParentO()->GetHandle(), &r);
    ::MapWindowPoints(nullptr, shell.Client->GetHandle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, desktop.right);
    EXPECT_LE(r.bottom, desktop.bottom);
    EXPECT_EQ(r.right - r.left, desktop.right * 4 / 10 * 2);
  });
}

// A failed insertion of a chosen file is told, not swallowed; the document
// stays as it was.
TEST_F(WaveEditCommands, AnInsertedFileThatFailsIsReported) {
  TWave* const wave = MakeWave("target.wav", 2, 1000, &Distinct);
  TWave* const inserted = MakeWave("inserted.wav", 2, 500, &Distinct);
  InWindow([&](TWaveWindowShell& shell) {
    ASSERT_NE(Open(wave), nullptr);
    shell.Waves.push_back(inserted);
    App->Chosen = inserted;
    // First a good insertion at the start.
    Command(990);
    EXPECT_EQ(wave->GetLength(), 1500);
    EXPECT_EQ(Read24(*wave)[0][501], Distinct(1, 0));

    TChannelListAllocator const previous =
        SetChannelListAllocator([]() -> TVirtualWaveList* { return nullptr; });
    // The warning is shown by the thread that serves the application's
    // boxes, not this one: it is recorded there.
    ProgramTest::TBoxRecorder boxes;
    Command(991);
    SetChannelListAllocator(previous);
    App->Chosen = nullptr;
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_FALSE(boxes.Boxes[0].Text.empty());
    EXPECT_EQ(wave->GetLength(), 1500);
  });
}

// Left: the ramp of Distinct; right: a square wave 1 % of full scale above
// zero, so that every edit of the table leaves a trace on both channels.
std::int32_t RampAndOffsetSquare(long frame, int channel) {
  if (channel == 0)
    return Distinct(frame, 0);
  return (328 + (frame % 2 == 0 ? 5000 : -5000)) * 256;
}

// In the program the window's thread is the main one, which applies a
// render's result inside the writer's close. Here the main thread is
// another, and would wait on the window's thread for the views: the
// result is taken over there and applied on the window's thread.
std::mutex g_resultLock;
std::vector<TProcessedWaveRecord> g_results;
std::int32_t TakeOverResult(MessTerminateWaveProcess& message) {
  std::lock_guard<std::mutex> const hold(g_resultLock);
  g_results.push_back(ProcessedWaveRecordOf(message));
  return 1;
}
// Applies what the writers handed over; whether there was any.
bool ApplyTakenResults() {
  std::vector<TProcessedWaveRecord> taken;
  {
    std::lock_guard<std::mutex> const hold(g_resultLock);
    taken.swap(g_results);
  }
  for (TProcessedWaveRecord const& record : taken)
    ApplyProcessedWave(record);
  return !taken.empty();
}

// The selection edits as the menu sends them: posted to the frame, the
// window running on its messages until the document shows the result (the
// inversion and the DC removal render the range and hand the result over).
// Then one undo step that gives the samples back.
TEST_F(WaveEditCommands, SelectionEditsChangeOnlyTheSelectedRangeAsOneUndoStep) {
  using TExpected = std::function<std::int32_t(AudioTest::TFrames const& was, long frame, int ch)>;
  struct TCase {
    char const* Name;
    unsigned Id;
    std::uint32_t Mask;
    char const* Box; // a part of the question answered with OK, or null
    TExpected Inside;
  } const cases[] = {
      {"reverse the left", 205, 1, nullptr,
       [](AudioTest::TFrames const& was, long f, int ch) {
         return ch == 0 ? was[0][std::size_t(100 + 199 - f)] : was[1][std::size_t(f)];
       }},
      {"swap", 151, 3, nullptr,
       [](AudioTest::TFrames const& was, long f, int ch) {
         return was[std::size_t(1 - ch)][std::size_t(f)];
       }},
      {"invert both", 370, 3, nullptr,
       [](AudioTest::TFrames const& was, long f, int ch) {
         return -was[std::size_t(ch)][std::size_t(f)];
       }},
      {"invert the right", 370, 2, nullptr,
       [](AudioTest::TFrames const& was, long f, int ch) {
         return ch == 1 ? -was[1][std::size_t(f)] : was[0][std::size_t(f)];
       }},
      {"remove the right's DC offset", 383, 2, "DC offset",
       [](AudioTest::TFrames const& was, long f, int ch) {
         return ch == 1 ? was[1][std::size_t(f)] - 328 * 256 : was[0][std::size_t(f)];
       }},
  };
  int index = 0;
  for (TCase const& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string const name = "selection" + std::to_string(index++) + ".wav";
    TWave* const wave = MakeWave(name.c_str(), 2, 1000, &RampAndOffsetSquare);
    InWindow([&](TWaveWindowShell& shell) {
      DoubleView* const view = Open(wave);
      ASSERT_NE(view, nullptr);
      AudioTest::TFrames const was = Read24(*wave);
      AudioTest::TFrames expected = was;
      for (long f = 100; f <= 199; ++f)
        for (int ch = 0; ch < 2; ++ch)
          expected[std::size_t(ch)][std::size_t(f)] = c.Inside(was, f, ch);
      wave->SetSelection(100, 199, c.Mask, true);
      ASSERT_TRUE(Enabled(*view, c.Id));
      TBoxSeen seen;
      if (c.Box != nullptr)
        AnswerBox(c.Box, IDOK, &seen);
      TWriterResultHandler const previous = SetWriterResultHandler(&TakeOverResult);
      ::PostMessageA(shell.Frame->GetHandle(), WM_COMMAND, c.Id, 0);
      // The rendered edits round through float: a step of the 16-bit file.
      auto const within = [](AudioTest::TFrames const& a, AudioTest::TFrames const& b) {
        if (a.size() != b.size())
          return false;
        for (std::size_t ch = 0; ch < a.size(); ++ch) {
          if (a[ch].size() != b[ch].size())
            return false;
          for (std::size_t i = 0; i < a[ch].size(); ++i)
            if (std::abs(a[ch][i] - b[ch][i]) > 256)
              return false;
        }
        return true;
      };
      EXPECT_TRUE(PumpUntil(
          [&] {
            ApplyTakenResults();
            return within(Read24(*wave), expected);
          },
          15000));
      SetWriterResultHandler(previous);
      AudioTest::TFrames const now = Read24(*wave);
      for (long f : {0L, 99L, 100L, 101L, 150L, 198L, 199L, 200L, 999L})
        for (int ch = 0; ch < 2; ++ch)
          EXPECT_NEAR(now[std::size_t(ch)][std::size_t(f)],
                      expected[std::size_t(ch)][std::size_t(f)], 256)
              << "frame " << f << " channel " << ch;
      if (c.Box != nullptr) {
        EXPECT_TRUE(ProgramTest::Answered());
        EXPECT_NE(seen.Texts.find("1.0010 %"), std::string::npos) << seen.Texts;
      }
      EXPECT_EQ(wave->GetLength(), 1000);
      EXPECT_EQ(wave->GetNumUndoMementos(), 1);
      Command(20021);
      EXPECT_EQ(Read24(*wave), was);
    });
  }
}

// 20109 appends the new region to the region text the last copy left on the
// system clipboard; the clipboard document holds only the new range.
TEST_F(WaveEditCommands, CopyAndJoinAppendsTheRegionToTheClipboardText) {
  TWave* const wave = MakeWave("join.wav", 2, 1000, &Distinct);
  InWindow([&](TWaveWindowShell&) {
    DoubleView* const view = Open(wave);
    ASSERT_NE(view, nullptr);
    Copy(*wave, 10, 99);
    std::string const first = GetTextFromClipboard().c_str();
    ASSERT_NE(first.find("<start>10</start>"), std::string::npos) << first;
    wave->SetSelection(200, 299, 3, true);
    ASSERT_TRUE(Enabled(*view, 20109));
    Command(20109);
    std::string const joined = GetTextFromClipboard().c_str();
    EXPECT_EQ(joined.compare(0, first.size(), first), 0) << joined;
    std::size_t const second = joined.find("<start>200</start>", first.size());
    EXPECT_NE(second, std::string::npos) << joined;
    EXPECT_NE(joined.find("<end>299</end>", second), std::string::npos) << joined;
    TWave* const clipboard = GetClipboardWaveDocument();
    ASSERT_NE(clipboard, nullptr);
    ASSERT_EQ(clipboard->GetLength(), 100);
    EXPECT_EQ(Read24(*clipboard)[1][0], Distinct(200, 1));
    // A plain copy starts the text anew.
    Command(20023);
    EXPECT_EQ(std::string(GetTextFromClipboard().c_str()).find("<start>10</start>"),
              std::string::npos);
  });
}

// 993 writes the selection into a file of the name the person gives and
// opens no window for it; Cancel writes nothing.
TEST_F(WaveEditCommands, SavingTheSelectionWritesOnlyTheSelectedFrames) {
  TWave* const wave = MakeWave("whole.wav", 2, 1000, &Distinct);
  InWindow([&](TWaveWindowShell&) {
    DoubleView* const view = Open(wave);
    ASSERT_NE(view, nullptr);
    wave->SetSelection(300, 449, 2, true);
    ASSERT_TRUE(Enabled(*view, 993));
    AudioTest::AnswerFileSelector("");
    Command(993);
    EXPECT_TRUE(ProgramTest::Answered());
    EXPECT_EQ(::GetFileAttributesA(Path("part.wav").c_str()), INVALID_FILE_ATTRIBUTES);

    AudioTest::AnswerFileSelector(Path("part.wav"));
    Command(993);
    EXPECT_TRUE(ProgramTest::Answered());
    EXPECT_EQ(GetActiveDoubleView(), view) << "no window for the saved copy";
    EXPECT_EQ(wave->GetLength(), 1000);
    EXPECT_FALSE(wave->IsChanged());
    CloseReleasedAudioFiles();
    TAudioFile* const file = FindOrOpenAudioFile(AudioTest::Name(Path("part.wav")), -1, nullptr,
                                                 true, nullptr, false, nullptr);
    ASSERT_NE(file, nullptr);
    TWave* const part = OpenWaveDocument(file, TFileName(), true, nullptr);
    Shell->Waves.push_back(part);
    ASSERT_EQ(part->GetLength(), 150);
    ASSERT_EQ(part->GetChannelCount(), 1);
    auto const samples = Read24(*part);
    for (long i : {0L, 1L, 75L, 149L})
      EXPECT_EQ(samples[0][std::size_t(i)], Distinct(300 + i, 1)) << i;
  });
}

// 196 opens a second window on the same document, one caption lower and
// to the right, which follows the document's edits.
TEST_F(WaveEditCommands, AnotherWindowShowsTheSameDocumentOneCaptionFurther) {
  TWave* const wave = MakeWave("twice.wav", 2, 1000, &Distinct);
  InWindow([&](TWaveWindowShell&) {
    DoubleView* const view = Open(wave);
    ASSERT_NE(view, nullptr);
    WINDOWPLACEMENT first{};
    first.length = sizeof first;
    ::GetWindowPlacement(view->GetParentO()->GetHandle(), &first);
    Command(196);
    DoubleView* const second = GetActiveDoubleView();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, view);
    EXPECT_EQ(&second->GetWave(), wave);
    WINDOWPLACEMENT placed{};
    placed.length = sizeof placed;
    ::GetWindowPlacement(second->GetParentO()->GetHandle(), &placed);
    int const caption = ::GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(placed.rcNormalPosition.left, first.rcNormalPosition.left + caption);
    EXPECT_EQ(placed.rcNormalPosition.top, first.rcNormalPosition.top + caption);
    EXPECT_EQ(placed.rcNormalPosition.right, first.rcNormalPosition.right + caption);
    EXPECT_EQ(placed.rcNormalPosition.bottom, first.rcNormalPosition.bottom + caption);
    // An edit in the new window is the document's.
    wave->SetSelection(0, 99, 3, true);
    Command(20011);
    EXPECT_EQ(wave->GetLength(), 900);
    EXPECT_EQ(&view->GetWave(), &second->GetWave());
  });
}

} // namespace
