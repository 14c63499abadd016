/*
 * Builds exceptions that own their texts, and either throws them or posts a heap copy as a window
 * or thread message. The many SetAndThrow forms build a temporary TException and meet in one
 * overload, where the thrower's mode picks the route. A posted address is listed before it is sent
 * and taken off the list by ClaimPostedException, which turns it back into an owned object. Failed
 * allocations come in through handlers installed at load and are raised by the same thrower. A
 * text that cannot be allocated is dropped, so exceptions stay copyable when memory is short.
 */
#include "foundation/errors/TException.h"

#include "foundation/errors/PostedException.h"
#include "foundation/sync/MessageAddresses.h"
#include "foundation/sync/TCommonThreadData.h"
#include "foundation/text/LocalizedStrings.h"

#include <windows.h>

#include <cstddef>
#include <memory>
#include <new>

namespace {

// Shared by the whole process and read when a posting thrower is constructed; 0 means no window is
// registered.
std::uintptr_t g_postWindow = 0;

// Null when text is null or empty, or when the string cannot be allocated: a
// text that cannot be kept must not turn into a second failure while raising.
TString<char>* NewText(char const* text) {
  if (text == nullptr || *text == 0)
    return nullptr;
  try {
    return new TString<char>(text);
  } catch (...) {
    return nullptr;
  }
}

// Makes a separate copy despite its name, so each exception deletes its own text. It catches
// everything because a failed new reaches NewHandler, which raises a TException rather than
// std::bad_alloc.
TString<char>* ShareText(TString<char> const* text) {
  if (text == nullptr)
    return nullptr;
  try {
    return new TString<char>(*text);
  } catch (...) {
    return nullptr;
  }
}

// why() returns a reference and needs an object that outlives the call; a local static is also
// ready if used during library load.
TString<char> const& EmptyText() {
  static TString<char> const empty;
  return empty;
}

// Raising allocates the exception's text; when that allocation fails too, the
// handler is entered again and must let it fail plainly instead of recursing.
thread_local bool t_raisingOutOfMemory = false;

void NewHandler() {
  if (t_raisingOutOfMemory)
    throw std::bad_alloc();
  t_raisingOutOfMemory = true;
  // The flag is up only while this text is built. If that allocation fails, the nested entry
  // throws std::bad_alloc, NewText turns it into a null text, and the exception is raised without
  // words.
  TException exception("Out of memory");
  t_raisingOutOfMemory = false;
  TExceptionThrower(false).SetAndThrow(exception);
}

// Returning 0 tells the runtime to give up, so its allocation fails in the ordinary way. The
// second return is not reached, since NewHandler leaves by an exception.
int __cdecl RuntimeNewHandler(std::size_t) {
  if (t_raisingOutOfMemory)
    return 0;
  NewHandler();
  return 0;
}

struct TExceptionHandlerInstaller {
  TExceptionHandlerInstaller() { InitExceptionHandler(); }
} const g_installer;

} // namespace

AException::AException() : m_why(nullptr) {}

AException::AException(TString<char> const& why) : m_why(ShareText(&why)) {}

AException::AException(AException const& other) : m_why(ShareText(other.m_why)) {}

AException& AException::operator=(AException const& other) {
  if (this != &other) {
    TString<char>* why = ShareText(other.m_why);
    delete m_why;
    m_why = why;
  }
  return *this;
}

AException::~AException() {
  delete m_why;
}

TString<char> const& AException::why() const {
  return m_why ? *m_why : EmptyText();
}

// What is thrown is a plain AException with a copy of m_why, even when called on a derived object.
// The texts and code of a TException travel only through TExceptionThrower.
void AException::raise() const {
  throw AException(*this);
}

TException::TException() : m_code(0), m_reserved(0), m_text(nullptr), m_text2(nullptr) {}

// The text goes to m_text and the base is built without one, so why() stays empty for a TException
// made from texts.
TException::TException(char const* text) : TException() {
  Assign(text, nullptr);
}

TException::TException(char const* text, char const* text2) : TException() {
  Assign(text, text2);
}

TException::TException(char const* text, unsigned long code) : TException() {
  Assign(text, nullptr);
  m_code = static_cast<std::uint32_t>(code);
}

TException::TException(char const* text, char const* text2, unsigned long code) : TException() {
  Assign(text, text2);
  m_code = static_cast<std::uint32_t>(code);
}

TException::TException(TException const& other)
    : AException(other), m_code(other.m_code), m_reserved(other.m_reserved),
      m_text(ShareText(other.m_text)), m_text2(ShareText(other.m_text2)) {}

TException& TException::operator=(TException const& other) {
  if (this != &other) {
    AException::operator=(other);
    // Both copies are made before the old texts are freed. A copy that fails leaves null here, so
    // the target then has no text rather than its old one.
    TString<char>* text = ShareText(other.m_text);
    TString<char>* text2 = ShareText(other.m_text2);
    FreeTexts();
    m_text = text;
    m_text2 = text2;
    m_code = other.m_code;
    m_reserved = other.m_reserved;
  }
  return *this;
}

TException::~TException() {
  FreeTexts();
}

// Overwrites both pointers without freeing them, so it may run only while they are null, as in the
// constructors.
void TException::Assign(char const* text, char const* text2) {
  m_text = NewText(text);
  m_text2 = NewText(text2);
}

