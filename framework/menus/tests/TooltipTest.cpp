#include "framework/menus/MenusThreadState.h"
#include "framework/menus/TTooltip.h"

#include "framework/base/CallbackGuard.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"

#include <gtest/gtest.h>

#include <windowsx.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace UvelleTest;

namespace {

// Hands its client mouse messages to the tooltip, as a gadget window does.
void Relay(TTooltip* tip, HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (tip == nullptr || msg < WM_MOUSEFIRST || msg > WM_MBUTTONDBLCLK) {
    return;
  }
  MSG relayed{window, msg, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
  relayed.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(window, &relayed.pt);
  tip->RelayEvent(relayed);
}

// One tip request that reached a tool's window.
struct TRequest {
  WPARAM WParam;
  UINT_PTR IdFrom;
  HWND From;
  UINT Code;
  DWORD Tick;
};

// The tools' window: three rectangle tools side by side along its top, the
// rest of its client area no tool. It answers each tool's tip from Texts and
// notes when the pointer first came into each rectangle.
class TTipHost : public THost {
public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_MOUSEMOVE) {
      int const x = GET_X_LPARAM(lParam);
      int const y = GET_Y_LPARAM(lParam);
      UINT_PTR const in =
          y < kToolHeight && x >= 0 && x < 3 * kToolWidth ? 101 + x / kToolWidth : 0;
      if (in != Inside) {
        Inside = in;
        Entered[in] = GetTickCount();
        Path += " " + std::to_string(x) + "," + std::to_string(y);
      }
    }
    Relay(Tip, GetHandle(), msg, wParam, lParam);
    return THost::WindowProc(msg, wParam, lParam);
  }
  LRESULT EvNotify(UINT id, NMHDR& header) override {
    if (header.code != TTN_NEEDTEXTA) {
      return THost::EvNotify(id, header);
    }
    Requests.push_back({id, header.idFrom, header.hwndFrom, header.code, GetTickCount()});
    auto const text = Texts.find(header.idFrom);
    if (text != Texts.end()) {
      reinterpret_cast<TTooltipText&>(header).CopyText(text->second.c_str());
    }
    return 0;
  }

  static constexpr int kToolWidth = 100;
  static constexpr int kToolHeight = 60;
  TTooltip* Tip = nullptr;
  std::map<UINT_PTR, std::string> Texts;
  std::vector<TRequest> Requests;
  UINT_PTR Inside = 0;
  std::map<UINT_PTR, DWORD> Entered;
  // Where the pointer crossed from tool to tool, for the failure messages.
  std::string Path;
};

// A child window that is a tool of its own.
class TToolChild : public TWindow {
public:
  explicit TToolChild(TWindow* parent) : TWindow(parent, "child") {
    Attr.Style = WS_CHILD | WS_VISIBLE;
    Attr.X = 20;
    Attr.Y = 150;
    Attr.W = 80;
    Attr.H = 40;
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    Relay(Tip, GetHandle(), msg, wParam, lParam);
    return TWindow::WindowProc(msg, wParam, lParam);
  }
  TTooltip* Tip = nullptr;
};

bool NameShortcut(int command, TString<char>* name) {
  if (command == 101 || command == 102) {
    *name = command == 101 ? "Ctrl+O" : "Ctrl+N";
    return true;
  }
  return false;
}

