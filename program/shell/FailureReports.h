// The program's one way to tell the user that something failed: the document
// manager's warning box, either now (inside the command that failed) or after
// the message being handled, when a box now would interrupt a drag, a paint
// or a dialog's own message, or when the failure comes from another thread.
#ifndef PROGRAM_SHELL_FAILUREREPORTS_H
#define PROGRAM_SHELL_FAILUREREPORTS_H

#include "foundation/errors/TException.h"

enum class TReportTime {
  kNow,
  kAfterCurrentMessage,
};

// False without a document manager (a tool, a test without the shell, the
// program before its application object): there is no frame to show the box
// over, and a caller that must still be heard shows its own stop box.
bool ReportFailure(AException const& failure, TReportTime when);
bool ReportFailure(char const* text, TReportTime when);

#endif
