// The recent and favourite files: reading and writing them in the
// preferences, trimming per template, and the File menu they build.
#include "framework/docview/tests/DocViewTestSupport.h"

#include "foundation/persistence/TConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace DocViewTest;

// Adds files to a TFileHistorian under a template's name and checks its lists, the File menu built
// from them and what Save leaves in the settings. Templates are found by name, so a local template
// must exist while its files are added, even where the test does not touch it again. The settings
// are declared before the historian, which goes on using them when it saves. Recent files come
// newest first, favourites sorted, and Texts turns either list into strings to compare. UpdateMenu
// works on real popup menus, where the exit item marks the place of the file block.
std::vector<std::string> Texts(TFlexList<THistoricalEntry> const& list) {
  std::vector<std::string> texts;
  for (THistoricalEntry const* entry : list) {
    texts.push_back(entry->FileText.c_str());
  }
  return texts;
}

// A File menu: Open, a separator, Exit.
HMENU MakeFileMenu() {
  HMENU const menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_STRING, 100, "Open");
  ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(menu, MF_STRING, kCmExitItem, "Exit");
  // The caller owns the menu and must destroy it.
  return menu;
}

std::string Label(HMENU menu, int position) {
  // Starts empty, so a position without text gives an empty string.
  char text[MAX_PATH] = "";
  ::GetMenuStringA(menu, static_cast<UINT>(position), text, MAX_PATH, MF_BYPOSITION);
  return text;
}

TEST(FileHistorianTest, TwelveRecentFilesShowTenNumberedItemsInLowerCase) {
  TTextTemplate kind("HistoryKind", "tst", 0);
  TConfig settings("Main", TConfig::M_None);
  TFileHistorian history(settings, false);
  for (int i = 1; i <= 12; ++i) {
    history.AddRecentFile(TString<char>(("C:\\Docs\\File" + std::to_string(i) + ".TST").c_str()),
                          "HistoryKind", false);
  }
  HMENU const menu = MakeFileMenu();
  history.UpdateMenu(false, menu, 0);
  // Open, a separator, ten files, a separator and Exit make 14. Twelve files are in the list, but
  // only ten are shown.
  ASSERT_EQ(::GetMenuItemCount(menu), 1 + 1 + 10 + 1 + 1);
  EXPECT_EQ(Label(menu, 2), "&1 c:\\docs\\file12.tst");
  EXPECT_EQ(Label(menu, 10), "&9 c:\\docs\\file4.tst");
  // The tenth item gets the digit 0. Counting back from File12, it is File3.
  EXPECT_EQ(Label(menu, 11), "&0 c:\\docs\\file3.tst");
  EXPECT_EQ(::GetMenuItemID(menu, 2), static_cast<UINT>(kCmFirstHistoryItem));
  EXPECT_EQ(::GetMenuItemID(menu, 13), static_cast<UINT>(kCmExitItem));
  // Only the label is in lower case; the entry keeps the spelling it was added with.
  EXPECT_STREQ(history.FindItemFromCommand(kCmFirstHistoryItem + 9)->FileText.c_str(),
               "C:\\Docs\\File3.TST");
  // The list does have an eleventh entry, but no menu item stands for it, so its command finds
  // nothing.
  EXPECT_EQ(history.FindItemFromCommand(kCmFirstHistoryItem + 10), nullptr);
  // A rebuild replaces the block instead of adding to it.
  history.UpdateMenu(false, menu, 0);
  EXPECT_EQ(::GetMenuItemCount(menu), 14);
  ::DestroyMenu(menu);
  // A menu without the exit item is left alone.
  HMENU const other = ::CreatePopupMenu();
  ::AppendMenuA(other, MF_STRING, 100, "Open");
  history.UpdateMenu(false, other, 0);
  EXPECT_EQ(::GetMenuItemCount(other), 1);
  ::DestroyMenu(other);
}

