/*
 * Wraps the Windows registry and shell to register file types, start programs and show texts,
 * folders or web addresses. The Ensure functions write a registry value only when it differs and
 * throw the int 0 on failure, while the Get functions answer empty or 0 and report through found.
 * File associations build on both. The text viewers write a temporary file if needed, look up the
 * program for it and start that with a quoted command line. The version texts are the only state
 * held here between calls.
 */
#include "foundation/system/TSystem.h"

#include "foundation/text/CodePage.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"

#include <shellapi.h>

#include <cstring>

namespace {

// Zero-terminated set for Trim; IsBlank tests the same two characters, so both must change
// together.
unsigned short const kBlanks[] = {' ', '\t', 0};

char const* g_versionTexts[3] = {"?", "?", "?"};

// Without administrator rights the two roots named here count as read-only, and OpenForEnsure then
// does not try to create the key.
bool HasWriteAccess(HKEY root) {
  return TSystem::IsAdministrator() || (root != HKEY_CLASSES_ROOT && root != HKEY_LOCAL_MACHINE);
}

// Opens (creating when allowed) the key for the Ensure functions; throws an
// int 0 when it cannot.
HKEY OpenForEnsure(HKEY root, char const* path, bool& writable) {
  writable = HasWriteAccess(root);
  HKEY key = nullptr;
  if (writable) {
    if (RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                        nullptr, &key, nullptr) == ERROR_SUCCESS)
      return key;
    // A key that exists but refuses writing can still already hold the value.
    writable = false;
  }
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
    throw 0;
  return key;
}

// Closes the key on every way out of a scope, including the throws in the Ensure functions.
struct TKeyCloser {
  HKEY key;
  ~TKeyCloser() {
    if (key)
      RegCloseKey(key);
  }
};

TString<char> ToAnsi(TFileName const& name) {
  return name.GetName().to_astr();
}

TString<char> DottedExtension(char const* extension) {
  TString<char> ext(extension ? extension : "");
  if (ext.GetFirstChar() != '.')
    ext = TString<char>(".") + ext;
  return ext;
}

// Makes two entries: the extension's key names the file type as its default value, and the type's
// key holds the command for the verb. For "abc", "My.Doc" and "open" the keys are ".abc" and
// "My.Doc\shell\open\command". If the second write throws, the first one stays.
void SetFileAssociation(char const* extension, char const* fileType, TString<char> const& command,
                        char const* verb) {
  TSystem::EnsureRegistryString(HKEY_CLASSES_ROOT, DottedExtension(extension), nullptr, fileType,
                                false);
  TString<char> path = TString<char>(fileType) + "\\shell\\" + verb + "\\command";
  TSystem::EnsureRegistryString(HKEY_CLASSES_ROOT, path, nullptr, command, false);
}

bool StartsWithNoCase(char const* text, char const* prefix) {
  std::size_t const n = std::strlen(prefix);
  // The length is tested first because CompareStringA is told to read n characters of text. The
  // invariant locale keeps the answer independent of the user's language.
  return std::strlen(text) >= n &&
         CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text, static_cast<int>(n), prefix,
                        static_cast<int>(n)) == CSTR_EQUAL;
}

bool IsBlank(unsigned short c) {
  return c == ' ' || c == '\t';
}

unsigned short Lower(unsigned short c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// The end of the first ".bat" or ".exe" that ends a name (followed by a blank
// or the end of the line), or -1.
long FindProgramExtensionEnd(TString<unsigned short> const& line) {
  static char const* const kExtensions[] = {".bat", ".exe"};
  unsigned long const length = line.GetLength();
  // The test adds 4 to i because length - 4 would wrap around for a line under four characters. In
  // "run.exe -x" the match at i = 3 gives 7; in "a.exe.old" the dot after the match rules it out.
  for (unsigned long i = 0; i + 4 <= length; ++i)
    for (char const* ext : kExtensions) {
      bool match = true;
      for (int k = 0; k < 4 && match; ++k)
        match = Lower(line[i + k]) == static_cast<unsigned short>(ext[k]);
      if (match && (i + 4 == length || IsBlank(line[i + 4])))
        return static_cast<long>(i + 4);
    }
  return -1;
}

} // namespace

// Registry.

void TSystem::EnsureRegistryKey(HKEY root, char const* path) {
  bool writable;
  TKeyCloser closer{OpenForEnsure(root, path, writable)};
}

