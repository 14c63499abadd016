/*
 * Checks a decorated frame window by creating it for real, sending it window messages and
 * measuring where its children end up. TFrame and TBar set their window attributes in their
 * constructors, so a test builds them, inserts its bars, calls Create and Show, and measures after
 * that. Placed and ClientOf give rectangles in the same client coordinates, which makes a bar's
 * edges directly comparable with the frame's. The later tests feed menus and a string table to the
 * frame and read back tooltip texts and status hints; the table outlives a fixture, so they
 * unregister it at their end.
 */
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/tests/StringTableTestData.h"
#include "framework/base/CallbackGuard.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/gadgets/TMessageBar.h"
#include "framework/mdi/tests/MdiTestSupport.h"
#include "framework/menus/TTooltip.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace MdiTest;

// A decoration: a plain child of the given size and command id.
class TBar : public TWindow {
public:
  // The attributes must be set before the window is created. Along its edge a bar is stretched, so
  // only the size across the edge shows in the results: h for a top or bottom bar, w for a left or
  // right one.
  TBar(int id, int w, int h, bool visible = true) : TWindow(nullptr, "bar") {
    GetAttr().Id = id;
    GetAttr().W = w;
    GetAttr().H = h;
    GetAttr().Style = WS_CHILD | (visible ? WS_VISIBLE : 0);
  }
};

class TFrame : public TDecoratedFrame {
public:
  explicit TFrame(TWindow* client = nullptr, bool track = true)
      : TDecoratedFrame(nullptr, "decorated", client, track) {
    // The style is set without WS_CLIPCHILDREN, so a test that finds that bit later knows the
    // frame added it itself.
    GetAttr().Style = WS_OVERLAPPEDWINDOW;
    GetAttr().X = 20;
    GetAttr().Y = 20;
    GetAttr().W = 420;
    GetAttr().H = 320;
  }
  // Needs a created window, since it uses Handle. Pumping afterwards lets the layout settle before
  // a test measures anything.
  void Show() {
    ::ShowWindow(Handle, SW_SHOWNORMAL);
    Pump();
  }
};

