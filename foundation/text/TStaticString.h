// A text given either as a pointer or as a message id, in one pointer-sized
// value. Reading it resolves an id to the text of the string table in place,
// so each value is looked up at most once.
#ifndef FOUNDATION_TEXT_TSTATICSTRING_H
#define FOUNDATION_TEXT_TSTATICSTRING_H

#include "foundation/text/LocalizedStrings.h"

#include <cstdint>

class TStaticString {
public:
  TStaticString() : m_text("") {}
  TStaticString(char const* text) : m_text(text) {}
  // An id beyond the range of message ids would read as a pointer: it is taken
  // as id 0, which no table holds.
  TStaticString(int id)
      : m_text(reinterpret_cast<char const*>(id >= 0 && static_cast<std::uintptr_t>(id) <=
                                                            kLargestMessageId
                                                 ? static_cast<std::uintptr_t>(id)
                                                 : 0)) {}

  char const* GetString() const { return GetStaticString(m_text); }
  operator char const*() const { return GetString(); }
  // The stored value as it stands: a text pointer, or an id not yet resolved.
  char const* GetValue() const { return m_text; }
  bool IsId() const { return reinterpret_cast<std::uintptr_t>(m_text) <= kLargestMessageId; }

private:
  mutable char const* m_text;
};

#endif