TEST(FileHistorianTest, ReopenedFilesMoveToTheTopAndLongPathsAreShortened) {
  TTextTemplate kind("TopKind", "tst", 0);
  TTextTemplate hidden("HiddenKind", "hid", TDocTemplateData::NotByExtension);
  TConfig settings("Main", TConfig::M_None);
  TFileHistorian history(settings, false);
  history.AddRecentFile("C:\\a.tst", "TopKind", false);
  history.AddRecentFile("C:\\b.tst", "TopKind", false);
  // The same path in another case is the same file. It moves to the top and brings its new
  // spelling along instead of making a third entry.
  history.AddRecentFile("c:\\A.TST", "TopKind", false);
  // This and the next two are not kept: a template not chosen by extension, a kind that no
  // template has, and an empty path.
  history.AddRecentFile("C:\\h.hid", "HiddenKind", false);
  history.AddRecentFile("C:\\u.tst", "UnknownKind", false);
  history.AddRecentFile("", "TopKind", false);
  EXPECT_EQ(Texts(history.GetRecentFiles()), (std::vector<std::string>{"c:\\A.TST", "C:\\b.tst"}));
  std::string const longPath = "C:\\A very long folder name\\Another long folder\\Document.tst";
  // A tab separates the files of one entry.
  THistoricalEntry const entry(TString<char>((longPath + "\tC:\\Second.tst").c_str()), "TopKind",
                               nullptr);
  // Position 11 lies beyond the ten numbered ones, so the label must have no "&".
  std::string const label = TFileHistorian::GetMenuLabel(entry, 11).c_str();
  // The first path is cut to at most 40 characters. The second file adds its bare name without a
  // folder, 13 characters with the bar, so the limit is 53.
  EXPECT_LE(label.size(), 40u + std::string(" | second.tst").size());
  EXPECT_NE(label.find(" | second.tst"), std::string::npos);
  EXPECT_EQ(label.find('&'), std::string::npos);
}

// A template that ends before the historian (a module that unloads) must not
// leave the entries' group labels pointing into it: saving trims per label.
TEST(FileHistorianTest, EntriesKeepTheirGroupTextWhenTheTemplateEndsFirst) {
  TConfig settings("Main", TConfig::M_None);
  TFileHistorian history(settings, true);
  {
    // Held by a pointer so that the template can end while the historian and its entry live on.
    auto kind = std::make_unique<TTextTemplate>("ShortLived", "tst", 0);
    history.AddRecentFile("C:\\short.tst", "ShortLived", false);
    ASSERT_EQ(history.GetRecentFiles().GetCount(), 1);
    // Compares addresses, not texts: while the template lives, the entry shares its name.
    ASSERT_EQ(history.GetRecentFiles().GetFirst()->GroupLabel, kind->GetDisplayName());
    kind.reset();
  }
  THistoricalEntry const& entry = *history.GetRecentFiles().GetFirst();
  EXPECT_NE(entry.GroupLabel, nullptr);
  EXPECT_STREQ(entry.GetGroupText().c_str(), "ShortLived");
  // A copy leads to its own text, not to the original's.
  auto const copy = std::make_unique<THistoricalEntry>(entry);
  // If the copy pointed to the original's text, it would be left with a dead pointer once the
  // original is gone.
  EXPECT_NE(copy->GroupLabel, entry.GroupLabel);
  EXPECT_STREQ(copy->GetGroupText().c_str(), "ShortLived");
  // Saving reads the group labels, so this runs over the entry whose template has ended.
  history.Save();
}

TEST(FileHistorianTest, TheTwentyFirstFileOfATemplateDropsItsOldestAtTheNextTrim) {
  TTextTemplate one("TrimOne", "one", 0);
  TTextTemplate two("TrimTwo", "two", 0);
  // TypeTexts takes the address of a pointer, so the pointer itself must last as long as the
  // template. A static one does.
  static char const* const oneName = "One";
  static char const* const twoName = "Two";
  one.TypeTexts[0] = &oneName;
  two.TypeTexts[0] = &twoName;
  TConfig settings("Main", TConfig::M_None);
  TFileHistorian history(settings, true);
  // Added first, this is the oldest file of all but the only one of its template. It must survive,
  // because the limit of 20 counts per template.
  history.AddRecentFile("C:\\two\\old.two", "TrimTwo", false);
  for (int i = 0; i < 21; ++i) {
    history.AddRecentFile(TString<char>(("C:\\one\\" + std::to_string(i) + ".one").c_str()),
                          "TrimOne", false);
  }
  EXPECT_EQ(history.GetRecentFiles().GetCount(), 22) << "trimmed only when asked";
  HMENU const menu = MakeFileMenu();
  history.UpdateMenu(true, menu, 0);
  std::vector<std::string> const texts = Texts(history.GetRecentFiles());
  // Of 22 entries only "0.one" goes, the oldest of the 21 files of its template.
  ASSERT_EQ(texts.size(), 21u);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "C:\\one\\0.one"), 0);
  EXPECT_EQ(texts.back(), "C:\\two\\old.two");
  // Grouped with submenus: Open, separator, one popup per kind (sorted), a
  // separator and Exit.
  ASSERT_EQ(::GetMenuItemCount(menu), 6);
  EXPECT_EQ(Label(menu, 2), "One");
  EXPECT_EQ(Label(menu, 3), "Two");
  HMENU const ones = ::GetSubMenu(menu, 2);
  ASSERT_NE(ones, nullptr);
  // The limit of ten in the flat menu does not hold for a submenu, which lists all 20.
  EXPECT_EQ(::GetMenuItemCount(ones), 20);
  EXPECT_EQ(Label(ones, 0), "&1 c:\\one\\20.one");
  // The numbering starts again at 1 in each submenu.
  EXPECT_EQ(Label(::GetSubMenu(menu, 3), 0), "&1 c:\\two\\old.two");
  // The next rebuild finds the template submenus as the block's start.
  history.UpdateMenu(true, menu, 0);
  EXPECT_EQ(::GetMenuItemCount(menu), 6);
  ::DestroyMenu(menu);
}

