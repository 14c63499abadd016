/*
 * Keeps a table of typed records in memory and mirrors it in one file that is rewritten whole.
 * Opening reads and checks the file in a single pass, then closes it; lookups afterwards work on
 * memory alone. Calls that change the types or records end in Changed, which writes at once or,
 * between Datorn_BeginUpdate and Datorn_EndUpdate, leaves one write for the outermost end. Records
 * from the file and from callers pass the same format check before they are stored, and the later
 * walks over their bytes depend on it.
 */
#define DATORN_BUILD
#include "Datorn.h"

/* Signature 8, version 2, type count 2, record count 4 and owner length 4 make 20 bytes; Parse and
   Serialize use these offsets directly. */
#define FILE_HEADER_SIZE 20
#define END_MARK_SIZE 4

static BYTE const kSignature[8] = {0x44, 0x41, 0x54, 0x4F, 0x52, 0x4E, 0x1A, 0x00};
static BYTE const kEndMark[4] = {0x45, 0x4E, 0x44, 0x1A};

typedef struct DatornRecord {
  /* Not stored in the file: handles are given anew whenever the file is read, so they mean nothing
     beyond this open database. */
  unsigned long Handle;
  unsigned long Size;
  /* A heap copy owned by the table, holding the whole record exactly as it stands in the file,
     header included. */
  BYTE* Bytes;
} DatornRecord;

typedef struct DatornType {
  unsigned short Version;
  unsigned short NameLength;
  /* Kept null-terminated, though comparing and writing go by NameLength. */
  char Name[DATORN_MAX_NAME + 1];
} DatornType;

struct DatornDb {
  WCHAR* Path;
  WCHAR* TempPath;
  char Owner[DATORN_MAX_NAME + 1];
  unsigned long OwnerLength;
  int State;
  int ReadOnly;
  /* Set by failures and not cleared by a later success. */
  unsigned long LastError;
  unsigned long GrowBy;
  int UpdateDepth;
  /* Set while memory holds a change the file lacks. A failed write leaves it set, so a later
     Datorn_EndUpdate tries again. */
  int Dirty;
  unsigned short TypeCount;
  DatornType Types[DATORN_MAX_TYPES];
  DatornRecord* Records;
  unsigned long RecordCount;
  unsigned long RecordCapacity;
  /* The last handle given. It only goes up, even after deletions, which keeps Records sorted by
     handle. */
  unsigned long NextHandle;
};

/* The memory is zeroed, and callers count on it: CopyPath for its terminator, Datorn_Open for
   every field it does not set. Size 0 becomes 1, so that an empty request still gets a block. */
static void* Allocate(SIZE_T size) {
  return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size ? size : 1);
}

static void Release(void* block) {
  if (block) {
    HeapFree(GetProcessHeap(), 0, block);
  }
}

static void CopyBytes(BYTE* to, BYTE const* from, unsigned long n) {
  while (n--) {
    *to++ = *from++;
  }
}

static int SameBytes(BYTE const* a, BYTE const* b, unsigned long n) {
  while (n--) {
    if (*a++ != *b++) {
      return 0;
    }
  }
  return 1;
}

/* Assembles the value byte by byte, low byte first, so p needs no alignment: 0x34, 0x12 gives
   0x1234. */
static unsigned long Read16(BYTE const* p) {
  return (unsigned long)p[0] | ((unsigned long)p[1] << 8);
}

static unsigned long Read32(BYTE const* p) {
  return (unsigned long)p[0] | ((unsigned long)p[1] << 8) | ((unsigned long)p[2] << 16) |
         ((unsigned long)p[3] << 24);
}

static void Write16(BYTE* p, unsigned long v) {
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
}

static void Write32(BYTE* p, unsigned long v) {
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
  p[2] = (BYTE)(v >> 16);
  p[3] = (BYTE)(v >> 24);
}

/* Stops at max + 1, which tells the caller the text is too long without reading further: with max
   3, "abcdef" gives 4. A null text counts as empty. */
static unsigned long TextLength(char const* text, unsigned long max) {
  unsigned long n = 0;
  while (text && text[n] && n <= max) {
    ++n;
  }
  return n;
}

