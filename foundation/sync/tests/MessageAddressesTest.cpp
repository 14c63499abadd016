// Addresses in this process's own messages: a receiver takes only what this
// process listed, once per message, and a copy never reads an address that
// is not listed.
#include "foundation/sync/MessageAddresses.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

std::uintptr_t Value(void const* address) {
  return reinterpret_cast<std::uintptr_t>(address);
}

TEST(MessageAddresses, EachListingIsTakenOnceAndOtherValuesNever) {
  int record = 7;
  EXPECT_FALSE(TakeMessageAddress(Value(&record))) << "not listed yet";
  EXPECT_FALSE(TakeMessageAddress(0));
  ListMessageAddress(&record);
  ListMessageAddress(&record);
  EXPECT_FALSE(TakeMessageAddress(Value(&record) + 1));
  EXPECT_TRUE(TakeMessageAddress(Value(&record)));
  EXPECT_TRUE(TakeMessageAddress(Value(&record))) << "the second message in flight";
  EXPECT_FALSE(TakeMessageAddress(Value(&record)));
}

TEST(MessageAddresses, ACopyIsMadeOnlyWhileTheSenderKeepsTheAddressListed) {
  struct TKey {
    int Code;
    int Flags;
  } const key{65, 3};
  TKey copy{0, 0};
  {
    TListedMessageAddress const listed(&key);
    ASSERT_TRUE(CopyFromListedAddress(Value(&key), &copy, sizeof copy));
    EXPECT_EQ(copy.Code, 65);
    EXPECT_EQ(copy.Flags, 3);
    // A copy leaves it listed for the sender to take back.
    EXPECT_TRUE(CopyFromListedAddress(Value(&key), &copy, sizeof copy));
  }
  copy = TKey{0, 0};
  EXPECT_FALSE(CopyFromListedAddress(Value(&key), &copy, sizeof copy)) << "the send is over";
  EXPECT_FALSE(CopyFromListedAddress(0x12345678, &copy, sizeof copy));
  EXPECT_EQ(copy.Code, 0);
}

} // namespace
