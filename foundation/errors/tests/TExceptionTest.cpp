/*
 * Drives TExceptionThrower in both modes and checks what arrives: a caught exception, or a posted
 * copy claimed from the queue. It also covers independent copies, refused claims, failed posts and
 * the out-of-memory handler. The posting tests read the calling thread's own queue, so they must
 * run on the library's main thread. Tests that register a window use a guard to reset that
 * process-wide setting.
 */
#include "foundation/errors/TException.h"

#include "foundation/errors/PostedException.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace {

// Takes the one posted exception waiting in the calling thread's queue, if any.
std::unique_ptr<TException> TakePostedException(HWND window) {
  MSG msg;
  // Equal lower and upper bounds let only this message through. A null window accepts thread
  // messages as well as those for the thread's windows.
  if (!PeekMessageA(&msg, window, kPostedExceptionMessage, kPostedExceptionMessage, PM_REMOVE))
    return nullptr;
  EXPECT_EQ(msg.wParam, 0u);
  std::unique_ptr<TException> posted = ClaimPostedException(msg.lParam);
  EXPECT_TRUE(posted) << "a posted copy is known to the process";
  return posted;
}

// A registered post window is process-wide: leave none behind.
struct PostWindowGuard {
  // Being a destructor, this also runs when a failed ASSERT leaves the test early.
  ~PostWindowGuard() { TException::NotifyPostHandle(0); }
};

} // namespace

TEST(TExceptionTest, ThrowerRaisesEveryTextForm) {
  struct Case {
    std::function<void(TExceptionThrower&)> raise;
    char const* text;
    char const* text2;
    unsigned long code;
  } const cases[] = {
      {[](TExceptionThrower& t) { t.SetAndThrow(); }, "", "", 0},
      {[](TExceptionThrower& t) { t.SetAndThrow("one"); }, "one", "", 0},
      {[](TExceptionThrower& t) { t.SetAndThrow("one", "two"); }, "one", "two", 0},
      {[](TExceptionThrower& t) { t.SetAndThrow("one", 5ul); }, "one", "", 5},
      {[](TExceptionThrower& t) { t.SetAndThrow("one", "two", 7ul); }, "one", "two", 7},
      {[](TExceptionThrower& t) { t.SetAndThrow("", "two"); }, "", "two", 0},
      {[](TExceptionThrower& t) { t.SetAndThrow(TException("copy", 9ul)); }, "copy", "", 9},
      {[](TExceptionThrower& t) { t.SetAndThrow(TResMess(18005)); },
       "An error occurred. The file could not be resized.", "", 0},
      {[](TExceptionThrower& t) { t.SetAndThrow(TResMess(18012), TResMess(18008), 3ul); },
       "File error", "Invalid directory name.", 3},
      {[](TExceptionThrower& t) { t.SetAndThrow(TResMess(18008), 2ul); }, "Invalid directory name.",
       "", 2},
  };
  for (auto const& c : cases) {
    TExceptionThrower thrower(false);
    EXPECT_FALSE(thrower.IsPosting());
    try {
      c.raise(thrower);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "nothing thrown for " << c.text;
    } catch (TException const& e) {
      EXPECT_STREQ(e.GetText(), c.text);
      EXPECT_STREQ(e.GetSecondText(), c.text2);
      // An empty expected text must count as absent: the case with "" and "two" has only a second
      // text.
      EXPECT_EQ(e.HasText(), *c.text != 0);
      EXPECT_EQ(e.GetErrorCode(), c.code);
    }
  }
}

TEST(TExceptionTest, AnyExceptionOfTheSystemIsCaughtAsAException) {
  try {
    TExceptionThrower(false).SetAndThrow("text");
    FAIL();
  } catch (AException const&) {
  }
  // This exception is built from a TString, so its text is in the base and read through why().
  AException a(TString<char>("why"));
  try {
    a.raise();
    FAIL();
  } catch (AException const& e) {
    EXPECT_STREQ(e.why().c_str(), "why");
  }
}

