/*
 * Turns integers and floating-point numbers into display text in 8-bit or 16-bit characters, with
 * one set of templates behind both widths. Integers are split into a sign and an unsigned
 * magnitude before digits are made; Roman numerals branch off ahead of that split. Floating-point
 * values are rounded once and cut into an integral and a fraction part, which normally both go
 * through the integer writer. Each writer terminates its text and returns the length without the
 * terminator, so the next part can start at buffer + length. No writer is told the buffer's size;
 * they rely on the caller's 64 characters.
 */
#include "foundation/text/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Minimum digits beyond this would not fit the 64 characters callers provide.
int const kMaxMinDigits = 60;

char const* const kRomanUpper[] = {"M",  "CM", "D",  "CD", "C",  "XC", "L",
                                   "XL", "X",  "IX", "V",  "IV", "I",  "I"};
char const* const kRomanLower[] = {"m",  "cm", "d",  "cd", "c",  "xc", "l",
                                   "xl", "x",  "ix", "v",  "iv", "i",  "i"};
// Matches both numeral tables index by index. Even rows hold the plain numerals, odd rows the
// subtractive forms such as 900. The last 1 only completes the final pair: the 1 before it has
// already brought the rest to 0.
int const kRomanValues[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1, 1};

// Works greedily from the largest value down: 1994 takes M, CM, XC and IV, leaving 0. A value
// outside 1 to 3999 gives an empty text and length 0.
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
  // With 60 digits, a sign and the terminator the text takes 62 characters.
  if (minDigits > kMaxMinDigits) {
    minDigits = kMaxMinDigits;
  }
  int length = 0;
  // Zero gets no plus sign, whatever the flags say.
  if (negative) {
    buffer[length++] = '-';
  } else if (magnitude > 0 && (flags & kNumberPlusSign)) {
    buffer[length++] = '+';
  }
  // Digits from the right, then reversed into place.
  char digits[24];
  int count = 0;
  // The body runs at least once, so that 0 still yields one digit. A 64-bit magnitude has at most
  // 20 digits.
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
    // i is the number of digits still to come, so 1234567 becomes "1 234 567" with no space at the
    // end.
    if (grouped && i > 0 && i % 3 == 0) {
      buffer[length++] = ' ';
    }
  }
  buffer[length] = 0;
  // Turns "007" into two spaces and 7 without changing the length. A text that starts with a sign
  // keeps its zeros, and a zero value becomes all spaces.
  if ((flags & kNumberLeadingZerosAsSpaces) && buffer[0] == '0') {
    for (int i = 0; buffer[i] == '0'; ++i) {
      buffer[i] = ' ';
    }
  }
  return length;
}

