// An event over the system's kernel object, and waits on several of them. It
// also keeps the state its setting operations last gave it, so that one setting
// thread can skip system calls that would change nothing.
#ifndef FOUNDATION_SYNC_TTHREADEVENT_H
#define FOUNDATION_SYNC_TTHREADEVENT_H

#include "foundation/BascorApi.h"

class BASCOR_API TThreadEvent {
public:
  // Manual-reset unless autoReset; cached state = initial state.
  TThreadEvent(bool initialState = false, bool autoReset = false);
  ~TThreadEvent();
  TThreadEvent(TThreadEvent const&) = delete;
  TThreadEvent& operator=(TThreadEvent const&) = delete;

  void* GetHandle() const { return m_handle; }
  operator void*() const { return m_handle; }

  // Polls with a zero time-out (which consumes an auto-reset event).
  bool IsTrue() const;
  bool IsFalse() const;
  bool IsTrue_cached() const { return m_state; }
  bool IsFalse_cached() const { return !m_state; }
  bool WaitForIt(unsigned long timeout) const;

  void SetTrue();
  void SetFalse();
  void Pulse();
  void SetTrue_cached();
  void SetFalse_cached();
  void Pulse_cached();
  void Set(bool state);
  void Set_cached(bool state);

private:
  void* m_handle;
  bool m_state;
};

// Stands for an event left out of WaitForAll / WaitForAny: a reference whose
// address is null. Absent events may only stand at the end of the list.
BASCOR_API TThreadEvent const& AbsentThreadEvent();

// −1 on time-out, else the system's wait result unchanged.
BASCOR_API long WaitForAll(TThreadEvent const& e1, TThreadEvent const& e2, unsigned long timeout);
BASCOR_API long WaitForAll(TThreadEvent const& e1, TThreadEvent const& e2, TThreadEvent const& e3,
                           unsigned long timeout);
BASCOR_API long WaitForAll(TThreadEvent const& e1, TThreadEvent const& e2, TThreadEvent const& e3,
                           TThreadEvent const& e4, unsigned long timeout);
BASCOR_API long WaitForAll(TThreadEvent const& e1, TThreadEvent const& e2, TThreadEvent const& e3,
                           TThreadEvent const& e4, TThreadEvent const& e5, unsigned long timeout);
BASCOR_API long WaitForAny(TThreadEvent const& e1, TThreadEvent const& e2, unsigned long timeout);
BASCOR_API long WaitForAny(TThreadEvent const& e1, TThreadEvent const& e2, TThreadEvent const& e3,
                           unsigned long timeout);
BASCOR_API long WaitForAny(TThreadEvent const& e1, TThreadEvent const& e2, TThreadEvent const& e3,
                           TThreadEvent const& e4, unsigned long timeout);
BASCOR_API long WaitForAny(TThreadEvent const& e1, TThreadEvent const& e2, TThreadEvent const& e3,
                           TThreadEvent const& e4, TThreadEvent const& e5, unsigned long timeout);

#endif
