// The label templates dialog: the templates of each CD type listed in order,
// the remembered row, the preview, and what OK and the empty-label button
// open.
#include "foundation/errors/PostedException.h"
#include "foundation/errors/TException.h"
#include "foundation/files/TFolderScanner.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "kits/arbolis/SftTree.h"
#include "program/label/TLabel.h"
#include "program/label/TLabelBoxText.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TLabelList.h"
#include "program/label/TLabelShapes.h"
#include "program/label/TLabelTemplateDialog.h"
#include "program/label/TLabelUnit.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using ProgramTest::Answered;
using ProgramTest::AnswerWhenShown;

// Gives null for a window that is not the templates dialog, which is what lets IsTemplates use it
// as a test.
TLabelTemplateDialog* DialogOf(HWND window) {
  return dynamic_cast<TLabelTemplateDialog*>(GetWindowPtr(window));
}

// The condition AnswerWhenShown waits with: it tells the templates dialog from other windows.
bool IsTemplates(HWND window) {
  return DialogOf(window) != nullptr;
}

// The exceptions posted while it lives, first and second text: the window
// the foundation posts to, as the main frame is in the program.
class TPostedRecorder {
public:
  TPostedRecorder() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &Proc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TemplatePostedRecorder";
    ::RegisterClassA(&windowClass);
    // A message-only window: it is never shown, but it can be posted to. Its messages arrive when
    // the thread pumps, so Texts may still be empty right after an exception was posted.
    Window = ::CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                               nullptr, windowClass.hInstance, nullptr);
    // Set before the foundation learns of the window, so that the window procedure finds its
    // recorder from the first posted exception on.
    Current = this;
    TException::NotifyPostHandle(reinterpret_cast<std::uintptr_t>(Window));
  }
  // The order matters. The foundation is told to stop posting first, then what is still queued is
  // dispatched while Current and the window exist, so that those exceptions are claimed and freed.
  // Then the window goes.
  ~TPostedRecorder() {
    TException::NotifyPostHandle(0);
    MSG msg;
    while (
        ::PeekMessageA(&msg, Window, kPostedExceptionMessage, kPostedExceptionMessage, PM_REMOVE)) {
      ::DispatchMessageA(&msg);
    }
    ::DestroyWindow(Window);
    Current = nullptr;
  }
  TPostedRecorder(TPostedRecorder const&) = delete;
  TPostedRecorder& operator=(TPostedRecorder const&) = delete;

  // One pair for each claimed exception, in order of arrival. For a skipped template the second
  // text is its full file name.
  std::vector<std::pair<std::string, std::string>> Texts;

private:
  // Static because Windows calls it without an object; it reaches the recorder through Current.
  static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kPostedExceptionMessage && Current != nullptr) {
      // Claiming passes the exception's ownership here, and it is freed at the end of the block. A
      // claim that yields nothing is passed over.
      if (std::unique_ptr<TException> const e = ClaimPostedException(lParam)) {
        Current->Texts.emplace_back(e->GetText(), e->GetSecondText());
      }
      return 0;
    }
    return ::DefWindowProcA(window, msg, wParam, lParam);
  }
  static TPostedRecorder* Current;
  HWND Window = nullptr;
};

TPostedRecorder* TPostedRecorder::Current = nullptr;

