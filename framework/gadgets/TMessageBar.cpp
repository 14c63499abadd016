/*
 * Shows hints, texts and keyboard modes in bars made of gadgets. A hint either goes into the text
 * pane or is kept in HintText, which PaintGadgets then draws instead of the gadgets. The status
 * bar keeps its mode panes and size grip at the tail of the gadget list, and NumModeIndicators is
 * the length of that tail: insertion, spacing and the grip's coming and going all depend on it.
 * The mode texts are shared by all status bars and read in the constructor, so they must be set
 * before a bar is built.
 */
#include "framework/gadgets/TMessageBar.h"

#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"

#include <cstring>
#include <string>

namespace {

std::vector<TString<char>> gModeTexts;

// The keys of the mode bits, 0 for the text-only ones.
constexpr int kModeKeys[] = {0, VK_CAPITAL, VK_NUMLOCK, VK_SCROLL, VK_INSERT, 0};

// Two nulls are equal, but null and an empty string differ, so clearing a hint is not mistaken for
// showing an empty one.
bool SameText(char const* a, char const* b) {
  return a == b || (a && b && std::strcmp(a, b) == 0);
}

} // namespace

// --- Message bar ---------------------------------------------------------------------

TMessageBar::TMessageBar(TWindow* parent, TFont* font, TModule* module)
    : TGadgetWindow(parent, Horizontal, font, module) {
  Attr.Id = kMessageBarId;
  Attr.Style |= WS_CLIPSIBLINGS;
  auto* const pane = new TTextGadget(kTextPaneId, TGadget::Recessed, TTextGadget::Left, 10);
  // This pane takes the spare width, which pushes panes inserted after it towards the right end.
  pane->SetWideAsPossible(true);
  InsertGadget(*pane);
}

TMessageBar::~TMessageBar() {
  delete[] HintText;
}

void TMessageBar::SetText(char const* text) {
  SetMessageText(kTextPaneId, text);
}

// Answers an empty string, never null, when the pane is missing or has no text.
char const* TMessageBar::GetText() const {
  auto* const pane = dynamic_cast<TTextGadget*>(GadgetWithId(kTextPaneId));
  char const* const text = pane ? pane->GetText() : nullptr;
  return text ? text : "";
}

void TMessageBar::SetMessageText(int id, char const* text) {
  if (auto* const pane = dynamic_cast<TTextGadget*>(GadgetWithId(id))) {
    pane->SetText(text);
  }
}

void TMessageBar::SetHintText(char const* text) {
  // Compared by text: callers pass temporary or reused buffers.
  if (SameText(text, HintText)) {
    return;
  }
  delete[] HintText;
  HintText = nullptr;
  if (text) {
    // The bar keeps its own copy, which the destructor frees, so the caller's buffer may go once
    // this returns.
    std::size_t const length = std::strlen(text);
    HintText = new char[length + 1];
    std::memcpy(HintText, text, length + 1);
  }
  if (Handle) {
    Invalidate(true);
  }
}

void TMessageBar::PaintGadgets(TDC& dc, bool erase, TRect& area) {
  // The line occupies the top edge only, so a repaint that starts lower down skips it.
  if (HighlightLine && area.top <= 0) {
    TRect const line(area.left, 0, area.right, ::GetSystemMetrics(SM_CYBORDER));
    HBRUSH const brush = ::CreateSolidBrush(::GetSysColor(COLOR_BTNHIGHLIGHT));
    ::FillRect(dc.GetHDC(), &line, brush);
    ::DeleteObject(brush);
  }
  if (HintText == nullptr) {
    TGadgetWindow::PaintGadgets(dc, erase, area);
    return;
  }
  // The hint is centred by font height: a client height of 20 and a font height of 14 put it at y
  // = 3. The gadgets are not painted in this case, and clearing the hint brings them back with the
  // next paint.
  TRect const client = GetClientRect();
  int const oldMode = ::SetBkMode(dc.GetHDC(), TRANSPARENT);
  ::SetBkColor(dc.GetHDC(), ::GetSysColor(COLOR_BTNFACE));
  ::SetTextColor(dc.GetHDC(), ::GetSysColor(COLOR_BTNTEXT));
  ::TextOutA(dc.GetHDC(), 5, (client.Height() - FontHeight) / 2, HintText,
             static_cast<int>(std::strlen(HintText)));
  ::SetBkMode(dc.GetHDC(), oldMode);
}

