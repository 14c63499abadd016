/*
 * Rewrites file names: makes them absolute or relative, compares their folders, shortens them for
 * display and encodes their volume as "{x}" groups. Most methods take a name apart into a root and
 * elements with Explode, or into plain pieces with SplitElements, work on that list and join it
 * again with AppendElement. ImposeFullFileName ends in Actualize for names that are not empty, and
 * Transform selects one of the rewrites by mode. Short and long forms come from the Windows file
 * system, so those two conversions depend on what is on disk.
 */
#include "foundation/files/FileNameText.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/TStringPattern.h"

#include <windows.h>

using namespace FileNameText;

namespace {

unsigned short const kSeparators[] = {'\\', '/', 0};
unsigned short const kBlanks[] = {' ', '\t', 0};

// The non-empty pieces of text between separators (and colons, when asked),
// each trimmed of blanks and TABs.
void SplitElements(unsigned short const* text, bool atColons, TArray<WString>& out) {
  out.Clear();
  unsigned short const* start = text;
  // The terminator is handled as one more separator, so the last piece is stored by the same code
  // before the loop returns. With atColons, "C:\a\\b" gives "C", "a" and "b"; the empty piece
  // between the two backslashes is dropped.
  for (unsigned short const* p = text;; ++p) {
    bool const end = *p == 0;
    if (end || IsSeparator(*p) || (atColons && *p == ':')) {
      WString piece(start, TLength(static_cast<unsigned long>(p - start)));
      piece.Trim(kBlanks);
      if (!piece.IsEmpty()) {
        out.Add(piece);
      }
      if (end) {
        return;
      }
      start = p + 1;
    }
  }
}

bool IsDotElement(WString const& element, char16_t const* dots) {
  return SameText(element.c_str(), W(dots));
}

// Appends element to text with one separator between them.
void AppendElement(WString& text, WString const& element) {
  // An empty text gets no separator, so a relative name does not turn into one that starts at the
  // root.
  if (!text.IsEmpty()) {
    EnsureSeparatorAtEnd(text);
  }
  text.Append(element);
}

// The length of the brace group "{x}" at text (x: one or more characters none of
// which is a brace or a separator), or 0.
std::size_t BraceGroupLength(unsigned short const* text) {
  if (text[0] != '{') {
    return 0;
  }
  std::size_t n = 1;
  while (text[n] && text[n] != '{' && text[n] != '}' && !IsSeparator(text[n])) {
    ++n;
  }
  // "{ab}" stops at n = 3 and returns 4, the length with both braces. "{}" stops at n = 1 and
  // returns 0, as does a group cut short by a separator, another opening brace or the end of the
  // text.
  return n > 1 && text[n] == '}' ? n + 1 : 0;
}

// The brace group at text + start, found by pattern when one is given.
std::size_t GroupAt(unsigned short const* text, long start,
                    TStringPattern<unsigned short> const* pattern) {
  if (!pattern) {
    return BraceGroupLength(text + start);
  }
  long matchStart = start;
  long const length =
      pattern->Find(&matchStart, text, start, kMatchAtPosition, false, nullptr, nullptr);
  // Whatever the pattern, only a real group "{x}" is taken apart.
  if (length < 3 || matchStart != start || text[start] != '{' || text[start + length - 1] != '}') {
    return 0;
  }
  return static_cast<std::size_t>(length);
}

// Decodes the volume name at the start of text: the drive and the characters
// it took, or 0 when text opens with none.
std::size_t DecodeVolumeStart(unsigned short const* text, WString& drive,
                              TStringPattern<unsigned short> const* pattern) {
  // Two groups in a row mean a server and a share, one group a drive: "{srv}{pub}" becomes
  // "\\srv\pub" and returns 10, while "{c}" becomes "c:" and returns 3. The "- 2" leaves the
  // braces out.
  std::size_t const first = GroupAt(text, 0, pattern);
  if (!first) {
    return 0;
  }
  WString const firstPart(text + 1, TLength(static_cast<unsigned long>(first - 2)));
  std::size_t const second = GroupAt(text, static_cast<long>(first), pattern);
  if (second) {
    drive = W(u"\\\\");
    drive.Append(firstPart);
    drive.Append(static_cast<unsigned short>('\\'));
    drive.Append(WString(text + first + 1, TLength(static_cast<unsigned long>(second - 2))));
    return first + second;
  }
  drive = firstPart;
  drive.Append(static_cast<unsigned short>(':'));
  return first;
}

WString FolderOf(EDefPath def, unsigned short const* given) {
  // A DP_GivenPath without a folder falls back to the current path, and a value not listed here
  // means the application path.
  switch (def) {
  case DP_GivenPath:
    if (given) {
      return WString(given);
    }
    return TFileName::GetCurrentPath().GetName();
  case DP_CurrentPath:
    return TFileName::GetCurrentPath().GetName();
  case DP_WindowsPath:
    return TFileName::GetWindowsPath().GetName();
  default:
    return TFileName::GetApplicationPath().GetName();
  }
}

// The text as a folder test compares it: slashes made backslashes, trailing
// separators removed.
WString FolderText(TFileName const& name) {
  WString text(name.GetName());
  text.ReplaceChar('/', '\\');
  TrimSeparatorsRight(text);
  return text;
}

} // namespace

