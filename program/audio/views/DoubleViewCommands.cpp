// The wave window's command table: its search, the ids handled in code and
// the cursor, selection, zoom, display and processor commands.
#include "program/audio/views/DoubleView.h"

bool DoubleView::Find(TEventInfo& info, TEqualOperator equal) {
  info.Object = reinterpret_cast<GENERIC*>(this);
  return SearchEntries(__entries, info, equal) || SearchEntries(EditEntries, info, equal) ||
         SearchEntries(FileEntries, info, equal) || TLayoutWindow::Find(info, equal);
}

TResponseTableEntry<DoubleView> const DoubleView::__entries[] = {
    EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), END_RESPONSE_TABLE;
