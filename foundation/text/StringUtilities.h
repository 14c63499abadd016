// Free functions on plain character arrays of 8-bit and 16-bit characters:
// comparison, bounded copying, counting, in-place replacing, hashing, number
// lists and durations as texts, a self-freeing buffer, the clipboard's text and
// console output. Both widths follow the same rules.
#ifndef FOUNDATION_TEXT_STRINGUTILITIES_H
#define FOUNDATION_TEXT_STRINGUTILITIES_H

#include "foundation/BascorApi.h"
#include "foundation/text/TString.h"

template <class T> class TArray;
template <class T> class TFlexList;
template <class T> class LString;

// Identical character by character (8-bit without case: the multibyte
// comparison of the runtime).
BASCOR_API bool AreEqual(char const* a, char const* b);
BASCOR_API bool AreEqual(unsigned short const* a, unsigned short const* b);
BASCOR_API bool AreEqual(char const* a, char const* b, bool caseSensitive);
BASCOR_API bool AreEqual(unsigned short const* a, unsigned short const* b, bool caseSensitive);
// Negative, 0 or positive.
BASCOR_API int Compare(char const* a, char const* b, bool caseSensitive);
BASCOR_API int Compare(unsigned short const* a, unsigned short const* b, bool caseSensitive);

// Copies at most size - 1 characters and always terminates; size 0 copies
// nothing. Returns dest.
BASCOR_API char* Strcpy(char* dest, char const* src, unsigned long size);
BASCOR_API unsigned short* Strcpy(unsigned short* dest, unsigned short const* src,
                                  unsigned long size);
// Copies count characters when count < size, else size - 1, and terminates;
// returns the number copied.
BASCOR_API int MakeString(char* dest, unsigned int size, char const* src, unsigned int count);
BASCOR_API int MakeString(unsigned short* dest, unsigned int size, unsigned short const* src,
                          unsigned int count);
// Copy and append, returning the new terminator for chaining.
BASCOR_API char* StrcpyEx(char* dest, char const* src);
BASCOR_API unsigned short* StrcpyEx(unsigned short* dest, unsigned short const* src);
BASCOR_API char* StrcatEx(char* dest, char const* src);
BASCOR_API unsigned short* StrcatEx(unsigned short* dest, unsigned short const* src);
// A copy from the global allocator (free it with delete[]); null gives "".
BASCOR_API char* Strnewdup(char const* src);
BASCOR_API unsigned short* Strnewdup(unsigned short const* src);
// The system runtime's sprintf; dest must be large enough.
BASCOR_API int Sprintf(char* dest, char const* format, ...);
BASCOR_API int Sprintf(unsigned short* dest, unsigned short const* format, ...);
BASCOR_API void FillChar(unsigned short* dest, unsigned short c, unsigned int count);

// The first c among length characters, or null.
BASCOR_API unsigned short* FindChar(unsigned short const* text, unsigned short c, long length);
// 0, -1 or 1.
BASCOR_API int Wmemcmp(unsigned short const* a, unsigned short const* b, unsigned int count);
// As wcsstr; an empty sub gives text.
BASCOR_API unsigned short* wcsstr_ex(unsigned short const* text, unsigned short const* sub);
BASCOR_API int CountChar(char const* text, char c);
BASCOR_API int CountChar(unsigned short const* text, unsigned short c);
// Non-overlapping occurrences; 0 for an empty text or sub.
BASCOR_API int CountSubStrings(char const* text, char const* sub);
BASCOR_API int CountSubStrings(unsigned short const* text, unsigned short const* sub);
// The last character of text that is one of chars, or -1.
BASCOR_API long FindLastOf(char const* text, char const* chars);
BASCOR_API long FindLastOf(unsigned short const* text, unsigned short const* chars);
// The part of text without leading (flag 1) and trailing (flag 4) characters
// of trimChars: its start, and its length in *length. The text is unchanged.
BASCOR_API char const* FindTrimmedSubString(char const* text, int* length, char const* trimChars,
                                            int flags);
BASCOR_API unsigned short const* FindTrimmedSubString(unsigned short const* text, int* length,
                                                      unsigned short const* trimChars, int flags);
BASCOR_API char const* FindTrimmedSubString(char const* text, int textLength, int* length,
                                            char const* trimChars, int flags);
BASCOR_API unsigned short const* FindTrimmedSubString(unsigned short const* text, int textLength,
                                                      int* length, unsigned short const* trimChars,
                                                      int flags);

// In place; the results count the characters replaced.
BASCOR_API unsigned int ReplaceChar(char* text, char from, char to);
BASCOR_API unsigned int ReplaceChar(unsigned short* text, unsigned short from, unsigned short to);
BASCOR_API unsigned int ReplaceChars(char* text, char const* from, char to);
BASCOR_API unsigned int ReplaceChars(unsigned short* text, unsigned short const* from,
                                     unsigned short to);
BASCOR_API void Inverse(char* text);
BASCOR_API void Inverse(unsigned short* text);

// The ELF hash of the first length characters (all of them when length is
// negative), modulo modulo (not reduced when modulo is 0).
BASCOR_API unsigned long GetHashValue(char const* text, long length, unsigned long modulo,
                                      bool caseSensitive);
