// The stream and tagged forms of points, sizes and rectangles: each writes its
// coordinates as 32-bit integers, and its tagged form is one value node holding
// that record. They sit here, with the streams, rather than beside the types.
#include "foundation/core/Geometry.h"

#include "foundation/persistence/TStream.h"
#include "foundation/persistence/TTaggedStream.h"

namespace {

// One value node whose data is the record as Write gives it; untagged, the
// record alone.
template <class T>
void WriteRecordState(T const& record, TTaggedOutputStream& out, char const* tag, int index) {
  TTaggedOutputStream::TAutoTag node(out, tag, index);
  record.Write(out.Stream);
}

template <class T>
bool RestoreRecordState(T& record, TTaggedInputStream& in, char const* tag, int index) {
  if (in.UseTags() && !in.MoveToDataStart(tag, index)) {
    return false;
  }
  record.Read(in.Stream);
  return true;
}

void WriteInts(TOutputStream& out, int const* values, int count) {
  for (int i = 0; i < count; ++i) {
    out.Write(values[i]);
  }
}

void ReadInts(TInputStream& in, int* values, int count) {
  for (int i = 0; i < count; ++i) {
    in.Read(&values[i]);
  }
}

} // namespace

void TPoint::Write(TOutputStream& out) const {
  int const values[2] = {x, y};
  WriteInts(out, values, 2);
}

void TPoint::Read(TInputStream& in) {
  int values[2];
  ReadInts(in, values, 2);
  x = values[0];
  y = values[1];
}

void TPoint::WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const {
  (void)data;
  WriteRecordState(*this, out, tag, index);
}

bool TPoint::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  (void)data;
  return RestoreRecordState(*this, in, tag, index);
}

void TSize::Write(TOutputStream& out) const {
  int const values[2] = {cx, cy};
  WriteInts(out, values, 2);
}

void TSize::Read(TInputStream& in) {
  int values[2];
  ReadInts(in, values, 2);
  cx = values[0];
  cy = values[1];
}

void TSize::WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const {
  (void)data;
  WriteRecordState(*this, out, tag, index);
}

bool TSize::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  (void)data;
  return RestoreRecordState(*this, in, tag, index);
}

void TRect::Write(TOutputStream& out) const {
  int const values[4] = {left, top, right, bottom};
  WriteInts(out, values, 4);
}

void TRect::Read(TInputStream& in) {
  int values[4];
  ReadInts(in, values, 4);
  Set(values[0], values[1], values[2], values[3]);
}

void TRect::WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const {
  (void)data;
  WriteRecordState(*this, out, tag, index);
}

bool TRect::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  (void)data;
  return RestoreRecordState(*this, in, tag, index);
}
