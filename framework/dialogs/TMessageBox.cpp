/*
 * Shows a marked-up message in a dialog and makes the box fit it. The constructor parses the text
 * into display text, labels, icon and status key and makes the objects for the template's
 * controls; once the window exists, SetupWindow runs Layout, which measures, sizes and places
 * everything. Layout finds the text's size by trial: FormatText asks the rich edit for it, and
 * WindowProc stores the answer in RequestedWidth and RequestedHeight. A pressed button closes the
 * box with its control id, Destroy turns a cancel into the escape button, and CleanupWindow
 * records the check box.
 */
#include "framework/dialogs/TMessageBox.h"

#include "foundation/text/LocalizedStrings.h"
#include "framework/controls/TButton.h"
#include "framework/controls/TStatic.h"
#include "framework/dialogs/MessageMarkup.h"
#include "framework/dialogs/MessageShowStatus.h"
#include "framework/dialogs/SmallDialogControls.h"
#include "framework/window/TApplication.h"
#include "framework/window/TEarlyInitInfo.h"
#include "framework/window/TUIThreadData.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Below this width a reported size means the text did not format.
constexpr int kNarrowestReport = 60;

TApplication* ApplicationObject() {
  TUIThreadData* const data = GetUIThreadData();
  return data ? data->Application : nullptr;
}

// The name the program calls itself, made bold in messages.
char const* ApplicationShortName() {
  // An early name that is set and not empty wins over the application object's; without either the
  // result is "", never null.
  if (TEarlyInitInfo* const info = GetEarlyInitInfo(); info && info->AppName && *info->AppName) {
    return info->AppName;
  }
  TApplication* const application = ApplicationObject();
  return application && application->GetName() ? application->GetName() : "";
}

// The widest double-quoted run of the text, in pixels of the font.
int WidestQuotedString(HWND window, std::string const& text) {
  HDC const dc = ::GetDC(window);
  HGDIOBJ const old =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0)));
  int widest = 0;
  std::size_t open = text.find('"');
  while (open != std::string::npos) {
    // Both quotes are measured with the run: in Say "ab" now they stand at 4 and 7, so 4
    // characters count. A quote without a partner ends the scan.
    std::size_t const close = text.find('"', open + 1);
    if (close == std::string::npos) {
      break;
    }
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text.data() + open, static_cast<int>(close - open + 1), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
    open = text.find('"', close + 1);
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return widest;
}

TRect WindowRectIn(HWND parent, HWND child) {
  TRect rect;
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

} // namespace

// ---- TTransparentRichEdit ----

TTransparentRichEdit::TTransparentRichEdit(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {}

TTransparentRichEdit::TTransparentRichEdit(TWindow* parent, int id, TRect const& rect, DWORD style,
                                           DWORD exStyle)
    : TControl(parent, id, nullptr, rect.left, rect.top, rect.Width(), rect.Height()) {
  Attr.Style = style | WS_CHILD | WS_VISIBLE;
  Attr.ExStyle = exStyle;
}

void TTransparentRichEdit::SetupWindow() {
  TControl::SetupWindow();
  if (UsingRichEdit2()) {
    SetExStyle(GetExStyle() | WS_EX_TRANSPARENT);
  }
  // A rich edit that paints its own background anyway (as some versions do
  // despite the transparent style) paints it in the dialog's colour.
  SendMessage(EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(::GetSysColor(COLOR_BTNFACE)));
}

LRESULT TTransparentRichEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_VSCROLL) {
    // The text moves over the parent's background, which must show again.
    InvalidateBehind();
  }
  return TControl::WindowProc(msg, wParam, lParam);
}

// ---- TMessageBox ----

