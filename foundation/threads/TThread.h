// A system thread started through the C runtime, whose virtual MainLoop runs
// with the library's per-thread data set up around it; or a description of a
// thread that already runs. TWorkThread runs a plain procedure.
#ifndef FOUNDATION_THREADS_TTHREAD_H
#define FOUNDATION_THREADS_TTHREAD_H

#include "foundation/BascorApi.h"

#include <atomic>
#include <cstdint>

class BASCOR_API TThread {
public:
  // Idle until SetupAndRun; the name is referenced, not copied.
  explicit TThread(char const* name);
  // A thread that already runs: never waited for by the destructor.
  TThread(void* handle, unsigned long id, char const* name);
  // With auto death on, waits for the thread's end.
  virtual ~TThread();
  TThread(TThread const&) = delete;
  TThread& operator=(TThread const&) = delete;

  // Starts the thread; target's MainLoop runs (normally this object).
  bool SetupAndRun(TThread* target, long priority, bool suspended, long stackSize);

  bool WaitForEnd(unsigned long timeout);
  bool IsTerminated();
  long Suspend();
  long Resume();
  void Terminate(unsigned long exitCode);

  void Init(void* handle, unsigned long id);
  void SetHandleAndId(void* handle, unsigned long id);
  void InitAsCurrentThread(char const* name);

  unsigned long GetThreadId() const { return m_id; }
  void* GetThreadHandle() const { return m_handle; }
  char const* GetName() const { return m_name; }
  void SetName(char const* name) { m_name = name; }
  bool IsCreated() const { return (m_flags & kCreated) != 0; }
  bool IsSuspended() const { return m_suspendCount.load(std::memory_order_relaxed) > 0; }
  bool IsAutoDeathActive() const { return (m_flags & kAutoDeath) != 0; }
  void SetAutoDeathMode(bool on);
  bool IsSelfDestructible() const { return (m_flags & kSelfDestructible) != 0; }
  void SetAsAutoDestructible() { m_flags |= kSelfDestructible; }
  void SetExitCode(long code) { m_exitCode = code; }
  long GetExitCode() const { return m_exitCode; }

  long GetPriority() const;
  bool SetPriority(long priority);
  // These act on the calling process: a thread has no priority class.
  unsigned long GetPriorityClass() const;
  bool SetPriorityClass(unsigned long priorityClass);
  bool PostThreadMessageA(unsigned int message, std::uintptr_t wParam, std::intptr_t lParam);
  static void GiveUpTimeSlice();

protected:
  virtual unsigned long MainLoop();

private:
  static unsigned __stdcall Starter(void* target);

  static unsigned long const kAutoDeath = 0x1;
  static unsigned long const kCreated = 0x4;
  static unsigned long const kSelfDestructible = 0x8;

  // Read by the thread's own start routine while the owner may change it.
  std::atomic<unsigned long> m_flags;
  char const* m_name;
  unsigned long m_id;
  void* m_handle;
  // A count only, read by any thread: relaxed, as nothing else is published
  // with it and the system's own suspend count is what stops the thread.
  std::atomic<long> m_suspendCount;
  long m_exitCode;
};

class BASCOR_API TWorkThread : public TThread {
public:
  TWorkThread(void (*procedure)(void*, void*), void* first, void* second);
  // Waits here already (with auto death on): by the time the base destructor
  // ran, the thread would call the base's MainLoop on a half-destroyed object.
  ~TWorkThread() override;

protected:
  unsigned long MainLoop() override;

private:
  void (*m_procedure)(void*, void*);
  void* m_first;
  void* m_second;
};

#endif