// Moves the gadgets down so that they do not cover the highlight line; GetDesiredSize adds the
// height for it.
void TMessageBar::GetInnerRect(TRect& rect) {
  TGadgetWindow::GetInnerRect(rect);
  if (HighlightLine) {
    rect.top += ::GetSystemMetrics(SM_CYBORDER);
  }
}

void TMessageBar::GetDesiredSize(TSize& size) {
  TGadgetWindow::GetDesiredSize(size);
  if (HighlightLine) {
    size.cy += 1;
  }
}

// --- Status bar ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TStatusBar, TMessageBar)
EV_MESSAGE(WM_NCHITTEST, EvNCHitTest, U_POINT),
    EV_MESSAGE(WM_NCLBUTTONDOWN, EvGripButtonDown, v_U_POINT),
    EV_MESSAGE(kFrameSizeMessage, EvUvelleFrameSize, v_WPARAM_LPARAM), END_RESPONSE_TABLE;

TStatusBar::TStatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned modeIndicators,
                       TFont* font, TModule* module)
    : TMessageBar(parent, font, module), BorderStyle(style), ModeIndicators(modeIndicators) {
  // The decorated frame puts the bar back at its edge when it shows it.
  SetFlag(FlagFrameCommands);
  // Spacing counts in layout units by default, so this asks for two units before each mode pane.
  if (style != TGadget::Plain && style != TGadget::Embossed) {
    Spacing.Value = 2;
  }
  if (style == TGadget::Plain) {
    // The panes' plain borders overlap the bar's edge.
    Margins = TGadgetMargins(TGadgetMargins::BorderUnits, -1, -1, -1, -1);
  } else if (style == TGadget::Raised || style == TGadget::Recessed) {
    int const right = LayoutUnitsToPixels((modeIndicators & SizeGrip) ? 1 : 4);
    int const border = ::GetSystemMetrics(SM_CYBORDER);
    Margins = TGadgetMargins(TGadgetMargins::Pixels, LayoutUnitsToPixels(4), right, border, border);
  }
  // The base constructor inserted this pane before the override of InsertGadget was in effect, so
  // it has not yet been given the bar's border style.
  if (TGadget* const pane = FirstGadget()) {
    pane->SetBorderStyle(style);
  }
  StartInserting();
  std::vector<TString<char>> const& texts = gModeTexts;
  for (unsigned bit = 0; bit < 6; ++bit) {
    // A mode with no text gets no pane, even when its bit is set. With CapsLock and NumLock (0x06)
    // and all texts given, bits 1 and 2 make panes 30002 and 30003.
    if (!(modeIndicators & (1u << bit)) || bit >= texts.size()) {
      continue;
    }
    int const id = 30001 + static_cast<int>(bit);
    TTextGadget* pane;
    if (kModeKeys[bit]) {
      pane = new TModeGadget(kModeKeys[bit], texts[bit].c_str(), id, style, TTextGadget::Center);
    } else {
      pane = new TTextGadget(id, style, TTextGadget::Left,
                             static_cast<unsigned>(texts[bit].GetLength()), texts[bit].c_str());
      pane->SetEnabled(false);
    }
    TGadgetMargins margins = pane->GetMargins();
    margins.Left = margins.Right = 2;
    pane->SetMargins(margins);
    // The base version appends at the end. This class's own version would put each pane in front
    // of the mode panes already there and so reverse their order.
    TGadgetWindow::InsertGadget(*pane, After, nullptr);
    ++NumModeIndicators;
  }
  // Goes last, so that the grip ends up at the end of the list.
  if (modeIndicators & SizeGrip) {
    InsertSizeGrip();
  }
  StopInserting();
}

// Replaces the whole list; null leaves it empty. Empty parts are kept because position selects the
// mode: "A||B" gives three texts, the second one empty. Bars that already exist keep their panes.
void TStatusBar::SetModeTexts(char const* barSeparated) {
  gModeTexts.clear();
  if (barSeparated == nullptr) {
    return;
  }
  std::string const all(barSeparated);
  std::size_t start = 0;
  for (;;) {
    std::size_t const bar = all.find('|', start);
    // Without a further bar the count is larger than what remains, and substr stops at the end of
    // the text.
    gModeTexts.emplace_back(all.substr(start, bar - start).c_str());
    if (bar == std::string::npos) {
      break;
    }
    start = bar + 1;
  }
}

