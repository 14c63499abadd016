// Layout rules shared by the tagged writer and reader: node names built from a
// tag and an index, and the marks the reader keeps per 4-byte slot of a block.
// Writer and reader build names the same way, so what one stores the other
// finds.
#ifndef FOUNDATION_PERSISTENCE_TAGGEDLAYOUT_H
#define FOUNDATION_PERSISTENCE_TAGGEDLAYOUT_H

namespace tagged {

// A value's data offset is one byte: the head (at most 12 bytes), the name
// with its NUL and both paddings (at most 3 bytes each) must stay within 255.
unsigned long const kMaxValueName = 238;
unsigned long const kNameBuffer = 512;

unsigned long const kHeaderBytes = 12;
unsigned long const kGroupHead = 20;
unsigned long const kSmallHead = 8;
unsigned long const kBigHead = 12;

enum ESlot {
  kNodeSlot = 1,      // an accepted node begins here
  kHeadSlot = 2,      // part of an accepted node's head
  kNextAccepted = 4,  // the node's next-sibling link was accepted
  kChildAccepted = 8, // the group's first-child link was accepted
};

// Writes the tag followed by the index in decimal (nothing for index 0) and a
// NUL into buffer (kNameBuffer bytes), cut to kMaxValueName characters for a
// value; returns the length.
inline unsigned long MakeName(char* buffer, char const* tag, int index, bool isValue) {
  char digits[12];
  int count = 0;
  if (index != 0) {
    // Through unsigned arithmetic, so that the most negative index has digits.
    unsigned long magnitude =
        index < 0 ? 0UL - static_cast<unsigned long>(index) : static_cast<unsigned long>(index);
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    if (index < 0) {
      digits[count++] = '-';
    }
  }
  // A tag too long is cut before its index, so that indexes stay apart.
  unsigned long const limit = (isValue ? kMaxValueName : kNameBuffer - 1) - count;
  unsigned long length = 0;
  if (tag) {
    while (tag[length] && length < limit) {
      buffer[length] = tag[length];
      ++length;
    }
  }
  while (count > 0) {
    buffer[length++] = digits[--count];
  }
  buffer[length] = 0;
  return length;
}

} // namespace tagged

#endif
