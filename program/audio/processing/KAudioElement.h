// The base of an audio processing element that an outside host drives through
// a plain record of functions: numbered opcodes (open, format, start and stop,
// block size, metering, parameters, bypass, host attachment) and process
// calls with KAudioBuffers; the element calls the host back through a host
// callback and a host dispatcher record. The base keeps the state machine,
// optional input and output peak meters with a look-behind delay, clip
// counters and a lock; a derived element does the signal processing. The
// records are in-memory interfaces to code of the same bitness.
#ifndef PROGRAM_AUDIO_PROCESSING_KAUDIOELEMENT_H
#define PROGRAM_AUDIO_PROCESSING_KAUDIOELEMENT_H

#include "program/audio/document/Stopwatch.h"
#include "program/audio/processing/KAudioBuffers.h"
#include "program/audio/processing/KOpcodes.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct KHostRecord {
  std::int32_t (*Dispatch)(KHostRecord*, std::int32_t code, void* pointer, std::int32_t value);
};

struct KAudioElementRecord {
  std::int32_t Mode;
  std::int32_t (*Dispatch)(KAudioElementRecord*, std::int32_t opcode, void* pointer,
                           std::int32_t value);
  std::int32_t (*Process)(KAudioElementRecord*, KAudioBuffers*);
  std::int32_t (*ProcessAlternate)(KAudioElementRecord*, KAudioBuffers*);
  std::int32_t (*ReadOpcodes)(KAudioElementRecord*, KOpcodesRecord*, std::int32_t);
  std::int32_t (*WriteOpcodes)(KAudioElementRecord*, KOpcodesRecord*, std::int32_t);
  void* Object;
  KHostRecord* Host;
  KOpcodesRecord* Opcodes;
  std::int32_t Bypass;
  std::int32_t Id;
  void* Object2;
  std::int32_t Value1;
  std::int32_t Value2;
  char Name[40];
};

#if defined(__i386__)
static_assert(offsetof(KAudioElementRecord, Object) == 24, "the record's offsets are fixed");
static_assert(offsetof(KAudioElementRecord, Bypass) == 36, "the record's offsets are fixed");
static_assert(offsetof(KAudioElementRecord, Object2) == 44, "the record's offsets are fixed");
static_assert(offsetof(KAudioElementRecord, Name) == 56, "the record's offsets are fixed");
#endif

// The opcodes a host sends the element's dispatcher. Input and output sides
// of a meter or clip counter lie six apart.
enum KElementOpcode : std::int32_t {
  kOpDelete = 2,
  kOpOpen = 3,
  kOpClose = 4,
  kOpSetFormat = 5,
  kOpStart = 6,
  kOpStop = 7,
  kOpLatency = 8,
  kOpSetBlockSize = 9,
  kOpInputChannels = 10,
  kOpOutputChannels = 11,
  kOpOutputFormat = 12,
  kOpWriteOpcodes = 13,
  kOpReadOpcodes = 14,
  kOpTakeInputPeaks = 15,
  kOpTakeInputClips = 16,
  kOpInputMeterOn = 17,
  kOpInputMeterOff = 18,
  kOpInputClipsOn = 19,
  kOpInputClipsOff = 20,
  kOpTakeOutputPeaks = 21,
  kOpTakeOutputClips = 22,
  kOpOutputMeterOn = 23,
  kOpOutputMeterOff = 24,
  kOpOutputClipsOn = 25,
  kOpOutputClipsOff = 26,
  kOpSetValues = 27,
  kOpGetValues = 28,
  kOpNegotiateFormat = 29,
  kOpQueryValue = 30,
  kOpGetLevel = 31,
  kOpSetBypass = 32,
  kOpQuery = 33,
  kOpStatus = 34,
  kOpSetData = 36,
  kOpQueryFlag = 37,
  kOpAttachHost = 64,
  kOpDetachHost = 65,
  kOpAskHost = 66,
  kOpPassValueToHost = 67,
  kOpNotifyHost = 68,
  kOpPassPointerToHost = 69,
  kOpHandOpcodesToHost = 70,
  kOpSetHostRecord = 71,
  kOpPassRecordToHost = 72,
  kOpSetValue = 73,
  kOpSetHostData = 74,
};

// The codes of the element's calls of the host dispatcher record. What the
// host does with them is its own affair; the names say when the element
// calls.
enum KHostCode : std::int32_t {
  kHostShape = 2,
  kHostDetaching = 3,
  kHostAsked = 4,
  kHostDetached = 5,
  kHostFormatSet = 6,
  kHostPointer = 7,
  kHostOpcodes = 8,
  kHostValuesSet = 9,
  kHostStarted = 11,
  kHostStopped = 12,
  kHostValue = 13,
  kHostNotified = 14,
  kHostAttached = 22,
  kHostRecord = 25,
};

// The codes of the host callback (KAudioElement::CallHost) the base uses.
enum KHostCallbackCode : std::int32_t {
  kCallbackVersion = 1,
  kCallbackWithData = 4,
};

// The record's modes, written by the host, that change how the base answers a
// format it cannot take: reopened for it, or kept running unbypassed.
enum KElementMode : std::int32_t {
  kModeKeepUnbypassed = 2,
  kModeReopenForFormat = 4,
};

// The state of a meter or clip counter: a locked one stays on when asked off.
enum KMeterState : int {
  kMeterLocked = -1,
  kMeterOff = 0,
  kMeterOn = 1,
};