TFileName& TFileName::ImposeFullFileName(EDefPath def, unsigned short const* given) {
  // An empty name becomes the folder itself. A given folder is taken first here, whatever def
  // says, and the result is returned without Actualize.
  if (m_name.IsEmpty()) {
    if (given) {
      m_name = given;
    } else if (def == DP_ApplicationPath) {
      m_name = GetApplicationPath().m_name;
    } else if (def == DP_WindowsPath) {
      m_name = GetWindowsPath().m_name;
    } else {
      m_name = GetCurrentPath().m_name;
    }
    return *this;
  }
  m_name.RemoveQuotes();
  // Quotes have to go first, since a leading quote would hide the drive or separator that the next
  // tests look for. A name with a drive needs no folder and is only tidied.
  if (ContainsDrive()) {
    return Actualize();
  }
  if (IsSeparator(m_name.GetFirstChar())) {
    // A folder given without a drive (DP_GivenPath with no folder) adds none.
    WString const drive = TFileName(FolderOf(def, given)).GetDrive(nullptr, false);
    if (!drive.IsEmpty()) {
      SetDrive(drive);
    }
    return Actualize();
  }
  // The name gets its leading separator and the folder loses its trailing ones, so exactly one
  // stands at the join, whether the folder was given as "C:\work" or "C:\work\".
  m_name.EnsureFirstCharIs(kSeparators);
  if (def == DP_GivenPath || def == DP_CurrentPath || def == DP_WindowsPath) {
    WString folder = FolderOf(def, given);
    TrimSeparatorsRight(folder);
    m_name.Prepend(folder);
  } else {
    m_name = CreateApplicationRelative(m_name).m_name;
  }
  return Actualize();
}

TFileName& TFileName::Actualize() {
  WString root;
  TFlexList<LString<unsigned short>> elements;
  Explode(&root, &elements, true);
  LString<unsigned short>* first = elements.GetFirst();
  // Must be tested before the loop, which drops every "." element; afterwards nothing would show
  // that the name was meant relative to the current folder.
  if (root.IsEmpty() && first && IsDotElement(first->GetString(), u".")) {
    root = GetCurrentPath().m_name;
  }
  TArray<WString> kept;
  for (LString<unsigned short>* element : elements) {
    WString const& text = element->GetString();
    if (IsDotElement(text, u".")) {
      continue;
    }
    // A ".." removes the element kept last and is itself dropped, so the elements a, b, .., c
    // leave a and c. With nothing kept it has no effect, and the root is never cut into.
    if (IsDotElement(text, u"..")) {
      if (kept.GetCount() > 0) {
        kept.Cut(kept.GetCount() - 1);
      }
      continue;
    }
    kept.Add(text);
  }
  WString result(root);
  for (WString const& element : kept) {
    AppendElement(result, element);
  }
  m_name = result;
  return *this;
}

