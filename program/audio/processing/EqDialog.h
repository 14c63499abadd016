// The EQ dialog: a tabbed OK/Apply processor dialog with one page of seven
// spin edits (the three bands) and a graph of their magnitude response on a
// logarithmic frequency axis, 25 Hz to 20 kHz, one coloured two-pixel column
// per three pixels. Apply runs the equaliser on the selection of the active
// wave; the page narrows its frequency ranges to the active wave's rate.
// At most one EQ dialog exists; UI thread only.
#ifndef PROGRAM_AUDIO_PROCESSING_EQDIALOG_H
#define PROGRAM_AUDIO_PROCESSING_EQDIALOG_H

#include "framework/controls/TControl.h"
#include "program/audio/processing/EqProcessor.h"
#include "program/shell/OkApplyDialog.h"

#include <memory>
#include <vector>

class TCommandEnabler;
class TPalette;
class TRangeSpinEdit;
class EqPage;

enum EEqDialogId : int {
  kEqDialogResource = 47,
  kEqPageResource = 48,
  kEqGraphId = 150,
  kEqGraphPlace = 149, // the template's frame that the graph takes the place of
  kEqLpfId = 921,
  kEqLpfDbId = 924,
  kEqHpfId = 925,
  kEqHpfDbId = 926,
  kEqBpfId = 927,
  kEqBpfQId = 928,
  kEqBpfDbId = 929,
  kEqPaletteBitmap = 23011,
};

class EqDialog : public OkApplyTabDialog {
public:
  explicit EqDialog(TWindow* parent);

  void SetBlock(EqOpcodes* block) { Block = block; }
  EqOpcodes* GetBlock() const { return Block; }
  EqPage* GetPage() const { return Page; }

  void OnApply();
  void EnableOk(TCommandEnabler& enabler);
  // Every page shows the block again, then the rules run.
  void UpdateControls();

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  friend OkApplyTabDialog* CreateEqDialog(OkApplyTabDialog* existing, void* block);
  EqOpcodes* Block = nullptr;
  EqPage* Page = nullptr;

  DECLARE_RESPONSE_TABLE(EqDialog);
};

class EqGraph : public TControl {
public:
  EqGraph(TWindow* parent, EqPage* page);
  ~EqGraph() override;

  void SetBlock(EqOpcodes const* block) { Block = block; }
  char const* GetClassName() override { return "EqGraph"; }
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  bool EvEraseBkgnd(HDC dc);
  // dB of the column (integer Hz); each band's factor is cached per column
  // and recomputed only when that band changed since the last paint.
  int ResponseAt(std::int32_t frequency, int column);
  void InvalidatePlot();

  TRect const& GetPlot() const { return Plot; }
  int GetColumnCount() const { return static_cast<int>(Frequencies.size()); }
  std::int32_t GetColumnFrequency(int column) const { return Frequencies[std::size_t(column)]; }
  COLORREF GetColumnColor(int column) const { return Colors[std::size_t(column)]; }

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  void BuildColumns(int count);
  void ReadCurrentValues();

  EqOpcodes const* Block = nullptr;
  EqPage* Page;
  TRect Plot;
  EqOpcodes Current;
  EqOpcodes Last;
  std::vector<double> LowCache;
  std::vector<double> PeakCache;
  std::vector<double> HighCache;
  std::vector<std::int32_t> Frequencies;
  std::vector<COLORREF> Colors;
  std::unique_ptr<TPalette> Palette;

  DECLARE_RESPONSE_TABLE(EqGraph);
};

class EqPage : public PropertyPage {
public:
  explicit EqPage(EqDialog* dialog);

  void SetControlsFromParameters();
  void UpdateControls() { SetControlsFromParameters(); }
  bool SaveData() override;
  bool IsOkForGlobalOk(int) override;
  void OnValueChanged();
  void UpdateFrequencyRanges(TCommandEnabler& enabler);
  // The strip refreshes its pages through the transfer.
  void TransferData(TTransferDirection direction) override;

  EqGraph* GetGraph() const { return Graph; }
  TRangeSpinEdit* GetEdit(int id) const;
  std::int32_t GetRangeRate() const { return RangeRate; }

protected:
  void SetupWindow() override;

private:
  EqDialog* Owner;
  TRangeSpinEdit* Edits[7];
  std::int32_t RangeRate = 0;
  EqGraph* Graph;
  int Reentry = 0;

  DECLARE_RESPONSE_TABLE(EqPage);
};

// The registry's run operation: the EQ dialog, modal or modeless, on the
// block (the processor's current block).
bool RunEqDialog(EqOpcodes* block, bool modal, bool show, TWindowPlacement const* placement,
                 OkApplyTabDialog** shown);
// The factory of the run: an open EQ dialog gets the block; otherwise a new
// one over the main window with its page.
OkApplyTabDialog* CreateEqDialog(OkApplyTabDialog* existing, void* block);

#endif
