// The dialog that keeps a wave window's look as one of the six style
// presets: the user picks the slot, may rename slots 1-5, and on OK the
// window's display style goes into the slot and all six are written to the
// style file.
#ifndef PROGRAM_AUDIO_VIEWS_SAVESTYLEDIALOG_H
#define PROGRAM_AUDIO_VIEWS_SAVESTYLEDIALOG_H

#include "foundation/text/TString.h"
#include "framework/dialogs/Dialog.h"

class DoubleView;

class SaveStyleDialog : public Dialog {
public:
  enum : int {
    kResourceId = 3,
    kHelp = 20014,
    kFirstSlot = 100, // six radio buttons, slots 0-5
    kFirstName = 200, // five edits, the names of slots 1-5
  };
  explicit SaveStyleDialog(TWindow* parent);

  bool SaveData() override;
  void CmOk() override;
  void CmCancel() override;

  int GetChosenSlot() const { return Chosen; }
  // The name of slot 1-5 as the dialog ended with it.
  TString<char> const& GetName(int slot) const { return Names[slot]; }

private:
  void KeepPlacement();

  int Chosen = 0;
  TString<char> Names[6];
};

// The double view's command 284: nothing is stored unless the dialog ends
// with OK. A failed write of the style file is reported; the slots keep
// their new content.
void RunSaveStyleDialog(DoubleView& view);

#endif
