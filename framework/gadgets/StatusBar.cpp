/*
 * Shows the progress of long operations in the status bar and finds out whether the user wants to
 * stop them. Progress objects nest: the outermost opens the gauge, inner ones only change its
 * title and total, and the end of the outermost brings the old gadgets back. A progress call
 * passes a position test and a time test, updates the panes, creating them once the delay is over,
 * and then looks for a cancel request. Level, title stack and cancel confirmation are shared by
 * the whole process, so progress objects must end in the reverse order of their creation.
 */
#include "framework/gadgets/StatusBar.h"

#include "foundation/errors/TException.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/StringUtilities.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/gadgets/GadgetsThreadState.h"
#include "framework/gadgets/Gauge.h"
#include "framework/graphics/TIcon.h"
#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <string>

namespace {

constexpr int kArrowCursor = 32000;
constexpr int kWaitCursor = 32008;

DWORD SystemClock() {
  return ::GetTickCount();
}

// The source of StatusBar::Now. Its 32-bit milliseconds wrap around, so deadlines are tested by
// the sign of a difference, not by comparing two times.
StatusBar::TClock gClock = &SystemClock;
// Set by SetProgressBar and not owned; null means the main frame's status bar is used.
StatusBar* gProgressBar = nullptr;
// Every status bar of the process, so that a progress object can tell
// whether its bar still exists.
std::vector<StatusBar const*> gLiveBars;

// The titles and totals of the live progress objects, outermost first.
struct GaugeData {
  TString<char> Title;
  long Total;
};
std::vector<GaugeData> gGaugeData;
// The number of live progress objects, without the disabled ones.
int gLevel = 0;
// Starting or destroying an enabled progress object sets this back to true, so turn it off after
// creating the object.
bool gConfirmCancel = true;

void PushGaugeData(TString<char> const& title, long total) {
  TCriticalSection& lock = GetGlobalCriticalSection();
  lock.Enter();
  gGaugeData.push_back(GaugeData{title, total});
  lock.Leave();
}

// Returns whether an outer entry is left, and copies it while the lock is still held. An empty
// stack is accepted.
bool PopGaugeData(GaugeData* remaining) {
  TCriticalSection& lock = GetGlobalCriticalSection();
  lock.Enter();
  if (!gGaugeData.empty()) {
    gGaugeData.pop_back();
  }
  bool const any = !gGaugeData.empty();
  if (any && remaining) {
    *remaining = gGaugeData.back();
  }
  lock.Leave();
  return any;
}

void ClearGaugeData() {
  TCriticalSection& lock = GetGlobalCriticalSection();
  lock.Enter();
  gGaugeData.clear();
  lock.Leave();
}

// The high bit means down. The async call reads the key as it is now, the other as of the messages
// this thread has taken from its queue.
bool KeyHeld(int key) {
  return (::GetAsyncKeyState(key) & 0x8000) != 0 || (::GetKeyState(key) & 0x8000) != 0;
}

TString<char> TimeText(int labelId, long ms, int precise) {
  char time[64] = "";
  GetTimeString(time, ms, precise);
  std::string text = GetStaticString(labelId);
  text += time;
  return TString<char>(text.c_str());
}

} // namespace

// --- The bar ---------------------------------------------------------------------

StatusBar::StatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned modeIndicators,
                     TFont* font, TModule* module)
    : TTipStatusBar(parent, style, modeIndicators, font, module) {
  gLiveBars.push_back(this);
}

// The saved gadgets were taken out of the gadget list by ShowGauge, so they are deleted here.
StatusBar::~StatusBar() {
  gLiveBars.erase(std::remove(gLiveBars.begin(), gLiveBars.end(), this), gLiveBars.end());
  if (gProgressBar == this) {
    gProgressBar = nullptr;
  }
  for (TGadget* gadget : SavedGadgets) {
    delete gadget;
  }
}

void StatusBar::SetClock(TClock clock) {
  gClock = clock ? clock : &SystemClock;
}

DWORD StatusBar::Now() {
  return gClock();
}

void StatusBar::SetProgressBar(StatusBar* bar) {
  gProgressBar = bar;
}

