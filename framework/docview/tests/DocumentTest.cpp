// Templates, documents, views, saving and the document list, on an
// application thread of their own; the windows are real MDI children where
// closing needs them.
#include "framework/docview/tests/DocViewTestSupport.h"

#include "foundation/core/TListOfPointers.h"
#include "foundation/files/TFile.h"
#include "foundation/system/TFileSelector.h"
#include "framework/dialogs/MessageMarkup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DocViewTest;

TFileName Name(std::string const& path) {
  return TFileName(path.c_str());
}

// With both flags true the title carries the extension and the changed mark, as in "b.txt *"; with
// both false the same document answers "b".
std::string Title(TDocument const& doc) {
  return doc.GetTitle(true, true).c_str();
}

TEST(DocTemplateTest, FiltersComeFromTheTextThenTheBuilderThenAllFiles) {
  // Static, because the template is given the address of the pointer, not a copy of the text.
  static char const* empty = "";
  static char const* text = "Labels|*.lab";
  TTextTemplate kind("FilterKind", "lab", 0);
  kind.OpenFilterText = &text;
  EXPECT_GE(
      kind.GetFileOpenFilter(0, nullptr).FindExtension(TString<char>("lab").to_wstr(), nullptr), 0);
  // An empty text counts as no text, so the builder is asked next. With the builder removed as
  // well, a single "*.*" filter remains.
  kind.OpenFilterText = &empty;
  kind.OpenFilterBuilder = [](int, void*) {
    return TFileNameFilterSet("Built|*.blt", nullptr, nullptr);
  };
  EXPECT_GE(
      kind.GetFileOpenFilter(0, nullptr).FindExtension(TString<char>("blt").to_wstr(), nullptr), 0);
  kind.OpenFilterBuilder = nullptr;
  TFileNameFilterSet const all = kind.GetFileOpenFilter(0, nullptr);
  ASSERT_EQ(all.GetNumBusySlots(), 1);
  EXPECT_GE(all[0].FindPattern(TString<char>("*.*").to_wstr()), 0);
}

TEST(DocTemplateTest, ACopyKeepsFlagsAndFiltersButNotPathsNorTheList) {
  // The flags reach beyond the low 16 bits, so a copy that narrowed them would fail the comparison
  // below.
  TTextTemplate kind("CopiedKind", "tst", 0x7FFF | 0x10000);
  kind.OpenPath = TFileName("C:\\open");
  kind.SavePath = TFileName("C:\\save");
  kind.LastUsedOpenFilter = "opened";
  kind.LastUsedSaveFilter = "saved";
  TDocTemplate const copy(kind);
  EXPECT_EQ(copy.Flags, 0x7FFFu | 0x10000u);
  EXPECT_STREQ(copy.LastUsedOpenFilter.c_str(), "opened");
  EXPECT_STREQ(copy.LastUsedSaveFilter.c_str(), "saved");
  EXPECT_TRUE(copy.OpenPath.IsEmpty());
  EXPECT_TRUE(copy.SavePath.IsEmpty());
  // The copy refers back to its original for preferences and stays out of the template list, which
  // is why a search by name still answers the original.
  EXPECT_EQ(copy.GetPreferenceTemplate(), &kind);
  EXPECT_EQ(TDocManager::FindTemplate("CopiedKind"), &kind);
  EXPECT_FALSE(TDocManager::GetTemplateList()->HasElement(&copy));
}

TEST(DocTemplateTest, AnIgnoredTemplateIsNeitherFoundNorChosenForADroppedFile) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTempFolder folder;
    TTextTemplate kind("IgnoredKind", "ign", TDocTemplateData::LivesByViews);
    std::string const file = folder.Write("a.ign", "x");
    // With a probe pointer OpenProperDocument only tells whether some template would take the
    // file. Opened is still 0 at the end, although the first probe answered true, so probing opens
    // nothing.
    bool probe = false;
    app.OpenProperDocument(Name(file), &probe, nullptr);
    EXPECT_TRUE(probe);
    kind.IgnoreThis();
    EXPECT_EQ(TDocManager::FindTemplate("IgnoredKind"), nullptr);
    app.OpenProperDocument(Name(file), &probe, nullptr);
    EXPECT_FALSE(probe);
    // A null probe asks for a real opening, which answers null once no template takes the file.
    EXPECT_EQ(app.OpenProperDocument(Name(file), nullptr, nullptr), nullptr);
    EXPECT_EQ(kind.Opened, 0);
  });
}

