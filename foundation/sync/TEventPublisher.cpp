/*
 * Delivers events to subscribers, either at once or through a queue that is worked through later.
 * A send walks the subscriptions of one event id and hands each the values or the event object; a
 * post wraps the same arguments in a pending notification, which processing turns back into a
 * send. One container serves both exact lookup and delivery: its compare mode is switched for each
 * such operation and then put back. The publisher owns the subscriptions, while groups only chain
 * them so that they can be enabled or removed together.
 */
#include "foundation/sync/TEventPublisher.h"

#include "foundation/sync/TCommonThreadData.h"
#include "foundation/sync/TVitalInterThreadMessage.h"

#include <windows.h>

#include <new>

namespace {

// Held by every posting, processing and flushing of a queue, always before a
// publisher's own lock. Built with the process-wide locks, after the
// main-thread id and before the library's global object.
__attribute__((init_priority(204))) TCriticalSection s_postingLock;

// The sender is ignored here, so unlike a subscriber object a callback is also called for
// notifications its own side sent.
class TCallbackSubscription : public TEventSubscription {
public:
  TCallbackSubscription(long eventId, TEventCallback callback, void* userData)
      : TEventSubscription(eventId, kCallback), m_values(callback), m_object(nullptr),
        m_userData(userData) {}
  TCallbackSubscription(long eventId, TEventObjectCallback callback, void* userData)
      : TEventSubscription(eventId, kCallback), m_values(nullptr), m_object(callback),
        m_userData(userData) {}

  // Each callback is called only in the form it was subscribed with: called in
  // the other one, it would read arguments that are not there.
  void DeliverEventObject(TEventObject const& event, TEventSubscriber*) override {
    if (m_object != nullptr) {
      m_object(event, m_userData);
    }
  }
  void DeliverValues(long a, long b, long c, TEventSubscriber*, TEventPublisher* publisher,
                     long d) override {
    if (m_values != nullptr) {
      m_values(GetEventId(), a, b, c, m_userData, publisher, d);
    }
  }

protected:
  // Tells only equal from different; the 1 is no ordering. The cast holds because Compare comes
  // here only after finding both kinds the same. The user data is part of the identity: one
  // function subscribed with two different pointers makes two distinct subscriptions.
  int CompareTarget(TEventSubscription const& other) const override {
    TCallbackSubscription const& o = static_cast<TCallbackSubscription const&>(other);
    if (m_values != o.m_values || m_object != o.m_object || m_userData != o.m_userData) {
      return 1;
    }
    return 0;
  }

private:
  TEventCallback m_values;
  TEventObjectCallback m_object;
  void* m_userData;
};

// Refers to a subscriber it does not own, which must stay alive until the subscription is removed.
class TSubscriberSubscription : public TEventSubscription {
public:
  TSubscriberSubscription(long eventId, TEventSubscriber& subscriber)
      : TEventSubscription(eventId, kSubscriber), m_subscriber(&subscriber) {}

  void DeliverEventObject(TEventObject const& event, TEventSubscriber* sender) override {
    // A subscriber does not hear what it sent itself. With a null sender the test holds for each
    // subscriber, so none is left out.
    if (m_subscriber != sender) {
      m_subscriber->OnEventObject(event);
    }
  }
  void DeliverValues(long a, long b, long c, TEventSubscriber* sender, TEventPublisher* publisher,
                     long d) override {
    if (m_subscriber != sender) {
      m_subscriber->OnNotification(GetEventId(), a, b, c, publisher, d);
    }
  }

protected:
  int CompareTarget(TEventSubscription const& other) const override {
    return m_subscriber == static_cast<TSubscriberSubscription const&>(other).m_subscriber ? 0 : 1;
  }

private:
  TEventSubscriber* m_subscriber;
};

// A notification waiting in a queue: the values, or an owned event object.
class TPendingNotification : public TListElement {
public:
  TPendingNotification(TEventPublisher* publisher, TEventSubscriber* sender, long eventId, long a,
                       long b, long c, long d)
      : publisher(publisher), sender(sender), eventId(eventId), a(a), b(b), c(c), d(d),
        event(nullptr) {}
  // Takes ownership of the event. Its id is copied so that a replacing post can compare ids
  // without caring which form is queued.
  TPendingNotification(TEventPublisher* publisher, TEventSubscriber* sender, TEventObject* event)
      : publisher(publisher), sender(sender), eventId(event->GetEventId()), a(0), b(0), c(0), d(0),
        event(event) {}
  ~TPendingNotification() override { delete event; }
  TPendingNotification(TPendingNotification const&) = delete;
  TPendingNotification& operator=(TPendingNotification const&) = delete;

