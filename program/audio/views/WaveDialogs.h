// The small modal dialogs of the wave window: the zoom factor, the levels
// of a mix paste, the count of a multiple paste, the move-cursor time entry
// and the cursor position within a range. Each is made by its command, run
// modally, read and destroyed.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEDIALOGS_H
#define PROGRAM_AUDIO_VIEWS_WAVEDIALOGS_H

#include "framework/dialogs/Dialog.h"
#include "framework/valueedit/TValueEditors.h"
#include "program/audio/views/TimeScale.h"

#include <cstdint>

class TRangeSpinEdit;
class TimeSpinEdit;
class WaveView;

enum EWaveDialogId : int {
  kMultiPasteDialog = 7,
  kMoveCaretDialog = 16,
  kZoomDialog = 117,
  kTimeRulerOffsetDialog = 127,
  kMixDialog = 186,
  kWaveDialogEdit = 900,
  kHelpButton = 20014,
};

class TZoomDialog : public Dialog {
public:
  enum : int { kZoomedOut = 100, kZoomedIn = 101 };
  TZoomDialog(TWindow* parent, double zoom, std::int64_t coarsest, int finest);

  void UpdateRange();
  double GetResult() const { return Result; }
  TRangeSpinEdit* GetEdit() const { return Edit; }

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  TRangeSpinEdit* Edit;
  std::int64_t Coarsest;
  int Finest;
  double Result;

  DECLARE_RESPONSE_TABLE(TZoomDialog);
};
// The zoom code of a zoom dialog's result (samples per pixel).
std::int32_t ZoomResultToCode(double result);

class TMixDialog : public Dialog {
public:
  enum : int { kClipboardLevel = 100, kDestinationLevel = 101 };
  explicit TMixDialog(TWindow* parent);

  TAudioLevelEditControl* GetClipboardLevel() const { return Clipboard; }
  TAudioLevelEditControl* GetDestinationLevel() const { return Destination; }

private:
  TAudioLevelEditControl* Clipboard;
  TAudioLevelEditControl* Destination;
};

class MultiPasteDialog : public Dialog {
public:
  explicit MultiPasteDialog(TWindow* parent);
  TRangeSpinEdit* GetEdit() const { return Edit; }

private:
  TRangeSpinEdit* Edit;
};
// The count 1 to 1000, or -1 on Cancel.
int RunMultiPasteDialog(TWindow* parent);

class MoveCaretDialog : public Dialog {
public:
  explicit MoveCaretDialog(WaveView* view);
  TimeSpinEdit* GetEdit() const { return Edit; }
  // The ruler's origin the entry counts from (0 without a ruler).
  long GetOrigin() const { return Origin; }
  // Where the dialog opened last (0, 0: the framework's place).
  static POINT& LastPosition();

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  TimeSpinEdit* Edit;
  WaveView* View;
  long Origin;
};
// The position chosen in a move-caret dialog for the main view, the ruler's
// origin added back; -1 on Cancel.
std::int64_t RunMoveCaretDialog(WaveView& view);

class TCursorPositionDialog : public Dialog {
public:
  TCursorPositionDialog(TWindow* parent, std::int64_t position, std::int64_t length,
                        TTimeRulerOffset const& record);
  TTimeEditControl* GetEdit() const { return Edit; }

private:
  std::int64_t Position;
  std::int64_t Length;
  TTimeRulerOffset Record;
  TTimeEditControl* Edit;
  TTimeEditControl::TAttr EditAttr;
};
// The chosen position within the range, or -1 on Cancel.
std::int64_t RunCursorPositionDialog(TWindow* parent, std::int64_t position, std::int64_t length,
                                     TTimeRulerOffset const& record);

class TDialog_TimeRulerOffset : public Dialog {
public:
  enum : int {
    kNoOffset = 101,
    kMinusPosition = 102,
    kOwnOffset = 103,
    kPlus = 200,
    kMinus = 201,
    kEdit = 120,
    kOffsetText = 122,
  };
  TDialog_TimeRulerOffset(TWindow* parent, std::int64_t position, TTimeRulerOffset& record);
  // The offset chosen when the dialog closed with OK.
  std::int64_t GetChosen() const { return Chosen; }
  TTimeEditControl* GetEdit() const { return Edit; }

  void CeOwnOffset(TCommandEnabler& enabler);
  void CmChoice();

protected:
  void SetupWindow() override;
  bool CanClose() override;

private:
  std::int64_t Position;
  TTimeRulerOffset& Record;
  TTimeEditControl* Edit;
  TTimeEditControl::TAttr EditAttr;
  std::int64_t Chosen = 0;

  DECLARE_RESPONSE_TABLE(TDialog_TimeRulerOffset);
};

#endif