/* A record's bytes against the format; a negative typeCount skips the check
   of its type against the registered ones. */
static int CheckRecordBytes(BYTE const* p, unsigned long size, long typeCount) {
  unsigned long fixed;
  unsigned long at;
  /* The size test comes first because Read32 may touch the bytes only once they are known to
     exist. The record's own first field must repeat the size. */
  if (size < DATORN_HEADER_SIZE + 2 || Read32(p) != size) {
    return 0;
  }
  /* Type numbers start at 1, so 0 is refused even when the registered types are not consulted. */
  if (Read16(p + 4) == 0 || (typeCount >= 0 && Read16(p + 4) > (unsigned long)typeCount)) {
    return 0;
  }
  /* The fixed part's length counts from the start of the record, so it includes the header and is
     also the offset of the first variable part. */
  fixed = Read16(p + 6);
  if (fixed < DATORN_HEADER_SIZE || fixed > DATORN_MAX_FIXED || fixed + 2 > size) {
    return 0;
  }
  at = fixed;
  /* Each part is a 2-byte tag, a 4-byte length and its bytes. At the top of the loop at never
     exceeds size, so size - at cannot wrap. With a fixed part of 40 and one part of 5 bytes, the
     stop tag lies at 40 + 6 + 5 = 51. */
  for (;;) {
    unsigned long tag;
    unsigned long length;
    if (size - at < 2) {
      return 0;
    }
    tag = Read16(p + at);
    if (tag == DATORN_STOP_TAG) {
      /* The stop tag must be the record's last two bytes: in the example above, size has to be 53. */
      return at + 2 == size;
    }
    if (tag > DATORN_MAX_TAG || size - at < 6) {
      return 0;
    }
    length = Read32(p + at + 2);
    at += 6;
    /* Compared with what is left rather than adding length to at, since a huge length would
       overflow the sum. */
    if (length > size - at) {
      return 0;
    }
    at += length;
  }
}

int Datorn_CheckRecord(void const* record, unsigned long size) {
  return record && CheckRecordBytes((BYTE const*)record, size, -1);
}

/* Frees the bytes but keeps the table and its capacity for reuse. */
static void DropRecords(DatornDb* db) {
  unsigned long i;
  for (i = 0; i < db->RecordCount; ++i) {
    Release(db->Records[i].Bytes);
  }
  db->RecordCount = 0;
}

/* Stores a copy, so the caller keeps its own bytes. On failure the count and the stored records
   are unchanged, even if the table has already grown. */
static int AppendRecord(DatornDb* db, BYTE const* bytes, unsigned long size) {
  DatornRecord* slot;
  BYTE* copy;
  if (db->RecordCount >= DATORN_MAX_RECORDS) {
    return 0;
  }
  if (db->RecordCount == db->RecordCapacity) {
    /* At least growBy slots, and half the table again: a file of many records
       is read with few moves of the table, not one every growBy records. */
    unsigned long half = db->RecordCapacity / 2;
    /* With GrowBy 10 the capacity goes 0, 10, 20, 30, 45: half takes over once it exceeds GrowBy. */
    unsigned long capacity = db->RecordCapacity + (half > db->GrowBy ? half : db->GrowBy);
    if (capacity > DATORN_MAX_RECORDS) {
      capacity = DATORN_MAX_RECORDS;
    }
    DatornRecord* grown = (DatornRecord*)Allocate(capacity * sizeof(DatornRecord));
    unsigned long i;
    if (!grown) {
      return 0;
    }
    for (i = 0; i < db->RecordCount; ++i) {
      grown[i] = db->Records[i];
    }
    Release(db->Records);
    db->Records = grown;
    db->RecordCapacity = capacity;
  }
  copy = (BYTE*)Allocate(size);
  if (!copy) {
    return 0;
  }
  CopyBytes(copy, bytes, size);
  slot = &db->Records[db->RecordCount++];
  slot->Handle = ++db->NextHandle;
  slot->Size = size;
  slot->Bytes = copy;
  return 1;
}