TEST(DocumentTest, UntitledDocumentsTakeTheLowestFreeNumber) {
  TEnglishTexts const texts;
  OnDocAppThread<TDocApp>([](TDocApp&) {
    TTextTemplate kind("UntitledKind", "unt", 0);
    auto* const one = new TTextDocument(kind, nullptr);
    auto* const two = new TTextDocument(kind, nullptr);
    auto* const three = new TTextDocument(kind, nullptr);
    EXPECT_EQ(one->GetUntitledIndex(), 1);
    EXPECT_EQ(two->GetUntitledIndex(), 2);
    EXPECT_EQ(three->GetUntitledIndex(), 3);
    EXPECT_EQ(Title(*two), "Untitled2");
    // Numbers 1 and 3 stay in use, so the next untitled document gets 2 and not 4. The everlasting
    // id is separate from this number and differs between living documents.
    two->Delete();
    auto* const again = new TTextDocument(kind, nullptr);
    EXPECT_EQ(again->GetUntitledIndex(), 2);
    EXPECT_NE(again->GetEverlastingId(), one->GetEverlastingId());
    for (TTextDocument* doc : {one, three, again}) {
      doc->Delete();
    }
  });
}

TEST(DocumentTest, DocumentsOfEveryKindLiveInTheDocumentHeap) {
  TEnglishTexts const texts;
  OnDocAppThread<TDocApp>([](TDocApp&) {
    TTextTemplate kind("HeapKind", "hea", 0);
    auto* const doc = new TTextDocument(kind, nullptr);
    // ForEach takes a plain function and a void pointer, so the lambda can capture nothing and
    // carries its state in this struct. The dynamic_cast to void gives the start of the complete
    // object, the address to compare with a heap block, whichever base the pointer came through.
    struct TSearch {
      void const* wanted;
      bool found;
    } search{dynamic_cast<void const*>(doc), false};
    TDocument::s_documentHeap.ForEach(
        [](void* block, void* data) {
          auto& s = *static_cast<TSearch*>(data);
          // Once set, found stays set, because the walk goes on over the remaining blocks.
          s.found = s.found || block == s.wanted;
        },
        &search);
    EXPECT_TRUE(search.found);
    doc->Delete();
  });
}

TEST(DocumentTest, TitlesMarkTheChangedStateAndNumberTheViews) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTextTemplate kind("TitleKind", "txt", 0);
    TFileName const file("C:\\a\\b.txt");
    auto* const doc = new TTextDocument(kind, &file);
    doc->SetChanged(true);
    EXPECT_EQ(Title(*doc), "b.txt *");
    EXPECT_STREQ(doc->GetTitle(false, false).c_str(), "b");
    // The view index counts from 0 and the caption from 1, so index 1 reads ": 2". The decorated
    // name below leaves the changed mark out, although the document is still changed.
    EXPECT_STREQ(doc->GetTitleInst(1).c_str(), "b.txt * : 2");
    EXPECT_STREQ(doc->GetDecoratedName(TDocument::WithExtension | TDocument::WithFolder).c_str(),
                 "b.txt (C:\\a\\)");
    // The path is compared without regard to case.
    EXPECT_TRUE(doc->IsAttachedTo(TFileName("c:\\A\\B.TXT")));
    // The instance text is for a derived kind's titles: the base title and
    // the view numbering leave it out, and a null text clears it.
    EXPECT_TRUE(doc->GetInstanceText().IsEmpty());
    doc->SetInstanceText("2");
    EXPECT_STREQ(doc->GetInstanceText().c_str(), "2");
    EXPECT_STREQ(doc->GetTitleInst(1).c_str(), "b.txt * : 2");
    doc->SetInstanceText(nullptr);
    EXPECT_TRUE(doc->GetInstanceText().IsEmpty());
    // A file-less kind takes the given name as its title.
    TTextTemplate fileLess("FileLessKind", "fl", TDocTemplateData::FileLess);
    TFileName const named("Clipboard");
    auto* const clip = new TTextDocument(fileLess, &named);
    EXPECT_EQ(Title(*clip), "Clipboard");
    EXPECT_EQ(clip->GetNumFileNames(), 0);
    clip->Delete();
    doc->Delete();
    EXPECT_EQ(app.GetDocList().GetCount(), 0);
  });
}

