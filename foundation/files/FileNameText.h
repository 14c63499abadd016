// Character helpers shared by the file-name code: 16-bit literals, separators
// and comparisons without case. Internal to the library.
#ifndef FOUNDATION_FILES_FILENAMETEXT_H
#define FOUNDATION_FILES_FILENAMETEXT_H

#include "foundation/text/TString.h"

#include <cwchar>

namespace FileNameText {

typedef TString<unsigned short> WString;

// char16_t and unsigned short share their representation.
inline unsigned short const* W(char16_t const* text) {
  return reinterpret_cast<unsigned short const*>(text);
}

inline bool IsSeparator(unsigned short c) {
  return c == '\\' || c == '/';
}

// wchar_t is 16 bits wide on Windows.
inline int CompareNoCase(unsigned short const* a, unsigned short const* b) {
  return _wcsicmp(reinterpret_cast<wchar_t const*>(a), reinterpret_cast<wchar_t const*>(b));
}

inline bool EqualNoCase(unsigned short const* a, unsigned short const* b) {
  return CompareNoCase(a, b) == 0;
}

inline bool SameText(unsigned short const* a, unsigned short const* b) {
  return std::wcscmp(reinterpret_cast<wchar_t const*>(a), reinterpret_cast<wchar_t const*>(b)) == 0;
}

inline unsigned short ToUpper(unsigned short c) {
  return static_cast<unsigned short>(towupper(c));
}

// Trailing (and leading, where asked) separators removed.
inline void TrimSeparatorsRight(WString& text) {
  text.TrimRight(W(u"\\/"));
}

// A separator added when the last character is none (also to an empty text).
inline void EnsureSeparatorAtEnd(WString& text) {
  text.EnsureLastCharIs(W(u"\\/"));
}

} // namespace FileNameText

#endif