// The result carries the target's value: it names the same file.
TFileName TFileName::GetRelativeFileName(TFileName const& base, TFileName const& target) {
  TFileName result(target);
  // With no base to measure from, the target just loses its drive.
  if (base.IsEmpty()) {
    result.RemoveDrive(false);
    return result;
  }
  // The same folder whatever values the two names carry.
  if (EqualNoCase(base.m_name.c_str(), target.m_name.c_str())) {
    result.m_name = W(u".");
    return result;
  }
  // No relative path leads from one drive or share to another, so the result is an empty name,
  // which callers must expect.
  if (!EqualNoCase(base.GetDrive(nullptr, false).c_str(),
                   target.GetDrive(nullptr, false).c_str())) {
    result.m_name.Clear();
    return result;
  }
  TArray<WString> from;
  TArray<WString> to;
  SplitElements(base.m_name.c_str(), true, from);
  SplitElements(target.m_name.c_str(), true, to);
  // The first piece is the drive letter or the server; a name without a drive
  // has none to drop.
  if (base.ContainsDrive()) {
    from.Cut(0);
  }
  if (target.ContainsDrive()) {
    to.Cut(0);
  }
  int common = 0;
  // The target's last piece is held back from the match so that the result always names something.
  while (common < from.GetCount() && to.GetCount() - common > 1 &&
         EqualNoCase(from[common].c_str(), to[common].c_str())) {
    ++common;
  }
  WString text;
  // Each base folder outside the common part costs one "..". From "C:\a\b" to "C:\a\c\d.txt" one
  // piece is common, which gives "..\c\d.txt".
  for (int i = common; i < from.GetCount(); ++i) {
    AppendElement(text, WString(W(u"..")));
  }
  for (int i = common; i < to.GetCount(); ++i) {
    AppendElement(text, to[i]);
  }
  result.m_name = text;
  return result;
}

void TFileName::MakeRelativeTo(TFileName const& base) {
  // The result is built completely as a separate name before it replaces this one, which serves as
  // the target while it is computed.
  Assign(GetRelativeFileName(base, *this));
}

// A name that carries a drive is already absolute and is returned as it is.
TFileName TFileName::GetAbsoluteFileName(TFileName const& base, TFileName const& name) {
  if (name.ContainsDrive()) {
    return name;
  }
  WString root;
  TFlexList<LString<unsigned short>> elements;
  base.Explode(&root, &elements, true);
  TArray<WString> pieces;
  SplitElements(name.m_name.c_str(), true, pieces);
  WString tail;
  for (WString const& piece : pieces) {
    // A leading ".." takes the last folder off the base: "..\x.txt" on "C:\a\b" leaves the folder
    // "C:\a" and the tail "\x.txt". Once the base has no elements left, a further ".." is ignored.
    if (IsDotElement(piece, u"..")) {
      if (!elements.IsEmpty()) {
        elements.DeleteLast();
      }
    } else {
      tail.Append(static_cast<unsigned short>('\\'));
      tail.Append(piece);
    }
  }
  WString folder(root);
  for (LString<unsigned short>* element : elements) {
    AppendElement(folder, element->GetString());
  }
  TFileName result(folder.c_str(), tail.c_str());
  // The result names the same file as name, so it takes that value and not the one of base.
  result.m_value = name.m_value;
  return result;
}

// Compared by whole elements, "C:\abc" being no sub-folder of "C:\ab", and by
// name alone: the values the names carry say nothing about folders.
bool TFileName::IsEqualOrSubFolderTo(TFileName const& other) const {
  WString self = FolderText(*this);
  WString const folder = FolderText(other);
  unsigned long const length = folder.GetLength();
  if (self.GetLength() > length) {
    // With "C:\ab" as the folder, length is 5: "C:\ab\x" has a backslash at index 5 and is cut to
    // "C:\ab", while "C:\abc" has a "c" there and fails. An empty folder has length 0, skips the
    // test and so contains every name.
    if (length > 0 && self[length] != '\\') {
      return false;
    }
    self.KeepLeft(length);
  }
  return EqualNoCase(self.c_str(), folder.c_str());
}

bool TFileName::ExistCommonPathWith(TFileName const& other) const {
  WString a = FolderText(*this);
  WString b = FolderText(other);
  a.MakeUpper();
  b.MakeUpper();
  return a.Contains(b.c_str()) || b.Contains(a.c_str());
}

TFileName TFileName::FindCommonPathWith(TFileName const& other) const {
  WString rootA;
  WString rootB;
  TFlexList<LString<unsigned short>> a;
  TFlexList<LString<unsigned short>> b;
  Explode(&rootA, &a, true);
  other.Explode(&rootB, &b, true);
  // Names with different roots share nothing and give an empty name. With equal roots the result
  // holds at least that root, followed by the leading elements that match without regard to case.
  if (!EqualNoCase(rootA.c_str(), rootB.c_str())) {
    return TFileName();
  }
  WString result(rootA);
  LString<unsigned short>* x = a.GetFirst();
  LString<unsigned short>* y = b.GetFirst();
  while (x && y && EqualNoCase(x->GetString().c_str(), y->GetString().c_str())) {
    AppendElement(result, x->GetString());
    x = a.GetNext(x);
    y = b.GetNext(y);
  }
  return TFileName(result);
}

