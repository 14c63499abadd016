/*
 * Keeps a printer's set-up between uses and shows the system's print or page set-up dialog for it.
 * The device mode and device names live in global memory blocks, held locked between dialogs so
 * that the getters can read them directly. DoExecute unlocks them, lends the handles to the
 * system, takes back whatever handles come out and locks those. Pointers obtained from the data
 * before a dialog therefore must not be used after it.
 */
#include "framework/printing/TPrintDialog.h"

#include "framework/dialogs/TDialog.h"
#include "framework/printing/TPrintDC.h"
#include "framework/window/TUIThreadData.h"

#include <cstring>

namespace {

// What the records' flags always carry: the hooks that bind the system's
// dialog to this object.
constexpr DWORD kPrintHooks = PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK;
constexpr DWORD kPageSetupHooks = PSD_ENABLEPAGESETUPHOOK | PSD_ENABLEPAGEPAINTHOOK;

// A non-null pointer is the sign that the block is locked. Both references are nulled, so a second
// call does nothing.
void FreeBlock(HGLOBAL& handle, void*& pointer) {
  if (handle) {
    if (pointer) {
      ::GlobalUnlock(handle);
    }
    ::GlobalFree(handle);
  }
  handle = nullptr;
  pointer = nullptr;
}

template <class T> T* LockBlock(HGLOBAL handle) {
  return handle ? static_cast<T*>(::GlobalLock(handle)) : nullptr;
}

} // namespace

// --- The set-up data ---------------------------------------------------------

TPrintDialog::TData::TData()
    : Flags(PD_COLLATE), Error(0), FromPage(-1), ToPage(-1), MinPage(-1), MaxPage(-1), Copies(1),
      PageSetupFlags(PSD_INHUNDREDTHSOFMILLIMETERS), PaperSize(0, 0), MinMargin(0, 0, 0, 0),
      Margin(0, 0, 0, 0), DoPageSetup(false), DevModeHandle(nullptr), DevNamesHandle(nullptr),
      DC(nullptr), DevModePtr(nullptr), DevNamesPtr(nullptr) {}

TPrintDialog::TData::~TData() {
  ClearDevMode();
  ClearDevNames();
  if (DC) {
    ::DeleteDC(DC);
  }
}

void TPrintDialog::TData::Lock() {
  DevModePtr = LockBlock<DEVMODEA>(DevModeHandle);
  DevNamesPtr = LockBlock<DEVNAMES>(DevNamesHandle);
}

// Besides ending the locks, this deletes a printer DC that nobody has taken with TransferDC, so a
// later dialog cannot leak it.
void TPrintDialog::TData::Unlock() {
  if (DevModeHandle && DevModePtr) {
    ::GlobalUnlock(DevModeHandle);
  }
  DevModePtr = nullptr;
  if (DevNamesHandle && DevNamesPtr) {
    ::GlobalUnlock(DevNamesHandle);
  }
  DevNamesPtr = nullptr;
  if (DC) {
    ::DeleteDC(DC);
    DC = nullptr;
  }
}

void TPrintDialog::TData::ClearDevMode() {
  // The typed member cannot bind to a void*&, so FreeBlock gets a copy and the member is nulled
  // separately.
  void* pointer = DevModePtr;
  FreeBlock(DevModeHandle, pointer);
  DevModePtr = nullptr;
}

void TPrintDialog::TData::ClearDevNames() {
  void* pointer = DevNamesPtr;
  FreeBlock(DevNamesHandle, pointer);
  DevNamesPtr = nullptr;
}

// The old block is freed before the new one is filled, so devMode must not point into the block
// held here. Null just clears the device mode.
void TPrintDialog::TData::SetDevMode(DEVMODEA const* devMode) {
  ClearDevMode();
  if (devMode == nullptr) {
    return;
  }
  // The driver's private data follows the public part and has to be copied with it: 156 and 1000
  // bytes make a block of 1156.
  std::size_t const size = devMode->dmSize + devMode->dmDriverExtra;
  DevModeHandle = ::GlobalAlloc(GHND, size);
  DevModePtr = LockBlock<DEVMODEA>(DevModeHandle);
  if (DevModePtr) {
    std::memcpy(DevModePtr, devMode, size);
  }
}

