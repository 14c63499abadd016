// A string that is also a list element, for texts kept in TFlexList lists.
// Elements live on the strings' heap; a clone shares the text of its source.
// Compare takes the list's mode: 0 compares with case, any other value without.
#ifndef FOUNDATION_TEXT_LSTRING_H
#define FOUNDATION_TEXT_LSTRING_H

#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <mbstring.h>
#include <new>

template <class T> class LString : public TListElement {
public:
  LString() {}
  explicit LString(TString<T> const& text) : m_string(text) {}
  explicit LString(T const* text) : m_string(text) {}
  LString(LString const& other) : TListElement(other), m_string(other.m_string) {}
  LString& operator=(LString const& other) {
    m_string = other.m_string;
    return *this;
  }
  ~LString() override {}

  TString<T>& GetString() { return m_string; }
  TString<T> const& GetString() const { return m_string; }
  operator T const*() const { return m_string.c_str(); }

  int Compare(TObject const& other, int ignoreCase) const override {
    return CompareTexts(m_string.c_str(), static_cast<LString const&>(other).m_string.c_str(),
                        ignoreCase != 0);
  }
  TObject* CreateClone(void*) const override {
    void* p = s_stringHeap->AllocMem(static_cast<unsigned long>(sizeof(LString)));
    return p ? new (p) LString(*this) : nullptr;
  }

  static void* operator new(std::size_t size) {
    void* p = s_stringHeap->AllocMem(static_cast<unsigned long>(size));
    if (!p) {
      throw std::bad_alloc();
    }
    return p;
  }
  static void* operator new(std::size_t, void* p) { return p; }
  static void operator delete(void* p) { NH_Heap::FreeMem(p); }
  static void operator delete(void*, void*) {}

private:
  static int CompareTexts(char const* a, char const* b, bool ignoreCase) {
    return ignoreCase ? _mbsicmp(reinterpret_cast<unsigned char const*>(a),
                                 reinterpret_cast<unsigned char const*>(b))
                      : std::strcmp(a, b);
  }
  static int CompareTexts(unsigned short const* a, unsigned short const* b, bool ignoreCase) {
    // wchar_t is 16 bits wide on Windows.
    wchar_t const* wa = reinterpret_cast<wchar_t const*>(a);
    wchar_t const* wb = reinterpret_cast<wchar_t const*>(b);
    return ignoreCase ? _wcsicmp(wa, wb) : std::wcscmp(wa, wb);
  }

  TString<T> m_string;
};

#endif
