/*
 * Keeps 256 flags in 32 bytes and combines whole sets byte by byte. The binary operators copy
 * their left operand and apply the compound form to the copy, so both operands stay unchanged.
 */
#include "foundation/core/TBitSet256.h"

#include <cstring>

// Entry i has only bit i set, counted from the lowest.
unsigned char const TBitSet256::s_masks[8] = {1, 2, 4, 8, 16, 32, 64, 128};

TBitSet256::TBitSet256() {
  std::memset(m_bits, 0, sizeof m_bits);
}

TBitSet256::TBitSet256(TBitSet256 const& other) {
  std::memcpy(m_bits, other.m_bits, sizeof m_bits);
}

TBitSet256& TBitSet256::operator=(TBitSet256 const& other) {
  std::memcpy(m_bits, other.m_bits, sizeof m_bits);
  return *this;
}

bool TBitSet256::IsEmpty() const {
  for (unsigned char b : m_bits) {
    if (b != 0) {
      return false;
    }
  }
  return true;
}

void TBitSet256::Negate() {
  for (unsigned char& b : m_bits) {
    // The operand of ~ is promoted to int, so the result is cut back to one byte.
    b = static_cast<unsigned char>(~b);
  }
}

TBitSet256 TBitSet256::operator~() const {
  TBitSet256 result(*this);
  result.Negate();
  return result;
}

TBitSet256& TBitSet256::operator&=(TBitSet256 const& other) {
  for (int i = 0; i < 32; ++i) {
    m_bits[i] &= other.m_bits[i];
  }
  return *this;
}

TBitSet256& TBitSet256::operator|=(TBitSet256 const& other) {
  for (int i = 0; i < 32; ++i) {
    m_bits[i] |= other.m_bits[i];
  }
  return *this;
}

bool TBitSet256::operator==(TBitSet256 const& other) const {
  return std::memcmp(m_bits, other.m_bits, sizeof m_bits) == 0;
}

TBitSet256 operator&(TBitSet256 const& a, TBitSet256 const& b) {
  TBitSet256 result(a);
  result &= b;
  return result;
}

TBitSet256 operator|(TBitSet256 const& a, TBitSet256 const& b) {
  TBitSet256 result(a);
  result |= b;
  return result;
}

TCharSet::TCharSet(char const* chars) {
  for (; *chars != '\0'; ++chars) {
    // Where char is signed, bytes above 127 would be negative without the cast. The terminating
    // zero ends the loop and is itself not enabled.
    Enable(static_cast<unsigned char>(*chars));
  }
}
