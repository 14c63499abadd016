/*
 * Holds a file name as one 16-bit string and derives drive, folder, title and extension from it by
 * scanning on each call, so there are no cached parts to keep in step. The static helpers at the
 * top recognise roots, split text at separators and wrap the system calls; the members build on
 * them. Editing goes through a few primitives: joining uses Append, cutting uses
 * StripRightPathElement and RemoveDrive, and GetPath and SetTitle combine these. Well-formedness
 * works on the split pieces, either testing them or rebuilding the name from repaired ones.
 * Comparison ignores case and also weighs the numeric value carried beside the name.
 */
#include "foundation/files/TFileName.h"

#include "foundation/files/FileNameText.h"

#include <new>
#include <windows.h>

using namespace FileNameText;

namespace {

// Each of these tables ends with 0, which the scanning loops rely on to stop.
unsigned short const kSeparators[] = {'\\', '/', 0};
unsigned short const kForbiddenElement[] = {'*', '?', '<', '>', ':', '"', '/', '|', '\\', 0};
// A whole path may hold separators and the drive's colon, so those are missing here; the two
// pattern tables below also let the wildcards * and ? through.
unsigned short const kForbiddenPath[] = {'*', '?', '<', '>', '"', '|', 0};
unsigned short const kForbiddenPathPattern[] = {'<', '>', '"', '|', 0};
unsigned short const kForbiddenElementPattern[] = {'<', '>', ':', '"', '/', '|', '\\', 0};
unsigned short const kBlanks[] = {' ', '\t', 0};

// The terminating 0 is not reported as forbidden, because the loop ends on it before comparing.
// Callers that walk text must test for the end themselves, as ElementRun does.
bool IsForbiddenInElement(unsigned short c) {
  for (unsigned short const* p = kForbiddenElement; *p; ++p) {
    if (*p == c) {
      return true;
    }
  }
  return false;
}

// The length of the run of element characters at text.
std::size_t ElementRun(unsigned short const* text) {
  std::size_t n = 0;
  while (text[n] && !IsForbiddenInElement(text[n])) {
    ++n;
  }
  return n;
}

// The length of the UNC root "\\server\share" at the start of text, or 0.
std::size_t UncRootLength(unsigned short const* text) {
  if (text[0] != '\\' || text[1] != '\\') {
    return 0;
  }
  // Offset 2 skips the two backslashes. For "\\srv\data\x" the server run is 3, the separator sits
  // at index 5 and the share run starts at index 6 with 4 characters, giving 3 + 3 + 4 = 10, the
  // length of "\\srv\data".
  std::size_t const server = ElementRun(text + 2);
  if (!server || !IsSeparator(text[2 + server])) {
    return 0;
  }
  std::size_t const share = ElementRun(text + 3 + server);
  // Without a share there is no root, so "\\srv\" gives 0 although IsUncFileName accepts it.
  return share ? 3 + server + share : 0;
}

// Testing text[0] first keeps the read of text[1] inside an empty string.
bool HasLetterDrive(unsigned short const* text) {
  if (!text[0] || text[1] != ':') {
    return false;
  }
  unsigned short const upper = ToUpper(text[0]);
  return upper >= 'A' && upper <= 'Z';
}

// The characters of the drive at the start of text: the UNC root, or the
// letter alone (its colon not counted).
std::size_t DriveLength(unsigned short const* text) {
  // A name opening with two backslashes is never tried as a letter drive; with an incomplete root
  // its length is 0.
  if (IsUncFileName(text)) {
    return UncRootLength(text);
  }
  return HasLetterDrive(text) ? 1 : 0;
}

// Compares the whole element, extension included, ignoring case.
bool IsDeviceName(unsigned short const* element) {
  return EqualNoCase(element, W(u"con")) || EqualNoCase(element, W(u"prn")) ||
         EqualNoCase(element, W(u"aux"));
}

// The run of allowed characters must cover the full length, so one forbidden character anywhere
// fails the piece, as does an empty one.
bool IsElementText(WString const& piece) {
  return !piece.IsEmpty() && ElementRun(piece.c_str()) == piece.GetLength();
}

// Splits text at separators; empty pieces are kept when asked.
void Split(unsigned short const* text, TArray<WString>& pieces, bool keepEmpty) {
  // The result is cleared before text is read, so text must not point into one of the pieces.
  pieces.Clear();
  unsigned short const* start = text;
  for (unsigned short const* p = text;; ++p) {
    if (!*p || IsSeparator(*p)) {
      // For "\a\\b" this gives "a", "b", or with keepEmpty "", "a", "", "b". Empty text with
      // keepEmpty still gives one empty piece.
      if (p > start || keepEmpty) {
        pieces.Add(WString(start, TLength(static_cast<unsigned long>(p - start))));
      }
      if (!*p) {
        break;
      }
      start = p + 1;
    }
  }
}

// A system call that fills a buffer of 260 characters; its answer converted to
// 16-bit text, empty when it failed or the name did not fit.
template <class Call> WString FromSystem(Call call) {
  char buffer[MAX_PATH + 1];
  DWORD const n = call(buffer, MAX_PATH);
  // The system calls report a short buffer in different ways: some return the size they need,
  // GetModuleFileNameA returns the buffer size itself. Both are at least MAX_PATH, so one test
  // catches them and no truncated name gets out.
  if (n == 0 || n >= MAX_PATH) {
    return WString();
  }
  // Ends the text here whether or not the call did; n is below MAX_PATH at this point, so the
  // index is inside the buffer.
  buffer[n] = 0;
  return WString(buffer);
}

// A null module stands for the running program, which GetApplicationFileName uses.
WString ModuleFileName(HMODULE module) {
  return FromSystem(
      [module](char* buffer, DWORD size) { return GetModuleFileNameA(module, buffer, size); });
}

} // namespace

