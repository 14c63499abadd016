// Positions in texts: whole-word tests and the line and column of a position,
// counted in line feeds. 8-bit and 16-bit forms follow the same rules.
#ifndef FOUNDATION_TEXT_TEXTPOSITIONS_H
#define FOUNDATION_TEXT_TEXTPOSITIONS_H

#include "foundation/BascorApi.h"

// Whether the characters just before first and just after the range are both
// not word characters (letters, digits, "_").
BASCOR_API bool IsWholeWord(char const* text, long first, long length);
BASCOR_API bool IsWholeWord(unsigned short const* text, long first, long length);

// The number of line feeds among the first length characters: the 0-based line
// of position length. atLineFeed, when given, tells whether that position holds
// a line feed.
BASCOR_API long FindLineIndex(char const* text, long length, bool* atLineFeed);
BASCOR_API long FindLineIndex(unsigned short const* text, long length, bool* atLineFeed);

// The 0-based column of position: characters since the last line feed before it.
BASCOR_API long FindOffsetFromStartOfLine(char const* text, long position);
BASCOR_API long FindOffsetFromStartOfLine(unsigned short const* text, long position);

#endif