TEST(ViewTest, ClosingOneOfTwoViewsAsksNothingAndRenumbersTheOther) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TBoxScope boxes;
    // The shell has to exist before the document is opened, because TTextTemplate::CreateView puts
    // a view into an MDI child only when the desktop has a window, and this test reads the
    // captions of those children.
    app.MakeShell();
    TTempFolder folder;
    TTextTemplate kind("TwoViewKind", "tst", TDocTemplateData::LivesByViews);
    TOpenDocumentOptions options;
    options.UpdateRecent = false;
    TDocument* const doc = app.OpenDocument(kind, Name(folder.Write("two.tst", "abc")), options);
    ASSERT_NE(doc, nullptr);
    kind.CreateView(*doc, nullptr);
    UvelleTest::Pump();
    doc->SetChanged(true);
    doc->UpdateViewTitles();
    ASSERT_EQ(doc->GetNumView(), 2);
    TView* const second = doc->GetViews().GetLast();
    EXPECT_STREQ(TWindow::GetWindowText(second->GetFrameWindow()->GetHandle()).c_str(),
                 "two.tst * : 2");
    auto* const child = dynamic_cast<MDIChild*>(second->GetFrameWindow());
    ASSERT_NE(child, nullptr);
    // The document is changed, yet the child may close without a question, since the other view
    // keeps the document open. The empty box list below confirms that nothing was asked.
    EXPECT_TRUE(child->CanClose());
    TWindow::ShutDownWindow(child, 0);
    ASSERT_EQ(doc->GetNumView(), 1);
    // A view on its own has index -1, which takes the number out of its caption: "two.tst * : 2"
    // belongs to a pair, "two.tst *" to a single view.
    EXPECT_EQ(doc->GetFirstView()->GetIndex(), -1);
    EXPECT_STREQ(TWindow::GetWindowText(doc->GetFirstView()->GetFrameWindow()->GetHandle()).c_str(),
                 "two.tst *");
    EXPECT_TRUE(Boxes().Shown().empty());
    doc->SetChanged(false);
    doc->Delete();
  });
}

TEST(ViewTest, TheLastViewOfAReferencedDocumentKeepsItAndRemembersItsFile) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTempFolder folder;
    TTextTemplate kind("ReferencedKind", "tst",
                       TDocTemplateData::LivesByViews | TDocTemplateData::RecentList);
    std::string const file = folder.Write("ref.tst", "abc");
    TOpenDocumentOptions options;
    // Opening leaves the history alone, so the one entry found further down was added when the
    // last view went.
    options.UpdateRecent = false;
    TDocument* const doc = app.OpenDocument(kind, Name(file), options);
    ASSERT_NE(doc, nullptr);
    TTextDocument other(kind, nullptr);
    doc->AddReferent(other);
    // The template lets its documents live by their views, so losing the last view would condemn
    // this one; the referent is what holds it.
    delete doc->GetFirstView();
    EXPECT_FALSE(doc->IsCondemned());
    ASSERT_EQ(app.GetFileHistorian().GetRecentFiles().GetCount(), 1);
    EXPECT_STREQ(app.GetFileHistorian().GetRecentFiles().GetFirst()->FileText.c_str(),
                 file.c_str());
    // Without referents the last view condemns it.
    EXPECT_EQ(doc->RemoveReferent(other, TDocument::KeepWithoutReferents, false), 1);
    // The referent was removed in the mode that keeps the document, so it is still alive and needs
    // a new view before the last view can go a second time, now with nothing to hold it.
    kind.CreateView(*doc, nullptr);
    delete doc->GetFirstView();
    EXPECT_TRUE(doc->IsCondemned());
    // Condemning only marks the document, which can still be asked about it; DeleteCondemned
    // removes it. After that doc is just an address to look for in the list and must not be
    // dereferenced.
    app.DeleteCondemned();
    EXPECT_FALSE(app.GetDocList().HasElement(doc));
  });
}

