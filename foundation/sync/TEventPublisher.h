// Publish and subscribe: a publisher keeps subscriptions by event id and calls
// them synchronously when its owner sends an event, or later, at a thread's
// idle pass, when it posts one. Subscribers are callbacks with user data or
// objects implementing TEventSubscriber; a group removes its subscriptions
// together.
#ifndef FOUNDATION_SYNC_TEVENTPUBLISHER_H
#define FOUNDATION_SYNC_TEVENTPUBLISHER_H

#include "foundation/BascorApi.h"
#include "foundation/core/TFlexHashMapImp.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/sync/TNotificationQueue.h"
#include "foundation/text/TStaticString.h"

class TEventPublisher;

// An event record of the callers; the publisher reads only its id.
class BASCOR_API TEventObject {
public:
  explicit TEventObject(long eventId) : m_eventId(eventId) {}
  virtual ~TEventObject();
  long GetEventId() const { return m_eventId; }

private:
  long m_eventId;
};

class BASCOR_API TEventSubscriber {
public:
  virtual void OnNotification(long eventId, long a, long b, long c, TEventPublisher* publisher,
                              long d) = 0;
  virtual void OnEventObject(TEventObject const& event) = 0;
  // After the two operations, so that their slots stay first.
  virtual ~TEventSubscriber();
};

typedef void (*TEventCallback)(long eventId, long a, long b, long c, void* userData,
                               TEventPublisher* publisher, long d);
typedef void (*TEventObjectCallback)(TEventObject const& event, void* userData);

class TSubscriptionGroup;

// One subscription to one event id. The base delivers nothing; callbacks and
// subscriber objects are its kinds.
class BASCOR_API TEventSubscription : public THashableElement {
public:
  enum { kCallback = 1, kSubscriber = 2 };
  // Comparison modes of the publisher's map.
  enum { kSubscriberMode = 0, kUniversalMode = 1 };

  TEventSubscription(long eventId, long kind);
  // Leaves its group's chain, so that the group never points at it again.
  ~TEventSubscription() override;

  int Compare(TObject const& other, int mode) const override;
  unsigned int GetHashedValue() const override;

  virtual void DeliverEventObject(TEventObject const& event, TEventSubscriber* sender);
  virtual void DeliverValues(long a, long b, long c, TEventSubscriber* sender,
                             TEventPublisher* publisher, long d);

  long GetEventId() const { return m_eventId; }
  long GetKind() const { return m_kind; }
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool on) { m_enabled = on; }
  TEventSubscription* GetNextInGroup() const { return m_nextInGroup; }

protected:
  // Equal in subscriber mode when both are of one kind and reach the same
  // target; kinds compare the rest here.
  virtual int CompareTarget(TEventSubscription const& other) const;

private:
  friend class TSubscriptionGroup;
  friend class TEventPublisher;

  long m_eventId;
  long m_kind;
  TEventSubscription* m_nextInGroup;
  bool m_enabled;
  TSubscriptionGroup* m_group;
};

BASCOR_API void EnableSubscription(TEventSubscription* subscription, bool on);

// Subscriptions made together and removed together; the chain runs newest
// first. A subscription of the group that goes away by other means leaves the
// chain.
class BASCOR_API TSubscriptionGroup {
public:
  explicit TSubscriptionGroup(TEventPublisher& publisher);
  ~TSubscriptionGroup();
  TSubscriptionGroup(TSubscriptionGroup const&) = delete;
  TSubscriptionGroup& operator=(TSubscriptionGroup const&) = delete;

  // No lock is taken.
  void Enable(bool on);
  void Unsubscribe();
  TEventSubscription* GetFirst() const { return m_first; }
  TEventPublisher& GetPublisher() const { return m_publisher; }

private:
  friend class TEventSubscription;
  friend class TEventPublisher;
  void Add(TEventSubscription* subscription);
  void Forget(TEventSubscription* subscription);

  TEventSubscription* m_first;
  TEventPublisher& m_publisher;
};

class BASCOR_API TEventPublisher {
public:
  // A multithreaded publisher locks every operation and holds the lock while
  // its subscribers run.
  TEventPublisher(TStaticString name, int sizeHint, bool multithreaded);
  virtual ~TEventPublisher();
  TEventPublisher(TEventPublisher const&) = delete;
  TEventPublisher& operator=(TEventPublisher const&) = delete;

  // Duplicates are not detected: subscribing twice gives two calls.
  TEventSubscription* Subscribe(TSubscriptionGroup* group, long eventId, TEventCallback callback,
                                void* userData);
  TEventSubscription* Subscribe(TSubscriptionGroup* group, long eventId,
                                TEventObjectCallback callback, void* userData);
  TEventSubscription* Subscribe(TSubscriptionGroup* group, long eventId,
                                TEventSubscriber& subscriber);

  TEventSubscription* Find(long eventId, TEventCallback callback, void* userData);
  TEventSubscription* Find(long eventId, TEventObjectCallback callback, void* userData);
  TEventSubscription* Find(long eventId, TEventSubscriber& subscriber);

  void Unsubscribe(TEventSubscription* subscription);
  // Remove every equal subscription; the result is how many.
  long Unsubscribe(long eventId, TEventCallback callback, void* userData);
  long Unsubscribe(long eventId, TEventObjectCallback callback, void* userData);
  long Unsubscribe(long eventId, TEventSubscriber& subscriber);

  // Calls the subscriptions the event has when the notification starts. The
  // sender, when it is a subscriber, is not called back. Subscribers may
  // subscribe and unsubscribe (themselves or others) meanwhile: no other
  // subscription is skipped or called twice, one removed before its turn is
  // not called, and one added is not called by this notification. An
  // exception of a subscriber ends the walk and goes no further.
  void SendNotification(long eventId, long a, long b, long c, TEventSubscriber* sender, long d);
  void SendNotification(TEventObject const& event, TEventSubscriber* sender);

  // Deferred: queued on this publisher's queue if it has one, else on the
  // posting thread's own. With replace, a notification of the same event still
  // queued is replaced in place. The second form owns the event object.
  void PostNotification(long eventId, long a, long b, long c, TEventSubscriber* sender, long d,
                        bool replace);
  void PostNotification(TEventObject* event, TEventSubscriber* sender, bool replace);

  void SetNotificationQueue(TNotificationQueue& queue) { m_queue = &queue; }
  TStaticString const& GetName() const { return m_name; }

protected:
  long Unsubscribe(TEventSubscription const& probe);
  TEventSubscription* Find(TEventSubscription const& probe);

  long SetUniversalFindMode();
  long SetSubscriberFindMode();
  void ResetOriginalFindMode(long mode);

  void LockEventNotifier();
  void UnlockEventNotifier();

private:
  TEventSubscription* AddSubscription(TSubscriptionGroup* group, TEventSubscription* subscription);
  void Post(long eventId, TEventSubscriber* sender, TListElement* pending, bool replace);

  TStaticString m_name;
  TFlexHashMapImp m_subscriptions;
  TCriticalSection* m_lock;
  TNotificationQueue* m_queue;
};

// Delivers the calling thread's queued notifications.
BASCOR_API void ProcessThreadPendingEvents();
BASCOR_API void ProcessPendingEvents(TNotificationQueue& queue);
// Drops queued notifications without delivering them.
BASCOR_API void FlushThreadPendingEvents();
BASCOR_API void FlushPendingEvents(TNotificationQueue& queue);

#endif
