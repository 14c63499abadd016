// The program's menus as the language library holds them: every menu keeps
// its mnemonics apart, the File menus carry the document commands with the
// keys their captions name, and the label window's menu merges its File
// group into the main frame's.
#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIChild.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TMenu.h"
#include "framework/window/TMenuDescr.h"
#include "program/label/TLabelViewParts.h"
#include "program/shell/CommandIds.h"
#include "program/shell/app/WaveMDIClient.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The mnemonic of a caption: the letter after a single '&', or 0.
char Mnemonic(std::string const& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (caption[i + 1] == '&') {
        ++i;
        continue;
      }
      return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
    }
  }
  return 0;
}

std::string ItemText(HMENU menu, int position) {
  char text[256] = {};
  ::GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

// Every level of the menu: two items of one level sharing a mnemonic are
// reported with the path to them.
void CollectClashes(HMENU menu, std::string const& path, std::vector<std::string>& clashes) {
  std::map<char, std::string> seen;
  int const count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    std::string const text = ItemText(menu, i);
    if (char const key = Mnemonic(text)) {
      auto const [at, fresh] = seen.emplace(key, text);
      if (!fresh) {
        clashes.push_back(path + ": \"" + at->second + "\" and \"" + text + "\" on " + key);
      }
    }
    if (HMENU const sub = ::GetSubMenu(menu, i)) {
      CollectClashes(sub, path + " > " + text, clashes);
    }
  }
}

BOOL CALLBACK AddMenuId(HMODULE, LPCSTR, LPSTR name, LONG_PTR list) {
  if (IS_INTRESOURCE(name)) {
    reinterpret_cast<std::vector<WORD>*>(list)->push_back(
        static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
  }
  return TRUE;
}

std::set<int> CommandsOf(HMENU menu) {
  std::set<int> ids;
  int const count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    ids.insert(static_cast<int>(::GetMenuItemID(menu, i)));
  }
  return ids;
}

// The command a key of the common library's accelerator table gives, 0 for
// none.
int AcceleratorCommand(WORD table, WORD key, BYTE modifiers) {
  HACCEL const accelerators =
      ::LoadAcceleratorsA(GetCommonRsc()->GetHandle(), MAKEINTRESOURCEA(table));
  if (accelerators == nullptr) {
    return -1;
  }
  ACCEL entries[128] = {};
  int const count = ::CopyAcceleratorTableA(accelerators, entries, 128);
  int command = 0;
  for (int i = 0; i < count && command == 0; ++i) {
    BYTE const flags = entries[i].fVirt & (FCONTROL | FSHIFT | FALT);
    if ((entries[i].fVirt & FVIRTKEY) && entries[i].key == key && flags == modifiers) {
      command = entries[i].cmd;
    }
  }
  ::DestroyAcceleratorTable(accelerators);
  return command;
}

// Every id a menu sends or enables, its popups' own ids (an extended menu
// gives them) included.
void CollectIds(HMENU menu, std::set<int>& ids) {
  int const count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_SUBMENU;
    if (!::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) {
      continue;
    }
    // A popup of a plain menu has no id of its own: the system gives its
    // handle in the id's place.
    bool const ownId = info.hSubMenu == nullptr ||
                       info.wID != static_cast<UINT>(reinterpret_cast<UINT_PTR>(info.hSubMenu));
    if (info.wID != 0 && ownId) {
      ids.insert(static_cast<int>(info.wID));
    }
    if (info.hSubMenu != nullptr) {
      CollectIds(info.hSubMenu, ids);
    }
  }
}

// The commands of a table of the common library's accelerators.
void CollectAcceleratorIds(WORD table, std::set<int>& ids) {
  HACCEL const accelerators =
      ::LoadAcceleratorsA(GetCommonRsc()->GetHandle(), MAKEINTRESOURCEA(table));
  ASSERT_NE(nullptr, accelerators) << table;
  ACCEL entries[128] = {};
  int const count = ::CopyAcceleratorTableA(accelerators, entries, 128);
  for (int i = 0; i < count; ++i) {
    ids.insert(entries[i].cmd);
  }
  ::DestroyAcceleratorTable(accelerators);
}

class MenuResources : public ProgramTest::TLanguageFilesTest {
protected:
  HMODULE Language() { return GetLocalizedRsc()->GetHandle(); }
};

