/*
 * Wraps a printer DC and passes document and page calls straight to GDI. Escapes and capability
 * questions go through one driver object shared by the whole module, which can be exchanged at run
 * time and then serves every TPrintDC. Escapes use the DC's own handle, capability questions its
 * attribute handle, and the two can differ in a derived class.
 */
#include "framework/printing/TPrintDC.h"

#include <winspool.h>

namespace {

TPrinterDriverSeam gSystemDriver;
// Not null at any time: installing null selects the system driver again.
TPrinterDriverSeam* gDriver = &gSystemDriver;

} // namespace

TPrinterDriverSeam::~TPrinterDriverSeam() = default;

int TPrinterDriverSeam::Escape(HDC dc, int escape, int inSize, void const* in, void* out) {
  return ::Escape(dc, escape, inSize, static_cast<char const*>(in), out);
}

int TPrinterDriverSeam::GetDeviceCaps(HDC dc, int index) {
  return ::GetDeviceCaps(dc, index);
}

// The result is null when the system's driver was in place, so handing it back to this function
// restores the earlier state. The driver is not owned and must live until it is replaced.
TPrinterDriverSeam* SetPrinterDriverSeam(TPrinterDriverSeam* seam) {
  TPrinterDriverSeam* const previous = gDriver == &gSystemDriver ? nullptr : gDriver;
  gDriver = seam ? seam : &gSystemDriver;
  return previous;
}

TPrintDC::TPrintDC(HDC handle, EAutoDelete autoDelete) : TCreatedDC(handle, autoDelete) {
  InitDocInfo();
}

TPrintDC::TPrintDC(char const* driver, char const* device, char const* output, DEVMODEA const* init)
    : TCreatedDC(driver, device, output, init) {
  InitDocInfo();
}

void TPrintDC::InitDocInfo() {
  DocInfo = DOCINFOA{};
  DocInfo.cbSize = sizeof(DOCINFOA);
  DocInfo.lpszOutput = "";
  DocInfo.lpszDatatype = "";
}

int TPrintDC::GetDeviceCaps(int index) const {
  return gDriver->GetDeviceCaps(GetAttributeHDC(), index);
}

int TPrintDC::Escape(int escape, int inSize, void const* in, void* out) {
  return gDriver->Escape(GetHDC(), escape, inSize, in, out);
}

int TPrintDC::SetAbortProc(ABORTPROC proc) {
  return ::SetAbortProc(GetHDC(), proc);
}

int TPrintDC::StartDoc(char const* docName, char const* output) {
  // The record keeps the caller's pointers, not copies of the text.
  DocInfo.lpszDocName = docName;
  DocInfo.lpszOutput = output;
  return ::StartDocA(GetHDC(), &DocInfo);
}

int TPrintDC::StartPage() {
  return ::StartPage(GetHDC());
}

int TPrintDC::EndPage() {
  RestoreObjects();
  return ::EndPage(GetHDC());
}

int TPrintDC::EndDoc() {
  return ::EndDoc(GetHDC());
}

int TPrintDC::AbortDoc() {
  return ::AbortDoc(GetHDC());
}

int TPrintDC::BandInfo(TBandInfo& info) {
  return Escape(BANDINFO, sizeof(TBandInfo), nullptr, &info);
}

int TPrintDC::NextBand(TRect& rect) {
  return Escape(NEXTBAND, 0, nullptr, &rect);
}

int TPrintDC::QueryEscSupport(int escape) {
  // The escape reads its argument through a pointer, so the number is put in a 32-bit variable
  // whose size is passed along.
  std::int32_t const asked = escape;
  return Escape(QUERYESCSUPPORT, sizeof asked, &asked, nullptr);
}

int TPrintDC::SetCopyCount(int requested, int& actual) {
  std::int32_t const asked = requested;
  // Stays 0, and so does actual, if the driver writes no count.
  std::int32_t made = 0;
  int const result = Escape(SETCOPYCOUNT, sizeof asked, &asked, &made);
  actual = made;
  return result;
}

// The system's DeviceCapabilitiesEx of GDI is no road: on this platform a call
// ends the process, and elsewhere its fallback loaded a module named in the
// printer's data. The spooler answers for every printer.
int TPrintDC::DeviceCapabilities(char const* /*driver*/, char const* device, char const* port,
                                 int capability, char* output, DEVMODEA const* devMode) {
  return ::DeviceCapabilitiesA(device, port, static_cast<WORD>(capability), output, devMode);
}
