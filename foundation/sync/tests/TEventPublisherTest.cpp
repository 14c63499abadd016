/*
 * Exercises an event publisher from outside: subscribing, sending at once, posting to a queue, and
 * removing subscriptions, also while a walk over them is under way. Recorders keep the values they
 * were called with, and actors run a one-time action from inside their call, so a case can change
 * the publisher or the queue in mid-delivery. Plain callbacks report through file-wide variables,
 * which a case has to reset before it counts on them. Cases that use the thread's own notification
 * queue share it with one another, so each has to leave it empty for the next.
 */
#include "foundation/sync/TEventPublisher.h"
#include "foundation/sync/TCommonThreadData.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Keeps the event id and the first and last values; the two values between them are not recorded,
// so no case can check them.
struct TCall {
  long eventId;
  long a;
  long d;
};

// Keeps value notifications in order and counts event objects apart from them. The flags act after
// the call is recorded, so a call that unsubscribes or throws still shows in calls.
class TRecorder : public TEventSubscriber {
public:
  TRecorder() : publisher(nullptr), unsubscribeSelf(false), fail(false), objects(0) {}
  void OnNotification(long eventId, long a, long, long, TEventPublisher* from, long d) override {
    calls.push_back(TCall{eventId, a, d});
    // The case must set publisher along with the flag; with a null publisher the recorder stays
    // subscribed. Removal by equality takes out each subscription this recorder has for the event,
    // not just the one being called.
    if (unsubscribeSelf && publisher != nullptr) {
      publisher->Unsubscribe(eventId, *this);
    }
    // Thrown last, so that a subscriber that was reached and failed can be told from one that was
    // never reached.
    if (fail) {
      throw std::runtime_error("subscriber failed");
    }
    (void)from;
  }
  void OnEventObject(TEventObject const&) override { ++objects; }

  std::vector<TCall> calls;
  TEventPublisher* publisher;
  bool unsubscribeSelf;
  bool fail;
  int objects;
};

// Filled by RecordValue, which has no object to record into. The values live on from case to case,
// so a case that reads them clears them before sending.
std::vector<long> s_callbackValues;

// Folds the user data into the stored number: value 5 is stored as 1005 when a pointer came
// through and as 5 when it was null.
void RecordValue(long, long a, long, long, void* userData, TEventPublisher*, long) {
  s_callbackValues.push_back(a + (userData != nullptr ? 1000 : 0));
}

// Lives on between cases like the values above, and is set to 0 before a case counts.
int s_objectCalls = 0;

void RecordObject(TEventObject const&, void*) {
  ++s_objectCalls;
}

// Makes the two find-mode setters public, so that a test body can call them, and changes nothing
// else.
class TSubscriberPublisher : public TEventPublisher {
public:
  TSubscriberPublisher() : TEventPublisher("Probe", 0, false) {}
  using TEventPublisher::SetSubscriberFindMode;
  using TEventPublisher::SetUniversalFindMode;
};

} // namespace

// Equal subscriptions are not merged: two of them give two calls for one notification, and a
// single removal by equality takes both and returns how many went.
TEST(EventPublisher, ASubscriberSubscribedTwiceIsCalledTwiceAndRemovedTwice) {
  TEventPublisher publisher("Twice", 0, true);
  TRecorder recorder;
  publisher.Subscribe(nullptr, 4, recorder);
  publisher.Subscribe(nullptr, 4, recorder);
  publisher.SendNotification(4, 9, 0, 0, nullptr, 0);
  EXPECT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(publisher.Unsubscribe(4, recorder), 2);
  EXPECT_EQ(publisher.Find(4, recorder), nullptr);
  // Must add nothing: the count below is still the 2 calls of the first send.
  publisher.SendNotification(4, 9, 0, 0, nullptr, 0);
  EXPECT_EQ(recorder.calls.size(), 2u);
}

// The four values differ so that a mix-up of arguments would show: 10 has to arrive as a and 40 as
// d.
TEST(EventPublisher, OnlySubscriptionsOfTheEventAreCalledWithTheirValues) {
  TEventPublisher publisher("Values", 0, false);
  TRecorder a;
  TRecorder other;
  publisher.Subscribe(nullptr, 1, a);
  publisher.Subscribe(nullptr, 2, other);
  publisher.SendNotification(1, 10, 20, 30, nullptr, 40);
  ASSERT_EQ(a.calls.size(), 1u);
  EXPECT_EQ(a.calls[0].eventId, 1);
  EXPECT_EQ(a.calls[0].a, 10);
  EXPECT_EQ(a.calls[0].d, 40);
  EXPECT_TRUE(other.calls.empty());
}

