#include "foundation/sync/MessageAddresses.h"

#include <windows.h>

#include <cstring>
#include <unordered_map>

namespace {

// A slim lock needs no construction, so messages can be listed from any
// thread at any time of the process's life.
SRWLOCK g_lock = SRWLOCK_INIT;

// Address -> how many messages in flight carry it: a sender may list the same
// record again before the first message was taken.
std::unordered_map<std::uintptr_t, unsigned>& Listed() {
  static auto* const listed = new std::unordered_map<std::uintptr_t, unsigned>;
  return *listed;
}

class TExclusive {
public:
  TExclusive() { AcquireSRWLockExclusive(&g_lock); }
  TExclusive(TExclusive const&) = delete;
  TExclusive& operator=(TExclusive const&) = delete;
  ~TExclusive() { ReleaseSRWLockExclusive(&g_lock); }
};

} // namespace

void ListMessageAddress(void const* address) {
  TExclusive const lock;
  ++Listed()[reinterpret_cast<std::uintptr_t>(address)];
}

bool TakeMessageAddress(std::uintptr_t address) {
  if (address == 0)
    return false;
  TExclusive const lock;
  auto const found = Listed().find(address);
  if (found == Listed().end())
    return false;
  if (--found->second == 0)
    Listed().erase(found);
  return true;
}

bool CopyFromListedAddress(std::uintptr_t address, void* copy, std::size_t size) {
  if (address == 0)
    return false;
  TExclusive const lock;
  if (Listed().count(address) == 0)
    return false;
  std::memcpy(copy, reinterpret_cast<void const*>(address), size);
  return true;
}

TListedMessageAddress::TListedMessageAddress(void const* address) : m_address(address) {
  ListMessageAddress(address);
}

TListedMessageAddress::~TListedMessageAddress() {
  TakeMessageAddress(reinterpret_cast<std::uintptr_t>(m_address));
}
