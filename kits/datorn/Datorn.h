/* The record database kit: a small file of typed records, each a fixed part
   followed by tagged variable parts. The whole file is read when the database
   opens and written whole on every change (or once at the end of an update),
   through a temporary file in the same folder that replaces the old file only
   after a complete write, so a failed write leaves the previous file.

   File format (all fields little-endian, fixed width):

     offset size  field
     0      8     signature 44 41 54 4F 52 4E 1A 00 ("DATORN", 1A, 00)
     8      2     version, 1
     10     2     type count T, at most DATORN_MAX_TYPES
     12     4     record count R, at most DATORN_MAX_RECORDS
     16     4     owner length O, at most DATORN_MAX_NAME
     20     O     owner text (no terminator)
     then T type entries, the type id of entry i being i + 1:
            2     type version
            2     name length n, 1 to DATORN_MAX_NAME
            n     name (no terminator)
     then R records:
            4     record length L, counted from this field, at least 30
            2     type id, 1 to T
            2     fixed size F, DATORN_HEADER_SIZE to DATORN_MAX_FIXED, F + 2 <= L
            20    reserved, zero when written
            F-28  the client's fixed fields
            then variable parts, each:
              2   tag, 1 to 0x7FFF
              4   data length N, within the record
              N   data
            2     stop mark 00 00, the record's last two bytes
     4            end mark 45 4E 44 1A ("END", 1A), the file's last four bytes

   A file that breaks any of these rules (cut short, a wrong signature or
   version, a length beyond its container, no stop mark, bytes after the end
   mark) opens empty: nothing of it is believed, and the next write replaces
   it with a good file. A file that can be read but not written opens
   read-only: its records are read, changes stay in memory and are never
   written. Functions use the C calling convention. */
#ifndef KITS_DATORN_DATORN_H
#define KITS_DATORN_DATORN_H

#include <windows.h>

#ifdef DATORN_BUILD
#define DATORN_API
#else
#define DATORN_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define DATORN_VERSION 1
#define DATORN_HEADER_SIZE 28
#define DATORN_MAX_TYPES 64
#define DATORN_MAX_NAME 63
#define DATORN_MAX_FIXED 1024
#define DATORN_MAX_RECORDS 100000
#define DATORN_MAX_FILE (64UL * 1024UL * 1024UL)
#define DATORN_STOP_TAG 0
#define DATORN_MAX_TAG 0x7FFF

/* Open's flags: create the file (with its folder's existing) when missing. */
#define DATORN_CREATE 0x10000UL

/* What Open found. */
#define DATORN_STATE_READ 0    /* a good file was read */
#define DATORN_STATE_NEW 1     /* no file: the database starts empty */
#define DATORN_STATE_DAMAGED 2 /* a file that breaks the format: opened empty */

/* The first DATORN_HEADER_SIZE bytes of a record's fixed part. */
typedef struct DATORN_RECORD_HEADER {
  UINT32 Length; /* the whole record, header and stop mark included */
  UINT16 Type;
  UINT16 FixedSize;
  BYTE Reserved[20];
} DATORN_RECORD_HEADER;

typedef struct DatornDb DatornDb;

/* Never null unless memory is short. growBy is the number of record slots
   the table grows by (at least 1); owner is stored in the file. */
DATORN_API DatornDb* Datorn_Open(WCHAR const* path, char const* owner, long growBy,
                                 unsigned long flags);
DATORN_API void Datorn_Close(DatornDb* db);
DATORN_API int Datorn_GetState(DatornDb const* db);
DATORN_API int Datorn_IsReadOnly(DatornDb const* db);
/* The system's error code of the last failed open or write; 0 when none. */
DATORN_API unsigned long Datorn_GetLastError(DatornDb const* db);

/* The id of the type of that name (registered when new, a new type being
   written at once); 0 for a bad name or a full type table. */
DATORN_API unsigned short Datorn_RegisterType(DatornDb* db, char const* name,
                                              unsigned short version);

/* Between BeginUpdate and the matching EndUpdate changes are only made in
   memory; EndUpdate writes them in one write. Every change and EndUpdate
   answer 0 when the file could not be written (the previous file stays) and
   1 otherwise, a read-only database answering 1 without writing. */
DATORN_API void Datorn_BeginUpdate(DatornDb* db);
DATORN_API int Datorn_EndUpdate(DatornDb* db);
DATORN_API int Datorn_DeleteAllRecords(DatornDb* db, unsigned short type);
/* The record is checked against the format (its header's length must be
   size); answers the record's handle, 0 when it was refused. A handle stays
   valid until the record is deleted. */
DATORN_API unsigned long Datorn_AddRecord(DatornDb* db, void const* record, unsigned long size);

/* Walks the records of a type in the order they were added; 0 ends. */
DATORN_API unsigned long Datorn_FindFirst(DatornDb const* db, unsigned short type);
DATORN_API unsigned long Datorn_FindNext(DatornDb const* db, unsigned short type,
                                         unsigned long record);
/* Copies at most size bytes of the fixed part (header included); answers the
   fixed size, 0 for no such record. */
DATORN_API unsigned long Datorn_GetFixedPart(DatornDb const* db, unsigned long record, void* buffer,
                                             unsigned long size);
/* The data of the record's first variable part with that tag, valid until the
   next change; null when there is none. */
DATORN_API void const* Datorn_GetVarPart(DatornDb const* db, unsigned long record,
                                         unsigned short tag, unsigned long* size);

/* Checks a record against the format; 1 when it is sound. */
DATORN_API int Datorn_CheckRecord(void const* record, unsigned long size);

#ifdef __cplusplus
}
#endif

#endif