// Packs the three strings behind a DEVNAMES header in one block. As with the device mode, the
// arguments must not point into the old block; if one of them is null, no names remain.
void TPrintDialog::TData::SetDevNames(char const* driver, char const* device, char const* output) {
  ClearDevNames();
  if (driver == nullptr || device == nullptr || output == nullptr) {
    return;
  }
  std::size_t const driverLength = std::strlen(driver) + 1;
  std::size_t const deviceLength = std::strlen(device) + 1;
  std::size_t const outputLength = std::strlen(output) + 1;
  std::size_t const size = sizeof(DEVNAMES) + driverLength + deviceLength + outputLength;
  DevNamesHandle = ::GlobalAlloc(GHND, size);
  DevNamesPtr = LockBlock<DEVNAMES>(DevNamesHandle);
  if (DevNamesPtr == nullptr) {
    return;
  }
  char* const block = reinterpret_cast<char*>(DevNamesPtr);
  // Offsets count from the start of the block. With an 8-byte header, "winspool", "Laser" and
  // "LPT1:" start at 8, 17 and 23 and the block is 29 bytes long. The offsets are 16-bit, which
  // bounds the total length.
  DevNamesPtr->wDriverOffset = sizeof(DEVNAMES);
  DevNamesPtr->wDeviceOffset = static_cast<WORD>(DevNamesPtr->wDriverOffset + driverLength);
  DevNamesPtr->wOutputOffset = static_cast<WORD>(DevNamesPtr->wDeviceOffset + deviceLength);
  DevNamesPtr->wDefault = 0;
  std::memcpy(block + DevNamesPtr->wDriverOffset, driver, driverLength);
  std::memcpy(block + DevNamesPtr->wDeviceOffset, device, deviceLength);
  std::memcpy(block + DevNamesPtr->wOutputOffset, output, outputLength);
}

char const* TPrintDialog::TData::GetDriverName() const {
  return DevNamesPtr ? reinterpret_cast<char const*>(DevNamesPtr) + DevNamesPtr->wDriverOffset
                     : nullptr;
}

char const* TPrintDialog::TData::GetDeviceName() const {
  return DevNamesPtr ? reinterpret_cast<char const*>(DevNamesPtr) + DevNamesPtr->wDeviceOffset
                     : nullptr;
}

char const* TPrintDialog::TData::GetOutputName() const {
  return DevNamesPtr ? reinterpret_cast<char const*>(DevNamesPtr) + DevNamesPtr->wOutputOffset
                     : nullptr;
}

void TPrintDialog::TData::GetDeviceNames(TString<char>& driver, TString<char>& device,
                                         TString<char>& output) const {
  // Without names the caller's strings keep their contents.
  if (DevNamesPtr == nullptr) {
    return;
  }
  driver = GetDriverName();
  device = GetDeviceName();
  output = GetOutputName();
}

TPrintDC* TPrintDialog::TData::TransferDC() {
  if (DC == nullptr) {
    return nullptr;
  }
  HDC const dc = DC;
  // Ownership moves to the new object; nulling the member keeps Unlock and the destructor from
  // deleting the DC as well. Call this before the next dialog, whose Unlock would delete it.
  DC = nullptr;
  return new TPrintDC(dc, OwnHandle);
}

// --- The dialog ----------------------------------------------------------------

TPrintDialog::TPrintDialog(TWindow* parent, TData& data, char const* printTemplateName,
                           char const* setupTemplateName, char const* title, TModule* module)
    : TCommonDialog(parent, title, module), PrintDlg{}, PageSetupDlg{}, Data(data) {
  HWND const owner = parent ? parent->GetHandle() : nullptr;
  HINSTANCE const instance = GetUvelleModule() ? GetUvelleModule()->GetHandle() : nullptr;

  PrintDlg.lStructSize = sizeof(PRINTDLGA);
  PrintDlg.hwndOwner = owner;
  PrintDlg.hInstance = instance;
  // DoExecute copies the flags back into Data, so PD_RETURNDEFAULT may linger from
  // GetDefaultPrinter; left in, it would keep the next dialog from appearing. The template flags
  // are cleared below for the same reason.
  PrintDlg.Flags = (Data.Flags & ~PD_RETURNDEFAULT) | kPrintHooks;
  if (printTemplateName) {
    PrintDlg.lpPrintTemplateName = printTemplateName;
    PrintDlg.Flags |= PD_ENABLEPRINTTEMPLATE;
  } else {
    PrintDlg.Flags &= ~PD_ENABLEPRINTTEMPLATE;
  }
  if (setupTemplateName) {
    PrintDlg.lpSetupTemplateName = setupTemplateName;
    PrintDlg.Flags |= PD_ENABLESETUPTEMPLATE;
  } else {
    PrintDlg.Flags &= ~PD_ENABLESETUPTEMPLATE;
  }
  // The system's record has 16-bit page fields: a page still at -1 goes in as 65535.
  PrintDlg.nFromPage = static_cast<WORD>(Data.FromPage);
  PrintDlg.nToPage = static_cast<WORD>(Data.ToPage);
  PrintDlg.nMinPage = static_cast<WORD>(Data.MinPage);
  PrintDlg.nMaxPage = static_cast<WORD>(Data.MaxPage);
  PrintDlg.nCopies = static_cast<WORD>(Data.Copies);

  PageSetupDlg.lStructSize = sizeof(PAGESETUPDLGA);
  PageSetupDlg.hwndOwner = owner;
  PageSetupDlg.hInstance = instance;
  PageSetupDlg.Flags = Data.PageSetupFlags | kPageSetupHooks;
  if (setupTemplateName) {
    PageSetupDlg.lpPageSetupTemplateName = setupTemplateName;
    PageSetupDlg.Flags |= PSD_ENABLEPAGESETUPTEMPLATE;
  } else {
    PageSetupDlg.Flags &= ~PSD_ENABLEPAGESETUPTEMPLATE;
  }
  PageSetupDlg.ptPaperSize = POINT{Data.PaperSize.cx, Data.PaperSize.cy};
  PageSetupDlg.rtMinMargin = Data.MinMargin;
  PageSetupDlg.rtMargin = Data.Margin;
}