bool EndsWith(std::string const& text, std::string const& end) {
  // The sizes are compared first because the subtraction is unsigned: for a text of 5 characters
  // and an end of 6 it would wrap to a huge position.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Copies the texts out in the order shown, so they can still be compared after the dialog has
// closed.
std::vector<std::string> Rows(TLabelTemplateDialog& dialog) {
  std::vector<std::string> rows;
  for (int row = 0; row < dialog.GetList()->GetRowCount(); ++row) {
    rows.push_back(dialog.GetList()->GetRowText(row).c_str());
  }
  return rows;
}

// Gives each test empty template folders. The real folder of each CD type is renamed with ".kept"
// and an empty one made in its place; TearDown puts the real ones back.
class TemplateDialog : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    for (int type : {1, 2, 3}) {
      TFileName const folder = TemplateFolder(type);
      std::string const path = TString<char>(folder.GetName().to_astr()).c_str();
      Moved.push_back(path);
      ::MoveFileA(path.c_str(), (path + ".kept").c_str());
      // A fresh build has no preset folders yet: each level is made in turn.
      for (char const* level : {"Presets", "Presets\\Label", "Presets\\Label\\Templates"}) {
        ::CreateDirectoryA(ProgramTest::ProgramRelative(level).c_str(), nullptr);
      }
      ::CreateDirectoryA(path.c_str(), nullptr);
    }
    // These defaults are shared by the whole process, so they are reset before and after each
    // test; otherwise one test's options would reach the next.
    DefaultLabelOptions() = TLabelOptions();
  }
  void TearDown() override {
    for (std::string const& path : Moved) {
      // The test's folder has to go first: MoveFile does not move a folder onto a name that is
      // already taken.
      ProgramTest::RemoveFolderTree(path);
      ::MoveFileA((path + ".kept").c_str(), path.c_str());
    }
    DefaultLabelOptions() = TLabelOptions();
    TLanguageFilesTest::TearDown();
  }
  // A template with that many circles on its front.
  void Template(int type, char const* title, int circles, bool showCodes = false) {
    // A new label already has one object on its front, the frame, so the saved front counts one
    // more than the circles asked for.
    TLabelDocument* const doc = CreateLabelDocument(TUserVariableSet());
    for (int i = 0; i < circles; ++i) {
      // The vertical axis runs downwards into negative numbers. Circle 2, for example, spans 200
      // to 700 across and -100 to -600 down.
      doc->Front.Append(new TLabelCircle(TRect(100 * i, -100, 100 * i + 500, -600)));
    }
    doc->Options.ShowCodes = showCodes;
    // Differs from the default on purpose: if a preview handed its options on, the default options
    // would show the grid afterwards.
    doc->Options.GridShown = true;
    TFileName file = TemplateFolder(type);
    file.Append((TString<char>(title) + ".lab").to_wstr().c_str());
    ASSERT_TRUE(doc->SaveLabel(file));
    // Must come before Delete, so that this helper document does not leave its own options behind
    // as the new defaults.
    doc->PassesOptionsOn = false;
    doc->Delete();
  }
  std::vector<std::string> Moved;
};

TEST_F(TemplateDialog, ListsInOrderRemembersRowsAndPreviewsTheSelection) {
  // Saved out of order, so that the sorted list cannot come from the order in which the files were
  // made.
  Template(1, "b", 1);
  Template(1, "a", 2);
  Template(1, "c", 3);
  Template(3, "data", 0);
  std::vector<std::string> audio;
  int firstSelected = -1;
  int firstPreviewObjects = -1;
  int backToThird = -1;
  std::vector<std::string> data;
  // Has to be set up before the dialog runs, since that call returns only when the dialog is
  // closed. The callback just collects values; they are checked afterwards.
  AnswerWhenShown(IsTemplates, [&](HWND window) {
    TLabelTemplateDialog& dialog = *DialogOf(window);
    audio = Rows(dialog);
    firstSelected = dialog.GetList()->GetSelectedRow();
    if (dialog.GetPreviewDocument() != nullptr) {
      firstPreviewObjects = dialog.GetPreviewDocument()->Front.GetCount();
    }
    // Leaves the audio list on its third row. The commands that follow are sent, not posted, so
    // each switch is complete before the next line reads the list; the cancel is posted, so the
    // dialog closes after the callback has returned.
    dialog.GetList()->SelectRow(2);
    ::SendMessageA(window, WM_COMMAND, kTemplateData, 0);
    data = Rows(dialog);
    ::SendMessageA(window, WM_COMMAND, kTemplateAudio, 0);
    backToThird = dialog.GetList()->GetSelectedRow();
    ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  });
  RunLabelTemplateDialog(1, TUserVariableSet(), false);
  ASSERT_TRUE(Answered());
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), audio);
  EXPECT_EQ(0, firstSelected);
  EXPECT_EQ(3, firstPreviewObjects) << "a: the frame and two circles";
  EXPECT_EQ(std::vector<std::string>{"data"}, data);
  // The row chosen before the switch to the data templates, not the first row again.
  EXPECT_EQ(2, backToThird);
  // The previews handed no options on.
  EXPECT_FALSE(DefaultLabelOptions().GridShown);
}

