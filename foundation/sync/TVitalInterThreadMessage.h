// Work carried to the library's main thread (the thread that loaded it, in
// practice the UI thread): messages are queued in one global agent, the main
// thread is woken with the thread message 0x83ED and delivers them, oldest
// first, at its idle pass. ExecuteMainThreadProc runs a procedure there.
#ifndef FOUNDATION_SYNC_TVITALINTERTHREADMESSAGE_H
#define FOUNDATION_SYNC_TVITALINTERTHREADMESSAGE_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/sync/TThreadEvent.h"

// The thread message that asks the main loop for an idle pass.
unsigned int const kWakeUpMainThreadMessage = 0x83ED;

class BASCOR_API TVitalInterThreadMessage : public TListElement {
public:
  TVitalInterThreadMessage() : m_code(-1), m_doneEvent(nullptr), m_autoDelete(false) {}
  ~TVitalInterThreadMessage() override;

  // Runs on the main thread unless the application handler took the message.
  virtual void OnReception();

  // Free for the application handler to tell message kinds apart.
  long GetMessageCode() const { return m_code; }
  void SetMessageCode(long code) { m_code = code; }
  // Signalled once the message has been handled; from then on its owner may
  // destroy it.
  TThreadEvent* GetDoneEvent() const { return m_doneEvent; }
  void SetDoneEvent(TThreadEvent* event) { m_doneEvent = event; }
  // The main thread deletes the message after handling it.
  bool IsAutoDelete() const { return m_autoDelete; }
  void SetAutoDelete(bool on) { m_autoDelete = on; }

private:
  long m_code;
  TThreadEvent* m_doneEvent;
  bool m_autoDelete;
};

// Runs procedure(argument) on reception and keeps the result.
class BASCOR_API TMessOnGenericProc : public TVitalInterThreadMessage {
public:
  TMessOnGenericProc() : procedure(nullptr), argument(nullptr), result(0) {}
  TMessOnGenericProc(long (*proc)(void*), void* arg) : procedure(proc), argument(arg), result(0) {}
  ~TMessOnGenericProc() override;
  void OnReception() override;

  long (*procedure)(void*);
  void* argument;
  long result;
};

// The queue of messages for the main thread; it does not own them.
class BASCOR_API TVitalInterThreadMessageAgent {
public:
  TVitalInterThreadMessageAgent();
  ~TVitalInterThreadMessageAgent();
  TVitalInterThreadMessageAgent(TVitalInterThreadMessageAgent const&) = delete;
  TVitalInterThreadMessageAgent& operator=(TVitalInterThreadMessageAgent const&) = delete;

  void Post(TVitalInterThreadMessage* message);
  // Null when nothing is queued.
  TVitalInterThreadMessage* DetachOldestMessage();
  // Read without the lock: a message appended meanwhile is seen next time.
  bool ExistMessages() const { return m_messages.GetCount() != 0; }
  // Waits for done, waking the given thread every 1000 ms until it is set.
  void Wait(unsigned long threadId, TThreadEvent& done);

private:
  TCriticalSection m_lock;
  TDoubleList m_messages;
};

extern BASCOR_API TVitalInterThreadMessageAgent g_vitalInterThreadMessageAgent;

// Queues the message for the main thread. On the main thread it is delivered
// (with everything queued before it) before the call returns; elsewhere the
// main thread is woken.
BASCOR_API void PostOrSendMessage(TVitalInterThreadMessage* message);
// Delivers every queued message, also those queued while it runs.
BASCOR_API void ProcessInterthreadMessages();
// Handles one message: the application handler or OnReception, then the done
// event, then the auto-delete. Always true.
BASCOR_API bool HandleVitalInterThreadMessage(TVitalInterThreadMessage* message);
// Null removes the handler. A handler returning true keeps OnReception from
// running.
BASCOR_API void
SetApplicationVitalInterThreadMessageHandler(bool (*handler)(TVitalInterThreadMessage*));
// Runs procedure(argument) on the main thread and returns its result; from
// another thread it waits, without bound, for the main thread's idle pass.
BASCOR_API long ExecuteMainThreadProc(long (*procedure)(void*), void* argument);

#endif