// Only backslashes count, so "//server/share" is not taken for a network name. Null text gives
// false.
bool IsUncFileName(unsigned short const* text) {
  return text && text[0] == '\\' && text[1] == '\\';
}

bool ContainsDrive(unsigned short const* text) {
  return text && (UncRootLength(text) > 0 || HasLetterDrive(text));
}

// ---------------------------------------------------------------------------
// Construction

TFileName::TFileName() : m_value(0) {}

TFileName::TFileName(TString<char> const& name) : m_name(name.c_str()), m_value(0) {}

// A null pointer makes an empty name, here and in the other constructors that take a plain
// pointer.
TFileName::TFileName(char const* name) : m_name(name ? name : ""), m_value(0) {}

TFileName::TFileName(TString<unsigned short> const& name) : m_name(name), m_value(0) {}

TFileName::TFileName(unsigned short const* name) : m_value(0) {
  if (name) {
    m_name = name;
  }
}

// A null or empty folder leaves the title alone as the name, and a null or empty title leaves the
// folder as it is, since Append ignores it.
TFileName::TFileName(unsigned short const* folder, unsigned short const* title)
    : TFileName(folder) {
  Append(title);
}

TFileName::TFileName(unsigned short const* folder, char const* title) : TFileName(folder) {
  WString const converted(title ? title : "");
  Append(converted);
}

TFileName::TFileName(char const* folder, unsigned short const* title) : TFileName(folder) {
  Append(title);
}

TFileName::TFileName(char const* folder, char const* title) : TFileName(folder) {
  WString const converted(title ? title : "");
  Append(converted);
}

TFileName::TFileName(TFileName const& other)
    : THashableElement(other), m_name(other.m_name), m_value(other.m_value) {}

TFileName::TFileName(HINSTANCE__* module) : m_name(ModuleFileName(module)), m_value(0) {}

// A preset outside the four cases leaves the name empty.
TFileName::TFileName(EPresetPath preset) : m_value(0) {
  switch (preset) {
  case PP_CurrentPath:
    *this = GetCurrentPath();
    break;
  case PP_ApplicationPath:
    *this = GetApplicationPath();
    break;
  case PP_WindowsPath:
    *this = GetWindowsPath();
    break;
  case PP_TempPath:
    *this = GetTempPathA();
    break;
  }
  m_value = 0;
}

TFileName::~TFileName() {}

TFileName& TFileName::operator=(char const* name) {
  m_name = WString(name ? name : "");
  m_value = 0;
  return *this;
}

