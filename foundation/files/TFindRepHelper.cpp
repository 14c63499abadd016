/*
 * Rewrites text by search rules and filters text files line by line, all in memory. FindReplace
 * and FindReplaceInFile both hand a string to Apply, whose count helps decide whether a file has
 * to be saved. The line services read lines into an array, collect the ones to keep in a second
 * array and write that out with CR LF ends. Input is read completely before output is saved, so
 * both may name the same file.
 */
#include "foundation/files/TFindRepHelper.h"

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

// Rule i and replacement i share an index in two arrays, so both must gain one entry here or Apply
// would pair a search with the wrong replacement.
template <class T>
void TFindRepHelper<T>::Add(T const* find, T const* replacement, std::uint32_t flags) {
  m_rules.Append(TRule{TString<T>(find), flags});
  m_replacements.Append(TString<T>(replacement));
}

// Each rule works on the text left by the rules before it, so order matters: with a to b, then b
// to c, the text "a" becomes "c" and the result is 2.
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

// The header declares these instantiations extern, so they must be made here, where the member
// bodies are visible.
template class TFindRepHelper<char>;
template class TFindRepHelper<unsigned short>;

namespace {

template <class T>
long FindReplaceText(T const* text, long length, TString<T>& result,
                     TFindRepHelper<T> const& rules) {
  // A negative length counts as 0 and gives an empty text.
  result = TString<T>(text, TLength(static_cast<unsigned long>(length < 0 ? 0 : length)));
  return rules.Apply(result);
}

wchar_t const* W16(unsigned short const* text) {
  // wchar_t is 16 bits wide on Windows.
  return reinterpret_cast<wchar_t const*>(text);
}

// Compares the names as text, ignoring case, without asking the file system: names whose text
// differs count as different files even if they lead to the same one.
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
  // Read before the save, which would otherwise change the dates of a file written over itself.
  bool const haveDates = keepDates && TFile::GetDateTime(input, &created, &accessed, &written);
  unsigned int size = 0;
  char* data = static_cast<char*>(TFile::LoadFile(input, &size, nullptr, false));
  long count = 0;
  try {
    TString<T> text;
    // A load that returns null is taken as empty text, and the rules still run on it.
    ToText(data ? data : "", data ? size : 0, text);
    count = rules.Apply(text);
    bool const same = SameFile(input, output);
    // A different output is written even when the count is 0, so it always receives the text.
    if (count > 0 || !same) {
      TString<char> bytes = ToBytes(text);
      TFile::SaveFile(output, bytes.c_str(), bytes.GetLength(), same ? backupExtension : nullptr,
                      false);
      if (haveDates) {
        TFile::SetDateTime(output, &created, &accessed, &written);
      }
    }
  } catch (...) {
    // No object owns the buffer, so an exception from the rules or the save has to free it here.
    NH_Heap::FreeMem(data);
    throw;
  }
  NH_Heap::FreeMem(data);
  return count;
}

// The lines of a text file as the line-file services read them: cut at line
// feeds, line ends removed, blanks and empty lines kept.
template <class T> void ReadFileLines(TFileName const& name, TArray<TString<T>>& lines) {
  // A missing input reads as no lines, as the whole-text services read it.
  if (TFile::Exist(name, TFile::T_File)) {
    TFile::ReadLines(name, lines, false, false);
  }
}

// Every line followed by CR LF; no lines give one CR LF.
template <class T> void WriteFileLines(TFileName const& name, TArray<TString<T>> const& lines) {
  // The lines a and b give a, CR LF, b, CR LF, 6 bytes in all; the last line gets an end whether
  // or not the input had one.
  TString<char> bytes;
  for (TString<T> const& line : lines) {
    bytes += ToBytes(line);
    bytes += "\r\n";
  }
  if (lines.GetNumBusySlots() == 0) {
    bytes = "\r\n";
  }
  TFile::SaveFile(name, bytes.c_str(), bytes.GetLength(), nullptr, false);
}

