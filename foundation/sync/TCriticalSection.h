// Critical sections and scope locks over the system's critical sections, and the
// one process-wide lock of the library. A copy of a lock-owning object gets a
// fresh lock of its own; nothing is ever shared by copying.
#ifndef FOUNDATION_SYNC_TCRITICALSECTION_H
#define FOUNDATION_SYNC_TCRITICALSECTION_H

#include "foundation/BascorApi.h"

#include <windows.h>

class BASCOR_API TBasicCriticalSection {
public:
  TBasicCriticalSection();
  ~TBasicCriticalSection();
  TBasicCriticalSection(TBasicCriticalSection const&) = delete;
  TBasicCriticalSection& operator=(TBasicCriticalSection const&) = delete;

  void EnterCriticalSection();
  void LeaveCriticalSection();

private:
  CRITICAL_SECTION m_section;
};

class BASCOR_API TCriticalSection {
public:
  TCriticalSection();
  TCriticalSection(TCriticalSection const&);
  TCriticalSection& operator=(TCriticalSection const& other);
  ~TCriticalSection();

  // Const so that a lock reached through a constant reference can be taken.
  void Enter() const;
  void Leave() const;

private:
  void Init();

  mutable CRITICAL_SECTION m_section;
};

// A base of lockable classes: one lock per object.
class BASCOR_API TMultithreadedObject {
public:
  TMultithreadedObject() {}
  TMultithreadedObject(TMultithreadedObject const&) {}
  TMultithreadedObject& operator=(TMultithreadedObject const&) { return *this; }
  ~TMultithreadedObject() {}

  void LockAccess() const { m_lock.Enter(); }
  void UnlockAccess() const { m_lock.Leave(); }
  TCriticalSection const& GetCriticalSection() const { return m_lock; }

private:
  TCriticalSection m_lock;
};

// The same with the lock on the heap, so that the object stays one pointer.
class BASCOR_API TMultithreadedObjectIndirect {
public:
  TMultithreadedObjectIndirect();
  TMultithreadedObjectIndirect(TMultithreadedObjectIndirect const&);
  TMultithreadedObjectIndirect& operator=(TMultithreadedObjectIndirect const&) { return *this; }
  ~TMultithreadedObjectIndirect();

  void LockAccess() const { m_lock->Enter(); }
  void UnlockAccess() const { m_lock->Leave(); }
  TCriticalSection const& GetCriticalSection() const { return *m_lock; }

private:
  TCriticalSection* m_lock;
};

// Enters at construction (the pointer forms only when not null), leaves at
// destruction what was entered.
class BASCOR_API TAutoCriticalSection {
public:
  explicit TAutoCriticalSection(TCriticalSection const& lock);
  explicit TAutoCriticalSection(TCriticalSection const* lock);
  ~TAutoCriticalSection();
  TAutoCriticalSection(TAutoCriticalSection const&) = delete;
  TAutoCriticalSection& operator=(TAutoCriticalSection const&) = delete;

private:
  TCriticalSection const* m_lock;
};

class BASCOR_API TAutoLock {
public:
  explicit TAutoLock(TMultithreadedObject const& object);
  explicit TAutoLock(TMultithreadedObject const* object);
  ~TAutoLock();
  TAutoLock(TAutoLock const&) = delete;
  TAutoLock& operator=(TAutoLock const&) = delete;

private:
  TCriticalSection const* m_lock;
};

// One process-wide lock, made by the first call (which must come before other
// threads use it) and deleted when the library is unloaded.
BASCOR_API TCriticalSection& GetGlobalCriticalSection();

#endif
