// The wave window's save, export, format, level and play commands.
#include "program/audio/views/DoubleView.h"

TResponseTableEntry<DoubleView> const DoubleView::FileEntries[] = {END_RESPONSE_TABLE;