TEST_F(TemplateDialog, ARememberedRowBeyondAShorterListSelectsNothing) {
  Template(1, "a", 0);
  Template(1, "b", 0);
  Template(1, "c", 0);
  // Both start with the answers the test rejects, so a callback that did not get as far as setting
  // them cannot pass.
  int selected = 0;
  bool previewDocument = true;
  AnswerWhenShown(IsTemplates, [&](HWND window) {
    TLabelTemplateDialog& dialog = *DialogOf(window);
    dialog.GetList()->SelectRow(2);
    ::SendMessageA(window, WM_COMMAND, kTemplateData, 0);
    // The audio list is shorter when it comes back.
    for (char const* name : {"b.lab", "c.lab"}) {
      // Deleted behind the dialog's back while it shows the data templates. One row is left when
      // the audio list returns, so the remembered row 2 no longer exists.
      TFileName file = TemplateFolder(1);
      file.Append(TString<char>(name).to_wstr().c_str());
      ::DeleteFileA(TString<char>(file.GetName().to_astr()).c_str());
    }
    ::SendMessageA(window, WM_COMMAND, kTemplateAudio, 0);
    selected = dialog.GetList()->GetSelectedRow();
    previewDocument = dialog.GetPreviewDocument() != nullptr;
    ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  });
  RunLabelTemplateDialog(1, TUserVariableSet(), false);
  ASSERT_TRUE(Answered());
  // Nothing is selected, rather than the nearest row that is left, and with no selection there is
  // no preview.
  EXPECT_EQ(-1, selected);
  EXPECT_FALSE(previewDocument);
}

TEST_F(TemplateDialog, DamagedTemplatesAreLeftOutAndNamedOnce) {
  Template(1, "a", 1);
  Template(1, "c", 2);
  Template(3, "data", 0);
  TFileName folder = TemplateFolder(1);
  std::string const base = TString<char>(folder.GetName().to_astr()).c_str();
  // A label whose CRC no longer fits, a file of another kind, an empty one.
  std::string damaged = ProgramTest::ReadWholeFile(base + "\\c.lab");
  // An exclusive or with a value other than 0 always changes the byte, so the content no longer
  // fits the CRC stored with it.
  damaged[damaged.size() - 1] ^= 0x5A;
  ASSERT_TRUE(ProgramTest::WriteWholeFile(base + "\\b.lab", damaged));
  ASSERT_TRUE(ProgramTest::WriteWholeFile(base + "\\d.lab", "not a label at all"));
  ASSERT_TRUE(ProgramTest::WriteWholeFile(base + "\\e.lab", ""));
  std::vector<std::string> rows;
  std::vector<std::string> skipped;
  // Compared with null after the dialog has closed and not followed: the document belonged to the
  // dialog's preview.
  TLabelDocument* preview = nullptr;
  // Lives from before the dialog opens, so it is already listening when the first list is read.
  TPostedRecorder posted;
  AnswerWhenShown(IsTemplates, [&](HWND window) {
    TLabelTemplateDialog& dialog = *DialogOf(window);
    rows = Rows(dialog);
    preview = dialog.GetPreviewDocument();
    // Coming back to the folder says nothing again.
    ::SendMessageA(window, WM_COMMAND, kTemplateData, 0);
    ::SendMessageA(window, WM_COMMAND, kTemplateAudio, 0);
    // Taken after the folder was listed a second time, so a file noted twice would make more than
    // three.
    skipped = dialog.GetSkipped();
    ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  });
  RunLabelTemplateDialog(1, TUserVariableSet(), false);
  ASSERT_TRUE(Answered());
  // The exceptions were posted, so they may still be queued; this lets the recorder receive them
  // before its texts are read.
  UvelleTest::Pump();
  EXPECT_EQ((std::vector<std::string>{"a", "c"}), rows);
  EXPECT_NE(nullptr, preview) << "the first sound template is previewed";
  // Named by their full names, whatever order the folder lists them in.
  std::sort(skipped.begin(), skipped.end());
  ASSERT_EQ(3u, skipped.size());
  EXPECT_TRUE(EndsWith(skipped[0], "\\b.lab")) << skipped[0];
  EXPECT_TRUE(EndsWith(skipped[1], "\\d.lab")) << skipped[1];
  EXPECT_TRUE(EndsWith(skipped[2], "\\e.lab")) << skipped[2];
  std::vector<std::string> named;
  for (auto const& texts : posted.Texts) {
    EXPECT_FALSE(texts.first.empty()) << "the failure is said as well";
    named.push_back(texts.second);
  }
  std::sort(named.begin(), named.end());
  // Both lists are sorted and compared as a whole, so a template named twice fails just like one
  // not named.
  EXPECT_EQ(skipped, named) << "each skipped template is named once";
}

