// Sizing tags and automatic sizing: the hints that children carry in their
// texts ("Name<<tag>>") or get from code, and the window's size handler that
// lays them out in one deferred batch.
#include "framework/window/TWindow.h"

#include "foundation/text/TStringPattern.h"
#include "framework/base/CallbackGuard.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindowSizer.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns short text tags into size hints and moves the children whenever the window's client size
// changes. ParseSizingTags collects tags from the children's texts, SetSizeHint adds them from
// code, and both end in AddSizeHint, which creates the window's Sizer on first use. The first
// AutoSize with hints records the base sizes and any child rectangles not yet taken, so the
// children must still be in their design places then. Later layouts start from those records, and
// EvSize triggers them before it informs the window's parts and its parent.
constexpr char kTagPattern[] = "<<[^><]+>>";
constexpr char kTokenPattern[] = "[#pxyXYlrtbwhWH](/d*|@)";

// The window-size notification of WM_PARENTNOTIFY.
constexpr WPARAM kParentNotifySize = 5;

// Default is the percentage used when no number follows the letter.
struct TLetter {
  char Letter;
  std::int32_t Code;
  std::int32_t Default;
};
// Case matters: "x" moves a child by the full growth, while "X" moves it by half, which keeps a
// centred child centred.
constexpr TLetter kLetters[] = {
    {'l', eSizeLeft, 100},       {'t', eSizeTop, 100},       {'b', eSizeBottom, 100},
    {'r', eSizeRight, 100},      {'x', eSizeMoveX, 100},     {'X', eSizeMoveX, 50},
    {'y', eSizeMoveY, 100},      {'Y', eSizeMoveY, 50},      {'w', eSizeGrowWidth, 100},
    {'h', eSizeGrowHeight, 100}, {'W', eSizeGrowWidth, 100}, {'H', eSizeGrowHeight, 100},
};

// v % of d, truncated toward zero; 64-bit so that large sizes cannot wrap.
int Percent(std::int64_t v, std::int64_t d) {
  // Growth can be negative when the window shrinks: 50 % of 25 gives 12, and of -25 gives -12.
  return static_cast<int>(v * d / 100);
}

int Scale(std::int64_t value, std::int64_t num, std::int64_t denom) {
  return static_cast<int>(value * num / denom);
}

TRect ChildRectInParent(HWND child, HWND parent) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return TRect(r);
}

} // namespace

void TSizeHint::ParseTag(char const* tag) {
  // Operations fill Ops from the first slot and nothing is cleared beforehand, so a tag should be
  // parsed into a fresh hint. "r50" stores one operation, eSizeRight with 50.
  TArray<TString<char>> tokens;
  TokenizePatterns(tag, tokens, kTokenPattern, true);
  int count = 0;
  // W and H insert a proportional move after themselves.
  auto apply = [&](char letter, char const* rest) {
    if (letter == '#') {
      Group = static_cast<std::int8_t>(std::atoi(rest));
      return;
    }
    if (letter == 'p') {
      FullRepaint = true;
      return;
    }
    for (TLetter const& entry : kLetters) {
      if (entry.Letter != letter) {
        continue;
      }
      std::int32_t value = entry.Default;
      // "@" selects scaling by the client size; without it the value is a percentage of the
      // growth.
      if (rest[0] == '@') {
        value = kSizeProportional;
      } else if (rest[0] != '\0') {
        value = std::atoi(rest);
      }
      // Operations run in the order they are stored. "W" and "H" take two slots each, so "WH"
      // already fills all four.
      if (count < kSizeHintOperations) {
        Ops[count++] = TOp{entry.Code, value};
      }
      return;
    }
  };
  for (TString<char> const& each : tokens) {
    char const* const token = each.c_str();
    if (token[0] == '\0') {
      continue;
    }
    apply(token[0], token + 1);
    // Growing widens the child around its centre, so the added move is needed to carry that centre
    // along with the client size.
    if (token[0] == 'W') {
      apply('x', "@");
    } else if (token[0] == 'H') {
      apply('y', "@");
    }
  }
}

