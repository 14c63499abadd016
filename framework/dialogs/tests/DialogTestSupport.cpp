#include "framework/dialogs/tests/DialogTestSupport.h"

#include "framework/window/TUIThreadData.h"

namespace UvelleTest {

namespace {
constexpr UINT kRunLater = WM_APP + 71;
}

TTestDialog::TTestDialog(TWindow* parent, int resourceId)
    : Dialog(parent, resourceId, GetDefModule()) {}

bool TTestDialog::EvInitDialog(HWND focus) {
  bool const result = Dialog::EvInitDialog(focus);
  if (OnInit) {
    OnInit(*this);
  }
  return result;
}

void TTestDialog::Later(std::function<void()> work) {
  Work.push_back(std::move(work));
  PostMessageA(kRunLater);
}

void TTestDialog::Press(int id) {
  SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(id)));
}

LRESULT TTestDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kRunLater) {
    if (!Work.empty()) {
      std::function<void()> const work = std::move(Work.front());
      Work.pop_front();
      work();
    }
    return 0;
  }
  return Dialog::WindowProc(msg, wParam, lParam);
}

} // namespace UvelleTest