TEST_F(MenuResources, EveryMenuKeepsItsMnemonicsApart) {
  std::vector<WORD> ids;
  ::EnumResourceNamesA(Language(), RT_MENU, &AddMenuId, reinterpret_cast<LONG_PTR>(&ids));
  ASSERT_GE(ids.size(), 4u) << "the frame's, the label window's and the wave window's menus";
  std::vector<std::string> clashes;
  for (WORD const id : ids) {
    HMENU const menu = ::LoadMenuA(Language(), MAKEINTRESOURCEA(id));
    ASSERT_NE(nullptr, menu) << id;
    CollectClashes(menu, "menu " + std::to_string(id), clashes);
    ::DestroyMenu(menu);
  }
  EXPECT_TRUE(clashes.empty()) << ::testing::PrintToString(clashes);
}

TEST_F(MenuResources, LabelViewMenusKeepTheirMnemonicsApart) {
  std::vector<std::string> clashes;
  for (TSpeedMenuGerm const* germs :
       {kLabelMenuLabel, kLabelMenuTools, kLabelMenuObjects, kLabelMenuView}) {
    HMENU const menu = ::CreatePopupMenu();
    for (TSpeedMenuGerm const* germ = germs; germ->Id != TSpeedMenuGerm::End; ++germ) {
      char const* const text = germ->Text ? germ->Text : germ->TextRef ? *germ->TextRef : nullptr;
      if (germ->Id != TSpeedMenuGerm::Separator && text != nullptr) {
        ::AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(germ->Id), text);
      }
    }
    CollectClashes(menu, "label view menu of " + ItemText(menu, 0), clashes);
    ::DestroyMenu(menu);
  }
  EXPECT_TRUE(clashes.empty()) << ::testing::PrintToString(clashes);
  // The first items of the label menu: page layout and print apart.
  HMENU const menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_STRING, 1, *kLabelMenuLabel[0].TextRef);
  ::AppendMenuA(menu, MF_STRING, 2, *kLabelMenuLabel[1].TextRef);
  EXPECT_NE(0, Mnemonic(ItemText(menu, 0)));
  EXPECT_NE(0, Mnemonic(ItemText(menu, 1)));
  ::DestroyMenu(menu);
}

// A label command that a menu, a key or the view's context menus send
// without a name in the program's list would be handled by a bare number;
// a name that nothing sends is a command the user can no longer give.
TEST_F(MenuResources, EveryLabelCommandSentHasANameAndEveryNameIsSent) {
  std::set<int> sent;
  HMENU const menu = ::LoadMenuA(Language(), MAKEINTRESOURCEA(6));
  ASSERT_NE(nullptr, menu);
  CollectIds(menu, sent);
  ::DestroyMenu(menu);
  CollectAcceleratorIds(6, sent);
  for (TSpeedMenuGerm const* germs :
       {kLabelMenuLabel, kLabelMenuTools, kLabelMenuObjects, kLabelMenuView}) {
    for (TSpeedMenuGerm const* germ = germs; germ->Id != TSpeedMenuGerm::End; ++germ) {
      if (germ->Id != TSpeedMenuGerm::Separator) {
        sent.insert(germ->Id);
      }
    }
  }
  std::set<int> const named(std::begin(kNamedLabelCommands), std::end(kNamedLabelCommands));
  for (int const id : sent) {
    bool const labelCommand = id >= kCmLabelFirst && id <= kCmLabelLast;
    EXPECT_TRUE(!labelCommand || named.count(id) == 1) << id << " is sent without a name";
  }
  for (int const id : named) {
    EXPECT_EQ(1u, sent.count(id)) << id << " is named but nothing sends it";
  }
}

// Every id of a menu (its popups' included) and of the keys of one table.
std::set<int> SentBy(HMODULE language, WORD menu, WORD keys) {
  std::set<int> sent;
  HMENU const loaded = ::LoadMenuA(language, MAKEINTRESOURCEA(menu));
  EXPECT_NE(nullptr, loaded) << menu;
  if (loaded != nullptr) {
    CollectIds(loaded, sent);
    ::DestroyMenu(loaded);
  }
  if (keys != 0) {
    CollectAcceleratorIds(keys, sent);
  }
  return sent;
}

