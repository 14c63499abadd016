/*
 * Wraps the record kit's C functions in C++ objects and builds the byte image of a record to be
 * added. A TDatabase owns one open kit handle from constructor to destructor, and updates and
 * finders borrow it, so they must not outlive it. A record is assembled in a TRecordMaker, which
 * keeps the length in the header current, and is then passed to AddRecord, which relies on that
 * length.
 */
#include "framework/docview/TDatabase.h"

#include "foundation/memory/NH_Heap.h"

#include <cstring>
#include <new>

TDatabase::TDatabase(TFileName const& file, char const* owner, long growBy, unsigned long flags)
    : Db(Datorn_Open(reinterpret_cast<WCHAR const*>(static_cast<unsigned short const*>(file)),
                     owner, growBy, flags)) {
  // Throwing here means that no object exists without a handle, so the other methods use Db
  // unchecked.
  if (!Db) {
    throw std::bad_alloc();
  }
}

TDatabase::~TDatabase() {
  Datorn_Close(Db);
}

bool TDatabase::IsReadOnly() const {
  return Datorn_IsReadOnly(Db) != 0;
}

int TDatabase::GetOpenState() const {
  return Datorn_GetState(Db);
}

unsigned long TDatabase::GetLastError() const {
  return Datorn_GetLastError(Db);
}

short TDatabase::RegisterType(char const* name, unsigned short version) {
  return static_cast<short>(Datorn_RegisterType(Db, name, version));
}

bool TDatabase::DeleteAllRecords(short type) {
  return Datorn_DeleteAllRecords(Db, static_cast<unsigned short>(type)) != 0;
}

unsigned long TDatabase::AddRecord(TBaseRecord const* record) {
  // The number of bytes read is taken from the record's own header, so that length must match the
  // memory behind the pointer.
  return record ? Datorn_AddRecord(Db, record, record->Header.Length) : 0;
}

TString<char> TDatabase::GetVarString(unsigned long record, short tag) const {
  unsigned long size = 0;
  auto const* text = static_cast<char const*>(
      Datorn_GetVarPart(Db, record, static_cast<unsigned short>(tag), &size));
  if (!text) {
    return TString<char>();
  }
  return TString<char>(text, TLength(size));
}

void* TDatabase::LoadVarData(unsigned long record, short tag, unsigned long* size) const {
  unsigned long length = 0;
  void const* data = Datorn_GetVarPart(Db, record, static_cast<unsigned short>(tag), &length);
  if (size) {
    *size = data ? length : 0;
  }
  if (!data) {
    return nullptr;
  }
  // At least one byte is requested, so an empty part still gives a non-null pointer and differs
  // from a missing one.
  void* copy = GetDefaultHeap().AllocMem(length ? length : 1);
  std::memcpy(copy, data, length);
  return copy;
}

unsigned long TDatabase::GetFixedPart(unsigned long record, void* buffer,
                                      unsigned long size) const {
  return Datorn_GetFixedPart(Db, record, buffer, size);
}

TDatabase::TUpdate::TUpdate(TDatabase& db) : Db(&db) {
  Datorn_BeginUpdate(Db->Db);
}

TDatabase::TUpdate::~TUpdate() {
  if (Db) {
    Datorn_EndUpdate(Db->Db);
  }
}

bool TDatabase::TUpdate::Commit() {
  TDatabase* const db = Db;
  // Cleared before the update is ended, so the destructor does not end it a second time. Another
  // Commit then answers false.
  Db = nullptr;
  return db && Datorn_EndUpdate(db->Db) != 0;
}

unsigned long TDatabase::TFinder::GetFirst() {
  Current = Datorn_FindFirst(Db->Db, static_cast<unsigned short>(Type));
  return Current;
}

unsigned long TDatabase::TFinder::GetNext() {
  // Once the walk has reached 0 it stays there, and calling this before GetFirst gives 0 as well.
  if (Current) {
    Current = Datorn_FindNext(Db->Db, static_cast<unsigned short>(Type), Current);
  }
  return Current;
}

TRecordMaker::TRecordMaker(short type, unsigned short fixedSize, void const* fixed) {
  // A smaller size is raised to the header's size; the copy below then has a length of zero
  // instead of wrapping around.
  if (fixedSize < DATORN_HEADER_SIZE) {
    fixedSize = DATORN_HEADER_SIZE;
  }
  Bytes.assign(fixedSize, 0);
  if (fixed) {
    std::memcpy(Bytes.data() + DATORN_HEADER_SIZE,
                static_cast<unsigned char const*>(fixed) + DATORN_HEADER_SIZE,
                fixedSize - DATORN_HEADER_SIZE);
  }
  DATORN_RECORD_HEADER header{};
  header.Type = static_cast<UINT16>(type);
  header.FixedSize = fixedSize;
  // The length is still zero in this header; SetLength fills it in.
  std::memcpy(Bytes.data(), &header, sizeof header);
  SetLength();
}

void TRecordMaker::Append(void const* data, unsigned long size) {
  auto const* p = static_cast<unsigned char const*>(data);
  Bytes.insert(Bytes.end(), p, p + size);
}

void TRecordMaker::AppendVarString(short tag, TString<char> const& text) {
  AppendVarData(tag, text.c_str(), text.GetLength());
}

// Writes a six-byte head, the tag and then the size, both low byte first, followed by the data.
// Tag 0x0102 with 300 bytes starts 02 01 2C 01 00 00.
void TRecordMaker::AppendVarData(short tag, void const* data, unsigned long size) {
  unsigned char head[6];
  head[0] = static_cast<unsigned char>(tag);
  head[1] = static_cast<unsigned char>(static_cast<unsigned short>(tag) >> 8);
  for (int i = 0; i < 4; ++i) {
    head[2 + i] = static_cast<unsigned char>(size >> (8 * i));
  }
  Append(head, sizeof head);
  // An empty part consists of its head alone, so data may be null when size is 0.
  if (size) {
    Append(data, size);
  }
  SetLength();
}

void TRecordMaker::AppendVarStop() {
  unsigned char const stop[2] = {0, 0};
  Append(stop, sizeof stop);
  SetLength();
}

// Stores the total size in the first four bytes, low byte first, where the header keeps its
// length. It has to run after every change to Bytes.
void TRecordMaker::SetLength() {
  auto const length = static_cast<std::uint32_t>(Bytes.size());
  for (int i = 0; i < 4; ++i) {
    Bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(length >> (8 * i));
  }
}

// Points into the maker's own buffer, so a later append may leave the pointer dangling.
TBaseRecord const* TRecordMaker::GetRecord() const {
  return reinterpret_cast<TBaseRecord const*>(Bytes.data());
}