void TSystem::EnsureRegistryString(HKEY root, char const* path, char const* name, char const* value,
                                   bool caseSensitive) {
  bool writable;
  TKeyCloser closer{OpenForEnsure(root, path, writable)};
  char current[1000];
  DWORD type = 0;
  // One byte is held back for the terminator, since registry strings may be stored without one. A
  // value over 999 bytes makes the query fail, so it counts as different and is written anew.
  DWORD size = sizeof current - 1;
  if (RegQueryValueExA(closer.key, name, nullptr, &type, reinterpret_cast<BYTE*>(current), &size) ==
          ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    current[size < sizeof current ? size : sizeof current - 1] = 0;
    if ((caseSensitive ? std::strcmp(current, value) : lstrcmpiA(current, value)) == 0)
      return;
  }
  // A matching value has already returned above, so a key opened only for reading fails here only
  // when something would have to change.
  if (!writable || RegSetValueExA(closer.key, name, 0, REG_SZ, reinterpret_cast<BYTE const*>(value),
                                  static_cast<DWORD>(std::strlen(value) + 1)) != ERROR_SUCCESS)
    throw 0;
}

void TSystem::EnsureRegistryLong(HKEY root, char const* path, char const* name, long value) {
  bool writable;
  TKeyCloser closer{OpenForEnsure(root, path, writable)};
  DWORD current = 0;
  DWORD type = 0;
  DWORD size = sizeof current;
  // Type and size are checked as well as the number, so a string of the same name is replaced by a
  // REG_DWORD. Negative numbers are kept as their 32-bit pattern: -1 as 0xFFFFFFFF.
  if (RegQueryValueExA(closer.key, name, nullptr, &type, reinterpret_cast<BYTE*>(&current),
                       &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == 4 && current == static_cast<DWORD>(value))
    return;
  DWORD const stored = static_cast<DWORD>(value);
  if (!writable ||
      RegSetValueExA(closer.key, name, 0, REG_DWORD, reinterpret_cast<BYTE const*>(&stored),
                     sizeof stored) != ERROR_SUCCESS)
    throw 0;
}

// Returns an empty string for a missing key or value, a type that is not text, and text over 999
// bytes; found tells these from a stored empty string. REG_EXPAND_SZ text comes back with its
// variables unexpanded.
TString<char> TSystem::GetRegistryString(HKEY root, char const* path, char const* name,
                                         bool* found) {
  if (found)
    *found = false;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return TString<char>();
  TKeyCloser closer{key};
  char buffer[1000];
  DWORD type = 0;
  DWORD size = sizeof buffer - 1;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return TString<char>();
  buffer[size < sizeof buffer ? size : sizeof buffer - 1] = 0;
  if (found)
    *found = true;
  return TString<char>(buffer);
}

long TSystem::GetRegistryLong(HKEY root, char const* path, char const* name, bool* found) {
  if (found)
    *found = false;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  TKeyCloser closer{key};
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof value;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != 4)
    return 0;
  // Set only here, since a returned 0 may also be the stored number.
  if (found)
    *found = true;
  return static_cast<long>(value);
}

// File associations.

void TSystem::SetOpenFileAssociation(char const* extension, char const* fileType,
                                     TFileName const& program) {
  // The shell puts the file's path in place of %1, and the quotes keep paths with blanks whole:
  // C:\App\a.exe gives "C:\App\a.exe" "%1".
  SetFileAssociation(extension, fileType, QuoteArgument(ToAnsi(program)) + " \"%1\"", "open");
}

void TSystem::SetEditFileAssociation(char const* extension, char const* fileType,
                                     TFileName const& program) {
  SetFileAssociation(extension, fileType, QuoteArgument(ToAnsi(program)) + " \"%1\"", "edit");
}

void TSystem::SetEditFileAssociationAsText(char const* extension, char const* fileType) {
  char folder[MAX_PATH];
  char path[MAX_PATH];
  DWORD const n = GetTempPathA(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH || !GetTempFileNameA(folder, "txt", 0, path))
    throw 0;
  // The shell finds the text editor only for a file that exists with the
  // "txt" extension; the file goes away when it is closed.
  DeleteFileA(path);
  // GetTempFileNameA gave the name the extension "tmp"; its three characters are overwritten, and
  // the 4 counts the terminator.
  lstrcpynA(path + std::strlen(path) - 3, "txt", 4);
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throw 0;
  TFileName const program = FindApplicationThatOpens(TFileName(path));
  CloseHandle(file);
  if (program.IsEmpty())
    throw 0;
  SetFileAssociation(extension, fileType, QuoteArgument(ToAnsi(program)) + " \"%1\"", "edit");
}

// Answers the default value of the extension's key, which is the file type name that
// SetFileAssociation stores, not a program.
TFileName TSystem::GetOpenFileAssociation(char const* extension) {
  return TFileName(
      GetRegistryString(HKEY_CLASSES_ROOT, DottedExtension(extension), nullptr, nullptr));
}