template <class T> int IntToBuffer(int value, T* buffer, int minDigits, long flags) {
  // Roman output ignores minDigits and the sign and grouping flags.
  if (flags & kNumberRoman) {
    return WriteRoman(value, buffer, (flags & kNumberRomanUpperCase) != 0);
  }
  // Negating in unsigned arithmetic after widening gives the lowest int its true magnitude,
  // 2147483648, which an int cannot hold.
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

template <class T> int AppendText(T* buffer, int length, char const* text) {
  for (; *text; ++text) {
    // Going through unsigned char keeps bytes above 127 from being sign-extended in 16-bit text.
    buffer[length++] = static_cast<T>(static_cast<unsigned char>(*text));
  }
  buffer[length] = 0;
  return length;
}

int const kMaxDecimals = 9;
double const kPowersOfTen[] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// Integer parts from here on would not leave room for the decimals in 64
// characters once grouped; they go to scientific notation instead.
double const kLargestPlainFloat = 1e21;

template <class T> int WriteScientific(double value, T* buffer, int decimals) {
  char text[64];
  // The system runtime's rules (three exponent digits) are the ones shown.
  int n = _snprintf(text, sizeof text - 1, "%.*e", decimals, value);
  // _snprintf returns a negative number when the text does not fit, and leaves out the terminator
  // when it fits exactly; the next step therefore sets one itself.
  if (n < 0 || n > static_cast<int>(sizeof text) - 1) {
    n = sizeof text - 1;
  }
  text[n] = 0;
  return AppendText(buffer, 0, text);
}

// Integral parts beyond 64 bits, digit by digit from the double.
template <class T> int WriteLargeIntegral(double integral, T* buffer, bool grouped) {
  char digits[32];
  int count = 0;
  // An integral below 1 would give no digits at all, so this relies on the caller sending only
  // large values.
  while (integral >= 1.0 && count < static_cast<int>(sizeof digits)) {
    digits[count++] = static_cast<char>('0' + static_cast<int>(std::fmod(integral, 10.0)));
    integral = std::floor(integral / 10.0);
  }
  int length = 0;
  for (int i = count - 1; i >= 0; --i) {
    buffer[length++] = static_cast<T>(digits[i]);
    if (grouped && i > 0 && i % 3 == 0) {
      buffer[length++] = ' ';
    }
  }
  buffer[length] = 0;
  return length;
}

template <class T> int FloatToBuffer(double value, T* buffer, long flags) {
  int decimals = static_cast<int>(flags & kNumberDecimalsMask);
  if (decimals > kMaxDecimals) {
    decimals = kMaxDecimals;
  }
  double const magnitude = std::fabs(value);
  // The negated comparison also sends NaN to the scientific form, since every comparison with NaN
  // is false.
  if ((flags & kNumberScientific) || !(magnitude < kLargestPlainFloat)) {
    return WriteScientific(value, buffer, decimals);
  }
  double const scale = kPowersOfTen[decimals];
  // Adding half a unit of the last decimal lets floor do the rounding. With two decimals 1234.5
  // becomes 1234.505, which splits into 1234 and 50; dropping the trailing zero leaves "1234.5".
  double const rounded = magnitude + 0.5 / scale;
  double const integral = std::floor(rounded);
  long long fraction = 0;
  int fractionDigits = decimals;
  if (decimals > 0) {
    fraction = static_cast<long long>(std::floor((rounded - integral) * scale));
    // Guards against the product rounding up to scale, which would need one digit more than
    // decimals allows.
    if (fraction >= static_cast<long long>(scale)) {
      fraction = static_cast<long long>(scale) - 1;
    }
    // Zero must be kept out of the loop, because 0 % 10 is 0 and it would never end.
    if (!(flags & kNumberKeepTrailingZeros) && fraction != 0) {
      while (fraction % 10 == 0) {
        fraction /= 10;
        --fractionDigits;
      }
    }
  }
  bool const showDecimals = decimals > 0 && (fraction > 0 || (flags & kNumberKeepTrailingZeros));
  int length = 0;
  // A value that rounds to nothing loses its sign: -0.004 at two decimals gives "0", unless
  // trailing zeros are kept.
  if (integral != 0.0 || showDecimals) {
    if (value < 0) {
      buffer[length++] = '-';
    } else if (value > 0 && (flags & kNumberPlusSign)) {
      buffer[length++] = '+';
    }
  }
  // The limit lies below 2 to the 63rd, so the conversion to an integer cannot overflow.
  if (integral < 9e18) {
    length += WriteInteger(false, static_cast<unsigned long long>(integral), buffer + length, 0,
                           flags & kNumberGroupByThree);
  } else {
    length += WriteLargeIntegral(integral, buffer + length, (flags & kNumberGroupByThree) != 0);
  }
  if (showDecimals) {
    // fractionDigits restores the zeros after the point that the integer lost: 1.05 at two
    // decimals has fraction 5, written as "05".
    buffer[length++] = '.';
    length += WriteInteger(false, static_cast<unsigned long long>(fraction), buffer + length,
                           fractionDigits, 0);
  }
  return length;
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

// Divides by ten until one digit is left, so 1234 takes three steps and gives 4. The sign is not
// counted.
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

int FloatToString(double value, char* buffer, long flags) {
  return FloatToBuffer(value, buffer, flags);
}

int FloatToString(double value, unsigned short* buffer, long flags) {
  return FloatToBuffer(value, buffer, flags);
}

TString<char> FloatToString(double value, long flags) {
  char buffer[64];
  int const length = FloatToBuffer(value, buffer, flags);
  return TString<char>(buffer, TLength(static_cast<unsigned long>(length)));
}