TFileName& TFileName::operator=(TString<char> const& name) {
  m_name = WString(name.c_str());
  m_value = 0;
  return *this;
}

TFileName& TFileName::operator=(TString<unsigned short> const& name) {
  m_name = name;
  return *this;
}

TFileName& TFileName::operator=(unsigned short const* name) {
  if (name) {
    m_name = name;
  } else {
    m_name.Clear();
  }
  return *this;
}

TFileName& TFileName::operator=(TFileName const& other) {
  Assign(other);
  return *this;
}

// Name and value. The bucket index stays the one this name was filed under:
// a hash map finds its bucket heads by it when the name leaves the map.
void TFileName::Assign(TFileName const& other) {
  if (&other == this) {
    return;
  }
  THashableElement::operator=(other);
  m_name = other.m_name;
  m_value = other.m_value;
}

// Pairs with operator delete, which returns the block through NH_Heap. CreateClone takes its
// memory from the same heap, so a clone can be deleted like any other heap copy.
void* TFileName::operator new(std::size_t size) {
  void* p = s_stringHeap->AllocMem(static_cast<unsigned long>(size));
  if (!p) {
    throw std::bad_alloc();
  }
  return p;
}

void TFileName::operator delete(void* p) {
  NH_Heap::FreeMem(p);
}

// ---------------------------------------------------------------------------
// Standard folders

TFileName TFileName::GetApplicationFileName() {
  return TFileName(ModuleFileName(nullptr));
}

TFileName TFileName::GetApplicationPath() {
  return GetApplicationFileName().GetPath();
}

TFileName TFileName::GetCurrentPath() {
  return TFileName(
      FromSystem([](char* buffer, DWORD size) { return GetCurrentDirectoryA(size, buffer); }));
}

TFileName TFileName::GetWindowsPath() {
  return TFileName(
      FromSystem([](char* buffer, DWORD size) { return GetWindowsDirectoryA(buffer, size); }));
}

TFileName TFileName::GetTempPathA() {
  WString const temp =
      FromSystem([](char* buffer, DWORD size) { return ::GetTempPathA(size, buffer); });
  // Falls back only when FromSystem gave empty text, that is when the call failed or its answer
  // was too long.
  return temp.IsEmpty() ? GetCurrentPath() : TFileName(temp);
}

TString<unsigned short> TFileName::GetCurrentDrive() {
  // Gives the letter without a colon, or a UNC root without a closing separator; empty when the
  // folder has no drive.
  return GetCurrentPath().GetDrive(nullptr, false);
}

TString<unsigned short> TFileName::GetApplicationDrive() {
  return GetApplicationPath().GetDrive(nullptr, false);
}

TString<unsigned short> TFileName::GetWindowsDrive() {
  return GetWindowsPath().GetDrive(nullptr, false);
}

bool TFileName::SetAsCurrentPath() const {
  return SetCurrentDirectoryA(m_name.to_astr().c_str()) != FALSE;
}

TFileName TFileName::CreateApplicationRelative(unsigned short const* name) {
  // The :: is needed because the member ContainsDrive, which takes no argument, hides the global
  // function. A null name has no drive and Append ignores it, so the result is then the
  // application folder.
  if (::ContainsDrive(name)) {
    return TFileName(name);
  }
  TFileName result = GetApplicationPath();
  result.Append(name);
  return result;
}

TFileName TFileName::CreateApplicationRelative(char const* name) {
  WString const converted(name ? name : "");
  return CreateApplicationRelative(converted.c_str());
}

TFileName TFileName::CreateApplicationRelative(TString<unsigned short> const& name) {
  return CreateApplicationRelative(name.c_str());
}

TFileName TFileName::CreateApplicationRelative(char const* root, char const* suffix,
                                               char const* ext) {
  return CreateApplicationRelative(RootSuffixExt(root, suffix, ext));
}

TString<unsigned short> TFileName::RootSuffixExt(char const* root, char const* suffix,
                                                 char const* ext) {
  // RootSuffixExt("take", "_2", "wav") gives "take_2.wav". The dot is added for an ext that is
  // empty but not null.
  TString<char> text(root ? root : "");
  if (suffix) {
    text.Append(suffix);
  }
  if (ext) {
    text.Append('.');
    text.Append(ext);
  }
  return WString(text.c_str());
}