/* Everything or nothing: on any broken rule the database stays empty. */
static int Parse(DatornDb* db, BYTE const* p, unsigned long size) {
  unsigned long at;
  unsigned long types;
  unsigned long records;
  unsigned long owner;
  unsigned long i;
  if (size < FILE_HEADER_SIZE + END_MARK_SIZE || !SameBytes(p, kSignature, 8) ||
      Read16(p + 8) != DATORN_VERSION) {
    return 0;
  }
  /* The end mark is checked before anything is parsed, so a file cut short is normally refused
     here. */
  if (!SameBytes(p + size - END_MARK_SIZE, kEndMark, END_MARK_SIZE)) {
    return 0;
  }
  size -= END_MARK_SIZE;
  types = Read16(p + 10);
  records = Read32(p + 12);
  owner = Read32(p + 16);
  if (types > DATORN_MAX_TYPES || records > DATORN_MAX_RECORDS || owner > DATORN_MAX_NAME ||
      owner > size - FILE_HEADER_SIZE) {
    return 0;
  }
  /* The owner text in the file is skipped; the next write stores the one given to Datorn_Open. */
  at = FILE_HEADER_SIZE + owner;
  for (i = 0; i < types; ++i) {
    unsigned long n;
    if (size - at < 4) {
      return 0;
    }
    n = Read16(p + at + 2);
    /* The length is held against the bytes left after the 4-byte entry head, which the test above
       has shown to exist. */
    if (n == 0 || n > DATORN_MAX_NAME || n > size - at - 4) {
      return 0;
    }
    db->Types[i].Version = (unsigned short)Read16(p + at);
    db->Types[i].NameLength = (unsigned short)n;
    CopyBytes((BYTE*)db->Types[i].Name, p + at + 4, n);
    db->Types[i].Name[n] = 0;
    at += 4 + n;
  }
  /* Set only after every type has been read, so the returns above leave the count at zero. */
  db->TypeCount = (unsigned short)types;
  for (i = 0; i < records; ++i) {
    unsigned long length;
    if (size - at < 4) {
      break;
    }
    length = Read32(p + at);
    /* The length must fit the remaining bytes before CheckRecordBytes may read that far. */
    if (length > size - at || !CheckRecordBytes(p + at, length, (long)types) ||
        !AppendRecord(db, p + at, length)) {
      break;
    }
    at += length;
  }
  /* Catches a loop that stopped early as well as stray bytes between the last record and the end
     mark. */
  if (i != records || at != size) {
    DropRecords(db);
    db->TypeCount = 0;
    return 0;
  }
  return 1;
}

/* Must add up exactly what Serialize writes, because Serialize fills the buffer without checking
   its end. */
static unsigned long FileSize(DatornDb const* db) {
  unsigned long size = FILE_HEADER_SIZE + db->OwnerLength + END_MARK_SIZE;
  unsigned long i;
  for (i = 0; i < db->TypeCount; ++i) {
    size += 4 + db->Types[i].NameLength;
  }
  for (i = 0; i < db->RecordCount; ++i) {
    size += db->Records[i].Size;
  }
  return size;
}

static void Serialize(DatornDb const* db, BYTE* p) {
  unsigned long at;
  unsigned long i;
  CopyBytes(p, kSignature, 8);
  Write16(p + 8, DATORN_VERSION);
  Write16(p + 10, db->TypeCount);
  Write32(p + 12, db->RecordCount);
  Write32(p + 16, db->OwnerLength);
  CopyBytes(p + FILE_HEADER_SIZE, (BYTE const*)db->Owner, db->OwnerLength);
  at = FILE_HEADER_SIZE + db->OwnerLength;
  for (i = 0; i < db->TypeCount; ++i) {
    Write16(p + at, db->Types[i].Version);
    Write16(p + at + 2, db->Types[i].NameLength);
    CopyBytes(p + at + 4, (BYTE const*)db->Types[i].Name, db->Types[i].NameLength);
    at += 4 + db->Types[i].NameLength;
  }
  for (i = 0; i < db->RecordCount; ++i) {
    CopyBytes(p + at, db->Records[i].Bytes, db->Records[i].Size);
    at += db->Records[i].Size;
  }
  CopyBytes(p + at, kEndMark, END_MARK_SIZE);
}

