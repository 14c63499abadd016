// The device context of a printer: a created DC with the document record that
// StartDoc hands to the system, and thin calls for the printer escapes, the
// document and page calls and the driver's capabilities. The escapes go
// through a replaceable driver, so that tests can play drivers this
// platform's PostScript driver is not (banding ones, ones that make several
// copies). TBandInfo is the record of the band-information escape.
#ifndef FRAMEWORK_PRINTING_TPRINTDC_H
#define FRAMEWORK_PRINTING_TPRINTDC_H

#include "framework/UvelleApi.h"
#include "framework/graphics/TDC.h"

#include <windows.h>

#include <cstdint>

#pragma pack(push, 1)
struct TBandInfo {
  bool HasGraphics;
  bool HasText;
  RECT GraphicsRect;
};
#pragma pack(pop)
static_assert(sizeof(TBandInfo) == 18, "the band-information escape fills 18 bytes");

// What the printer's driver answers to escapes and capability questions. The
// default asks the system; a test installs one of its own.
class UVELLE_API TPrinterDriverSeam {
public:
  virtual ~TPrinterDriverSeam();
  virtual int Escape(HDC dc, int escape, int inSize, void const* in, void* out);
  virtual int GetDeviceCaps(HDC dc, int index);
};

// Installs a driver (null: the system's) and answers the previous one.
UVELLE_API TPrinterDriverSeam* SetPrinterDriverSeam(TPrinterDriverSeam* seam);

class UVELLE_API TPrintDC : public TCreatedDC {
public:
  // Wraps a DC, deleted with the object when the object owns it.
  TPrintDC(HDC handle, EAutoDelete autoDelete = OwnHandle);
  // A DC of the printer; when the device cannot be opened the handle is null
  // (no exception): the first spooler call then fails.
  TPrintDC(char const* driver, char const* device, char const* output, DEVMODEA const* init);

  // Routed through the driver seam, as the escapes are.
  int GetDeviceCaps(int index) const override;

  int Escape(int escape, int inSize = 0, void const* in = nullptr, void* out = nullptr);
  int SetAbortProc(ABORTPROC proc);
  // Keeps both names in the document record (a null output stays null: the
  // job goes to the printer's port), then starts the document with it.
  int StartDoc(char const* docName, char const* output);
  int StartPage();
  // Puts back the objects this DC selected, then ends the page.
  int EndPage();
  int EndDoc();
  int AbortDoc();
  int BandInfo(TBandInfo& info);
  int NextBand(TRect& rect);
  int QueryEscSupport(int escape);
  // actual receives the number of copies the driver will make.
  int SetCopyCount(int requested, int& actual);

  // The driver's capability, asked of the spooler's DeviceCapabilities. No
  // driver module is loaded for it.
  static int DeviceCapabilities(char const* driver, char const* device, char const* port,
                                int capability, char* output, DEVMODEA const* devMode);

protected:
  DOCINFOA& GetDocInfo() { return DocInfo; }
  void SetDocInfo(DOCINFOA const& info) { DocInfo = info; }

private:
  void InitDocInfo();

  DOCINFOA DocInfo;
};

#endif
