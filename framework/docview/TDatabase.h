// The framework's face of the record database kit (Datorn, kits/datorn/): a
// file of typed records, each a fixed part (the kit's 28-byte header, then
// the client's fields) followed by tagged texts and data. The file is written
// whole through a temporary file, so a failed write keeps the previous one;
// a file that cannot be written opens read-only and a damaged one opens empty.
#ifndef FRAMEWORK_DOCVIEW_TDATABASE_H
#define FRAMEWORK_DOCVIEW_TDATABASE_H

#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "kits/datorn/Datorn.h"

#include <cstdint>
#include <vector>

// A whole record as the database stores it; it begins with the kit's header.
struct TBaseRecord {
  DATORN_RECORD_HEADER Header;
};

class UVELLE_API TDatabase {
public:
  // growBy: record slots added at once; flags: DATORN_CREATE makes a missing
  // file.
  TDatabase(TFileName const& file, char const* owner, long growBy, unsigned long flags);
  TDatabase(TDatabase const&) = delete;
  TDatabase& operator=(TDatabase const&) = delete;
  virtual ~TDatabase();

  bool IsReadOnly() const;
  // DATORN_STATE_READ, DATORN_STATE_NEW or DATORN_STATE_DAMAGED.
  int GetOpenState() const;
  unsigned long GetLastError() const;

  // 0 when the type cannot be registered.
  short RegisterType(char const* name, unsigned short version);
  // False when the file could not be written (it keeps its previous contents).
  bool DeleteAllRecords(short type);
  // The record's handle; 0 when it was refused or could not be written.
  unsigned long AddRecord(TBaseRecord const* record);

  // The text of a tagged part (null when there is none).
  TString<char> GetVarString(unsigned long record, short tag) const;
  // A copy of a tagged part allocated from the foundation's default heap (the
  // caller frees it with NH_Heap::FreeMem); null when there is none.
  void* LoadVarData(unsigned long record, short tag, unsigned long* size) const;
  // Copies the fixed part (header included) into buffer, at most size bytes;
  // answers the record's fixed size, 0 for no such record.
  unsigned long GetFixedPart(unsigned long record, void* buffer, unsigned long size) const;

  // Changes made while an update lives are written once, when it ends.
  class UVELLE_API TUpdate {
  public:
    explicit TUpdate(TDatabase& db);
    TUpdate(TUpdate const&) = delete;
    TUpdate& operator=(TUpdate const&) = delete;
    ~TUpdate();
    // Writes now; false when the write failed. The destructor then does nothing.
    bool Commit();

  private:
    TDatabase* Db;
  };

  // Walks the records of one type in the order they were stored.
  class UVELLE_API TFinder {
  public:
    TFinder(TDatabase const& db, short type) : Db(&db), Type(type) {}
    // 0 ends the walk.
    unsigned long GetFirst();
    unsigned long GetNext();

  private:
    TDatabase const* Db;
    short Type;
    unsigned long Current = 0;
  };

private:
  DatornDb* Db;
};

// Builds one record: the fixed part, then tagged texts and data, then the stop
// mark.
class UVELLE_API TRecordMaker {
public:
  // fixed is fixedSize bytes whose first 28 the maker overwrites with the
  // header; null leaves the client's fields zero.
  TRecordMaker(short type, unsigned short fixedSize, void const* fixed);
  void AppendVarString(short tag, TString<char> const& text);
  void AppendVarData(short tag, void const* data, unsigned long size);
  void AppendVarStop();
  // The record so far; its header's length is kept up to date.
  TBaseRecord const* GetRecord() const;
  operator TBaseRecord const*() const { return GetRecord(); }
  unsigned long GetSize() const { return static_cast<unsigned long>(Bytes.size()); }

private:
  void Append(void const* data, unsigned long size);
  void SetLength();

  std::vector<unsigned char> Bytes;
};

// The document manager's database of MDI layouts, with its record type
// "MDILayout" registered.
class UVELLE_API TDocSetupDatabase : public TDatabase {
public:
  TDocSetupDatabase(TFileName const& file, char const* owner);
  short GetLayoutType() const { return LayoutType; }
  // "system\layout" + the program's configuration suffix + ".dat" in the
  // program's folder.
  static TFileName GetDefaultFile();

private:
  short LayoutType;
};

#endif
