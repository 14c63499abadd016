/*
 * Finds the response-table entry for a message and dispatches it. The base Find knows no table and
 * answers false; SearchEntries leaves the first match in info.Entry.
 */
#include "framework/window/TEventHandler.h"

bool TEventHandler::Find(TEventInfo&, TEqualOperator) {
  return false;
}

bool TEventHandler::SearchEntries(TGenericTableEntry const* entries, TEventInfo& info,
                                  TEqualOperator equal) {
  // An entry with a null Dispatcher ends the table; without it the walk would run past the array.
  for (TGenericTableEntry const* entry = entries; entry->Dispatcher != nullptr; ++entry) {
    bool const match = equal ? equal(*entry, info) : entry->Msg == info.Msg && entry->Id == info.Id;
    if (match) {
      info.Entry = entry;
      return true;
    }
  }
  return false;
}

bool TEventHandler::FindCommand(TEventInfo& info) {
  return Find(info, MatchRangeEntry);
}

LRESULT TEventHandler::DispatchMsg(unsigned msg, unsigned id, WPARAM wParam, LPARAM lParam) {
  TEventInfo info(msg, id);
  return Find(info) ? Dispatch(info, wParam, lParam) : 0;
}

namespace {

bool IdMatches(TGenericTableEntry const& entry, std::uint32_t id) {
  // With Id 100, an IdUpper of 0 matches 100 alone, while 105 matches 100 through 105.
  return entry.IdUpper == 0 ? entry.Id == id : entry.Id <= id && id <= entry.IdUpper;
}

} // namespace

bool MatchCommandEntry(TGenericTableEntry const& entry, TEventHandler::TEventInfo const& info) {
  return IdMatches(entry, info.Id) && (entry.Msg == kAnyNotificationCode || entry.Msg == info.Msg);
}

bool MatchRangeEntry(TGenericTableEntry const& entry, TEventHandler::TEventInfo const& info) {
  return entry.Msg == info.Msg && IdMatches(entry, info.Id);
}
