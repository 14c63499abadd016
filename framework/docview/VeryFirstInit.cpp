/*
 * Runs a program's start-up and turns command lines into document strings. VeryFirstInit looks for
 * a running main window; if there is one, HandOver builds the document string with
 * BuildCommandLineDocumentName and sends it, and ReadCopyDataText decodes such a record at the
 * receiving end. Otherwise the steps build on one another: language, resource library, string
 * file, then the checks that show message boxes. The thread's TUIThreadData keeps the language and
 * the string mapping, while gProbes supplies the system's answers and must be replaced before
 * VeryFirstInit to affect it.
 */
#include "framework/docview/VeryFirstInit.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/files/TFileName.h"
#include "foundation/files/TMemoryMappedFile.h"
#include "foundation/system/TModule.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"
#include "framework/base/UvelleMessages.h"
#include "framework/controls/TControl.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/docview/TDocManager.h"
#include "framework/graphics/TGdiBase.h"
#include "framework/window/TCommCtrl.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"

#include <cstdint>
#include <cstring>

namespace {

int SystemPlatformId() {
  OSVERSIONINFOA version{};
  // GetVersionExA fails unless the size is filled in beforehand.
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExA(&version)) {
    // A failed query counts as NT, so it cannot by itself make the start-up refuse the platform.
    return VER_PLATFORM_WIN32_NT;
  }
  return static_cast<int>(version.dwPlatformId);
}

int SystemDisplayBits() {
  HDC const dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  if (dc == nullptr) {
    // With no display context 32 bits are assumed, which avoids the few-colours question.
    return 32;
  }
  // Planar displays spread a pixel over planes: 4 planes of 1 bit give 4, one plane of 32 bits
  // gives 32.
  int const bits = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
  DeleteDC(dc);
  return bits;
}

TStartupProbes gProbes{SystemPlatformId, SystemDisplayBits, GetLocalTime};

// A path without a drive is taken relative to the program's folder.
TString<char> ProgramRelative(char const* path) {
  TString<char> text(path);
  if (text.GetLength() >= 2 && text[1] == ':') {
    return text;
  }
  char program[MAX_PATH + 1];
  DWORD const n = GetModuleFileNameA(nullptr, program, MAX_PATH);
  // A return of MAX_PATH means the name was cut off and 0 means failure; both leave an empty
  // string, not a wrong folder.
  program[n < MAX_PATH ? n : 0] = 0;
  TString<char> folder(program);
  long const slash = folder.FindLast('\\');
  folder.KeepLeft(static_cast<unsigned long>(slash + 1));
  return folder + text;
}