// ---------------------------------------------------------------------------
// Drive

TString<unsigned short> TFileName::GetDrive(int* index, bool withSeparator) const {
  // Set before any return, so the caller reads -1 for a UNC name, an incomplete root or no drive
  // at all.
  if (index) {
    *index = -1;
  }
  unsigned short const* text = m_name.c_str();
  if (IsUncFileName(text)) {
    std::size_t const length = UncRootLength(text);
    if (!length) {
      return WString();
    }
    WString drive(text, TLength(static_cast<unsigned long>(length)));
    if (withSeparator) {
      drive.Append(static_cast<unsigned short>('\\'));
    }
    return drive;
  }
  if (!HasLetterDrive(text)) {
    return WString();
  }
  // Upper case first, so "c:" and "C:" both give 2.
  if (index) {
    *index = ToUpper(text[0]) - 'A';
  }
  WString drive(text, TLength(1));
  if (withSeparator) {
    drive.Append(W(u":\\"));
  }
  return drive;
}

int TFileName::GetDriveIndex() const {
  int index = -1;
  GetDrive(&index, false);
  return index;
}

bool TFileName::IsUNC() const {
  return IsUncFileName(m_name.c_str());
}

bool TFileName::ContainsDrive() const {
  return ::ContainsDrive(m_name.c_str());
}

bool TFileName::IsOnlyDrive() const {
  // The drive comes back as a bare letter or a root without closing separator, so the name is cut
  // to the same shape before comparing: "C:\" becomes "C:" and then "C". The early return matters,
  // as a plain name "C" has no drive and must not match.
  WString const drive = GetDrive(nullptr, false);
  if (drive.IsEmpty()) {
    return false;
  }
  WString rest(m_name);
  TrimSeparatorsRight(rest);
  rest.TrimRight(static_cast<unsigned short>(':'));
  return EqualNoCase(rest.c_str(), drive.c_str());
}

void TFileName::SetDrive(TString<unsigned short> const& drive) {
  std::size_t const current = DriveLength(m_name.c_str());
  if (current) {
    m_name.CutLeft(static_cast<unsigned long>(current));
    // DriveLength counts only the letter, so its colon is still at the front. "C:\x" is ":\x"
    // after the cut and "\x" after this line; a UNC root leaves "\x" directly.
    m_name.TrimLeft(static_cast<unsigned short>(':'));
  }
  m_name.EnsureFirstCharIs(kSeparators);
  WString text(drive);
  // Brings "D", "D:" and "D:\" to the same "D", so exactly one colon is put in below. The parts
  // are prepended back to front: "\x", then ":\x", then "D:\x". A UNC root gets no colon.
  text.TrimRight(W(u"\\/:"));
  if (!IsUncFileName(text.c_str())) {
    m_name.Prepend(static_cast<unsigned short>(':'));
  }
  m_name.Prepend(text);
}

// Expects 0 for A up to 25 for Z.
void TFileName::SetDrive(int index) {
  unsigned short const letter[2] = {static_cast<unsigned short>('A' + index), 0};
  SetDrive(WString(letter));
}

// The drive goes with its colon; then the separators are made as asked. (A
// name like "C:x" keeps its first element.)
void TFileName::RemoveDrive(bool keepLeadingSeparator) {
  std::size_t const length = DriveLength(m_name.c_str());
  if (length) {
    // Must be asked before the cut, while the leading backslashes are still there. A letter drive
    // needs one character more for its colon.
    bool const letter = !IsUNC();
    m_name.CutLeft(static_cast<unsigned long>(length + (letter ? 1 : 0)));
  }
  if (keepLeadingSeparator) {
    m_name.EnsureFirstCharIs(kSeparators);
  } else {
    m_name.TrimLeft(kSeparators);
  }
}

// ---------------------------------------------------------------------------
// Elements, title and extension

void TFileName::Append(unsigned short const* title) {
  if (!title || !*title) {
    return;
  }
  if (!m_name.IsEmpty()) {
    EnsureSeparatorAtEnd(m_name);
  }
  // Drops one leading separator of the title, since the name already ends with one: "C:\a" and
  // "\b" give "C:\a\b". This also happens when the name was empty, so "\b" alone becomes "b".
  m_name.Append(IsSeparator(title[0]) ? title + 1 : title);
}