/* The new contents go to the temporary file first; only a complete, flushed
   temporary file replaces the old one. */
static int WriteFileWhole(DatornDb* db) {
  unsigned long size = FileSize(db);
  BYTE* bytes = (BYTE*)Allocate(size);
  HANDLE file;
  DWORD written = 0;
  int ok;
  if (!bytes) {
    db->LastError = ERROR_NOT_ENOUGH_MEMORY;
    return 0;
  }
  Serialize(db, bytes);
  file =
      CreateFileW(db->TempPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    db->LastError = GetLastError();
    Release(bytes);
    return 0;
  }
  ok = WriteFile(file, bytes, size, &written, NULL) && written == size && FlushFileBuffers(file);
  if (!ok) {
    db->LastError = GetLastError();
  }
  /* The handle was opened without sharing, so it has to be closed before the file can be moved or
     deleted. */
  CloseHandle(file);
  Release(bytes);
  if (ok &&
      !MoveFileExW(db->TempPath, db->Path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    db->LastError = GetLastError();
    ok = 0;
  }
  if (!ok) {
    DeleteFileW(db->TempPath);
    return 0;
  }
  db->Dirty = 0;
  return 1;
}

/* On a read-only database this reports success and the change lives in memory only. Inside an
   update success means noted, not yet written. */
static int Changed(DatornDb* db) {
  if (db->ReadOnly) {
    return 1;
  }
  db->Dirty = 1;
  return db->UpdateDepth > 0 ? 1 : WriteFileWhole(db);
}

/* A null suffix gives a plain copy. The caller releases the result. */
static WCHAR* CopyPath(WCHAR const* path, WCHAR const* suffix) {
  SIZE_T n = 0;
  SIZE_T m = 0;
  WCHAR* copy;
  SIZE_T i;
  while (path[n]) {
    ++n;
  }
  while (suffix && suffix[m]) {
    ++m;
  }
  copy = (WCHAR*)Allocate((n + m + 1) * sizeof(WCHAR));
  if (!copy) {
    return NULL;
  }
  for (i = 0; i < n; ++i) {
    copy[i] = path[i];
  }
  for (i = 0; i < m; ++i) {
    copy[n + i] = suffix[i];
  }
  return copy;
}

static void ReadExisting(DatornDb* db, HANDLE file) {
  LARGE_INTEGER size;
  BYTE* bytes;
  DWORD got = 0;
  /* Damaged is assumed until Parse accepts the whole file, so every early return leaves the right
     state. An empty file ends up damaged too, being shorter than header and end mark. */
  db->State = DATORN_STATE_DAMAGED;
  if (!GetFileSizeEx(file, &size) || size.QuadPart > (LONGLONG)DATORN_MAX_FILE) {
    return;
  }
  bytes = (BYTE*)Allocate((SIZE_T)size.QuadPart);
  if (!bytes) {
    return;
  }
  if (ReadFile(file, bytes, (DWORD)size.QuadPart, &got, NULL) && got == (DWORD)size.QuadPart &&
      Parse(db, bytes, got)) {
    db->State = DATORN_STATE_READ;
  }
  Release(bytes);
}

DatornDb* Datorn_Open(WCHAR const* path, char const* owner, long growBy, unsigned long flags) {
  static WCHAR const kTempSuffix[] = {'.', 't', 'm', 'p', 0};
  DatornDb* db = (DatornDb*)Allocate(sizeof(DatornDb));
  HANDLE file;
  if (!db) {
    return NULL;
  }
  /* At least 1, or a table of capacity 0 could never grow. */
  db->GrowBy = growBy > 0 ? (unsigned long)growBy : 1;
  db->OwnerLength = TextLength(owner, DATORN_MAX_NAME);
  if (db->OwnerLength > DATORN_MAX_NAME) {
    db->OwnerLength = DATORN_MAX_NAME;
  }
  CopyBytes((BYTE*)db->Owner, (BYTE const*)(owner ? owner : ""), db->OwnerLength);
  db->Path = CopyPath(path ? path : L"", NULL);
  db->TempPath = CopyPath(path ? path : L"", kTempSuffix);
  if (!db->Path || !db->TempPath) {
    Datorn_Close(db);
    return NULL;
  }
  file = CreateFileW(db->Path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      db->State = DATORN_STATE_NEW;
      /* With DATORN_CREATE an empty database is written straight away, which also proves the path
         writable. Without the flag, or when that write fails, the database is read-only. */
      if (!(flags & DATORN_CREATE) || !WriteFileWhole(db)) {
        db->ReadOnly = 1;
      }
      return db;
    }
    db->LastError = error;
    db->ReadOnly = 1;
    /* The second try asks for reading only and tolerates another program's open write handle. If
       it fails as well, LastError still holds the first error. */
    file = CreateFileW(db->Path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
      db->State = DATORN_STATE_NEW;
      return db;
    }
  } else {
    DWORD attributes = GetFileAttributesW(db->Path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
      db->ReadOnly = 1;
    }
  }
  ReadExisting(db, file);
  CloseHandle(file);
  return db;
}