BASCOR_API unsigned long GetHashValue(unsigned short const* text, long length, unsigned long modulo,
                                      bool caseSensitive);

// Empties out, then splits text at every character of separators. Without
// keepEmpty, runs of separators count as one and empty pieces are dropped;
// with it, every separator ends a piece, a final one included ("a," gives "a"
// and ""). trim removes blanks and TABs around each piece. With an empty
// separator set, text is a list of pieces each ended by a NUL, the list ended
// by a second NUL.
BASCOR_API void ExplodeString(TArray<TString<char>>& out, char const* text, char const* separators,
                              bool trim, bool keepEmpty);
BASCOR_API void ExplodeString(TArray<TString<unsigned short>>& out, unsigned short const* text,
                              unsigned short const* separators, bool trim, bool keepEmpty);
BASCOR_API void ExplodeString(TFlexList<LString<char>>& out, char const* text,
                              char const* separators, bool trim, bool keepEmpty);
BASCOR_API void ExplodeString(TFlexList<LString<unsigned short>>& out, unsigned short const* text,
                              unsigned short const* separators, bool trim, bool keepEmpty);
// Splits at every occurrence of the whole separator; a null or empty one
// leaves text whole. The piece after the last separator is never added empty.
BASCOR_API void ExplodeStringEx(TArray<TString<char>>& out, char const* text, char const* separator,
                                bool trim, bool keepEmpty);
BASCOR_API void ExplodeStringEx(TArray<TString<unsigned short>>& out, unsigned short const* text,
                                unsigned short const* separator, bool trim, bool keepEmpty);
// Lines: every carriage return and every line feed ends a piece.
BASCOR_API void TextToStringArray(TString<char> const& text, TArray<TString<char>>& out, bool trim,
                                  bool keepEmpty);
BASCOR_API void TextToStringArray(TString<unsigned short> const& text,
                                  TArray<TString<unsigned short>>& out, bool trim, bool keepEmpty);
// The lines joined by separator (carriage return and line feed when null);
// with separatorAtEnd a non-empty result ends with one too.
BASCOR_API TString<char> StringArrayToText(TArray<TString<char>> const& lines,
                                           char const* separator, bool separatorAtEnd);
BASCOR_API TString<unsigned short> StringArrayToText(TArray<TString<unsigned short>> const& lines,
                                                     unsigned short const* separator,
                                                     bool separatorAtEnd);

// Every run of decimal digits is one number (a minus sign only separates); the
// array comes from the default heap: free it with NH_Heap::FreeMem.
BASCOR_API int* StringToIntArray(char const* text, int* count);
BASCOR_API int* StringToIntArray(unsigned short const* text, int* count);
// The values with separator between them (none when it is 0).
BASCOR_API TString<char> IntArrayToString(int const* values, int count, char separator);
BASCOR_API TString<unsigned short> IntArrayToString(int const* values, int count,
                                                    unsigned short separator);

// value zero-padded to the number of digits of maximum.
BASCOR_API void IntegerToZeroJustifiedString(char* dest, long value, long maximum);
BASCOR_API void IntegerToZeroJustifiedString(unsigned short* dest, long value, long maximum);
// A duration such as "1h 2mn 3s " or "12s 345ms"; without precise, whole
// seconds are rounded to the nearest.
BASCOR_API void GetTimeString(char* dest, long milliseconds, int precise);
BASCOR_API void GetTimeString(unsigned short* dest, long milliseconds, int precise);

// A character buffer from the global allocator, freed with the object unless
// auto-delete is turned off (the caller then owns it and frees it with delete[]).
template <class T> class BASCOR_API TAutoString {
public:
  explicit TAutoString(T const* text);
  // Room for length characters, holding the empty text.
  explicit TAutoString(int length);
  ~TAutoString();
  TAutoString(TAutoString const&) = delete;
  TAutoString& operator=(TAutoString const&) = delete;

  void EnableAutoDelete(bool enable);
  operator T*() const { return m_buffer; }

private:
  T* m_buffer;
  bool m_autoDelete;
};

extern template class TAutoString<char>;
extern template class TAutoString<unsigned short>;

// The clipboard's plain text. Failures are results; the clipboard is never
// left open. The owner is the window that puts the text there (none: the
// task).
BASCOR_API bool CopyToClipboard(char const* text, struct HWND__* owner = nullptr);
BASCOR_API TString<char> GetTextFromClipboard();
// Another program may hold the clipboard for a moment (under Wine its bridge
// to the X selection does so whenever the clipboard changes): opening is
// tried again for about a quarter of a second before it counts as failed.
BASCOR_API bool OpenClipboardPatiently(struct HWND__* owner);

// Blanks the whole screen buffer of a console and homes its cursor.
BASCOR_API void cls(void* console);
BASCOR_API void ClearOutputConsole();
// Console printing that keeps blank lines without doubling them: line feeds
// printed since the last text count towards linesBefore and linesAfter.
BASCOR_API void printf_nl(int linesBefore, int linesAfter, char const* format, ...);

#endif
