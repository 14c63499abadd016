/*
 * Wraps a Windows module handle: it loads a library or adopts a given handle, keeps its own copy
 * of the name and passes look-ups on to the system. The loading constructors go through
 * LoadOrRelease to Load; the handle constructors and InitModule go through SetName, which asks the
 * system for the file path when no name is given. The destructor frees just a library loaded here.
 * String resources are read directly: FindString walks the string table in memory and both
 * LoadStringA overloads convert what it finds.
 */
#include "foundation/system/TModule.h"

#include "foundation/system/SystemDebug.h"
#include "foundation/text/CodePage.h"

#include <cstring>

namespace {

// Returns a new[] copy that the caller must delete[]; a null name becomes an empty string, so the
// result is never null.
char* CopyName(char const* name) {
  std::size_t const n = name ? std::strlen(name) : 0;
  char* copy = new char[n + 1];
  if (n)
    std::memcpy(copy, name, n);
  copy[n] = 0;
  return copy;
}

} // namespace

TModule::TModule(char const* name, bool load, bool mustLoad)
    : m_name(CopyName(name)), m_handle(nullptr), m_loadedHere(load) {
  if (load)
    LoadOrRelease(name, mustLoad);
}

TModule::TModule(unsigned short const* name, bool load, bool mustLoad)
    : m_name(nullptr), m_handle(nullptr), m_loadedHere(load) {
  static unsigned short const empty[] = {0};
  TString<char> const ansi = TString<unsigned short>(name ? name : empty).to_astr();
  m_name = CopyName(ansi);
  if (load)
    LoadOrRelease(ansi, mustLoad);
}

// m_name starts null because SetName deletes the old name, and the handle is set first because
// SetName needs it to find a path for an empty name.
TModule::TModule(char const* name, HINSTANCE handle)
    : m_name(nullptr), m_handle(handle), m_loadedHere(false) {
  SetName(name);
}

TModule::TModule(char const* name, HINSTANCE handle, char const*)
    : m_name(nullptr), m_handle(handle), m_loadedHere(false) {
  SetName(name);
}

TModule::~TModule() {
  if (m_loadedHere && IsLoaded())
    FreeLibrary(m_handle);
  delete[] m_name;
}

// A constructor that throws never runs the destructor, so the name copy
// would be lost with the half-made object.
void TModule::LoadOrRelease(char const* name, bool mustLoad) {
  try {
    Load(name, mustLoad);
  } catch (...) {
    delete[] m_name;
    m_name = nullptr;
    throw;
  }
}

void TModule::Load(char const* name, bool mustLoad) {
  // No critical-error or missing-file boxes for a library that may be absent.
  UINT const previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  m_handle = LoadLibraryA(name);
  // The error mode belongs to the whole process, so it is put back right after the load.
  SetErrorMode(previous);
  if (!IsLoaded() && mustLoad) {
    Monitor((TString<char>("TModule::Init ") + (name ? name : "")).c_str());
    throw 0;
  }
}

int TModule::Error(AException&, unsigned, unsigned) {
  int const answer = MessageBoxA(nullptr, "OK To resume", "Error",
                                 MB_YESNO | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND);
  return answer == IDYES ? 0 : -1;
}

void TModule::InitModule(HINSTANCE handle, char const*) {
  m_handle = handle;
  // An existing name is kept; an empty one is replaced by the path of the new handle, which is why
  // the handle is assigned first.
  SetName(m_name && m_name[0] ? TString<char>(m_name).c_str() : nullptr);
}

void TModule::SetName(char const* name) {
  // The text is copied before m_name is deleted, so a caller may pass the module's own name.
  TString<char> chosen(name ? name : "");
  if (IsLoaded() && chosen.IsEmpty()) {
    char path[MAX_PATH + 1];
    DWORD const n = ::GetModuleFileNameA(m_handle, path, MAX_PATH);
    // A return of MAX_PATH means the path was cut; the name is then left empty.
    path[n < MAX_PATH ? n : 0] = 0;
    chosen = path;
  }
  delete[] m_name;
  m_name = CopyName(chosen);
}