// {format code, channels, value} of kOpOpen and kOpSetFormat.
struct KFormatRecord {
  std::int32_t Format;
  std::int32_t Channels;
  float Value;
};

using KHostCallback = std::int32_t (*)(void* user, KAudioElementRecord* element,
                                       std::int32_t opcode, void* pointer, std::int32_t value);
using KHostFactory = KHostRecord* (*)(KOpcodesRecord* opcodes);

class KAudioElement {
public:
  enum : std::uint32_t { kOpenFailed = 0x20031011, kMeterMemory = 0x20024016 };

  KAudioElement(KHostCallback callback, void* user, std::int32_t id);
  KAudioElement(KAudioElement const&) = delete;
  KAudioElement& operator=(KAudioElement const&) = delete;

  // Opcodes the base does not handle.
  virtual std::int32_t Dispatch(std::int32_t opcode, void* pointer, std::int32_t value);
  virtual ~KAudioElement();
  virtual std::int32_t Process(KAudioBuffers& buffers) = 0;
  virtual std::int32_t ProcessAlternate(KAudioBuffers& buffers) = 0;
  virtual std::uint32_t Reserved4();
  virtual std::uint32_t Reserved5();
  virtual std::int32_t ReadOpcodes(KOpcodes& opcodes) = 0;
  virtual std::int32_t WriteOpcodes(KOpcodes& opcodes) = 0;
  virtual void SetHostData(void* pointer);
  virtual std::int32_t Open(std::int32_t& format, std::int32_t& channels, float& value) = 0;
  virtual std::int32_t Close() = 0;
  virtual std::int32_t Start() = 0;
  virtual std::int32_t Stop() = 0;
  virtual std::int32_t NegotiateFormat(std::int32_t channels, std::int32_t otherChannels,
                                       std::int32_t format, std::int32_t value) = 0;
  virtual std::int32_t Query(void* pointer);
  virtual void SetBlockSize(std::int32_t frames);
  virtual std::int32_t QueryLatency() = 0;
  virtual std::int32_t QueryValue(std::int32_t value);
  virtual float GetLevel() = 0;
  virtual std::int32_t SetFirstValue(std::int32_t value);
  virtual std::int32_t SetSecondValue(std::int32_t value);
  virtual std::int32_t SetData(void* pointer, std::int32_t size);
  virtual std::int32_t QueryFlag(std::int32_t value);
  virtual void SetValue(std::int32_t value);

  std::int32_t CallHost(std::int32_t opcode, void* pointer, std::int32_t value);
  std::int32_t CallHostWithData(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
  bool HostAnswersTwo();
  void SetHostCallback(KHostCallback callback, void* user);
  void SetHostRecord(KHostRecord* record);
  // At most 39 characters of the name are kept.
  void SetInfo(std::int32_t mode, std::int32_t value1, std::int32_t value2, char const* name);
  bool IsStarted() const { return m_started; }
  bool IsOpen();
  std::uint32_t GetStatus() const { return m_status; }
  KAudioElementRecord* GetRecord() { return &m_record; }

  static std::int32_t DispatchEntry(KAudioElementRecord* record, std::int32_t opcode, void* pointer,
                                    std::int32_t value);
  static std::int32_t ProcessEntry(KAudioElementRecord* record, KAudioBuffers* buffers);
  static std::int32_t ProcessAlternateEntry(KAudioElementRecord* record, KAudioBuffers* buffers);
  static std::int32_t ReadOpcodesEntry(KAudioElementRecord* record, KOpcodesRecord* opcodes,
                                       std::int32_t value);
  static std::int32_t WriteOpcodesEntry(KAudioElementRecord* record, KOpcodesRecord* opcodes,
                                        std::int32_t value);

protected:
  struct TSide {
    int Meter = kMeterOff;
    int Clip = kMeterOff;
    float Peaks[2] = {0, 0};
    std::int32_t Clips[2] = {0, 0};
    int Positions[2] = {0, 0};
    std::vector<float> Lines[2];
    bool Arrays = false;
    int DelayLength = 0;
  };

  std::int32_t InputChannels = 0;
  std::int32_t OutputChannels = 0;
  std::int32_t InputFormat = 0;
  std::int32_t OutputFormat = 0;
  // The parameter object the element hands its host, or none.
  KOpcodes* Opcodes = nullptr;

private:
  // The handlers of the base's opcodes, one small function each.
  struct TOpcodeHandlers;

  std::int32_t BaseDispatch(std::int32_t opcode, void* pointer, std::int32_t value);
  std::int32_t HostCall(std::int32_t code, void* pointer, std::int32_t value);
  std::int32_t OpenWith(KFormatRecord& format);
  std::int32_t CloseElement();
  void ReleaseMeters();
  void RenewLines(TSide& side);
  void Meter(float* const* channels, int count, int frames, TSide& side);
  std::int32_t MeterOn(TSide& side, std::int32_t value);
  std::int32_t MeterOff(TSide& side);
  std::int32_t RunProcess(KAudioBuffers& buffers, bool alternate);

  KAudioElementRecord m_record;
  KHostCallback m_callback;
  void* m_user;
  KHostRecord* m_host = nullptr;
  CRITICAL_SECTION m_lock;
  bool m_open = false;
  bool m_started = false;
  TSide m_in;
  TSide m_out;
  std::int32_t m_first = 0;
  std::int32_t m_second = 0;
  std::uint32_t m_status = 0;
  bool m_formatPending = false;
  TStopwatch m_stopwatch{TStopwatch::kSeconds, false};
};

#endif