  // Goes through an ordinary send, so the subscriptions are looked up now and not when the
  // notification was posted: one added since then is served, one removed since then is not.
  void Deliver() {
    if (event != nullptr) {
      publisher->SendNotification(*event, sender);
    } else {
      publisher->SendNotification(eventId, a, b, c, sender, d);
    }
  }

  TEventPublisher* publisher;
  // Once queued, this is only compared with subscribers' addresses, not followed.
  TEventSubscriber* sender;
  long eventId;
  long a, b, c, d;
  TEventObject* event;
};

// The arguments of one send, handed through the container's untyped data pointer. It lives on the
// sender's stack for the length of the walk; a null event selects the values.
struct TDelivery {
  TEventObject const* event;
  long a, b, c, d;
  TEventSubscriber* sender;
  TEventPublisher* publisher;
};

void Deliver(TObject& element, void* data) {
  TEventSubscription& subscription = static_cast<TEventSubscription&>(element);
  // Checked at the moment of delivery, so a subscription disabled by an earlier callback of the
  // same walk is already skipped.
  if (!subscription.IsEnabled()) {
    return;
  }
  TDelivery const& delivery = *static_cast<TDelivery const*>(data);
  if (delivery.event != nullptr) {
    subscription.DeliverEventObject(*delivery.event, delivery.sender);
  } else {
    subscription.DeliverValues(delivery.a, delivery.b, delivery.c, delivery.sender,
                               delivery.publisher, delivery.d);
  }
}

// Holds a publisher's lock for a scope. A null lock belongs to a publisher made without
// multithreading, and then nothing is entered or left.
class TPublisherLock {
public:
  explicit TPublisherLock(TCriticalSection* lock) : m_lock(lock) {
    if (m_lock != nullptr) {
      m_lock->Enter();
    }
  }
  ~TPublisherLock() {
    if (m_lock != nullptr) {
      m_lock->Leave();
    }
  }
  TPublisherLock(TPublisherLock const&) = delete;
  TPublisherLock& operator=(TPublisherLock const&) = delete;

private:
  TCriticalSection* m_lock;
};

} // namespace

TEventObject::~TEventObject() {}

TEventSubscriber::~TEventSubscriber() {}

TEventSubscription::TEventSubscription(long eventId, long kind)
    : m_eventId(eventId), m_kind(kind), m_nextInGroup(nullptr), m_enabled(true), m_group(nullptr) {}

// However a subscription is deleted, it leaves its group first, so the chain holds no dangling
// pointer.
TEventSubscription::~TEventSubscription() {
  if (m_group != nullptr) {
    m_group->Forget(this);
  }
}

// Universal mode matches on the event id alone and finds all subscriptions of an event; subscriber
// mode also compares kind and target and finds one particular subscription. For example, two
// callbacks on event 7 are equal in the first mode and different in the second.
int TEventSubscription::Compare(TObject const& other, int mode) const {
  TEventSubscription const& o = static_cast<TEventSubscription const&>(other);
  if (m_eventId != o.m_eventId) {
    return m_eventId < o.m_eventId ? -1 : 1;
  }
  if (mode == kUniversalMode) {
    return 0;
  }
  // Must come before CompareTarget, whose overrides cast the other side to their own class.
  if (m_kind != o.m_kind) {
    return m_kind < o.m_kind ? -1 : 1;
  }
  return CompareTarget(o);
}