// Null without an application, without a main frame, or when the frame's bar is of another class.
StatusBar* StatusBar::GetProgressBar() {
  if (gProgressBar) {
    return gProgressBar;
  }
  TApplication* const app = ThreadApplication();
  TFrameWindow* const frame = app ? app->GetMainWindow() : nullptr;
  return frame ? dynamic_cast<StatusBar*>(frame->GetStatusBarWindow()) : nullptr;
}

StatusBar* ApplicationStatusBar::Get() {
  return StatusBar::GetProgressBar();
}

// Compares addresses and never looks into bar, so the pointer may belong to a bar already
// destroyed.
bool StatusBar::IsAlive(StatusBar const* bar) {
  return bar && std::find(gLiveBars.begin(), gLiveBars.end(), bar) != gLiveBars.end();
}

// Forgets the panes without deleting them; a later CloseGauge then finds no gauge and returns at
// once.
void StatusBar::CleanupWindow() {
  RemainingGadget = ElapsedGadget = nullptr;
  GaugeGadget = nullptr;
  CancelSeparator = nullptr;
  CancelBitmapGadget = nullptr;
  Gauge_ = nullptr;
  TTipStatusBar::CleanupWindow();
}

// Hints are off while the gauge takes up the bar.
bool StatusBar::IsHintTextEnabled() {
  return GaugeGadget == nullptr;
}

void StatusBar::OnIdle() {
  TGadgetWindow::OnIdle();
}

// Only prepares the state and drops old panes. The new ones come from SetProgress, once ShowTime
// is reached.
void StatusBar::OpenGauge(long total, TString<char> const& title, bool showCancel, long delay,
                          bool captureMouse) {
  SetGaugeTitle(title);
  Total = total;
  SkipPercent = 75;
  Delay = delay;
  ShowCancel = showCancel;
  CaptureMouse = captureMouse;
  DWORD const now = Now();
  LastTextTime = NextCheckTime = StartTime = now;
  SampleTimes[0] = now;
  ShowTime = now + static_cast<DWORD>(delay);
  // With a clock far from zero, the first call sees a huge elapsed time, so its prediction falls
  // back to the current position.
  LastNotifyTime = 0;
  NextCheckProgress = 0;
  CheckClamped = false;
  UpdateCount = 0;
  SampleProgress[0] = 0;
  LastNotifyProgress = 0;
  ProgressReported = false;
  GaugeMode = 0;
  StopMessageCallback = nullptr;
  DropGaugePanes();
  // No real percentage equals -1, so the first one counts as a change, even 0.
  LastPercent = -1;
  OnePercent = std::max(1L, total / 100);
}

// Turns the title into the gauge's printf format: "Loading" becomes "Loading %d%%" and reads
// "Loading 42%" at 42.
void StatusBar::SetGaugeTitle(TString<char> const& title) {
  std::string format = title.c_str();
  format += format.empty() ? "%d%%" : " %d%%";
  GaugeTitle = TString<char>(format.c_str());
  if (Gauge_) {
    Gauge_->SetCaption(GaugeTitle.c_str());
    Gauge_->Invalidate(false);
  }
}

// Restarts the counting and the estimate at position 0; panes, delay and ShowTime stay as they
// are.
void StatusBar::ResetGauge() {
  LastNotifyProgress = 0;
  NextCheckProgress = 0;
  UpdateCount = 0;
  CheckClamped = false;
  SampleTimes[0] = Now();
  SampleProgress[0] = 0;
}

void StatusBar::ResetProgressBar(TString<char> const& title, long total) {
  ResetGauge();
  SetGaugeTitle(title);
  Total = total;
  OnePercent = std::max(1L, total / 100);
}

