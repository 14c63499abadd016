// The label file dialog's open modes reach the document manager: the label
// itself, an untitled copy, or an untitled copy with only the frames.
#include "foundation/core/TListOfPointers.h"
#include "foundation/system/TModule.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TLabelShapes.h"
#include "program/shell/LabelFileSelector.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

class TModesApp : public TDocManager {
public:
  TModesApp() : TDocManager("modes", nullptr, false, 0, 0, 0, false, false) {}
};

// A named callback: on i686 a lambda does not convert to the system's
// stdcall procedure type.
BOOL CALLBACK FindModeChild(HWND child, LPARAM data) {
  // GetDlgItem looks only at direct children, while the enumeration reaches descendants at every
  // depth. The window wanted is therefore the one that directly holds the copy button.
  if (::GetDlgItem(child, kOpenModeCopy) != nullptr) {
    *reinterpret_cast<HWND*>(data) = child;
    // Returning FALSE ends the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

// Returns null while no such child exists, which the test below uses as its sign that the dialog
// is not ready yet.
HWND FindModeButtons(HWND fileDialog) {
  HWND found = nullptr;
  ::EnumChildWindows(fileDialog, FindModeChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

class LabelOpenModes : public ProgramTest::TLanguageFilesTest {
protected:
  ProgramTest::TScratchFolder Folder{"labelmodes"};
};

TEST_F(LabelOpenModes, TheChosenModeOpensTheLabelACopyOrItsFrames) {
  std::string const file = Folder / "modes.lab";
  {
    TLabelDocument* const doc = CreateLabelDocument(TUserVariableSet());
    // The new front already holds one object, so the circle makes two; the emptied mode is
    // expected to drop the circle and leave one.
    doc->Front.Append(new TLabelCircle(TRect(100, -100, 900, -900)));
    ASSERT_TRUE(doc->SaveLabel(TFileName(file.c_str())));
    // The document goes before the file is opened, so the counts below come from what was saved.
    doc->Delete();
  }
  struct TCase {
    int Button;
    bool Untitled;
    int FrontObjects;
  } const cases[] = {
      {kOpenModeItself, false, 2},
      {kOpenModeCopy, true, 2},
      {kOpenModeEmptied, true, 1},
  };
  UvelleTest::OnAppThread<TModesApp>([&](TModesApp& app) {
    TModule localized((UvelleTest::ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true,
                      true);
    SetLocalizedRsc(&localized, false);
    for (TCase const& c : cases) {
      // The answer is set up before the dialog opens, because the open call does not return until
      // the dialog has closed. The handler posts IDOK rather than sending it, so it finishes
      // before the dialog acts on it.
      ProgramTest::AnswerWhenShown(
          [](HWND window) { return FindModeButtons(window) != nullptr; },
          [&](HWND dialog) {
            HWND const modes = FindModeButtons(dialog);
            // CheckDlgButton changes only the button it names, so the other two are cleared
            // explicitly.
            for (int id : {kOpenModeItself, kOpenModeCopy, kOpenModeEmptied}) {
              ::CheckDlgButton(modes, id, id == c.Button ? BST_CHECKED : 0);
            }
            // The name box: the combo of the explorer-style dialog, or its edit.
            for (int id : {0x47c, 0x480}) {
              ::SetDlgItemTextA(dialog, id, file.c_str());
            }
            ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
          });
      TListOfPointers<TDocument> opened(false);
      app.OpenFileOpenDialog(LabelTemplate(), nullptr, &opened, true, false, nullptr, false, true,
                             true, nullptr);
      ASSERT_TRUE(ProgramTest::Answered()) << c.Button;
      auto* const doc = dynamic_cast<TLabelDocument*>(opened.GetFirst());
      ASSERT_NE(nullptr, doc) << c.Button;
      // An empty file name marks the document as untitled.
      EXPECT_EQ(c.Untitled, doc->GetFileName(0).GetName().IsEmpty()) << c.Button;
      EXPECT_EQ(c.FrontObjects, doc->Front.GetCount()) << c.Button;
      doc->Delete();
      // Messages left by the deleted document are handled before the next case opens its dialog.
      UvelleTest::Pump();
    }
    // Unregistered while the module still exists, since localized is destroyed when this lambda
    // ends.
    SetLocalizedRsc(nullptr, false);
  });
  UvelleTest::RestoreApp();
}

} // namespace
