/*
 * Formats a text with typed arguments after checking that each conversion in it matches the
 * argument it would consume. Walk splits the format into plain text and conversions,
 * ParseConversion rewrites a conversion as a directive for the runtime, Fits compares its kind
 * with the argument, and PrintValue passes the value in the matching C type. The walk runs twice,
 * first without output as a check, then with a TOutput that appends to the result, so nothing is
 * printed until the whole format has passed.
 */
#include "foundation/text/BuildString.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

enum EConversion { CV_Integer, CV_Character, CV_Floating, CV_Text, CV_Pointer };

// One conversion of a format: the runtime directive that prints it (with "*" where
// a width or precision comes from the arguments) and what it reads.
struct TConversion {
  char directive[32];
  EConversion kind;
  bool wide;        // 64-bit integer
  int starCount;    // "*" arguments before the value
  char const* next; // the format after the conversion
};

bool IsFlag(char c) {
  return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

// Parses the conversion after the '%' at p; false for anything the runtime
// would not print safely from one checked argument.
bool ParseConversion(char const* p, TConversion* out) {
  std::size_t n = 0;
  out->directive[n++] = '%';
  out->starCount = 0;
  out->wide = false;
  auto put = [&](char c) {
    // Room is needed for the character and the terminator. n starts at 1 and is refused at 30, so
    // at most 29 characters may follow the '%'; a longer conversion is rejected, not cut.
    if (n + 2 >= sizeof out->directive) {
      return false;
    }
    out->directive[n++] = c;
    out->directive[n] = 0;
    return true;
  };
  while (IsFlag(*p)) {
    if (!put(*p++)) {
      return false;
    }
  }
  // Part 0 reads the width, part 1 the precision after a '.'. For "%-8.*f" the flag is already
  // copied; 8, the dot and '*' follow, and starCount becomes 1.
  for (int part = 0; part < 2; ++part) {
    if (part == 1) {
      if (*p != '.') {
        break;
      }
      if (!put(*p++)) {
        return false;
      }
    }
    if (*p == '*') {
      ++out->starCount;
      if (!put(*p++)) {
        return false;
      }
    } else {
      while (*p >= '0' && *p <= '9') {
        if (!put(*p++)) {
          return false;
        }
      }
    }
  }
  // Size prefixes are normalised to what the runtime knows for the width of
  // the argument that will be passed.
  enum { SZ_Default, SZ_Short, SZ_Long, SZ_64, SZ_Pointer, SZ_Wide } size = SZ_Default;
  // The longer prefixes must be tested first: were a bare 'I' tried before "I64", the '6' would be
  // taken for the type letter and the conversion rejected. The same holds for "ll" before 'l'.
  if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
    size = SZ_64;
    p += 3;
  } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
    size = SZ_Long;
    p += 3;
  } else if (p[0] == 'I') {
    size = SZ_Pointer;
    p += 1;
  } else if (p[0] == 'l' && p[1] == 'l') {
    size = SZ_64;
    p += 2;
  } else if (p[0] == 'l') {
    size = SZ_Long;
    p += 1;
  } else if (p[0] == 'h' && p[1] == 'h') {
    return false;
  } else if (p[0] == 'h') {
    size = SZ_Short;
    p += 1;
  } else if (p[0] == 'w') {
    size = SZ_Wide;
    p += 1;
  } else if (p[0] == 'L') {
    p += 1;
  }
  char const type = *p;
  if (type == 0) {
    return false;
  }
  out->next = p + 1;
  switch (type) {
  case 'd':
  case 'i':
  case 'o':
  case 'u':
  case 'x':
  case 'X':
    out->kind = CV_Integer;
    // "%lld" becomes "%I64d", while "%ld" becomes "%d", since long has 32 bits on Windows; a bare
    // 'I' follows the pointer size of the build.
    out->wide = size == SZ_64 || (size == SZ_Pointer && sizeof(void*) == 8);
    if (size == SZ_Short && !put('h')) {
      return false;
    }
    if (out->wide && !(put('I') && put('6') && put('4'))) {
      return false;
    }
    return put(type);
  case 'c':
  case 'C':
    out->kind = CV_Character;
    return put(type == 'C' || size == SZ_Long || size == SZ_Wide ? 'C' : 'c');
  case 'e':
  case 'E':
  case 'f':
  case 'g':
  case 'G':
  case 'a':
  case 'A':
    out->kind = CV_Floating;
    return put(type);
  case 's':
  case 'S':
    // Every text is passed as 8-bit text.
    out->kind = CV_Text;
    return put('s');
  case 'p':
    out->kind = CV_Pointer;
    return put('p');
  // "%n" ends here, as it would make the runtime write to memory; so do size letters not handled
  // above, such as the 'z' of "%zu".
  default:
    return false;
  }
}

// Decides which arguments a conversion accepts. An integer may fill a floating-point conversion
// because PrintValue converts it, but a floating-point value does not fill an integer one. FA_None
// fits nothing.
bool Fits(EConversion kind, TFormatArgument::EKind arg) {
  switch (kind) {
  case CV_Integer:
  case CV_Character:
    return arg == TFormatArgument::FA_Integer;
  case CV_Floating:
    return arg == TFormatArgument::FA_Integer || arg == TFormatArgument::FA_Floating;
  case CV_Text:
    return arg == TFormatArgument::FA_Text || arg == TFormatArgument::FA_WideText;
  case CV_Pointer:
    return arg == TFormatArgument::FA_Pointer || arg == TFormatArgument::FA_Text ||
           arg == TFormatArgument::FA_WideText;
  }
  return false;
}

// Appends text to the growing result.
class TOutput {
public:
  explicit TOutput(TString<char>& result) : m_result(result) {}
  void Put(char const* text, std::size_t n) {
    m_result.Append(text, static_cast<unsigned long>(n));
  }

