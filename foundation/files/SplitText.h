// Splitting a text at any of a set of separator characters, each piece
// trimmed of blanks and TABs, empty pieces dropped. Internal to the library.
#ifndef FOUNDATION_FILES_SPLITTEXT_H
#define FOUNDATION_FILES_SPLITTEXT_H

#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"

template <class T> void SplitTrimmed(TArray<TString<T>>& out, T const* text, T const* separators) {
  if (!text) {
    return;
  }
  T const blanks[] = {' ', '\t', 0};
  T const* p = text;
  for (;;) {
    T const* end = p;
    while (*end) {
      T const* s = separators;
      while (*s && *s != *end) {
        ++s;
      }
      if (*s) {
        break;
      }
      ++end;
    }
    TString<T> piece(p, TLength(static_cast<unsigned long>(end - p)));
    piece.Trim(blanks);
    if (!piece.IsEmpty()) {
      out.Append(piece);
    }
    if (!*end) {
      return;
    }
    p = end + 1;
  }
}

#endif
