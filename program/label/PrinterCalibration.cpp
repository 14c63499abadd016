/*
 * Keeps a list of print offsets, one entry for a combination of driver, device, output and
 * orientation, and the index of the current one. Lookup finds or adds an entry, and GetCurrent
 * hands out the chosen one. Load and Save carry the list to and from a tagged file, and the
 * automatic configuration entry at the end connects both to the program's configuration. Read and
 * Write must use the same groups and names.
 */
#include "program/label/PrinterCalibration.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/persistence/TAutoConfig.h"
#include "foundation/persistence/TTaggedStream.h"

#include <windows.h>

#include <cstring>

namespace {

// Ignores case and takes a null b as empty. A failed comparison returns 0 and so counts as
// different.
bool SameText(TString<char> const& a, char const* b) {
  return ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1,
                          b != nullptr ? b : "", -1) == CSTR_EQUAL;
}

// A text must hold its terminator and nothing after it.
bool ReadText(TTaggedInputStream& in, char const* name, TString<char>& text) {
  long const size = in.GetBinarySize(name);
  if (size < 1) {
    return false;
  }
  // The last byte is checked before strlen runs, so strlen cannot pass the end of the data. "abc"
  // must have size 4; a zero inside the text makes strlen come out short and the text is refused.
  char const* const data = in.MoveToDataStart(name);
  if (data == nullptr || data[size - 1] != 0 ||
      std::strlen(data) != static_cast<std::size_t>(size - 1)) {
    return false;
  }
  text = TString<char>(data);
  return true;
}

// On false the entry may be partly filled; Read then drops it.
bool ReadEntry(TTaggedInputStream& in, int index, TCalibrationEntry& entry) {
  TGroupVisit const visit(in);
  if (!in.MoveDown("E", index)) {
    return false;
  }
  if (!ReadText(in, "drv", entry.Driver) || !ReadText(in, "dev", entry.Device) ||
      !ReadText(in, "out", entry.Output)) {
    return false;
  }
  // The size must match the 8-byte buffer before anything is copied into it.
  if (in.GetBinarySize("pos") != 8) {
    return false;
  }
  unsigned char pos[8] = {};
  if (in.GetBinary(pos, nullptr, 0, "pos") != 8) {
    return false;
  }
  // Low byte first, whatever the machine's order: 44, 1, 0, 0 gives 300. The bytes are joined
  // unsigned so that the top one can be shifted without signed overflow; four bytes of 255 give
  // -1.
  auto const word = [&](int at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(pos[at]) |
                                     static_cast<std::uint32_t>(pos[at + 1]) << 8 |
                                     static_cast<std::uint32_t>(pos[at + 2]) << 16 |
                                     static_cast<std::uint32_t>(pos[at + 3]) << 24);
  };
  entry.Offset = TPoint(word(0), word(4));
  if (in.GetBinarySize("lan") != 1) {
    return false;
  }
  entry.Landscape = in.GetValue(static_cast<unsigned char>(0), "lan") != 0;
  return true;
}

void WriteEntry(TTaggedOutputStream& out, int index, TCalibrationEntry const& entry) {
  TGroupVisit const visit(out);
  out.MoveDown("E", index);
  out.SetValue(entry.Driver.c_str(), "drv");
  out.SetValue(entry.Device.c_str(), "dev");
  out.SetValue(entry.Output.c_str(), "out");
  unsigned char pos[8];
  for (int k = 0; k < 4; ++k) {
    // x goes into bytes 0 to 3 and y into 4 to 7, as ReadEntry takes them apart. Going through
    // unsigned keeps negative offsets: -2 becomes 254, 255, 255, 255.
    pos[k] = static_cast<unsigned char>(static_cast<std::uint32_t>(entry.Offset.x) >> (8 * k));
    pos[4 + k] = static_cast<unsigned char>(static_cast<std::uint32_t>(entry.Offset.y) >> (8 * k));
  }
  out.SetBinary(pos, 8, "pos");
  out.SetValue(static_cast<unsigned char>(entry.Landscape ? 1 : 0), "lan");
}

} // namespace

