/*
 * Checks that a guarded body's exception becomes a TException and that the caller gets the
 * fallback value instead. With a TFailureSlot the failure waits there until it is rethrown or
 * cleared; without one it arrives as a posted message.
 */
#include "foundation/errors/GuardedCall.h"

#include "foundation/errors/PostedException.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// Rethrowing also empties the slot, so a second call reports that nothing was thrown. Exceptions
// of other types pass through and fail the test.
std::string TextOfRethrown(TFailureSlot& slot) {
  try {
    slot.RethrowIfAny();
  } catch (TException const& e) {
    return e.GetText();
  }
  return "(nothing thrown)";
}

} // namespace

TEST(GuardedCall, EveryKindOfFailureArrivesAsATExceptionWithItsText) {
  struct {
    std::function<void()> raise;
    char const* text;
  } const cases[] = {
      {[] { TExceptionThrower(false).SetAndThrow("library"); }, "library"},
      {[] { throw AException(TString<char>("root")); }, "root"},
      {[] { throw std::bad_alloc(); }, "Out of memory"},
      {[] { throw std::runtime_error("standard"); }, "standard"},
      {[] { throw static_cast<char const*>("pointer"); }, "pointer"},
      {[] { throw 0; }, kUnknownFailureText},
  };
  for (auto const& c : cases) {
    TFailureSlot slot;
    // The body would return 1 if c.raise() came back, so -1 can only be the fallback.
    int const result = GuardedCall(
        -1,
        [&] {
          c.raise();
          return 1;
        },
        slot);
    EXPECT_EQ(-1, result) << c.text;
    EXPECT_TRUE(slot.HasFailure()) << c.text;
    EXPECT_EQ(c.text, TextOfRethrown(slot));
    EXPECT_FALSE(slot.HasFailure()) << c.text;
  }
}

TEST(GuardedCall, ASucceedingBodyGivesItsResultAndHandsNothingOn) {
  TFailureSlot slot;
  EXPECT_EQ(5, GuardedCall(
                   -1, [] { return 5; }, slot));
  EXPECT_FALSE(slot.HasFailure());
  // Called bare on purpose: an exception from an empty slot would escape and fail the test.
  slot.RethrowIfAny();
}

TEST(GuardedCall, TheSlotKeepsTheFirstFailureUntilItIsTaken) {
  TFailureSlot slot;
  slot(TException("first"));
  // This one is dropped, not queued: after "first" is taken the slot is empty, and only then does
  // it accept "third".
  slot(TException("second"));
  EXPECT_EQ("first", TextOfRethrown(slot));
  EXPECT_EQ("(nothing thrown)", TextOfRethrown(slot));
  slot(TException("third"));
  slot.Clear();
  EXPECT_FALSE(slot.HasFailure());
}

TEST(GuardedCall, WithoutAnOwnerTheFailureIsPostedToTheMainThread) {
  MSG msg;
  // Peeking makes the system create this thread's message queue; PostThreadMessage fails for a
  // thread that has none.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_FALSE(GuardedCall(false, []() -> bool { throw TException("posted", 3UL); }));
  // A window handle of -1 limits the search to messages posted to the thread itself, not to its
  // windows.
  ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), kPostedExceptionMessage,
                           kPostedExceptionMessage, PM_REMOVE));
  std::unique_ptr<TException> const posted = ClaimPostedException(msg.lParam);
  ASSERT_TRUE(posted);
  EXPECT_STREQ("posted", posted->GetText());
  EXPECT_EQ(3u, posted->GetErrorCode());
}
