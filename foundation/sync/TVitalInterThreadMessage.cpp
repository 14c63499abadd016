#include "foundation/sync/TVitalInterThreadMessage.h"

#include "foundation/sync/TCommonThreadData.h"

#include <windows.h>

namespace {

bool (*g_applicationHandler)(TVitalInterThreadMessage*) = nullptr;

} // namespace

// With the process-wide locks: after the main-thread id, before the library's
// global object.
__attribute__((init_priority(204))) TVitalInterThreadMessageAgent g_vitalInterThreadMessageAgent;

TVitalInterThreadMessage::~TVitalInterThreadMessage() {}

void TVitalInterThreadMessage::OnReception() {}

TMessOnGenericProc::~TMessOnGenericProc() {}

void TMessOnGenericProc::OnReception() {
  if (procedure != nullptr) {
    result = procedure(argument);
  }
}

TVitalInterThreadMessageAgent::TVitalInterThreadMessageAgent() : m_messages(false, nullptr) {}

TVitalInterThreadMessageAgent::~TVitalInterThreadMessageAgent() {}

void TVitalInterThreadMessageAgent::Post(TVitalInterThreadMessage* message) {
  TAutoCriticalSection lock(m_lock);
  m_messages.Append(message);
}

TVitalInterThreadMessage* TVitalInterThreadMessageAgent::DetachOldestMessage() {
  TAutoCriticalSection lock(m_lock);
  return static_cast<TVitalInterThreadMessage*>(m_messages.DetachFirst());
}

void TVitalInterThreadMessageAgent::Wait(unsigned long threadId, TThreadEvent& done) {
  while (!done.WaitForIt(1000)) {
    // The wake-up may have been lost (the main thread had no queue yet, or
    // was busy in a modal loop that dropped it): ask again.
    ::PostThreadMessageA(threadId, kWakeUpMainThreadMessage, 0, 0);
  }
}

void PostOrSendMessage(TVitalInterThreadMessage* message) {
  g_vitalInterThreadMessageAgent.Post(message);
  if (IsLibraryMainThread()) {
    ProcessInterthreadMessages();
  } else {
    ::PostThreadMessageA(GetLibraryMainThreadId(), kWakeUpMainThreadMessage, 0, 0);
  }
}

void ProcessInterthreadMessages() {
  while (g_vitalInterThreadMessageAgent.ExistMessages()) {
    TVitalInterThreadMessage* message = g_vitalInterThreadMessageAgent.DetachOldestMessage();
    if (message != nullptr) {
      HandleVitalInterThreadMessage(message);
    }
  }
}

namespace {

void FinishHandling(TVitalInterThreadMessage* message) {
  // Read both before the event is set: from then on the owner may destroy a
  // message that is not auto-deleting.
  TThreadEvent* done = message->GetDoneEvent();
  bool const autoDelete = message->IsAutoDelete();
  if (done != nullptr) {
    done->SetTrue();
  }
  if (autoDelete) {
    delete message;
  }
}

} // namespace

bool HandleVitalInterThreadMessage(TVitalInterThreadMessage* message) {
  try {
    bool handled = false;
    if (g_applicationHandler != nullptr) {
      handled = g_applicationHandler(message);
    }
    if (!handled) {
      message->OnReception();
    }
  } catch (...) {
    // The exception is the caller's, but a thread waiting for this message
    // must not wait for ever.
    FinishHandling(message);
    throw;
  }
  FinishHandling(message);
  return true;
}

void SetApplicationVitalInterThreadMessageHandler(bool (*handler)(TVitalInterThreadMessage*)) {
  g_applicationHandler = handler;
}

long ExecuteMainThreadProc(long (*procedure)(void*), void* argument) {
  TMessOnGenericProc message(procedure, argument);
  if (IsLibraryMainThread()) {
    PostOrSendMessage(&message);
    return message.result;
  }
  TThreadEvent done(false, false);
  message.SetDoneEvent(&done);
  PostOrSendMessage(&message);
  g_vitalInterThreadMessageAgent.Wait(GetLibraryMainThreadId(), done);
  return message.result;
}