TEST(DocumentTest, ReferentsCountAndCondemnByMode) {
  OnDocAppThread<TDocApp>([](TDocApp&) {
    TTextTemplate kind("ReferentKind", "ref", 0);
    TTextDocument user(kind, nullptr);
    auto* const used = new TTextDocument(kind, nullptr);
    // The answers seen in this test are 0 when the given document is no referent, 1 when a
    // reference was dropped and the document stays, and 2 when dropping it condemned the document.
    EXPECT_EQ(used->RemoveReferent(user, TDocument::CondemnWithoutReferents, false), 0);
    // The same user is added twice and each addition counts: taking one away leaves it a referent.
    used->AddReferent(user);
    used->AddReferent(user);
    EXPECT_TRUE(used->HasReferent(user));
    EXPECT_EQ(used->RemoveReferent(user, TDocument::CondemnWithoutReferents, true), 1);
    EXPECT_TRUE(used->HasReferent(user));
    // Mode 2 condemns only a document without views.
    kind.CreateView(*used, nullptr);
    EXPECT_EQ(used->RemoveReferent(user, TDocument::CondemnWithoutReferentsAndViews, false), 1);
    EXPECT_FALSE(used->IsCondemned());
    used->AddReferent(user);
    // The same removal as above, but now without views, so the document is condemned.
    used->DeleteViews();
    EXPECT_EQ(used->RemoveReferent(user, TDocument::CondemnWithoutReferentsAndViews, false), 2);
    EXPECT_TRUE(used->IsCondemned());
    used->Delete();
  });
}

TEST(DocumentTest, ShiftHeldClosesAChangedDocumentWithoutTheQuestion) {
  TEnglishTexts const texts;
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    // The single answer is Cancel, for the first attempt. Any further box would get the default
    // No, which would also let the document close, so it is the unchanged number of boxes that
    // proves no question was asked with Shift down.
    TBoxScope boxes({IDCANCEL});
    TTextTemplate kind("ShiftKind", "tst", 0);
    TTempFolder folder;
    std::string const file = folder.Write("shift.tst", "kept");
    auto* const doc = new TTextDocument(kind, nullptr);
    TFileName const name(file.c_str());
    doc->AddFileName(name);
    kind.CreateView(*doc, nullptr);
    doc->Text = "changed";
    doc->SetChanged(true);
    EXPECT_FALSE(doc->CanCloseDocument()) << "Cancel keeps it";
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown()[0], "Do you want to save the changes to shift.tst?");
    SetKeyState(VK_SHIFT, true);
    EXPECT_TRUE(doc->Close());
    // The key state belongs to this thread and stays until it is reset, so it is released straight
    // after the call it is meant for.
    SetKeyState(VK_SHIFT, false);
    EXPECT_EQ(Boxes().Shown().size(), 1u);
    // Closing with Shift discards the change: "changed" never reached the file.
    EXPECT_EQ(folder.Read("shift.tst"), "kept");
    EXPECT_EQ(app.GetDocList().GetCount(), 0);
  });
}

// Saving: backups follow the backup mode; a failed save never destroys the
// previous file.
struct TSaveCase {
  char const* Name;
  // The backup mode set for the thread during the case; with kAutomaticBackup the template's flags
  // and the save mode decide.
  int ThreadMode;
  unsigned Flags;
  TDocument::ESaveMode Mode;
  bool BackupExpected;
};

