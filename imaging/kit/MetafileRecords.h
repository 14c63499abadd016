// The checks a metafile passes before the system's GDI plays it. GDI trusts
// the counts, offsets, bitmaps and object indexes inside a record: every
// record is checked before GDI gets any, and a record of a kind that has
// checks and fails them makes the whole file damaged. Records of kinds
// without checks are not played. While playing, each drawing record must
// stay within a reach of the picture in device units, with its pen and its
// font, so that no shape or stroke is far larger than the picture.
#ifndef IMAGING_KIT_METAFILERECORDS_H
#define IMAGING_KIT_METAFILERECORDS_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imagekit {

enum class ERecordCheck { kPlay, kSkip, kDamaged };

// An EMF record of `size` bytes (type and size included) with a table of
// `objects` handles.
ERecordCheck CheckEmfRecord(unsigned char const* record, std::size_t size, std::uint32_t objects);

// A WMF record of `size` bytes (size and function included) with a table of
// `objects` handles.
ERecordCheck CheckWmfRecord(unsigned char const* record, std::size_t size, std::uint32_t objects);

// Every record of an EMF of `size` bytes, from its header to its end record.
bool CheckEmf(unsigned char const* data, std::size_t size);

// A WMF from its 18-byte header on, rebuilt of the records that GDI may play:
// kinds without checks are left out, but one that makes an object keeps its
// place in the object table with an empty brush, so that later indexes name
// the same objects. False when a record is damaged, an index names no object
// or the table overflows.
bool CheckWmf(unsigned char const* data, std::size_t size, std::vector<unsigned char>& checked);

// What a drawing record may reach, in device units.
struct TDeviceReach {
  double left;
  double top;
  double right;
  double bottom;
  double mostPen;   // pen width
  double mostGlyph; // font height and width
};

// The reach of a picture of width × height pixels.
TDeviceReach ReachOfPicture(std::int64_t width, std::int64_t height);

// Whether a record drawn on `dc` with the DC's present mapping, pen and font
// stays within the reach.
bool EmfRecordWithinReach(HDC dc, unsigned char const* record, std::size_t size,
                          TDeviceReach const& reach);
bool WmfRecordWithinReach(HDC dc, unsigned char const* record, std::size_t size,
                          TDeviceReach const& reach);

} // namespace imagekit

#endif
