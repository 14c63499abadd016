/*
 * Runs the menus opened from a bar of buttons and builds popups from menus or texts. While a
 * button's menu is open, its messages reach the bar: EvInitMenuPopup resets the gesture state,
 * EvTimer and EvMenuSelect record the mouse button and the window under the cursor, and
 * EvEnterIdle decides from them whether to cancel the menu. SwitchToAnother is how EvEnterIdle
 * tells the waiting EvLButtonDown to open the next menu. TMenuGadget and MultiPopup each own their
 * popup; the latter sorts its texts into a StringNode tree before making any menu.
 */
#include "framework/gadgets/TMenuBar.h"

#include "framework/gadgets/TButtonGadget.h"
#include "framework/window/TMenu.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// --- Menu bar ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TMenuBar, TGadgetWindow)
EV_MESSAGE(WM_INITMENUPOPUP, EvInitMenuPopup, v_U_U_B),
    EV_MESSAGE(WM_MENUSELECT, EvMenuSelect, v_U_U_W),
    EV_MESSAGE(WM_ENTERIDLE, EvEnterIdle, v_U_POINTER),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), END_RESPONSE_TABLE;

TMenuBar::TMenuBar(TWindow* parent)
    : TGadgetWindow(parent, Horizontal, new TGadgetWindowFont(10, false, false), nullptr) {}

// Each pass of the loop presses one button. If the mouse slides from button A to button B, the
// first pass returns with SwitchToAnother set and the second presses B at the cursor, without a
// new click.
void TMenuBar::EvLButtonDown(unsigned modKeys, TPoint& point) {
  TGadget* gadget = GadgetFromPoint(point);
  TPoint at = point;
  for (;;) {
    OpenGadget = gadget;
    // A menu button shows its menu here and comes back when it closes.
    TGadgetWindow::EvLButtonDown(modKeys, at);
    if (!SwitchToAnother) {
      break;
    }
    SwitchToAnother = false;
    // The cursor is read again because it may have moved since EvEnterIdle saw it; unless it is
    // still on a different menu button, the loop ends.
    TPoint const cursor = GetCursorClientPos();
    TGadget* const next = GadgetFromPoint(cursor);
    if (next == nullptr || next == gadget || dynamic_cast<TMenuButtonGadget*>(next) == nullptr) {
      break;
    }
    gadget = next;
    at = cursor;
  }
  OpenGadget = nullptr;
}

// Submenus send this message too, so each popup restarts the 300 ms wait and forgets the
// remembered window.
void TMenuBar::EvInitMenuPopup(HMENU menu, unsigned index, bool isSystem) {
  if (TimerId) {
    KillTimer(TimerId);
  }
  TimerId = SetTimer(kTimerId, 300);
  LeftButtonHeld = false;
  RememberedWindow = nullptr;
  TWindow::EvInitMenuPopup(menu, index, isSystem);
}