// Returns false only when the user cancels. The position test comes first because it is the
// cheapest: most calls of a tight loop can end there without reading the clock.
bool StatusBar::NotifyProgress(long progress, Mode mode) {
  if (progress < NextCheckProgress) {
    return true;
  }
  DWORD const now = Now();
  // Passes only after NextCheckTime: with 1100, a call at 1100 returns and one at 1101 goes on.
  // The signed difference also holds across the clock's wrap.
  if (static_cast<std::int32_t>(NextCheckTime - now) >= 0) {
    return true;
  }
  DWORD const previousTime = LastNotifyTime;
  long const previousProgress = LastNotifyProgress;
  LastNotifyTime = now;
  LastNotifyProgress = progress;
  // The position expected some 100 ms later, in 64 bits: long totals of
  // samples times 100 overflow 32.
  DWORD const elapsed = std::max<DWORD>(1, now - previousTime);
  // Moving from 1000 to 3000 in 200 ms predicts 1000 more for the next 100 ms, so the next check
  // is at 3999. Without any movement the clamp gives progress itself.
  std::int64_t const predicted =
      (static_cast<std::int64_t>(progress) - previousProgress) * 100 / elapsed + progress - 1;
  NextCheckProgress = static_cast<long>(
      std::clamp<std::int64_t>(predicted, progress, std::numeric_limits<long>::max()));
  // Comes before the cancel test, which takes requests only while the gauge is up.
  SetProgress(progress);
  if (mode == NoDetect) {
    return true;
  }
  return !DetectUserCancel(mode);
}

// Extrapolates from an older sample: 200 of 1000 done in 20 s leaves 80 s. The first 100 updates
// measure from slot 0; after that slot i, about to be overwritten, holds the sample from 100
// updates ago. Update 150, for example, uses slot 49, written by update 50. No movement gives 0,
// and so does a position past Total.
std::int64_t StatusBar::EstimateRemaining(DWORD now, long progress) {
  unsigned const i = static_cast<unsigned>((UpdateCount - 1) % 100);
  unsigned const reference = UpdateCount <= 100 ? 0 : i;
  std::int64_t remaining = 0;
  long const done = progress - SampleProgress[reference];
  if (done != 0) {
    remaining = static_cast<std::int64_t>(now - SampleTimes[reference]) *
                (static_cast<std::int64_t>(Total) - progress) / done;
  }
  SampleTimes[i] = now;
  SampleProgress[i] = progress;
  return std::max<std::int64_t>(0, remaining);
}

void StatusBar::SetProgress(long progress) {
  // A prediction beyond the end, say 1400 of 1000, is pulled back to Total so that the final call
  // is not turned away by the position test. Done once until the next reset.
  if (Total < NextCheckProgress && !CheckClamped) {
    NextCheckProgress = Total;
    CheckClamped = true;
  }
  DWORD const now = Now();
  NextCheckTime = now + 100;
  // Still within the delay: nothing is shown, and ProgressReported stays false, which keeps
  // DetectUserCancel from pumping messages.
  if (static_cast<std::int32_t>(now - ShowTime) < 0) {
    return;
  }
  ProgressReported = true;
  // Worked out in double, as progress * 100 could overflow a long. A total of 0 or less gives 0.
  int const percent =
      Total > 0 ? static_cast<int>(static_cast<double>(progress) * 100.0 / Total) : 0;
  if (Gauge_ == nullptr) {
    // Past SkipPercent when the delay ends and ending within the next
    // delay: not worth showing.
    if (Delay > 0 && percent > SkipPercent && static_cast<long>(now - ShowTime) <= Delay) {
      // With a delay of 2000 ms, 80 per cent at 500 ms past ShowTime stays hidden; later than 2000
      // ms past it the gauge appears at any percentage.
      return;
    }
    ShowGauge();
  }
  // Gauge_ can still be null here, since ShowGauge drops the panes when building them fails.
  if (Gauge_ && Gauge_->SetValue(percent) && Gauge_->GetHandle()) {
    Gauge_->UpdateWindow();
  }
  bool const percentChanged = percent != LastPercent;
  LastPercent = percent;
  // The time texts change with the percentage, or every half second when it stands still. Position
  // 0 gives nothing to estimate from.
  if (ElapsedGadget && RemainingGadget && progress != 0 &&
      (percentChanged || now - LastTextTime >= 500)) {
    LastTextTime = now;
    ++UpdateCount;
    ElapsedGadget->SetText(
        TimeText(kElapsedLabelId, static_cast<long>(now - StartTime), 1).c_str());
    std::int64_t const remaining = EstimateRemaining(now, progress);
    RemainingGadget->SetText(
        TimeText(kRemainingLabelId,
                 static_cast<long>(std::min<std::int64_t>(remaining, 0x7FFFFFFF)), 0)
            .c_str());
    if (Handle) {
      UpdateWindow();
    }
  }
}