// Hashes only the event id, the one part compared in both modes. Subscriptions that are equal in
// either mode therefore share a hash, and the mode can be switched without rehashing.
unsigned int TEventSubscription::GetHashedValue() const {
  return static_cast<unsigned int>(m_eventId);
}

// The base class delivers nothing but can be instantiated: plain objects of it serve as probes
// that carry just an event id.
void TEventSubscription::DeliverEventObject(TEventObject const&, TEventSubscriber*) {}

void TEventSubscription::DeliverValues(long, long, long, TEventSubscriber*, TEventPublisher*,
                                       long) {}

int TEventSubscription::CompareTarget(TEventSubscription const&) const {
  return 0;
}

void EnableSubscription(TEventSubscription* subscription, bool on) {
  subscription->SetEnabled(on);
}

TSubscriptionGroup::TSubscriptionGroup(TEventPublisher& publisher)
    : m_first(nullptr), m_publisher(publisher) {}

// A group that still has subscriptions calls its publisher here. One whose publisher went first is
// already empty and does not touch the reference.
TSubscriptionGroup::~TSubscriptionGroup() {
  Unsubscribe();
}

void TSubscriptionGroup::Enable(bool on) {
  for (TEventSubscription* s = m_first; s != nullptr; s = s->m_nextInGroup) {
    EnableSubscription(s, on);
  }
}

void TSubscriptionGroup::Unsubscribe() {
  // Each removal takes the subscription out of the chain.
  while (m_first != nullptr) {
    m_publisher.Unsubscribe(m_first);
  }
}

// Puts the newest subscription at the head. A subscription has a single link field, so it can be
// in one group at most.
void TSubscriptionGroup::Add(TEventSubscription* subscription) {
  subscription->m_group = this;
  subscription->m_nextInGroup = m_first;
  m_first = subscription;
}

void TSubscriptionGroup::Forget(TEventSubscription* subscription) {
  // Walks the links rather than the elements, so the head needs no special case. With a chain C,
  // B, A, forgetting B stops at C's link, which is then set to A.
  TEventSubscription** link = &m_first;
  while (*link != nullptr && *link != subscription) {
    link = &(*link)->m_nextInGroup;
  }
  if (*link == subscription) {
    *link = subscription->m_nextInGroup;
  }
  subscription->m_nextInGroup = nullptr;
  subscription->m_group = nullptr;
}

TEventPublisher::TEventPublisher(TStaticString name, int sizeHint, bool multithreaded)
    : m_name(name), m_subscriptions(sizeHint, true),
      m_lock(multithreaded ? new TCriticalSection() : nullptr), m_queue(nullptr) {
  m_subscriptions.SetCompareMode(TEventSubscription::kSubscriberMode);
}

namespace {

// Removes the publisher's waiting notifications undelivered. The caller holds the posting lock.
void DropPendingOf(TNotificationQueue& queue, TEventPublisher const* publisher) {
  TListElement* e = queue.GetFirst();
  while (e != nullptr) {
    // Read before the deletion, after which the element can no longer be asked for its successor.
    TListElement* const next = e->GetNext();
    if (static_cast<TPendingNotification*>(e)->publisher == publisher) {
      queue.Delete(e);
    }
    e = next;
  }
}

} // namespace

TEventPublisher::~TEventPublisher() {
  {
    // A notification still queued for this publisher would be delivered
    // through a deleted object. The queues within reach are its own and the
    // destroying thread's.
    TAutoCriticalSection postingLock(s_postingLock);
    if (m_queue != nullptr) {
      DropPendingOf(*m_queue, this);
    }
    TCommonThreadData* data = GetCommonThreadData();
    if (data != nullptr) {
      DropPendingOf(data->notificationQueue, this);
    }
  }
  // Deleting the subscriptions here, while the publisher is whole, lets each
  // leave its group's chain: a group that outlives its publisher is then
  // empty instead of pointing at deleted subscriptions.
  m_subscriptions.DeleteAll();
  // Comes after the subscriptions are gone; clearing the pointer makes any later use of the lock a
  // no-op.
  delete m_lock;
  m_lock = nullptr;
}

