// Shows the framework's small popups for a person to look at: a tooltip with
// its shortcut name beside a tool of a painted tool strip, a popup text above
// a marked point, the popup arrow in both shapes with their tips on marked
// points, and an open speed menu with a check mark, radio marks, a greyed
// item and an opened submenu. The menu is tracked last (its loop holds the
// program), and the popup text and arrows come from a timer inside that
// loop, because a speed menu hides the popup text as it opens.
#include "foundation/system/TModule.h"
#include "framework/base/CallbackGuard.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/menus/TTooltip.h"
#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TPopupText.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"

#include <windows.h>

namespace {

constexpr int kToolTop = 6;
constexpr int kToolHeight = 24;
constexpr int kToolWidth = 64;
char const* const kTools[] = {"Open", "Save", "Print"};
char const* const kTips[] = {"Open a label", "Save the label", "Print the label"};
constexpr UINT_PTR kFirstTool = 101;
constexpr UINT_PTR kPopupTimer = 7;

// Client points the popups point at.
constexpr POINT kAbovePoint{150, 230};
constexpr POINT kRightArrowTip{300, 330};
constexpr POINT kLeftArrowTip{120, 390};
constexpr POINT kMenuCorner{400, 60};

bool NameShortcut(int command, TString<char>* name) {
  static char const* const names[] = {"Ctrl+O", "Ctrl+S", "Ctrl+P"};
  if (command >= static_cast<int>(kFirstTool) && command < static_cast<int>(kFirstTool) + 3) {
    *name = names[command - static_cast<int>(kFirstTool)];
    return true;
  }
  return false;
}

enum : int { kCmRulers = 10, kCmInches, kCmMillimetres, kCmPaste, kCmProperties, kCmZoom100 = 20 };

bool MenuState(LONG_PTR, int, EMenuOpcode opcode, void*, TSpeedMenuEnabler* enabler, TSpeedMenu*) {
  if (opcode != MenuSetUpItem || enabler == nullptr) {
    return true;
  }
  switch (enabler->GetId()) {
  case kCmRulers:
    enabler->SetCheck(true);
    break;
  case kCmInches:
    enabler->SetRadioCheck(false);
    break;
  case kCmMillimetres:
  case kCmZoom100:
    enabler->SetRadioCheck(true);
    break;
  case kCmPaste:
    enabler->Enable(false);
    break;
  default:
    break;
  }
  return true;
}

TSpeedMenuGerm const kZoomGerms[] = {
    {kCmZoom100, nullptr, "100 %", 0, 0, nullptr, nullptr},
    {kCmZoom100 + 1, nullptr, "200 %", 0, 0, nullptr, nullptr},
    {kCmZoom100 + 2, nullptr, "Whole page", 0, 0, nullptr, nullptr},
    {TSpeedMenuGerm::End, nullptr, nullptr, 0, 0, nullptr, nullptr},
};
TSpeedMenuGerm const kMenuGerms[] = {
    {kCmRulers, nullptr, "Show rulers", 0, 0, nullptr, nullptr},
    {TSpeedMenuGerm::Separator, nullptr, nullptr, 0, 0, nullptr, nullptr},
    {kCmInches, nullptr, "Inches", 0, 0, nullptr, nullptr},
    {kCmMillimetres, nullptr, "Millimetres", 0, 0, nullptr, nullptr},
    {TSpeedMenuGerm::Separator, nullptr, nullptr, 0, 0, nullptr, nullptr},
    {kCmPaste, nullptr, "Paste", 0, 0, nullptr, nullptr},
    {TSpeedMenuGerm::SubMenu, nullptr, "Zoom", 0, 0, MenuState, kZoomGerms},
    {kCmProperties, nullptr, "Properties...", 0, 0, nullptr, nullptr},
    {TSpeedMenuGerm::End, nullptr, nullptr, 0, 0, nullptr, nullptr},
};

class TShowcase : public TWindow {
public:
  TShowcase() : TWindow(static_cast<TWindow*>(nullptr), "Uvelle tooltips, popups and menus") {
    Attr.Style = WS_OVERLAPPEDWINDOW;
    Attr.X = 20;
    Attr.Y = 20;
    Attr.W = 680;
    Attr.H = 480;
    SetBkgndColor(TColor::SysWindow);
  }

  TRect ToolRect(int i) const {
    int const left = 8 + i * (kToolWidth + 4);
    return TRect(left, kToolTop, left + kToolWidth, kToolTop + kToolHeight);
  }
  TPoint Screen(POINT client) {
    TPoint p(client.x, client.y);
    ClientToScreen(p);
    return p;
  }

