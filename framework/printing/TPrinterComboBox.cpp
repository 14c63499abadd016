/*
 * Fills a combo box with the installed printers and passes the user's choice on to a TPrinter.
 * SetupWindow asks the spooler for the printers and keeps each port and name at the same index of
 * two arrays, with that index as the entry's item data. OnSelection reads the index back to find
 * both strings, so the arrays and the item data must stay in step.
 */
#include "framework/printing/TPrinterComboBox.h"

#include "foundation/system/TSystem.h"
#include "framework/printing/TPrinter.h"

#include <winspool.h>

#include <vector>

namespace {

// Names and ports are compared as the system compares them: without regard
// to case, double-byte characters whole.
bool SameName(char const* a, char const* b) {
  return a && b &&
         ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

} // namespace

DEFINE_RESPONSE_TABLE1(TPrinterComboBox, ComboBox)
EV_NOTIFY(CBN_SELCHANGE, kOwnNotificationId, OnSelection, v), END_RESPONSE_TABLE;

TPrinterComboBox::TPrinterComboBox(TWindow* parent, int resourceId, TPrinter& printer)
    : ComboBox(parent, resourceId), Printer(printer), Ports(20, 20), Names(20, 20) {}

void TPrinterComboBox::SetupWindow() {
  ComboBox::SetupWindow();
  TString<char> driver, device, output;
  Printer.GetSetup().GetDeviceNames(driver, device, output);

  DWORD constexpr kWhich = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD count = 0;
  ::EnumPrintersA(kWhich, nullptr, 2, nullptr, 0, &needed, &count);
  // The call without a buffer is there for the size it leaves in needed; 0 means there is nothing
  // to list.
  if (needed == 0) {
    return;
  }
  std::vector<BYTE> buffer(needed);
  if (!::EnumPrintersA(kWhich, nullptr, 2, buffer.data(), needed, &needed, &count)) {
    return;
  }
  // The name and port pointers in these records lead into buffer, which therefore has to outlive
  // the loop.
  auto const* const printers = reinterpret_cast<PRINTER_INFO_2A const*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    char const* const name = printers[i].pPrinterName ? printers[i].pPrinterName : "";
    char const* const port = printers[i].pPortName ? printers[i].pPortName : "";
    Ports.Add(TString<char>(port));
    Names.Add(TString<char>(name));
    // The entry carries i and not its position, because a sorted list may place it elsewhere than
    // the arrays do.
    int const item = AddItem(name, static_cast<std::int32_t>(i));
    if (item >= 0 && SameName(name, device.c_str()) && SameName(port, output.c_str())) {
      SelectIndex(item);
    }
  }
}

void TPrinterComboBox::OnSelection() {
  int const index = GetSelectedValue();
  if (index >= 0 && index < Names.GetNumBusySlots()) {
    char const* const driver = TSystem::GetPlatformId() == VER_PLATFORM_WIN32_NT ? "winspool" : "";
    Printer.SetPrinter(driver, Names[index].c_str(), Ports[index].c_str());
  }
  DefaultProcessing();
}
