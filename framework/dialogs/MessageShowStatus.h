// The keys of the messages a person chose not to see again, kept one a line
// in system\MessageShowStatus.set beside the program. The file is rewritten
// after every change, so the choice survives a crash; a file that cannot be
// read or written counts as empty and never troubles the caller.
#ifndef FRAMEWORK_DIALOGS_MESSAGESHOWSTATUS_H
#define FRAMEWORK_DIALOGS_MESSAGESHOWSTATUS_H

#include "foundation/core/TArray.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"

class UVELLE_API TMessageShowStatus {
public:
  // Reads the file when it exists.
  explicit TMessageShowStatus(TFileName const& file);

  bool IsShown(char const* key) const;
  // Hiding appends the key, showing removes it; the file follows each change.
  void SetShown(char const* key, bool shown);

  // The process's set on its default file, made on first use. Main thread
  // only.
  static TMessageShowStatus& Process();
  // Drops the process's set, so that the next use reads the file afresh as a
  // new run would.
  static void ForgetProcess();
  static TFileName DefaultFile();

private:
  TArray<TString<char>> m_hidden;
  TFileName m_file;
};

#endif
