#include "foundation/files/TParallelReader.h"

#include <windows.h>

TParallelReader::TParallelReader()
    : TThread("TParallelReader"), m_requests(true, nullptr), m_wake(false, false),
      m_wakeFlag(false), m_stop(false) {}

TParallelReader::~TParallelReader() {
  if (IsRunning()) {
    m_stop = true;
    m_wakeFlag = true;
    m_wake.SetTrue();
  }
  SetAutoDeathMode(false);
}

bool TParallelReader::Start() {
  if (IsRunning()) {
    return true;
  }
  // A thread ended by End may be started again by a later file.
  WaitForEnd(INFINITE);
  m_stop = false;
  return SetupAndRun(this, THREAD_PRIORITY_HIGHEST, false, 0);
}

bool TParallelReader::IsRunning() {
  return IsCreated() && !IsTerminated();
}

long TParallelReader::GetPendingRequestCount() const {
  TAutoCriticalSection lock(m_requestLock);
  return m_requests.GetCount();
}

void TParallelReader::End() {
  while (IsRunning() && GetPendingRequestCount() != 0) {
    Sleep(20);
  }
  m_stop = true;
  m_wakeFlag = true;
  m_wake.SetTrue();
  WaitForEnd(INFINITE);
}

bool TParallelReader::ReadNext(bool fromThread) {
  TListElement* request = nullptr;
  {
    TAutoCriticalSection lock(m_requestLock);
    request = m_requests.DetachFirst();
    // Tested and reset under the list's lock, so that a request appended
    // meanwhile cannot be left without a wake-up.
    if (request == nullptr && fromThread && !m_stop) {
      m_wakeFlag = false;
      m_wake.SetFalse();
    }
  }
  if (request == nullptr) {
    return false;
  }
  request->Delete();
  return true;
}

unsigned long TParallelReader::MainLoop() {
  while (!m_stop) {
    m_wake.WaitForIt(INFINITE);
    if (m_stop) {
      break;
    }
    ReadNext(true);
  }
  return 0;
}
