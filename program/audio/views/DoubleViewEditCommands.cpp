// The wave window's clipboard, edit, undo and new-window commands.
#include "program/audio/views/DoubleView.h"

TResponseTableEntry<DoubleView> const DoubleView::EditEntries[] = {END_RESPONSE_TABLE;