TRect TSizeHint::Layout(TSize const& base, TSize const& sharable, TSize const& growth) const {
  int const oL = Rect[0];
  int const oT = Rect[1];
  int const oR = Rect[2];
  int const oB = Rect[3];
  int L = oL;
  int T = oT;
  int R = oR;
  int B = oB;
  // A base dimension of 0 (a window laid out before it had a size) would
  // divide by zero: the proportional operations leave that axis alone.
  bool const canX = base.cx != 0;
  bool const canY = base.cy != 0;
  // Operations build on each other through L, T, R and B. A proportional edge is the exception: it
  // is set from the original rectangle and replaces what earlier operations did to that edge.
  for (TOp const& op : Ops) {
    std::int32_t v = op.Value;
    bool const proportional = v == kSizeProportional;
    switch (op.Code) {
    case eSizeLeft:
      if (!proportional) {
        L += Percent(v, growth.cx);
      } else if (canX) {
        L = Scale(oL, sharable.cx, base.cx);
      }
      break;
    case eSizeTop:
      if (!proportional) {
        T += Percent(v, growth.cy);
      } else if (canY) {
        T = Scale(oT, sharable.cy, base.cy);
      }
      break;
    case eSizeBottom:
      if (!proportional) {
        B += Percent(v, growth.cy);
      } else if (canY) {
        B = Scale(oB, sharable.cy, base.cy);
      }
      break;
    case eSizeRight:
      if (!proportional) {
        R += Percent(v, growth.cx);
      } else if (canX) {
        R = Scale(oR, sharable.cx, base.cx);
      }
      break;
    case eSizeMoveX:
      if (proportional) {
        if (!canX) {
          break;
        }
        // Turns the centre's place in the base width into a percentage. With edges 100 and 200 in
        // a base of 400, 150 * 100 / 400 gives 37, so growth of 200 moves both edges by 74.
        v = Scale((oL + oR) / 2, 100, base.cx);
      }
      {
        int const c = Percent(v, growth.cx);
        L += c;
        R += c;
      }
      break;
    case eSizeMoveY:
      if (proportional) {
        if (!canY) {
          break;
        }
        v = Scale((oT + oB) / 2, 100, base.cy);
      }
      {
        int const d = Percent(v, growth.cy);
        T += d;
        B += d;
      }
      break;
    case eSizeGrowWidth:
      if (canX) {
        std::int64_t const w = R - L;
        // Half of the extra width goes to each side, hence 200 rather than 100. A width of 100
        // with the client going from 400 to 600 gains 50: edges 100 and 200 become 75 and 225.
        int const e =
            static_cast<int>((w * sharable.cx / base.cx - w) * (proportional ? 100 : v) / 200);
        L -= e;
        R += e;
      }
      break;
    case eSizeGrowHeight:
      if (canY) {
        std::int64_t const h = B - T;
        int const f =
            static_cast<int>((h * sharable.cy / base.cy - h) * (proportional ? 100 : v) / 200);
        T -= f;
        B += f;
      }
      break;
    default:
      break;
    }
  }
  return TRect(L, T, R, B);
}

TWindowSizer const* TWindow::GetSizer() const {
  return Sizer;
}

void TWindow::AddSizeHint(HWND child, int id, char const* tag, bool takeRect, int group) {
  TSizeHint hint;
  hint.Handle = child;
  hint.Id = id;
  hint.Group = static_cast<std::int8_t>(group);
  hint.ParseTag(tag);
  // Without a child or with takeRect false the rectangle stays all 0, which tells AutoSize to take
  // it when it records the base.
  if (child && takeRect) {
    TRect const r = ChildRectInParent(child, ::GetParent(child));
    hint.Rect[0] = r.left;
    hint.Rect[1] = r.top;
    hint.Rect[2] = r.right;
    hint.Rect[3] = r.bottom;
  }
  if (Sizer == nullptr) {
    Sizer = new TWindowSizer;
  }
  bool matched = false;
  for (TSizeHint& existing : Sizer->Hints) {
    // A hint without a window is matched by id, and id 0 matches nothing, so such a hint is
    // appended. The loop goes on after a match, so several hints for one window are all replaced.
    bool const same = child == nullptr ? id != 0 && existing.Id == id : existing.Handle == child;
    if (same) {
      existing = hint;
      matched = true;
    }
  }
  if (!matched) {
    Sizer->Hints.push_back(hint);
  }
}

