#include "framework/gadgets/TMessageBar.h"

#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TUIBorder.h"
#include "framework/window/TFrameWindow.h"

#include <cstring>
#include <string>

namespace {

// Room above and below the text.
constexpr int kTextMargin = 3;

int TextHeight(TFont& font) {
  HDC const dc = GetDC(nullptr);
  HGDIOBJ const old = SelectObject(dc, font.GetGdiHandle());
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return metrics.tmHeight;
}

} // namespace

DEFINE_RESPONSE_TABLE1(TMessageBar, TWindow)
EV_MESSAGE(WM_PAINT, EvPaint, v),
    EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM), END_RESPONSE_TABLE;

TMessageBar::TMessageBar(TWindow* parent, TFont* font, TModule* module)
    : TGadgetWindow(parent, module), Font(font ? font : new TGadgetWindowFont) {
  Attr.Id = kMessageBarId;
  Attr.Style |= WS_CLIPSIBLINGS;
  Attr.H = TextHeight(*Font) + 2 * kTextMargin + 2;
}

TMessageBar::~TMessageBar() {
  delete[] HintText;
  delete Font;
}

void TMessageBar::SetupWindow() {
  TGadgetWindow::SetupWindow();
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(Font->GetGdiHandle()), 0);
}

void TMessageBar::SetText(char const* text) {
  Text = text ? text : "";
  if (Handle) {
    ::InvalidateRect(Handle, nullptr, TRUE);
  }
}

void TMessageBar::SetHintText(char const* text) {
  if (text == HintText) {
    return;
  }
  delete[] HintText;
  HintText = nullptr;
  if (text) {
    std::size_t const length = std::strlen(text);
    HintText = new char[length + 1];
    std::memcpy(HintText, text, length + 1);
  }
  if (Handle) {
    ::InvalidateRect(Handle, nullptr, TRUE);
  }
}

bool TMessageBar::EvEraseBkgnd(HDC dc) {
  RECT rect{};
  ::GetClientRect(Handle, &rect);
  ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

void TMessageBar::EvPaint() {
  TPaintDC dc(Handle);
  TRect client = GetClientRect();
  HGDIOBJ const oldFont = SelectObject(dc.GetHDC(), Font->GetGdiHandle());
  ::SetBkMode(dc.GetHDC(), TRANSPARENT);
  ::SetTextColor(dc.GetHDC(), ::GetSysColor(COLOR_BTNTEXT));
  // A hint covers the whole bar; otherwise the text sits in its sunken pane.
  if (HintText) {
    TRect area(5, 0, client.right, client.bottom);
    ::DrawTextA(dc.GetHDC(), HintText, -1, &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  } else {
    TRect pane(2, 2, client.right - 2, client.bottom - 2);
    ::DrawEdge(dc.GetHDC(), &pane, BDR_SUNKENOUTER, BF_RECT);
    TRect area(pane.left + 4, pane.top, pane.right - 4, pane.bottom);
    ::DrawTextA(dc.GetHDC(), Text.c_str(), -1, &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc.GetHDC(), oldFont);
}

DEFINE_RESPONSE_TABLE1(TStatusBar, TMessageBar)
EV_MESSAGE(kFrameSizeMessage, EvUvelleFrameSize, v_WPARAM_LPARAM), END_RESPONSE_TABLE;

TStatusBar::TStatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned modeIndicators,
                       TFont* font, TModule* module)
    : TMessageBar(parent, font, module), BorderStyle(style), ModeIndicators(modeIndicators) {
  // The decorated frame puts the bar back at its edge when it shows it.
  SetFlag(FlagFrameCommands);
}

void TStatusBar::EvUvelleFrameSize(WPARAM sizeType, LPARAM) {
  FrameSizeType = static_cast<unsigned>(sizeType);
}

TTipStatusBar::TTipStatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned modeIndicators,
                             TFont* font, TModule* module)
    : TStatusBar(parent, style, modeIndicators, font, module) {}

void TTipStatusBar::SetHintText(char const* text) {
  if (!IsHintTextEnabled()) {
    return;
  }
  std::string firstLine;
  if (text) {
    char const* const feed = std::strchr(text, '\n');
    firstLine.assign(text, feed ? static_cast<std::size_t>(feed - text) : std::strlen(text));
  }
  char const* const shown = text ? firstLine.c_str() : nullptr;
  if (UseTipsMode) {
    SetTextEx(shown);
  } else {
    TStatusBar::SetHintText(shown);
  }
}

StatusBar::StatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned modeIndicators,
                     TFont* font, TModule* module)
    : TTipStatusBar(parent, style, modeIndicators, font, module) {}
