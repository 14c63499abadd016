// Character primitives behind both string widths, as overloads for char and
// unsigned short. The 8-bit forms that search with case use the C runtime's
// multibyte functions, so they never match a trail byte of a double-byte text.
#ifndef FOUNDATION_TEXT_STRINGCHARS_H
#define FOUNDATION_TEXT_STRINGCHARS_H

#include <cstdarg>
#include <cstddef>

namespace StringChars {

std::size_t Length(char const* text);
std::size_t Length(unsigned short const* text);

// With case; an empty find gives text.
char const* FindSub(char const* text, char const* find);
unsigned short const* FindSub(unsigned short const* text, unsigned short const* find);
// The same for a text whose length is known (text[length] is 0): the search
// skips from one candidate to the next with memchr and compares with memcmp.
// As for a C text, a zero character before a match ends the search.
char const* FindSub(char const* text, std::size_t length, char const* find);
unsigned short const* FindSub(unsigned short const* text, std::size_t length,
                              unsigned short const* find);
// Whether a search with case may compare characters alone: always for 16-bit
// texts, and for 8-bit ones unless the runtime's code page has lead bytes.
bool SearchesCharsAlone(char const* text);
bool SearchesCharsAlone(unsigned short const* text);
// With case and characters alone, the first occurrence of the n characters of
// find (n at least 1, none of them zero) in a text of known length; a zero
// character before a match ends the search.
char const* FindChars(char const* text, std::size_t length, char const* find, std::size_t n);
unsigned short const* FindChars(unsigned short const* text, std::size_t length,
                                unsigned short const* find, std::size_t n);
char const* FindChar(char const* text, char c);
unsigned short const* FindChar(unsigned short const* text, unsigned short c);
char const* FindLastChar(char const* text, char c);
unsigned short const* FindLastChar(unsigned short const* text, unsigned short c);
char const* FindAnyOf(char const* text, char const* set);
unsigned short const* FindAnyOf(unsigned short const* text, unsigned short const* set);
std::size_t SpanOf(char const* text, char const* set);
std::size_t SpanOf(unsigned short const* text, unsigned short const* set);
// Whether c (not 0) is one of the characters of set: as a multibyte character,
// and as a plain byte.
bool InSet(char const* set, char c);
bool InSet(unsigned short const* set, unsigned short c);
bool ContainsChar(char const* set, char c);
bool ContainsChar(unsigned short const* set, unsigned short c);

// The character after the one at p (two bytes for a double-byte character).
char const* Next(char const* p);
unsigned short const* Next(unsigned short const* p);

char ToUpper(char c);
unsigned short ToUpper(unsigned short c);
// Letters, digits and "_".
bool IsWordChar(char c);
bool IsWordChar(unsigned short c);

int Compare(char const* a, char const* b);
int Compare(unsigned short const* a, unsigned short const* b);
int CompareNoCase(char const* a, char const* b);
int CompareNoCase(unsigned short const* a, unsigned short const* b);
// Without case, at most n characters.
int CompareNoCase(char const* a, char const* b, std::size_t n);
int CompareNoCase(unsigned short const* a, unsigned short const* b, std::size_t n);
void MakeUpper(char* text);
void MakeUpper(unsigned short* text);
void MakeLower(char* text);
void MakeLower(unsigned short* text);

long ToLong(char const* text, int base);
long ToLong(unsigned short const* text, int base);
unsigned long ToULong(char const* text, int base);
unsigned long ToULong(unsigned short const* text, int base);
long long ToInt64(char const* text);
long long ToInt64(unsigned short const* text);
double ToDouble(char const* text);
double ToDouble(unsigned short const* text);

// The system runtime's printf family: the length the result needs, and the
// result cut to count - 1 characters and always terminated.
int FormattedLength(char const* format, va_list args);
int FormattedLength(unsigned short const* format, va_list args);
void FormatInto(char* dest, std::size_t count, char const* format, va_list args);
void FormatInto(unsigned short* dest, std::size_t count, unsigned short const* format,
                va_list args);

} // namespace StringChars

#endif