BOOL CALLBACK TWindow::ParseSizingTag(HWND child, LPARAM takeRect) {
  // TRUE lets the enumeration continue, so a child without a usable tag does not stop the search.
  return GuardCallback<BOOL>(TRUE, [&] {
    TWindow* const object = ::GetWindowPtr(child);
    TString<char> text;
    bool fromChild = true;
    // Such a child gets no tag from its own text. It follows the right and bottom edges when the
    // nearest popup at or above its parent has a sizing border; otherwise it gets no hint.
    if (object && object->IsFlagSet(FlagSizingTagsOfOwner)) {
      fromChild = false;
      TWindow* popup = object->Parent;
      while (popup && (popup->GetStyle() & WS_POPUP) == 0) {
        popup = popup->Parent;
      }
      if (popup && (popup->GetStyle() & WS_THICKFRAME) != 0) {
        text = "<<rb>>";
      }
    } else {
      text = GetWindowText(child);
    }
    if (std::strstr(text.c_str(), ">>") == nullptr) {
      return TRUE;
    }
    long start = 0;
    long const length = FindPattern(text.c_str(), kTagPattern, true, &start);
    if (length <= 0) {
      return TRUE;
    }
    // The match includes the brackets: for "Name<<xy>>" start is 4 and length is 6, so the tag is
    // the 2 characters from offset 6.
    TString<char> const tag(text.c_str() + start + 2,
                            TLength(static_cast<unsigned long>(length - 4)));
    // Cuts the tag out of the child's visible text, keeping what stands before and after it. A
    // second pass therefore finds no such tag again.
    if (fromChild) {
      TString<char> rest(text.c_str(), TLength(static_cast<unsigned long>(start)));
      rest += text.c_str() + start + length;
      ::SetWindowTextA(child, rest.c_str());
    }
    // The enumeration also reaches grandchildren, so the hint goes to the child's own parent, not
    // to the window that started the search.
    TWindow* owner = object ? object->Parent : nullptr;
    if (owner == nullptr) {
      owner = ::GetWindowPtr(::GetParent(child));
    }
    if (owner) {
      owner->AddSizeHint(child, ::GetDlgCtrlID(child), tag.c_str(), takeRect != 0, 0);
    }
    return TRUE;
  });
}

void TWindow::ParseSizingTags() {
  if (Handle) {
    // Must exist before the enumeration starts, as RethrowFirst is called on it once the system's
    // loop has returned.
    TKeptDuringCall call;
    ::EnumChildWindows(Handle, &ParseSizingTag, 1);
    call.RethrowFirst();
  }
}

void TWindow::SetSizeHint(int id, char const* tag, int group) {
  HWND const child = Handle ? ::GetDlgItem(Handle, id) : nullptr;
  AddSizeHint(child, id, tag, child != nullptr, group);
}

void TWindow::CopySizeHint(HWND from, HWND to) {
  if (Sizer == nullptr) {
    return;
  }
  auto& hints = Sizer->Hints;
  for (std::size_t i = 0; i < hints.size(); ++i) {
    if (hints[i].Handle == from) {
      // Copied before the insert, which may move the vector's storage. The copy keeps the id,
      // operations and rectangle, and the return avoids using the loop over changed contents.
      TSizeHint copy = hints[i];
      copy.Handle = to;
      hints.insert(hints.begin() + static_cast<std::ptrdiff_t>(i) + 1, copy);
      return;
    }
  }
}

void TWindow::RemoveSizeHint(HWND handle, int id) {
  if (Sizer == nullptr) {
    return;
  }
  auto& hints = Sizer->Hints;
  for (auto it = hints.begin(); it != hints.end(); ++it) {
    // Either a handle or an id is enough, null and 0 match nothing, and only the first match is
    // removed.
    if ((handle && it->Handle == handle) || (id != 0 && it->Id == id)) {
      hints.erase(it);
      return;
    }
  }
}

bool TWindow::UpdateSizer(HWND oldHandle, HWND newHandle) {
  if (Sizer) {
    for (TSizeHint& hint : Sizer->Hints) {
      // Only the handle changes, so the replacement window takes over the operations and base
      // rectangle of the old one.
      if (hint.Handle == oldHandle) {
        hint.Handle = newHandle;
        return true;
      }
    }
  }
  return false;
}

bool TWindow::UpdateSizeHint(int id, TRect const& rect) {
  if (Sizer == nullptr || Handle == nullptr) {
    return false;
  }
  HWND const child = ::GetDlgItem(Handle, id);
  for (TSizeHint& hint : Sizer->Hints) {
    if (child && hint.Handle == child) {
      std::int32_t const r[4] = {rect.left, rect.top, rect.right, rect.bottom};
      // True means the base rectangle really changed. Nothing is moved here; the next AutoSize
      // uses the new values.
      if (std::memcmp(hint.Rect, r, sizeof r) == 0) {
        return false;
      }
      std::memcpy(hint.Rect, r, sizeof r);
      return true;
    }
  }
  return false;
}

TSize TWindow::GetOriginalSize(bool client) {
  TRect r;
  if (client) {
    GetClientRect(r);
  } else {
    GetWindowRect(r);
  }
  return r.Size();
}