  template <class... V> void Print(char const* directive, V... values) {
    // Measures first to choose the buffer: up to 255 characters fit the local one with its
    // terminator, 256 or more go to the heap. An empty or failed result appends nothing.
    int const n = _scprintf(directive, values...);
    if (n <= 0) {
      return;
    }
    char small[256];
    if (static_cast<std::size_t>(n) < sizeof small) {
      _snprintf(small, sizeof small, directive, values...);
      Put(small, static_cast<std::size_t>(n));
      return;
    }
    std::unique_ptr<char[]> big(new char[static_cast<std::size_t>(n) + 1]);
    _snprintf(big.get(), static_cast<std::size_t>(n) + 1, directive, values...);
    big[n] = 0;
    Put(big.get(), static_cast<std::size_t>(n));
  }

private:
  TString<char>& m_result;
};

template <class... V>
void PrintValue(TOutput& out, TConversion const& c, TFormatArgument const& arg, V... stars) {
  switch (c.kind) {
  case CV_Integer:
    if (c.wide) {
      out.Print(c.directive, stars..., arg.GetInteger());
    } else {
      // The value must have the size the directive names. An unsigned 4000000000 is held as a long
      // long, becomes -294967296 here, and "%u" reads the same 32 bits as 4000000000 again.
      out.Print(c.directive, stars..., static_cast<int>(arg.GetInteger()));
    }
    break;
  case CV_Character:
    out.Print(c.directive, stars..., static_cast<int>(arg.GetInteger()));
    break;
  case CV_Floating:
    out.Print(c.directive, stars...,
              arg.GetKind() == TFormatArgument::FA_Floating
                  ? arg.GetFloating()
                  : static_cast<double>(arg.GetInteger()));
    break;
  case CV_Text:
    if (arg.GetKind() == TFormatArgument::FA_WideText) {
      // Wide text is converted to 8-bit first, since ParseConversion turns "%S" and "%ls" into
      // "%s"; narrow keeps the converted text alive during the call.
      TString<char> const narrow(arg.GetWideText() ? TString<char>(arg.GetWideText())
                                                   : TString<char>("(null)"));
      out.Print(c.directive, stars..., narrow.c_str());
    } else {
      out.Print(c.directive, stars..., arg.GetText() ? arg.GetText() : "(null)");
    }
    break;
  case CV_Pointer: {
    void const* p = arg.GetKind() == TFormatArgument::FA_Pointer ? arg.GetPointer()
                    : arg.GetKind() == TFormatArgument::FA_Text
                        ? static_cast<void const*>(arg.GetText())
                        : static_cast<void const*>(arg.GetWideText());
    out.Print(c.directive, stars..., p);
    break;
  }
  }
}

// Walks format; with out set, prints it. False when a conversion does not fit.
bool Walk(char const* format, TFormatArgument const* args, int count, TOutput* out) {
  int used = 0;
  char const* p = format;
  while (*p) {
    char const* percent = std::strchr(p, '%');
    if (!percent) {
      if (out) {
        out->Put(p, std::strlen(p));
      }
      break;
    }
    if (out && percent > p) {
      out->Put(p, static_cast<std::size_t>(percent - p));
    }
    if (percent[1] == '%') {
      if (out) {
        out->Put("%", 1);
      }
      p = percent + 2;
      continue;
    }
    TConversion c;
    if (!ParseConversion(percent + 1, &c)) {
      // A lone '%' at the end of the text also fails here, so "100%" is left unformatted.
      return false;
    }
    // Must precede any read of args. In "%s %*d" the first conversion takes one argument and the
    // second two, so with count 2 the second fails at 1 + 1 + 1 > 2.
    if (used + c.starCount + 1 > count) {
      return false;
    }
    for (int i = 0; i < c.starCount; ++i) {
      if (args[used + i].GetKind() != TFormatArgument::FA_Integer) {
        return false;
      }
    }
    TFormatArgument const& value = args[used + c.starCount];
    if (!Fits(c.kind, value.GetKind())) {
      return false;
    }
    if (out) {
      if (c.starCount == 0) {
        PrintValue(*out, c, value);
      } else if (c.starCount == 1) {
        PrintValue(*out, c, value, static_cast<int>(args[used].GetInteger()));
      } else {
        PrintValue(*out, c, value, static_cast<int>(args[used].GetInteger()),
                   static_cast<int>(args[used + 1].GetInteger()));
      }
    }
    used += c.starCount + 1;
    p = c.next;
  }
  // Arguments left over do not matter; a text may use fewer than it is given.
  return true;
}

} // namespace

bool FormatFitsArguments(char const* format, TFormatArgument const* args, int count) {
  return format != nullptr && Walk(format, args, count, nullptr);
}

TString<char> FormatCheckedText(char const* format, TFormatArgument const* args, int count) {
  if (!format || !*format) {
    return TString<char>();
  }
  if (!FormatFitsArguments(format, args, count)) {
    return TString<char>(format);
  }
  TString<char> result;
  TOutput out(result);
  Walk(format, args, count, &out);
  return result;
}

char* FormatCheckedText(char* buffer, std::size_t size, char const* format,
                        TFormatArgument const* args, int count) {
  if (!buffer || size == 0 || !format || !*format) {
    return buffer;
  }
  // The text is complete before buffer is written, so an argument may point into buffer itself.
  TString<char> const text = FormatCheckedText(format, args, count);
  std::size_t n = text.GetLength();
  if (n > size - 1) {
    n = size - 1;
  }
  std::memcpy(buffer, text.c_str(), n);
  buffer[n] = 0;
  return buffer;
}