TEventSubscription* TEventPublisher::AddSubscription(TSubscriptionGroup* group,
                                                     TEventSubscription* subscription) {
  TPublisherLock lock(m_lock);
  // A callback may subscribe during a delivery on the same thread, which re-enters the lock and
  // finds the container in universal mode. Saving and restoring the mode lets the interrupted walk
  // go on with its own.
  long const mode = SetSubscriberFindMode();
  m_subscriptions.Add(subscription);
  ResetOriginalFindMode(mode);
  if (group != nullptr) {
    group->Add(subscription);
  }
  return subscription;
}

TEventSubscription* TEventPublisher::Subscribe(TSubscriptionGroup* group, long eventId,
                                               TEventCallback callback, void* userData) {
  return AddSubscription(group, new TCallbackSubscription(eventId, callback, userData));
}

TEventSubscription* TEventPublisher::Subscribe(TSubscriptionGroup* group, long eventId,
                                               TEventObjectCallback callback, void* userData) {
  return AddSubscription(group, new TCallbackSubscription(eventId, callback, userData));
}

TEventSubscription* TEventPublisher::Subscribe(TSubscriptionGroup* group, long eventId,
                                               TEventSubscriber& subscriber) {
  return AddSubscription(group, new TSubscriberSubscription(eventId, subscriber));
}

// Null when nothing matches. The lock is released on return, so the pointer is good only as long
// as nobody unsubscribes it.
TEventSubscription* TEventPublisher::Find(TEventSubscription const& probe) {
  TPublisherLock lock(m_lock);
  long const mode = SetSubscriberFindMode();
  THashableElement* found = m_subscriptions.FindEqual(probe);
  ResetOriginalFindMode(mode);
  return static_cast<TEventSubscription*>(found);
}

TEventSubscription* TEventPublisher::Find(long eventId, TEventCallback callback, void* userData) {
  return Find(TCallbackSubscription(eventId, callback, userData));
}

TEventSubscription* TEventPublisher::Find(long eventId, TEventObjectCallback callback,
                                          void* userData) {
  return Find(TCallbackSubscription(eventId, callback, userData));
}

TEventSubscription* TEventPublisher::Find(long eventId, TEventSubscriber& subscriber) {
  return Find(TSubscriberSubscription(eventId, subscriber));
}

// Deletes the subscription itself, so the caller's pointer is dead afterwards. Its destructor
// takes it out of its group.
void TEventPublisher::Unsubscribe(TEventSubscription* subscription) {
  if (subscription == nullptr) {
    return;
  }
  TPublisherLock lock(m_lock);
  m_subscriptions.Delete(subscription);
}

// Removes each subscription with the probe's event, kind and target, and returns how many there
// were.
long TEventPublisher::Unsubscribe(TEventSubscription const& probe) {
  TPublisherLock lock(m_lock);
  long const mode = SetSubscriberFindMode();
  long const removed = m_subscriptions.DeleteAllEqual(probe);
  ResetOriginalFindMode(mode);
  return removed;
}

long TEventPublisher::Unsubscribe(long eventId, TEventCallback callback, void* userData) {
  return Unsubscribe(TCallbackSubscription(eventId, callback, userData));
}

long TEventPublisher::Unsubscribe(long eventId, TEventObjectCallback callback, void* userData) {
  return Unsubscribe(TCallbackSubscription(eventId, callback, userData));
}

long TEventPublisher::Unsubscribe(long eventId, TEventSubscriber& subscriber) {
  return Unsubscribe(TSubscriberSubscription(eventId, subscriber));
}