void TFileName::ConvertToShortFormat() {
  TString<char> const name = m_name.to_astr();
  char buffer[MAX_PATH + 1];
  DWORD const n = GetShortPathNameA(name.c_str(), buffer, MAX_PATH);
  // GetShortPathNameA returns 0 on failure, for example when the file does not exist, and the
  // needed size when the buffer is too small. In both cases the name is emptied, so a caller who
  // needs the old one must keep a copy.
  if (n == 0 || n >= MAX_PATH) {
    m_name.Clear();
    return;
  }
  buffer[n] = 0;
  m_name = WString(buffer);
}

// Elements not found on disk, and elements with wildcards (which the search
// would take as a pattern), are kept as they are.
void TFileName::ConvertToLongFormat() {
  WString result;
  TFlexList<LString<unsigned short>> elements;
  Explode(&result, &elements, true);
  // Cleared at the first element that is not looked up successfully, because nothing below it can
  // be found either; the remaining elements are then copied without touching the disk.
  bool searching = true;
  for (LString<unsigned short>* element : elements) {
    WString const& text = element->GetString();
    WString found;
    if (searching && !text.ContainsAnyOf(W(u"*?"))) {
      // The lookup uses the long names found so far plus the next element. The search returns only
      // the name of that last element, which is why the path is built up one step at a time.
      WString lookup(result);
      AppendElement(lookup, text);
      WIN32_FIND_DATAA data;
      HANDLE const handle = FindFirstFileA(lookup.to_astr().c_str(), &data);
      if (handle != INVALID_HANDLE_VALUE) {
        FindClose(handle);
        found = WString(data.cFileName);
      }
    }
    if (found.IsEmpty()) {
      searching = false;
      found = text;
    }
    AppendElement(result, found);
  }
  m_name = result;
}

bool TFileName::IsLongFileName() const {
  TFlexList<LString<unsigned short>> elements;
  Explode(nullptr, &elements, true);
  if (elements.IsEmpty()) {
    return false;
  }
  if (m_name.GetNumberOf('.') >= 2) {
    return true;
  }
  for (LString<unsigned short>* element : elements) {
    WString const& text = element->GetString();
    if (text.Contains(static_cast<unsigned short>(' '))) {
      return true;
    }
    // The last dot separates title and extension, and an element fits the short form with at most
    // 8 and 3 characters. "readme.text" has 6 and 4, so it counts as long; without a dot the whole
    // element is the title.
    long const dot = text.FindLast(static_cast<unsigned short>('.'));
    unsigned long const titleLength = dot < 0 ? text.GetLength() : static_cast<unsigned long>(dot);
    unsigned long const extensionLength =
        dot < 0 ? 0 : text.GetLength() - static_cast<unsigned long>(dot) - 1;
    if (titleLength > 8 || extensionLength > 3) {
      return true;
    }
  }
  return false;
}

TString<unsigned short> TFileName::GetSummary(unsigned long maxLength) const {
  if (m_name.GetLength() <= maxLength) {
    return m_name;
  }
  TFileName const folder = GetPath();
  TFileName const grandFolder = folder.GetPath();
  WString const title = GetTitle(true);
  WString result;
  // The name is shortened in steps, each tried only if the one before is still too long. The first
  // drops the folder next to the title, which requires that folder to have a parent of its own.
  if (!SameText(folder.m_name.c_str(), grandFolder.m_name.c_str())) {
    result = grandFolder.m_name + W(u"\\...\\") + title;
  } else {
    result = m_name;
  }
  // A limit of 0 asks for this first shortening only, with no regard to length.
  if (maxLength == 0) {
    return result;
  }
  if (result.GetLength() > maxLength) {
    WString const drive = GetDrive(nullptr, false);
    // The drive text of a UNC name is already complete, whereas a drive letter comes without its
    // colon and gets it here.
    if (IsUNC()) {
      result = drive + W(u"\\...\\") + title;
    } else if (!drive.IsEmpty()) {
      result = drive + W(u":\\...\\") + title;
    }
  }
  if (result.GetLength() > maxLength) {
    result = W(u"...\\") + title;
  }
  if (result.GetLength() > maxLength) {
    // The last resort cuts the text and ends it in three dots within the limit: for 10, 7
    // characters and the dots. A limit below 3 has no room for the dots, so the text is simply
    // cut.
    if (maxLength < 3) {
      result.KeepLeft(maxLength);
    } else {
      result.KeepLeft(maxLength - 3);
      result.Append(W(u"..."));
    }
  }
  return result;
}