// Works on a copy, which also carries over the value.
TFileName TFileName::GetPath() const {
  TFileName path(*this);
  path.StripRightPathElement();
  return path;
}

void TFileName::StripRightPathElement() {
  // Without this, "C:\a\" would lose only the empty text after its last separator instead of the
  // element "a".
  TrimSeparatorsRight(m_name);
  long const last = m_name.FindLastOf(kSeparators);
  if (last < 0) {
    // One element is left. A drive such as "C:" stays, so stripping again and again stops there;
    // any other single element is removed.
    if (!ContainsDrive()) {
      m_name.Clear();
    }
    return;
  }
  if (IsUNC()) {
    std::size_t const root = UncRootLength(m_name.c_str());
    // The last separator lies inside "\\server\share", so there is no element left to strip.
    if (root && static_cast<std::size_t>(last) < root) {
      return;
    }
  }
  m_name.CutFrom(static_cast<unsigned long>(last));
  // A doubled separator before the removed element would otherwise leave one at the end.
  TrimSeparatorsRight(m_name);
}

void TFileName::StripLeftPathElement(TString<unsigned short>* removed) {
  // The drive and leading separators go first and are not reported in removed: "C:\a\b" gives
  // removed "a" and leaves "b".
  RemoveDrive(false);
  long const first = m_name.FindFirstOf(kSeparators);
  if (first < 0) {
    if (removed) {
      *removed = m_name;
    }
    m_name.Clear();
    // The last element was taken, so the name is now empty. Callers looping over the elements can
    // stop on that.
    return;
  }
  if (removed) {
    *removed = m_name.GetLeft(static_cast<unsigned long>(first));
  }
  m_name.CutLeft(static_cast<unsigned long>(first) + 1);
  TrimSeparatorsRight(m_name);
}

TString<unsigned short> TFileName::GetTitle(bool withExtension) const {
  if (m_name.IsEmpty()) {
    return WString();
  }
  long const last = m_name.FindLastOf(kSeparators);
  // Without a separator the whole name counts as the title, a drive included, so "C:x" is returned
  // complete.
  WString title = last < 0 ? m_name : m_name.GetFrom(static_cast<unsigned long>(last) + 1);
  if (!withExtension) {
    // Only the last dot counts: "a.tar.gz" gives "a.tar", and a title that starts with its only
    // dot gives empty text.
    long const dot = title.FindLast(static_cast<unsigned short>('.'));
    if (dot >= 0) {
      title.CutFrom(static_cast<unsigned long>(dot));
    }
  }
  return title;
}

void TFileName::SetTitle(unsigned short const* title, bool keepExtension,
                         unsigned short const* extensions) {
  WString extension;
  if (keepExtension) {
    // Read before the title is stripped, because the extension goes with it.
    extension = m_name.GetExtension(extensions);
  }
  StripRightPathElement();
  Append(title);
  if (keepExtension) {
    m_name.SetExtension(extension.c_str(), extensions);
  }
}

// The title may itself hold folders: "b\c.wav" matches "C:\a\b\c.wav".
bool TFileName::HasTitle(unsigned short const* title) const {
  if (!title) {
    return false;
  }
  std::size_t const length = WString(title).GetLength();
  std::size_t const total = m_name.GetLength();
  if (length > total || !EqualNoCase(m_name.c_str() + (total - length), title)) {
    return false;
  }
  // The match must begin at an element boundary, so "c.wav" does not match "abc.wav". The index is
  // valid because total exceeds length whenever the right side is reached.
  return length == total || IsSeparator(m_name[total - length - 1]);
}

bool TFileName::HasExtension(unsigned short const* extensions) const {
  if (!extensions) {
    return false;
  }
  WString const extension = m_name.GetExtension(nullptr);
  unsigned short const* start = extensions;
  // Runs one step onto the terminating 0, so the last item is tested like those before a '|'.
  // Blanks around items are dropped, and an empty item never matches, not even a name without
  // extension.
  for (unsigned short const* p = extensions;; ++p) {
    if (!*p || *p == '|') {
      WString item(start, TLength(static_cast<unsigned long>(p - start)));
      item.Trim(kBlanks);
      if (!item.IsEmpty() && EqualNoCase(item.c_str(), extension.c_str())) {
        return true;
      }
      if (!*p) {
        return false;
      }
      start = p + 1;
    }
  }
}