// Calls the subscribers on the calling thread, with the publisher's lock held throughout. They may
// call back into this publisher, because the lock is recursive.
void TEventPublisher::SendNotification(long eventId, long a, long b, long c,
                                       TEventSubscriber* sender, long d) {
  TPublisherLock lock(m_lock);
  long const mode = SetUniversalFindMode();
  TDelivery delivery = {nullptr, a, b, c, d, sender, this};
  // Catching here also makes sure the compare mode is restored below. An escaping exception would
  // leave the container in universal mode, where later lookups match any subscription of the
  // event.
  try {
    m_subscriptions.ForEachEqual(TEventSubscription(eventId, 0), &Deliver, &delivery);
  } catch (...) {
    // A failing subscriber ends this notification; the sender is not told.
  }
  ResetOriginalFindMode(mode);
}

void TEventPublisher::SendNotification(TEventObject const& event, TEventSubscriber* sender) {
  TPublisherLock lock(m_lock);
  long const mode = SetUniversalFindMode();
  TDelivery delivery = {&event, 0, 0, 0, 0, sender, this};
  try {
    m_subscriptions.ForEachEqual(TEventSubscription(event.GetEventId(), 0), &Deliver, &delivery);
  } catch (...) {
    // A failing subscriber ends this notification; the sender is not told.
  }
  ResetOriginalFindMode(mode);
}

void TEventPublisher::PostNotification(long eventId, long a, long b, long c,
                                       TEventSubscriber* sender, long d, bool replace) {
  // Posting does not throw when memory for the notification runs out; the notification is lost
  // without notice.
  TPendingNotification* pending =
      new (std::nothrow) TPendingNotification(this, sender, eventId, a, b, c, d);
  if (pending != nullptr) {
    Post(eventId, sender, pending, replace);
  }
}

// Owns the event from the call on, whether or not it can be queued: if the wrapper cannot be
// allocated the event is deleted here, otherwise the wrapper deletes it.
void TEventPublisher::PostNotification(TEventObject* event, TEventSubscriber* sender,
                                       bool replace) {
  if (event == nullptr) {
    return;
  }
  TPendingNotification* pending = new (std::nothrow) TPendingNotification(this, sender, event);
  if (pending == nullptr) {
    delete event;
    return;
  }
  Post(event->GetEventId(), sender, pending, replace);
}

// Takes ownership of the pending notification: it ends up in the queue or is deleted. The posting
// lock comes before the publisher's, the same order as in processing, where a send runs under the
// posting lock.
void TEventPublisher::Post(long eventId, TEventSubscriber* sender, TListElement* pending,
                           bool replace) {
  TAutoCriticalSection postingLock(s_postingLock);
  TPublisherLock lock(m_lock);
  // The publisher's own queue takes precedence when set; otherwise the notification goes to the
  // posting thread's queue and is delivered on that thread.
  TNotificationQueue* queue = m_queue;
  if (queue == nullptr) {
    TCommonThreadData* data = GetCommonThreadData();
    queue = data != nullptr ? &data->notificationQueue : nullptr;
  }
  if (queue == nullptr) {
    // A thread without its record has no queue: the notification is lost, as
    // any that cannot be posted.
    delete pending;
    return;
  }
  // A sender does not hear its own notification, so one that only the sender subscribed to is not
  // worth queuing. The first lookup asks whether the sender is subscribed, the second how many
  // subscriptions the event has: with a count of 1 nobody else is left, with 2 it is queued.
  if (sender != nullptr) {
    TEventSubscription* own = nullptr;
    {
      long const mode = SetSubscriberFindMode();
      own = static_cast<TEventSubscription*>(
          m_subscriptions.FindEqual(TSubscriberSubscription(eventId, *sender)));
      ResetOriginalFindMode(mode);
    }
    if (own != nullptr) {
      long const mode = SetUniversalFindMode();
      long const count = m_subscriptions.FindNumEqual(TEventSubscription(eventId, 0));
      ResetOriginalFindMode(mode);
      if (count == 1) {
        delete pending;
        return;
      }
    }
  }
  // The new notification takes the place of the first waiting one with the same publisher and
  // event, keeping its position in the queue. The sender and the values are not compared. Without
  // a match it is appended as usual.
  if (replace) {
    for (TListElement* e = queue->GetFirst(); e != nullptr; e = e->GetNext()) {
      TPendingNotification* old = static_cast<TPendingNotification*>(e);
      if (old->publisher == this && old->eventId == eventId) {
        queue->Replace(old, pending, queue->ShouldDeleteElements());
        return;
      }
    }
  }
  // Only the step from empty to one notification posts a wake-up: three posts in a row send one
  // message, and one processing pass then delivers all three. A replacement returns earlier and
  // needs none, since the queue was not empty.
  if (queue->GetCount() == 0) {
    ::PostThreadMessageA(GetCurrentThreadId(), kWakeUpMainThreadMessage, 0, 0);
  }
  queue->Append(pending);
}