template <class T>
long RemoveLines(TFileName const& input, TFileName const& output, T const* pattern,
                 bool caseSensitive, bool keepDates) {
  TArray<TString<T>> lines;
  ReadFileLines(input, lines);
  FILETIME created, accessed, written;
  bool const haveDates = keepDates && TFile::GetDateTime(input, &created, &accessed, &written);
  TStringPattern<T> compiled;
  // A null pattern never reaches Set; valid is then false and every line is kept.
  bool const valid = pattern && compiled.Set(pattern, caseSensitive);
  TArray<TString<T>> kept;
  long removed = 0;
  for (TString<T> const& line : lines) {
    long start = 0;
    // Find returns the match length, so a match of zero length does not remove the line.
    if (valid &&
        compiled.Find(&start, line.c_str(), 0, kMatchForward, false, nullptr, nullptr) > 0) {
      ++removed;
    } else {
      kept.Append(line);
    }
  }
  // Leaving here keeps the file as it was; writing it again would turn bare line feeds into CR LF.
  if (removed == 0 && SameFile(input, output)) {
    return 0;
  }
  WriteFileLines(output, kept);
  if (haveDates) {
    TFile::SetDateTime(output, &created, &accessed, &written);
  }
  return removed;
}

} // namespace

long RemoveLinesInFile(TFileName const& input, TFileName const& output, char const* pattern,
                       bool caseSensitive, bool keepDates) {
  return RemoveLines(input, output, pattern, caseSensitive, keepDates);
}

long RemoveLinesInFile(TFileName const& input, TFileName const& output,
                       unsigned short const* pattern, bool caseSensitive, bool keepDates) {
  return RemoveLines(input, output, pattern, caseSensitive, keepDates);
}

void FilterByTags(TFileName const& input, TFileName const& output, unsigned short const* tag,
                  bool trim) {
  typedef TString<unsigned short> WString;
  TArray<WString> lines;
  ReadFileLines(input, lines);
  WString const wanted(tag);
  unsigned short const blanks[] = {' ', '\t', 0};
  unsigned short const bar[] = {'|', 0};
  unsigned short const all[] = {'*', 0};
  // Matches "$(", then one or more characters other than ")", then ")". An empty "$()" is
  // therefore no marker, and its line is kept unchanged.
  unsigned short const marker[] = {'/', '$', '/', '(', '[', '^', ')', ']', '+', '/', ')', 0};
  TStringPattern<unsigned short> markerPattern(marker, true);
  TArray<WString> kept;
  for (WString line : lines) {
    long start = 0;
    long const length =
        markerPattern.Find(&start, line.c_str(), 0, kMatchForward, false, nullptr, nullptr);
    if (length <= 0) {
      kept.Append(line);
      continue;
    }
    bool keep = std::wcscmp(W16(wanted.c_str()), W16(all)) == 0;
    if (!keep) {
      // Drops the two opening characters and the closing one: in "x $(a|b)" the match starts at 2
      // with length 6, so inner takes 3 characters from 4, "a|b".
      WString inner(line.c_str() + start + 2, TLength(static_cast<unsigned long>(length - 3)));
      WString part;
      // Goes one step past the last character so that the last part, which no bar follows, is
      // compared too; the length test comes first and keeps inner[i] from being read there.
      for (unsigned long i = 0; i <= inner.GetLength(); ++i) {
        if (i == inner.GetLength() || inner[i] == bar[0]) {
          part.Trim(blanks);
          if (std::wcscmp(W16(part.c_str()), W16(wanted.c_str())) == 0) {
            keep = true;
          }
          part.Clear();
        } else {
          part += inner[i];
        }
      }
    }
    if (!keep) {
      continue;
    }
    // Find ran once for this line, so a second marker stays in it as plain text.
    line.CutRange(static_cast<unsigned long>(start), TLength(static_cast<unsigned long>(length)));
    if (trim) {
      line.Trim(blanks);
    }
    kept.Append(line);
  }
  WriteFileLines(output, kept);
}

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
