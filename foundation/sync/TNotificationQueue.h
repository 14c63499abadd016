// A thread's queue of notifications posted for later delivery, oldest first.
// It owns what it holds: whatever is still queued when the queue goes away is
// deleted without being delivered.
#ifndef FOUNDATION_SYNC_TNOTIFICATIONQUEUE_H
#define FOUNDATION_SYNC_TNOTIFICATIONQUEUE_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"

class BASCOR_API TNotificationQueue : public TDoubleList {
public:
  TNotificationQueue() : TDoubleList(true, nullptr) {}
  TNotificationQueue(TNotificationQueue const&) = delete;
  TNotificationQueue& operator=(TNotificationQueue const&) = delete;
  ~TNotificationQueue() override;
};

#endif