// Returns the previous mode, which the caller must hand to ResetOriginalFindMode before it
// releases the lock. Nested switches unwind correctly as long as they are restored in reverse
// order.
long TEventPublisher::SetUniversalFindMode() {
  long const previous = m_subscriptions.GetCompareMode();
  m_subscriptions.SetCompareMode(TEventSubscription::kUniversalMode);
  return previous;
}

long TEventPublisher::SetSubscriberFindMode() {
  long const previous = m_subscriptions.GetCompareMode();
  m_subscriptions.SetCompareMode(TEventSubscription::kSubscriberMode);
  return previous;
}

void TEventPublisher::ResetOriginalFindMode(long mode) {
  m_subscriptions.SetCompareMode(static_cast<int>(mode));
}

// Lets a caller hold the publisher across several calls, which re-enter the same lock. Each call
// needs a matching UnlockEventNotifier; without a lock both do nothing.
void TEventPublisher::LockEventNotifier() {
  if (m_lock != nullptr) {
    m_lock->Enter();
  }
}

void TEventPublisher::UnlockEventNotifier() {
  if (m_lock != nullptr) {
    m_lock->Leave();
  }
}

void ProcessThreadPendingEvents() {
  TCommonThreadData* data = GetCommonThreadData();
  if (data != nullptr && data->notificationQueue.GetCount() != 0) {
    ProcessPendingEvents(data->notificationQueue);
  }
}

// Holds the posting lock for the whole pass, so other threads' posts wait until it ends, while
// subscribers on this thread can still post because the lock is recursive.
void ProcessPendingEvents(TNotificationQueue& queue) {
  TAutoCriticalSection postingLock(s_postingLock);
  // Each notification leaves the queue before it is delivered, so that what
  // its subscribers do to the queue (post, replace, flush, or destroy a
  // publisher, which drops its notifications) touches only notifications still
  // waiting; those posted meanwhile are delivered in this same pass.
  TNotificationQueue delivered;
  // Asks for the first element anew each round, since a delivery may have changed any part of the
  // queue.
  while (TListElement* e = queue.GetFirst()) {
    // The second queue keeps the notification alive while it is being delivered, out of reach of
    // whatever its subscribers do to the first.
    delivered.Append(queue.Detach(e));
    static_cast<TPendingNotification*>(e)->Deliver();
  }
}

void FlushThreadPendingEvents() {
  TCommonThreadData* data = GetCommonThreadData();
  if (data != nullptr) {
    FlushPendingEvents(data->notificationQueue);
  }
}

// Discards what is waiting without delivering it; each deleted notification also frees the event
// object it owns.
void FlushPendingEvents(TNotificationQueue& queue) {
  TAutoCriticalSection postingLock(s_postingLock);
  queue.DeleteAll();
}