// The templates the program ships (written beside the program at build
// time): each CD type has at least one; each opens, prints its crop marks,
// shows values, carries no variables of its own, fills its texts from the
// CD's variables in the fonts every system has, and keeps the disc's texts
// off the hole and on the disc.
class ShippedTemplates : public ProgramTest::TLanguageFilesTest {};

// Runs on the plain language fixture, because TemplateDialog moves the shipped folders out of the
// way and would leave nothing to find.
TEST_F(ShippedTemplates, AreDesignsFilledFromTheVariables) {
  for (int type : {1, 2, 3}) {
    TFlexList<TFileName> files;
    FindFiles(files, TemplateFolder(type), false,
              reinterpret_cast<unsigned short const*>(u"*.lab"));
    EXPECT_GE(files.GetCount(), 1) << "CD type " << type;
    for (TFileName const* file : files) {
      std::string const name = TString<char>(file->GetName().to_astr()).c_str();
      TLabelDocument* const doc = OpenLabelDocument(*file, nullptr, false);
      ASSERT_NE(nullptr, doc) << name;
      doc->PassesOptionsOn = false;
      EXPECT_TRUE(doc->Options.PrintCropMarks) << name;
      EXPECT_FALSE(doc->Options.ShowCodes) << name;
      // Only the program's built-in variables: those have fixed ids from 2.
      for (int i = 0; i < doc->Variables.GetCount(); ++i) {
        EXPECT_GT(doc->Variables[i].FixedId, 1)
            << name << ": a variable of its own, " << doc->Variables[i].Code.to_astr().c_str();
      }
      // The texts found on each unit, joined together: 0 is the front, 1 the back with its spines,
      // 2 the disc. The checks at the end look for variables here wherever on the unit they stand.
      std::string sources[3];
      for (int kind : {0, 1, 2}) {
        for (TLabelObject* object : doc->GetUnit(kind)) {
          // Text boxes and track lists keep their style in different members. Collecting pointers
          // lets one loop check both.
          std::vector<TLabelTextStyle const*> styles;
          if (auto* const box = dynamic_cast<TLabelBoxText*>(object)) {
            styles.push_back(&box->Style);
          } else if (auto* const list = dynamic_cast<TLabelList*>(object)) {
            styles.push_back(&list->LineStyle);
            // A marker of the test's own, so that a track list can be looked for like a variable.
            sources[kind] += "<tracks>";
          }
          for (TLabelTextStyle const* style : styles) {
            sources[kind] += style->SourceText.c_str();
            std::string const face = style->Font.lfFaceName;
            EXPECT_TRUE(face == "Arial" || face == "Times New Roman" || face == "Courier New")
                << name << ": " << face;
          }
          if (kind == 2 && dynamic_cast<TLabelBoxText*>(object) != nullptr) {
            // The disc's centre is (5850, -5850); its hole area 38 mm across.
            TRect const r = object->Rect;
            // Clamps the disc's centre into the rectangle, which gives the rectangle's nearest
            // point. For left 3000, right 8700, top -2500 and bottom -3500 that is (5850, -3500),
            // at a distance of 2350.
            long const nearX = std::max(r.left, std::min(5850L, static_cast<long>(r.right)));
            long const nearY = std::max(r.bottom, std::min(-5850L, static_cast<long>(r.top)));
            double const closest = std::hypot(nearX - 5850.0, nearY + 5850.0);
            // The hole area's 38 mm make a radius of 1900 at 100 units to the millimetre, and 200
            // more keep texts 2 mm away from it. The 2350 of the example passes.
            EXPECT_GT(closest, 1900.0 + 200.0) << name << ": a text on the hole";
            // The point of a rectangle farthest from the centre is always a corner, so the four
            // corners are enough to keep it all within the disc's radius.
            for (long x : {r.left, r.right}) {
              for (long y : {r.top, r.bottom}) {
                EXPECT_LT(std::hypot(x - 5850.0, y + 5850.0), 5850.0) << name << ": off the disc";
              }
            }
          }
        }
      }
      EXPECT_NE(std::string::npos, sources[0].find("%CdTitle%")) << name;
      EXPECT_NE(std::string::npos, sources[1].find("%CdTitle%")) << name << ": the spines";
      EXPECT_NE(std::string::npos, sources[2].find("%CdTitle%")) << name;
      // Types 1 and 2 need the performer, the tracks and the total time; type 3, the data CD,
      // needs its root files instead.
      if (type != 3) {
        EXPECT_NE(std::string::npos, sources[0].find("%Performer%")) << name;
        EXPECT_NE(std::string::npos, sources[1].find("<tracks>")) << name;
        EXPECT_NE(std::string::npos, sources[1].find("%CdTime%")) << name;
      } else {
        EXPECT_NE(std::string::npos, sources[1].find("%RootFiles%")) << name;
      }
      doc->Delete();
    }
  }
}

