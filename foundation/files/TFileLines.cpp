/*
 * Reads text files into lists or arrays of lines, writes such lines back, and computes a CRC-32
 * over a file's bytes. The reading overloads choose a sink for their container; 8-bit text is cut
 * straight from a mapping of the file, 16-bit text from a string that the text loader fills. The
 * writing overloads share one template, which measures the output, maps the file at its final size
 * and then copies the lines in. It walks the lines once to measure and once to copy, so both
 * passes must see the same text.
 */
#include "foundation/core/Checksums.h"
#include "foundation/files/FileSupport.h"
#include "foundation/files/TFile.h"
#include "foundation/files/TMemoryMappedFile.h"
#include "foundation/text/MessageIds.h"
#include "foundation/text/StringUtilities.h"

#include <windows.h>

#include <cstring>

namespace {

// Both sets hold CR and LF because CutLines hands over a piece with its line feed still on; Blanks
// adds space and tab.
template <class T> struct TrimSets;
template <> struct TrimSets<char> {
  static char const* Blanks() { return " \t\r\n"; }
  static char const* Ends() { return "\r\n"; }
};
template <> struct TrimSets<unsigned short> {
  static unsigned short const* Blanks() {
    static unsigned short const set[] = {' ', '\t', '\r', '\n', 0};
    return set;
  }
  static unsigned short const* Ends() {
    static unsigned short const set[] = {'\r', '\n', 0};
    return set;
  }
};

// Cuts text at every line feed; the piece after a final line feed is no line.
template <class T, class Sink>
void CutLines(T const* text, long size, bool trimBlanks, bool skipEmpty, Sink sink) {
  T const* const trim = trimBlanks ? TrimSets<T>::Blanks() : TrimSets<T>::Ends();
  long start = 0;
  while (start < size) {
    long end = start;
    while (end < size && text[end] != '\n')
      ++end;
    // The line feed belongs to the piece, so the next start lies past it. "a\r\n\r\nb" is cut at 0
    // to 3, 3 to 5 and 5 to 6, giving "a", an empty line and "b"; skipEmpty drops the middle one.
    long const pieceEnd = end < size ? end + 1 : end;
    int length = 0;
    T const* piece = FindTrimmedSubString(text + start, static_cast<int>(pieceEnd - start), &length,
                                          trim, 1 | 4);
    if (length > 0)
      sink(TString<T>(piece, TLength(static_cast<unsigned long>(length))));
    else if (!skipEmpty)
      sink(TString<T>());
    start = pieceEnd;
  }
}

template <class T> struct ListSink {
  // A pointer, as the sink is passed by value: its copies still fill the caller's list.
  TFlexList<LString<T>>* lines;
  void operator()(TString<T> const& line) const { lines->Append(new LString<T>(line)); }
};
template <class T> struct ArraySink {
  TArray<TString<T>>* lines;
  void operator()(TString<T> const& line) const { lines->Add(line); }
};

// The file's bytes; an empty file is not mapped at all.
template <class Sink>
void ReadAnsiLines(TFileName const& name, bool trimBlanks, bool skipEmpty, Sink sink) {
  TFile file(name, TFile::OF_Read | TFile::OF_ShareReadWrite);
  // Windows refuses to map a file of zero bytes, so this check must come before the mapping.
  if (file.GetSize() == 0)
    return;
  TMemoryMappedFile mapped(file, true, 0);
  CutLines(mapped.GetStart(), static_cast<long>(mapped.GetSize()), trimBlanks, skipEmpty, sink);
}

template <class Sink>
void ReadWideLines(TFileName const& name, bool trimBlanks, bool skipEmpty, Sink sink) {
  // The text loader reads a missing file as empty text; a missing line file
  // is an error, as it is for the 8-bit forms.
  WIN32_FIND_DATAA entry;
  if (!TFile::GetInfo(name, &entry))
    FileSupport::RaiseNamed(kMsgFileOpenFailed, name, GetLastError());
  TString<unsigned short> text;
  TFile::LoadTextFile(name, text);
  CutLines(text.c_str(), static_cast<long>(text.GetLength()), trimBlanks, skipEmpty, sink);
}

TString<char> const& Narrow(TString<char> const& line) {
  return line;
}
// ForEach passes 16-bit lines through here for measuring and for writing alike, so the lengths
// counted are those of the 8-bit text written.
TString<char> Narrow(TString<unsigned short> const& line) {
  return TString<char>(line.c_str());
}

bool SameLines(TArray<TString<char>> const& a, TArray<TString<char>> const& b) {
  if (a.GetNumBusySlots() != b.GetNumBusySlots())
    return false;
  for (int i = 0; i < a.GetNumBusySlots(); ++i)
    if (_mbscmp(reinterpret_cast<unsigned char const*>(a[i].c_str()),
                reinterpret_cast<unsigned char const*>(b[i].c_str())) != 0)
      return false;
  return true;
}
bool SameLines(TArray<TString<unsigned short>> const& a, TArray<TString<unsigned short>> const& b) {
  if (a.GetNumBusySlots() != b.GetNumBusySlots())
    return false;
  for (int i = 0; i < a.GetNumBusySlots(); ++i)
    if (std::wcscmp(reinterpret_cast<wchar_t const*>(a[i].c_str()),
                    reinterpret_cast<wchar_t const*>(b[i].c_str())) != 0)
      return false;
  return true;
}
template <class T> bool SameLines(TFlexList<LString<T>> const& a, TFlexList<LString<T>> const& b) {
  // The mode comes from b, which is the caller's list in WriteLinesOf; the list just read from the
  // file has only its default mode.
  return TDoubleList::AreEqual(a, b, b.GetCompareMode());
}

template <class T> int CountOf(TArray<TString<T>> const& lines) {
  return lines.GetNumBusySlots();
}
template <class T> int CountOf(TFlexList<LString<T>> const& lines) {
  return lines.GetCount();
}

template <class T, class F> void ForEach(TArray<TString<T>> const& lines, F f) {
  for (int i = 0; i < lines.GetNumBusySlots(); ++i)
    f(Narrow(lines[i]));
}
template <class T, class F> void ForEach(TFlexList<LString<T>> const& lines, F f) {
  for (LString<T>* e = lines.GetFirst(); e != nullptr; e = lines.GetNext(e))
    f(Narrow(e->GetString()));
}

template <class Lines>
void WriteLinesOf(TFileName const& name, Lines const& lines, bool append, bool onlyIfChanged) {
  bool const exists = TFile::Exist(name, TFile::T_File);
  // An append skips the comparison. The old file is read with blanks and empty lines kept, so
  // these count as changes; line ends are cut off, so a file with bare line feeds can still match.
  if (onlyIfChanged && !append && exists) {
    Lines old;
    TFile::ReadLines(name, old, false, false);
    if (CountOf(old) == CountOf(lines) && SameLines(old, lines))
      return;
  }
  unsigned long long const oldSize =
      append && exists ? static_cast<unsigned long>(TFile::GetSize(name, true)) : 0;
  unsigned long long newSize = 0;
  // Two bytes a line go to CR LF: the lines "ab" and "" need 4 + 2 = 6. Only a container without
  // lines gives 0, and it is written as a single line end of 2 bytes.
  ForEach(lines, [&](TString<char> const& line) { newSize += line.GetLength() + 2; });
  if (newSize == 0)
    newSize = 2;
  // The mapping's size is 32-bit: a text that would not fit is refused before
  // the file is touched.
  if (oldSize + newSize > 0x7FFFFFFFull)
    FileSupport::RaiseNamed(kMsgFileReadFailed, name, ERROR_FILE_TOO_LARGE);
  // oldSize is 0 for a rewrite, a missing file and an empty one, and these open with OF_Create; an
  // append to existing content opens without it.
  int const flags = TFile::OF_ReadWrite | (oldSize == 0 ? TFile::OF_Create : 0);
  TMemoryMappedFile mapped(name, flags, true, static_cast<unsigned long>(oldSize + newSize));
  char* out = mapped.GetStart() + oldSize;
  if (CountOf(lines) == 0) {
    out[0] = '\r';
    out[1] = '\n';
    return;
  }
  // Fills exactly the newSize bytes counted above, with no terminating zero. A line longer than
  // when it was measured would run past the mapping.
  ForEach(lines, [&](TString<char> const& line) {
    std::memcpy(out, line.c_str(), line.GetLength());
    out += line.GetLength();
    *out++ = '\r';
    *out++ = '\n';
  });
}

} // namespace

