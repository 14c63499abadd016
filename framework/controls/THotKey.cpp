/*
 * Guards two system controls behind a check for the common-control library, then turns calls into
 * window messages for them. The constructors run the check once the TControl part is built. No
 * clip, frame or key is stored here: that state lives in the control, so the methods that send
 * messages need its window to exist.
 */
#include "framework/controls/THotKey.h"

#include "foundation/system/TSystem.h"
#include "framework/base/TXUvelle.h"
#include "framework/window/TCommCtrl.h"

#include <commctrl.h>

namespace {

// WS_CHILD | WS_VISIBLE | ACS_CENTER | ACS_TRANSPARENT.
constexpr std::uint32_t kAnimateStyle = 0x50000003;

void RequireCommonControls() {
  if (!TCommCtrl::IsAvailable()) {
    TXCommCtrl::Raise();
  }
}

} // namespace

TAnimateCtrl::TAnimateCtrl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
  RequireCommonControls();
  // Assigned, not or-ed in, so whatever style TControl's constructor set is dropped; the hot key
  // below adds to it instead.
  Attr.Style = kAnimateStyle;
}

TAnimateCtrl::TAnimateCtrl(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {
  RequireCommonControls();
}

TAnimateCtrl::~TAnimateCtrl() = default;

char const* TAnimateCtrl::GetClassName() {
  return ANIMATE_CLASSA;
}

bool TAnimateCtrl::Open(char const* name) {
  return SendMessage(ACM_OPENA, 0, reinterpret_cast<LPARAM>(name)) != 0;
}

// The control reads 0xFFFF in to as the last frame, and a repeat of -1 as endless play.
bool TAnimateCtrl::Play(std::uint16_t from, std::uint16_t to, unsigned repeat) {
  return SendMessage(ACM_PLAY, repeat, MAKELPARAM(from, to)) != 0;
}

void TAnimateCtrl::Stop() {
  SendMessage(ACM_STOP);
}

THotKey::THotKey(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
  RequireCommonControls();
  if (TSystem::GetPlatformId() == VER_PLATFORM_WIN32_NT) {
    Attr.Style |= WS_BORDER;
  }
}

THotKey::THotKey(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {
  RequireCommonControls();
}

char const* THotKey::GetClassName() {
  return HOTKEY_CLASSA;
}

std::uint16_t THotKey::GetHotKey() {
  return static_cast<std::uint16_t>(SendMessage(HKM_GETHOTKEY));
}

void THotKey::SetHotKey(std::uint16_t value) {
  SendMessage(HKM_SETHOTKEY, value);
}

void THotKey::SetHotKey(std::uint8_t virtualKey, std::uint8_t modifiers) {
  // The shift works in int, so no bits are lost: Ctrl+A, modifiers 2 and key 0x41, becomes 0x0241.
  SetHotKey(static_cast<std::uint16_t>((modifiers << 8) | virtualKey));
}

// The two arguments use different flag sets: HKCOMB_ bits name the refused combinations, HOTKEYF_
// bits the modifiers put in their place.
void THotKey::SetRules(std::uint16_t invalid, std::uint16_t defaultModifiers) {
  SendMessage(HKM_SETRULES, invalid, MAKELPARAM(defaultModifiers, 0));
}

unsigned THotKey::Transfer(void* buffer, TTransferDirection direction) {
  auto* const value = static_cast<std::uint16_t*>(buffer);
  if (value) {
    if (direction == tdGetData) {
      *value = GetHotKey();
    } else if (direction == tdSetData) {
      SetHotKey(*value);
    }
  }
  return sizeof(std::uint16_t);
}
