// The PostScript test printers that the prefix set-up of the test runs adds
// (AddTestPrinter.exe): their names, and where each document they print
// lands. The first is the default printer.
#ifndef FRAMEWORK_PRINTING_TESTS_TESTPRINTER_H
#define FRAMEWORK_PRINTING_TESTS_TESTPRINTER_H

namespace UvelleTest {

constexpr char kTestPrinterName[] = "Carvossa Test Printer";
constexpr char kTestPrinterDriver[] = "Carvossa Test PostScript";
constexpr char kTestPrinterPpd[] = "CarvossaTest.ppd";
// The port: a file inside the prefix that each document replaces.
constexpr char kTestPrinterPort[] = "C:\\CarvossaTestPrinter.ps";

// The second: another resolution (600 dpi) and paper (Letter), and a
// printable area whose whole millimetres lie far from its true size.
constexpr char kSecondTestPrinterName[] = "Carvossa Test Printer 600";
constexpr char kSecondTestPrinterDriver[] = "Carvossa Test PostScript 600";
constexpr char kSecondTestPrinterPpd[] = "CarvossaTest600.ppd";
constexpr char kSecondTestPrinterPort[] = "C:\\CarvossaTestPrinter600.ps";

} // namespace UvelleTest

#endif