TEST(FileHistorianTest, DollarEntriesAreNotSavedAndTheOnesAfterThemComeBack) {
  TTempFolder folder;
  TTextTemplate kind("SavedKind", "tst", 0);
  std::string const a = folder.Write("a.tst", "a");
  std::string const b = folder.Write("b.tst", "b");
  // Only a path: no file is ever written there.
  std::string const gone = folder.Path("gone.tst");
  std::string const favourite = folder.Write("fav.tst", "f");
  TConfig settings("Main", TConfig::M_None);
  {
    TFileHistorian history(settings, false);
    history.AddRecentFile(b.c_str(), "SavedKind", false);
    history.AddRecentFile(gone.c_str(), "SavedKind", false);
    history.AddRecentFile("$clipboard", "SavedKind", false);
    history.AddRecentFile(a.c_str(), "SavedKind", false);
    history.AddFavouriteFile(favourite.c_str(), "SavedKind");
    history.AddFavouriteFile(gone.c_str(), "SavedKind");
    history.Save();
    // Saving also empties the list, so nothing more can be read from this historian.
    EXPECT_EQ(history.GetRecentFiles().GetCount(), 0);
  }
  // The settings keep a current position, so it is set from the root before reading and put back
  // for the next historian.
  settings.MoveToRoot();
  settings.MoveDown("FileHistory");
  EXPECT_STREQ(settings.GetValue("", "File", 0).c_str(), a.c_str());
  // Saving does not ask whether a file exists. The missing one is written and drops out only when
  // the list is read again.
  EXPECT_STREQ(settings.GetValue("", "File", 1).c_str(), gone.c_str());
  // Newest first, the list was a, $clipboard, gone, b. The $ entry uses up no number, so b is
  // stored at 2 and not at 3.
  EXPECT_STREQ(settings.GetValue("", "File", 2).c_str(), b.c_str()) << "no gap for the $ entry";
  EXPECT_STREQ(settings.GetValue("", "Id", 2).c_str(), "SavedKind");
  settings.MoveToRoot();
  TFileHistorian reread(settings, false);
  EXPECT_EQ(Texts(reread.GetRecentFiles()), (std::vector<std::string>{a, b}))
      << "a missing file is skipped, the scan goes on";
  EXPECT_EQ(Texts(reread.GetFavouriteFiles()), (std::vector<std::string>{favourite}));
}

TEST(FileHistorianTest, ValidatingDropsFavouritesWhoseFileWentButKeepsClosedOnes) {
  TTempFolder folder;
  TConfig settings("Main", TConfig::M_None);
  TFileHistorian history(settings, false);
  std::string const kept = folder.Write("kept.tst", "k");
  std::string const deleted = folder.Write("deleted.tst", "d");
  // No template named "Any" exists here: unlike recent files, favourites are taken without one.
  history.AddFavouriteFile(deleted.c_str(), "Any");
  history.AddFavouriteFile(kept.c_str(), "Any");
  // A folder is accepted when added. Its path is the beginning of the other two, so it sorts
  // first.
  history.AddFavouriteFile(folder.GetFolder().c_str(), "Any");
  EXPECT_EQ(Texts(history.GetFavouriteFiles()),
            (std::vector<std::string>{folder.GetFolder(), deleted, kept}))
      << "sorted";
  ::DeleteFileA(deleted.c_str());
  history.ValidateFavouriteFiles();
  // The folder goes as well as the deleted file, since it is not a file. The kept one stays
  // although no document has it open.
  EXPECT_EQ(Texts(history.GetFavouriteFiles()), (std::vector<std::string>{kept}));
  history.ClearFavouriteFiles();
  EXPECT_EQ(history.GetNumFavouriteFiles(), 0);
}

} // namespace
