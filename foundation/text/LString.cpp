/*
 * Gives the string list element its comparison, cloning and allocation, for 8-bit and 16-bit
 * characters.
 */
#include "foundation/text/LString.h"

#include "foundation/text/StringUtilities.h"

#include <cstring>
#include <new>
#include <type_traits>

template <class T> LString<T>::~LString() {}

template <class T> int LString<T>::Compare(TObject const& other, int mode) const {
  LString const& that = static_cast<LString const&>(other);
  if constexpr (std::is_same<T, char>::value) {
    // Byte by byte: the order of sorted lines must not depend on the code page.
    if (mode == 0) {
      return std::strcmp(this->c_str(), that.c_str());
    }
  }
  // Reached by 8-bit texts only when mode is not 0, but by 16-bit texts in either mode.
  return ::Compare(this->c_str(), that.c_str(), mode == 0);
}

template <class T> TObject* LString<T>::CreateClone(void*) const {
  return new LString(static_cast<TString<T> const&>(*this));
}

template <class T> void* LString<T>::operator new(std::size_t size) {
  void* p = s_stringHeap->AllocMem(static_cast<unsigned long>(size));
  // A throwing operator new may not return null, so a failed allocation has to become an
  // exception.
  if (!p) {
    throw std::bad_alloc();
  }
  return p;
}

template <class T> void LString<T>::operator delete(void* p) {
  NH_Heap::FreeMem(p);
}

template class LString<char>;
template class LString<unsigned short>;
