// Messages formatted from localized texts. A format text comes from a string
// file and cannot be trusted: every conversion in it is checked against the
// arguments actually given, and a text whose conversions do not fit them (too
// many, of another kind, or "%n") is used as it stands, unformatted.
#ifndef FOUNDATION_TEXT_BUILDSTRING_H
#define FOUNDATION_TEXT_BUILDSTRING_H

#include "foundation/BascorApi.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/TString.h"

#include <cstddef>

// One argument of a message, with its kind. Integers of every width may fill
// any integer or character conversion (cut to the width the conversion names),
// numbers any floating-point one; texts of either width fill "%s" and "%S".
class BASCOR_API TFormatArgument {
public:
  enum EKind { FA_None, FA_Integer, FA_Floating, FA_Text, FA_WideText, FA_Pointer };

  TFormatArgument() : m_kind(FA_None), m_integer(0) {}
  TFormatArgument(bool v) : m_kind(FA_Integer), m_integer(v ? 1 : 0) {}
  TFormatArgument(char v) : m_kind(FA_Integer), m_integer(v) {}
  TFormatArgument(signed char v) : m_kind(FA_Integer), m_integer(v) {}
  TFormatArgument(unsigned char v) : m_kind(FA_Integer), m_integer(v) {}
  TFormatArgument(short v) : m_kind(FA_Integer), m_integer(v) {}
  TFormatArgument(unsigned short v) : m_kind(FA_Integer), m_integer(v) {}
  TFormatArgument(int v) : m_kind(FA_Integer), m_integer(v) {}
  TFormatArgument(unsigned int v) : m_kind(FA_Integer), m_integer(v) {}
  TFormatArgument(long v) : m_kind(FA_Integer), m_integer(v) {}
  TFormatArgument(unsigned long v) : m_kind(FA_Integer), m_integer(static_cast<long long>(v)) {}
  TFormatArgument(long long v) : m_kind(FA_Integer), m_integer(v) {}
  TFormatArgument(unsigned long long v)
      : m_kind(FA_Integer), m_integer(static_cast<long long>(v)) {}
  TFormatArgument(float v) : m_kind(FA_Floating), m_floating(v) {}
  TFormatArgument(double v) : m_kind(FA_Floating), m_floating(v) {}
  TFormatArgument(char const* v) : m_kind(FA_Text), m_text(v) {}
  TFormatArgument(unsigned short const* v) : m_kind(FA_WideText), m_wideText(v) {}
  // wchar_t is the 16-bit character of Windows.
  TFormatArgument(wchar_t v) : m_kind(FA_Integer), m_integer(static_cast<long long>(v)) {}
  TFormatArgument(wchar_t const* v)
      : m_kind(FA_WideText), m_wideText(reinterpret_cast<unsigned short const*>(v)) {}
  TFormatArgument(TString<char> const& v) : m_kind(FA_Text), m_text(v.c_str()) {}
  TFormatArgument(TString<unsigned short> const& v) : m_kind(FA_WideText), m_wideText(v.c_str()) {}
  TFormatArgument(void const* v) : m_kind(FA_Pointer), m_pointer(v) {}

  EKind GetKind() const { return m_kind; }
  long long GetInteger() const { return m_integer; }
  double GetFloating() const { return m_floating; }
  char const* GetText() const { return m_text; }
  unsigned short const* GetWideText() const { return m_wideText; }
  void const* GetPointer() const { return m_pointer; }

private:
  EKind m_kind;
  union {
    long long m_integer;
    double m_floating;
    char const* m_text;
    unsigned short const* m_wideText;
    void const* m_pointer;
  };
};

// Whether format's conversions can all be filled from args, as printf would
// read them (a "*" width or precision takes an integer argument of its own).
BASCOR_API bool FormatFitsArguments(char const* format, TFormatArgument const* args, int count);
// The formatted text by the system runtime's printf rules, of any length; the
// format itself when it does not fit the arguments.
BASCOR_API TString<char> FormatCheckedText(char const* format, TFormatArgument const* args,
                                           int count);
// The same into buffer, cut to size - 1 characters; buffer is left untouched
// when format is empty. Returns buffer.
BASCOR_API char* FormatCheckedText(char* buffer, std::size_t size, char const* format,
                                   TFormatArgument const* args, int count);

// The message of a localized text (id, or a text pointer or id resolved in
// place), formatted with the arguments that follow. An empty text gives an
// empty string, and leaves a caller's buffer untouched.
template <class... A> TString<char> BuildString(char const** text, A const&... args) {
  TFormatArgument const list[] = {TFormatArgument(args)..., TFormatArgument()};
  return FormatCheckedText(GetStaticString(*text), list, static_cast<int>(sizeof...(A)));
}
template <class... A> TString<char> BuildString(int id, A const&... args) {
  TFormatArgument const list[] = {TFormatArgument(args)..., TFormatArgument()};
  return FormatCheckedText(GetStaticString(id), list, static_cast<int>(sizeof...(A)));
}
template <class... A>
char* BuildString(char* buffer, std::size_t size, char const** text, A const&... args) {
  TFormatArgument const list[] = {TFormatArgument(args)..., TFormatArgument()};
  return FormatCheckedText(buffer, size, GetStaticString(*text), list,
                           static_cast<int>(sizeof...(A)));
}
template <class... A> char* BuildString(char* buffer, std::size_t size, int id, A const&... args) {
  TFormatArgument const list[] = {TFormatArgument(args)..., TFormatArgument()};
  return FormatCheckedText(buffer, size, GetStaticString(id), list, static_cast<int>(sizeof...(A)));
}

#endif
