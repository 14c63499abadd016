/*
 * Wraps the system's critical sections in lock classes, gives lockable objects a lock each and
 * lets scope objects pair entering with leaving. A scope object keeps only a pointer to its lock,
 * so the lock must outlive it. The sections are recursive: a thread that holds one may enter it
 * again and must leave it as many times.
 */
#include "foundation/sync/TCriticalSection.h"

#include <cstdlib>
#include <new>

TBasicCriticalSection::TBasicCriticalSection() {
  InitializeCriticalSection(&m_section);
}

TBasicCriticalSection::~TBasicCriticalSection() {
  DeleteCriticalSection(&m_section);
}

void TBasicCriticalSection::EnterCriticalSection() {
  ::EnterCriticalSection(&m_section);
}

void TBasicCriticalSection::LeaveCriticalSection() {
  ::LeaveCriticalSection(&m_section);
}

TCriticalSection::TCriticalSection() {
  Init();
}

TCriticalSection::TCriticalSection(TCriticalSection const&) {
  Init();
}

// No thread may hold or wait for the target's lock during an assignment, since its section is
// deleted and made anew. Self-assignment leaves it untouched.
TCriticalSection& TCriticalSection::operator=(TCriticalSection const& other) {
  if (this != &other) {
    DeleteCriticalSection(&m_section);
    Init();
  }
  return *this;
}

TCriticalSection::~TCriticalSection() {
  DeleteCriticalSection(&m_section);
}

void TCriticalSection::Init() {
  InitializeCriticalSection(&m_section);
}

void TCriticalSection::Enter() const {
  ::EnterCriticalSection(&m_section);
}

void TCriticalSection::Leave() const {
  ::LeaveCriticalSection(&m_section);
}

TMultithreadedObjectIndirect::TMultithreadedObjectIndirect() : m_lock(new TCriticalSection) {}

TMultithreadedObjectIndirect::TMultithreadedObjectIndirect(TMultithreadedObjectIndirect const&)
    : m_lock(new TCriticalSection) {}

TMultithreadedObjectIndirect::~TMultithreadedObjectIndirect() {
  delete m_lock;
}

TAutoCriticalSection::TAutoCriticalSection(TCriticalSection const& lock) : m_lock(&lock) {
  m_lock->Enter();
}

TAutoCriticalSection::TAutoCriticalSection(TCriticalSection const* lock) : m_lock(lock) {
  if (m_lock != nullptr) {
    m_lock->Enter();
  }
}

TAutoCriticalSection::~TAutoCriticalSection() {
  if (m_lock != nullptr) {
    m_lock->Leave();
  }
}

TAutoLock::TAutoLock(TMultithreadedObject const& object) : m_lock(&object.GetCriticalSection()) {
  m_lock->Enter();
}

// A null object becomes a null lock, which tells the destructor that there is nothing to leave.
TAutoLock::TAutoLock(TMultithreadedObject const* object)
    : m_lock(object != nullptr ? &object->GetCriticalSection() : nullptr) {
  if (m_lock != nullptr) {
    m_lock->Enter();
  }
}

TAutoLock::~TAutoLock() {
  if (m_lock != nullptr) {
    m_lock->Leave();
  }
}

namespace {
// Raw storage, so the lock is constructed by the first call and needs no heap.
alignas(TCriticalSection) unsigned char g_globalStorage[sizeof(TCriticalSection)];
TCriticalSection* g_global = nullptr;

void DestroyGlobalCriticalSection() {
  g_global->~TCriticalSection();
  // A call after this builds the lock again instead of returning the destroyed one.
  g_global = nullptr;
}
} // namespace

TCriticalSection& GetGlobalCriticalSection() {
  if (g_global == nullptr) {
    g_global = new (g_globalStorage) TCriticalSection;
    std::atexit(&DestroyGlobalCriticalSection);
  }
  return *g_global;
}