// Looks at the title alone: "C:\a\*.wav" becomes "C:\a", while a wildcard in a folder element
// changes nothing.
void TFileName::RemoveWildCharTitle() {
  if (GetTitle(true).ContainsAnyOf(W(u"*?"))) {
    *this = GetPath();
  }
}

void TFileName::SetBackupExtension(unsigned short const* ext) {
  WString extension;
  if (ext && ext[0] == '~' && ext[1] == 0) {
    extension = m_name.GetExtension(nullptr);
    if (extension.IsEmpty()) {
      extension = W(u"bak");
    } else {
      extension.CopyBeforeWrite();
      extension.SetChar(0, '~');
    }
  } else {
    extension = ext ? ext : W(u"");
  }
  // The dot is searched in the title so that one in a folder is not taken. For "C:\a.b\c.wav" the
  // title starts at 12 - 5 = 7 and its dot is at 1, so the cut at 8 leaves "C:\a.b\c".
  long const dot = GetTitle(true).FindLast(static_cast<unsigned short>('.'));
  if (dot >= 0) {
    long const titleStart = static_cast<long>(m_name.GetLength() - GetTitle(true).GetLength());
    m_name.CutFrom(static_cast<unsigned long>(titleStart + dot));
  }
  m_name.Append(static_cast<unsigned short>('.'));
  m_name.Append(extension);
}

// ---------------------------------------------------------------------------
// Separators

unsigned short const* TFileName::GetPathSeparators() {
  return kSeparators;
}

unsigned short const* TFileName::GetForbiddenCharacters(EForbiddenFilenameCharacter kind) {
  switch (kind) {
  case FFC_Path:
    return kForbiddenPath;
  case FFC_PathPattern:
    return kForbiddenPathPattern;
  case FFC_ElementPattern:
    return kForbiddenElementPattern;
  default:
    return kForbiddenElement;
  }
}

void TFileName::ImposePathSeparator(int where) {
  if (where & 4) {
    EnsureSeparatorAtEnd(m_name);
  }
  if (where & 1) {
    m_name.EnsureFirstCharIs(kSeparators);
  }
}

void TFileName::RemovePathSeparator(int where) {
  if (where & 4) {
    TrimSeparatorsRight(m_name);
  }
  if (where & 1) {
    m_name.TrimLeft(kSeparators);
  }
}

void TFileName::RemovePathSeparatorDoubloons() {
  unsigned short const* text = m_name.c_str();
  // The two leading backslashes mark a network name and are copied unchanged; collapsing them
  // would turn it into a rooted local path.
  std::size_t const keep = IsUNC() ? 2 : 0;
  WString result(text, TLength(static_cast<unsigned long>(keep)));
  for (unsigned short const* p = text + keep; *p;) {
    // Only runs of two or more are rewritten, to one backslash: "a//b" becomes "a\b", but "a/b"
    // keeps its slash. Reading p[1] is fine because *p is not the terminator.
    if (IsSeparator(*p) && IsSeparator(p[1])) {
      result.Append(static_cast<unsigned short>('\\'));
      while (IsSeparator(*p)) {
        ++p;
      }
    } else {
      result.Append(*p++);
    }
  }
  m_name = result;
}

// ---------------------------------------------------------------------------
// Explode

