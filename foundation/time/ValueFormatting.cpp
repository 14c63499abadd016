#include "foundation/time/ValueFormatting.h"

namespace {

// Minimum digits beyond this would not fit the 64 characters callers provide.
int const kMaxMinDigits = 60;

char const* const kRomanUpper[] = {"M",  "CM", "D",  "CD", "C",  "XC", "L",
                                   "XL", "X",  "IX", "V",  "IV", "I",  "I"};
char const* const kRomanLower[] = {"m",  "cm", "d",  "cd", "c",  "xc", "l",
                                   "xl", "x",  "ix", "v",  "iv", "i",  "i"};
int const kRomanValues[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1, 1};

template <class T> int WriteRoman(int value, T* buffer, bool upper) {
  int length = 0;
  if (value >= 1 && value <= 3999) {
    char const* const* texts = upper ? kRomanUpper : kRomanLower;
    int rest = value;
    for (int row = 0; row < 14; row += 2) {
      while (rest >= kRomanValues[row]) {
        for (char const* p = texts[row]; *p; ++p) {
          buffer[length++] = static_cast<T>(*p);
        }
        rest -= kRomanValues[row];
      }
      if (rest >= kRomanValues[row + 1]) {
        for (char const* p = texts[row + 1]; *p; ++p) {
          buffer[length++] = static_cast<T>(*p);
        }
        rest -= kRomanValues[row + 1];
      }
    }
  }
  buffer[length] = 0;
  return length;
}

template <class T>
int WriteInteger(bool negative, unsigned long long magnitude, T* buffer, int minDigits,
                 long flags) {
  if (minDigits < 0) {
    minDigits = 0;
  }
  if (minDigits > kMaxMinDigits) {
    minDigits = kMaxMinDigits;
  }
  int length = 0;
  if (negative) {
    buffer[length++] = '-';
  } else if (magnitude > 0 && (flags & kNumberPlusSign)) {
    buffer[length++] = '+';
  }
  // Digits from the right, then reversed into place.
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  // Grouping applies only to unpadded texts of 100 or more.
  bool const grouped = minDigits == 0 && count >= 3 && (flags & kNumberGroupByThree);
  for (int i = count; i < minDigits; ++i) {
    buffer[length++] = '0';
  }
  for (int i = count - 1; i >= 0; --i) {
    buffer[length++] = static_cast<T>(digits[i]);
    if (grouped && i > 0 && i % 3 == 0) {
      buffer[length++] = ' ';
    }
  }
  buffer[length] = 0;
  if ((flags & kNumberLeadingZerosAsSpaces) && buffer[0] == '0') {
    for (int i = 0; buffer[i] == '0'; ++i) {
      buffer[i] = ' ';
    }
  }
  return length;
}

template <class T> int IntToBuffer(int value, T* buffer, int minDigits, long flags) {
  if (flags & kNumberRoman) {
    return WriteRoman(value, buffer, (flags & kNumberRomanUpperCase) != 0);
  }
  unsigned long long const magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(static_cast<long long>(value))
                : static_cast<unsigned long long>(value);
  return WriteInteger(value < 0, magnitude, buffer, minDigits, flags);
}

template <class T> int Int64ToBuffer(long long value, T* buffer, int minDigits, long flags) {
  unsigned long long const magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
  return WriteInteger(value < 0, magnitude, buffer, minDigits, flags);
}

} // namespace

int IntToString(int value, char* buffer, int minDigits, long flags) {
  return IntToBuffer(value, buffer, minDigits, flags);
}

int IntToString(int value, unsigned short* buffer, int minDigits, long flags) {
  return IntToBuffer(value, buffer, minDigits, flags);
}

TString<char> IntToString(int value, int minDigits, long flags) {
  char buffer[64];
  int const length = IntToBuffer(value, buffer, minDigits, flags);
  return TString<char>(buffer, TLength(static_cast<unsigned long>(length)));
}

int Int64ToString(long long value, char* buffer, int minDigits, long flags) {
  return Int64ToBuffer(value, buffer, minDigits, flags);
}

int Int64ToString(long long value, unsigned short* buffer, int minDigits, long flags) {
  return Int64ToBuffer(value, buffer, minDigits, flags);
}

TString<char> Int64ToString(long long value, int minDigits, long flags) {
  char buffer[64];
  int const length = Int64ToBuffer(value, buffer, minDigits, flags);
  return TString<char>(buffer, TLength(static_cast<unsigned long>(length)));
}

int GetNumDigitsOf(long value) {
  unsigned long magnitude =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  int digits = 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++digits;
  }
  return digits;
}
