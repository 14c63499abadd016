// The framework's standard status bar and the progress display of long
// operations. While an AutoProgressBar lives, the bar's panes are set aside,
// after a delay, for an elapsed-time pane, a gauge with the operation's title
// and percentage, a remaining-time pane and optionally a cancel button; the
// operation reports its position through NotifyProgress, which stays cheap
// between redraws, keeps the interface alive and tells whether the user
// cancelled (Escape, a right click or a click on the cancel button,
// confirmed by a question). Progress objects nest; AutoDisplayDuration
// reports how long an operation took.
#ifndef FRAMEWORK_GADGETS_STATUSBAR_H
#define FRAMEWORK_GADGETS_STATUSBAR_H

#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/base/UvelleMessages.h"
#include "framework/gadgets/TMessageBar.h"

#include <cstdint>
#include <vector>

class AutoProgressBar;
class Gauge;
class TBitmapGadget;

class UVELLE_API StatusBar : public TTipStatusBar {
public:
  // How NotifyProgress and DetectUserCancel treat the user: not at all, keep
  // the interface alive only, raise the cancel exception, or answer it.
  enum Mode { NoDetect = 0, PumpOnly = 1, ThrowOnCancel = 2, ReturnOnCancel = 3 };
  using TClock = DWORD (*)();
  using TStopMessageCallback = int (*)();

  enum : int { kCancelBitmapLarge = 22025, kCancelBitmapSmall = 22026 };

  StatusBar(TWindow* parent = nullptr, TGadget::TBorderStyle style = TGadget::Recessed,
            unsigned modeIndicators = 0, TFont* font = new TGadgetWindowFont,
            TModule* module = nullptr);
  ~StatusBar() override;

  // The milliseconds clock of the display's rules (null: the system's).
  static void SetClock(TClock clock);
  static DWORD Now();
  // The bar that progress objects report to; null: the main frame's.
  static void SetProgressBar(StatusBar* bar);
  static StatusBar* GetProgressBar();
  // Whether the bar still exists: a progress object may outlive the bar it
  // reports to.
  static bool IsAlive(StatusBar const* bar);

  void OpenGauge(long total, TString<char> const& title, bool showCancel, long delay,
                 bool captureMouse);
  void SetGaugeTitle(TString<char> const& title);
  TString<char> const& GetGaugeTitle() const { return GaugeTitle; }
  void ResetGauge();
  void ResetProgressBar(TString<char> const& title, long total);
  void SetProgress(long progress);
  // False when the user cancelled.
  bool NotifyProgress(long progress, Mode mode);
  // Only every every-th call (a power of two) and at most every 100 ms.
  bool CheckIfCancel(bool throwIt, int every = 1);
  void CloseGauge(bool restore = true);
  bool IsGaugeOpen() const { return Gauge_ != nullptr; }
  Gauge* GetGauge() const { return Gauge_; }
  void SetGaugeMode(int mode) { GaugeMode = mode; }
  void SetStopMessageCallback(TStopMessageCallback callback) { StopMessageCallback = callback; }
  void SetInstantHintText(char const* text);
  void NotifyCompletedOperation(TString<char> const& text, long ms);
  long GetTotal() const { return Total; }
  long GetNextCheckProgress() const { return NextCheckProgress; }
  TextGadget* GetElapsedGadget() const { return ElapsedGadget; }
  TextGadget* GetRemainingGadget() const { return RemainingGadget; }
  TBitmapGadget* GetCancelGadget() const { return CancelBitmapGadget; }
  unsigned GetSavedGadgetCount() const { return static_cast<unsigned>(SavedGadgets.size()); }

  bool IsHintTextEnabled() override;
  void OnIdle() override;

  // True when the user asked to cancel (and confirmed); ThrowOnCancel
  // raises the cancel exception instead.
  bool DetectUserCancel(Mode mode);

protected:
  // The window's end deletes the panes of the progress display with the
  // other gadgets; the bar forgets them first.
  void CleanupWindow() override;

private:
  friend class AutoProgressBar;
  friend class ApplicationStatusBar;
  void ShowGauge();
  void DropGaugePanes();
  // The remaining time in ms for a report, from the ring of past reports.
  std::int64_t EstimateRemaining(DWORD now, long progress);

