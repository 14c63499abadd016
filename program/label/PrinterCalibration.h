// The stored shift of each printer and orientation: the user prints a cross
// at a known place, measures where it landed, and the difference is kept per
// printer (driver, device, output) and orientation; label printouts move
// every label by the current entry. One process-wide registry, loaded from
// and saved to "Presets\PrinterCalibration\PrinterCalibrationRegistry.dat"
// through the auto-configuration entry "PrinterCalibration". The file is
// outside input: reading stops quietly at the first entry that is not sound,
// and a save leaves the previous file whole until the new one is.
#ifndef PROGRAM_LABEL_PRINTERCALIBRATION_H
#define PROGRAM_LABEL_PRINTERCALIBRATION_H

#include "foundation/core/Geometry.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"

#include <cstdint>
#include <vector>

class TTaggedInputStream;
class TTaggedOutputStream;

struct TCalibrationEntry {
  TString<char> Driver;
  TString<char> Device;
  TString<char> Output;
  // Tenths of a millimetre, x to the right, y downwards.
  TPoint Offset = TPoint(0, 0);
  bool Landscape = false;
};

class TCalibrationRegistry {
public:
  static constexpr char const* kTypeName = "PrinterCalibration";

  // The entry's index, appended with offset (0, 0) when none matches. An
  // empty driver name matches any driver.
  int Lookup(char const* driver, char const* device, char const* output, bool landscape,
             bool makeCurrent);
  // Null when the current index is out of range.
  TCalibrationEntry* GetCurrent();

  // Nothing happens without the file or with another type name; damage
  // ends the reading quietly with what was read.
  void Load(TFileName const& file);
  // Raises the foundation's exception when the file cannot be written.
  void Save(TFileName const& file) const;
  void Read(TTaggedInputStream& in);
  void Write(TTaggedOutputStream& out) const;

  std::vector<TCalibrationEntry> Entries;
  std::int32_t Current = -1;
};

TCalibrationRegistry& CalibrationRegistry();
TCalibrationEntry* GetCurrentCalibration();
TFileName const& CalibrationFileName();

#endif
