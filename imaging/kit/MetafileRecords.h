// The checks a metafile record passes before the system's GDI plays it. GDI
// trusts the counts, offsets and object indexes inside a record; these
// checks keep every one of them inside the record and the object table.
// Records of kinds not listed are not played.
#ifndef IMAGING_KIT_METAFILERECORDS_H
#define IMAGING_KIT_METAFILERECORDS_H

#include <cstddef>
#include <cstdint>

namespace imagekit {

// An EMF record of `size` bytes (type and size included) with a table of
// `objects` handles.
bool EmfRecordPlayable(unsigned char const* record, std::size_t size, std::uint32_t objects);

// A WMF record of `size` bytes (size and function included) with a table of
// `objects` handles.
bool WmfRecordPlayable(unsigned char const* record, std::size_t size, std::uint32_t objects);

} // namespace imagekit

#endif