void TFileName::Explode(TString<unsigned short>* root, TFlexList<LString<unsigned short>>* elements,
                        bool withSeparator) const {
  if (root) {
    root->Clear();
  }
  bool const unc = IsUNC();
  TArray<WString> pieces;
  Split(m_name.c_str() + (unc ? 2 : 0), pieces, false);
  WString drive;
  int first = 0;
  // A first piece ending in ':' is the drive. Without one the root stays empty, except that "\a"
  // gives the root "\" when separators are wanted.
  if (!unc && (pieces.IsEmpty() || pieces[0].GetLastChar() != ':')) {
    if (withSeparator && IsSeparator(m_name.GetFirstChar())) {
      drive = WString(m_name.c_str(), TLength(1));
    }
  } else {
    if (!pieces.IsEmpty()) {
      drive = pieces[0];
      first = 1;
      if (!withSeparator) {
        drive.Trim(W(u":"));
      }
    }
    if (unc) {
      // Rebuilds the root from the first two pieces: "\\srv\data\x" gives "\\srv\data", closed
      // with a separator on request, and first moves to 2 so that only "x" remains as an element.
      drive.Prepend(W(u"\\\\"));
      if (first < pieces.GetCount()) {
        drive.Append(static_cast<unsigned short>('\\'));
        drive.Append(pieces[first]);
        ++first;
      }
    }
    if (withSeparator && !drive.IsEmpty()) {
      EnsureSeparatorAtEnd(drive);
    }
  }
  if (root) {
    *root = drive;
  }
  if (elements) {
    // The previous entries are deleted, then the list gets a newly allocated string for each
    // element, in path order.
    elements->DeleteAll();
    for (int i = first; i < pieces.GetCount(); ++i) {
      elements->Append(new LString<unsigned short>(pieces[i]));
    }
  }
}

// Makes no difference between root and elements: "\\srv\data" gives just "srv" and "data", and
// "C:\a" gives "C:" and "a".
void TFileName::Explode(TArray<TString<unsigned short>>& pieces) const {
  Split(m_name.c_str(), pieces, false);
}

// ---------------------------------------------------------------------------
// Well-formedness

bool TFileName::HasGoodFormat(bool acceptDriveOnly) const {
  bool const unc = IsUNC();
  TArray<WString> pieces;
  // Empty pieces are kept here so that a doubled separator shows up as one and fails the element
  // test.
  Split(m_name.c_str() + (unc ? 2 : 0), pieces, true);
  // One closing separator is allowed; it produces exactly one empty piece at the end.
  if (pieces.GetCount() > 0 && pieces.Last().IsEmpty()) {
    pieces.Cut(pieces.GetCount() - 1);
  }
  int const count = pieces.GetCount();
  if (count == 1 && acceptDriveOnly) {
    return ContainsDrive();
  }
  if (count < 2) {
    return false;
  }
  if (unc) {
    // A UNC name needs server, share and at least one element. The server is tested here, as the
    // loop below starts at the share.
    if (count < 3 || !IsElementText(pieces[0])) {
      return false;
    }
  } else {
    WString const& drive = pieces[0];
    if (drive.GetLength() != 2 || drive[1] != ':') {
      return false;
    }
    unsigned short const upper = drive[0];
    if (!((upper >= 'a' && upper <= 'z') || (upper >= 'A' && upper <= 'Z'))) {
      return false;
    }
  }
  for (int i = 1; i < count; ++i) {
    WString const& piece = pieces[i];
    if (!IsElementText(piece) || IsDeviceName(piece.c_str())) {
      return false;
    }
    // Among elements made only of dots just ".." passes; "." and "..." are refused.
    bool const onlyDots = piece.FindFirstNotOf(W(u".")) < 0;
    if (onlyDots && !EqualNoCase(piece.c_str(), W(u".."))) {
      return false;
    }
  }
  return true;
}

void TFileName::ImposeGoodFormat() {
  WString result;
  TFlexList<LString<unsigned short>> elements;
  // The name is taken apart completely before it is replaced, so the repaired elements can be
  // joined to the root one by one. Only the elements are repaired, the root is used as found.
  Explode(&result, &elements, true);
  for (LString<unsigned short>* element : elements) {
    ImposeGoodElementFormat(element->GetString(), false, true);
    EnsureSeparatorAtEnd(result);
    result.Append(element->GetString());
  }
  m_name = result;
}

bool TFileName::HasGoodElementFormat(TString<unsigned short> const& element) {
  return IsElementText(element) && !IsDeviceName(element.c_str());
}

