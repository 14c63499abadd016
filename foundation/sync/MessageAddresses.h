// Addresses that travel in this process's own messages. A message carries no
// sender and its number is fixed, so any process on the desktop can post or
// send it with a value of its choosing: a receiver follows an address only
// while this process has it listed, and ignores any other value instead of
// dereferencing it.
#ifndef FOUNDATION_SYNC_MESSAGEADDRESSES_H
#define FOUNDATION_SYNC_MESSAGEADDRESSES_H

#include "foundation/BascorApi.h"

#include <cstddef>
#include <cstdint>

// Lists the address before its message goes out: the receiver may look at
// once. Throws std::bad_alloc when the list cannot grow.
BASCOR_API void ListMessageAddress(void const* address);
// True when the address was listed, which it no longer is: the one who takes
// it owns what it points to. False for null and for any other value.
BASCOR_API bool TakeMessageAddress(std::uintptr_t address);
// Copies size bytes from the address while it stays listed, under the list's
// lock, so that a sender that stopped waiting (a send that timed out) cannot
// free them meanwhile. False, copying nothing, when it is not listed.
BASCOR_API bool CopyFromListedAddress(std::uintptr_t address, void* copy, std::size_t size);

// Keeps an address listed while a sent message may still reach its receiver.
class BASCOR_API TListedMessageAddress {
public:
  explicit TListedMessageAddress(void const* address);
  TListedMessageAddress(TListedMessageAddress const&) = delete;
  TListedMessageAddress& operator=(TListedMessageAddress const&) = delete;
  ~TListedMessageAddress();

private:
  void const* m_address;
};

#endif