  void Paint(TDC& dc, bool, TRect&, TPrintHelper const*) override {
    TRect client;
    GetClientRect(client);
    dc.FillSolidRect(TRect(0, 0, client.right, kToolTop * 2 + kToolHeight),
                     ::GetSysColor(COLOR_BTNFACE));
    dc.SelectFont(FontGui);
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < 3; ++i) {
      TRect r = ToolRect(i);
      ::DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
      dc.DrawTextA(kTools[i], -1, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    for (POINT const& p : {kAbovePoint, kRightArrowTip, kLeftArrowTip}) {
      Mark(dc, p);
    }
    dc.RestoreFont();
  }

  // A red cross where a popup points.
  static void Mark(TDC& dc, POINT p) {
    HPEN const pen = ::CreatePen(PS_SOLID, 1, RGB(220, 0, 0));
    HGDIOBJ const old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, p.x - 6, p.y, nullptr);
    ::LineTo(dc, p.x + 7, p.y);
    ::MoveToEx(dc, p.x, p.y - 6, nullptr);
    ::LineTo(dc, p.x, p.y + 7);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TTN_NEEDTEXTA) {
      auto& record = *reinterpret_cast<TTooltipText*>(lParam);
      UINT_PTR const tool = record.hdr.idFrom - kFirstTool;
      if (tool < 3) {
        record.CopyText(kTips[tool]);
      }
      return 0;
    }
    if (msg == WM_TIMER && wParam == kPopupTimer) {
      ::KillTimer(GetHandle(), kPopupTimer);
      ShowPopups();
      return 0;
    }
    return TWindow::WindowProc(msg, wParam, lParam);
  }

  // Rests the pointer on the first tool and waits for its tip.
  void ShowTip() {
    Tip = new TTooltip(this);
    Tip->Create();
    for (int i = 0; i < 3; ++i) {
      Tip->AddTool(TToolInfo(GetHandle(), ToolRect(i), kFirstTool + static_cast<UINT_PTR>(i)));
    }
    TRect const tool = ToolRect(0);
    TPoint const rest = Screen(POINT{tool.left + 20, tool.top + 14});
    ::SetCursorPos(rest.x, rest.y);
    MSG move{GetHandle(), WM_MOUSEMOVE, 0, 0, 0, POINT{rest.x, rest.y}};
    Tip->RelayEvent(move);
    DWORD const end = ::GetTickCount() + 3000;
    while (!Tip->IsTipShown() && ::GetTickCount() < end) {
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        UvelleDispatchMessage(msg);
      }
      ::Sleep(10);
    }
  }

  void ShowPopups() {
    TPopupText::Show("Popup text above its point", this, Screen(kAbovePoint), RelativeAbove, 6,
                     nullptr, -1, 0);
    Arrows[0] = TPopupArrow::Show("Arrow pointing right", TPopupArrow::PointsRight,
                                  TPopupArrow::InfoColors, Screen(kRightArrowTip));
    Arrows[1] = TPopupArrow::Show("Arrow pointing left", TPopupArrow::PointsLeft,
                                  TPopupArrow::Yellow, Screen(kLeftArrowTip));
    // Down to "Zoom" (the greyed item is passed over) and into its submenu.
    for (int i = 0; i < 5; ++i) {
      GraphicsTest::PressKey(VK_DOWN);
    }
    GraphicsTest::PressKey(VK_RIGHT);
  }

  void OpenMenu() {
    TPoint const corner = Screen(kMenuCorner);
    TRect const place(corner.x, corner.y - 20, corner.x + 80, corner.y);
    TSpeedMenu menu(MenuState, kMenuGerms, 0, this, TSpeedMenu::BelowRect | TSpeedMenu::AtLeftEdge,
                    &place);
    ::SetTimer(GetHandle(), kPopupTimer, 200, nullptr);
    menu.ExecutePopupMenu(true, false, true);
  }

  TTooltip* Tip = nullptr;
  TPopupArrow* Arrows[2] = {};
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TApplication app("PopupsShowcase");
  GraphicsTest::TCommonRscScope resources;
  EnableToolTips(true);
  SetKeyShortcutNameFinderCallback(NameShortcut);
  TShowcase showcase;
  showcase.Create();
  // In front first: a tip shows only while a window of the program is.
  ::ShowWindow(showcase.GetHandle(), SW_SHOWNORMAL);
  ::UpdateWindow(showcase.GetHandle());
  ::SetForegroundWindow(showcase.GetHandle());
  showcase.ShowTip();
  showcase.OpenMenu();
  // The menu stays open until a person closes it; then the program ends.
  delete showcase.Arrows[0];
  delete showcase.Arrows[1];
  return 0;
}