TEST(TExceptionTest, CopiesKeepTextsAndCodeOfTheirOwn) {
  TException copy;
  {
    // The original dies at the end of this block, so the checks below hold only if the copy owns
    // its texts.
    TException original("main", "second", 42ul);
    copy = original;
    TException constructed(original);
    EXPECT_STREQ(constructed.GetText(), "main");
  }
  EXPECT_STREQ(copy.GetText(), "main");
  EXPECT_STREQ(copy.GetSecondText(), "second");
  EXPECT_EQ(copy.GetErrorCode(), 42u);
  // Self-assignment must leave the texts alone rather than free them before copying.
  copy = copy;
  EXPECT_STREQ(copy.GetText(), "main");
  TException empty(nullptr, "");
  EXPECT_FALSE(empty.HasText());
  EXPECT_FALSE(empty.HasSecondText());
}

TEST(TExceptionTest, PostingModeWithoutWindowPostsToTheMainThread) {
  // The test program's main thread loaded the library.
  TExceptionThrower thrower(true);
  EXPECT_TRUE(thrower.IsPosting());
  thrower.SetAndThrow("posted", 18ul);
  auto posted = TakePostedException(nullptr);
  ASSERT_TRUE(posted);
  EXPECT_STREQ(posted->GetText(), "posted");
  EXPECT_EQ(posted->GetErrorCode(), 18u);
  // One call posts one message, so the queue must now be empty.
  EXPECT_FALSE(TakePostedException(nullptr));
}

TEST(TExceptionTest, PostingModeWithARegisteredWindowPostsToIt) {
  HWND window =
      CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  {
    PostWindowGuard guard;
    // Registered before the thrower is built, because its constructor reads the handle. The guard
    // has reset it to 0 by the time the window is destroyed.
    TException::NotifyPostHandle(reinterpret_cast<std::uintptr_t>(window));
    TExceptionThrower(true).SetAndThrow(TResMess(18012), 5ul);
    auto posted = TakePostedException(window);
    ASSERT_TRUE(posted);
    EXPECT_STREQ(posted->GetText(), "File error");
    EXPECT_EQ(posted->GetErrorCode(), 5u);
  }
  DestroyWindow(window);
  EXPECT_EQ(TException::GetPostHandle(), 0u);
}

TEST(TExceptionTest, OnlyACopyThisProcessPostedIsClaimedAndOnlyOnce) {
  // A real TException, but on the stack and not listed. If it were claimed, the returned
  // unique_ptr would delete memory that did not come from new.
  TException forged("not posted");
  EXPECT_FALSE(ClaimPostedException(reinterpret_cast<std::intptr_t>(&forged)));
  EXPECT_FALSE(ClaimPostedException(0));
  EXPECT_FALSE(ClaimPostedException(-1));

  TExceptionThrower(true).SetAndThrow("posted once");
  MSG msg;
  ASSERT_TRUE(
      PeekMessageA(&msg, nullptr, kPostedExceptionMessage, kPostedExceptionMessage, PM_REMOVE));
  std::unique_ptr<TException> const posted = ClaimPostedException(msg.lParam);
  ASSERT_TRUE(posted);
  EXPECT_STREQ(posted->GetText(), "posted once");
  // The message still holds the old address, but the first claim removed it from the list.
  EXPECT_FALSE(ClaimPostedException(msg.lParam)) << "a second claim would free it twice";
}

TEST(TExceptionTest, PostingToAThreadWithoutQueueLosesNothingButTheMessage) {
  // A copy that cannot be posted is freed by the thrower; it must not throw.
  HWND gone =
      CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  PostWindowGuard guard;
  // The handle is nonzero but its window is gone, so the thrower picks the window route and
  // PostMessageA fails.
  TException::NotifyPostHandle(reinterpret_cast<std::uintptr_t>(gone));
  EXPECT_NO_THROW(TExceptionThrower(true).SetAndThrow("lost"));
}

TEST(TExceptionTest, FailedAllocationRaisesOutOfMemory) {
  // Exhausting memory for real takes minutes under Wine: the handler that a
  // failing allocation calls is called directly.
  InitExceptionHandler();
  std::new_handler handler = std::get_new_handler();
  ASSERT_NE(handler, nullptr);
  try {
    // A handler that returns makes operator new try again, so this one must leave by an exception.
    handler();
    ADD_FAILURE() << "the handler returned";
  } catch (TException const& e) {
    EXPECT_STREQ(e.GetText(), "Out of memory");
    EXPECT_EQ(e.GetErrorCode(), 0u);
  }
}