// Every name of the program's list, each once, with its name's list.
std::map<int, char const*> ProgramNames() {
  std::map<int, char const*> names;
  auto add = [&](auto const& list, char const* listName) {
    for (auto const id : list) {
      auto const [at, fresh] = names.emplace(static_cast<int>(id), listName);
      EXPECT_TRUE(fresh) << id << " is named in " << at->second << " and in " << listName;
    }
  };
  add(kNamedDocumentCommands, "the document commands");
  add(kNamedFrameCommands, "the frame's");
  add(kNamedLabelCommands, "the label window's");
  add(kNamedWaveCommands, "the wave window's");
  add(kNamedPlayModeCommands, "the play modes");
  for (TNamedCommandRange const& range : kNamedCommandRanges) {
    for (unsigned id = range.First + 1; id < range.Last; ++id) {
      add(std::initializer_list<unsigned>{id}, "a named run");
    }
  }
  return names;
}

// The framework's own names of the ids the menus give.
std::set<int> const kFrameworkNames = {kCmSave, kCmSaveAs, kCmClose, kCmCascade, kCmTile, kCmQuit};

// An id one window takes under two names reads as two commands; an id of a
// menu or a key without a name is handled, if at all, by a bare number.
TEST_F(MenuResources, EveryIdTheMenusAndKeysSendHasOneName) {
  std::map<int, char const*> const names = ProgramNames();
  for (int const id : kFrameworkNames) {
    EXPECT_EQ(0u, names.count(id)) << id << " is the framework's and the program's";
  }
  struct TSource {
    WORD Menu;
    WORD Keys;
  } const sources[] = {{1, 1}, {6, 6}, {2, 2}, {102, 0}, {118, 0}};
  for (TSource const& source : sources) {
    for (int const id : SentBy(Language(), source.Menu, source.Keys)) {
      EXPECT_TRUE(names.count(id) == 1 || kFrameworkNames.count(id) == 1)
          << "menu " << source.Menu << " sends " << id << " without a name";
    }
  }
}

// The wave window's names are each given by its menu, its keys or its panes'
// menus, or posted by the program itself; a name that nothing gives is a
// command the user can no longer give.
TEST_F(MenuResources, EveryNamedWaveCommandIsSentByTheWaveMenuItsKeysOrThePanes) {
  std::set<int> sent = SentBy(Language(), 2, 2);
  for (WORD const menu : {102, 118}) {
    std::set<int> const more = SentBy(Language(), menu, 0);
    sent.insert(more.begin(), more.end());
  }
  // What the program posts itself: a view's first zoom, a double click on a
  // marker's line, a locked time code; and what the pane takes though no
  // menu of this library gives it: two ids it enables beside its colours,
  // the markers' two modes and their option.
  std::set<int> const posted = {kCmZoomAll,         kCmSetMarkerHere,    kCmTimeCodeLocked,
                                kCmPaneSpareColour, kCmPaneSpareDisplay, kCmMarkersMode1,
                                kCmMarkersMode2,    kCmMarkersOption};
  for (EWaveCommand const id : kNamedWaveCommands) {
    EXPECT_TRUE(sent.count(static_cast<int>(id)) == 1 || posted.count(static_cast<int>(id)) == 1)
        << id << " is named but nothing sends it";
  }
  // The ids between the modes are taken and change nothing; no menu gives them.
  std::set<int> const spare = {kCmPlaySwitchNone, kCmSubModeNone, kCmPlayModeNone};
  for (EPlayModeCommand const id : kNamedPlayModeCommands) {
    EXPECT_NE(sent.count(id) == 1, spare.count(id) == 1) << id;
  }
}

// A name of the frame's list that the desktop's table does not take, for the
// command or for its enabler, would be a menu item, a key or a button that
// does nothing. The desktop is asked without its window: its table answers
// alone.
TEST_F(MenuResources, EveryNamedFrameCommandIsTakenByTheDesktop) {
  WaveMDIClient client(true);
  auto taken = [&](int id) {
    TEventHandler::TEventInfo command(0, static_cast<std::uint32_t>(id));
    TEventHandler::TEventInfo enabler(kCommandEnableMessage, static_cast<std::uint32_t>(id));
    return client.FindCommand(command) || client.FindCommand(enabler);
  };
  // The application object's table takes the trial message; the rest are
  // sent by a bar's button or a shortcut, and the program gives them no
  // action of their own.
  std::set<int> const untaken = {kCmPause,       kCmMarkerPrevious, kCmMarkerNext,
                                 kCmPlayOptions, kCmToggleSnap,     kCmTrialMessage};
  for (EFrameCommand const id : kNamedFrameCommands) {
    EXPECT_EQ(untaken.count(id) == 0, taken(id)) << id;
  }
  // New and open label are the desktop's too; the edit commands are the
  // document windows'.
  EXPECT_TRUE(taken(kCmNewLabel));
  EXPECT_TRUE(taken(kCmOpenLabel));
  EXPECT_FALSE(taken(kCmCut));
  EXPECT_FALSE(taken(kCmSelectAll));
}

