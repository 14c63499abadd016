// The PostScript test printer that the prefix set-up of the test runs adds
// (AddTestPrinter.exe): its names, and where each document it prints lands.
#ifndef FRAMEWORK_PRINTING_TESTS_TESTPRINTER_H
#define FRAMEWORK_PRINTING_TESTS_TESTPRINTER_H

namespace UvelleTest {

constexpr char kTestPrinterName[] = "Carvossa Test Printer";
constexpr char kTestPrinterDriver[] = "Carvossa Test PostScript";
constexpr char kTestPrinterPpd[] = "CarvossaTest.ppd";
// The port: a file inside the prefix that each document replaces.
constexpr char kTestPrinterPort[] = "C:\\CarvossaTestPrinter.ps";

} // namespace UvelleTest

#endif