// The fifth argument names the sender. A subscriber that is the sender is passed over, while
// another subscriber and a plain callback for the same event are called.
TEST(EventPublisher, TheSenderIsSkippedButCallbacksAreNot) {
  TEventPublisher publisher("Sender", 0, false);
  TRecorder sender;
  TRecorder listener;
  int userData = 0;
  publisher.Subscribe(nullptr, 3, sender);
  publisher.Subscribe(nullptr, 3, listener);
  publisher.Subscribe(nullptr, 3, &RecordValue, &userData);
  s_callbackValues.clear();
  publisher.SendNotification(3, 5, 0, 0, &sender, 0);
  EXPECT_TRUE(sender.calls.empty());
  EXPECT_EQ(listener.calls.size(), 1u);
  // The sent value 5 plus the 1000 that RecordValue adds for non-null user data.
  EXPECT_EQ(s_callbackValues, (std::vector<long>{1005}));
}

// Enabling or disabling a group reaches the subscriptions chained to it, here for two events.
// Disabled ones stay registered, so enabling them brings the calls back without subscribing again.
TEST(EventPublisher, DisabledSubscriptionsAreSkippedUntilEnabled) {
  TEventPublisher publisher("Enable", 0, false);
  TSubscriptionGroup group(publisher);
  TRecorder recorder;
  publisher.Subscribe(&group, 6, recorder);
  publisher.Subscribe(&group, 7, recorder);
  group.Enable(false);
  publisher.SendNotification(6, 0, 0, 0, nullptr, 0);
  publisher.SendNotification(7, 0, 0, 0, nullptr, 0);
  EXPECT_TRUE(recorder.calls.empty());
  group.Enable(true);
  publisher.SendNotification(6, 0, 0, 0, nullptr, 0);
  publisher.SendNotification(7, 0, 0, 0, nullptr, 0);
  // One call for each event, both sent after the group was enabled; what was sent while it was
  // disabled is not made up for.
  EXPECT_EQ(recorder.calls.size(), 2u);
  // Has to clear both sides: the group's own chain and the publisher's entries for both events.
  group.Unsubscribe();
  EXPECT_EQ(group.GetFirst(), nullptr);
  EXPECT_EQ(publisher.Find(6, recorder), nullptr);
  EXPECT_EQ(publisher.Find(7, recorder), nullptr);
}

// The first send must still reach staying although leaving removes itself in the middle of the
// walk; the second reaches staying alone. That gives 1 and 2 calls.
TEST(EventPublisher, ACalleeMayUnsubscribeItselfDuringTheWalk) {
  TEventPublisher publisher("Self", 0, true);
  TRecorder leaving;
  TRecorder staying;
  leaving.publisher = &publisher;
  leaving.unsubscribeSelf = true;
  publisher.Subscribe(nullptr, 8, leaving);
  publisher.Subscribe(nullptr, 8, staying);
  publisher.SendNotification(8, 0, 0, 0, nullptr, 0);
  publisher.SendNotification(8, 0, 0, 0, nullptr, 0);
  EXPECT_EQ(leaving.calls.size(), 1u);
  EXPECT_EQ(staying.calls.size(), 2u);
}

// An exception from a subscriber does not get out of SendNotification, but it does end that walk,
// so those behind the failing one miss this notification.
TEST(EventPublisher, AFailingSubscriberEndsTheNotificationQuietly) {
  TEventPublisher publisher("Fail", 0, true);
  TRecorder failing;
  TRecorder later;
  failing.fail = true;
  // The first subscription heads its bucket, so the walk meets it first.
  publisher.Subscribe(nullptr, 9, failing);
  publisher.Subscribe(nullptr, 9, later);
  EXPECT_NO_THROW(publisher.SendNotification(9, 0, 0, 0, nullptr, 0));
  EXPECT_EQ(failing.calls.size(), 1u);
  EXPECT_TRUE(later.calls.empty());
}