// Returns the first match, or the index of a new entry appended for the combination, so the result
// is always a valid index. Without makeCurrent the current entry stays as it was.
int TCalibrationRegistry::Lookup(char const* driver, char const* device, char const* output,
                                 bool landscape, bool makeCurrent) {
  // A caller without a driver name matches an entry with any driver. If nothing matches, the new
  // entry keeps an empty driver, which a later lookup with a driver name will not find.
  bool const anyDriver = driver == nullptr || *driver == 0;
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    TCalibrationEntry const& entry = Entries[i];
    if (entry.Landscape == landscape && (anyDriver || SameText(entry.Driver, driver)) &&
        SameText(entry.Device, device) && SameText(entry.Output, output)) {
      if (makeCurrent) {
        Current = static_cast<std::int32_t>(i);
      }
      return static_cast<int>(i);
    }
  }
  TCalibrationEntry entry;
  entry.Driver = TString<char>(driver != nullptr ? driver : "");
  entry.Device = TString<char>(device != nullptr ? device : "");
  entry.Output = TString<char>(output != nullptr ? output : "");
  entry.Landscape = landscape;
  Entries.push_back(entry);
  int const index = static_cast<int>(Entries.size()) - 1;
  if (makeCurrent) {
    Current = index;
  }
  return index;
}

// The pointer leads into the vector: an entry added by Lookup or Read may move the storage and
// leave it dangling, so fetch it again after either.
TCalibrationEntry* TCalibrationRegistry::GetCurrent() {
  if (Current < 0 || Current >= static_cast<std::int32_t>(Entries.size())) {
    return nullptr;
  }
  return &Entries[static_cast<std::size_t>(Current)];
}

void TCalibrationRegistry::Read(TTaggedInputStream& in) {
  TGroupVisit const visit(in);
  if (!in.MoveDown("sta")) {
    return;
  }
  {
    TGroupVisit const group(in);
    if (in.MoveDown("cal")) {
      // The count comes from the file and only bounds the loop; no space is reserved from it.
      int const count = in.GetValue(0, "Siz");
      for (int i = 0; i < count; ++i) {
        TCalibrationEntry entry;
        // Stopping here instead of skipping keeps the earlier entries at their stored positions,
        // which the saved current index refers to.
        if (!ReadEntry(in, i, entry)) {
          break;
        }
        Entries.push_back(entry);
      }
    }
  }
  // An index outside the entries that were read falls back to the first, or to -1 when there are
  // none: 5 with three entries becomes 0.
  Current = in.GetValue(static_cast<int>(Current), "icu");
  if (Current < 0 || Current >= static_cast<std::int32_t>(Entries.size())) {
    Current = Entries.empty() ? -1 : 0;
  }
}

void TCalibrationRegistry::Write(TTaggedOutputStream& out) const {
  TGroupVisit const visit(out);
  out.MoveDown("sta");
  {
    // This scope ends before "icu" is written; Read closes its own at the same point, so the two
    // must stay paired.
    TGroupVisit const group(out);
    out.MoveDown("cal");
    out.SetValue(static_cast<int>(Entries.size()), "Siz");
    for (std::size_t i = 0; i < Entries.size(); ++i) {
      WriteEntry(out, static_cast<int>(i), Entries[i]);
    }
  }
  out.SetValue(static_cast<int>(Current), "icu");
}

void TCalibrationRegistry::Load(TFileName const& file) {
  // With no file yet, the registry stays as it is.
  if (!TFile::Exist(file, TFile::T_File)) {
    return;
  }
  try {
    TTaggedInputStream in(true, file, true);
    // A tagged file of another type is ignored without an error.
    if (std::strcmp(in.TypeName.c_str(), kTypeName) == 0) {
      Read(in);
    }
  } catch (TException const&) {
    // A damaged file keeps the entries read before the damage: the next
    // save writes a sound file.
  }
}

void TCalibrationRegistry::Save(TFileName const& file) const {
  // The folder must exist before SaveAs puts the file there.
  TFile::EnsurePath(file.GetPath(), true);
  TTaggedOutputStream out(true, kTypeName);
  Write(out);
  out.CloseWriting();
  // SaveAs writes beside the file and replaces it only once the new one is
  // whole.
  out.SaveAs(file, true, false);
}

TCalibrationRegistry& CalibrationRegistry() {
  // Built on first use, so it does not depend on the order in which globals of different source
  // files are initialised.
  static TCalibrationRegistry registry;
  return registry;
}

TCalibrationEntry* GetCurrentCalibration() {
  return CalibrationRegistry().GetCurrent();
}

TFileName const& CalibrationFileName() {
  static TFileName const name = TFileName::CreateApplicationRelative(
      "Presets\\PrinterCalibration\\PrinterCalibrationRegistry.dat");
  return name;
}

namespace {

void LoadCalibration(TConfig&, void*) {
  CalibrationRegistry().Load(CalibrationFileName());
}

void SaveCalibration(TConfig&, int, void*) {
  CalibrationRegistry().Save(CalibrationFileName());
}

// Constructed during static initialisation. The callbacks ignore the configuration they are handed
// and use the calibration's own file.
TAutoConfig const g_calibrationEntry("PrinterCalibration", LoadCalibration, SaveCalibration, 0,
                                     nullptr);

} // namespace