TEST_F(MenuResources, FileMenusCarryTheDocumentCommands) {
  struct TCase {
    WORD Menu;
    std::vector<int> Commands;
  };
  // New label, open label, save all and exit everywhere; a label window adds
  // close, save, save as, page layout, print preview and print; a wave window close, save,
  // save as, save a copy, another format and the export.
  TCase const cases[] = {
      {1, {20002, 20003, 978, 20007}},
      {6, {20002, 20003, 20027, 20025, 20026, 978, 2169, 2142, 2140, 20007}},
      {2, {20002, 20003, 20027, 20025, 20026, 587, 588, 1935, 978, 20007}},
  };
  for (TCase const& test : cases) {
    HMENU const menu = ::LoadMenuA(Language(), MAKEINTRESOURCEA(test.Menu));
    ASSERT_NE(nullptr, menu) << test.Menu;
    HMENU const file = ::GetSubMenu(menu, 0);
    ASSERT_NE(nullptr, file) << test.Menu;
    EXPECT_EQ("&File", ItemText(menu, 0)) << test.Menu;
    std::set<int> const present = CommandsOf(file);
    for (int const command : test.Commands) {
      EXPECT_EQ(1u, present.count(command)) << "menu " << test.Menu << " lacks " << command;
    }
    // The exit item closes the menu: the recent files go right above it.
    EXPECT_EQ(20007u, ::GetMenuItemID(file, ::GetMenuItemCount(file) - 1)) << test.Menu;
    ::DestroyMenu(menu);
  }
}

TEST_F(MenuResources, KeysOfTheDocumentCommands) {
  struct TKey {
    WORD Table;
    WORD Key;
    BYTE Modifiers;
    int Command;
  };
  TKey const keys[] = {
      {1, 'N', FCONTROL, 20002},          {1, 'O', FCONTROL, 20003}, {6, 'S', FCONTROL, 20025},
      {6, 'S', FCONTROL | FSHIFT, 20026}, {6, VK_F12, 0, 20026},     {6, 'W', FCONTROL, 20027},
      {6, VK_F4, FCONTROL, 20027},        {6, 'P', FCONTROL, 2140},  {2, 'S', FCONTROL, 20025},
      {2, 'S', FCONTROL | FSHIFT, 20026}, {2, VK_F12, 0, 20026},     {2, VK_F4, FCONTROL, 20027},
  };
  for (TKey const& key : keys) {
    EXPECT_EQ(key.Command, AcceleratorCommand(key.Table, key.Key, key.Modifiers))
        << "table " << key.Table << " key " << key.Key;
  }
  // The window's own keys stay: Ctrl+W opens a new wave window.
  EXPECT_EQ(196, AcceleratorCommand(2, 'W', FCONTROL));
}

TEST_F(MenuResources, LabelWindowFileGroupTakesTheFramesPlace) {
  int const frameGroups[8] = {1, 0, 1, 0, 0, 1, 1, 1};
  TMenuDescr const frame(TResId(1), frameGroups[0], frameGroups[1], frameGroups[2], frameGroups[3],
                         frameGroups[4], frameGroups[5], frameGroups[6], frameGroups[7],
                         GetLocalizedRsc());
  TMenuDescr const label(TResId(6), GetLocalizedRsc());
  EXPECT_EQ(1, label.GetGroupCount(0));
  TMenu merged(NoAutoDelete);
  ASSERT_TRUE(frame.Merge(label, merged));
  HMENU const bar = merged.GetHandle();
  std::vector<std::string> captions;
  for (int i = 0; i < ::GetMenuItemCount(bar); ++i) {
    captions.push_back(ItemText(bar, i));
  }
  EXPECT_EQ((std::vector<std::string>{"&File", "&Edit", "&Label", "&Options", "&Window", "&Help"}),
            captions);
  std::set<int> const file = CommandsOf(::GetSubMenu(bar, 0));
  EXPECT_EQ(1u, file.count(20025)) << "the label's save, not the frame's file menu";
  EXPECT_EQ(1u, file.count(20026));
  ::DestroyMenu(bar);
}

} // namespace