// BM_Always makes a backup even without the template's flag, and BM_None makes none. In the
// automatic mode a backup needs both BackupAlways and SaveUnderName: the same flag with Save gives
// none. SaveNoBackup wins over both the thread's mode and the flag.
TEST(DocumentSaveTest, BackupsFollowTheModeAndTheTemplate) {
  OnDocAppThread<TDocApp>([](TDocApp&) {
    for (TSaveCase const& c : {
             TSaveCase{"mode 3 never", TFile::BM_Always, 0, TDocument::SaveNoBackup, false},
             TSaveCase{"always", TFile::BM_Always, 0, TDocument::SaveUnderName, true},
             TSaveCase{"none", TFile::BM_None, 0, TDocument::SaveUnderName, false},
             TSaveCase{"automatic 0x40 mode 0", TDocManager::kAutomaticBackup,
                       TDocTemplateData::BackupAlways, TDocument::SaveUnderName, true},
             TSaveCase{"automatic 0x40 mode 1", TDocManager::kAutomaticBackup,
                       TDocTemplateData::BackupAlways, TDocument::Save, false},
             TSaveCase{"automatic plain", TDocManager::kAutomaticBackup, 0,
                       TDocument::SaveUnderName, false},
             TSaveCase{"automatic mode 3", TDocManager::kAutomaticBackup,
                       TDocTemplateData::BackupAlways, TDocument::SaveNoBackup, false},
         }) {
      TTempFolder folder;
      TTextTemplate kind("BackupKind", "tst", c.Flags);
      std::string const file = folder.Write("b.tst", "old");
      TFileName const name(file.c_str());
      TTextDocument doc(kind, &name);
      doc.Text = "new";
      doc.SetChanged(true);
      TDocManager::BackupModeOverrider const mode(c.ThreadMode);
      EXPECT_TRUE(doc.SaveDoc(TFileFormat(), name, c.Mode, 0, nullptr, false, false)) << c.Name;
      EXPECT_EQ(folder.Read("b.tst"), "new") << c.Name;
      // The backup name replaces the first letter of the extension by a tilde, so "b.tst" is kept
      // as "b.~st".
      EXPECT_EQ(folder.Exists("b.~st"), c.BackupExpected) << c.Name;
      if (c.BackupExpected) {
        EXPECT_EQ(folder.Read("b.~st"), "old") << c.Name;
      }
      // The count catches helper files under any other name: one file without a backup, two with
      // it.
      EXPECT_EQ(folder.Files().size(), c.BackupExpected ? 2u : 1u)
          << c.Name << ": nothing left aside";
      // Mode 3 writes a file and leaves the document as it was.
      EXPECT_EQ(doc.IsChanged(), c.Mode == TDocument::SaveNoBackup) << c.Name;
    }
  });
}

TEST(DocumentSaveTest, AFailedOrThrowingSaveLeavesThePreviousFileAndItsBackup) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    // Two modes and two kinds of failure give four runs. Each has a folder of its own, so nothing
    // left by one run can satisfy or spoil the checks of the next.
    for (int mode : {TFile::BM_None, TFile::BM_Always}) {
      for (auto failure : {TTextDocument::FailsHalfWritten, TTextDocument::ThrowsHalfWritten}) {
        TTempFolder folder;
        TTextTemplate kind("FailingKind", "tst", 0);
        std::string const file = folder.Write("f.tst", "the good old text");
        // A backup from an earlier save is already there. With BM_Always a successful save would
        // put the current file in its place, so a failed one must leave or restore it.
        folder.Write("f.~st", "the older backup");
        TFileName const name(file.c_str());
        TTextDocument doc(kind, &name);
        doc.Text = "a new text that does not reach the disk";
        doc.SetChanged(true);
        doc.Failure = failure;
        TDocManager::BackupModeOverrider const overrider(mode);
        // Starts as true, so that only an answer of false or an exception can bring it to the
        // expected value.
        bool saved = true;
        try {
          saved =
              doc.SaveDoc(TFileFormat(), name, TDocument::SaveUnderName, 0, nullptr, false, false);
        } catch (TException const&) {
          saved = false;
          // SaveDoc lets the exception of OnSave through after putting the files back; a save that
          // merely answers false must not end up here.
          EXPECT_EQ(failure, TTextDocument::ThrowsHalfWritten);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(folder.Read("f.tst"), "the good old text") << mode << failure;
        EXPECT_EQ(folder.Read("f.~st"), "the older backup") << mode << failure;
        EXPECT_EQ(folder.Files().size(), 2u) << mode << failure;
        EXPECT_TRUE(doc.IsChanged());
        ASSERT_EQ(doc.SavedNames.size(), 1u);
        // OnSave truncates the very file it is given, which is the final name and not a temporary
        // one. The old text read back above therefore had to be set aside by SaveDoc and returned
        // after the failure.
        EXPECT_EQ(doc.SavedNames[0], file) << "the program writes to the name it is given";
      }
    }
    // A new file that fails leaves nothing behind.
    TTempFolder folder;
    TTextTemplate kind("FailingNewKind", "tst", 0);
    TTextDocument doc(kind, nullptr);
    doc.Text = "half";
    doc.Failure = TTextDocument::FailsHalfWritten;
    EXPECT_FALSE(doc.SaveDoc(TFileFormat(), TFileName(folder.Path("n.tst").c_str()),
                             TDocument::Save, 0, nullptr, false, false));
    EXPECT_TRUE(folder.Files().empty());
    // A failed first save must not give the document its name, nor put the file into the history.
    EXPECT_TRUE(doc.IsUntitled());
    EXPECT_EQ(app.GetFileHistorian().GetRecentFiles().GetCount(), 0);
  });
}

