// A counting semaphore over the system's kernel object, with an exclusive mode
// that takes every unit of the maximum count.
#ifndef FOUNDATION_SYNC_TSEMAPHORE_H
#define FOUNDATION_SYNC_TSEMAPHORE_H

#include "foundation/BascorApi.h"

class BASCOR_API TSemaphore {
public:
  TSemaphore(int initialCount, int maximumCount);
  ~TSemaphore();
  TSemaphore(TSemaphore const&) = delete;
  TSemaphore& operator=(TSemaphore const&) = delete;

  bool WaitForAccess(unsigned long timeout);
  void ReleaseAccess(int count);
  // Takes every unit of the maximum count, one after another, without time-out.
  void WaitForExclusiveAccess();
  void ReleaseExclusiveAccess();
  void* GetHandle() const { return m_handle; }

private:
  void* m_handle;
  int m_maximum;
};

#endif