  TStopMessageCallback StopMessageCallback = nullptr;
  HCURSOR SavedCursor = nullptr;
  bool CaptureMouse = false;
  long Delay = 0;
  DWORD ShowTime = 0;
  DWORD NextCheckTime = 0;
  TString<char> GaugeTitle;
  long Total = 0;
  DWORD LastNotifyTime = 0;
  long LastNotifyProgress = 0;
  DWORD LastTextTime = 0;
  int SkipPercent = 75;
  long NextCheckProgress = 0;
  bool CheckClamped = false;
  long OnePercent = 1;
  bool ShowCancel = false;
  long UpdateCount = 0;
  DWORD SampleTimes[100] = {};
  long SampleProgress[100] = {};
  bool ProgressReported = false;
  Gauge* Gauge_ = nullptr;
  int GaugeMode = 0;
  TControlGadget* GaugeGadget = nullptr;
  TBitmapGadget* CancelBitmapGadget = nullptr;
  TSeparatorGadget* CancelSeparator = nullptr;
  TextGadget* RemainingGadget = nullptr;
  TextGadget* ElapsedGadget = nullptr;
  DWORD StartTime = 0;
  AutoProgressBar* CurrentProgress = nullptr;
  DWORD NextCancelCheckTime = 0;
  int CancelCheckCounter = 0;
  int LastPercent = -1;
  std::vector<TGadget*> SavedGadgets;
};

// The status bar of the application's main frame, reached process-wide,
// with the progress fields that throttled reporters outside the bar (the
// bridges of processing modules) read and write directly: they keep the
// bar's 100 ms rhythm without a call per sample. Get() answers null while
// there is no such bar; the field accessors need a bar.
class UVELLE_API ApplicationStatusBar {
public:
  // The bar set by StatusBar::SetProgressBar, else the main frame's.
  static StatusBar* Get();

  // The last value shown and the time it was shown (written only by the
  // reporter).
  static long& LastShownValue(StatusBar& bar) { return bar.LastNotifyProgress; }
  static DWORD& LastUpdateTime(StatusBar& bar) { return bar.LastNotifyTime; }
  // The next value worth showing, and the earliest time of the next update
  // (SetProgress puts it 100 ms after its call).
  static long& NextValueWorthShowing(StatusBar& bar) { return bar.NextCheckProgress; }
  static DWORD NextUpdateTime(StatusBar const& bar) { return bar.NextCheckTime; }
  // Counted up at each cancel poll; the time before which no poll asks.
  static int& CancelPollCount(StatusBar& bar) { return bar.CancelCheckCounter; }
  static DWORD& NextCancelCheckTime(StatusBar& bar) { return bar.NextCancelCheckTime; }
};

// A scoped progress display in the main frame's status bar.
class UVELLE_API AutoProgressBar {
public:
  // A negative delay makes an object that does nothing at all.
  AutoProgressBar(long total, int titleId, bool showCancel = true, long delay = 500);
  AutoProgressBar(long total, TString<char> const& title, bool showCancel = true, long delay = 500);
  AutoProgressBar(long total, char const* title, bool showCancel = true, long delay = 500);
  ~AutoProgressBar();
  AutoProgressBar(AutoProgressBar const&) = delete;
  AutoProgressBar& operator=(AutoProgressBar const&) = delete;

  // Ends the progress early; a second call does nothing.
  void Destroy();
  bool NotifyProgress(long progress, StatusBar::Mode mode = StatusBar::ReturnOnCancel);
  void Reset(TString<char> const& title, long total);
  void SetStopMessageCallback(StatusBar::TStopMessageCallback callback);
  // The duration is reported when the outermost progress ends.
  void ValidateTimeDisplay() { ShowDuration = true; }
  // Without confirmation a cancel request cancels at once; back to true
  // when the object goes.
  void ConfirmCancel(bool confirm);
  bool IsDisabled() const { return Disabled; }

  static bool GetConfirmCancel();
  static int GetLevel();

private:
  void Init(long total, TString<char> const& title, bool showCancel, long delay);
  // The bar while it exists, else null.
  StatusBar* LiveBar() const;

  StatusBar* Bar = nullptr;
  bool ShowDuration = false;
  DWORD StartTime = 0;
  bool Destroyed = false;
  bool Disabled = false;
};

// Reports in the status bar how long the scope took.
class UVELLE_API AutoDisplayDuration {
public:
  explicit AutoDisplayDuration(int textId);
  explicit AutoDisplayDuration(TString<char> const& text);
  ~AutoDisplayDuration();
  AutoDisplayDuration(AutoDisplayDuration const&) = delete;
  AutoDisplayDuration& operator=(AutoDisplayDuration const&) = delete;
  void PreventDisplay() { Prevented = true; }

private:
  bool Prevented = false;
  TString<char> Text;
  DWORD StartTime;
};

// The current progress display's cancel detection; true when cancelled.
UVELLE_API bool DetectUserCancel(StatusBar::Mode mode);
// Raises the cancel exception while the last operation stays cancelled
// (until a new outermost progress begins).
UVELLE_API void ThrowIfUserCancel();

#endif
