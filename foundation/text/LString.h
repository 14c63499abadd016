// A string that is also a list element: the lines of texts kept in lists
// (TFlexList<LString<T>>). Elements come from and return to "StringHeap"; a
// clone shares the text, which is released with the element.
#ifndef FOUNDATION_TEXT_LSTRING_H
#define FOUNDATION_TEXT_LSTRING_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"

#include <cstddef>

template <class T> class BASCOR_API LString : public TListElement, public TString<T> {
public:
  LString() {}
  explicit LString(T const* text) : TString<T>(text) {}
  explicit LString(TString<T> const& text) : TString<T>(text) {}
  LString(T const* text, TLength n) : TString<T>(text, n) {}
  LString(LString const& other) : TListElement(other), TString<T>(other) {}
  ~LString() override;

  using TString<T>::operator=;
  LString& operator=(LString const& other) {
    TString<T>::operator=(other);
    return *this;
  }

  TString<T>& GetString() { return *this; }
  TString<T> const& GetString() const { return *this; }

  // mode 0 compares with case, character by character; any other mode
  // ignores case.
  int Compare(TObject const& other, int mode) const override;
  TObject* CreateClone(void* data) const override;

  static void* operator new(std::size_t size);
  static void operator delete(void* p);
};

extern template class LString<char>;
extern template class LString<unsigned short>;

#endif
