/*
 * Converts the exception in flight to a TException, then posts it or keeps it in a slot until its
 * owner rethrows it. The slot's pointer changes only under its lock, while an atomic flag lets the
 * owner skip the lock when nothing is stored.
 */
#include "foundation/errors/GuardedCall.h"

#include <exception>
#include <new>

char const kUnknownFailureText[] = "An unexpected error occurred.";

TException CurrentFailure() {
  try {
    // Rethrows so that the handlers can sort by type; with no exception in flight this would end
    // the program.
    throw;
  } catch (TException const& failure) {
    return failure;
  } catch (AException const& failure) {
    // std::bad_alloc derives from std::exception, so its handler must come before the general one.
    return TException(failure.why().c_str());
  } catch (std::bad_alloc const&) {
    return TException("Out of memory");
  } catch (std::exception const& failure) {
    return TException(failure.what());
  } catch (char const* text) {
    return TException(text != nullptr && *text != 0 ? text : kUnknownFailureText);
  } catch (...) {
    return TException(kUnknownFailureText);
  }
}

void TPostFailure::operator()(TException const& failure) const {
  TExceptionThrower(true).SetAndThrow(failure);
}

TFailureSlot::TFailureSlot() : m_has(false), m_failure(nullptr) {}

TFailureSlot::~TFailureSlot() {
  delete m_failure;
}

void TFailureSlot::operator()(TException const& failure) {
  TAutoCriticalSection lock(m_lock);
  if (m_failure == nullptr) {
    m_failure = new TException(failure);
    // Set after the pointer, so a failed allocation leaves the slot empty.
    m_has.store(true, std::memory_order_release);
  }
}

void TFailureSlot::RethrowIfAny() {
  if (!HasFailure()) {
    return;
  }
  TException failure;
  {
    TAutoCriticalSection lock(m_lock);
    // Checked again, since another thread may have emptied the slot before the lock was taken.
    if (m_failure == nullptr) {
      return;
    }
    failure = *m_failure;
    delete m_failure;
    m_failure = nullptr;
    m_has.store(false, std::memory_order_release);
  }
  // Thrown from a local copy, after the lock is released and the slot is empty for the next
  // failure.
  TExceptionThrower(false).SetAndThrow(failure);
}

void TFailureSlot::Clear() {
  TAutoCriticalSection lock(m_lock);
  delete m_failure;
  m_failure = nullptr;
  m_has.store(false, std::memory_order_release);
}
