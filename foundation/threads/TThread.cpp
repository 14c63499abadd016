#include "foundation/threads/TThread.h"

#include "foundation/errors/GuardedCall.h"
#include "foundation/sync/TCommonThreadData.h"

#include <windows.h>

#include <process.h>

TThread::TThread(char const* name)
    : m_flags(kAutoDeath), m_name(name), m_id(0), m_handle(nullptr), m_suspendCount(0),
      m_exitCode(0) {}

TThread::TThread(void* handle, unsigned long id, char const* name)
    : m_flags(kCreated), m_name(name), m_id(id), m_handle(handle), m_suspendCount(0),
      m_exitCode(0) {}

TThread::~TThread() {
  if (IsAutoDeathActive()) {
    WaitForEnd(INFINITE);
  }
}

unsigned long TThread::MainLoop() {
  return 0;
}

unsigned __stdcall TThread::Starter(void* argument) {
  TThread* target = static_cast<TThread*>(argument);
  InitThreadDataOfCommonLibrary();
  // A thread whose loop fails ends with -1, and the main thread is told why.
  unsigned long const result =
      GuardedCall(static_cast<unsigned long>(-1), [target] { return target->MainLoop(); });
  if (target->IsSelfDestructible()) {
    target->m_flags &= ~kAutoDeath;
    // Nobody waits for a thread that deletes itself: its handle is closed
    // here or never. Only after the object has gone, so that what the object
    // owns (a controller that sets the thread's priority) never meets a
    // closed handle, or another object's under a reused value.
    void* const handle = target->m_handle;
    delete target;
    if (handle) {
      CloseHandle(handle);
    }
  }
  EndThreadDataOfCommonLibrary();
  return result;
}

bool TThread::SetupAndRun(TThread* target, long priority, bool suspended, long stackSize) {
  if (suspended) {
    m_suspendCount.store(1, std::memory_order_relaxed);
  }
  // Always created suspended: the handle, the created flag and the priority are
  // stored before the thread can run, so a self-destructible thread that ends
  // at once never meets a half-written (or deleted) object.
  unsigned id = 0;
  std::uintptr_t const handle =
      _beginthreadex(nullptr, static_cast<unsigned>(stackSize > 0 ? stackSize : 0), &Starter,
                     target, CREATE_SUSPENDED, &id);
  m_id = id;
  m_handle = reinterpret_cast<void*>(handle);
  bool const created = handle != 0 && handle != static_cast<std::uintptr_t>(-1);
  if (!created) {
    m_handle = nullptr;
    if (suspended) {
      m_suspendCount.store(0, std::memory_order_relaxed);
    }
    return false;
  }
  m_flags |= kCreated;
  if (priority != 0) {
    SetThreadPriority(m_handle, static_cast<int>(priority));
  }
  if (!suspended) {
    ResumeThread(m_handle);
  }
  return true;
}

bool TThread::WaitForEnd(unsigned long timeout) {
  if (m_handle == nullptr) {
    return true;
  }
  if (WaitForSingleObject(m_handle, timeout) == WAIT_TIMEOUT) {
    return false;
  }
  CloseHandle(m_handle);
  m_handle = nullptr;
  return true;
}

bool TThread::IsTerminated() {
  if (!IsCreated()) {
    return false;
  }
  if (m_handle == nullptr) {
    return true;
  }
  return WaitForSingleObject(m_handle, 0) == WAIT_OBJECT_0;
}

long TThread::Suspend() {
  m_suspendCount.fetch_add(1, std::memory_order_relaxed);
  return static_cast<long>(SuspendThread(m_handle));
}

long TThread::Resume() {
  m_suspendCount.fetch_sub(1, std::memory_order_relaxed);
  return static_cast<long>(ResumeThread(m_handle));
}

void TThread::Terminate(unsigned long exitCode) {
  TerminateThread(m_handle, exitCode);
  // The handle is of no use once the field is cleared: closed, not leaked.
  if (m_handle != nullptr && m_handle != GetCurrentThread()) {
    CloseHandle(m_handle);
  }
  m_handle = nullptr;
}

void TThread::Init(void* handle, unsigned long id) {
  m_handle = handle;
  m_id = id;
  m_flags &= ~kAutoDeath;
  if (handle != nullptr) {
    m_flags |= kCreated;
  } else {
    m_flags &= ~kCreated;
  }
}

void TThread::SetHandleAndId(void* handle, unsigned long id) {
  m_handle = handle;
  m_id = id;
}

void TThread::InitAsCurrentThread(char const* name) {
  m_name = name;
  m_flags &= ~kAutoDeath;
  Init(GetCurrentThread(), GetCurrentThreadId());
}

void TThread::SetAutoDeathMode(bool on) {
  if (on) {
    m_flags |= kAutoDeath;
  } else {
    m_flags &= ~kAutoDeath;
  }
}

long TThread::GetPriority() const {
  return GetThreadPriority(m_handle);
}

bool TThread::SetPriority(long priority) {
  return SetThreadPriority(m_handle, static_cast<int>(priority)) != FALSE;
}

unsigned long TThread::GetPriorityClass() const {
  return ::GetPriorityClass(GetCurrentProcess());
}

bool TThread::SetPriorityClass(unsigned long priorityClass) {
  return ::SetPriorityClass(GetCurrentProcess(), priorityClass) != FALSE;
}

bool TThread::PostThreadMessageA(unsigned int message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
  return ::PostThreadMessageA(m_id, message, wParam, lParam) != FALSE;
}

void TThread::GiveUpTimeSlice() {
  Sleep(0);
}

TWorkThread::TWorkThread(void (*procedure)(void*, void*), void* first, void* second)
    : TThread("WorkThread"), m_procedure(procedure), m_first(first), m_second(second) {}

TWorkThread::~TWorkThread() {
  if (IsAutoDeathActive()) {
    WaitForEnd(INFINITE);
  }
}

unsigned long TWorkThread::MainLoop() {
  m_procedure(m_first, m_second);
  return 0;
}