TMessageBox::TMessageBox(TWindow* parent, char const* text, char const* caption, int defaultButton,
                         int escapeButton)
    : Dialog(parent, kMessageBoxTemplate, GetLocalizedRsc()), IconId(kInformationIconId), Buttons{},
      Labels(6, 2), Mnemonics(6, 2), RequestedWidth(0), RequestedHeight(0), Text(nullptr),
      DontShow(nullptr), Band(nullptr), Icon(nullptr), DefaultButton(defaultButton),
      EscapeButton(escapeButton), Suppressible(false) {
  TControl::InitRichEdit();
  ::InitCommonControls();
  SetFlag(FlagNoFold);
  if (caption == nullptr) {
    TApplication* const application = ApplicationObject();
    caption = application && application->GetName() ? application->GetName() : "";
  }
  Caption = caption;
  SetCaption(Caption.c_str());

  TMessageMarkup const markup = ParseMessageMarkup(text);
  char const* const fontTable = GetStaticString(kRichTextFontTableMessage);
  // Kept beside DisplayText, which may hold rich text codes, because Layout looks for quoted
  // strings in the plain words.
  PlainText = markup.Text;
  if (TControl::IsGoodRichEdit2() && fontTable && *fontTable && std::strcmp(fontTable, "***")) {
    DisplayText = BuildMessageRichText(markup.Text.c_str(), fontTable, ApplicationShortName());
  } else {
    DisplayText = markup.Text;
  }

  for (int i = 0; i < markup.Labels.GetCount() && i < kMaxMessageButtons; ++i) {
    Labels.Append(markup.Labels[i]);
  }
  if (Labels.GetCount() == 0) {
    // A box without buttons could not be closed: it gets the single OK
    // button, which Escape and the close box press too.
    TMessageMarkup const ok = ParseMessageMarkup(GetStaticString(kOkButtonMessage));
    Labels.Append(ok.Labels.GetCount() ? ok.Labels[0] : TString<char>("OK"));
  }
  // This overrides even an escapeButton of -1, so a box with one button can always be cancelled.
  if (Labels.GetCount() == 1) {
    EscapeButton = 0;
  }
  if (::GetSystemMetrics(SM_DBCSENABLED)) {
    // The zeros keep Mnemonics parallel to Labels, one entry for each label.
    for (int i = 0; i < Labels.GetCount(); ++i) {
      Mnemonics.Append(0);
    }
  } else {
    Mnemonics = AssignMnemonics(Labels);
  }

  StatusKey = markup.StatusKey;
  Suppressible = markup.Suppressible;
  IconId = markup.IconId;

  Icon = CreateIconControl(kMessageBoxIcon, IconId, true, GetCommonRsc());
  // Each possible button gets its object here, whatever the number of labels; Layout destroys the
  // windows of those left over.
  for (int i = 0; i < kMaxMessageButtons; ++i) {
    Buttons[i] = CreateButton(kMessageBoxFirstButton + i);
  }
  DontShow = new TCheckBox(this, kMessageBoxDontShow);
  Band = new TStatic(this, kMessageBoxBand, 0u);
  Text = new TTransparentRichEdit(this, kMessageBoxText);
}

TMessageBox::~TMessageBox() = default;

