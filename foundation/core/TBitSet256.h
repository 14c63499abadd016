// A set of the 256 byte values, one bit each, and its front end for sets of
// 8-bit characters.
#ifndef FOUNDATION_CORE_TBITSET256_H
#define FOUNDATION_CORE_TBITSET256_H

#include "foundation/BascorApi.h"

class BASCOR_API TBitSet256 {
public:
  static unsigned char const s_masks[8];

  TBitSet256();
  TBitSet256(TBitSet256 const& other);
  TBitSet256& operator=(TBitSet256 const& other);

  // For v = 77 the byte is 77 >> 3 = 9 and the mask is s_masks[77 & 7], that is s_masks[5].
  void Enable(unsigned char v) { m_bits[GetLocation(v)] |= GetMask(v); }
  void Disable(unsigned char v) {
    // The complement is computed as an int, so it is cut back to one byte before it clears the
    // bit.
    m_bits[GetLocation(v)] &= static_cast<unsigned char>(~GetMask(v));
  }
  // Gives the mask bit itself, not 1: test the result against 0.
  int IsSet(unsigned char v) const { return m_bits[GetLocation(v)] & GetMask(v); }
  bool IsEmpty() const;
  void Negate();
  TBitSet256 operator~() const;
  TBitSet256& operator&=(TBitSet256 const& other);
  TBitSet256& operator|=(TBitSet256 const& other);
  bool operator==(TBitSet256 const& other) const;

private:
  // An unsigned char is at most 255, so the index stays within 0 to 31 and needs no check.
  static int GetLocation(unsigned char v) { return v >> 3; }
  static unsigned char GetMask(unsigned char v) { return s_masks[v & 7]; }

  unsigned char m_bits[32];
};

BASCOR_API TBitSet256 operator&(TBitSet256 const& a, TBitSet256 const& b);
BASCOR_API TBitSet256 operator|(TBitSet256 const& a, TBitSet256 const& b);

class BASCOR_API TCharSet : public TBitSet256 {
public:
  TCharSet() {}
  TCharSet(TCharSet const& other) : TBitSet256(other) {}
  // Lets the plain sets that &, | and ~ return be used as a TCharSet.
  TCharSet(TBitSet256 const& other) : TBitSet256(other) {}
  // Every byte of the NUL-terminated text is a member.
  explicit TCharSet(char const* chars);
  TCharSet& operator=(TCharSet const& other) {
    TBitSet256::operator=(other);
    return *this;
  }
};

#endif