// The three subscriptions share one event and differ only in form. The first send brings both
// object counts to 1; the second names the recorder as sender, so only the callback's count moves,
// to 2.
TEST(EventPublisher, EventObjectsReachTheirOwnFormOnly) {
  TEventPublisher publisher("Objects", 0, false);
  TRecorder recorder;
  s_objectCalls = 0;
  s_callbackValues.clear();
  publisher.Subscribe(nullptr, 12, recorder);
  publisher.Subscribe(nullptr, 12, &RecordObject, nullptr);
  publisher.Subscribe(nullptr, 12, &RecordValue, nullptr);
  publisher.SendNotification(TEventObject(12), nullptr);
  EXPECT_EQ(recorder.objects, 1);
  EXPECT_EQ(s_objectCalls, 1);
  // A value callback is not called with an event object's arguments.
  EXPECT_TRUE(s_callbackValues.empty());
  publisher.SendNotification(TEventObject(12), &recorder);
  EXPECT_EQ(recorder.objects, 1);
  EXPECT_EQ(s_objectCalls, 2);
  // A callback is found and removed by its function together with its user data, so taking out
  // RecordObject leaves RecordValue on the same event in place.
  EXPECT_NE(publisher.Find(12, &RecordObject, nullptr), nullptr);
  EXPECT_EQ(publisher.Unsubscribe(12, &RecordObject, nullptr), 1);
  EXPECT_EQ(publisher.Find(12, &RecordObject, nullptr), nullptr);
  EXPECT_NE(publisher.Find(12, &RecordValue, nullptr), nullptr);
}

// A subscription removed directly at the publisher must leave its group's chain too, or the group
// would later enable or remove an entry that is gone.
TEST(EventPublisher, RemovingAGroupedSubscriptionByEqualityLeavesTheGroupSound) {
  TEventPublisher publisher("Group", 0, true);
  TRecorder first;
  TRecorder second;
  TRecorder third;
  {
    TSubscriptionGroup group(publisher);
    publisher.Subscribe(&group, 20, first);
    publisher.Subscribe(&group, 20, second);
    publisher.Subscribe(&group, 21, third);
    // The middle of the chain, then its head, go by other means.
    EXPECT_EQ(publisher.Unsubscribe(20, second), 1);
    publisher.Unsubscribe(publisher.Find(21, third));
    ASSERT_NE(group.GetFirst(), nullptr);
    // Of three grouped subscriptions, second went by equality and third by pointer, so that of
    // first has to be the head with nothing after it.
    EXPECT_EQ(group.GetFirst(), publisher.Find(20, first));
    EXPECT_EQ(group.GetFirst()->GetNextInGroup(), nullptr);
    group.Enable(false);
    publisher.SendNotification(20, 0, 0, 0, nullptr, 0);
    EXPECT_TRUE(first.calls.empty());
  }
  // The group was destroyed at the brace above and has to take its last subscription out of the
  // publisher with it.
  EXPECT_EQ(publisher.Find(20, first), nullptr);
}

// The group is destroyed only at the end of the case, after its publisher, so the publisher's
// destructor has to empty it; otherwise the group would reach into freed memory.
TEST(EventPublisher, AGroupMayOutliveItsPublisher) {
  TRecorder recorder;
  TEventPublisher* publisher = new TEventPublisher("Gone", 0, false);
  TSubscriptionGroup group(*publisher);
  publisher->Subscribe(&group, 1, recorder);
  delete publisher;
  EXPECT_EQ(group.GetFirst(), nullptr);
}

// Each setter returns the mode it replaces, which lets a caller put that mode back. A new
// publisher starts in subscriber mode, so the first call returns that and the second returns the
// universal mode just set.
TEST(EventPublisher, FindModesAreRestored) {
  TSubscriberPublisher publisher;
  EXPECT_EQ(publisher.SetUniversalFindMode(), TEventSubscription::kSubscriberMode);
  EXPECT_EQ(publisher.SetSubscriberFindMode(), TEventSubscription::kUniversalMode);
}