// A window's rectangle in its parent's client coordinates.
RECT Placed(TWindow& window) {
  // A RECT is two POINTs in a row, so mapping two points converts both corners; the null source
  // window stands for screen coordinates.
  RECT rect{};
  ::GetWindowRect(window.GetHandle(), &rect);
  ::MapWindowPoints(nullptr, ::GetParent(window.GetHandle()), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Left and top of a client rectangle are 0, so right and bottom are also its width and height.
RECT ClientOf(TWindow& window) {
  RECT rect{};
  ::GetClientRect(window.GetHandle(), &rect);
  return rect;
}

class DecoratedFrameTest : public ::testing::Test {
protected:
  // Messages still queued from the test's windows run before the application is restored. The last
  // check makes a test fail for an exception left pending, even when its own expectations held.
  void TearDown() override {
    Pump();
    UvelleTest::RestoreApp();
    EXPECT_FALSE(HasPendingException());
  }
};

TEST_F(DecoratedFrameTest, WithoutAClientAPlaceholderStandsInUntilARealOneComes) {
  TFrame frame;
  ASSERT_NE(nullptr, frame.GetClientWindow());
  EXPECT_TRUE(frame.IsPlaceholderClient());
  ASSERT_TRUE(frame.Create());
  frame.Show();
  // The handle is kept now because the placeholder cannot be asked for it once it has been
  // replaced.
  HWND const placeholder = frame.GetClientWindow()->GetHandle();
  ASSERT_NE(nullptr, placeholder);

  auto* const real = new TWindow(nullptr, "real");
  real->GetAttr().Style = WS_CHILD | WS_VISIBLE;
  // Null here means that there is nothing for the caller to own: the placeholder is destroyed by
  // the exchange, as the check on its old handle shows.
  EXPECT_EQ(nullptr, frame.SetClientWindow(real));
  EXPECT_EQ(real, frame.GetClientWindow());
  EXPECT_FALSE(::IsWindow(placeholder));
  Pump();
  EXPECT_EQ(ClientOf(frame).right, Placed(*real).right);

  // Destroying the real client brings a new placeholder, laid out in its place.
  delete real;
  ASSERT_NE(nullptr, frame.GetClientWindow());
  EXPECT_TRUE(frame.IsPlaceholderClient());
  ASSERT_NE(nullptr, frame.GetClientWindow()->GetHandle());
  EXPECT_EQ(ClientOf(frame).bottom, Placed(*frame.GetClientWindow()).bottom);

  // Replacing a real client by another hands the first back, alive.
  auto* const first = new TWindow(nullptr, "first");
  first->GetAttr().Style = WS_CHILD | WS_VISIBLE;
  EXPECT_EQ(nullptr, frame.SetClientWindow(first));
  auto* const second = new TWindow(nullptr, "second");
  second->GetAttr().Style = WS_CHILD | WS_VISIBLE;
  // The replaced client now belongs to the caller, which is why the test deletes it below. That
  // deletion must not bring a placeholder, because first is no longer the frame's client.
  EXPECT_EQ(first, frame.SetClientWindow(second));
  EXPECT_EQ(second, frame.GetClientWindow());
  EXPECT_FALSE(frame.IsPlaceholderClient());
  EXPECT_TRUE(::IsWindow(first->GetHandle()));
  delete first;
  EXPECT_EQ(second, frame.GetClientWindow());
}

// The layout follows the order of insertion at each edge. With heights 20 and 12, top covers y 0
// to 20, innerTop 20 to 32, and the client starts at 32.
TEST_F(DecoratedFrameTest, DecorationsSurroundTheClientAndStretchWithTheFrame) {
  auto* const client = new TWindow(nullptr, "client");
  client->GetAttr().Style = WS_CHILD | WS_VISIBLE;
  TFrame frame(client);
  auto* const top = new TBar(601, 10, 20);
  auto* const innerTop = new TBar(602, 10, 12);
  auto* const bottom = new TBar(603, 10, 15);
  auto* const left = new TBar(604, 30, 10);
  auto* const right = new TBar(605, 25, 10);
  frame.Insert(*top, PosTop);
  frame.Insert(*bottom, PosBottom);
  frame.Insert(*left, PosLeft);
  frame.Insert(*right, PosRight);
  // Decorations inserted later sit next to the client, inside earlier ones.
  frame.Insert(*innerTop, PosTop);
  ASSERT_TRUE(frame.Create());
  frame.Show();
  EXPECT_NE(0u, static_cast<unsigned>(::GetWindowLongA(frame.GetHandle(), GWL_STYLE)) &
                    WS_CLIPCHILDREN);
  EXPECT_EQ(PosLeft, frame.GetDecorationLocation(*left));
  // The client is a child of the frame but no decoration, so it has no edge.
  EXPECT_EQ(PosNone, frame.GetDecorationLocation(*client));

  // The first round measures the frame at 420 by 320, the second at 520 by 400. The resize at the
  // end of the second round asks for the same size again and changes nothing.
  for (int round = 0; round < 2; ++round) {
    RECT const area = ClientOf(frame);
    RECT const c = Placed(*client);
    RECT const t = Placed(*top);
    RECT const it = Placed(*innerTop);
    RECT const b = Placed(*bottom);
    RECT const l = Placed(*left);
    RECT const r = Placed(*right);
    EXPECT_EQ(20, t.bottom - t.top);
    EXPECT_EQ(area.left, t.left);
    EXPECT_EQ(area.right, t.right);
    EXPECT_EQ(t.bottom, it.top);
    EXPECT_EQ(it.bottom, c.top);
    EXPECT_EQ(c.bottom, b.top);
    EXPECT_EQ(area.bottom, b.bottom);
    EXPECT_EQ(30, l.right - l.left);
    EXPECT_EQ(l.right, c.left);
    EXPECT_EQ(c.right, r.left);
    EXPECT_EQ(area.right, r.right);
    // The side bars fit between the top and bottom ones: they begin and end with the client, while
    // the top and bottom bars run the full width.
    EXPECT_EQ(c.top, l.top);
    EXPECT_EQ(c.bottom, r.bottom);
    // A larger frame: the client grows, the decorations stretch along.
    ::SetWindowPos(frame.GetHandle(), nullptr, 0, 0, 520, 400, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
  }
}

TEST_F(DecoratedFrameTest, ADecorationsCommandHidesAndShowsItAtItsEdge) {
  auto* const client = new TWindow(nullptr, "client");
  client->GetAttr().Style = WS_CHILD | WS_VISIBLE;
  TFrame frame(client);
  auto* const outer = new TBar(611, 10, 20);
  auto* const inner = new TBar(612, 10, 10);
  // Hidden when inserted: its edge is kept, its place is not taken.
  auto* const later = new TBar(613, 40, 10, false);
  frame.Insert(*outer, PosTop);
  frame.Insert(*inner, PosTop);
  frame.Insert(*later, PosLeft);
  ASSERT_TRUE(frame.Create());
  frame.Show();
  // The hidden left bar would take 40 pixels; the client starting at the frame's left edge shows
  // that it takes none.
  EXPECT_EQ(ClientOf(frame).left, Placed(*client).left);
  EXPECT_EQ(Placed(*inner).bottom, Placed(*client).top);

  // The command is always enabled and checked while its decoration shows.
  auto expectChecked = [&frame](unsigned id, bool checked) {
    TStateEnabler state(id);
    frame.EvCommandEnable(state);
    EXPECT_TRUE(state.Enabled) << id;
    EXPECT_EQ(checked, state.Checked) << id;
  };
  auto command = [&frame](WPARAM id) {
    frame.SendMessage(WM_COMMAND, id, 0);
    Pump();
  };
  expectChecked(612, true);

  command(612);
  EXPECT_FALSE(::IsWindowVisible(inner->GetHandle()));
  // With inner hidden its 10 pixels go to the client, which now starts at 20, right below outer.
  EXPECT_EQ(Placed(*outer).bottom, Placed(*client).top);
  expectChecked(612, false);

  // Shown again beside the last visible decoration of its edge that comes
  // before it among the children: on that one's outer side.
  command(612);
  EXPECT_TRUE(::IsWindowVisible(inner->GetHandle()));
  // The two bars have changed places: inner covers y 0 to 10, outer 10 to 30, and the client
  // starts at 30.
  EXPECT_EQ(ClientOf(frame).top, Placed(*inner).top);
  EXPECT_EQ(Placed(*inner).bottom, Placed(*outer).top);
  EXPECT_EQ(Placed(*outer).bottom, Placed(*client).top);

  command(613);
  EXPECT_TRUE(::IsWindowVisible(later->GetHandle()));
  EXPECT_EQ(40, Placed(*later).right - Placed(*later).left);
  EXPECT_EQ(Placed(*later).right, Placed(*client).left);
  EXPECT_EQ(PosLeft, frame.GetDecorationLocation(*later));
}

// A string is split at its newline: the part behind it is the tip, and a text without one serves
// whole. A menu item's text loses its ampersand, its trailing dots and the shortcut behind the
// tab.
TEST_F(DecoratedFrameTest, TooltipTextsComeFromTheMenuOrTheSecondLineOfTheLocalizedText) {
  std::vector<char> const table =
      MakeStringTable({{24001, "Opens a file\nOpen a file"}, {24002, "One line only"}});
  ASSERT_TRUE(NotifyStringTable(reinterpret_cast<TStringEntry const*>(table.data()), table.size()));
  TFrame frame;
  ASSERT_TRUE(frame.Create());
  HMENU const bar = ::CreateMenu();
  HMENU const file = ::CreatePopupMenu();
  ::AppendMenuA(file, MF_STRING, 24010, "&Open...");
  ::AppendMenuA(file, MF_STRING, 24011, "Save &As...\tCtrl+S");
  ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  ::SetMenu(frame.GetHandle(), bar);

  struct {
    unsigned Id;
    // The length counts the terminator: with 5, "Open a file" is cut to the four characters of
    // "Open".
    int Length;
    char const* Tip;
  } const cases[] = {
      {24010, 100, "Open"}, {24011, 100, "Save As"},       {24001, 100, "Open a file"},
      {24001, 5, "Open"},   {24002, 100, "One line only"}, {24999, 100, ""},
  };
  for (auto const& c : cases) {
    char buffer[100];
    // Filled with x so that an untouched buffer or a missing terminator cannot pass as the right
    // text.
    std::memset(buffer, 'x', sizeof buffer);
    int const copied = frame.GetHintText(c.Id, buffer, c.Length, HintTooltip);
    EXPECT_STREQ(c.Tip, buffer) << c.Id;
    EXPECT_EQ(static_cast<int>(std::strlen(c.Tip)), copied) << c.Id;
  }
  char other[20] = "x";
  // The item has a menu text but no entry in the string table. A status hint does not fall back on
  // the menu, so the buffer is emptied and 0 comes back.
  EXPECT_EQ(0, frame.GetHintText(24010, other, sizeof other, HintStatus));
  EXPECT_STREQ("", other);

  // The tooltip's question through command enabling.
  TTooltipText record;
  record.hdr.idFrom = 24010;
  TTooltipEnabler byId(record, frame.GetHandle());
  frame.EvCommandEnable(byId);
  EXPECT_STREQ("Open", record.szText);
  NotifyStringTable(nullptr, 0);
}

TEST_F(DecoratedFrameTest, MenuSelectionsSetTheMenuItemIdAndIdleShowsItsHint) {
  std::vector<char> const table = MakeStringTable({{24020, "Prints the label"}});
  ASSERT_TRUE(NotifyStringTable(reinterpret_cast<TStringEntry const*>(table.data()), table.size()));
  TFrame frame;
  auto* const bar = new TMessageBar(&frame);
  frame.Insert(*bar, PosBottom);
  ASSERT_TRUE(frame.Create());
  frame.Show();
  HMENU const popup = ::CreatePopupMenu();
  ::AppendMenuA(popup, MF_STRING, 24020, "Print");
  HMENU const inner = ::CreatePopupMenu();
  ::AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "More");

  // The cases at 32009 and 32010 mark a boundary: the first yields no hint, the second is taken as
  // an ordinary id.
  struct {
    unsigned Item;
    unsigned Flags;
    HMENU Menu;
    std::uint32_t Expected;
  } const cases[] = {
      {24020, MF_STRING, popup, 24020},
      {32001, MF_STRING, popup, kMenuItemWithoutHint},
      {32009, MF_STRING, popup, kMenuItemWithoutHint},
      {32010, MF_STRING, popup, 32010},
      {0, MF_SEPARATOR, popup, kMenuItemWithoutHint},
      {24020, MF_MENUBREAK, popup, kMenuItemWithoutHint},
      {24020, MF_MENUBARBREAK, popup, kMenuItemWithoutHint},
      // A popup entry: the id of the item at that position, none for a submenu.
      {0, MF_POPUP, popup, 24020},
      {1, MF_POPUP, popup, kMenuItemWithoutHint},
      {0, 0xFFFF, nullptr, kNoMenuItem},
  };
  for (auto const& c : cases) {
    // A value that no case expects, so that a selection which leaves the id alone is noticed.
    frame.SetMenuItemId(12345);
    frame.SendMessage(WM_MENUSELECT, MAKEWPARAM(c.Item, c.Flags), reinterpret_cast<LPARAM>(c.Menu));
    EXPECT_EQ(c.Expected, frame.GetMenuItemId()) << c.Item << " " << c.Flags;
  }

  frame.SendMessage(WM_MENUSELECT, MAKEWPARAM(24020, MF_STRING), reinterpret_cast<LPARAM>(popup));
  // The selection itself just stores the id; the hint text is looked up and shown when the menu
  // goes idle.
  frame.SendMessage(WM_ENTERIDLE, MSGF_MENU, 0);
  ASSERT_NE(nullptr, bar->GetHintText());
  EXPECT_STREQ("Prints the label", bar->GetHintText());
  frame.SendMessage(WM_MENUSELECT, MAKEWPARAM(32002, MF_STRING), reinterpret_cast<LPARAM>(popup));
  frame.SendMessage(WM_ENTERIDLE, MSGF_MENU, 0);
  EXPECT_EQ(nullptr, bar->GetHintText());
  frame.SendMessage(WM_MENUSELECT, MAKEWPARAM(24020, MF_STRING), reinterpret_cast<LPARAM>(popup));
  frame.SendMessage(WM_ENTERIDLE, MSGF_MENU, 0);
  // Flags of 0xFFFF with a null menu mean that the menu was closed. The hint must go at once,
  // since no idle message follows.
  frame.SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(nullptr, bar->GetHintText());
  ::DestroyMenu(popup);
  NotifyStringTable(nullptr, 0);
}

} // namespace