bool TFileName::ImposeGoodElementFormat(TString<unsigned short>& element, bool trimBlanks,
                                        bool nonEmpty) {
  if (trimBlanks) {
    element.Trim(kBlanks);
  }
  // Separators and colons are replaced too, so an element can never split into two when it is put
  // back into a path.
  element.ReplaceAnyOf(kForbiddenElement, static_cast<unsigned short>('_'));
  if (IsDeviceName(element.c_str())) {
    element.MakeLower();
    // "CON" becomes "con_", which the device test no longer matches.
    element.Append(static_cast<unsigned short>('_'));
  }
  if (nonEmpty && element.IsEmpty()) {
    element = W(u"X");
  }
  return !element.IsEmpty();
}

bool TFileName::ImposeGoodDriveFormat(TString<unsigned short>& drive) {
  TArray<WString> pieces;
  Split(drive.c_str(), pieces, false);
  // The first pass drops pieces that are only blanks, so that the count of those kept decides
  // between a letter drive and a network root.
  TArray<WString> kept;
  for (WString& piece : pieces) {
    piece.Trim(kBlanks);
    if (!piece.IsEmpty()) {
      kept.Add(piece);
    }
  }
  for (WString& piece : kept) {
    // The colon must go before the repair, which would turn "C:" into "C_". It is added back below
    // when only one piece was kept.
    piece.Trim(W(u":"));
    ImposeGoodElementFormat(piece, true, true);
  }
  if (kept.GetCount() == 1) {
    drive = kept[0];
    drive.EnsureLastCharIs(static_cast<unsigned short>(':'));
    return true;
  }
  // Two pieces are read as server and share: "srv/data" becomes "\\srv\data". With none, or more
  // than two, the drive is cleared and the result is false.
  if (kept.GetCount() == 2) {
    drive = W(u"\\\\");
    drive.Append(kept[0]);
    drive.Append(static_cast<unsigned short>('\\'));
    drive.Append(kept[1]);
    return true;
  }
  drive.Clear();
  return false;
}

// ---------------------------------------------------------------------------
// Comparison

int TFileName::Compare(TObject const& other, int) const {
  // The cast is unchecked, so other must be a TFileName; the same holds for ExistEqual.
  TFileName const& name = static_cast<TFileName const&>(other);
  int const byName = CompareNoCase(m_name.c_str(), name.m_name.c_str());
  if (byName != 0) {
    return byName;
  }
  return m_value < name.m_value ? -1 : m_value > name.m_value ? 1 : 0;
}

bool TFileName::ExistEqual(TObject const& other, int) const {
  TFileName const& name = static_cast<TFileName const&>(other);
  // Value and length are cheap to compare and settle most differences before the texts are read.
  return m_value == name.m_value && m_name.GetLength() == name.m_name.GetLength() &&
         EqualNoCase(m_name.c_str(), name.m_name.c_str());
}

TObject* TFileName::CreateClone(void*) const {
  // Returns null when the heap is exhausted, unlike operator new, which throws; the object is then
  // built in place in the block.
  void* p = s_stringHeap->AllocMem(static_cast<unsigned long>(sizeof(TFileName)));
  if (!p) {
    return nullptr;
  }
  return new (p) TFileName(*this);
}

// The value is left out, so names that differ only in it share a hash and are told apart by
// ExistEqual. Whatever ExistEqual treats as equal must keep hashing alike.
unsigned int TFileName::GetHashedValue() const {
  return static_cast<unsigned int>(m_name.GetHashValue(false));
}

int TFileName::CompareTitles(TFileName const& other) const {
  return CompareNoCase(GetTitle(true).c_str(), other.GetTitle(true).c_str());
}

int TFileName::CompareExtensions(TFileName const& other) const {
  long const a = m_name.FindLast(static_cast<unsigned short>('.'));
  long const b = other.m_name.FindLast(static_cast<unsigned short>('.'));
  if (a < 0 || b < 0) {
    // A name without a dot sorts before one with a dot, and two without are equal.
    return (a < 0 ? 0 : 1) - (b < 0 ? 0 : 1);
  }
  return CompareNoCase(m_name.c_str() + a + 1, other.m_name.c_str() + b + 1);
}

TString<char> GetMessageWithFileName(char const* text, TFileName const& name) {
  // A null text counts as empty, so the message then starts with the line feeds.
  TString<char> message(text ? text : "");
  message += "\n\n(";
  message += TString<char>(name.GetName().c_str());
  message += ")";
  return message;
}
