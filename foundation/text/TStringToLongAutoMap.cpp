/*
 * Looks up long values by text and adds an entry of value 0 when an index operator misses. Both
 * index operators end in Find, which wraps the text in a temporary key entry for the base map's
 * FindEqual.
 */
#include "foundation/text/TStringToLongAutoMap.h"

#include <cstdint>
#include <mbstring.h>

TStringAndLongForAutoMap::~TStringAndLongForAutoMap() {}

int TStringAndLongForAutoMap::Compare(TObject const& other, int) const {
  TStringAndLongForAutoMap const& entry = static_cast<TStringAndLongForAutoMap const&>(other);
  return _mbscmp(reinterpret_cast<unsigned char const*>(m_key.c_str()),
                 reinterpret_cast<unsigned char const*>(entry.m_key.c_str()));
}

TObject* TStringAndLongForAutoMap::CreateClone(void*) const {
  return new TStringAndLongForAutoMap(*this);
}

unsigned int TStringAndLongForAutoMap::GetHashedValue() const {
  std::uint32_t h = 0;
  char const* text = m_key.c_str();
  unsigned long const length = m_key.GetLength();
  for (unsigned long i = 0; i < length; ++i) {
    // The cast through signed char extends the sign, so a byte from 0x80 up also flips the upper
    // 24 bits. For "ab" the hash is 0x61 after "a", then 0xC2 ^ 0x62 = 0xA0.
    std::uint32_t const byte =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(text[i])));
    h = ((h << 1) | (h >> 31)) ^ byte;
  }
  return h;
}

TStringToLongAutoMap::~TStringToLongAutoMap() {}

long& TStringToLongAutoMap::operator[](char const* text) {
  return (*this)[TString<char>(text ? text : "")];
}

long& TStringToLongAutoMap::operator[](TString<char> const& text) {
  if (TStringAndLongForAutoMap* entry = Find(text)) {
    return entry->GetValue();
  }
  TStringAndLongForAutoMap* entry = new TStringAndLongForAutoMap(text, 0);
  Add(entry);
  return entry->GetValue();
}

TStringAndLongForAutoMap* TStringToLongAutoMap::Find(TString<char> const& text) const {
  TStringAndLongForAutoMap const key(text, 0);
  return static_cast<TStringAndLongForAutoMap*>(FindEqual(key));
}