int TModule::GetModuleFileNameA(char* buffer, int size) const {
  return static_cast<int>(::GetModuleFileNameA(m_handle, buffer, static_cast<DWORD>(size)));
}

FARPROC TModule::GetProcAddress(char const* name) const {
  return IsLoaded() ? ::GetProcAddress(m_handle, name) : nullptr;
}

HRSRC TModule::FindResourceA(TResId id, char const* type) const {
  return ::FindResourceA(m_handle, id, type);
}

HGLOBAL TModule::LoadResource(HRSRC resource) const {
  return ::LoadResource(m_handle, resource);
}

unsigned long TModule::SizeofResource(HRSRC resource) const {
  return ::SizeofResource(m_handle, resource);
}

HBITMAP TModule::LoadBitmapA(TResId id) const {
  return ::LoadBitmapA(m_handle, id);
}

bool TModule::GetClassInfoA(char const* name, WNDCLASSA* info) const {
  return ::GetClassInfoA(m_handle, name, info) != 0;
}

HACCEL TModule::LoadAcceleratorsA(TResId id) const {
  return ::LoadAcceleratorsA(m_handle, id);
}
HMENU TModule::LoadMenuA(TResId id) const {
  return ::LoadMenuA(m_handle, id);
}
HCURSOR TModule::LoadCursorA(TResId id) const {
  return ::LoadCursorA(m_handle, id);
}
HICON TModule::LoadIconA(char const* name) const {
  return ::LoadIconA(m_handle, name);
}
HICON TModule::CopyIcon(HICON icon) {
  return ::CopyIcon(icon);
}

unsigned short const* TModule::FindString(unsigned id, unsigned& length) const {
  length = 0;
  if (!IsLoaded())
    return nullptr;
  // Strings are stored in blocks of 16, numbered from 1, under resource type 6 (RT_STRING): id 35
  // is in block 35 / 16 + 1 = 3, at index 35 % 16 = 3.
  HRSRC resource = ::FindResourceA(m_handle, MAKEINTRESOURCEA(id / 16 + 1), MAKEINTRESOURCEA(6));
  if (!resource)
    return nullptr;
  HGLOBAL loaded = ::LoadResource(m_handle, resource);
  auto const* p = static_cast<unsigned short const*>(loaded ? LockResource(loaded) : nullptr);
  if (!p)
    return nullptr;
  // A block holds 16 counted strings; none may run past the resource's end.
  auto const* const end = p + ::SizeofResource(m_handle, resource) / 2;
  for (unsigned i = 0; i < id % 16; ++i) {
    if (p >= end)
      return nullptr;
    // Each string is a length word followed by that many UTF-16 units; an empty one takes just its
    // zero length word.
    p += 1 + *p;
  }
  if (p >= end || p + 1 + *p > end)
    return nullptr;
  length = *p;
  // The text lies inside the resource and has no terminating zero, so callers must use length.
  return p + 1;
}

int TModule::LoadStringA(unsigned id, char* buffer, int size) const {
  unsigned length = 0;
  unsigned short const* text = FindString(id, length);
  if (size <= 0)
    return 0;
  buffer[0] = 0;
  if (!text || length == 0)
    return 0;
  TString<char> const ansi = TString<unsigned short>(text, TLength(length)).to_astr();
  int n = static_cast<int>(ansi.GetLength());
  if (n > size - 1)
    n = size - 1;
  std::memcpy(buffer, ansi.c_str(), static_cast<std::size_t>(n));
  buffer[n] = 0;
  return n;
}

TString<char> TModule::LoadStringA(unsigned id) const {
  unsigned length = 0;
  unsigned short const* text = FindString(id, length);
  if (!text || length == 0)
    return TString<char>();
  return TString<unsigned short>(text, TLength(length)).to_astr();
}