// Lays the text out at the given width and leaves the size it needs in RequestedWidth and
// RequestedHeight. EM_REQUESTRESIZE makes the control send EN_REQUESTRESIZE, which reaches
// WindowProc before the SendMessageA call returns. Clearing both fields first tells a missing
// report from the one of an earlier call.
void TMessageBox::FormatText(int width, int height) {
  HWND const text = GetDlgItem(kMessageBoxText);
  ::SetWindowPos(text, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  RECT format{0, 0, width, height};
  ::SendMessageA(text, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
  RequestedWidth = 0;
  RequestedHeight = 0;
  ::SendMessageA(text, EM_REQUESTRESIZE, 0, 0);
  if (RequestedHeight <= 0) {
    // A text that reports nothing keeps the size it was given.
    RequestedWidth = width;
    RequestedHeight = height;
  }
}

void TMessageBox::SetupWindow() {
  Dialog::SetupWindow();
  SetCaption(Caption.c_str());
  Layout();
}

// The order matters: the template's positions are read before the window is resized, and the rich
// edit has its text before FormatText first asks for a size. Button widths come before the text
// search because the button row limits how narrow the box may be.
void TMessageBox::Layout() {
  TRect client;
  GetClientRect(client);
  int band = 0;
  int checkLeft = 0;
  int checkFromBottom = 0;
  int bandFromBottom = 0;
  // The check box and separator are remembered by their distance from the bottom edge, since the
  // final height is not known yet. With a client height of 200, a check box at 170 and a separator
  // at 160, the distances are 30 and 40, and band is 40.
  if (Suppressible) {
    TRect const check = WindowRectIn(Handle, GetDlgItem(kMessageBoxDontShow));
    TRect const separator = WindowRectIn(Handle, GetDlgItem(kMessageBoxBand));
    checkLeft = check.left;
    checkFromBottom = client.bottom - check.top;
    bandFromBottom = client.bottom - separator.top;
    band = std::max(checkFromBottom, bandFromBottom);
  } else {
    DontShow->ShowWindow(SW_HIDE);
    DontShow->Destroy();
    Band->ShowWindow(SW_HIDE);
    Band->Destroy();
  }

  HWND const text = GetDlgItem(kMessageBoxText);
  ::SetWindowTextA(text, DisplayText.c_str());

  auto dluX = [this](int units) {
    TRect rect(0, 0, units, 0);
    ::MapDialogRect(Handle, &rect);
    return static_cast<int>(rect.right);
  };
  auto dluY = [this](int units) {
    TRect rect(0, 0, 0, units);
    ::MapDialogRect(Handle, &rect);
    return static_cast<int>(rect.bottom);
  };

  // Buttons: as wide as the widest label, at least as the template's.
  int const n = std::min(Labels.GetCount(), kMaxMessageButtons);
  TRect const firstButton = WindowRectIn(Handle, GetDlgItem(kMessageBoxFirstButton));
  int f = firstButton.Width();
  int const buttonHeight = firstButton.Height();
  {
    HWND const button = GetDlgItem(kMessageBoxFirstButton);
    HDC const dc = ::GetDC(button);
    HGDIOBJ const old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(button, WM_GETFONT, 0, 0)));
    for (int i = 0; i < n; ++i) {
      std::string shown;
      for (char const* p = Labels[i].c_str(); *p; ++p) {
        // Access key marks are not drawn, so they are not measured: "&Yes" counts as "Yes", and
        // "A&&B" as "A&B", because the first of two marks is kept and the second skipped.
        if (*p == '&' && p[1] != '&') {
          continue;
        }
        shown += *p;
      }
      SIZE size{};
      ::GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
      f = std::max(f, static_cast<int>(size.cx) + 2 * dluX(4));
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(button, dc);
  }
  for (int i = 0; i < kMaxMessageButtons; ++i) {
    if (i < n) {
      ::SetWindowTextA(GetDlgItem(kMessageBoxFirstButton + i), Labels[i].c_str());
    } else {
      Buttons[i]->ShowWindow(SW_HIDE);
      Buttons[i]->Destroy();
    }
  }
  // An index outside the shown buttons, such as -1, leaves the template's default button and focus
  // alone.
  if (DefaultButton >= 0 && DefaultButton < n) {
    SendMessage(DM_SETDEFID, static_cast<WPARAM>(kMessageBoxFirstButton + DefaultButton));
    SetFocusedControl(kMessageBoxFirstButton + DefaultButton);
  }

  int const h = n * f + (n - 1) * dluX(6);
  int const m = dluX(6);
  int const v = dluY(6);

  ::SendMessageA(text, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
  // The event mask set above must be in place before the first FormatText: without it the control
  // sends no EN_REQUESTRESIZE, and each call would fall back to the size it was given.
  RequestedWidth = 0;
  RequestedHeight = 0;

  POINT cursor{};
  ::GetCursorPos(&cursor);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoA(::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor);
  TRect const screen(monitor.rcMonitor);
  TRect window;
  GetWindowRect(window);
  int const ncWidth = window.Width() - client.Width();
  int const ncHeight = window.Height() - client.Height();

  TRect const iconRect = WindowRectIn(Handle, GetDlgItem(kMessageBoxIcon));
  int const iconWidth = iconRect.Width();
  int const iconHeight = iconRect.Height();

  // The narrowest width the search starts from, the widest it may reach and
  // the tallest the text may become.
  int w0 = std::max(WidestQuotedString(Handle, PlainText.c_str()) + 20, h);
  w0 = std::min(w0, screen.Width() * 9 / 10 - iconWidth - 3 * m);
  int const u = std::max(w0, dluX(184));
  // The widest width tried is twice the button row, at most 600, but not below u. With u 300, a
  // row of 260 gives 520, while a row of 120 gives 240, which is raised to 300, so a single
  // FormatText is enough.
  int const e = std::max(std::min(2 * h, 600), u);
  // What remains of 80% of the screen height after frame, margins, buttons and band; at least 1,
  // so that the text never gets a zero or negative height.
  int const t = std::max(screen.Height() * 8 / 10 - ncHeight - 3 * v - buttonHeight - band, 1);

  if (u == e) {
    FormatText(u, t);
  } else {
    int lo = u;
    int hi = e;
    while (lo < hi) {
      // Halves the range towards the narrowest width at which the text is no taller than t. From
      // 300 to 520 the first try is 410: too tall goes on with 411 to 520, a fit with 300 to 409.
      int const w = (lo + hi) / 2;
      FormatText(w, t);
      if (RequestedHeight > t) {
        lo = w + 1;
      } else {
        hi = w - 1;
      }
    }
    FormatText(std::max(lo, u), t);
  }

  // The narrowest width that keeps the height the text needs now.
  if (RequestedWidth >= kNarrowestReport) {
    // Searches below the reported width for one that adds no line. With a height of 48 and a range
    // of 300 to 500 the first try is 400: if the height is still 48, its reported width becomes
    // best and the search goes narrower, otherwise wider.
    int const height = RequestedHeight;
    int lo = w0;
    int hi = RequestedWidth;
    int best = RequestedWidth;
    while (lo < hi) {
      int const w = (lo + hi) / 2;
      FormatText(w, t);
      if (RequestedWidth < kNarrowestReport) {
        break;
      }
      if (RequestedHeight == height) {
        best = RequestedWidth;
        hi = w - 1;
      } else {
        lo = w + 1;
      }
    }
    // The last try may have been a rejected width, so the text is formatted once more to make the
    // Requested fields belong to best.
    FormatText(best, t);
  }
  int const textWidth = RequestedWidth;
  int const textHeight = std::min(RequestedHeight, t);

  // With h 260, a text of 300 by 48, an icon of 32 by 32, m and v 10, buttons 25 high and no band,
  // L is max(260, 342) + 20 = 362 and H is 40 + 48 + 25 = 113.
  int const L = std::max(h, textWidth + iconWidth + m) + 2 * m;
  int const H = band + 4 * v + std::max(iconHeight, textHeight) + buttonHeight;
  TRect placed(0, 0, L + ncWidth, H + ncHeight);
  // The monitor's own left and top are added because a second monitor does not start at 0.
  placed.MoveTo(screen.left + (screen.Width() - placed.Width()) / 2,
                screen.top + (screen.Height() - placed.Height()) / 2);
  SetWindowPos(nullptr, placed.left, placed.top, placed.Width(), placed.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);

  int const buttonsTop = H - v - band - buttonHeight;
  for (int i = 0; i < n; ++i) {
    ::SetWindowPos(GetDlgItem(kMessageBoxFirstButton + i), nullptr, (L - h) / 2 + i * (f + m),
                   buttonsTop, f, buttonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // With the numbers above the text starts at 42 + 10 = 52, just one margin right of the icon,
  // which stands at m. When the button row is the wider part, the spare width is split on both
  // sides of the text.
  int const textLeft = iconWidth + m + (L - textWidth - iconWidth - m) / 2;
  int const textTop = (buttonsTop - v - textHeight) / 2;
  ::SetWindowPos(text, nullptr, textLeft, textTop, textWidth, textHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  RECT format{0, 0, textWidth, textHeight};
  ::SendMessageA(text, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
  ::SendMessageA(text, EM_SETEVENTMASK, 0, ENM_SCROLL);
  ::SetWindowPos(GetDlgItem(kMessageBoxIcon), nullptr, m, (buttonsTop - iconHeight - v) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (Suppressible) {
    TRect const separator = WindowRectIn(Handle, GetDlgItem(kMessageBoxBand));
    ::SetWindowPos(GetDlgItem(kMessageBoxDontShow), nullptr, checkLeft, H - checkFromBottom, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    ::SetWindowPos(GetDlgItem(kMessageBoxBand), nullptr, 0, H - bandFromBottom, L,
                   separator.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
}

LRESULT TMessageBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    auto const* header = reinterpret_cast<NMHDR const*>(lParam);
    if (header && header->idFrom == static_cast<UINT_PTR>(kMessageBoxText) &&
        header->code == EN_REQUESTRESIZE) {
      RECT const& wanted = reinterpret_cast<REQRESIZE const*>(lParam)->rc;
      RequestedWidth = wanted.right - wanted.left;
      RequestedHeight = wanted.bottom - wanted.top;
      return 0;
    }
  } else if (msg == WM_COMMAND) {
    int const id = LOWORD(wParam);
    int const code = HIWORD(wParam);
    if (id == kMessageBoxText && code == EN_VSCROLL) {
      InvalidateChildRect(kMessageBoxText);
      return 0;
    }
    // A zero lParam means the command came from no control, for instance a posted one; it presses
    // the button whatever its code. The id itself becomes the result.
    if (id >= kMessageBoxFirstButton && id < kMessageBoxFirstButton + kMaxMessageButtons &&
        (code == BN_CLICKED || lParam == 0)) {
      CloseWindow(id);
      return 0;
    }
  }
  return Dialog::WindowProc(msg, wParam, lParam);
}

// A cancel is translated only while the window exists. IDCANCEL cannot be mistaken for a button,
// whose ids start at 300; with EscapeButton 1 the result is 301.
void TMessageBox::Destroy(int retVal) {
  if (retVal == IDCANCEL && Handle) {
    // Escape, the close box and a cancel from outside press the escape
    // button; a box without one stays.
    if (EscapeButton < 0) {
      return;
    }
    retVal = kMessageBoxFirstButton + EscapeButton;
  }
  Dialog::Destroy(retVal);
}

// The check box has to be read before the base class cleans up, while its window is still there.
// The choice is stored whichever button closed the box; a checked box means not shown again.
void TMessageBox::CleanupWindow() {
  if (Suppressible && !StatusKey.IsEmpty()) {
    if (HWND const check = GetDlgItem(kMessageBoxDontShow)) {
      bool const checked = ::SendMessageA(check, BM_GETCHECK, 0, 0) == BST_CHECKED;
      TMessageShowStatus::Process().SetShown(StatusKey.c_str(), !checked);
    }
  }
  Dialog::CleanupWindow();
}
