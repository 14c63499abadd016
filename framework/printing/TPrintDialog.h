// The printer set-up and the system's print, print-setup and page-setup
// dialogs over it. TPrintDialog::TData holds the print-dialog flags, the page
// range, the copies, the page-setup margins and the two movable blocks by
// which Windows names a printer (DEVNAMES) and carries its driver settings
// (DEVMODE); the blocks stay locked between dialogs, and each dialog unlocks
// them for its run. TPrinterDriverLibrary is a printer driver module loaded
// by its file name, with its capabilities entry.
#ifndef FRAMEWORK_PRINTING_TPRINTDIALOG_H
#define FRAMEWORK_PRINTING_TPRINTDIALOG_H

#include "foundation/core/Geometry.h"
#include "foundation/system/TModule.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/dialogs/TCommonDialog.h"

#include <windows.h>

#include <commdlg.h>

#include <cstdint>

class TPrintDC;

class UVELLE_API TPrintDialog : public TCommonDialog {
public:
  class UVELLE_API TData {
  public:
    TData();
    ~TData();
    TData(TData const&) = delete;
    TData& operator=(TData const&) = delete;

    // Locks each block there is; an absent one gets a null pointer.
    void Lock();
    // Unlocks the blocks and deletes a DC the last dialog left.
    void Unlock();
    void ClearDevMode();
    void ClearDevNames();
    // A locked copy of dmSize + dmDriverExtra bytes; null leaves none.
    void SetDevMode(DEVMODEA const* devMode);
    // A new locked block of the three names; none unless all are given.
    void SetDevNames(char const* driver, char const* device, char const* output);

    DEVMODEA const* GetDevMode() const { return DevModePtr; }
    DEVMODEA* DevMode() { return DevModePtr; }
    DEVNAMES const* GetDevNames() const { return DevNamesPtr; }
    // Pointers into the locked block, null without one.
    char const* GetDriverName() const;
    char const* GetDeviceName() const;
    char const* GetOutputName() const;
    // Leaves the strings as they are without a block.
    void GetDeviceNames(TString<char>& driver, TString<char>& device, TString<char>& output) const;
    // The DC the print dialog returned, as a DC object that deletes it; null
    // when there is none. The data forgets it.
    TPrintDC* TransferDC();

    std::uint32_t Flags;
    std::uint32_t Error;
    std::int32_t FromPage;
    std::int32_t ToPage;
    std::int32_t MinPage;
    std::int32_t MaxPage;
    std::int32_t Copies;
    std::uint32_t PageSetupFlags;
    TSize PaperSize;
    TRect MinMargin;
    TRect Margin;
    // Executing the dialog shows the page-setup dialog instead.
    bool DoPageSetup;

  private:
    friend class TPrintDialog;

    HGLOBAL DevModeHandle;
    HGLOBAL DevNamesHandle;
    HDC DC;
    DEVMODEA* DevModePtr;
    DEVNAMES* DevNamesPtr;
  };

  // The templates, the title and the module are optional.
  TPrintDialog(TWindow* parent, TData& data, char const* printTemplateName = nullptr,
               char const* setupTemplateName = nullptr, char const* title = nullptr,
               TModule* module = nullptr);

  TData& GetData() { return Data; }
  // Runs the system's dialog: IDOK on success, IDCANCEL otherwise.
  int DoExecute() override;
  // Asks the system for the default printer without showing anything; true
  // when the data then names it.
  bool GetDefaultPrinter();

  PRINTDLGA const& GetPD() const { return PrintDlg; }
  PAGESETUPDLGA const& GetPSD() const { return PageSetupDlg; }

protected:
  void SetPD(PRINTDLGA const& pd) { PrintDlg = pd; }

private:
  PRINTDLGA PrintDlg;
  PAGESETUPDLGA PageSetupDlg;
  TData& Data;
};

// A printer driver module, loaded by its file name (a failure throws), and its
// capabilities entry (ordinal 91).
class UVELLE_API TPrinterDriverLibrary : public TModule {
public:
  explicit TPrinterDriverLibrary(char const* name);

  TModuleProc DeviceCapabilities;
};

#endif
