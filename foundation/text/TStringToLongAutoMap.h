// A hash map from 8-bit texts (case-sensitive) to long values whose entries
// come into being on first access, with value 0. The map owns its entries; a
// value's reference stays valid until its entry is removed.
#ifndef FOUNDATION_CORE_TSTRINGTOLONGAUTOMAP_H
#define FOUNDATION_CORE_TSTRINGTOLONGAUTOMAP_H

#include "foundation/BascorApi.h"
#include "foundation/core/TFlexHashMapImp.h"
#include "foundation/text/TString.h"

class BASCOR_API TStringAndLongForAutoMap : public THashableElement {
public:
  TStringAndLongForAutoMap() : m_value(0) {}
  TStringAndLongForAutoMap(TString<char> const& key, long value) : m_key(key), m_value(value) {}
  TStringAndLongForAutoMap(TStringAndLongForAutoMap const& other)
      : THashableElement(other), m_key(other.m_key), m_value(other.m_value) {}
  ~TStringAndLongForAutoMap() override;

  // The runtime's multibyte comparison of the keys, with case; mode is ignored.
  int Compare(TObject const& other, int mode) const override;
  TObject* CreateClone(void* data) const override;
  // Each byte of the key, as a signed number, XORed into the hash rotated
  // left by one bit.
  unsigned int GetHashedValue() const override;

  TString<char> const& GetKey() const { return m_key; }
  long& GetValue() { return m_value; }
  long GetValue() const { return m_value; }

private:
  TString<char> m_key;
  long m_value;
};

class BASCOR_API TStringToLongAutoMap : public TFlexHashMapImp {
public:
  explicit TStringToLongAutoMap(int size = 0) : TFlexHashMapImp(size, true) {}
  ~TStringToLongAutoMap() override;

  long& operator[](char const* text);
  long& operator[](TString<char> const& text);
  // The entry of text, or null; nothing is created.
  TStringAndLongForAutoMap* Find(TString<char> const& text) const;
};

#endif