int TPrintDialog::DoExecute() {
  // The system's dialog reaches the framework's tables through the hooks.
  LPPAGESETUPHOOK const standard = reinterpret_cast<LPPAGESETUPHOOK>(&TDialog::StdDlgProc);
  // The system may reallocate or free the blocks, so they are handed over unlocked.
  Data.Unlock();
  bool ok;
  if (Data.DoPageSetup) {
    PageSetupDlg.lpfnPageSetupHook = standard;
    PageSetupDlg.lpfnPagePaintHook = reinterpret_cast<LPPAGEPAINTHOOK>(&TDialog::StdDlgProc);
    PageSetupDlg.hDevMode = Data.DevModeHandle;
    PageSetupDlg.hDevNames = Data.DevNamesHandle;
    ok = ::PageSetupDlgA(&PageSetupDlg) != 0;
    if (ok) {
      Data.PageSetupFlags = PageSetupDlg.Flags;
      Data.PaperSize = TSize(PageSetupDlg.ptPaperSize.x, PageSetupDlg.ptPaperSize.y);
      Data.MinMargin = PageSetupDlg.rtMinMargin;
      Data.Margin = PageSetupDlg.rtMargin;
    }
    // Taken back after a cancel too, since the dialog may have replaced the handles; the old ones
    // could then be invalid.
    Data.DevModeHandle = PageSetupDlg.hDevMode;
    Data.DevNamesHandle = PageSetupDlg.hDevNames;
  } else {
    PrintDlg.lpfnPrintHook = reinterpret_cast<LPPRINTHOOKPROC>(&TDialog::StdDlgProc);
    PrintDlg.lpfnSetupHook = reinterpret_cast<LPSETUPHOOKPROC>(&TDialog::StdDlgProc);
    PrintDlg.hDevMode = Data.DevModeHandle;
    PrintDlg.hDevNames = Data.DevNamesHandle;
    ok = ::PrintDlgA(&PrintDlg) != 0;
    if (ok) {
      Data.Flags = PrintDlg.Flags;
      Data.DC = PrintDlg.hDC;
      Data.FromPage = PrintDlg.nFromPage;
      Data.ToPage = PrintDlg.nToPage;
      Data.Copies = PrintDlg.nCopies;
    }
    Data.DevModeHandle = PrintDlg.hDevMode;
    Data.DevNamesHandle = PrintDlg.hDevNames;
  }
  // A cancel by the user also leaves 0 here, so IDCANCEL with a nonzero Error means that the
  // dialog failed.
  Data.Error = ok ? 0 : ::CommDlgExtendedError();
  Data.Lock();
  return ok ? IDOK : IDCANCEL;
}

// Fills the data with the default printer without showing a dialog. PrintDlg requires both handles
// to be null for this, so the earlier blocks are freed first and are gone even if the call fails.
// The flag is set on the print record, which DoExecute uses when DoPageSetup is false.
bool TPrintDialog::GetDefaultPrinter() {
  PrintDlg.Flags |= PD_RETURNDEFAULT;
  Data.ClearDevMode();
  Data.ClearDevNames();
  return Execute() == IDOK;
}

// --- The driver module -------------------------------------------------------

TPrinterDriverLibrary::TPrinterDriverLibrary(char const* name)
    : TModule(name, true, true),
      DeviceCapabilities(*this, reinterpret_cast<char const*>(MAKEINTRESOURCEA(91))) {}