// Posting only queues; the subscribers are called when the thread's pending events are processed.
TEST(EventPublisher, PostedNotificationsWaitForTheThreadsIdlePass) {
  TEventPublisher publisher("Posted", 0, true);
  TRecorder recorder;
  publisher.Subscribe(nullptr, 30, recorder);
  TNotificationQueue& queue = GetCommonThreadData()->notificationQueue;
  // An entry left over from an earlier case would spoil the counts below, so the case stops here
  // if there is one.
  ASSERT_EQ(queue.GetCount(), 0);

  // Without replace: both, in posting order.
  publisher.PostNotification(30, 1, 0, 0, nullptr, 0, false);
  publisher.PostNotification(30, 2, 0, 0, nullptr, 0, false);
  EXPECT_TRUE(recorder.calls.empty());
  ProcessThreadPendingEvents();
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].a, 1);
  EXPECT_EQ(recorder.calls[1].a, 2);
  EXPECT_EQ(queue.GetCount(), 0);

  // With replace: once, with the later values.
  recorder.calls.clear();
  publisher.PostNotification(30, 1, 0, 0, nullptr, 0, true);
  publisher.PostNotification(30, 2, 0, 0, nullptr, 0, true);
  // The second post took the place of the waiting one for the same event, so a single entry is
  // left, carrying 2 instead of 1.
  EXPECT_EQ(queue.GetCount(), 1);
  ProcessThreadPendingEvents();
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].a, 2);

  // Flushed: nobody is called.
  recorder.calls.clear();
  // The object is allocated for the post and not deleted here: whoever takes it over has to free
  // it even when it is flushed undelivered.
  publisher.PostNotification(new TEventObject(30), nullptr, false);
  FlushThreadPendingEvents();
  ProcessThreadPendingEvents();
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(recorder.objects, 0);
}

// A post that would reach nobody but its sender is not queued at all: the count is 0 with the
// sender alone and 1 once another subscriber exists. At delivery the sender is still skipped.
TEST(EventPublisher, APostForTheSendersOwnSubscriptionAloneIsDropped) {
  TEventPublisher publisher("Alone", 0, false);
  TRecorder sender;
  TRecorder other;
  publisher.Subscribe(nullptr, 40, sender);
  TNotificationQueue& queue = GetCommonThreadData()->notificationQueue;
  publisher.PostNotification(40, 0, 0, 0, &sender, 0, false);
  EXPECT_EQ(queue.GetCount(), 0);
  publisher.Subscribe(nullptr, 40, other);
  publisher.PostNotification(40, 0, 0, 0, &sender, 0, false);
  EXPECT_EQ(queue.GetCount(), 1);
  ProcessThreadPendingEvents();
  EXPECT_TRUE(sender.calls.empty());
  EXPECT_EQ(other.calls.size(), 1u);
}

// Once a queue is set, posts go there and the thread's queue stays at 0. ProcessPendingEvents is
// then given that queue by hand.
TEST(EventPublisher, APublishersOwnQueueTakesItsPosts) {
  TEventPublisher publisher("Own", 0, false);
  TNotificationQueue queue;
  publisher.SetNotificationQueue(queue);
  TRecorder recorder;
  publisher.Subscribe(nullptr, 50, recorder);
  publisher.PostNotification(50, 3, 0, 0, nullptr, 0, false);
  EXPECT_EQ(queue.GetCount(), 1);
  EXPECT_EQ(GetCommonThreadData()->notificationQueue.GetCount(), 0);
  ProcessPendingEvents(queue);
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].a, 3);
  EXPECT_EQ(queue.GetCount(), 0);
}

// Two publishers post to the same queue. Destroying one has to take out its entries, the first and
// the third, so that none refers to a dead publisher, and must leave the other's entry with value
// 2.
TEST(EventPublisher, ADestroyedPublisherLeavesNothingQueued) {
  TEventPublisher staying("Staying", 0, false);
  TRecorder recorder;
  staying.Subscribe(nullptr, 60, recorder);
  TNotificationQueue& queue = GetCommonThreadData()->notificationQueue;
  {
    TEventPublisher going("Going", 0, false);
    going.Subscribe(nullptr, 60, recorder);
    going.PostNotification(60, 1, 0, 0, nullptr, 0, false);
    staying.PostNotification(60, 2, 0, 0, nullptr, 0, false);
    going.PostNotification(60, 3, 0, 0, nullptr, 0, false);
    EXPECT_EQ(queue.GetCount(), 3);
  }
  EXPECT_EQ(queue.GetCount(), 1);
  ProcessThreadPendingEvents();
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].a, 2);
}