// Swaps the bar's gadgets for the progress panes. The insertions below end up, from the first
// gadget on, as cancel bitmap, separator, gauge, elapsed and remaining time.
void StatusBar::ShowGauge() {
  try {
    if (CurrentProgress) {
      // Removing the first gadget until none is left empties the list; SavedGadgets owns them
      // until the outermost progress ends.
      while (TGadget* const gadget = FirstGadget()) {
        Remove(*gadget);
        SavedGadgets.push_back(gadget);
      }
    }
    // Forgets earlier presses, so that an old Escape does not cancel the new progress.
    if (TGadgetsThreadState* const data = GetGadgetsThreadState()) {
      data->EscapePressed = data->LeftButtonPressed = data->RightButtonPressed = false;
    }
    UpdateCount = 0;
    StartInserting();
    // The time panes keep their widths in characters while their texts
    // change.
    ElapsedGadget = new TextGadget(0, TGadget::Recessed, TTextGadget::Left, 26);
    ElapsedGadget->SetShrinkWrap(false, true);
    TGadgetWindow::InsertGadget(*ElapsedGadget, Before, FirstGadget());
    TSize elapsedSize;
    ElapsedGadget->GetDesiredSize(elapsedSize, true);
    // 120 horizontal dialog units: a base unit of 8 pixels makes the gauge 240 wide.
    int const width = ::MulDiv(120, LOWORD(::GetDialogBaseUnits()), 4);
    Gauge_ = new Gauge(this, GaugeTitle.IsEmpty() ? nullptr : GaugeTitle.c_str(), 0,
                       Gauge::SunkenBorder, width, elapsedSize.cy);
    Gauge_->SetRange(0, 100);
    GaugeGadget = new TControlGadget(*Gauge_, TGadget::Recessed);
    TGadgetWindow::InsertGadget(*GaugeGadget, Before, FirstGadget());
    RemainingGadget = new TextGadget(0, TGadget::Recessed, TTextGadget::Left, 34);
    RemainingGadget->SetShrinkWrap(false, true);
    TGadgetWindow::InsertGadget(*RemainingGadget, After, ElapsedGadget);
    if (ShowCancel) {
      CancelSeparator = new TSeparatorGadget(true, -6);
      int const bitmap = Attr.H < 23 ? kCancelBitmapSmall : kCancelBitmapLarge;
      CancelBitmapGadget = new TBitmapGadget(TResId(bitmap), 0, TGadget::None, 1, 0);
      if (TModule* const common = ::GetCommonRsc()) {
        CancelBitmapGadget->SetModule(common);
      }
      TGadgetWindow::InsertGadget(*CancelSeparator, Before, FirstGadget());
      TGadgetWindow::InsertGadget(*CancelBitmapGadget, Before, FirstGadget());
    }
    StopInserting();
    Gauge_->SetMode(static_cast<Gauge::EMode>(GaugeMode));
    LayoutSession();
    if (Handle) {
      Invalidate(true);
      UpdateWindow();
    }
    if (CaptureMouse && Handle) {
      // The bar takes the mouse for as long as the gauge is up; CloseGauge gives it back and
      // restores the cursor.
      TWindow::ReleaseCapture();
      TWindow::SetCapture();
      SavedCursor = Uvelle::SetFrameworkCursor(kWaitCursor);
    }
  } catch (...) {
    // Leaves no half-built set behind. Gauge_ is null again, so the next SetProgress makes another
    // attempt.
    DropGaugePanes();
  }
}