std::vector<TString<char>> const& TStatusBar::GetModeTexts() {
  return gModeTexts;
}

// Finds the pane from the bit's position: CapsLock (0x02) is bit 1, hence id 30002. The state is
// recorded even when the bar has no such pane, so GetModeIndicator still answers correctly.
void TStatusBar::SetModeIndicator(TModeIndicator indicator, bool on) {
  unsigned bit = 0;
  while (bit < 7 && (1u << bit) != indicator) {
    ++bit;
  }
  if (TGadget* const pane = GadgetWithId(30001 + static_cast<int>(bit))) {
    pane->SetEnabled(on);
  }
  if (on) {
    ModeIndicatorState |= indicator;
  } else {
    ModeIndicatorState &= ~static_cast<unsigned>(indicator);
  }
}

TGadget* TStatusBar::GetSizeGrip() const {
  return GadgetWithId(TGadget::kSizeGripId);
}

TGadget* TStatusBar::FirstModePane() const {
  unsigned const count = static_cast<unsigned>(GadgetCount());
  // The second test keeps the unsigned subtraction below from wrapping. With five gadgets and a
  // tail of three, the first mode pane is at index 2.
  if (NumModeIndicators == 0 || NumModeIndicators > count) {
    return nullptr;
  }
  return (*this)[count - NumModeIndicators];
}

void TStatusBar::InsertGadget(TGadget& gadget, TPlacement placement, TGadget* sibling) {
  gadget.SetBorderStyle(BorderStyle);
  unsigned const count = static_cast<unsigned>(GadgetCount());
  // With one text pane, three mode panes and a grip, the index is 5 - 4 - 1 = 0, so the new pane
  // follows the text pane. A sibling given by the caller is used as it is.
  if (sibling == nullptr && count > NumModeIndicators) {
    // New panes go before the mode panes and the grip.
    sibling = (*this)[count - NumModeIndicators - 1];
    placement = After;
  }
  TGadgetWindow::InsertGadget(gadget, placement, sibling);
}

// The grip counts as part of the tail. Callers make sure that there is none yet, since nothing
// here checks for one.
void TStatusBar::InsertSizeGrip() {
  auto* const grip = new TSizeGripGadget(TGadget::kSizeGripId);
  TGadgetWindow::InsertGadget(*grip, After, nullptr);
  TRect bounds = grip->GetBounds();
  bounds.Enlarge(1);
  grip->SetBounds(bounds);
  grip->SetVisible(true);
  ++NumModeIndicators;
}

// With wide hints off, the hint overwrites the text pane's own text, which is not saved.
void TStatusBar::SetHintText(char const* text) {
  if (WideHints) {
    TMessageBar::SetHintText(text);
  } else {
    SetText(text);
  }
}

void TStatusBar::PositionGadget(TGadget* previous, TGadget* next, TPoint& point) {
  // Moving left by one border width lets neighbouring plain borders share a line.
  if (BorderStyle == TGadget::Plain) {
    point.x -= ::GetSystemMetrics(SM_CXBORDER);
  }
  // The grip gets no spacing, although it belongs to the tail that FirstModePane starts.
  if (next == nullptr || next->GetId() == TGadget::kSizeGripId) {
    return;
  }
  // Mode panes are the gadgets at the end of the list.
  bool isMode = false;
  for (TGadget* gadget = FirstModePane(); gadget; gadget = gadget->NextGadget()) {
    isMode = isMode || gadget == next;
  }
  if (!isMode) {
    return;
  }
  switch (Spacing.Units) {
  case TGadgetMargins::Pixels:
    point.x += Spacing.Value;
    break;
  case TGadgetMargins::LayoutUnits:
    point.x += LayoutUnitsToPixels(Spacing.Value);
    break;
  case TGadgetMargins::BorderUnits:
    point.x += Spacing.Value * ::GetSystemMetrics(SM_CXBORDER);
    break;
  }
  (void)previous;
}

// Answering HTBOTTOMRIGHT over the grip makes the system send the following press as
// WM_NCLBUTTONDOWN with that code, which EvGripButtonDown acts on. Gadget bounds are in client
// coordinates, hence the conversion.
unsigned TStatusBar::EvNCHitTest(TPoint& screenPoint) {
  TGadget* const grip = GetSizeGrip();
  if (grip && grip->GetEnabled() && grip->IsVisible() && Handle) {
    TPoint client = screenPoint;
    ScreenToClient(client);
    TRect const& bounds = grip->GetBounds();
    if (client.x >= bounds.left && client.x <= bounds.right && client.y >= bounds.top &&
        client.y <= bounds.bottom) {
      return HTBOTTOMRIGHT;
    }
  }
  return TWindow::EvNCHitTest(screenPoint);
}