namespace {

// A subscriber that, on its turn, does what the case asks to the publisher it
// is called from.
class TActor : public TEventSubscriber {
public:
  // Both forms of delivery end in Act, so one case can run with values and with event objects
  // alike.
  void OnNotification(long, long, long, long, TEventPublisher*, long) override { Act(); }
  void OnEventObject(TEventObject const&) override { Act(); }
  void Act() {
    ++calls;
    if (order != nullptr) {
      order->push_back(this);
    }
    if (action) {
      // Swapping the action out before running it makes it happen once. An actor called again from
      // inside its own action finds nothing to run, which keeps a nested send from recursing
      // without end, and a new action can be set without touching the one being run.
      std::function<void()> once;
      once.swap(action);
      once();
    }
  }

  int calls = 0;
  // While set, each call adds the actor here. Cases set it for their first send only, to learn the
  // order of the walk, and then clear it so that the list stays fixed.
  std::vector<TActor*>* order = nullptr;
  std::function<void()> action;
};

// What the acting subscriber does on its turn. The pointer form names one subscription, the
// equality form an event and a subscriber; the group form makes sense only for grouped variants.
enum EWalkChange {
  kSubscribeNew,
  kUnsubscribeByPointer,
  kUnsubscribeByEquality,
  kUnsubscribeGroup,
};
// Whom the change strikes, seen from the actor in walk order: earlier is the first in that order
// and later is the last.
enum EWalkTarget { kNoTarget, kSelf, kEarlier, kLater };

// One row of the table below. The turn counts from 0 in walk order, not in the order of
// subscribing; subscriptions exist before the walk, and added is how many the actor makes during
// it.
struct TWalkCase {
  char const* name;
  int sizeHint;
  int subscriptions;
  int actorTurn;
  EWalkChange change;
  EWalkTarget target;
  int added;
};

// Event 4 shares the bucket of event 1 while the map has 3 buckets.
long const kWalkEvent = 1;
long const kNeighbourEvent = 4;

} // namespace