class TooltipTest : public ::testing::Test {
protected:
  void SetUp() override {
    TipsWereOn = CanShowToolTips();
    EnableToolTips(true);
    ASSERT_TRUE(Host.Create());
    SetForegroundWindow(Host.GetHandle());
    ASSERT_TRUE(Tip.Create());
    Host.Tip = &Tip;
    for (UINT_PTR id : {101, 102, 103}) {
      int const left = static_cast<int>(id - 101) * TTipHost::kToolWidth;
      Tip.AddTool(TToolInfo(Host.GetHandle(),
                            TRect(left, 0, left + TTipHost::kToolWidth, TTipHost::kToolHeight),
                            id));
    }
    Host.Texts = {{101, "Open"}, {102, "Name\tF2"}, {103, "Save"}};
    SetKeyShortcutNameFinderCallback(NameShortcut);
    // Away from every tool, so that the first move into one enters it.
    PointAt(ScreenOf(250, 200));
    PumpFor(30);
    Host.Requests.clear();
  }
  void TearDown() override {
    SetKeyShortcutNameFinderCallback(nullptr);
    EnableToolTips(TipsWereOn);
    ReleaseInput();
    EXPECT_FALSE(HasPendingException());
  }
  POINT ScreenOf(int x, int y) {
    TPoint p(x, y);
    Host.ClientToScreen(p);
    return p;
  }
  POINT ToolPoint(UINT_PTR id, int dx = 0) {
    return ScreenOf(static_cast<int>(id - 101) * TTipHost::kToolWidth + 50 + dx, 30);
  }
  // The first request for the tool since the pointer last came into it (a
  // late pointer echo under X may have asked for another tool on the way).
  bool WaitForRequestOf(UINT_PTR id, TRequest* out = nullptr, DWORD ms = 3000) {
    return PumpUntil(
        [&] {
          for (TRequest const& request : Host.Requests) {
            if (request.IdFrom == id && request.Tick - Host.Entered[id] < 0x80000000u) {
              if (out) {
                *out = request;
              }
              return true;
            }
          }
          return false;
        },
        ms);
  }
  // Moves the pointer there, then tells the window under it once more where
  // it is: under X a late echo of an earlier move can be the last move
  // message a window gets, with the old place.
  static void PointAt(POINT screen) {
    MoveMouseTo(screen);
    HWND const window = WindowFromPoint(screen);
    POINT client = screen;
    ScreenToClient(window, &client);
    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    PumpFor(20);
  }
  // Sends a move to the tooltip as the host's window would see it.
  void RelayMoveTo(POINT screen) {
    MSG msg{Host.GetHandle(), WM_MOUSEMOVE, 0, 0, 0, screen};
    Tip.RelayEvent(msg);
  }

  bool TipsWereOn = false;
  TTipHost Host;
  TTooltip Tip{&Host};
};

