// Adds the PostScript test printers to the Wine prefix it runs in, once
// each: the hand-written PPD beside this program goes into the spooler's
// driver folder, a driver of Wine's PostScript driver over that PPD is added,
// then a printer whose port is a file inside the prefix; the first printer is
// made the default printer. Each document printed with a null output
// replaces the printer's file when it ends. Run again, it adds only what is
// missing and makes the first printer the default once more. Exit code 0
// when the printers are there.
#include <windows.h>

#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/printing/tests/TestPrinter.h"

namespace {

bool PrinterExists(char const* name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name), &printer, nullptr)) {
    return false;
  }
  ClosePrinter(printer);
  return true;
}

std::string FolderOfProgram() {
  char path[MAX_PATH] = {};
  DWORD const length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

int Fail(char const* what) {
  std::fprintf(stderr, "AddTestPrinter: %s failed (error %lu)\n", what, GetLastError());
  return 1;
}

struct TTestPrinter {
  char const* Name;
  char const* Driver;
  char const* Ppd;
  char const* Port;
};

int AddOnce(TTestPrinter const& test) {
  if (PrinterExists(test.Name)) {
    return 0;
  }
  char driverFolder[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(driverFolder),
                                  sizeof driverFolder, &needed)) {
    return Fail("GetPrinterDriverDirectory");
  }
  // The driver reads its data file by a Windows path with backslashes.
  std::string const ppd = std::string(driverFolder) + "\\" + test.Ppd;
  std::string const source = FolderOfProgram() + test.Ppd;
  if (!CopyFileA(source.c_str(), ppd.c_str(), FALSE)) {
    return Fail("copying the PPD");
  }
  DRIVER_INFO_3A driver{};
  driver.cVersion = 3;
  driver.pName = const_cast<char*>(test.Driver);
  driver.pDriverPath = const_cast<char*>("wineps.drv");
  driver.pConfigFile = const_cast<char*>("wineps.drv");
  driver.pDataFile = const_cast<char*>(ppd.c_str());
  if (!AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_NEW_FILES)) {
    return Fail("AddPrinterDriverEx");
  }
  PRINTER_INFO_2A info{};
  info.pPrinterName = const_cast<char*>(test.Name);
  info.pPortName = const_cast<char*>(test.Port);
  info.pDriverName = const_cast<char*>(test.Driver);
  info.pPrintProcessor = const_cast<char*>("WinPrint");
  info.pDatatype = const_cast<char*>("RAW");
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE const printer = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  if (printer == nullptr) {
    return Fail("AddPrinter");
  }
  ClosePrinter(printer);
  return 0;
}

} // namespace

int main() {
  using namespace UvelleTest;
  TTestPrinter const printers[] = {
      {kTestPrinterName, kTestPrinterDriver, kTestPrinterPpd, kTestPrinterPort},
      {kSecondTestPrinterName, kSecondTestPrinterDriver, kSecondTestPrinterPpd,
       kSecondTestPrinterPort},
  };
  for (TTestPrinter const& printer : printers) {
    if (int const failed = AddOnce(printer)) {
      return failed;
    }
  }
  if (!SetDefaultPrinterA(kTestPrinterName)) {
    return Fail("SetDefaultPrinter");
  }
  return 0;
}