TFileName& TFileName::Transform(EPathMode mode, TFileName const& base,
                                TString<unsigned short> const& prefix, bool keepDot) {
  // All changes go into a copy, so this name can still be read for its title or drive, and base
  // stays intact even if it is the same object. Assign stores the outcome at the end.
  TFileName result(*this);
  switch (mode) {
  case PM_Title:
    result.m_name = GetTitle(true);
    break;
  case PM_NoDrive:
    result.RemoveDrive(false);
    break;
  case PM_VolumeName:
    // A name without a drive has no volume to encode.
    if (ContainsDrive()) {
      WString const volume = EncodeVolumeName(GetDrive(nullptr, false));
      result.RemoveDrive(false);
      result.m_name = volume + W(u"\\") + result.m_name;
    }
    break;
  case PM_RelativeToFolderOf:
  case PM_RelativeTo:
    result.MakeRelativeTo(mode == PM_RelativeTo ? base : base.GetPath());
    // MakeRelativeTo gives "." when the name equals the base; unless keepDot is set, that becomes
    // an empty name before the prefix is considered.
    if (!keepDot && EqualNoCase(result.m_name.c_str(), W(u"."))) {
      result.m_name.Clear();
    }
    // The prefix goes only before names without a drive, and the separator is put in first so that
    // it stands between prefix and name.
    if (!prefix.IsEmpty() && !result.ContainsDrive()) {
      result.m_name.EnsureFirstCharIs(kSeparators);
      result.m_name.Prepend(prefix);
    }
    break;
  default:
    result.m_name.Clear();
    break;
  }
  Assign(result);
  return *this;
}

void TFileName::PrependVolumeName(TString<unsigned short> const& volume) {
  // The second character is read below, so shorter names are left alone.
  if (m_name.GetLength() < 2) {
    return;
  }
  WString text(volume);
  text.Trim(kSeparators);
  // Only the two characters of a "C:" are replaced: "C:\a" with the volume "disk\" becomes
  // "disk\a". UNC names and names without a drive stay as they are.
  if (!IsUNC() && m_name[1] == ':') {
    m_name.Replace(0, TLength(2), text);
  }
}

void StoreRootMostDrive(TFileName const& name, TFlexList<TFileName>& list) {
  for (TFileName* entry : list) {
    TFileName const common = entry->FindCommonPathWith(name);
    // A common path that is not empty means the same root, so the entry is widened to cover both
    // names: "C:\a\b" and "C:\a\c" leave "C:\a". Only the first such entry is changed, and a name
    // that matches none is added as a new entry.
    if (!common.IsEmpty()) {
      if (!SameText(common.GetName().c_str(), entry->GetName().c_str())) {
        *entry = common.GetName();
      }
      return;
    }
  }
  list.Append(new TFileName(name));
}

TString<unsigned short> EncodeVolumeName(TString<unsigned short> const& drive) {
  WString text(drive);
  // Trimming the end first makes "C:", "C:\" and "C" all come out as "{C}". A backslash still
  // present after that marks a server name, so "\\srv\pub" becomes "{srv}{pub}"; pieces after the
  // second are dropped.
  text.TrimRight(W(u"\\/:"));
  if (text.Contains(static_cast<unsigned short>('\\'))) {
    TArray<WString> pieces;
    SplitElements(text.c_str(), false, pieces);
    if (pieces.GetCount() >= 2) {
      return W(u"{") + pieces[0] + W(u"}{") + pieces[1] + W(u"}");
    }
    if (pieces.GetCount() == 1) {
      return W(u"{") + pieces[0] + W(u"}");
    }
  }
  return W(u"{") + text + W(u"}");
}

TString<unsigned short> DecodeVolumeName(TString<unsigned short> const& text) {
  WString drive;
  // Text that does not open with a group is returned unchanged. Otherwise only the drive comes
  // back, without whatever follows the groups.
  return DecodeVolumeStart(text.c_str(), drive, nullptr) ? drive : text;
}

void DecodeFileName(TFileName& name, TStringPattern<unsigned short>* pattern) {
  WString drive;
  std::size_t const length = DecodeVolumeStart(name.GetName().c_str(), drive, pattern);
  // Only the groups at the start are replaced and the rest of the name is kept: "{c}\a.txt" has a
  // length of 3 and becomes "c:\a.txt". A null pattern means the plain brace rule is used.
  if (length) {
    WString text(name.GetName());
    text.Replace(0, TLength(static_cast<unsigned long>(length)), drive);
    name = text;
  }
}