void TException::FreeTexts() {
  delete m_text;
  delete m_text2;
  m_text = nullptr;
  m_text2 = nullptr;
}

char const* TException::GetText() const {
  return m_text ? m_text->c_str() : "";
}

char const* TException::GetSecondText() const {
  return m_text2 ? m_text2->c_str() : "";
}

void TException::NotifyPostHandle(std::uintptr_t window) {
  g_postWindow = window;
}

std::uintptr_t TException::GetPostHandle() {
  return g_postWindow;
}

// The target is fixed here: a window registered or removed later does not redirect a thrower that
// already exists. At most one of m_thread and m_window is set.
TExceptionThrower::TExceptionThrower(bool post) : m_thread(kNoThread), m_window(0) {
  if (!post)
    return;
  if (g_postWindow != 0)
    m_window = g_postWindow;
  else
    m_thread = GetLibraryMainThreadId();
}

void TExceptionThrower::SetAndThrow(TException const& exception) {
  if (!IsPosting())
    throw TException(exception);
  // The receiver owns the copy; when nothing can receive it, it is ours to free.
  auto copy = std::make_unique<TException>(exception);
  // Recorded before it is posted: the receiver may claim it at once.
  ListMessageAddress(copy.get());
  BOOL posted = m_window != 0
                    ? PostMessageA(reinterpret_cast<HWND>(m_window), kPostedExceptionMessage, 0,
                                   reinterpret_cast<LPARAM>(copy.get()))
                    : PostThreadMessageA(m_thread, kPostedExceptionMessage, 0,
                                         reinterpret_cast<LPARAM>(copy.get()));
  // On success the message owns the copy. On failure the address leaves the list first and the
  // unique_ptr frees the copy afterwards, so the list does not keep the address of freed memory.
  if (posted)
    copy.release();
  else
    TakeMessageAddress(reinterpret_cast<std::uintptr_t>(copy.get()));
}

std::unique_ptr<TException> ClaimPostedException(std::intptr_t lParam) {
  auto const address = static_cast<std::uintptr_t>(lParam);
  // The value is treated as a pointer only after the list has confirmed it. Taking it also removes
  // the entry, so a second claim of the same address gives null.
  if (!TakeMessageAddress(address))
    return nullptr;
  return std::unique_ptr<TException>(reinterpret_cast<TException*>(address));
}

void TExceptionThrower::SetAndThrow() {
  SetAndThrow(TException());
}

void TExceptionThrower::SetAndThrow(char const* text) {
  SetAndThrow(TException(text));
}

void TExceptionThrower::SetAndThrow(char const* text, char const* text2) {
  SetAndThrow(TException(text, text2));
}

void TExceptionThrower::SetAndThrow(char const* text, unsigned long code) {
  SetAndThrow(TException(text, code));
}

void TExceptionThrower::SetAndThrow(char const* text, char const* text2, unsigned long code) {
  SetAndThrow(TException(text, text2, code));
}

// The id is looked up before anything is thrown or posted, so the receiver gets finished text and
// needs no string table.
void TExceptionThrower::SetAndThrow(TResMess text) {
  SetAndThrow(TException(GetStaticString(text.id)));
}

void TExceptionThrower::SetAndThrow(TResMess text, TResMess text2) {
  SetAndThrow(TException(GetStaticString(text.id), GetStaticString(text2.id)));
}

void TExceptionThrower::SetAndThrow(TResMess text, unsigned long code) {
  SetAndThrow(TException(GetStaticString(text.id), code));
}

void TExceptionThrower::SetAndThrow(TResMess text, TResMess text2, unsigned long code) {
  SetAndThrow(TException(GetStaticString(text.id), GetStaticString(text2.id), code));
}

namespace {

template <class F> F RuntimeFunction(HMODULE runtime, char const* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(runtime, name)));
}

// The runtime's own handler makes malloc fail through it as new does. Its
// setter is exported under a C++ name that the import libraries of both
// targets do not agree on, so both are bound by name.
void InstallRuntimeNewHandler() {
  HMODULE runtime = GetModuleHandleA("msvcrt.dll");
  if (runtime == nullptr)
    return;
  using THandler = int(__cdecl*)(std::size_t);
  using TSetHandler = THandler(__cdecl*)(THandler);
  using TSetMode = int(__cdecl*)(int);
  auto setHandler = RuntimeFunction<TSetHandler>(runtime, "_set_new_handler");
  // The decorated name contains the type of the size_t parameter, which differs between 64-bit and
  // 32-bit builds.
  if (setHandler == nullptr)
    setHandler = RuntimeFunction<TSetHandler>(
        runtime, sizeof(void*) == 8 ? "?_set_new_handler@@YAP6AH_K@Z@P6AH_K@Z@Z"
                                    : "?_set_new_handler@@YAP6AHI@Z@P6AHI@Z@Z");
  auto setMode = RuntimeFunction<TSetMode>(runtime, "_set_new_mode");
  if (setHandler == nullptr || setMode == nullptr)
    return;
  // Nothing is changed unless both functions were found. The handler goes in before mode 1, which
  // makes malloc call it, so malloc does not reach an earlier handler in between.
  setHandler(RuntimeNewHandler);
  setMode(1);
}

} // namespace

void InitExceptionHandler() {
  // C++17 never calls an unexpected-exception handler (throw lists are gone
  // from the language), so only the allocation side remains.
  std::set_new_handler(NewHandler);
  InstallRuntimeNewHandler();
}
