/*
 * Collects log entries in a list and writes them to a file as lines, in batches. AddEntry calls
 * Flush once the list reaches its limit, and the destructor flushes the rest. WritePending opens
 * the file when it is first needed and m_file is then kept until destruction.
 */
#include "foundation/persistence/TLogFile.h"

#include "foundation/files/TFile.h"
#include "foundation/persistence/TMemoryStream.h"

namespace {

constexpr unsigned long kInitialBuffer = 75536;
constexpr unsigned long kWriteThreshold = 65536;

} // namespace

TLogEntry::~TLogEntry() {}

TLogFile::TLogFile(TFileName const& name, bool overwrite, long maximumPendingEntries)
    : m_file(nullptr), m_pending(true), m_name(name),
      m_maximumPendingEntries(maximumPendingEntries), m_bypass(false), m_overwrite(overwrite) {}

TLogFile::TLogFile(TLogFile const& other)
    : m_file(nullptr), m_pending(true), m_name(other.m_name),
      m_maximumPendingEntries(other.m_maximumPendingEntries), m_bypass(other.m_bypass),
      m_overwrite(other.m_overwrite) {
  CopyEntries(other);
}

TLogFile& TLogFile::operator=(TLogFile const& other) {
  // Without this test a self-assignment would delete the very entries it is about to copy.
  if (this == &other)
    return *this;
  m_pending.DeleteAll();
  CopyEntries(other);
  m_name = other.m_name;
  m_maximumPendingEntries = other.m_maximumPendingEntries;
  m_bypass = other.m_bypass;
  m_overwrite = other.m_overwrite;
  return *this;
}

TLogFile::~TLogFile() {
  Flush(true);
  delete m_file;
}

void TLogFile::CopyEntries(TLogFile const& other) {
  for (TListElement* e = other.m_pending.GetFirst(); e; e = e->GetNext()) {
    if (TObject* clone = e->CreateClone(nullptr))
      m_pending.Append(static_cast<TListElement*>(clone));
  }
}

void TLogFile::AddEntry(TLogEntry* entry) {
  if (!entry)
    return;
  if (m_bypass) {
    delete entry;
    return;
  }
  m_pending.Append(entry);
  // A limit of 1 or less writes each entry as soon as it is added.
  if (m_pending.GetCount() >= m_maximumPendingEntries)
    Flush(true);
}

void TLogFile::WritePending() {
  if (!m_file) {
    // Existence has to be tested before Open; an existing file that is to be kept is opened
    // without OF_Create and continued at its end.
    bool const create = m_overwrite || !TFile::Exist(m_name, TFile::T_File);
    m_file = new TFile;
    m_file->Open(m_name,
                 TFile::OF_ReadWrite | TFile::OF_Sequential | (create ? TFile::OF_Create : 0));
    if (!create)
      m_file->SeekEnd(true);
  }
  // The first growth reserves 75536 bytes, 10000 beyond the write threshold, so a line that
  // crosses it normally fits without a reallocation.
  TOutputMemoryStream buffer(kInitialBuffer, true);
  for (TListElement* e = m_pending.GetFirst(); e; e = e->GetNext()) {
    buffer.WriteLine(static_cast<TLogEntry*>(e)->GetText());
    if (buffer.GetCurrentPosition() >= kWriteThreshold) {
      m_file->Write(buffer.GetStart(), buffer.GetCurrentPosition(), true);
      buffer.SetCurrentPosition(0);
    }
  }
  if (buffer.GetCurrentPosition() > 0)
    m_file->Write(buffer.GetStart(), buffer.GetCurrentPosition(), true);
}

void TLogFile::Flush(bool) {
  if (!m_bypass) {
    try {
      WritePending();
    } catch (...) {
      // A log is no reason to stop the work it records.
      m_bypass = true;
    }
  }
  // Runs after a failed write or under bypass too, so entries that cannot be written do not pile
  // up.
  m_pending.DeleteAll();
}
