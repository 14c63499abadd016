// A combo box of a dialog that lists the installed printers and makes the
// one the user chooses the printer of a TPrinter. The printer set up when the
// list is filled is selected, by its name and its port.
#ifndef FRAMEWORK_PRINTING_TPRINTERCOMBOBOX_H
#define FRAMEWORK_PRINTING_TPRINTERCOMBOBOX_H

#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/controls/ComboBox.h"

class TPrinter;

class UVELLE_API TPrinterComboBox : public ComboBox {
public:
  TPrinterComboBox(TWindow* parent, int resourceId, TPrinter& printer);

  // The chosen entry becomes the printer's device.
  void OnSelection();

  TArray<TString<char>> const& GetPortNames() const { return Ports; }
  TArray<TString<char>> const& GetPrinterNames() const { return Names; }

protected:
  void SetupWindow() override;

private:
  TPrinter& Printer;
  // By index, the item data of the entries.
  TArray<TString<char>> Ports;
  TArray<TString<char>> Names;

  DECLARE_RESPONSE_TABLE(TPrinterComboBox);
};

#endif
