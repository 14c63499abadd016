/*
 * Checks how a message finds its handler through response tables, over several bases and virtual
 * ones, and how an entry matches a code and an id. Find fills the event info with the entry and
 * with the object that the handler must run on, and Dispatch then calls the handler from that
 * info; DispatchMsg does both in one call. Since a base's part can lie at another address than the
 * whole object, the tests compare addresses as well as counting calls.
 */
#include "framework/window/TEventHandler.h"
#include "framework/window/Dispatchers.h"

#include <gtest/gtest.h>

namespace {

// Two bases with tables and a class whose own table misses: the search goes
// depth-first, left to right, and the found handler runs on its base's part.
class TLeft : public virtual TEventHandler {
public:
  int LeftHits = 0;
  void EvLeft() { ++LeftHits; }
  DECLARE_RESPONSE_TABLE(TLeft);
};
DEFINE_RESPONSE_TABLE(TLeft)
EV_MESSAGE(0x401, EvLeft, v), END_RESPONSE_TABLE;

class TRight : public virtual TEventHandler {
public:
  // Holds the address on which the handler ran, null until then, so a wrong adjustment to the base
  // shows.
  TRight* SeenThis = nullptr;
  void EvRight() { SeenThis = this; }
  DECLARE_RESPONSE_TABLE(TRight);
};
DEFINE_RESPONSE_TABLE(TRight)
EV_MESSAGE(0x402, EvRight, v), END_RESPONSE_TABLE;

class TBoth : public TLeft, public TRight {
public:
  int Own = 0;
  void EvOwn() { ++Own; }
  DECLARE_RESPONSE_TABLE(TBoth);
};
DEFINE_RESPONSE_TABLE2(TBoth, TLeft, TRight)
EV_MESSAGE(0x403, EvOwn, v), END_RESPONSE_TABLE;

class TEmpty : public virtual TEventHandler {
  DECLARE_RESPONSE_TABLE(TEmpty);
};
// A table with nothing but its end mark, for a search that has no entry to compare.
DEFINE_RESPONSE_TABLE(TEmpty)
END_RESPONSE_TABLE;

// A handler that is a member of a virtual base, named in the derived table.
class TVirtualBase : public virtual TEventHandler {
public:
  TVirtualBase* Called = nullptr;
  void EvBase() { Called = this; }
};
class TPad {
public:
  virtual ~TPad() = default;
  // Gives this base some size, so the virtual base lies away from the start of the object and a
  // missed adjustment would be noticed.
  int Pad[5] = {};
};
class TDerived : public TPad, public virtual TVirtualBase {
  DECLARE_RESPONSE_TABLE(TDerived);
};
DEFINE_RESPONSE_TABLE(TDerived)
EV_MESSAGE(0x404, EvBase, v), END_RESPONSE_TABLE;

int gOperatorCalls = 0;
// Accepts whatever entry it is given, so a failed search can only mean that there was no entry to
// offer it.
bool CountingOperator(TGenericTableEntry const&, TEventHandler::TEventInfo const&) {
  ++gOperatorCalls;
  return true;
}

// Built by hand with a null member function: such an entry is good for matching only and must not
// be dispatched.
TGenericTableEntry Entry(std::uint32_t msg, std::uint32_t id, std::uint32_t idUpper) {
  return TGenericTableEntry{msg, id, &v_Dispatch, idUpper, nullptr};
}

TEST(TEventHandlerTest, SecondBaseMatchSetsObjectToThatBasesPart) {
  TBoth both;
  TEventHandler::TEventInfo info(0x402);
  ASSERT_TRUE(both.Find(info));
  EXPECT_EQ(reinterpret_cast<void*>(info.Object), static_cast<void*>(static_cast<TRight*>(&both)));
  // Guards the check above: if both addresses were equal, it could not tell the base's part from
  // the whole object.
  EXPECT_NE(static_cast<void*>(static_cast<TRight*>(&both)), static_cast<void*>(&both));
  both.Dispatch(info, 0, 0);
  EXPECT_EQ(both.SeenThis, static_cast<TRight*>(&both));
}

TEST(TEventHandlerTest, OwnTableComesBeforeTheBasesAndObjectIsTheWholeObject) {
  TBoth both;
  TEventHandler::TEventInfo info(0x403);
  ASSERT_TRUE(both.Find(info));
  EXPECT_EQ(reinterpret_cast<void*>(info.Object), static_cast<void*>(&both));
  // TBoth's own table does not name 0x401, so the search goes on into that of TLeft. The handler
  // returns nothing, and the answer is 0.
  EXPECT_EQ(both.DispatchMsg(0x401, 0, 0, 0), 0);
  EXPECT_EQ(both.LeftHits, 1);
}

TEST(TEventHandlerTest, EmptyTableMatchesNothingAndNeverCallsTheOperator) {
  TEmpty empty;
  // The counter is global, so it is reset before use.
  gOperatorCalls = 0;
  TEventHandler::TEventInfo info(0x401);
  EXPECT_FALSE(empty.Find(info));
  EXPECT_FALSE(empty.Find(info, &CountingOperator));
  EXPECT_EQ(gOperatorCalls, 0);
  EXPECT_EQ(info.Entry, nullptr);
}

TEST(TEventHandlerTest, UnhandledDispatchMsgAnswersZeroAndCallsNoHandler) {
  TBoth both;
  EXPECT_EQ(both.DispatchMsg(0x499, 0, 0, 0), 0);
  EXPECT_EQ(both.LeftHits + both.Own, 0);
  EXPECT_EQ(both.SeenThis, nullptr);
}

TEST(TEventHandlerTest, MemberOfVirtualBaseRunsOnThatBase) {
  TDerived derived;
  derived.DispatchMsg(0x404, 0, 0, 0);
  EXPECT_EQ(derived.Called, static_cast<TVirtualBase*>(&derived));
}

TEST(TEventHandlerTest, CommandEntryRangeAndWildcardCode) {
  // The code 0xFFFFFFFF lets a command match whatever its code is, and both ends of the id range
  // count: 0x300 with 110 matches, with 111 it does not.
  TGenericTableEntry const entry = Entry(0xFFFFFFFFu, 100, 110);
  struct {
    std::uint32_t msg, id;
    bool command, exact;
  } const cases[] = {
      {0x300, 100, true, false},      {0x300, 105, true, false},       {0x300, 110, true, false},
      {7, 104, true, false},          {0x300, 99, false, false},       {0x300, 111, false, false},
      {0xFFFFFFFFu, 100, true, true}, {0xFFFFFFFFu, 105, true, false},
  };
  for (auto const& c : cases) {
    TEventHandler::TEventInfo info(c.msg, c.id);
    EXPECT_EQ(MatchCommandEntry(entry, info), c.command) << c.msg << " " << c.id;
    TGenericTableEntry table[] = {entry, Entry(0, 0, 0)};
    // An entry without a dispatcher ends the table; the search is given no length and relies on
    // it.
    table[1].Dispatcher = nullptr;
    struct TSearch : TEventHandler {
      static bool Exact(TGenericTableEntry const* t, TEventInfo& i) {
        // Without an operator the code and the id must both be equal to the entry's: 0xFFFFFFFF
        // with 100 is found, but 105 is not, although it lies in the range.
        return SearchEntries(t, i, nullptr);
      }
    };
    EXPECT_EQ(TSearch::Exact(table, info), c.exact) << c.msg << " " << c.id;
  }
}

TEST(TEventHandlerTest, RangeEntryNeedsTheExactCode) {
  TGenericTableEntry const entry = Entry(0x7FFF, 100, 110);
  EXPECT_TRUE(MatchRangeEntry(entry, TEventHandler::TEventInfo(0x7FFF, 107)));
  EXPECT_FALSE(MatchRangeEntry(entry, TEventHandler::TEventInfo(0x7FFE, 107)));
  EXPECT_FALSE(MatchRangeEntry(entry, TEventHandler::TEventInfo(0x7FFF, 111)));
  // An upper id of 0 makes the entry stand for the single id 100, so 101 is refused.
  TGenericTableEntry const single = Entry(0x7FFF, 100, 0);
  EXPECT_TRUE(MatchRangeEntry(single, TEventHandler::TEventInfo(0x7FFF, 100)));
  EXPECT_FALSE(MatchRangeEntry(single, TEventHandler::TEventInfo(0x7FFF, 101)));
}

} // namespace