// A backup file ("b.~st") has itself as its backup name: saving it with
// backups on must neither lose it on a failure nor leave a file aside.
TEST(DocumentSaveTest, SavingABackupFileKeepsItWhenTheSaveFailsAndLeavesNothingAside) {
  OnDocAppThread<TDocApp>([](TDocApp&) {
    // All three outcomes are run, because the one name serves as target and backup at once:
    // success has to leave the new text, both failures the old one, and in each case a single
    // file.
    for (auto failure : {TTextDocument::SavesWell, TTextDocument::FailsHalfWritten,
                         TTextDocument::ThrowsHalfWritten}) {
      TTempFolder folder;
      TTextTemplate kind("BackupOfBackupKind", "tst", 0);
      std::string const file = folder.Write("b.~st", "the good text");
      TFileName const name(file.c_str());
      TTextDocument doc(kind, &name);
      doc.Text = "the new text";
      doc.SetChanged(true);
      doc.Failure = failure;
      TDocManager::BackupModeOverrider const overrider(TFile::BM_Always);
      // Starts as false because a throw skips the assignment, and the checks below then expect the
      // old text.
      bool saved = false;
      try {
        saved = doc.SaveDoc(TFileFormat(), name, TDocument::Save, 0, nullptr, false, false);
      } catch (TException const&) {
        EXPECT_EQ(failure, TTextDocument::ThrowsHalfWritten);
      }
      EXPECT_EQ(saved, failure == TTextDocument::SavesWell);
      EXPECT_EQ(folder.Read("b.~st"), saved ? "the new text" : "the good text") << failure;
      EXPECT_EQ(folder.Files().size(), 1u) << failure << ": nothing left aside";
    }
  });
}

// The question before closing a changed document names it: a title with
// "((" must not become the question's buttons (every answer would save).
TEST(DocumentTest, TheSaveQuestionKeepsItsButtonsWhateverTheTitle) {
  TEnglishTexts const texts;
  OnDocAppThread<TDocApp>([](TDocApp&) {
    TTextTemplate kind("QuestionKind", "tst", 0);
    TFileName const name("C:\\music\\mix ((final)).tst");
    TTextDocument doc(kind, &name);
    // The question is joined with the button groups and parsed as one string, as markup. Yes, No
    // and Cancel make three labels; a title taken for markup would change that number or lose
    // "final" from the text.
    std::string const question = doc.GetSaveQueryMessage().c_str();
    TMessageMarkup const markup = ParseMessageMarkup(
        (question + TranslateMessageBoxType(MB_YESNOCANCEL).Groups.c_str()).c_str());
    EXPECT_EQ(markup.Labels.GetCount(), 3);
    EXPECT_NE(std::string(markup.Text.c_str()).find("(final))"), std::string::npos)
        << markup.Text.c_str();
  });
}