// Programs and files.

TString<char> TSystem::QuoteArgument(char const* argument) {
  // The runtime's parser: backslashes are literal unless they precede a quote,
  // where each counts double; a quote inside is escaped by a backslash.
  TString<char> result("\"");
  // Backslashes are held back and counted until the next character shows whether they must be
  // doubled.
  unsigned long backslashes = 0;
  for (char const* p = argument ? argument : ""; *p; ++p) {
    if (*p == '\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes 1 * 2 + 1 = 3: two that stand for the backslash and one
    // that escapes the quote.
    if (*p == '"')
      backslashes = backslashes * 2 + 1;
    for (; backslashes > 0; --backslashes)
      result += '\\';
    result += *p;
  }
  for (backslashes *= 2; backslashes > 0; --backslashes)
    result += '\\';
  result += '"';
  return result;
}

// Returns the exit code when waiting, 0 when not, and -1 when the start failed and throwOnFailure
// is false. The arguments are appended as they are, so the caller quotes them first, as
// ViewTextFile does with the file name.
long TSystem::ExecuteProgram(TFileName const& program, TFileName const* folder,
                             TString<char> const& arguments, bool wait, bool throwOnFailure) {
  TString<char> command = QuoteArgument(ToAnsi(program));
  if (!arguments.IsEmpty())
    command += TString<char>(" ") + arguments;
  TString<char> directory;
  if (folder) {
    TFileName full(*folder);
    full.ImposeFullFileName(DP_CurrentPath, nullptr);
    directory = ToAnsi(full);
  }
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);
  // With no application name given, Windows takes the program from the start of the command line,
  // which is why it is quoted above.
  if (!CreateProcessA(nullptr, command.Buffer(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder ? directory.c_str() : nullptr, &startup, &process)) {
    if (throwOnFailure)
      throw GetStaticString(kMsgProgramNotStarted);
    return -1;
  }
  long result = 0;
  if (wait) {
    WaitForSingleObject(process.hProcess, INFINITE);
    Sleep(10);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result = static_cast<long>(code);
  }
  // Closing the handles does not end the program, which may still be running when wait is false.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

TFileName TSystem::FindApplicationThatOpens(TFileName const& file) {
  char program[MAX_PATH + 1] = "";
  TString<char> const path = ToAnsi(file);
  if (reinterpret_cast<INT_PTR>(FindExecutableA(path, nullptr, program)) <= 32)
    return TFileName();
  return TFileName(program);
}

void TSystem::ViewTextFile(TFileName const& file, bool wait) {
  TFileName program = FindApplicationThatOpens(file);
  if (program.IsEmpty())
    program = TFileName(TFileName(PP_WindowsPath).GetName().to_astr(), "notepad.exe");
  ExecuteProgram(program, nullptr, QuoteArgument(ToAnsi(file)), wait, true);
}

namespace {

// A new file in the temporary folder with the extension ("txt" when none).
TFileName WriteTemporaryFile(char const* data, std::size_t size, unsigned short const* extension) {
  char folder[MAX_PATH];
  char path[MAX_PATH];
  DWORD const n = GetTempPathA(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH || !GetTempFileNameA(folder, "vw", 0, path))
    throw GetStaticString(kMsgProgramNotStarted);
  DeleteFileA(path);
  TString<char> name(path);
  // Drops "tmp" but keeps the dot, so the extension is passed without one: "htm" turns vw12.tmp
  // into vw12.htm.
  name.CutRight(3);
  TString<char> ext =
      extension && extension[0] ? TString<unsigned short>(extension).to_astr() : "txt";
  name += ext;
  HANDLE file =
      CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throw GetStaticString(kMsgProgramNotStarted);
  DWORD written = 0;
  // A short write counts as a failure too, so a cut text is not shown.
  bool const ok =
      WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
  // The file was opened without sharing, so it must be closed before a viewer can read it.
  CloseHandle(file);
  if (!ok)
    throw GetStaticString(kMsgProgramNotStarted);
  return TFileName(name);
}

} // namespace

void TSystem::ViewTextFile(TArray<TString<char>> const& lines, unsigned short const* extension,
                           bool wait) {
  TString<char> text;
  for (int i = 0; i < lines.GetNumBusySlots(); ++i) {
    text += lines[i];
    text += "\r\n";
  }
  ViewTextFile(text, extension, wait);
}

void TSystem::ViewTextFile(TString<char> const& text, unsigned short const* extension, bool wait) {
  ViewTextFile(WriteTemporaryFile(text.c_str(), text.GetLength(), extension), wait);
}

TFileName TSystem::GetApplicationFileName() {
  return TFileName::GetApplicationFileName();
}

void TSystem::GetApplicationFileNameAndCommandLine(TString<unsigned short> const& commandLine,
                                                   TFileName& program,
                                                   TString<unsigned short>& rest) {
  TString<unsigned short> line(commandLine);
  line.Trim(kBlanks);
  TString<unsigned short> name;
  rest.Clear();
  // For "C:\My App\a.exe" x y, quotes included, the closing quote is at 16: the name is the 15
  // characters from offset 1, and the rest, trimmed, is x y.
  long closing = line.GetFirstChar() == '"' ? line.Find('"', 1) : -1;
  if (closing > 0) {
    name = TString<unsigned short>(line, TOffset(1), TLength(closing - 1));
    rest = TString<unsigned short>(line, TOffset(closing + 1), TLength(0x7FFFFFFF));
  } else {
    long const end = FindProgramExtensionEnd(line);
    if (end >= 0) {
      name = line.GetLeft(static_cast<unsigned long>(end));
      rest = TString<unsigned short>(line, TOffset(end), TLength(0x7FFFFFFF));
    } else {
      // With no recognised extension the whole line is the program and rest stays empty.
      name = line;
    }
  }
  rest.Trim(kBlanks);
  // A rest with spaces but no quotes is taken as one argument, such as a path with blanks: x y
  // becomes "x y". A rest that already has a quote is left as it is.
  if (rest.Contains(static_cast<unsigned short>(' ')) &&
      !rest.Contains(static_cast<unsigned short>('"'))) {
    TString<unsigned short> quoted;
    quoted += static_cast<unsigned short>('"');
    quoted += rest;
    quoted += static_cast<unsigned short>('"');
    rest = quoted;
  }
  if (name.IsEmpty())
    name = line;
  program = name;
  if (!program.IsEmpty())
    program.ImposeFullFileName(DP_CurrentPath, nullptr);
}

// Keeps the pointers and copies no text, so the strings must stay valid as long as GetVersionText
// may be called.
void TSystem::NotifyVersion(TStaticString name, TStaticString version, TStaticString extra) {
  g_versionTexts[0] = name.GetString();
  g_versionTexts[1] = version.GetString();
  g_versionTexts[2] = extra.GetString();
}

char const* TSystem::GetVersionText(int index) {
  if (index < 0 || index > 2 || !g_versionTexts[index])
    return "?";
  return g_versionTexts[index];
}

bool TSystem::Explore(unsigned short const* folder) {
  TString<char> const path = TString<unsigned short>(folder).to_astr();
  return reinterpret_cast<INT_PTR>(
             ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

bool TSystem::IsWebAddress(char const* address) {
  if (!address)
    return false;
  // A quote or control character disqualifies the address. The cast to unsigned keeps characters
  // from 0x80 up from comparing as negative and being refused.
  for (char const* p = address; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == '"')
      return false;
  return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://") ||
         StartsWithNoCase(address, "mailto:");
}

bool TSystem::GoToWebSite(char const* address) {
  // Anything else could name a program or a document that the shell would run.
  if (!IsWebAddress(address))
    return false;
  if (reinterpret_cast<INT_PTR>(
          ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL)) > 32)
    return true;
  // ShellExecuteA failed, so the open command registered for ".htm" files is run directly with the
  // address.
  bool found = false;
  TString<char> const type = GetRegistryString(HKEY_CLASSES_ROOT, ".htm", nullptr, &found);
  if (!found || type.IsEmpty())
    return false;
  TString<char> command =
      GetRegistryString(HKEY_CLASSES_ROOT, type + "\\shell\\open\\command", nullptr, &found);
  if (!found || command.IsEmpty())
    return false;
  // The quoted placeholder is tried first, because cutting at a bare %1 would leave its opening
  // quote behind. "C:\b.exe" "%1" is cut at 11 and trimmed to "C:\b.exe"; anything after the
  // placeholder is dropped as well.
  long cut = command.Find("\"%1\"", 0);
  if (cut < 0)
    cut = command.Find("%1", 0);
  if (cut >= 0)
    command.KeepLeft(static_cast<unsigned long>(cut));
  command.TrimRight(" ");
  command += TString<char>(" ") + QuoteArgument(address);
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(nullptr, command.Buffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool TSystem::CreateEmailWindow(char const* address) {
  if (!address)
    return false;
  // The prefix satisfies the scheme test in IsWebAddress, while its check for quotes and control
  // characters still applies to the address.
  return GoToWebSite(TString<char>("mailto:") + address);
}