// Subscriptions added or removed by a callee must neither make another be
// skipped nor be called twice, also when an addition grows the map and so
// files every subscription again.
TEST(EventPublisher, CalleesThatChangeTheSubscriptionsDisturbNoOther) {
  TWalkCase const cases[] = {
      // Size 0 gives 3 buckets: the fourth subscription grows them to 7.
      {"first subscribes, map grows", 0, 3, 0, kSubscribeNew, kNoTarget, 1},
      {"second subscribes, map grows", 0, 3, 1, kSubscribeNew, kNoTarget, 1},
      {"subscribes, no growth", 20, 3, 1, kSubscribeNew, kNoTarget, 1},
      // Seven in 7 buckets: the eighth grows them to 13, the 14th to 31.
      {"seven, many subscribed, two growths", 0, 7, 2, kSubscribeNew, kNoTarget, 7},
      {"unsubscribes itself", 0, 3, 1, kUnsubscribeByPointer, kSelf, 0},
      {"unsubscribes a later one", 0, 3, 1, kUnsubscribeByPointer, kLater, 0},
      {"unsubscribes an earlier one", 0, 3, 1, kUnsubscribeByPointer, kEarlier, 0},
      {"unsubscribes a later one by equality", 0, 4, 1, kUnsubscribeByEquality, kLater, 0},
      {"unsubscribes an earlier one by equality", 0, 4, 2, kUnsubscribeByEquality, kEarlier, 0},
      {"unsubscribes the whole group", 0, 4, 1, kUnsubscribeGroup, kNoTarget, 0},
  };
  for (TWalkCase const& c : cases) {
    // The three low bits switch threading, grouping and event objects, so a row runs in eight
    // combinations: variant 5 is multithreaded with event objects and no group. The row that
    // unsubscribes the group runs only in the four grouped ones.
    for (int variant = 0; variant < 8; ++variant) {
      bool const multithreaded = (variant & 1) != 0;
      bool const grouped = (variant & 2) != 0;
      bool const objects = (variant & 4) != 0;
      if (c.change == kUnsubscribeGroup && !grouped) {
        continue;
      }
      // Puts the row and variant into each failure message, since the same checks run for all of
      // them.
      SCOPED_TRACE(testing::Message()
                   << c.name << (multithreaded ? ", multithreaded" : "")
                   << (grouped ? ", grouped" : "") << (objects ? ", event objects" : ""));
      TEventPublisher publisher("Walk", c.sizeHint, multithreaded);
      TSubscriptionGroup group(publisher);
      TSubscriptionGroup* const byGroup = grouped ? &group : nullptr;
      // Sized at once for the added actors too. Subscriptions, order and target hold on to
      // elements by address, so the vector must not grow afterwards.
      std::vector<TActor> actors(static_cast<size_t>(c.subscriptions + c.added));
      std::vector<TEventSubscription*> subscriptions;
      for (int i = 0; i < c.subscriptions; ++i) {
        subscriptions.push_back(publisher.Subscribe(byGroup, kWalkEvent, actors[i]));
      }
      TActor neighbour;
      publisher.Subscribe(nullptr, kNeighbourEvent, neighbour);
      auto send = [&] {
        if (objects) {
          publisher.SendNotification(TEventObject(kWalkEvent), nullptr);
        } else {
          publisher.SendNotification(kWalkEvent, 0, 0, 0, nullptr, 0);
        }
      };

      // A first notification shows the order the walk takes.
      std::vector<TActor*> order;
      for (TActor& a : actors) {
        a.order = &order;
      }
      send();
      // Stops the case on a mismatch, because order is indexed by turn below and a shorter list
      // would be read past its end.
      ASSERT_EQ(order.size(), static_cast<size_t>(c.subscriptions));
      for (TActor& a : actors) {
        a.calls = 0;
        a.order = nullptr;
      }
      // An actor's distance from the start of the vector is also the index of its subscription, as
      // one loop filled both. This holds only for actors subscribed before the walk.
      auto subscriptionOf = [&](TActor* a) {
        return subscriptions[static_cast<size_t>(a - actors.data())];
      };

      TActor* const actor = order[static_cast<size_t>(c.actorTurn)];
      // Stays null in rows that name no target and then equals no actor in the checks. Rows with
      // an earlier or later target keep the actor off the ends: at turn 1 of 3, turn 0 lies before
      // it and turn 2 after it.
      TActor* target = nullptr;
      if (c.target == kSelf) {
        target = actor;
      } else if (c.target == kEarlier) {
        target = order[0];
      } else if (c.target == kLater) {
        target = order.back();
      }
      switch (c.change) {
      case kSubscribeNew:
        actor->action = [&] {
          for (int i = c.subscriptions; i < c.subscriptions + c.added; ++i) {
            publisher.Subscribe(byGroup, kWalkEvent, actors[static_cast<size_t>(i)]);
          }
        };
        break;
      case kUnsubscribeByPointer:
        actor->action = [&] { publisher.Unsubscribe(subscriptionOf(target)); };
        break;
      case kUnsubscribeByEquality:
        actor->action = [&] { EXPECT_EQ(publisher.Unsubscribe(kWalkEvent, *target), 1); };
        break;
      case kUnsubscribeGroup:
        actor->action = [&] { group.Unsubscribe(); };
        break;
      }
      send();

      // Once each, but for one removed before its turn; none added meanwhile.
      for (int turn = 0; turn < c.subscriptions; ++turn) {
        TActor* a = order[static_cast<size_t>(turn)];
        // The actor itself and an earlier target have had their call before they are removed, so
        // they still count 1. When the group goes at turn 1 of 4, turns 2 and 3 get no call.
        bool removedBeforeTurn = (a == target && c.target == kLater) ||
                                 (c.change == kUnsubscribeGroup && turn > c.actorTurn);
        EXPECT_EQ(a->calls, removedBeforeTurn ? 0 : 1) << "turn " << turn;
      }
      for (int i = c.subscriptions; i < c.subscriptions + c.added; ++i) {
        EXPECT_EQ(actors[static_cast<size_t>(i)].calls, 0) << "added " << i;
      }
      EXPECT_EQ(neighbour.calls, 0);

      // The next notification reaches exactly what is left and what came.
      for (TActor& a : actors) {
        a.calls = 0;
      }
      send();
      for (TActor& a : actors) {
        // Added actors count as present now: in the row with seven and seven, all 14 are expected
        // to be called once.
        bool const gone = &a == target || (c.change == kUnsubscribeGroup);
        EXPECT_EQ(a.calls, gone ? 0 : 1) << "actor " << (&a - actors.data());
      }
      group.Unsubscribe();
    }
  }
}

