/*
 * Wraps a Win32 event and keeps a flag of the last state the setters gave it. The plain setters
 * update the flag and then call the system; the cached ones read the flag first and skip the call
 * when it already agrees. Waits go to the kernel object and leave the flag alone. The overloads
 * for two to five events gather addresses into an array and share one helper.
 */
#include "foundation/sync/TThreadEvent.h"

#include <windows.h>

TThreadEvent::TThreadEvent(bool initialState, bool autoReset)
    : m_handle(
          CreateEventA(nullptr, autoReset ? FALSE : TRUE, initialState ? TRUE : FALSE, nullptr)),
      m_state(initialState) {}

TThreadEvent::~TThreadEvent() {
  if (m_handle != nullptr) {
    CloseHandle(m_handle);
  }
}

bool TThreadEvent::IsTrue() const {
  return WaitForSingleObject(m_handle, 0) == WAIT_OBJECT_0;
}

bool TThreadEvent::IsFalse() const {
  return !IsTrue();
}

bool TThreadEvent::WaitForIt(unsigned long timeout) const {
  return WaitForSingleObject(m_handle, timeout) == WAIT_OBJECT_0;
}

void TThreadEvent::SetTrue() {
  m_state = true;
  SetEvent(m_handle);
}

void TThreadEvent::SetFalse() {
  m_state = false;
  ResetEvent(m_handle);
}

// PulseEvent leaves the event unsignalled once it has released the waiters, so the flag goes to
// false as well.
void TThreadEvent::Pulse() {
  m_state = false;
  PulseEvent(m_handle);
}

void TThreadEvent::SetTrue_cached() {
  if (!m_state) {
    SetTrue();
  }
}

void TThreadEvent::SetFalse_cached() {
  if (m_state) {
    SetFalse();
  }
}

// A flag of true makes this do nothing, so the event stays set, whereas Pulse would leave it
// reset. With the flag false, the pulse ends in the state already recorded and the flag needs no
// update.
void TThreadEvent::Pulse_cached() {
  if (!m_state) {
    PulseEvent(m_handle);
  }
}

void TThreadEvent::Set(bool state) {
  if (state) {
    SetTrue();
  } else {
    SetFalse();
  }
}

void TThreadEvent::Set_cached(bool state) {
  if (state) {
    SetTrue_cached();
  } else {
    SetFalse_cached();
  }
}

namespace {

// The compiler may assume that a reference is never null; the empty asm hides
// the address from it so that the test for an absent event stays.
TThreadEvent const* Launder(TThreadEvent const* p) {
  asm("" : "+r"(p));
  return p;
}

// Packs the handles of the present events together and waits on those. The first event is read
// without a test, so it must be present, and count must not exceed the five slots. When waiting
// for any, the result is the index of the signalled event, 0 for e1 and 1 for e2. An absent e2
// before a present e3 would move e3 to index 1, which is why absent events stand last.
long Wait(TThreadEvent const* const* events, int count, bool all, unsigned long timeout) {
  HANDLE handles[5];
  DWORD used = 1;
  handles[0] = events[0]->GetHandle();
  for (int i = 1; i < count; ++i) {
    TThreadEvent const* e = Launder(events[i]);
    if (e != nullptr) {
      handles[used++] = e->GetHandle();
    }
  }
  DWORD const result = WaitForMultipleObjects(used, handles, all ? TRUE : FALSE, timeout);
  return result == WAIT_TIMEOUT ? -1 : static_cast<long>(result);
}

} // namespace

TThreadEvent const& AbsentThreadEvent() {
  return *Launder(nullptr);
}

long WaitForAll(TThreadEvent const& e1, TThreadEvent const& e2, unsigned long timeout) {
  TThreadEvent const* events[] = {&e1, &e2};
  return Wait(events, 2, true, timeout);
}

long WaitForAll(TThreadEvent const& e1, TThreadEvent const& e2, TThreadEvent const& e3,
                unsigned long timeout) {
  TThreadEvent const* events[] = {&e1, &e2, &e3};
  return Wait(events, 3, true, timeout);
}

long WaitForAll(TThreadEvent const& e1, TThreadEvent const& e2, TThreadEvent const& e3,
                TThreadEvent const& e4, unsigned long timeout) {
  TThreadEvent const* events[] = {&e1, &e2, &e3, &e4};
  return Wait(events, 4, true, timeout);
}

long WaitForAll(TThreadEvent const& e1, TThreadEvent const& e2, TThreadEvent const& e3,
                TThreadEvent const& e4, TThreadEvent const& e5, unsigned long timeout) {
  TThreadEvent const* events[] = {&e1, &e2, &e3, &e4, &e5};
  return Wait(events, 5, true, timeout);
}

long WaitForAny(TThreadEvent const& e1, TThreadEvent const& e2, unsigned long timeout) {
  TThreadEvent const* events[] = {&e1, &e2};
  return Wait(events, 2, false, timeout);
}

long WaitForAny(TThreadEvent const& e1, TThreadEvent const& e2, TThreadEvent const& e3,
                unsigned long timeout) {
  TThreadEvent const* events[] = {&e1, &e2, &e3};
  return Wait(events, 3, false, timeout);
}

long WaitForAny(TThreadEvent const& e1, TThreadEvent const& e2, TThreadEvent const& e3,
                TThreadEvent const& e4, unsigned long timeout) {
  TThreadEvent const* events[] = {&e1, &e2, &e3, &e4};
  return Wait(events, 4, false, timeout);
}

long WaitForAny(TThreadEvent const& e1, TThreadEvent const& e2, TThreadEvent const& e3,
                TThreadEvent const& e4, TThreadEvent const& e5, unsigned long timeout) {
  TThreadEvent const* events[] = {&e1, &e2, &e3, &e4, &e5};
  return Wait(events, 5, false, timeout);
}
