// The library code page, through which 8-bit and 16-bit texts convert (0 means
// the system's ANSI code page), and the fast conversions that use no code page.
#ifndef FOUNDATION_TEXT_CODEPAGE_H
#define FOUNDATION_TEXT_CODEPAGE_H

#include "foundation/BascorApi.h"

// Returns the previous code page.
BASCOR_API long SetCodePage(long codePage);
BASCOR_API long GetCodePage();

// Whether a character of the system's ANSI code page may take two bytes; asked
// once.
BASCOR_API bool IsAnsiCodePageDoubleByte();

// Each byte zero-extended; stops after copying a zero. When maxCount characters
// were copied without one, target[maxCount] gets the terminator (target holds
// maxCount + 1). Returns the number of characters before the terminator.
BASCOR_API long FastAnsiToWide(char const* source, unsigned short* target, long maxCount);
// The low 8 bits of each character; a character whose low 8 bits are 0 ends
// the text.
BASCOR_API long FastWideToAnsi(unsigned short const* source, char* target, long maxCount);

#endif