TEST_F(TooltipTest, ATipShowsAfterTheDelayThenFollowsTheNextToolAtOnce) {
  PointAt(ToolPoint(101));
  TRequest request{};
  ASSERT_TRUE(WaitForRequestOf(101, &request));
  PumpFor(30);
  EXPECT_GE(request.Tick - Host.Entered[101], TTooltip::kShowDelay - 50) << "not before the delay";
  EXPECT_EQ(request.WParam, 101u);
  EXPECT_EQ(request.IdFrom, 101u);
  EXPECT_EQ(request.From, Tip.GetHandle());
  EXPECT_EQ(request.Code, static_cast<UINT>(TTN_NEEDTEXTA));
  EXPECT_TRUE(Tip.IsTipShown());
  EXPECT_STREQ(Tip.GetText().c_str(), "Open        Ctrl+O");

  // Beside the cursor, topmost, of the framework's own class.
  RECT place{};
  GetWindowRect(Tip.GetHandle(), &place);
  POINT cursor{};
  GetCursorPos(&cursor);
  EXPECT_EQ(place.left, cursor.x);
  EXPECT_EQ(place.top, cursor.y + 20);
  EXPECT_GT(place.right - place.left, 8);
  char name[32] = {};
  GetClassNameA(Tip.GetHandle(), name, sizeof name);
  EXPECT_STREQ(name, "QzToolTipEx");
  EXPECT_TRUE(GetWindowLongPtrA(Tip.GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_NE(GetForegroundWindow(), Tip.GetHandle()) << "shown without activation";

  // Painted in the info colours with a frame.
  EXPECT_EQ(ScreenPixel(Tip.GetHandle(), 0, 0), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(ScreenPixel(Tip.GetHandle(), 2, 2), GetSysColor(COLOR_INFOBK));

  // Resting longer asks nothing more.
  std::size_t const asked = Host.Requests.size();
  PumpFor(TTooltip::kShowDelay + 100);
  EXPECT_EQ(Host.Requests.size(), asked);

  // Straight into the neighbour while the tip shows: asked at once. A tab
  // shows as eight spaces and no shortcut name follows.
  PointAt(ToolPoint(102));
  ASSERT_TRUE(WaitForRequestOf(102, &request));
  EXPECT_LT(request.Tick - Host.Entered[102], 300u);
  EXPECT_STREQ(Tip.GetText().c_str(), "Name        F2");
  // A tool without a shortcut gets its text alone.
  PointAt(ToolPoint(103));
  ASSERT_TRUE(WaitForRequestOf(103, &request));
  EXPECT_LT(request.Tick - Host.Entered[103], 300u);
  EXPECT_STREQ(Tip.GetText().c_str(), "Save");
  EXPECT_TRUE(Tip.IsTipShown());
  // An empty answer shows nothing.
  Host.Texts[102] = "";
  PointAt(ToolPoint(102));
  ASSERT_TRUE(WaitForRequestOf(102));
  PumpFor(50);
  EXPECT_FALSE(Tip.IsTipShown());
}

TEST_F(TooltipTest, AToolEnteredSoonAfterATipWentShowsAtOnceLaterOnesWait) {
  PointAt(ToolPoint(101));
  ASSERT_TRUE(WaitForRequestOf(101));
  PumpFor(50);
  // Off every tool and into another within 200 ms: at once. The moves go
  // straight to the tooltip, so that no pointer echo comes between.
  std::size_t const asked = Host.Requests.size();
  RelayMoveTo(ScreenOf(250, 200));
  EXPECT_FALSE(Tip.IsTipShown());
  RelayMoveTo(ToolPoint(103));
  ASSERT_EQ(Host.Requests.size(), asked + 1);
  EXPECT_EQ(Host.Requests.back().IdFrom, 103u);
  EXPECT_TRUE(Tip.IsTipShown());
  // Off again and back after more than 200 ms: the delay again.
  RelayMoveTo(ScreenOf(250, 200));
  Sleep(TTooltip::kQuickSwitch + 50);
  RelayMoveTo(ToolPoint(101));
  DWORD const entered = GetTickCount();
  EXPECT_EQ(Host.Requests.size(), asked + 1);
  EXPECT_FALSE(Tip.IsTipShown());
  ASSERT_TRUE(PumpUntil([&] { return Host.Requests.size() > asked + 1; }, 3000));
  EXPECT_EQ(Host.Requests.back().IdFrom, 101u);
  EXPECT_GE(Host.Requests.back().Tick - entered, TTooltip::kShowDelay - 50);
}

TEST_F(TooltipTest, AClickHidesTheTipUntilThePointerLeavesTheTool) {
  PointAt(ToolPoint(101));
  ASSERT_TRUE(WaitForRequestOf(101));
  PumpFor(30);
  ASSERT_TRUE(Tip.IsTipShown());
  LeftButton(true);
  EXPECT_FALSE(Tip.IsTipShown());
  LeftButton(false);
  std::size_t const asked = Host.Requests.size();
  PointAt(ToolPoint(101, 10));
  PumpFor(TTooltip::kShowDelay + 200);
  EXPECT_EQ(Host.Requests.size(), asked)
      << "the clicked tool's tip stays away; crossings:" << Host.Path;
  EXPECT_FALSE(Tip.IsTipShown());
  // Leaving it and coming back asks again.
  PointAt(ScreenOf(250, 200));
  PointAt(ToolPoint(101));
  ASSERT_TRUE(WaitForRequestOf(101));
  PumpFor(30);
  EXPECT_TRUE(Tip.IsTipShown());
}

// A pointer that leaves the tools' window sends it nothing more to relay;
// the tip goes all the same.
TEST_F(TooltipTest, ATipGoesWhenThePointerLeavesTheToolsWindow) {
  PointAt(ToolPoint(101));
  ASSERT_TRUE(WaitForRequestOf(101));
  PumpFor(30);
  ASSERT_TRUE(Tip.IsTipShown());
  RECT frame{};
  GetWindowRect(Host.GetHandle(), &frame);
  MoveMouseTo(POINT{frame.right + 40, frame.top + 10});
  EXPECT_TRUE(PumpUntil([&] { return !Tip.IsTipShown(); }, 1000));
  // Back in a tool the tip comes again.
  PointAt(ToolPoint(102));
  EXPECT_TRUE(WaitForRequestOf(102));
}

TEST_F(TooltipTest, ToolListChangesSwitchesAndForceHideTakeTheTipAway) {
  TMenusThreadState* const data = GetMenusThreadState();
  TTooltip* const saved = data->CurrentTooltip;
  data->CurrentTooltip = &Tip;
  struct TCase {
    char const* Name;
    void (*Change)(TTooltip&, HWND);
  };
  TCase const cases[] = {
      {"new rectangle",
       [](TTooltip& tip, HWND host) {
         tip.NewToolRect(TToolInfo(host, TRect(0, 0, 50, 50), 101));
       }},
      {"tool added",
       [](TTooltip& tip, HWND host) { tip.AddTool(TToolInfo(host, TRect(0, 200, 10, 210), 104)); }},
      {"tool deleted",
       [](TTooltip& tip, HWND host) { tip.DeleteTool(TToolInfo(host, TRect(0, 0, 0, 0), 104)); }},
      {"forced", [](TTooltip&, HWND) { TTooltip::ForceHide(); }},
  };
  // The first tip after the delay; after each change, off every tool and
  // back at once (the moves straight to the tooltip), so that it shows again
  // without the delay.
  PointAt(ToolPoint(101, -30));
  ASSERT_TRUE(WaitForRequestOf(101));
  PumpFor(30);
  for (TCase const& c : cases) {
    SCOPED_TRACE(c.Name);
    RelayMoveTo(ScreenOf(250, 200));
    RelayMoveTo(ToolPoint(101, -30));
    ASSERT_TRUE(Tip.IsTipShown());
    c.Change(Tip, Host.GetHandle());
    EXPECT_FALSE(Tip.IsTipShown());
  }
  EXPECT_EQ(Tip.GetToolCount(), 3);
  TToolInfo asked(Host.GetHandle(), TRect(0, 0, 0, 0), 101);
  EXPECT_TRUE(Tip.GetToolInfo(asked));
  EXPECT_EQ(TRect(asked.rect), TRect(0, 0, 50, 50));

  // With tooltips switched off nothing is asked.
  EnableToolTips(false);
  std::size_t const before = Host.Requests.size();
  PointAt(ScreenOf(250, 200));
  PointAt(ToolPoint(102));
  PumpFor(TTooltip::kShowDelay + 200);
  EXPECT_EQ(Host.Requests.size(), before);
  data->CurrentTooltip = saved;
}

TEST_F(TooltipTest, AWholeWindowToolAsksItsParentWithItsHandle) {
  TToolChild child(&Host);
  ASSERT_TRUE(child.Create());
  child.Tip = &Tip;
  UINT_PTR const id = reinterpret_cast<UINT_PTR>(child.GetHandle());
  Tip.AddTool(TToolInfo(Host.GetHandle(), child.GetHandle()));
  Host.Texts[id] = "Child";
  PointAt(CentreOf(child.GetHandle()));
  TRequest request{};
  ASSERT_TRUE(WaitForRequestOf(id, &request));
  EXPECT_EQ(request.WParam, static_cast<WPARAM>(id));
  EXPECT_STREQ(Tip.GetText().c_str(), "Child");
  Tip.DeleteTool(TToolInfo(Host.GetHandle(), child.GetHandle()));
  child.Tip = nullptr;
}

TEST_F(TooltipTest, ATipAtTheScreensCornerStaysOnTheScreen) {
  int const width = GetSystemMetrics(SM_CXSCREEN);
  int const height = GetSystemMetrics(SM_CYSCREEN);
  // The host's first tool in the bottom right corner.
  RECT frame{};
  GetWindowRect(Host.GetHandle(), &frame);
  POINT const origin = ScreenOf(0, 0);
  SetWindowPos(Host.GetHandle(), nullptr, width - TTipHost::kToolWidth - (origin.x - frame.left),
               height - TTipHost::kToolHeight - (origin.y - frame.top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  PumpFor(50);
  Host.Texts[101] = "A tip that would pass the screen's edge";
  PointAt(ScreenOf(TTipHost::kToolWidth - 3, TTipHost::kToolHeight - 3));
  ASSERT_TRUE(WaitForRequestOf(101));
  PumpFor(30);
  RECT place{};
  GetWindowRect(Tip.GetHandle(), &place);
  EXPECT_LE(place.right, width);
  EXPECT_LE(place.bottom, height);
  EXPECT_GE(place.left, 0);
  EXPECT_GE(place.top, 0);
}

TEST(ToolInfoTest, RecordsCopiesAndHitTests) {
  TToolInfo empty;
  EXPECT_EQ(empty.cbSize, sizeof(TOOLINFOA));
  EXPECT_EQ(sizeof(empty.uId), sizeof(void*)) << "tool ids are pointer-sized";
  EXPECT_EQ(empty.lpszText, nullptr);

  HWND const window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
  TToolInfo tool(window, TRect(10, 20, 30, 40), 7);
  EXPECT_EQ(tool.lpszText, LPSTR_TEXTCALLBACKA);
  struct TCase {
    TPoint Point;
    bool In;
  };
  TCase const cases[] = {
      {{10, 20}, true}, {{29, 39}, true}, {{30, 20}, false}, {{10, 40}, false}, {{9, 25}, false}};
  for (TCase const& c : cases) {
    EXPECT_EQ(tool.IsPointInTool(window, c.Point), c.In) << c.Point.x << "," << c.Point.y;
  }
  EXPECT_FALSE(tool.IsPointInTool(nullptr, TPoint(15, 25)));
  EXPECT_EQ(tool.GetToolWindow(), window);

  // An owned text is duplicated by copies; a kept pointer is shared.
  char text[] = "Tip";
  tool.SetText(text, true);
  EXPECT_NE(tool.lpszText, text);
  TToolInfo copy(tool);
  EXPECT_NE(copy.lpszText, tool.lpszText);
  EXPECT_STREQ(copy.lpszText, "Tip");
  tool.SetText(text, false);
  EXPECT_EQ(tool.lpszText, text);
  TToolInfo shared(tool);
  EXPECT_EQ(shared.lpszText, text);
  // A resource id or the callback mark is never copied as a text.
  tool.SetText(MAKEINTRESOURCEA(19001), true);
  EXPECT_EQ(tool.lpszText, MAKEINTRESOURCEA(19001));
  tool.SetText(LPSTR_TEXTCALLBACKA, true);
  EXPECT_EQ(tool.lpszText, LPSTR_TEXTCALLBACKA);
  copy = tool;
  EXPECT_EQ(copy.lpszText, LPSTR_TEXTCALLBACKA);

  // A buffer survives copying as a buffer.
  TToolInfo buffered(true);
  ASSERT_NE(buffered.lpszText, nullptr);
  TToolInfo bufferCopy(buffered);
  EXPECT_NE(bufferCopy.lpszText, buffered.lpszText);
  std::memset(bufferCopy.lpszText, 'x', 127);

  // A whole window: the id is the window, the notifications go to the parent.
  HWND const parent = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5678));
  TToolInfo whole(parent, window);
  EXPECT_TRUE(whole.uFlags & TTF_IDISHWND);
  EXPECT_EQ(whole.hwnd, parent);
  EXPECT_EQ(whole.GetToolWindow(), window);
  whole.SetToolInfo(parent, 9);
  EXPECT_FALSE(whole.uFlags & TTF_IDISHWND);
  EXPECT_EQ(whole.GetToolWindow(), parent);
}

// A window whose enable handler answers the tip request of command 301.
class TEnablingWindow : public TWindow {
public:
  TEnablingWindow() : TWindow(static_cast<TWindow*>(nullptr), "enabling") {}
  void CeTip(TCommandEnabler& enabler) { enabler.SetText(std::string(90, 'w').c_str()); }
  DECLARE_RESPONSE_TABLE(TEnablingWindow);
};
DEFINE_RESPONSE_TABLE1(TEnablingWindow, TWindow)
EV_COMMAND_ENABLE(301, CeTip), END_RESPONSE_TABLE;

TEST(TooltipTextTest, EnablersFillTheRecordsBufferAndLongTextsAreCut) {
  TTooltipText record;
  EXPECT_EQ(record.szText[0], '\0');
  record.hdr.idFrom = 301;
  TEnablingWindow window;
  TTooltipEnabler enabler(record, nullptr);
  EXPECT_EQ(enabler.GetId(), 301u);
  window.EvCommandEnable(enabler);
  EXPECT_TRUE(enabler.GetHandled());
  EXPECT_EQ(std::string(record.szText), std::string(79, 'w'));
  record.CopyText("Short");
  EXPECT_STREQ(record.szText, "Short");
  record.SetText(19001, nullptr);
  EXPECT_EQ(record.lpszText, MAKEINTRESOURCEA(19001));
}

} // namespace