void TStatusBar::EvGripButtonDown(unsigned hitTest, TPoint&) {
  // The system would size the bar inside its frame; the grip sizes the
  // frame, as a system status bar's grip does.
  HWND const frame = Handle ? ::GetAncestor(Handle, GA_ROOT) : nullptr;
  // The low four bits of SC_SIZE name the edge to drag: 0xF000 with WMSZ_BOTTOMRIGHT (8) gives
  // 0xF008.
  if (hitTest == HTBOTTOMRIGHT && frame && frame != Handle) {
    ::SendMessageA(frame, WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT,
                   static_cast<LPARAM>(::GetMessagePos()));
    return;
  }
  DefaultProcessing();
}

void TStatusBar::EvUvelleFrameSize(WPARAM sizeType, LPARAM) {
  if (sizeType == SIZE_MAXIMIZED) {
    if (TGadget* const grip = GetSizeGrip()) {
      // Removing only unlinks the gadget, so it is deleted here, and the tail count must drop with
      // it or FirstModePane would take in an ordinary pane.
      Remove(*grip);
      delete grip;
      if (NumModeIndicators > 0) {
        --NumModeIndicators;
      }
      LayoutSession();
    }
  } else if (sizeType == SIZE_RESTORED) {
    // ModeIndicators keeps its SizeGrip bit while the grip is gone, which is how a restored frame
    // knows to bring it back. The second test stops repeated restore messages from adding another.
    if ((ModeIndicators & SizeGrip) && GetSizeGrip() == nullptr) {
      InsertSizeGrip();
      LayoutSession();
    }
  }
}

// --- Tip status bar ------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TTipStatusBar, TStatusBar)
EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT), END_RESPONSE_TABLE;

TTipStatusBar::TTipStatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned modeIndicators,
                             TFont* font, TModule* module)
    : TStatusBar(parent, style, modeIndicators, font, module) {}

// A horizontal bar gets 6 border units left and right and 2 above and below; a vertical one keeps
// its numbers and only changes their unit.
void TTipStatusBar::UseTips() {
  UseTipsMode = true;
  if (Direction == Horizontal) {
    Margins = TGadgetMargins(TGadgetMargins::BorderUnits, 6, 6, 2, 2);
  } else {
    Margins.Units = TGadgetMargins::BorderUnits;
  }
}

void TTipStatusBar::SetHintText(char const* text) {
  if (!IsHintTextEnabled() || dynamic_cast<TTextGadget*>(FirstGadget()) == nullptr) {
    return;
  }
  std::string firstLine;
  if (text) {
    char const* const feed = std::strchr(text, '\n');
    firstLine.assign(text, feed ? static_cast<std::size_t>(feed - text) : std::strlen(text));
  }
  // Null stays null so that the hint is cleared rather than replaced by an empty one. Otherwise
  // "Open\nOpens a file" is passed on as "Open"; firstLine must outlive the calls below.
  char const* const shown = text ? firstLine.c_str() : nullptr;
  if (UseTipsMode) {
    SetTextEx(shown);
  } else {
    TStatusBar::SetHintText(shown);
  }
}

void TTipStatusBar::EvMouseMove(unsigned modKeys, TPoint& point) {
  TUIThreadData* const data = UseTipsMode ? GetUIThreadData() : nullptr;
  if (data == nullptr) {
    TGadgetWindow::EvMouseMove(modKeys, point);
    return;
  }
  // The panes of a tips bar show hints while the mouse moves over them; the
  // thread's switch goes back to what it was, also when a gadget throws.
  struct TRestore {
    TUIThreadData* Data;
    bool Was;
    ~TRestore() { Data->HintsEnabled = Was; }
  } const restore{data, data->HintsEnabled};
  // Set only after restore has saved the old value, which its destructor puts back when the method
  // is left.
  data->HintsEnabled = true;
  TGadgetWindow::EvMouseMove(modKeys, point);
}

void TTipStatusBar::EvLButtonDown(unsigned modKeys, TPoint& point) {
  TGadgetWindow::EvLButtonDown(modKeys, point);
}
