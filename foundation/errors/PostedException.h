// Receiving an exception posted by TExceptionThrower. The message carries only
// an address, and its id is fixed, so any process can post it: the receiver
// takes the copy through ClaimPostedException, which answers only for copies
// this process posted and not yet claimed.
#ifndef FOUNDATION_ERRORS_POSTEDEXCEPTION_H
#define FOUNDATION_ERRORS_POSTEDEXCEPTION_H

#include "foundation/BascorApi.h"
#include "foundation/errors/TException.h"

#include <cstdint>
#include <memory>

// The posted copy behind lParam, now the caller's; null for any other value.
BASCOR_API std::unique_ptr<TException> ClaimPostedException(std::intptr_t lParam);

#endif
