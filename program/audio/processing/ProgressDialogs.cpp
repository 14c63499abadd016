/*
 * Two dialogs that show the progress of work done elsewhere and close themselves when it ends.
 * TProgressDialog polls a function that reports a fraction and also takes the cancel request;
 * TThreadAwareProgressDialog watches a worker thread. Both poll on a window timer and, in
 * CleanupWindow, block until the work has really stopped, because it may still use data the caller
 * frees after the dialog.
 */
#include "program/audio/processing/ProgressDialogs.h"

#include "foundation/sync/TVitalInterThreadMessage.h"
#include "foundation/threads/TThread.h"
#include "framework/gadgets/Gauge.h"
#include "program/shell/ProgramGlobals.h"

#include <cmath>

namespace {

constexpr UINT_PTR kTimer = 1;

} // namespace

// --- Polling a progress function ------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TProgressDialog, Dialog)
EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), EV_COMMAND(IDCANCEL, CmCancel), END_RESPONSE_TABLE;

TProgressDialog::TProgressDialog(char const* caption, TProgressFunction progress, void* user,
                                 bool showCancel)
    : Dialog(ProgramMainWindow(), kProgressDialog), Progress(progress), User(user),
      Caption(caption != nullptr ? caption : ""), ShowCancel(showCancel) {}

void TProgressDialog::SetupWindow() {
  Dialog::SetupWindow();
  if (!ShowCancel)
    ShowControl(IDCANCEL, false);
  SetControlText(kProgressText, Caption.c_str());
  Timer = SetTimer(kTimer, 100);
  // A control of the template marks where the gauge goes. Its screen rectangle is converted to
  // client coordinates and the control hidden; if it is missing, the rectangle stays empty.
  RECT place{};
  if (HWND const frame = GetDlgItem(kProgressGaugePlace)) {
    ::GetWindowRect(frame, &place);
    ::MapWindowPoints(nullptr, GetHandle(), reinterpret_cast<POINT*>(&place), 2);
    ::ShowWindow(frame, SW_HIDE);
  }
  ProgressGauge = new Gauge(this, "%d%%", kProgressGauge, Gauge::SunkenBorder,
                            place.right - place.left, place.bottom - place.top);
  ProgressGauge->GetAttr().X = place.left;
  ProgressGauge->GetAttr().Y = place.top;
  // The range counts thousandths, so a progress of 0.25 sets 250.
  ProgressGauge->SetRange(0, 1000);
  ProgressGauge->Create();
}

void TProgressDialog::EvTimer(WPARAM id) {
  if (id != kTimer)
    return;
  // False only asks for the state, true in CmCancel requests the stop. A negative answer means the
  // work is over and closes the dialog as OK.
  double const value = Progress(User, false);
  if (value < 0) {
    CloseWindow(IDOK);
    return;
  }
  if (ProgressGauge != nullptr)
    ProgressGauge->SetValue(static_cast<int>(value * 1000));
}

void TProgressDialog::CmCancel() {
  Progress(User, true);
  Dialog::CmCancel();
}

// The wait ends only on exactly -1.0. Another negative value closes the dialog but keeps this loop
// going, so the function must return -1.0 once its work is done.
void TProgressDialog::CleanupWindow() {
  if (Timer != 0)
    KillTimer(Timer);
  Timer = 0;
  // The work may still be stopping after a cancel: the caller's data must
  // outlive it.
  while (Progress(User, false) != -1.0)
    ::Sleep(50);
  ProgressGauge = nullptr;
  Dialog::CleanupWindow();
}

// --- Watching a worker thread ----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TThreadAwareProgressDialog, Dialog)
EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), EV_COMMAND(IDCANCEL, CmCancel), END_RESPONSE_TABLE;

TThreadAwareProgressDialog::TThreadAwareProgressDialog(TWindow* parent, int resourceId,
                                                       char const* caption, TThread& worker,
                                                       bool showCancel)
    : Dialog(parent != nullptr ? parent : ProgramMainWindow(), resourceId), ShowCancel(showCancel),
      Worker(worker) {
  if (caption != nullptr) {
    SetCaption(caption);
    Attr.Style |= 0x200000;
  }
}

void TThreadAwareProgressDialog::SetupWindow() {
  Dialog::SetupWindow();
  if (!ShowCancel)
    ShowControl(IDCANCEL, false);
  Timer = SetTimer(kTimer, 50);
}

void TThreadAwareProgressDialog::EvTimer(WPARAM id) {
  // The counter keeps a tick that arrives during the checks below from starting them again.
  if (id != kTimer || Reentry > 0)
    return;
  ++Reentry;
  // Waits while another modal dialog is open above this one; a later tick tries again. The close
  // is posted, so it runs after this handler has returned.
  if (!IsWorking() && GetNumModalDialogs() <= 1)
    ::PostMessageA(GetHandle(), WM_CLOSE, 0, 0);
  --Reentry;
}

void TThreadAwareProgressDialog::CmCancel() {
  // While cancelling is not allowed the command is swallowed and the dialog stays open.
  if (CanCancel())
    Dialog::CmCancel();
}

void TThreadAwareProgressDialog::CleanupWindow() {
  if (Timer != 0)
    KillTimer(Timer);
  Timer = 0;
  // Waits in slices of 20 ms and serves messages between them: a worker waiting for an answer from
  // this thread could otherwise never end. The worker object must outlive the dialog, which holds
  // only a reference.
  while (!Worker.WaitForEnd(20))
    ProcessInterthreadMessages();
  Dialog::CleanupWindow();
}