TEST(DocumentSaveTest, SavingUnderANewNameRenamesAndRemembersTheOldOne) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTempFolder folder;
    TTextTemplate kind("RenamedKind", "tst", TDocTemplateData::RecentList);
    std::string const first = folder.Write("first.tst", "one");
    TFileName const name(first.c_str());
    TTextDocument doc(kind, &name);
    doc.Text = "two";
    doc.SetChanged(true);
    // No backups here, so saving over the copy made first does not add a file beside it.
    TDocManager::BackupModeOverrider const overrider(TFile::BM_None);
    TFileName const second(folder.Path("second.tst").c_str());
    // A copy leaves the document as it is.
    EXPECT_TRUE(doc.SaveDoc(TFileFormat(), second, TDocument::SaveCopy, 0, nullptr, false, false));
    EXPECT_TRUE(doc.IsChanged());
    EXPECT_TRUE(doc.IsAttachedTo(name));
    // Unlike the copy, this save clears the changed state and moves the document to the new name.
    // The history then holds one entry, the name given up; the copy added none.
    EXPECT_TRUE(doc.SaveDoc(TFileFormat(), second, TDocument::Save, 0, nullptr, false, false));
    EXPECT_FALSE(doc.IsChanged());
    EXPECT_TRUE(doc.IsAttachedTo(second));
    EXPECT_FALSE(doc.IsAttachedTo(name));
    ASSERT_EQ(app.GetFileHistorian().GetRecentFiles().GetCount(), 1);
    EXPECT_STREQ(app.GetFileHistorian().GetRecentFiles().GetFirst()->FileText.c_str(),
                 first.c_str());
  });
}

TEST(DocumentListTest, FindDocumentAnswersAPartialMatchNotExactly) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTextTemplate kind("FindKind", "tst", 0);
    TFileName const a("C:\\x\\a.tst");
    TFileName const b("C:\\x\\b.tst");
    TFileName const c("C:\\x\\c.tst");
    // No document is attached to a.tst; the first one holds c.tst and the second b.tst.
    TTextDocument first(kind, &c);
    TTextDocument second(kind, &b);
    bool exact = true;
    // Several names are joined by tabs. The first has no document and the second has one, so that
    // document is answered, with exact set to false because the match does not cover the whole
    // list.
    TString<unsigned short> const names = TString<char>("C:\\x\\a.tst\tC:\\x\\b.tst").to_wstr();
    EXPECT_EQ(app.FindDocument(kind, names, &exact), &second);
    EXPECT_FALSE(exact);
    EXPECT_EQ(app.FindDocument(kind, TString<char>("c:\\X\\C.tst").to_wstr(), &exact), &first);
    EXPECT_TRUE(exact);
    EXPECT_EQ(app.FindDocument(kind, TString<unsigned short>(), &exact), nullptr);
    // A document of another template of the same name belongs to it.
    TTextTemplate twin("FindKind", "tst", 0);
    // The search goes by the template's name, not its address, so the twin finds a document that
    // was made with kind.
    EXPECT_EQ(app.FindFirst(twin), &first);
    EXPECT_EQ(app.FindDocument(first.GetEverlastingId()), &first);
    TDocumentID id(&second);
    EXPECT_TRUE(app.IsValidDocument(id, true));
    // Pointer and number must both fit. The right address with a number 1000 too high is refused,
    // which keeps an old id from matching a new document at a reused address.
    EXPECT_FALSE(app.IsValidDocument(TDocumentID(&second, id.GetId() + 1000), true));
    (void)a;
  });
}

TEST(DocumentListTest, TheListIsSortedByTitleIgnoringCase) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTextTemplate kind("SortKind", "tst", 0);
    TFileName const beta("C:\\beta.tst");
    TFileName const alpha("C:\\Alpha.tst");
    TFileName const gamma("C:\\gamma.tst");
    // Created in the order beta, Alpha, gamma, so a list in order of creation would fail the
    // checks.
    TTextDocument b(kind, &beta);
    TTextDocument a(kind, &alpha);
    TTextDocument g(kind, &gamma);
    TTextDocument hidden(kind, nullptr);
    // A document of limited life is left out, which is why three of the four are listed.
    hidden.SetHasLimitedLife(true);
    TListOfPointers<TDocument> list;
    app.BuildDocumentList(list, &kind, false, false, false, false);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], &a);
    EXPECT_EQ(list[1], &b);
    EXPECT_EQ(list[2], &g);
    TListOfPointers<TDocument> changed;
    b.SetChanged(true);
    // The fourth argument restricts the list to changed documents.
    app.BuildDocumentList(changed, &kind, false, true, false, false);
    ASSERT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(changed[0], &b);
  });
}

