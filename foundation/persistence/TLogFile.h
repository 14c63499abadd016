// A text log appended in batches: entries (TLogEntry, one line each) are kept
// until their count reaches a limit or the log is destroyed, then written at
// the end of the file. A log that cannot be opened or written turns itself
// off silently; entries handed to it belong to it.
#ifndef FOUNDATION_PERSISTENCE_TLOGFILE_H
#define FOUNDATION_PERSISTENCE_TLOGFILE_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"

class TFile;

class BASCOR_API TLogEntry : public TListElement {
public:
  TLogEntry() = default;
  TLogEntry(TLogEntry const& other) : TListElement(other) {}
  ~TLogEntry() override;
  // The entry's line, without its line end.
  virtual TString<char> GetText() const = 0;
};

class BASCOR_API TLogFile {
public:
  // With overwrite the file is emptied at the first flush; otherwise the
  // entries are appended to what it holds.
  TLogFile(TFileName const& name, bool overwrite, long maximumPendingEntries);
  // The copy opens its own file at its first flush; entries that cannot be
  // cloned are not copied.
  TLogFile(TLogFile const& other);
  TLogFile& operator=(TLogFile const& other);
  ~TLogFile();

  void AddEntry(TLogEntry* entry);
  // The argument has no effect.
  void Flush(bool force = true);
  // A bypassed log writes nothing and drops what it is given.
  void Bypass(bool bypass) { m_bypass = bypass; }
  bool IsBypassed() const { return m_bypass; }

private:
  void CopyEntries(TLogFile const& other);
  void WritePending();

  TFile* m_file;
  TDoubleList m_pending;
  TFileName m_name;
  long m_maximumPendingEntries;
  bool m_bypass;
  bool m_overwrite;
};

#endif
