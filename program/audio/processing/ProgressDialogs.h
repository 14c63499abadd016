// Two small dialogs for long offline work: TProgressDialog polls a progress
// function every 100 ms and shows its answer on a gauge; the abstract
// TThreadAwareProgressDialog watches a worker thread and closes once the
// work is over. Both offer Cancel, and both block in their clean-up until
// the work has finished. UI thread only.
#ifndef PROGRAM_AUDIO_PROCESSING_PROGRESSDIALOGS_H
#define PROGRAM_AUDIO_PROCESSING_PROGRESSDIALOGS_H

#include "foundation/text/TString.h"
#include "framework/dialogs/Dialog.h"

#include <cstdint>

class Gauge;
class TThread;

enum : int {
  kProgressDialog = 196,
  kProgressText = 101,
  kProgressGauge = 200,
  kProgressGaugePlace = 201,
};

// (user data, cancel) -> the fraction done, 0 to 1; negative when the work
// is over, exactly -1 once it has also stopped. A call with cancel set asks
// the work to stop.
using TProgressFunction = double (*)(void* user, bool cancel);

class TProgressDialog : public Dialog {
public:
  // On the main window, dialog 196.
  TProgressDialog(char const* caption, TProgressFunction progress, void* user, bool showCancel);

  Gauge* GetGauge() const { return ProgressGauge; }
  void CmCancel() override;

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  void EvTimer(WPARAM id);

  TProgressFunction Progress;
  void* User;
  TString<char> Caption;
  bool ShowCancel;
  Gauge* ProgressGauge = nullptr;
  UINT_PTR Timer = 0;

  DECLARE_RESPONSE_TABLE(TProgressDialog);
};

class TThreadAwareProgressDialog : public Dialog {
public:
  // A null parent is the main window; a caption becomes the title.
  TThreadAwareProgressDialog(TWindow* parent, int resourceId, char const* caption, TThread& worker,
                             bool showCancel);

  // Whether the watched work goes on.
  virtual bool IsWorking() = 0;
  virtual bool CanCancel() { return true; }
  void CmCancel() override;

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  void EvTimer(WPARAM id);

  bool ShowCancel;
  TThread& Worker;
  int Reentry = 0;
  UINT_PTR Timer = 0;

  DECLARE_RESPONSE_TABLE(TThreadAwareProgressDialog);
};

#endif
