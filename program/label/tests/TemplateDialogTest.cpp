// The label templates dialog: the templates of each CD type listed in order,
// the remembered row, the preview, and what OK and the empty-label button
// open.
#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "kits/arbolis/SftTree.h"
#include "program/label/TLabel.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TLabelShapes.h"
#include "program/label/TLabelTemplateDialog.h"
#include "program/label/TLabelUnit.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using ProgramTest::Answered;
using ProgramTest::AnswerWhenShown;

TLabelTemplateDialog* DialogOf(HWND window) {
  return dynamic_cast<TLabelTemplateDialog*>(GetWindowPtr(window));
}

bool IsTemplates(HWND window) {
  return DialogOf(window) != nullptr;
}

std::vector<std::string> Rows(TLabelTemplateDialog& dialog) {
  std::vector<std::string> rows;
  for (int row = 0; row < dialog.GetList()->GetRowCount(); ++row) {
    rows.push_back(dialog.GetList()->GetRowText(row).c_str());
  }
  return rows;
}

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
    DefaultLabelOptions() = TLabelOptions();
  }
  void TearDown() override {
    for (std::string const& path : Moved) {
      ProgramTest::RemoveFolderTree(path);
      ::MoveFileA((path + ".kept").c_str(), path.c_str());
    }
    DefaultLabelOptions() = TLabelOptions();
    TLanguageFilesTest::TearDown();
  }
  // A template with that many circles on its front.
  void Template(int type, char const* title, int circles, bool showCodes = false) {
    TLabelDocument* const doc = CreateLabelDocument(TUserVariableSet());
    for (int i = 0; i < circles; ++i) {
      doc->Front.Append(new TLabelCircle(TRect(100 * i, -100, 100 * i + 500, -600)));
    }
    doc->Options.ShowCodes = showCodes;
    doc->Options.GridShown = true;
    TFileName file = TemplateFolder(type);
    file.Append((TString<char>(title) + ".lab").to_wstr().c_str());
    ASSERT_TRUE(doc->SaveLabel(file));
    doc->PassesOptionsOn = false;
    doc->Delete();
  }
  std::vector<std::string> Moved;
};

TEST_F(TemplateDialog, ListsInOrderRemembersRowsAndPreviewsTheSelection) {
  Template(1, "b", 1);
  Template(1, "a", 2);
  Template(1, "c", 3);
  Template(3, "data", 0);
  std::vector<std::string> audio;
  int firstSelected = -1;
  int firstPreviewObjects = -1;
  int backToThird = -1;
  std::vector<std::string> data;
  AnswerWhenShown(IsTemplates, [&](HWND window) {
    TLabelTemplateDialog& dialog = *DialogOf(window);
    audio = Rows(dialog);
    firstSelected = dialog.GetList()->GetSelectedRow();
    if (dialog.GetPreviewDocument() != nullptr) {
      firstPreviewObjects = dialog.GetPreviewDocument()->Front.GetCount();
    }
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
  EXPECT_EQ(2, backToThird);
  // The previews handed no options on.
  EXPECT_FALSE(DefaultLabelOptions().GridShown);
}

TEST_F(TemplateDialog, ARememberedRowBeyondAShorterListSelectsNothing) {
  Template(1, "a", 0);
  Template(1, "b", 0);
  Template(1, "c", 0);
  int selected = 0;
  bool previewDocument = true;
  AnswerWhenShown(IsTemplates, [&](HWND window) {
    TLabelTemplateDialog& dialog = *DialogOf(window);
    dialog.GetList()->SelectRow(2);
    ::SendMessageA(window, WM_COMMAND, kTemplateData, 0);
    // The audio list is shorter when it comes back.
    for (char const* name : {"b.lab", "c.lab"}) {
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
  EXPECT_EQ(-1, selected);
  EXPECT_FALSE(previewDocument);
}

class TTemplatesApp : public TDocManager {
public:
  TTemplatesApp() : TDocManager("templates", nullptr, false, 0, 0, 0, false, false) {}
};

TEST_F(TemplateDialog, OkOpensAnUntitledCopyAndTheEmptyButtonAnEmptyLabel) {
  Template(1, "only", 2, true);
  UvelleTest::OnAppThread<TTemplatesApp>([&](TTemplatesApp& app) {
    TModule localized((UvelleTest::ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true,
                      true);
    SetLocalizedRsc(&localized, false);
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
    EXPECT_EQ(3, opened[0]->Front.GetCount());
    EXPECT_FALSE(opened[0]->Options.ShowCodes);
    EXPECT_TRUE(opened[0]->IsChanged());
    opened[0]->Delete();

    AnswerWhenShown(IsTemplates, [](HWND window) {
      ::PostMessageA(window, WM_COMMAND, kTemplateEmptyLabel, 0);
    });
    RunLabelTemplateDialog(1, TUserVariableSet(), false);
    ASSERT_TRUE(Answered());
    UvelleTest::Pump();
    opened = labels();
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(1, opened[0]->Front.GetCount());
    EXPECT_FALSE(opened[0]->IsChanged());
    opened[0]->Delete();
    UvelleTest::Pump();
    SetLocalizedRsc(nullptr, false);
  });
  UvelleTest::RestoreApp();
}

} // namespace