void StatusBar::DropGaugePanes() {
  // The control gadget destroys and deletes the gauge window.
  TGadget* const panes[] = {RemainingGadget, ElapsedGadget, GaugeGadget, CancelSeparator,
                            CancelBitmapGadget};
  for (TGadget* pane : panes) {
    if (pane) {
      Remove(*pane);
      delete pane;
    }
  }
  // Reached when building failed between the gauge and its control gadget, so no gadget owns the
  // window yet.
  if (GaugeGadget == nullptr && Gauge_) {
    if (Gauge_->GetHandle()) {
      Gauge_->Destroy(0);
    }
    delete Gauge_;
  }
  RemainingGadget = ElapsedGadget = nullptr;
  GaugeGadget = nullptr;
  CancelSeparator = nullptr;
  CancelBitmapGadget = nullptr;
  Gauge_ = nullptr;
}

void StatusBar::CloseGauge(bool) {
  // Without a gauge neither mouse nor cursor was taken, so there is nothing to give back.
  if (Gauge_ == nullptr) {
    return;
  }
  DropGaugePanes();
  LayoutSession();
  if (CaptureMouse) {
    ::SetCursor(SavedCursor);
    // Another window may have taken the capture meanwhile; it keeps it.
    if (Handle && ::GetCapture() == Handle) {
      TWindow::ReleaseCapture();
    }
  }
}

// A cheap test for tight loops. every must be a power of two, as it serves as a mask: with 16, one
// call in 16 goes on to the time test, which in turn waits for the 100 ms set by DetectUserCancel.
bool StatusBar::CheckIfCancel(bool throwIt, int every) {
  ++CancelCheckCounter;
  if (every > 1 && (CancelCheckCounter & (every - 1)) != 0) {
    return false;
  }
  if (static_cast<std::int32_t>(Now() - NextCancelCheckTime) < 0) {
    return false;
  }
  return DetectUserCancel(throwIt ? ThrowOnCancel : ReturnOnCancel);
}