bool FileExists(TString<char> const& path) {
  DWORD const attributes = GetFileAttributesA(path.c_str());
  // A directory of that name does not count as a file.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The first entry of the language, else the terminating one.
TLanguageFile const* EntryOf(TLanguageFile const* table, int language) {
  TLanguageFile const* entry = table;
  // The table must end with an entry of language 0; nothing else stops the search for a language
  // it lacks.
  while (entry->Language != 0 && entry->Language != language) {
    ++entry;
  }
  return entry;
}

// The entry of language 0 also carries a path, which serves as the fallback when a language's own
// file is missing.
TLanguageFile const* TerminatingEntry(TLanguageFile const* table) {
  return EntryOf(table, 0);
}

// The caption of the start-up's boxes: the program file's title.
TString<char> ProgramTitle(TEarlyInitInfo const& info) {
  TString<char> title(info.Argc > 0 && info.Argv ? info.Argv[0] : "");
  long const slash = title.FindLastOf("\\/");
  if (slash >= 0) {
    title.CutLeft(static_cast<unsigned long>(slash + 1));
  }
  return title;
}

// A second start: the running instance comes to the front and gets the
// document string, when there is one to open.
void HandOver(HWND running, TEarlyInitInfo const& info) {
  SetForegroundWindow(running);
  if (IsIconic(running)) {
    ShowWindow(running, SW_RESTORE);
  }
  TString<unsigned short> const document = BuildCommandLineDocumentName(info.Argc, info.Argv);
  TString<char> const text(document.c_str());
  // With nothing to open, or "_NR_", bringing the window forward is all that happens.
  if (text.IsEmpty() || std::strcmp(text.c_str(), "_NR_") == 0) {
    return;
  }
  COPYDATASTRUCT data{};
  data.dwData = 0;
  // The terminating zero is sent too, so even a one-letter text makes two bytes.
  data.cbData = static_cast<DWORD>(text.GetLength() + 1);
  data.lpData = const_cast<char*>(text.c_str());
  // SendMessageA returns only after the receiver has handled the message, so the local text
  // outlives its use there.
  SendMessageA(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// Maps the whole string file for the run and makes it the foundation's table.
void MapStringFile(TUIThreadData& data, TString<char> const& path) {
  auto* const mapping =
      new TMemoryMappedFile(TFileName(path.c_str()), TFile::OF_Read | TFile::OF_ShareRead, true, 0);
  char const* const start = mapping->GetStart();
  // The foundation reads its entries straight from the mapped bytes, so a mapping it accepts must
  // stay alive; a refused one is deleted before the throw.
  if (start == nullptr ||
      !NotifyStringTable(reinterpret_cast<TStringEntry const*>(start), mapping->GetSize())) {
    delete mapping;
    throw TException(GetStaticString(kMsgDamagedFile), path.c_str());
  }
  data.StringFileMapping = mapping;
}

// Days since a fixed origin, counted the simple way: every year 365 days.
long TodayNumber() {
  static int const kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  SYSTEMTIME now;
  gProbes.LocalTime(&now);
  // 1 March 2001 gives 365 * 2001 + 31 + 28 + 0 = 730424. Leap days are not counted, so 29
  // February and 1 March of one year share a number, which is close enough for periods of 30 days.
  long day = 365L * now.wYear;
  for (int month = 1; month < now.wMonth; ++month) {
    day += kMonthDays[month - 1];
  }
  return day + now.wDay - 1;
}

void TellPeriod(TEarlyInitInfo const& info) {
  long day = TDocManager::GetRegistryInt("General", "iom", 0);
  long const today = TodayNumber();
  // The stored day is renewed only once it is more than 30 days old, so the period stays the same
  // between renewals. With 730400 stored and today 730424 it is kept, and the callback gets 730400
  // / 30 = 24346, modulo 12 = 10. A first start finds 0 and stores today.
  if (today - day > 30) {
    TDocManager::SetRegistryInt("General", "iom", today);
    day = today;
  }
  info.PeriodCallback(static_cast<std::int32_t>((day / 30) % 12));
}

TString<unsigned short> Wide(char const* text) {
  return TString<unsigned short>(text);
}

bool IsBlank(unsigned short c) {
  return c == ' ' || c == '\t';
}

TString<unsigned short> Trimmed(TString<unsigned short> text) {
  unsigned long start = 0;
  unsigned long end = text.GetLength();
  while (start < end && IsBlank(text[start])) {
    ++start;
  }
  // Comparing with start keeps an all-blank text from running below it; the result is then empty.
  while (end > start && IsBlank(text[end - 1])) {
    --end;
  }
  return text.GetRange(start, end - start);
}

// A number of the command line: blanks, then decimal digits only (none is
// 0, as for strtol); false for a sign, another character or a value past the
// largest 32-bit number.
bool ReadRegionNumber(char const* text, char const* end, std::int64_t& value) {
  while (text < end && (*text == ' ' || *text == '\t')) {
    ++text;
  }
  value = 0;
  for (; text < end; ++text) {
    if (*text < '0' || *text > '9') {
      return false;
    }
    value = value * 10 + (*text - '0');
    // Checked after each digit, so value never exceeds INT32_MAX before the next multiplication
    // and the 64-bit arithmetic cannot overflow.
    if (value > INT32_MAX) {
      return false;
    }
  }
  return true;
}

long FindChar(TString<unsigned short> const& text, unsigned short c) {
  for (unsigned long i = 0; i < text.GetLength(); ++i) {
    if (text[i] == c) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

} // namespace

TString<unsigned short> BuildCommandLineDocumentName(int argc, char** argv) {
  TString<unsigned short> options;
  // The region counts only as the second argument after the program. "/REGION:100,50" becomes
  // "|SL=100 |SR=149 |CRS=100".
  if (argc >= 3 && argv[2] && std::strncmp(argv[2], "/REGION:", 8) == 0) {
    char const* const numbers = argv[2] + 8;
    char const* const comma = std::strchr(numbers, ',');
    std::int64_t start = 0;
    std::int64_t length = 0;
    // A length of 0 is refused because the region's end would fall before its start. An empty
    // start reads as 0, so "/REGION:,50" begins at 0.
    if (comma && ReadRegionNumber(numbers, comma, start) &&
        ReadRegionNumber(comma + 1, comma + std::strlen(comma), length) && length != 0) {
      options = Wide(RegionOptions(start, length).c_str());
    }
    // Drops the region and whatever follows it, even when its numbers were refused, so that none
    // of it reaches the extra text.
    argc = 2;
  }
  if (argc < 2 || argv == nullptr) {
    return TString<unsigned short>();
  }
  int index = 1;
  // The first argument holding ':' or '|' is taken as the document; earlier ones are passed over.
  while (index < argc && (argv[index] == nullptr || (std::strchr(argv[index], ':') == nullptr &&
                                                     std::strchr(argv[index], '|') == nullptr))) {
    ++index;
  }
  if (index >= argc) {
    return TString<unsigned short>();
  }
  TString<unsigned short> const argument = Wide(argv[index]);
  if (std::strcmp(TString<char>(Trimmed(argument).c_str()).c_str(), "|_NR_") == 0) {
    return Wide("_NR_");
  }
  long const colon = FindChar(argument, ':');
  // A path needs a drive letter before its colon; an argument with only '|' ends here as nothing
  // to open.
  if (colon <= 0) {
    return TString<unsigned short>();
  }
  // Starts at the drive letter and drops what stands before it: "/oC:\a.txt" yields "C:\a.txt".
  TString<unsigned short> path = argument.GetFrom(static_cast<unsigned long>(colon - 1));
  // Every later argument goes to the extra text: one holding '|' as it is,
  // any other after one blank. A path with blanks comes as one argument.
  TString<unsigned short> extra;
  for (int i = index + 1; i < argc; ++i) {
    if (argv[i] == nullptr) {
      continue;
    }
    if (std::strchr(argv[i], '|') == nullptr) {
      extra += Wide(" ");
    }
    extra += Wide(argv[i]);
  }
  path = Trimmed(path);
  if (path.IsEmpty()) {
    return TString<unsigned short>();
  }
  WIN32_FIND_DATAW found{};
  // The search both proves that the path exists and supplies the long name used below.
  HANDLE const search = FindFirstFileW(reinterpret_cast<wchar_t const*>(path.c_str()), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return TString<unsigned short>();
  }
  FindClose(search);
  long lastSeparator = -1;
  for (unsigned long i = 0; i < path.GetLength(); ++i) {
    if (path[i] == '\\' || path[i] == '/') {
      lastSeparator = static_cast<long>(i);
    }
  }
  // Only the last component is replaced: of "C:\docs\LONGNA~1.TXT" the first 8 characters,
  // "C:\docs\", stay and the found name follows. Folders keep the spelling they were given.
  path.KeepLeft(static_cast<unsigned long>(lastSeparator + 1));
  path += reinterpret_cast<unsigned short const*>(found.cFileName);
  if (!extra.IsEmpty()) {
    // Options must be set off from the path by '|'. A later argument SL=5 arrives here as " SL=5"
    // and is appended as "| SL=5"; text already starting with '|' gets no second one.
    if (extra[0] != '|') {
      path += Wide("|");
    }
    path += extra;
  } else {
    // Region options are used only without extra text; they are empty when no valid region was
    // given.
    path += options;
  }
  return path;
}

TString<char> RegionOptions(std::int64_t start, std::int64_t length) {
  TString<char> text;
  // Both numbers are bounded before they are added, so the sum cannot wrap, and each value fits
  // the 32-bit long that %ld prints.
  if (start >= 0 && length >= 0 && start <= INT32_MAX && length <= INT32_MAX &&
      start + length - 1 <= INT32_MAX) {
    text.Format("|SL=%ld |SR=%ld |CRS=%ld", static_cast<long>(start),
                static_cast<long>(start + length - 1), static_cast<long>(start));
  }
  return text;
}

bool IsDeviceName(char const* component) {
  if (component == nullptr) {
    return false;
  }
  char const* first = component;
  while (*first == ' ' || *first == '\t') {
    ++first;
  }
  char const* end = first;
  while (*end && *end != '.') {
    ++end;
  }
  // Blanks before the dot are cut as well: " lpt1 .x" is reduced to "lpt1", of length 4.
  while (end > first && (end[-1] == ' ' || end[-1] == '\t')) {
    --end;
  }
  std::size_t const length = static_cast<std::size_t>(end - first);
  static char const* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
  for (char const* device : kDevices) {
    // Lengths are compared first, so neither "CONSOLE" nor "CO" passes for "CON".
    if (length == std::strlen(device) && _strnicmp(first, device, length) == 0) {
      return true;
    }
  }
  return length == 4 && (_strnicmp(first, "COM", 3) == 0 || _strnicmp(first, "LPT", 3) == 0) &&
         first[3] >= '0' && first[3] <= '9';
}

bool ReadCopyDataText(COPYDATASTRUCT const* data, TString<char>& text) {
  text.Clear();
  // A null pointer with a size of 0 is accepted: the result is true with an empty text, so callers
  // must tell that from a refusal by the return value.
  if (data == nullptr || data->dwData != 0 || (data->cbData > 0 && data->lpData == nullptr)) {
    return false;
  }
  auto const* const bytes = static_cast<char const*>(data->lpData);
  unsigned long length = 0;
  // The bound is tested before the byte is read, as the sender need not have ended the text with a
  // zero.
  while (length < data->cbData && bytes[length] != 0) {
    ++length;
  }
  if (length > 0) {
    text = TString<char>(bytes, TLength(length));
  }
  return true;
}

void SetStartupProbes(TStartupProbes const& probes) {
  // Each probe falls back separately, so one can be replaced while the others still ask the
  // system.
  gProbes.PlatformId = probes.PlatformId ? probes.PlatformId : SystemPlatformId;
  gProbes.DisplayBits = probes.DisplayBits ? probes.DisplayBits : SystemDisplayBits;
  gProbes.LocalTime = probes.LocalTime ? probes.LocalTime : GetLocalTime;
}

bool VeryFirstInit(TEarlyInitInfo* info) {
  SetEarlyInitInfo(info);
  TUIThreadData* const data = GetUIThreadData();
  if (data == nullptr) {
    return true;
  }
  if (data->WindowPtrMessage == 0) {
    // The whole pointer-sized handle: two programs never share the name.
    TString<char> name;
    name.Format("QzGetWindowPtr(%I64X)",
                static_cast<unsigned long long>(
                    reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr))));
    data->WindowPtrMessage = RegisterWindowMessageA(name.c_str());
  }
  data->EarlyInitInfo = info;
  if (info) {
    data->NoMdiTabs = info->NoMdiTabs;
    data->SlipCloseBox = info->SlipCloseBox;
    if (info->MainWindowClass) {
      // Done before graphics, libraries and files are set up, so a second start ends without
      // loading them.
      if (HWND const running = FindWindowA(info->MainWindowClass, nullptr)) {
        HandOver(running, *info);
        return false;
      }
    }
  }
  // Graphics state first: the resource modules and everything after them may
  // already paint.
  InitThreadGdiResources();
  TControl::InitRichEdit();
  if (info == nullptr) {
    return true;
  }
  TCommCtrl::IsAvailable();
  if (info->CommonResourceDll) {
    auto* const common = new TModule(ProgramRelative(info->CommonResourceDll).c_str(), true, true);
    SetCommonRsc(common, true);
    SetGlobalCommonRsc(common);
  }
  // The low 10 bits of a locale id are its primary language, so regional variants share an entry:
  // 0x0409 and 0x0809 both give 9.
  int language = static_cast<int>(GetSystemDefaultLCID() & 0x3FF);
  long const stored = TDocManager::GetRegistryInt("General", "Language", language);
  // A stored 0 keeps the system's language, since 0 marks the end of the language tables.
  if (stored != 0) {
    language = static_cast<int>(stored);
  }
  data->LanguageId = language;
  if (info->ResourceDlls == nullptr) {
    // The program carries its localized resources itself.
    NotifyLocalizedStringDll(GetModuleHandleA(nullptr));
  } else {
    TString<char> path = ProgramRelative(EntryOf(info->ResourceDlls, language)->Path);
    if (!FileExists(path)) {
      // The terminating entry holds no language of its own, so the fallback takes its path but the
      // first entry's language.
      language = info->ResourceDlls->Language;
      path = ProgramRelative(TerminatingEntry(info->ResourceDlls)->Path);
    }
    auto* const localized = new TModule(path.c_str(), true, true);
    SetLocalizedRsc(localized, true);
    SetGlobalLocalizedRsc(localized);
    NotifyLocalizedStringDll(localized->GetHandle());
  }
  // Set again because the fallback above may have changed it; the string file below is looked up
  // by the same language, to match the resources.
  data->LanguageId = language;
  if (info->StringFiles) {
    TString<char> path = ProgramRelative(EntryOf(info->StringFiles, language)->Path);
    if (!FileExists(path)) {
      // Falling back here changes only the file; LanguageId keeps the language of the resources.
      path = ProgramRelative(TerminatingEntry(info->StringFiles)->Path);
    }
    MapStringFile(*data, path);
    if (info->BindStringsCallback) {
      // The callback gets the start of the mapped file, so it must run after MapStringFile, which
      // throws instead of leaving no mapping.
      info->BindStringsCallback(data->StringFileMapping->GetStart());
    }
  }
  if (info->PeriodCallback) {
    TellPeriod(*info);
  }
  TString<char> const caption = ProgramTitle(*info);
  // The checks wait until the strings are loaded because their boxes name their texts by message
  // id.
  int const platform = gProbes.PlatformId();
  if (platform != VER_PLATFORM_WIN32_WINDOWS && platform != VER_PLATFORM_WIN32_NT) {
    Uvelle::ShowMessageBox(kMsgUnsupportedPlatform, caption.c_str(), MB_OK | MB_ICONSTOP);
    return false;
  }
  // The question appears only below 8 bits, and only the answer No ends the start.
  if (gProbes.DisplayBits() < 8 && Uvelle::ShowMessageBox(kMsgFewColoursQuestion, caption.c_str(),
                                                          MB_YESNO | MB_ICONEXCLAMATION) == IDNO) {
    return false;
  }
  // Reached only by a start that has passed every check; a null record returns earlier and creates
  // no template list here.
  TDocManager::CreateTemplateList();
  return true;
}