// A callee that sends the same event again while removing subscriptions: the
// inner notification and the outer one each call every remaining one once.
TEST(EventPublisher, ANestedNotificationThatRemovesSubscriptionsDisturbsNeitherWalk) {
  for (bool multithreaded : {false, true}) {
    TEventPublisher publisher("Nested", 0, multithreaded);
    std::vector<TActor> actors(5);
    for (TActor& a : actors) {
      publisher.Subscribe(nullptr, kWalkEvent, a);
    }
    std::vector<TActor*> order;
    for (TActor& a : actors) {
      a.order = &order;
    }
    publisher.SendNotification(kWalkEvent, 0, 0, 0, nullptr, 0);
    for (TActor& a : actors) {
      a.calls = 0;
      a.order = nullptr;
    }
    TActor* const last = order.back();
    TActor* const fourth = order[3];
    // Set after the order is known. The inner send starts at turn 1, and within it turn 3 removes
    // turn 4, so the outer walk resumes at turn 2 over a list that another walk has changed.
    order[1]->action = [&] {
      fourth->action = [&] { publisher.Unsubscribe(kWalkEvent, *last); };
      publisher.SendNotification(kWalkEvent, 0, 0, 0, nullptr, 0);
    };
    publisher.SendNotification(kWalkEvent, 0, 0, 0, nullptr, 0);
    // The outer walk: 0 and 1 before the inner one, 2 and 3 after it. The
    // inner: 0 to 3; the last is gone before either reaches it.
    EXPECT_EQ(order[0]->calls, 2);
    EXPECT_EQ(order[1]->calls, 2);
    EXPECT_EQ(order[2]->calls, 2);
    EXPECT_EQ(order[3]->calls, 2);
    EXPECT_EQ(last->calls, 0);
  }
}

// Delivering a queued notification must leave the queue sound whatever its
// subscribers post, replace or flush meanwhile: the one being delivered is
// never replaced or deleted under the walk.
TEST(EventPublisher, QueuedDeliveriesSurviveSubscribersThatChangeTheQueue) {
  TEventPublisher publisher("Queue", 0, false);
  TNotificationQueue& queue = GetCommonThreadData()->notificationQueue;
  TRecorder recorder;
  publisher.Subscribe(nullptr, 70, recorder);

  // Replacing while the first is delivered replaces the one still waiting,
  // never the one being delivered.
  TActor replacer;
  // While 1 is being delivered, 2 waits, and the post of 9 takes the place of 2. The action runs
  // once, so delivering 9 posts nothing more.
  replacer.action = [&] { publisher.PostNotification(70, 9, 0, 0, nullptr, 0, true); };
  publisher.Subscribe(nullptr, 70, replacer);
  publisher.PostNotification(70, 1, 0, 0, nullptr, 0, false);
  publisher.PostNotification(70, 2, 0, 0, nullptr, 0, false);
  ProcessThreadPendingEvents();
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].a, 1);
  EXPECT_EQ(recorder.calls[1].a, 9);
  EXPECT_EQ(queue.GetCount(), 0);

  // Flushing while delivering drops only what still waits.
  recorder.calls.clear();
  // The flush runs during the delivery of 3, while 4 waits: 4 is lost, and 3 still reaches the
  // recorder.
  replacer.action = [&] { FlushThreadPendingEvents(); };
  publisher.PostNotification(70, 3, 0, 0, nullptr, 0, false);
  publisher.PostNotification(70, 4, 0, 0, nullptr, 0, false);
  ProcessThreadPendingEvents();
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].a, 3);

  // Posting while delivering: delivered in the same pass.
  recorder.calls.clear();
  // The pass does not stop at the entries it began with: delivering 5 posts 6, and both go out
  // before it returns. Since the action runs once, the pass comes to an end.
  replacer.action = [&] { publisher.PostNotification(70, 6, 0, 0, nullptr, 0, false); };
  publisher.PostNotification(70, 5, 0, 0, nullptr, 0, false);
  ProcessThreadPendingEvents();
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[1].a, 6);
  EXPECT_EQ(queue.GetCount(), 0);
}