void TWindow::SetSizerExtraMargin(TSize const& margin) {
  if (Sizer) {
    Sizer->ExtraMargin = margin;
  }
}

void TWindow::AutoSize(int group) {
  TRect client;
  GetClientRect(client);
  AutoSize(client.Size(), group);
}

void TWindow::AutoSize(TSize const& clientSize, int group) {
  // Returning this early also leaves the base unrecorded, so a suspended first layout takes its
  // base later.
  if (IsFlagSet(FlagLayoutSuspended) || Sizer == nullptr || Sizer->Hints.empty()) {
    return;
  }
  // The base is recorded once it is not 0 by 0, and then kept. Taking it anew at each layout would
  // make the growth meaningless.
  if (!Sizer->HasBase()) {
    Sizer->BaseClientSize = GetOriginalSize(true);
    Sizer->BaseWindowSize = GetOriginalSize(false);
    auto* const frame = dynamic_cast<TFrameWindow*>(Parent);
    if (frame && frame->IsFlagSet(FlagSizeToClient) && frame->GetClientWindow() == this) {
      // Converts the base size into the outer size of a frame that fits itself around this window,
      // counting no menu.
      RECT r{0, 0, Sizer->BaseWindowSize.cx, Sizer->BaseWindowSize.cy};
      ::AdjustWindowRectEx(&r, frame->GetStyle(), FALSE, frame->GetExStyle());
      Sizer->MinFrameSize = TSize(r.right - r.left, r.bottom - r.top);
    }
    for (TSizeHint& hint : Sizer->Hints) {
      if (hint.Handle == nullptr && Handle) {
        hint.Handle = ::GetDlgItem(Handle, hint.Id);
      }
      // A rectangle supplied earlier is kept, so only hints still without one are measured.
      if (!hint.HasRect() && hint.Handle && Handle) {
        TRect const r = ChildRectInParent(hint.Handle, Handle);
        hint.Rect[0] = r.left;
        hint.Rect[1] = r.top;
        hint.Rect[2] = r.right;
        hint.Rect[3] = r.bottom;
      }
    }
  }
  // The margin comes off the new size but not off the base: a base width of 400, a client width of
  // 500 and a margin of 20 give a growth of 80.
  TSize const sharable(clientSize.cx - Sizer->ExtraMargin.cx,
                       clientSize.cy - Sizer->ExtraMargin.cy);
  TSize const growth(sharable.cx - Sizer->BaseClientSize.cx,
                     sharable.cy - Sizer->BaseClientSize.cy);
  HDWP batch = ::BeginDeferWindowPos(static_cast<int>(Sizer->Hints.size()));
  for (TSizeHint const& hint : Sizer->Hints) {
    // A negative group lays out all hints, whatever their own group.
    if (group >= 0 && hint.Group != group) {
      continue;
    }
    TRect const r = hint.Layout(Sizer->BaseClientSize, sharable, growth);
    batch = ::DeferWindowPos(batch, hint.Handle, nullptr, r.left, r.top, r.Width(), r.Height(),
                             SWP_NOZORDER | (hint.FullRepaint ? SWP_NOCOPYBITS : 0));
    // The system has dropped a batch whose deferral failed.
    if (batch == nullptr) {
      return;
    }
  }
  ::EndDeferWindowPos(batch);
}

void TWindow::EvSize(unsigned sizeType, TSize& size) {
  bool const minimized = sizeType == SIZE_MINIMIZED;
  if (!minimized && Sizer) {
    AutoSize(size, -1);
  }
  // Only a restored size is remembered, so maximizing does not overwrite Attr.W and Attr.H.
  if (sizeType == SIZE_RESTORED && Handle) {
    RECT r{};
    ::GetWindowRect(Handle, &r);
    Attr.W = r.right - r.left;
    Attr.H = r.bottom - r.top;
  }
  if (!minimized) {
    for (TWindowPart* const part : Parts) {
      part->SizePart();
    }
  }
  if (Parent && Handle && (::GetWindowLongPtrA(Handle, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY) == 0) {
    ::SendMessageA(Parent->Handle, WM_PARENTNOTIFY, kParentNotifySize,
                   reinterpret_cast<LPARAM>(Handle));
  }
  if (!IsIntFlagSet(0x1) && Attr.W != 0 && Attr.H != 0) {
    // Set before the call, so that a resize made inside OnFirstTimeSized does not enter it a
    // second time.
    SetIntFlag(0x1);
    OnFirstTimeSized();
  }
  DefaultProcessing();
}
