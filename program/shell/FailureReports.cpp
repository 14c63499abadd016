/*
 * Passes a failure to the document manager's WarnUser with the choice of showing it later; plain
 * text is wrapped in a TException first.
 */
#include "program/shell/FailureReports.h"

#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"

bool ReportFailure(AException const& failure, TReportTime when) {
  TDocManager* const manager = DocManager();
  if (manager == nullptr) {
    return false;
  }
  manager->WarnUser(failure, when == TReportTime::kAfterCurrentMessage);
  return true;
}

bool ReportFailure(char const* text, TReportTime when) {
  return ReportFailure(TException(text), when);
}
