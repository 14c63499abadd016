/* A stand-in of the audio driver library for the tests: each of the
   fourteen entries records its entry number and arguments; IvraTestLog
   hands the record to the test. InitIvra answers what the test set. */
#include <windows.h>

#include <stdint.h>

/* Takes calls through exported functions, stores them in one static array in the order they arrive
   and gives back fixed answers. Most entries pack their arguments into words, pad the rest with
   zeros and return what Record answers; InitIvra instead fills two outputs, may run a callback and
   returns a settable answer. IvraTestLog reads and sets this shared state, so a test calls it
   before InitIvra to choose the answer and again afterwards to see the calls. */
typedef intptr_t Word;

typedef struct IvraCall {
  int Entry;
  Word Args[8];
} IvraCall;

static IvraCall Calls[64];
static int CallCount = 0;
static Word InitAnswer = 1;

static Word Record(int entry, Word a, Word b, Word c, Word d, Word e, Word f, Word g, Word h) {
  /* From the 65th call on nothing more is stored, and the count stays at 64. */
  if (CallCount < 64) {
    IvraCall* const call = &Calls[CallCount++];
    call->Entry = entry;
    call->Args[0] = a;
    call->Args[1] = b;
    call->Args[2] = c;
    call->Args[3] = d;
    call->Args[4] = e;
    call->Args[5] = f;
    call->Args[6] = g;
    call->Args[7] = h;
  }
  /* Differs for each entry, such as 103 for entry 3, and is given even when the array is full. */
  return 100 + entry;
}

/* Hands out the live array, not a copy, while the count is that of this moment. Reading also
   replaces the answer, so a caller passes 1 to keep the starting one. */
__declspec(dllexport) IvraCall* IvraTestLog(int* count, Word initAnswer) {
  *count = CallCount;
  InitAnswer = initAnswer;
  return Calls;
}

__declspec(dllexport) Word
    __stdcall InitIvra(char const* name, Word value, Word(__stdcall* callback)(Word), Word* first,
                       Word* second) {
  Record(0, (Word)name, value, (Word)callback, 0, 0, 0, 0, 0);
  *first = 7;
  *second = 8;
  /* Runs before InitIvra returns, with both outputs already written. */
  if (callback) {
    callback(1);
  }
  return InitAnswer;
}
__declspec(dllexport) Word __stdcall EndIvra(void) {
  return Record(1, 0, 0, 0, 0, 0, 0, 0, 0);
}
__declspec(dllexport) Word __stdcall IvraPrepareRecordPlayback(Word a, Word b, Word c, Word d,
                                                               Word e, Word f, Word g, Word h) {
  return Record(2, a, b, c, d, e, f, g, h);
}
__declspec(dllexport) Word __stdcall IvraStartRecordPlayback(Word a, Word b) {
  return Record(3, a, b, 0, 0, 0, 0, 0, 0);
}
__declspec(dllexport) Word __stdcall IvraStopRecordPlayback(Word a, Word b) {
  return Record(4, a, b, 0, 0, 0, 0, 0, 0);
}
__declspec(dllexport) Word __stdcall IvraGetSamplePosition(void) {
  return Record(5, 0, 0, 0, 0, 0, 0, 0, 0);
}
__declspec(dllexport) Word __stdcall IvraClearBuffers(Word a) {
  return Record(6, a, 0, 0, 0, 0, 0, 0, 0);
}
__declspec(dllexport) Word __stdcall IvraPostBuffer(void* buffer, Word a) {
  return Record(7, (Word)buffer, a, 0, 0, 0, 0, 0, 0);
}
__declspec(dllexport) Word __stdcall IvraWaitForFreeAudioBuffer(void) {
  return Record(8, 0, 0, 0, 0, 0, 0, 0, 0);
}
__declspec(dllexport) Word __stdcall IvraGetAudioPlaybackLatency(Word a) {
  return Record(9, a, 0, 0, 0, 0, 0, 0, 0);
}
__declspec(dllexport) Word __stdcall IvraAddRecordBuffer(void* buffer) {
  return Record(10, (Word)buffer, 0, 0, 0, 0, 0, 0, 0);
}
__declspec(dllexport) Word __stdcall IvraEnableRecord(Word a, Word b) {
  return Record(11, a, b, 0, 0, 0, 0, 0, 0);
}
__declspec(dllexport) Word __stdcall IvraEnableDirectMonitor(Word a) {
  return Record(12, a, 0, 0, 0, 0, 0, 0, 0);
}
__declspec(dllexport) Word __stdcall IvraGetDriverNames(Word a) {
  return Record(13, a, 0, 0, 0, 0, 0, 0, 0);
}