void TMenuBar::EvTimer(UINT_PTR id) {
  if (id != kTimerId) {
    return;
  }
  // A window timer repeats until killed; stopping it here samples the button once per popup.
  KillTimer(TimerId);
  TimerId = 0;
  // Still held 300 ms after the menu opened: a press-drag-release gesture.
  LeftButtonHeld = (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}

void TMenuBar::EvMenuSelect(unsigned item, unsigned flags, HMENU menu) {
  // Flags of 0xFFFF with a null menu report that the menu closed, so they record nothing.
  // Otherwise only the first selection after a popup opens is kept.
  if (!(flags == 0xFFFF && menu == nullptr) && RememberedWindow == nullptr) {
    RememberedWindow = WindowFromPoint(GetCursorPos());
  }
  TWindow::EvMenuSelect(item, flags, menu);
}

void TMenuBar::EvEnterIdle(unsigned source, HWND window) {
  TWindow::EvEnterIdle(source, window);
  TPoint const cursor = GetCursorPos();
  HWND const under = WindowFromPoint(cursor);
  if (under == Handle) {
    TPoint client = cursor;
    ScreenToClient(client);
    TGadget* const gadget = GadgetFromPoint(client);
    if (gadget && gadget != OpenGadget && dynamic_cast<TMenuButtonGadget*>(gadget)) {
      // Set before the cancel, because EvLButtonDown tests it as soon as the cancelled menu
      // returns control.
      SwitchToAnother = true;
      SendMessage(WM_CANCELMODE);
      return;
    }
  }
  // Letting go over the remembered window keeps the menu open; letting go over another one cancels
  // it.
  if (LeftButtonHeld && (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0 && RememberedWindow &&
      under != RememberedWindow) {
    SendMessage(WM_CANCELMODE);
  }
}

void TMenuBar::CleanupWindow() {
  if (TimerId) {
    KillTimer(TimerId);
    TimerId = 0;
  }
  TGadgetWindow::CleanupWindow();
}

// --- Menu gadget -------------------------------------------------------------------

TMenuGadget::TMenuGadget(TMenu& menu, TWindow* target, int id, TBorderStyle border, char* text,
                         TFont* font)
    : TTextGadget(id, border, Left, 15, text, font), Popup(new TPopupMenu(menu, AutoDelete)),
      Target(target) {
  SetShrinkWrap(true, true);
  // The first item's text, cut to 512 characters and a terminator, replaces the text argument. An
  // empty menu or an item without text leaves the argument in place.
  char first[513] = "";
  if (Popup->GetMenuItemCount() > 0 &&
      Popup->GetMenuString(0, first, sizeof first, MF_BYPOSITION) > 0) {
    SetText(first);
  }
}

TMenuGadget::~TMenuGadget() {
  delete Popup;
}

void TMenuGadget::LButtonDown(unsigned modKeys, TPoint& point) {
  TTextGadget::LButtonDown(modKeys, point);
  if (Window == nullptr || Window->GetHandle() == nullptr) {
    return;
  }
  TPoint corner = Bounds.TopLeft();
  Window->ClientToScreen(corner);
  // Commands go to the target only once it has a window; until then the gadget's own window gets
  // them.
  HWND const target = Target && Target->GetHandle() ? Target->GetHandle() : Window->GetHandle();
  Popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, corner, 0, target);
}

// --- Multi-level popup ---------------------------------------------------------------

namespace {

struct StringNode {
  std::string Text;
  bool IsFolder = false;
  int Number = 0;
  std::vector<std::unique_ptr<StringNode>> Children;

  // Case-blind text, then folders before items.
  static bool Before(StringNode const& a, std::string const& text, bool folder) {
    int const order = ::lstrcmpiA(a.Text.c_str(), text.c_str());
    if (order != 0) {
      return order < 0;
    }
    return a.IsFolder && !folder;
  }

  // Returns the child of that text and kind, or inserts one in sorted place. A repeated item
  // therefore keeps its first number, while a folder and an item may share a text.
  StringNode* Find(std::string const& text, bool folder, int number) {
    for (auto& child : Children) {
      if (child->IsFolder == folder && ::lstrcmpiA(child->Text.c_str(), text.c_str()) == 0) {
        return child.get();
      }
    }
    auto node = std::make_unique<StringNode>();
    node->Text = text;
    node->IsFolder = folder;
    node->Number = number;
    auto at = Children.begin();
    while (at != Children.end() && Before(**at, text, folder)) {
      ++at;
    }
    return Children.insert(at, std::move(node))->get();
  }

  void Fill(HMENU menu, int checkedId) const {
    for (auto const& child : Children) {
      if (child->IsFolder) {
        if (child->Children.empty()) {
          continue;
        }
        // Once appended, the submenu belongs to its parent menu and is destroyed with it.
        HMENU const sub = ::CreatePopupMenu();
        child->Fill(sub, checkedId);
        ::AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub),
                      child->Text.c_str());
      } else {
        UINT const check = child->Number == checkedId ? MF_CHECKED : MF_UNCHECKED;
        ::AppendMenuA(menu, MF_STRING | check, static_cast<UINT_PTR>(child->Number),
                      child->Text.c_str());
      }
    }
  }
};

} // namespace

MultiPopup::MultiPopup(TFlexList<LString<char>> const& texts, int firstId, int checkedId)
    : Popup(new TPopupMenu(AutoDelete)) {
  StringNode root;
  int number = firstId;
  // The number advances for every text, even one that adds no item, so a command id minus firstId
  // is the list index. From 100, "Edit\Copy", "Edit\Paste" and "View" get 100, 101 and 102, the
  // first two in one Edit folder.
  for (LString<char>* text = texts.GetFirst(); text; text = texts.GetNext(text), ++number) {
    char const* p = text->GetString().c_str();
    while (*p == '\\') {
      ++p;
    }
    StringNode* node = &root;
    while (*p) {
      char const* const end = std::strchr(p, '\\');
      if (end == nullptr) {
        node->Find(p, false, number);
        break;
      }
      node = node->Find(std::string(p, end), true, number);
      p = end;
      while (*p == '\\') {
        ++p;
      }
    }
  }
  root.Fill(Popup->GetHandle(), checkedId);
}

MultiPopup::~MultiPopup() {
  delete Popup;
}

void MultiPopup::Track(TWindow& owner, int flags) {
  if (Popup == nullptr) {
    return;
  }
  owner.SetFocus();
  Popup->TrackPopupMenu(static_cast<UINT>(flags), TWindow::GetCursorPos(), 0, owner.GetHandle());
}

TString<char> MultiPopup::GetToken(TFlexList<LString<char>> const& texts, int index) {
  LString<char>* const text = texts[index];
  if (text == nullptr) {
    return TString<char>("");
  }
  char const* const all = text->GetString().c_str();
  char const* const last = std::strrchr(all, '\\');
  return TString<char>(last ? last + 1 : all);
}