/* Writes nothing: changes held back by an update that was not ended are dropped. Datorn_Open also
   calls it on a half-built database, which works because Release accepts null. */
void Datorn_Close(DatornDb* db) {
  if (!db) {
    return;
  }
  DropRecords(db);
  Release(db->Records);
  Release(db->Path);
  Release(db->TempPath);
  Release(db);
}

int Datorn_GetState(DatornDb const* db) {
  return db ? db->State : DATORN_STATE_NEW;
}

int Datorn_IsReadOnly(DatornDb const* db) {
  return !db || db->ReadOnly;
}

unsigned long Datorn_GetLastError(DatornDb const* db) {
  return db ? db->LastError : 0;
}

/* Answers the type's number, its index plus 1, or 0 on failure. A name already known, compared
   byte for byte, gives its existing number and keeps its stored version. Types are not removed
   singly, so numbers stay valid in stored records. */
unsigned short Datorn_RegisterType(DatornDb* db, char const* name, unsigned short version) {
  unsigned long n = TextLength(name, DATORN_MAX_NAME);
  unsigned short i;
  DatornType* type;
  if (!db || n == 0 || n > DATORN_MAX_NAME) {
    return 0;
  }
  for (i = 0; i < db->TypeCount; ++i) {
    if (db->Types[i].NameLength == n &&
        SameBytes((BYTE const*)db->Types[i].Name, (BYTE const*)name, n)) {
      return (unsigned short)(i + 1);
    }
  }
  if (db->TypeCount >= DATORN_MAX_TYPES) {
    return 0;
  }
  type = &db->Types[db->TypeCount++];
  type->Version = version;
  type->NameLength = (unsigned short)n;
  CopyBytes((BYTE*)type->Name, (BYTE const*)name, n);
  type->Name[n] = 0;
  Changed(db);
  return db->TypeCount;
}

void Datorn_BeginUpdate(DatornDb* db) {
  if (db) {
    ++db->UpdateDepth;
  }
}

int Datorn_EndUpdate(DatornDb* db) {
  if (!db || db->UpdateDepth == 0) {
    return 0;
  }
  /* Updates nest: after two begins the first end only lowers the depth to 1, and the second writes
     once if anything changed. */
  if (--db->UpdateDepth > 0 || !db->Dirty || db->ReadOnly) {
    return 1;
  }
  return WriteFileWhole(db);
}

int Datorn_DeleteAllRecords(DatornDb* db, unsigned short type) {
  unsigned long kept = 0;
  unsigned long i;
  int any = 0;
  if (!db) {
    return 0;
  }
  for (i = 0; i < db->RecordCount; ++i) {
    if (Read16(db->Records[i].Bytes + 4) == type) {
      Release(db->Records[i].Bytes);
      any = 1;
    } else {
      /* Closes the gaps in place and in order: deleting type 1 from types 1, 2, 1, 3 moves 2 and 3
         into slots 0 and 1. */
      db->Records[kept++] = db->Records[i];
    }
  }
  db->RecordCount = kept;
  /* Deleting nothing counts as success and causes no write. */
  return any ? Changed(db) : 1;
}

