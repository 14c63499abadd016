/*
 * Applies an ordered list of find-and-replace rules to a text in memory or to a whole file, for
 * 8-bit and 16-bit characters. Add fills two parallel arrays, and Apply walks them by index,
 * handing each rule to the pattern search or to the plain replace of the string. The free
 * functions wrap Apply: the text form works on a copy of the source, while the file form loads,
 * converts, applies the rules, converts back and saves. The counts returned are replacements made.
 */
#include "foundation/text/TFindRepHelper.h"

#include "foundation/files/TFile.h"
#include "foundation/files/TFileName.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/text/TStringPattern.h"

#include <windows.h>

#include <cwchar>

template <class T>
TFindRepHelper<T>::TFindRepHelper() : m_confirm(nullptr), m_user(nullptr), m_flags(0) {}

template <class T>
TFindRepHelper<T>::TFindRepHelper(TFindRepHelper const& other)
    : m_rules(other.m_rules), m_replacements(other.m_replacements), m_confirm(other.m_confirm),
      m_user(other.m_user), m_flags(other.m_flags) {}

template <class T> TFindRepHelper<T>& TFindRepHelper<T>::operator=(TFindRepHelper const& other) {
  if (this != &other) {
    m_rules = other.m_rules;
    m_replacements = other.m_replacements;
    m_confirm = other.m_confirm;
    m_user = other.m_user;
    m_flags = other.m_flags;
  }
  return *this;
}

template <class T> TFindRepHelper<T>::~TFindRepHelper() {}

template <class T>
void TFindRepHelper<T>::Add(T const* find, T const* replacement, std::uint32_t flags) {
  // Rule i belongs to replacement i, so the two arrays must grow together and keep the same order.
  m_rules.Append(TRule{TString<T>(find), flags});
  m_replacements.Append(TString<T>(replacement));
}

// Each rule works on the text left by the rules before it. With a to b followed by b to c, the
// text "a" becomes "c" and the total is 2.
template <class T> long TFindRepHelper<T>::Apply(TString<T>& text) const {
  long total = 0;
  for (int i = 0; i < m_rules.GetNumBusySlots(); ++i) {
    TRule const& rule = m_rules[i];
    bool const caseSensitive = (rule.flags & FR_CaseSensitive) != 0;
    bool const wholeWord = (rule.flags & FR_WholeWord) != 0;
    long count;
    if (rule.flags & FR_Pattern) {
      count = ReplaceAllPatterns(text, rule.find.c_str(), m_replacements[i].c_str(), caseSensitive,
                                 wholeWord, m_confirm, m_user);
    } else {
      count = text.Replace(rule.find.c_str(), m_replacements[i].c_str(), caseSensitive, wholeWord,
                           m_confirm, m_user);
    }
    // A search that gave up replaced nothing.
    if (count > 0) {
      total += count;
    }
  }
  return total;
}

// The member bodies are visible only here, so other sources can link against just these two
// character widths.
template class TFindRepHelper<char>;
template class TFindRepHelper<unsigned short>;

namespace {

template <class T>
long FindReplaceText(T const* text, long length, TString<T>& result,
                     TFindRepHelper<T> const& rules) {
  // The source is copied into a new string before result gives up its old buffer, so text may
  // point into result. A negative length counts as 0.
  result = TString<T>(text, TLength(static_cast<unsigned long>(length < 0 ? 0 : length)));
  return rules.Apply(result);
}

// Compares the names as text without regard to case; the file system is not asked whether they
// lead to one file.
bool SameFile(TFileName const& a, TFileName const& b) {
  return _wcsicmp(reinterpret_cast<wchar_t const*>(a.GetName().c_str()),
                  reinterpret_cast<wchar_t const*>(b.GetName().c_str())) == 0;
}

// The loaded bytes as text of either width.
void ToText(char const* bytes, unsigned int size, TString<char>& text) {
  text = TString<char>(bytes, TLength(size));
}
void ToText(char const* bytes, unsigned int size, TString<unsigned short>& text) {
  text = TString<unsigned short>(bytes, TLength(size));
}
TString<char> ToBytes(TString<char> const& text) {
  return text;
}
TString<char> ToBytes(TString<unsigned short> const& text) {
  return text.to_astr();
}

template <class T>
long FindReplaceFile(TFileName const& input, TFileName const& output,
                     unsigned short const* backupExtension, TFindRepHelper<T> const& rules,
                     bool keepDates) {
  FILETIME created, accessed, written;
  // The dates are read before anything is saved, since saving changes them. They are put back only
  // if they were asked for and could be read.
  bool const haveDates = keepDates && TFile::GetDateTime(input, &created, &accessed, &written);
  unsigned int size = 0;
  char* data = static_cast<char*>(TFile::LoadFile(input, &size, nullptr, false));
  long count = 0;
  // The loaded block is a raw pointer that no object owns, so it has to be freed on the exception
  // path as well as on the normal one.
  try {
    TString<T> text;
    // When no data comes back from the load, the rules run on an empty text.
    ToText(data ? data : "", data ? size : 0, text);
    count = rules.Apply(text);
    bool const same = SameFile(input, output);
    // A file edited in place is left untouched when nothing was replaced. A different output is
    // written even with a count of 0, so that it receives the text anyway.
    if (count > 0 || !same) {
      TString<char> bytes = ToBytes(text);
      // The backup extension is passed on only when the input itself is overwritten.
      TFile::SaveFile(output, bytes.c_str(), bytes.GetLength(), same ? backupExtension : nullptr,
                      false);
      if (haveDates) {
        TFile::SetDateTime(output, &created, &accessed, &written);
      }
    }
  } catch (...) {
    NH_Heap::FreeMem(data);
    throw;
  }
  NH_Heap::FreeMem(data);
  return count;
}

} // namespace

long FindReplace(char const* text, long length, TString<char>& result,
                 TFindRepHelper<char> const& rules) {
  return FindReplaceText(text, length, result, rules);
}

long FindReplace(unsigned short const* text, long length, TString<unsigned short>& result,
                 TFindRepHelper<unsigned short> const& rules) {
  return FindReplaceText(text, length, result, rules);
}

long FindReplaceInFile(TFileName const& input, TFileName const& output,
                       unsigned short const* backupExtension, TFindRepHelper<char> const& rules,
                       bool keepDates) {
  return FindReplaceFile(input, output, backupExtension, rules, keepDates);
}

long FindReplaceInFile(TFileName const& input, TFileName const& output,
                       unsigned short const* backupExtension,
                       TFindRepHelper<unsigned short> const& rules, bool keepDates) {
  return FindReplaceFile(input, output, backupExtension, rules, keepDates);
}