void TFile::ReadLines(TFileName const& name, TFlexList<LString<char>>& lines, bool trimBlanks,
                      bool skipEmpty) {
  // Cleared before reading, because an empty file returns early and would otherwise leave the
  // earlier lines in place.
  lines.Clear();
  ReadAnsiLines(name, trimBlanks, skipEmpty, ListSink<char>{&lines});
}

void TFile::ReadLines(TFileName const& name, TArray<TString<char>>& lines, bool trimBlanks,
                      bool skipEmpty) {
  lines.Clear();
  ReadAnsiLines(name, trimBlanks, skipEmpty, ArraySink<char>{&lines});
}

void TFile::ReadLines(TFileName const& name, TFlexList<LString<unsigned short>>& lines,
                      bool trimBlanks, bool skipEmpty) {
  // Cleared ahead of the check for a missing file, so the earlier lines are gone even when that
  // raises the error.
  lines.Clear();
  ReadWideLines(name, trimBlanks, skipEmpty, ListSink<unsigned short>{&lines});
}

void TFile::ReadLines(TFileName const& name, TArray<TString<unsigned short>>& lines,
                      bool trimBlanks, bool skipEmpty) {
  lines.Clear();
  ReadWideLines(name, trimBlanks, skipEmpty, ArraySink<unsigned short>{&lines});
}

void TFile::WriteLines(TFileName const& name, TFlexList<LString<char>> const& lines, bool append,
                       bool onlyIfChanged) {
  WriteLinesOf(name, lines, append, onlyIfChanged);
}

void TFile::WriteLines(TFileName const& name, TArray<TString<char>> const& lines, bool append,
                       bool onlyIfChanged) {
  WriteLinesOf(name, lines, append, onlyIfChanged);
}

void TFile::WriteLines(TFileName const& name, TFlexList<LString<unsigned short>> const& lines,
                       bool append, bool onlyIfChanged) {
  WriteLinesOf(name, lines, append, onlyIfChanged);
}

void TFile::WriteLines(TFileName const& name, TArray<TString<unsigned short>> const& lines,
                       bool append, bool onlyIfChanged) {
  WriteLinesOf(name, lines, append, onlyIfChanged);
}

unsigned long TFile::Computer32bitChecksum(TFileName const& name) {
  TFile file(name, OF_Read | OF_ShareReadWrite);
  // An empty file cannot be mapped, so its checksum is taken over zero bytes directly.
  if (file.GetSize() == 0)
    return ComputeCrc32("", 0);
  TMemoryMappedFile mapped(file, true, 0);
  return ComputeCrc32(mapped.GetStart(), mapped.GetSize());
}