unsigned long Datorn_AddRecord(DatornDb* db, void const* record, unsigned long size) {
  /* Passing the type count here means a record's type must be registered before the record is
     added. */
  if (!db || !record || !CheckRecordBytes((BYTE const*)record, size, (long)db->TypeCount) ||
      !AppendRecord(db, (BYTE const*)record, size)) {
    return 0;
  }
  return Changed(db) ? db->Records[db->RecordCount - 1].Handle : 0;
}

/* Handles are given in ascending order as records are appended, and deleting
   keeps the order of the rest: the table is sorted by handle, so a record is
   found by halving, and a walk over many records stays near-linear. */
static DatornRecord const* FindRecord(DatornDb const* db, unsigned long handle,
                                      unsigned long* index) {
  unsigned long low = 0;
  /* A null database or handle 0 makes the range empty, so the search answers null without touching
     the table. */
  unsigned long high = db && handle ? db->RecordCount : 0;
  while (low < high) {
    unsigned long middle = low + (high - low) / 2;
    unsigned long found = db->Records[middle].Handle;
    if (found == handle) {
      if (index) {
        *index = middle;
      }
      return &db->Records[middle];
    }
    if (found < handle) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return NULL;
}

static unsigned long FindFrom(DatornDb const* db, unsigned short type, unsigned long from) {
  unsigned long i;
  for (i = from; db && i < db->RecordCount; ++i) {
    if (Read16(db->Records[i].Bytes + 4) == type) {
      return db->Records[i].Handle;
    }
  }
  return 0;
}

unsigned long Datorn_FindFirst(DatornDb const* db, unsigned short type) {
  return FindFrom(db, type, 0);
}

/* Finds its place again by handle, so records may be added during a walk. Once the given record is
   deleted the answer is 0. */
unsigned long Datorn_FindNext(DatornDb const* db, unsigned short type, unsigned long record) {
  unsigned long index = 0;
  return FindRecord(db, record, &index) ? FindFrom(db, type, index + 1) : 0;
}

unsigned long Datorn_GetFixedPart(DatornDb const* db, unsigned long record, void* buffer,
                                  unsigned long size) {
  DatornRecord const* r = FindRecord(db, record, NULL);
  unsigned long fixed;
  if (!r) {
    return 0;
  }
  fixed = Read16(r->Bytes + 6);
  if (buffer) {
    /* Copies no more than the buffer holds but still answers the full length: a 40-byte fixed part
       and a 16-byte buffer copy 16 and return 40. A null buffer just asks for the length. */
    CopyBytes((BYTE*)buffer, r->Bytes, size < fixed ? size : fixed);
  }
  return fixed;
}

/* The pointer leads into the database's own copy and holds until that record is deleted or the
   database closed; growth of the table moves the slots, not the bytes. Where a tag occurs twice
   the first part wins. */
void const* Datorn_GetVarPart(DatornDb const* db, unsigned long record, unsigned short tag,
                              unsigned long* size) {
  DatornRecord const* r = FindRecord(db, record, NULL);
  unsigned long at;
  if (size) {
    *size = 0;
  }
  if (!r || tag == DATORN_STOP_TAG) {
    return NULL;
  }
  /* The record was checked when it came in, so the walk stays inside it. */
  at = Read16(r->Bytes + 6);
  while (Read16(r->Bytes + at) != DATORN_STOP_TAG) {
    unsigned long length = Read32(r->Bytes + at + 2);
    if (Read16(r->Bytes + at) == tag) {
      if (size) {
        *size = length;
      }
      /* Not null even for a part of length 0, which sets an empty part apart from a missing one. */
      return r->Bytes + at + 6;
    }
    at += 6 + length;
  }
  return NULL;
}

/* The kit takes no C runtime, so this is its entry; it keeps no global state. */
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return TRUE;
}
