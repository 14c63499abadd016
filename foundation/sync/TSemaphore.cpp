/*
 * Counts access with a Win32 semaphore, where a shared user takes one unit and an exclusive user
 * takes them all.
 */
#include "foundation/sync/TSemaphore.h"

#include <windows.h>

TSemaphore::TSemaphore(int initialCount, int maximumCount)
    : m_handle(CreateSemaphoreA(nullptr, initialCount, maximumCount, nullptr)),
      m_maximum(maximumCount) {}

TSemaphore::~TSemaphore() {
  if (m_handle != nullptr) {
    CloseHandle(m_handle);
  }
}

bool TSemaphore::WaitForAccess(unsigned long timeout) {
  return WaitForSingleObject(m_handle, timeout) == WAIT_OBJECT_0;
}

void TSemaphore::ReleaseAccess(int count) {
  ReleaseSemaphore(m_handle, count, nullptr);
}

void TSemaphore::WaitForExclusiveAccess() {
  // Each wait takes one unit, so a maximum of 3 needs three waits to return.
  for (int i = 0; i < m_maximum; ++i) {
    WaitForSingleObject(m_handle, INFINITE);
  }
}

void TSemaphore::ReleaseExclusiveAccess() {
  if (m_maximum > 0) {
    ReleaseSemaphore(m_handle, m_maximum, nullptr);
  }
}