TEST(DocumentListTest, CloseAllKeepsAReferencedDocumentButClosesItsViews) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TBoxScope boxes;
    TTextTemplate kind("CloseAllKind", "tst", TDocTemplateData::LivesByViews);
    TTextTemplate users("UserKind", "usr", 0);
    auto* const referenced = new TTextDocument(kind, nullptr);
    auto* const plain = new TTextDocument(kind, nullptr);
    kind.CreateView(*referenced, nullptr);
    kind.CreateView(*plain, nullptr);
    // This document is a local, so CloseAll must not delete it. Its template lacks LivesByViews,
    // which keeps it in the list even though it has no view.
    TTextDocument user(users, nullptr);
    referenced->AddReferent(user);
    EXPECT_TRUE(app.CloseAll(nullptr));
    EXPECT_TRUE(app.GetDocList().HasElement(referenced));
    EXPECT_EQ(referenced->GetNumView(), 0);
    EXPECT_FALSE(app.GetDocList().HasElement(plain));
    EXPECT_TRUE(app.GetDocList().HasElement(&user)) << "it does not live by its views";
    // The reference is taken back before user leaves the scope, in the mode that does not condemn,
    // so that the Delete below is what ends the document.
    referenced->RemoveReferent(user, TDocument::KeepWithoutReferents, false);
    referenced->Delete();
  });
}

TEST(DocumentListTest, ARefusalStopsCanCloseAllAfterTheDocumentsBefore) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    // Two documents are let go with No and the third is refused. The fourth is never asked about,
    // hence three boxes for four changed documents.
    TBoxScope boxes({IDNO, IDNO, IDCANCEL});
    TTextTemplate kind("RefuseKind", "tst", 0);
    std::vector<TTextDocument*> docs;
    for (int i = 0; i < 4; ++i) {
      docs.push_back(new TTextDocument(kind, nullptr));
      kind.CreateView(*docs.back(), nullptr);
      docs.back()->SetChanged(true);
    }
    EXPECT_FALSE(app.CanCloseAll(nullptr));
    EXPECT_EQ(Boxes().Shown().size(), 3u);
    // CanCloseAll only asks, so all four documents still exist here, including the two answered
    // with No, and are deleted by hand.
    for (TTextDocument* doc : docs) {
      doc->SetChanged(false);
      doc->Delete();
    }
  });
}

TEST(DocumentListTest, CloseAllUnchangedTakesTheTemplateFromItsParameter) {
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TTextTemplate kind("UnchangedKind", "tst", TDocTemplateData::LivesByViews);
    TTextTemplate other("OtherUnchangedKind", "tst", TDocTemplateData::LivesByViews);
    auto* const unchanged = new TTextDocument(kind, nullptr);
    auto* const changed = new TTextDocument(kind, nullptr);
    changed->SetChanged(true);
    // Unchanged as well, but of another template; it has to survive when the documents of kind are
    // closed.
    auto* const foreign = new TTextDocument(other, nullptr);
    // A parameter that is no template of ours (another process can post the
    // message) closes nothing.
    TTextTemplate* const gone = new TTextTemplate("GoneKind", "tst", 0);
    // The address is turned into a number while the object still lives, and then names a template
    // that is gone. The parameter has to be looked up among the known templates before use, as
    // following it would read freed memory.
    WPARAM const stale = reinterpret_cast<WPARAM>(gone);
    delete gone;
    // Inside this loop foreign is the message parameter and hides the document of the same name.
    for (WPARAM foreign : {stale, static_cast<WPARAM>(0x12345678)}) {
      EXPECT_EQ(app.CloseAllUnchanged(foreign, 0), 0);
      EXPECT_TRUE(app.GetDocList().HasElement(unchanged));
    }
    // With a real template exactly one document closes: the changed one of the same kind and the
    // unchanged one of the other kind both stay.
    EXPECT_EQ(app.CloseAllUnchanged(reinterpret_cast<WPARAM>(&kind), 0), 1);
    EXPECT_FALSE(app.GetDocList().HasElement(unchanged));
    EXPECT_TRUE(app.GetDocList().HasElement(changed));
    EXPECT_TRUE(app.GetDocList().HasElement(foreign));
    changed->Delete();
    foreign->Delete();
  });
}

} // namespace