// Returns true, or throws in ThrowOnCancel mode, only for a confirmed cancel. Otherwise it also
// keeps the program alive by handling waiting messages.
bool StatusBar::DetectUserCancel(Mode mode) {
  TGadgetsThreadState* const data = GetGadgetsThreadState();
  TApplication* const app = ThreadApplication();
  bool request = false;
  if (mode != PumpOnly && ShowCancel && Gauge_ && data) {
    bool overCancel = false;
    if (CancelBitmapGadget && Handle) {
      TPoint cursor = GetCursorPos();
      ScreenToClient(cursor);
      overCancel = CancelBitmapGadget->GetBounds().Contains(cursor);
    }
    Uvelle::SetFrameworkCursor(overCancel ? kArrowCursor : kWaitCursor);
    // Escape and the right button count anywhere, the left button only over the cancel bitmap. The
    // recorded flags catch presses that were over before this call.
    request = data->EscapePressed || KeyHeld(VK_ESCAPE) || data->RightButtonPressed ||
              KeyHeld(VK_RBUTTON) ||
              ((data->LeftButtonPressed || KeyHeld(VK_LBUTTON)) && overCancel);
  }
  // Key states are not tied to this program's windows, so a request counts only while the
  // foreground window belongs to this thread.
  HWND const foreground = ::GetForegroundWindow();
  bool const ours =
      foreground && ::GetWindowThreadProcessId(foreground, nullptr) == ::GetCurrentThreadId();
  if (request && ours) {
    data->EscapePressed = data->LeftButtonPressed = data->RightButtonPressed = false;
    if (app) {
      app->PumpWaitingMessages();
    }
    bool cancelled;
    // A callback replaces the question altogether, and its 0 means cancel.
    if (StopMessageCallback) {
      cancelled = StopMessageCallback() == 0;
    } else if (!gConfirmCancel) {
      cancelled = true;
    } else {
      cancelled = Uvelle::ShowMessageBox(kCancelQuestionId, app ? app->GetName() : nullptr,
                                         MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    if (cancelled) {
      // Stays set until the next outermost progress starts, so ThrowIfUserCancel can act on it
      // further up.
      data->UserCancelled = true;
    }
    TWindow* const main = app ? app->GetMainWindow() : nullptr;
    if (main && main->GetHandle()) {
      main->UpdateWindow();
    }
    if (cancelled) {
      if (mode == ThrowOnCancel) {
        ThrowIfUserCancel();
      }
      return true;
    }
    if (main && main->GetHandle()) {
      ::SetForegroundWindow(main->GetHandle());
    }
  }
  // Presses that led to no cancel are dropped here and do not count at the next check.
  if (data) {
    data->EscapePressed = data->LeftButtonPressed = data->RightButtonPressed = false;
  }
  if (ProgressReported && app) {
    app->PumpWaitingMessages();
    app->OnIdle();
  }
  // Taken after the pumping, so the 100 ms pause does not include the time that took.
  NextCancelCheckTime = Now() + 100;
  return false;
}

void StatusBar::SetInstantHintText(char const* text) {
  SetText(text);
  if (Handle) {
    UpdateWindow();
  }
}

void StatusBar::NotifyCompletedOperation(TString<char> const& text, long ms) {
  char time[64] = "";
  // Durations below 1 ms are reported as 1 ms.
  GetTimeString(time, std::max(ms, 1L), 1);
  std::string line = text.c_str();
  line += GetStaticString(kDurationJoinId);
  line += time;
  if (line.size() > 199) {
    line.resize(199);
  }
  SetHintText(line.c_str());
}

// --- Progress objects ----------------------------------------------------------------

AutoProgressBar::AutoProgressBar(long total, int titleId, bool showCancel, long delay) {
  // A negative delay disables the object: it is not counted, pushes no title, and its
  // NotifyProgress returns true.
  if (delay < 0) {
    Disabled = true;
    return;
  }
  Init(total, TString<char>(GetStaticString(titleId)), showCancel, delay);
}

AutoProgressBar::AutoProgressBar(long total, TString<char> const& title, bool showCancel,
                                 long delay) {
  if (delay < 0) {
    Disabled = true;
    return;
  }
  Init(total, title, showCancel, delay);
}

AutoProgressBar::AutoProgressBar(long total, char const* title, bool showCancel, long delay) {
  if (delay < 0) {
    Disabled = true;
    return;
  }
  Init(total, TString<char>(title ? title : ""), showCancel, delay);
}

AutoProgressBar::~AutoProgressBar() {
  if (!Disabled) {
    gConfirmCancel = true;
    Destroy();
  }
}

void AutoProgressBar::Init(long total, TString<char> const& title, bool showCancel, long delay) {
  gConfirmCancel = true;
  Destroyed = false;
  ShowDuration = false;
  Bar = StatusBar::GetProgressBar();
  StartTime = StatusBar::Now();
  // Pushed and counted even when there is no bar, because Destroy pops and counts down in either
  // case.
  PushGaugeData(title, total);
  int const level = gLevel++;
  if (Bar == nullptr) {
    return;
  }
  Bar->StartTime = StartTime;
  Bar->CurrentProgress = this;
  // An inner progress takes over title and total only; delay and cancel choice remain those of the
  // outermost.
  if (level > 0) {
    Bar->ResetProgressBar(title, total);
    return;
  }
  Bar->OpenGauge(total, title, showCancel, delay, true);
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->InputBlocked = true;
  }
  if (TGadgetsThreadState* const gadgets = GetGadgetsThreadState()) {
    // Only the outermost clears an earlier cancel, so starting an inner progress cannot hide one.
    gadgets->UserCancelled = false;
  }
}

StatusBar* AutoProgressBar::LiveBar() const {
  return StatusBar::IsAlive(Bar) ? Bar : nullptr;
}

void AutoProgressBar::Destroy() {
  if (Disabled || Destroyed) {
    return;
  }
  // Marked first, so the destructor does nothing more after an explicit Destroy.
  Destroyed = true;
  GaugeData outer;
  bool const anyLeft = PopGaugeData(&outer);
  int const level = gLevel--;
  StatusBar* const bar = LiveBar();
  if (bar) {
    bar->CurrentProgress = nullptr;
  }
  // level is the depth before this object left: with two nested, the inner one sees 2 and hands
  // the gauge back to the outer title and total, counting from 0 again.
  if (level >= 2) {
    if (bar && anyLeft) {
      bar->ResetProgressBar(outer.Title, outer.Total);
    } else if (bar) {
      bar->ResetGauge();
    }
    return;
  }
  gLevel = 0;
  ClearGaugeData();
  // The input lock goes with the outermost progress, also when its bar has
  // gone meanwhile: left on, it would swallow the user's input for good.
  if (Bar) {
    if (TUIThreadData* const data = GetUIThreadData()) {
      data->InputBlocked = false;
    }
  }
  if (bar == nullptr) {
    return;
  }
  TString<char> const title = bar->GaugeTitle;
  bar->CloseGauge(true);
  if (!bar->SavedGadgets.empty()) {
    bar->StartInserting();
    for (TGadget* gadget : bar->SavedGadgets) {
      bar->TGadgetWindow::InsertGadget(*gadget, TGadgetList::After, nullptr);
    }
    // The gadgets are back in the list; emptying this keeps the bar's destructor from deleting
    // them too.
    bar->SavedGadgets.clear();
    bar->StopInserting();
    bar->LayoutSession();
    if (bar->GetHandle()) {
      bar->Invalidate(true);
      bar->UpdateWindow();
    }
  }
  if (ShowDuration) {
    // The title up to its percent format, without trailing blanks.
    std::string name = title.c_str();
    // In "Loading %d%%" the sign is at 8, which leaves "Loading " and, after the loop below,
    // "Loading".
    std::size_t const percent = name.find('%');
    if (percent != std::string::npos) {
      name.resize(percent);
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
      name.pop_back();
    }
    bar->NotifyCompletedOperation(TString<char>(name.c_str()),
                                  static_cast<long>(StatusBar::Now() - StartTime));
  }
}

// True means go on, so a caller's loop runs the same with no bar or a disabled object.
bool AutoProgressBar::NotifyProgress(long progress, StatusBar::Mode mode) {
  StatusBar* const bar = Disabled ? nullptr : LiveBar();
  if (bar == nullptr) {
    return true;
  }
  return bar->NotifyProgress(progress, mode);
}

// Changes the bar but not the stack entry made by Init, so after an inner progress the title and
// total given to Init return.
void AutoProgressBar::Reset(TString<char> const& title, long total) {
  if (StatusBar* const bar = Disabled ? nullptr : LiveBar()) {
    bar->ResetProgressBar(title, total);
  }
}

// Kept by the bar, not by this object, until the next OpenGauge clears it.
void AutoProgressBar::SetStopMessageCallback(StatusBar::TStopMessageCallback callback) {
  if (StatusBar* const bar = Disabled ? nullptr : LiveBar()) {
    bar->SetStopMessageCallback(callback);
  }
}

void AutoProgressBar::ConfirmCancel(bool confirm) {
  if (!Disabled) {
    gConfirmCancel = confirm;
  }
}

bool AutoProgressBar::GetConfirmCancel() {
  return gConfirmCancel;
}

int AutoProgressBar::GetLevel() {
  return gLevel;
}

// --- Durations and cancel --------------------------------------------------------

AutoDisplayDuration::AutoDisplayDuration(int textId)
    : Text(GetStaticString(textId)), StartTime(StatusBar::Now()) {}

AutoDisplayDuration::AutoDisplayDuration(TString<char> const& text)
    : Text(text), StartTime(StatusBar::Now()) {}

AutoDisplayDuration::~AutoDisplayDuration() {
  if (Prevented) {
    return;
  }
  try {
    // The bar is looked up at the end, so the report goes to the one in use by then.
    if (StatusBar* const bar = StatusBar::GetProgressBar()) {
      bar->NotifyCompletedOperation(Text, static_cast<long>(StatusBar::Now() - StartTime));
    }
  } catch (...) {
    // A report must never take the operation's end down with it.
  }
}

// Without a bar this returns false and handles no messages.
bool DetectUserCancel(StatusBar::Mode mode) {
  StatusBar* const bar = StatusBar::GetProgressBar();
  return bar ? bar->DetectUserCancel(mode) : false;
}

// Does not clear the flag, so further calls on this thread throw again until a new outermost
// progress resets it.
void ThrowIfUserCancel() {
  TGadgetsThreadState const* const data = GetGadgetsThreadState();
  if (data && data->UserCancelled) {
    TExceptionThrower(false).SetAndThrow();
  }
}
