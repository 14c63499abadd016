/*
 * Draws the face, ticks and labels of the rulers and carries a change in a ruler's look to other
 * windows. A change travels as a plain function and an untyped pointer packed in a TPropagation,
 * which the callbacks for the two window walks unpack again. A hide is put off through a timer
 * without a window: PostRulerHide records the request, and RunPendingHide finds it by timer id in
 * the shared list. Pens and fonts that the helpers replaced in a DC go back before their own are
 * deleted.
 */
#include "program/audio/views/RulerLooks.h"

#include "framework/dialogs/TCommonDialog.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/TWave.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/WaveView.h"
#include "program/shell/ProgramGlobals.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct TPendingHide {
  UINT_PTR Timer;
  HWND View;
  void (*Hide)(WaveView& view);
};

// One entry a posted hide, found again by its timer.
std::vector<TPendingHide>& PendingHides() {
  static std::vector<TPendingHide> pending;
  return pending;
}

// Windows repeats a timer until it is killed, so that comes first and the hide runs once.
void CALLBACK RunPendingHide(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  std::vector<TPendingHide>& pending = PendingHides();
  auto const found = std::find_if(pending.begin(), pending.end(),
                                  [id](TPendingHide const& entry) { return entry.Timer == id; });
  if (found == pending.end())
    return;
  // Copied and erased before the call: erasing ends the iterator, and Hide may itself post another
  // hide and so change the list.
  TPendingHide const entry = *found;
  pending.erase(found);
  if (entry.View == nullptr || !::IsWindow(entry.View))
    return;
  if (auto* const view = dynamic_cast<WaveView*>(GetWindowPtr(entry.View)))
    entry.Hide(*view);
}

struct TPropagation {
  void (*Apply)(DoubleView& target, void const* change);
  void const* Change;
};

bool ApplyToWindow(TWindow* window, void* data) {
  auto const* const propagation = static_cast<TPropagation const*>(data);
  if (auto* const target = dynamic_cast<DoubleView*>(window))
    propagation->Apply(*target, propagation->Change);
  return true;
}

void ApplyToDoubleView(DoubleView& view, void* data) {
  auto const* const propagation = static_cast<TPropagation const*>(data);
  propagation->Apply(view, propagation->Change);
}

} // namespace

bool MeasureRulerText(LOGFONTA const& font, char const* sample, TSize* size) {
  HDC const dc = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (dc == nullptr)
    return false;
  HFONT const handle = ::CreateFontIndirectA(&font);
  HGDIOBJ const old = ::SelectObject(dc, handle);
  SIZE measured{0, 0};
  bool const done =
      ::GetTextExtentPoint32A(dc, sample, static_cast<int>(std::strlen(sample)), &measured) != 0;
  if (done)
    *size = TSize(measured.cx, measured.cy);
  ::SelectObject(dc, old);
  ::DeleteObject(handle);
  ::DeleteDC(dc);
  return done;
}

// LineTo leaves out the end point: from (10, 5) to (15, 5) it paints columns 10 to 14.
void RulerLine(HDC dc, int x0, int y0, int x1, int y1) {
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

void PaintRulerFace(HDC dc, RECT const& client, bool raised, COLORREF back, bool shadowRight) {
  if (!raised) {
    HBRUSH const brush = ::CreateSolidBrush(back);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
    return;
  }
  // The face stops one pixel short of the edge that takes the shadow. With a client 100 wide and
  // shadowRight, the face fills columns 0 to 98 and the line lies in column 99.
  RECT face = client;
  if (shadowRight)
    face.right -= 1;
  else
    face.bottom -= 1;
  ::FillRect(dc, &face, ::GetSysColorBrush(COLOR_BTNFACE));
  HPEN const shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ const old = ::SelectObject(dc, shadow);
  if (shadowRight)
    RulerLine(dc, client.right - 1, client.top, client.right - 1, client.bottom);
  else
    RulerLine(dc, client.left, client.bottom - 1, client.right, client.bottom - 1);
  ::SelectObject(dc, old);
  ::DeleteObject(shadow);
}

// The embossed copy goes first, with an opaque background that also covers what lay behind the
// text; the label is then drawn transparently so the highlight stays visible around it.
void DrawRulerLabel(HDC dc, char const* text, RECT const& box, bool raised, COLORREF color,
                    UINT align) {
  UINT const format = align | DT_NOCLIP | DT_SINGLELINE;
  if (raised) {
    RECT emboss{box.left + 1, box.top + 1, box.right + 1, box.bottom + 1};
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    ::DrawTextA(dc, text, -1, &emboss, format);
  }
  RECT plain = box;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, color);
  ::DrawTextA(dc, text, -1, &plain, format);
}

// The members are set in the order the class declares them, so pen and font exist before they are
// selected.
TRulerPens::TRulerPens(HDC dc, COLORREF tickColor, LOGFONTA const& font)
    : Dc(dc), TickPen(::CreatePen(PS_SOLID, 1, tickColor)),
      LightPen(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT))),
      Font(::CreateFontIndirectA(&font)), OldPen(::SelectObject(dc, TickPen)),
      OldFont(::SelectObject(dc, Font)) {}

TRulerPens::~TRulerPens() {
  ::SelectObject(Dc, OldFont);
  ::SelectObject(Dc, OldPen);
  ::DeleteObject(Font);
  ::DeleteObject(TickPen);
  ::DeleteObject(LightPen);
}

void TRulerPens::Tick(int x0, int y0, int x1, int y1, bool raised, int dx, int dy) {
  ::SelectObject(Dc, TickPen);
  RulerLine(Dc, x0, y0, x1, y1);
  if (raised) {
    ::SelectObject(Dc, LightPen);
    RulerLine(Dc, x0 + dx, y0 + dy, x1 + dx, y1 + dy);
  }
}

bool ChooseRulerFont(TWindow* owner, LOGFONTA& font, COLORREF& color) {
  TChooseFontDialog::TData data;
  data.Flags = 0x12541;
  data.LogFont = font;
  data.Color = TColor(color);
  FontDialog dialog(owner, data);
  if (dialog.Execute() != IDOK)
    return false;
  font = data.LogFont;
  color = data.Color;
  return true;
}

bool ChooseRulerTickColor(TWindow* owner, COLORREF& color) {
  unsigned long chosen = color;
  if (!AskColor(owner, chosen))
    return false;
  color = COLORREF(chosen);
  return true;
}

// The TPropagation lives on this stack, so the walks must be done with it when they return. Shift
// alone, or Ctrl without a document manager, reaches just the source's own double view.
void PropagateRulerChange(WaveView& source, unsigned keys,
                          void (*apply)(DoubleView& target, void const* change),
                          void const* change) {
  TPropagation propagation{apply, change};
  TDocManager* const manager = DocManager();
  bool const ctrl = (keys & MK_CONTROL) != 0;
  bool const shift = (keys & MK_SHIFT) != 0;
  if (ctrl && shift)
    ForEachWaveWindow(&ApplyToDoubleView, &propagation);
  else if (ctrl && manager != nullptr)
    manager->ForEachViewOf(source.GetWave(), &ApplyToWindow, &propagation);
  else
    apply(source.GetDoubleView(), change);
}

// The callback runs only when this thread dispatches messages, so the entry is in the list before
// the timer is handled. If no timer can be made, nothing is recorded and the ruler stays.
void PostRulerHide(HWND view, void (*hide)(WaveView& view)) {
  UINT_PTR const timer = ::SetTimer(nullptr, 0, 0, &RunPendingHide);
  if (timer != 0)
    PendingHides().push_back({timer, view, hide});
}