// The document manager the test runs under: the dialog's documents are found again by walking
// through it.
class TTemplatesApp : public TDocManager {
public:
  TTemplatesApp() : TDocManager("templates", nullptr, false, 0, 0, 0, false, false) {}
};

TEST_F(TemplateDialog, OkOpensAnUntitledCopyAndTheEmptyButtonAnEmptyLabel) {
  // Saved with codes shown, so that the values shown in the opened copy below are the dialog's
  // doing and not the template's.
  Template(1, "only", 2, true);
  UvelleTest::OnAppThread<TTemplatesApp>([&](TTemplatesApp& app) {
    // Declared inside the callback, so it is gone when the callback ends. That is why the
    // localized resources are reset to null on the last line, while the module still exists.
    TModule localized((UvelleTest::ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true,
                      true);
    SetLocalizedRsc(&localized, false);
    // Walks the open documents afresh on each call, since the test opens and deletes labels in
    // between.
    auto labels = [&] {
      std::vector<TLabelDocument*> found;
      for (TDocument* doc = app.FindFirstDoc(); doc; doc = app.FindNextDoc(doc)) {
        if (auto* const label = dynamic_cast<TLabelDocument*>(doc)) {
          found.push_back(label);
        }
      }
      return found;
    };
    // A double click acts as OK; from a description the copy shows values
    // and is marked changed.
    AnswerWhenShown(IsTemplates,
                    [](HWND window) { DialogOf(window)->GetList()->OnDoubleClickOnItem(0, 0); });
    RunLabelTemplateDialog(1, TUserVariableSet(), true);
    ASSERT_TRUE(Answered());
    UvelleTest::Pump();
    std::vector<TLabelDocument*> opened = labels();
    ASSERT_EQ(1u, opened.size());
    EXPECT_TRUE(opened[0]->GetFileName(0).GetName().IsEmpty());
    // The frame and the two circles: the copy has the template's content but not its file name.
    EXPECT_EQ(3, opened[0]->Front.GetCount());
    EXPECT_FALSE(opened[0]->Options.ShowCodes);
    EXPECT_TRUE(opened[0]->IsChanged());
    // Deleted before the second round, which expects exactly one open label and would otherwise
    // find two.
    opened[0]->Delete();

    AnswerWhenShown(IsTemplates, [](HWND window) {
      ::PostMessageA(window, WM_COMMAND, kTemplateEmptyLabel, 0);
    });
    RunLabelTemplateDialog(1, TUserVariableSet(), false);
    ASSERT_TRUE(Answered());
    UvelleTest::Pump();
    opened = labels();
    ASSERT_EQ(1u, opened.size());
    // The frame alone, and unchanged: an empty label has nothing to save yet.
    EXPECT_EQ(1, opened[0]->Front.GetCount());
    EXPECT_FALSE(opened[0]->IsChanged());
    opened[0]->Delete();
    UvelleTest::Pump();
    SetLocalizedRsc(nullptr, false);
  });
  UvelleTest::RestoreApp();
}

} // namespace
