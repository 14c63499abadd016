// What the tests of the MDI shell and its frames share: pumping the
// thread's messages, an enabler that keeps its answer, and menus built from
// command ids.
#ifndef FRAMEWORK_MDI_TESTS_MDITESTSUPPORT_H
#define FRAMEWORK_MDI_TESTS_MDITESTSUPPORT_H

#include "framework/window/TCommandEnabler.h"
#include "framework/window/tests/TestInput.h"

#include <windows.h>

#include <initializer_list>
#include <string>

namespace MdiTest {

using UvelleTest::Pump;
using UvelleTest::PumpFor;

class TStateEnabler : public TCommandEnabler {
public:
  explicit TStateEnabler(unsigned id) : TCommandEnabler(id) {}
  void Enable(bool enable) override {
    TCommandEnabler::Enable(enable);
    Enabled = enable;
  }
  void SetText(char const*) override {}
  void SetCheck(bool check) override { Checked = check; }
  bool Enabled = false;
  bool Checked = false;
};

// A popup with the given command ids ("item <id>"), appended to the bar.
inline HMENU AddPopup(HMENU bar, char const* name, std::initializer_list<UINT> ids) {
  HMENU const popup = CreatePopupMenu();
  for (UINT id : ids) {
    AppendMenuA(popup, MF_STRING, id, ("item " + std::to_string(id)).c_str());
  }
  AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), name);
  return popup;
}

// The first letters of the menu's items.
inline std::string Items(HMENU menu) {
  std::string text;
  char buffer[64];
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (GetMenuStringA(menu, static_cast<UINT>(i), buffer, sizeof buffer, MF_BYPOSITION) > 0) {
      text += buffer[0];
    }
  }
  return text;
}

} // namespace MdiTest

#endif
