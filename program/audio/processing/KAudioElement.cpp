/*
 * Turns a host's numbered opcodes and process calls into calls of a derived element's virtual
 * methods. The static entries stored in the record find the element again through the record
 * itself; BaseDispatch then searches a sorted handler table and leaves what it lacks to Dispatch.
 * Opening settles formats and channels and makes metering possible, closing stops a started
 * element and drops the meter memory, and a format change negotiates first and then opens anew. A
 * process call is metered before and after the work, and bypass and the second host value decide
 * whether the derived element runs at all. One critical section guards the meter lines, peaks and
 * clip counts, which process calls and opcodes share.
 */
#include "program/audio/processing/KAudioElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// The constructor stores a KAudioElement pointer in Object, so the cast has to go back to exactly
// that type and not to a derived one.
KAudioElement& Of(KAudioElementRecord* record) {
  return *static_cast<KAudioElement*>(record->Object);
}

// Holds the critical section for a scope, so that early returns release it too. Windows lets the
// owning thread enter again, which is why a derived method called under the lock may still use
// IsOpen.
class TLock {
public:
  explicit TLock(CRITICAL_SECTION& section) : m_section(section) {
    EnterCriticalSection(&m_section);
  }
  ~TLock() { LeaveCriticalSection(&m_section); }
  // A copy would leave the section twice for a single enter.
  TLock(TLock const&) = delete;
  TLock& operator=(TLock const&) = delete;

private:
  CRITICAL_SECTION& m_section;
};

} // namespace

// Value-initialising the record starts it with no bypass, no host, no opcodes and an empty name.
// The host works through pointers into this object, so the element must stay at its address.
KAudioElement::KAudioElement(KHostCallback callback, void* user, std::int32_t id)
    : m_record(), m_callback(callback), m_user(user) {
  InitializeCriticalSection(&m_lock);
  m_record.Dispatch = &DispatchEntry;
  m_record.Process = &ProcessEntry;
  m_record.ProcessAlternate = &ProcessAlternateEntry;
  m_record.ReadOpcodes = &ReadOpcodesEntry;
  m_record.WriteOpcodes = &WriteOpcodesEntry;
  m_record.Object = this;
  m_record.Object2 = this;
  m_record.Id = id;
}

// The derived part is already destroyed when this runs, so its Stop and Close can no longer be
// reached; closing has to come earlier, through kOpClose.
KAudioElement::~KAudioElement() {
  DeleteCriticalSection(&m_lock);
}

// BaseDispatch ends here for an opcode that neither the table nor a derived override takes; the
// answer is then 0.
std::int32_t KAudioElement::Dispatch(std::int32_t, void*, std::int32_t) {
  return 0;
}
std::uint32_t KAudioElement::Reserved4() {
  return 0xDFFCEFF1u;
}
std::uint32_t KAudioElement::Reserved5() {
  return 0xDFFCEFF0u;
}
void KAudioElement::SetHostData(void*) {}
std::int32_t KAudioElement::Query(void*) {
  return 0;
}
void KAudioElement::SetBlockSize(std::int32_t) {}
std::int32_t KAudioElement::QueryValue(std::int32_t) {
  return 0;
}
std::int32_t KAudioElement::SetFirstValue(std::int32_t) {
  return 0;
}
std::int32_t KAudioElement::SetSecondValue(std::int32_t) {
  return 0;
}
std::int32_t KAudioElement::SetData(void*, std::int32_t) {
  return 0;
}
// Unlike the other integer queries, which default to 0, this one answers 1 whatever value is
// passed.
std::int32_t KAudioElement::QueryFlag(std::int32_t) {
  return 1;
}
void KAudioElement::SetValue(std::int32_t) {}

// --- Host ------------------------------------------------------------------------------------

std::int32_t KAudioElement::CallHost(std::int32_t opcode, void* pointer, std::int32_t value) {
  // Without a callback the answer is 0, so HostAnswersTwo is then false.
  return m_callback != nullptr ? m_callback(m_user, &m_record, opcode, pointer, value) : 0;
}

std::int32_t KAudioElement::CallHostWithData(std::int32_t a, std::int32_t b, std::int32_t c,
                                             std::int32_t d) {
  // The record pointer sits between the third and fourth value. The struct lives on this stack
  // frame, so the host may use it only until the callback returns.
  struct {
    std::int32_t A, B, C;
    KAudioElementRecord* Record;
    std::int32_t D;
  } data{a, b, c, &m_record, d};
  return CallHost(kCallbackWithData, &data, 0);
}

bool KAudioElement::HostAnswersTwo() {
  return CallHost(kCallbackVersion, nullptr, 0) == 2;
}

void KAudioElement::SetHostCallback(KHostCallback callback, void* user) {
  m_callback = callback;
  m_user = user;
}

// The pointer is kept twice and both must change together: HostCall goes by m_host, while code
// outside sees the one in the record.
void KAudioElement::SetHostRecord(KHostRecord* record) {
  m_host = record;
  m_record.Host = record;
}

void KAudioElement::SetInfo(std::int32_t mode, std::int32_t value1, std::int32_t value2,
                            char const* name) {
  m_record.Mode = mode;
  m_record.Value1 = value1;
  m_record.Value2 = value2;
  // Zeroing all 40 bytes first guarantees the terminator: of a 50-character name bytes 0 to 38 are
  // filled and byte 39 stays 0. A null name leaves the field empty.
  std::memset(m_record.Name, 0, sizeof m_record.Name);
  if (name != nullptr) {
    std::memcpy(m_record.Name, name, std::min<std::size_t>(std::strlen(name), 39));
  }
}

// Takes the lock because OpenWith and CloseElement change the flag under it, possibly on another
// thread.
bool KAudioElement::IsOpen() {
  TLock const lock(m_lock);
  return m_open;
}

// Answers 0 when there is no host record or it has no dispatcher, so callers may notify without
// checking first.
std::int32_t KAudioElement::HostCall(std::int32_t code, void* pointer, std::int32_t value) {
  return m_host != nullptr && m_host->Dispatch != nullptr
             ? m_host->Dispatch(m_host, code, pointer, value)
             : 0;
}

// --- Entries ---------------------------------------------------------------------------------

std::int32_t KAudioElement::DispatchEntry(KAudioElementRecord* record, std::int32_t opcode,
                                          void* pointer, std::int32_t value) {
  KAudioElement& element = Of(record);
  // The host is told and detached while the element is still whole. The record is part of the
  // element, so after the delete neither may be touched, and the answer is a constant.
  if (opcode == kOpDelete) {
    element.BaseDispatch(kOpDetachHost, nullptr, 0);
    delete &element;
    return 1;
  }
  return element.BaseDispatch(opcode, pointer, value);
}

std::int32_t KAudioElement::ProcessEntry(KAudioElementRecord* record, KAudioBuffers* buffers) {
  return Of(record).RunProcess(*buffers, false);
}

std::int32_t KAudioElement::ProcessAlternateEntry(KAudioElementRecord* record,
                                                  KAudioBuffers* buffers) {
  return Of(record).RunProcess(*buffers, true);
}

std::int32_t KAudioElement::ReadOpcodesEntry(KAudioElementRecord* record, KOpcodesRecord* opcodes,
                                             std::int32_t value) {
  // Transfer brackets the element's work: it gets the host's value before and -1 after, and the
  // second call supplies the answer. What ReadOpcodes itself returns is dropped. WriteOpcodesEntry
  // follows the same order.
  opcodes->Transfer(opcodes, value);
  Of(record).ReadOpcodes(*opcodes->Object);
  return opcodes->Transfer(opcodes, -1);
}

std::int32_t KAudioElement::WriteOpcodesEntry(KAudioElementRecord* record, KOpcodesRecord* opcodes,
                                              std::int32_t value) {
  opcodes->Transfer(opcodes, value);
  Of(record).WriteOpcodes(*opcodes->Object);
  return opcodes->Transfer(opcodes, -1);
}

std::int32_t KAudioElement::RunProcess(KAudioBuffers& buffers, bool alternate) {
  int const n = buffers.InputFrames;
  float** const outputs = buffers.GetOutputs();
  // GetOutputs hands out the inputs of owned in-place buffers, so this reading has to be taken
  // before the processing overwrites them.
  if (m_in.Meter != kMeterOff && outputs != nullptr) {
    Meter(outputs, InputChannels, n, m_in);
  }
  // A bypassed or silenced call answers with the frame count, just as if the element had handled
  // every frame.
  std::int32_t result = n;
  if (m_record.Bypass == 0) {
    if (alternate) {
      result = ProcessAlternate(buffers);
      // A negative code of the alternate path is flattened to -1, while one from Process is passed
      // on as it is. In both cases the output meter is skipped.
      if (result < 0) {
        return -1;
      }
    } else if (m_second != 0) {
      // A nonzero second value silences the ordinary path: the outputs are zeroed and Process is
      // not called. The alternate path does not look at it, and bypass goes before both.
      for (int c = 0; c < OutputChannels && outputs != nullptr; ++c) {
        std::fill(outputs[c], outputs[c] + n, 0.0f);
      }
    } else {
      result = Process(buffers);
    }
  } else if (InputChannels < OutputChannels && outputs != nullptr && buffers.Inputs != nullptr) {
    // Under bypass the first input channel is spread over the outputs from channel 1 on; channel 0
    // is not written here. With one input and two outputs, outputs[1] receives a copy of
    // Inputs[0]. With equal counts nothing moves.
    for (int c = 1; c < OutputChannels; ++c) {
      // An output that shares the input's memory already holds the samples, and std::copy must not
      // be given a destination inside its own source range.
      if (outputs[c] != buffers.Inputs[0]) {
        std::copy(buffers.Inputs[0], buffers.Inputs[0] + n, outputs[c]);
      }
    }
  }
  if (result >= 0 && m_out.Meter != kMeterOff && outputs != nullptr) {
    Meter(outputs, OutputChannels, n, m_out);
  }
  return result;
}

// --- Metering ------------------------------------------------------------------------------

void KAudioElement::Meter(float* const* channels, int count, int frames, TSide& side) {
  TLock const lock(m_lock);
  // A meter keeps its on state through a close, so process calls can still arrive here between
  // ReleaseMeters and the next successful open.
  if (!side.Arrays) {
    return;
  }
  // Readings exist for two channels; further channels are neither measured nor counted.
  for (int c = 0; c < std::min(count, 2); ++c) {
    float const* samples = channels[c];
    if (samples == nullptr) {
      continue;
    }
    std::vector<float>& line = side.Lines[c];
    int position = side.Positions[c];
    for (int i = 0; i < frames; ++i) {
      float s = samples[i];
      // Clips are judged on the arriving sample, before the delay, and exactly 1.0 or -1.0 does
      // not count. As RunProcess comes here only for a side whose meter is on, clip counting needs
      // the meter as well.
      if (side.Clip != kMeterOff && (s < -1.0f || s > 1.0f)) {
        ++side.Clips[c];
      }
      // The line is a ring that swaps the new sample for the one stored a full length earlier.
      // With length 3 and samples 0.5, 0.2, 0.9, 0.1 the position runs 0, 1, 2, 0; the first three
      // steps yield the initial zeros and the fourth yields 0.5. An empty line means no delay.
      if (!line.empty()) {
        float const leaving = line[static_cast<std::size_t>(position)];
        line[static_cast<std::size_t>(position)] = s;
        position = (position + 1) % static_cast<int>(line.size());
        s = leaving;
      }
      // The peak only grows until TakeReadings or a renewal resets it. A NaN sample compares false
      // and leaves it unchanged.
      side.Peaks[c] = std::max(side.Peaks[c], std::fabs(s));
    }
    // Stored so that the delay runs on seamlessly into the next block.
    side.Positions[c] = position;
  }
}

// The caller must hold the lock. Sizes both lines to the current delay length, with 0 giving empty
// lines, and resets position and readings along with them, so a position never lies outside a
// filled line.
void KAudioElement::RenewLines(TSide& side) {
  for (int c = 0; c < 2; ++c) {
    side.Lines[c].assign(static_cast<std::size_t>(side.DelayLength), 0.0f);
    side.Positions[c] = 0;
    side.Peaks[c] = 0;
    side.Clips[c] = 0;
  }
}

// Answers the former state. A meter that is already on stays as it is, so a later call neither
// locks nor unlocks it, and before an open nothing is switched on. A nonzero value asks for a
// locked meter.
std::int32_t KAudioElement::MeterOn(TSide& side, std::int32_t value) {
  TLock const lock(m_lock);
  std::int32_t const former = side.Meter;
  if (side.Meter != kMeterOff || !side.Arrays) {
    return former;
  }
  RenewLines(side);
  side.Meter = value != 0 ? kMeterLocked : kMeterOn;
  return former;
}

// The peaks stay in place but are out of sight: TakeReadings reports 0 for a meter that is off,
// and the next MeterOn zeroes them.
std::int32_t KAudioElement::MeterOff(TSide& side) {
  TLock const lock(m_lock);
  std::int32_t const former = side.Meter;
  if (side.Meter != kMeterLocked) {
    side.Lines[0].clear();
    side.Lines[1].clear();
    side.Meter = kMeterOff;
  }
  return former;
}

// The on and off states are deliberately not touched here, so a meter switched on earlier reads
// again after a reopening, without delay until the next block size arrives.
void KAudioElement::ReleaseMeters() {
  TLock const lock(m_lock);
  for (TSide* side : {&m_in, &m_out}) {
    side->Arrays = false;
    side->Lines[0].clear();
    side->Lines[1].clear();
    side->DelayLength = 0;
    side->Peaks[0] = side->Peaks[1] = 0;
    side->Clips[0] = side->Clips[1] = 0;
  }
}

// --- Opening and closing -----------------------------------------------------------------------

std::int32_t KAudioElement::CloseElement() {
  if (!m_open) {
    return 0;
  }
  // The opcodes are written before Stop and Close, while the derived element is still open.
  if (Opcodes != nullptr) {
    Opcodes->SetMode(KOpcodes::kPredicateTrue);
    WriteOpcodes(*Opcodes);
  }
  // Started stays as the host set it: a reopening for a new format starts
  // the element again.
  if (m_started) {
    Stop();
    HostCall(kHostStopped, nullptr, 0);
  }
  {
    // The flag falls before Close runs, so IsOpen already answers false meanwhile and a failing
    // Close still leaves the element closed. The scope ends the lock before the derived code is
    // called.
    TLock const lock(m_lock);
    m_open = false;
  }
  m_status = static_cast<std::uint32_t>(Close());
  ReleaseMeters();
  return static_cast<std::int32_t>(m_status);
}

std::int32_t KAudioElement::OpenWith(KFormatRecord& format) {
  if (m_open) {
    CloseElement();
  }
  ReleaseMeters();
  m_formatPending = false;
  // Remembers the format as the host asked for it, since Open may change its own copy; SetFormat
  // compares against this one.
  InputFormat = format.Format;
  // Open works on copies, so a refused opening leaves the host's format record as it was.
  std::int32_t code = format.Format;
  std::int32_t channels = format.Channels;
  float value = format.Value;
  std::int32_t status = 0;
  try {
    status = Open(code, channels, value);
  } catch (...) {
    // The host only learns a status: the failure of a derived element's
    // open is reported as that.
    status = static_cast<std::int32_t>(kOpenFailed);
  }
  m_status = static_cast<std::uint32_t>(status);
  if (status != 0) {
    return status;
  }
  InputChannels = channels;
  // Zero means that no output shape was chosen and the input's is taken over. An element whose
  // output differs sets these itself, for example in Open.
  if (OutputChannels == 0) {
    OutputChannels = channels;
  }
  if (OutputFormat == 0) {
    OutputFormat = code;
  }
  {
    TLock const lock(m_lock);
    m_in.Arrays = m_out.Arrays = true;
  }
  // The host reads back what Open settled on, which may differ from its request.
  format.Format = code;
  format.Channels = channels;
  format.Value = value;
  m_record.Opcodes = Opcodes != nullptr ? &Opcodes->Record : nullptr;
  // The flag is raised last, so that IsOpen turns true only when channels, formats and the record
  // are filled in.
  TLock const lock(m_lock);
  m_open = true;
  return 0;
}

// --- Opcodes -----------------------------------------------------------------------------------

struct KAudioElement::TOpcodeHandlers {
  using THandler = std::int32_t (*)(KAudioElement&, std::int32_t opcode, void* pointer,
                                    std::int32_t value);
  struct TEntry {
    std::int32_t Opcode;
    THandler Handler;
  };

  static TSide& SideOf(KAudioElement& e, bool input) { return input ? e.m_in : e.m_out; }

  // For restarts while m_started is already set; the flag is therefore left alone, unlike in the
  // Start handler.
  static void StartAndTell(KAudioElement& e) {
    e.Start();
    e.HostCall(kHostStarted, nullptr, 0);
  }

  static std::int32_t DetachHost(KAudioElement& e, std::int32_t opcode, void*, std::int32_t) {
    // Both notices must precede the clearing of the record, because HostCall reaches the host
    // through it.
    e.HostCall(kHostDetaching, nullptr, 0);
    e.HostCall(kHostDetached, nullptr, 0);
    e.SetHostRecord(nullptr);
    return opcode == kOpDelete ? 1 : 0;
  }

  static std::int32_t Open(KAudioElement& e, std::int32_t, void* pointer, std::int32_t) {
    return e.OpenWith(*static_cast<KFormatRecord*>(pointer));
  }

  static std::int32_t Close(KAudioElement& e, std::int32_t, void*, std::int32_t) {
    return e.CloseElement();
  }

  // A format the element refuses: reopened for it in one mode, bypassed in
  // every mode but the one that keeps it running.
  static std::int32_t RefuseFormat(KAudioElement& e, KFormatRecord& format, std::int32_t status) {
    // The refusal status is returned even when the reopening succeeds; whether the element was
    // bypassed shows in the record's Bypass.
    if (e.m_record.Mode == kModeReopenForFormat) {
      if (e.OpenWith(format) != 0) {
        e.m_record.Bypass = 1;
      } else if (e.m_started) {
        StartAndTell(e);
      }
    } else if (e.m_record.Mode != kModeKeepUnbypassed) {
      e.m_record.Bypass = 1;
    }
    return status;
  }

  static std::int32_t SetFormat(KAudioElement& e, std::int32_t, void* pointer, std::int32_t) {
    auto& format = *static_cast<KFormatRecord*>(pointer);
    // An unchanged format on a running setup needs no reopening: the record is answered with the
    // output side and a value of 0.
    if (format.Format == e.InputFormat && format.Channels == e.InputChannels &&
        e.m_record.Bypass == 0 && !e.m_formatPending) {
      format.Format = e.OutputFormat;
      format.Channels = e.OutputChannels;
      format.Value = 0;
      return 0;
    }
    // The float value is cut to an integer for the negotiation, so 2.9 arrives as 2.
    std::int32_t const status = e.NegotiateFormat(format.Channels, e.OutputChannels, format.Format,
                                                  static_cast<std::int32_t>(format.Value));
    if (status != 0) {
      return RefuseFormat(e, format, status);
    }
    // OpenWith closes an open element first, which also stops a started one; that is why a start
    // follows further down.
    std::int32_t const opened = e.OpenWith(format);
    if (opened != 0) {
      // Bypassing keeps process calls away from an element that failed to open, except in the mode
      // that forbids it.
      if (e.m_record.Mode != kModeKeepUnbypassed) {
        e.m_record.Bypass = 1;
      }
      return opened;
    }
    e.HostCall(kHostFormatSet, &format, 0);
    if (e.m_started && e.m_record.Bypass == 0) {
      StartAndTell(e);
    }
    return 0;
  }

  // While bypassed only the wish is recorded, and SetBypass performs the start when the bypass
  // ends. If the derived Start fails, the flag stays false and the host can try again.
  static std::int32_t Start(KAudioElement& e, std::int32_t, void*, std::int32_t) {
    if (e.m_started) {
      return 0;
    }
    if (e.m_record.Bypass == 0) {
      if (std::int32_t const error = e.Start(); error != 0) {
        return error;
      }
      e.HostCall(kHostStarted, nullptr, 0);
    }
    e.m_started = true;
    return 0;
  }

  static std::int32_t Stop(KAudioElement& e, std::int32_t, void*, std::int32_t) {
    if (!e.m_started) {
      return 0;
    }
    // The host is told and the flag cleared before the derived Stop, so the element counts as
    // stopped even if that call returns an error.
    e.HostCall(kHostStopped, nullptr, 0);
    e.m_started = false;
    if (e.m_record.Bypass == 0) {
      if (std::int32_t const error = e.Stop(); error != 0) {
        return error;
      }
    }
    return 0;
  }

  static std::int32_t Latency(KAudioElement& e, std::int32_t, void*, std::int32_t) {
    return e.m_record.Bypass == 0 ? e.QueryLatency() : 0;
  }

  static std::int32_t SetBlockSize(KAudioElement& e, std::int32_t, void*, std::int32_t value) {
    if (e.m_record.Bypass != 0) {
      return 1;
    }
    TLock const lock(e.m_lock);
    for (TSide* side : {&e.m_in, &e.m_out}) {
      side->Lines[0].clear();
      side->Lines[1].clear();
      // The block size doubles as the look-behind of the meters: a size of 512 makes a peak show
      // 512 samples late. Zero or less means no delay.
      side->DelayLength = value > 0 ? value : 0;
      // Only a side being metered gets its lines now, losing its readings in the process; the
      // other gets them from DelayLength in MeterOn.
      if (side->Meter != kMeterOff && value > 0) {
        e.RenewLines(*side);
      }
    }
    // The derived element receives the value unaltered, even a negative one, and is called with
    // the lock held.
    e.SetBlockSize(value);
    return 1;
  }

  static std::int32_t Shape(KAudioElement& e, std::int32_t opcode, void*, std::int32_t) {
    return opcode == kOpInputChannels    ? e.InputChannels
           : opcode == kOpOutputChannels ? e.OutputChannels
                                         : e.OutputFormat;
  }

  // Sets the mode once and makes no closing call, in contrast to the Transfer pair of the record's
  // own entries.
  static std::int32_t TransferOpcodes(KAudioElement& e, std::int32_t opcode, void* pointer,
                                      std::int32_t value) {
    auto* record = static_cast<KOpcodesRecord*>(pointer);
    record->SetMode(record, value);
    if (opcode == kOpWriteOpcodes) {
      e.WriteOpcodes(*record->Object);
    } else {
      e.ReadOpcodes(*record->Object);
    }
    return 1;
  }

  // The readings are handed over and start again from nothing.
  static std::int32_t TakeReadings(KAudioElement& e, std::int32_t opcode, void* pointer,
                                   std::int32_t) {
    bool const input = opcode == kOpTakeInputPeaks || opcode == kOpTakeInputClips;
    bool const peaks = opcode == kOpTakeInputPeaks || opcode == kOpTakeOutputPeaks;
    TSide& side = SideOf(e, input);
    // Reading and resetting under one lock keeps a concurrent Meter call from adding a peak or
    // clip that the reset would then lose. The pointer must have room for two values: floats for
    // peaks, 32-bit integers for clips.
    TLock const lock(e.m_lock);
    for (int c = 0; c < 2; ++c) {
      if (peaks) {
        static_cast<float*>(pointer)[c] = side.Meter != kMeterOff ? side.Peaks[c] : 0.0f;
        side.Peaks[c] = 0;
      } else {
        static_cast<std::int32_t*>(pointer)[c] = side.Clip != kMeterOff ? side.Clips[c] : 0;
        side.Clips[c] = 0;
      }
    }
    return 1;
  }

  static std::int32_t MeterOn(KAudioElement& e, std::int32_t opcode, void*, std::int32_t value) {
    return e.MeterOn(SideOf(e, opcode == kOpInputMeterOn), value);
  }

  static std::int32_t MeterOff(KAudioElement& e, std::int32_t opcode, void*, std::int32_t) {
    return e.MeterOff(SideOf(e, opcode == kOpInputMeterOff));
  }

  static std::int32_t ClipsOn(KAudioElement& e, std::int32_t opcode, void*, std::int32_t value) {
    TSide& side = SideOf(e, opcode == kOpInputClipsOn);
    TLock const lock(e.m_lock);
    std::int32_t const former = side.Clip;
    // The counts restart even if counting was already on, though the state then stays unchanged.
    // Unlike MeterOn this works before an open.
    side.Clips[0] = side.Clips[1] = 0;
    if (side.Clip == kMeterOff) {
      side.Clip = value != 0 ? kMeterLocked : kMeterOn;
    }
    return former;
  }

  static std::int32_t ClipsOff(KAudioElement& e, std::int32_t opcode, void*, std::int32_t) {
    TSide& side = SideOf(e, opcode == kOpInputClipsOff);
    TLock const lock(e.m_lock);
    std::int32_t const former = side.Clip;
    if (side.Clip != kMeterLocked) {
      side.Clip = kMeterOff;
    }
    return former;
  }

  // The pointer holds two integers. The derived element hears only of a value that changed, under
  // the lock; the host is told every time, after the lock is released.
  static std::int32_t SetValues(KAudioElement& e, std::int32_t, void* pointer, std::int32_t value) {
    auto const* values = static_cast<std::int32_t const*>(pointer);
    {
      TLock const lock(e.m_lock);
      if (values[0] != e.m_first) {
        e.m_first = values[0];
        e.SetFirstValue(e.m_first);
      }
      if (values[1] != e.m_second) {
        e.m_second = values[1];
        e.SetSecondValue(e.m_second);
      }
    }
    e.HostCall(kHostValuesSet, pointer, value);
    return 1;
  }

  static std::int32_t GetValues(KAudioElement& e, std::int32_t, void* pointer, std::int32_t) {
    if (pointer != nullptr) {
      static_cast<std::int32_t*>(pointer)[0] = e.m_first;
      static_cast<std::int32_t*>(pointer)[1] = e.m_second;
    }
    // Packs both values into one answer: with first 1 and second 1 it is 3, with only the second
    // set it is 2. A null pointer asks for this answer alone.
    return e.m_first + 2 * e.m_second;
  }

  static std::int32_t NegotiateFormat(KAudioElement& e, std::int32_t, void* pointer, std::int32_t) {
    auto const* v = static_cast<std::int32_t const*>(pointer);
    // Only asks the derived element; the base opens nothing and stores nothing. The four integers
    // are channels, other channels, format and value.
    return e.NegotiateFormat(v[0], v[1], v[2], v[3]);
  }

  static std::int32_t QueryValue(KAudioElement& e, std::int32_t, void*, std::int32_t value) {
    return e.QueryValue(value);
  }

  static std::int32_t GetLevel(KAudioElement& e, std::int32_t, void* pointer, std::int32_t) {
    *static_cast<float*>(pointer) = e.GetLevel();
    return 1;
  }

  static std::int32_t SetBypass(KAudioElement& e, std::int32_t, void*, std::int32_t value) {
    std::int32_t former = 0;
    {
      TLock const lock(e.m_lock);
      former = e.m_record.Bypass;
      e.m_record.Bypass = value;
    }
    // m_started keeps the host's wish throughout. Going from 0 to 1 stops a started element and
    // going from 1 to 0 starts it again; sending 0 when it is already 0 does both, which amounts
    // to a restart.
    if (former == 0 && e.m_started) {
      e.m_status = static_cast<std::uint32_t>(e.Stop());
      e.HostCall(kHostStopped, nullptr, 0);
    }
    if (value == 0) {
      if (e.m_started) {
        e.m_status = static_cast<std::uint32_t>(e.Start());
        e.HostCall(kHostStarted, nullptr, 0);
      } else {
        e.m_status = static_cast<std::uint32_t>(e.Stop());
        e.HostCall(kHostStopped, nullptr, 0);
      }
    }
    return former;
  }

  static std::int32_t Query(KAudioElement& e, std::int32_t, void* pointer, std::int32_t) {
    return e.Query(pointer);
  }

  // Holds the result of the last open or close, or of the Start or Stop that a bypass change
  // caused. Errors of kOpStart and kOpStop are returned directly and not kept here.
  static std::int32_t Status(KAudioElement& e, std::int32_t, void*, std::int32_t) {
    return static_cast<std::int32_t>(e.m_status);
  }

  // Only the data record of size code 8 is known: its second field is the size.
  static std::int32_t SetData(KAudioElement& e, std::int32_t, void* pointer, std::int32_t value) {
    if (value != 8) {
      return 0;
    }
    e.SetData(pointer, static_cast<std::int32_t const*>(pointer)[1]);
    return 1;
  }

  static std::int32_t QueryFlag(KAudioElement& e, std::int32_t, void*, std::int32_t value) {
    return e.QueryFlag(value);
  }

  static std::int32_t AttachHost(KAudioElement& e, std::int32_t, void* pointer, std::int32_t) {
    // Here the pointer is a function rather than data: the factory receives the element's opcodes,
    // or null, and returns the host record to use. A null factory leaves the element without a
    // host.
    auto const factory = reinterpret_cast<KHostFactory>(pointer);
    e.SetHostRecord(factory != nullptr
                        ? factory(e.Opcodes != nullptr ? &e.Opcodes->Record : nullptr)
                        : nullptr);
    if (e.m_host != nullptr) {
      e.HostCall(kHostAttached, &e.m_record, 0);
      // Output format first, then input channels; the array is valid only during the call.
      std::int32_t shape[2] = {e.OutputFormat, e.InputChannels};
      e.HostCall(kHostShape, shape, 0);
    }
    return 0;
  }

  static std::int32_t AskHost(KAudioElement& e, std::int32_t, void*, std::int32_t) {
    // Without a host the answer is 1, where HostCall alone would give 0.
    return e.m_host != nullptr ? e.HostCall(kHostAsked, nullptr, 0) : 1;
  }

  static std::int32_t PassValueToHost(KAudioElement& e, std::int32_t, void*, std::int32_t value) {
    e.HostCall(kHostValue, nullptr, value);
    return 0;
  }

  static std::int32_t NotifyHost(KAudioElement& e, std::int32_t, void*, std::int32_t) {
    e.HostCall(kHostNotified, nullptr, 0);
    return 0;
  }

  static std::int32_t PassPointerToHost(KAudioElement& e, std::int32_t, void* pointer,
                                        std::int32_t value) {
    e.HostCall(kHostPointer, pointer, value);
    return 0;
  }

  // Without a host the element writes the record itself.
  static std::int32_t HandOpcodesToHost(KAudioElement& e, std::int32_t, void* pointer,
                                        std::int32_t value) {
    auto* record = static_cast<KOpcodesRecord*>(pointer);
    if (e.m_host != nullptr) {
      e.HostCall(kHostOpcodes, record, value);
    } else if (record != nullptr) {
      record->SetMode(record, value);
      e.WriteOpcodes(*record->Object);
    }
    return 0;
  }

  static std::int32_t SetHostRecord(KAudioElement& e, std::int32_t, void* pointer, std::int32_t) {
    // Replaces the record silently; the former host gets none of the notices that DetachHost
    // sends.
    e.SetHostRecord(static_cast<KHostRecord*>(pointer));
    return 1;
  }

  static std::int32_t PassRecordToHost(KAudioElement& e, std::int32_t, void* pointer,
                                       std::int32_t) {
    e.HostCall(kHostRecord, pointer, 0);
    return 1;
  }

  static std::int32_t SetValue(KAudioElement& e, std::int32_t, void*, std::int32_t value) {
    e.SetValue(value);
    return 1;
  }

  static std::int32_t SetHostData(KAudioElement& e, std::int32_t, void* pointer, std::int32_t) {
    e.SetHostData(pointer);
    return 1;
  }

  // Must stay sorted by ascending opcode, because BaseDispatch searches it by halves and could
  // miss an entry out of place.
  static TEntry const Table[];
};

// In the order of the opcodes; an opcode missing here goes to the derived
// element's Dispatch.
KAudioElement::TOpcodeHandlers::TEntry const KAudioElement::TOpcodeHandlers::Table[] = {
    {kOpDelete, DetachHost},
    {kOpOpen, Open},
    {kOpClose, Close},
    {kOpSetFormat, SetFormat},
    {kOpStart, Start},
    {kOpStop, Stop},
    {kOpLatency, Latency},
    {kOpSetBlockSize, SetBlockSize},
    {kOpInputChannels, Shape},
    {kOpOutputChannels, Shape},
    {kOpOutputFormat, Shape},
    {kOpWriteOpcodes, TransferOpcodes},
    {kOpReadOpcodes, TransferOpcodes},
    {kOpTakeInputPeaks, TakeReadings},
    {kOpTakeInputClips, TakeReadings},
    {kOpInputMeterOn, MeterOn},
    {kOpInputMeterOff, MeterOff},
    {kOpInputClipsOn, ClipsOn},
    {kOpInputClipsOff, ClipsOff},
    {kOpTakeOutputPeaks, TakeReadings},
    {kOpTakeOutputClips, TakeReadings},
    {kOpOutputMeterOn, MeterOn},
    {kOpOutputMeterOff, MeterOff},
    {kOpOutputClipsOn, ClipsOn},
    {kOpOutputClipsOff, ClipsOff},
    {kOpSetValues, SetValues},
    {kOpGetValues, GetValues},
    {kOpNegotiateFormat, NegotiateFormat},
    {kOpQueryValue, QueryValue},
    {kOpGetLevel, GetLevel},
    {kOpSetBypass, SetBypass},
    {kOpQuery, Query},
    {kOpStatus, Status},
    {kOpSetData, SetData},
    {kOpQueryFlag, QueryFlag},
    {kOpAttachHost, AttachHost},
    {kOpDetachHost, DetachHost},
    {kOpAskHost, AskHost},
    {kOpPassValueToHost, PassValueToHost},
    {kOpNotifyHost, NotifyHost},
    {kOpPassPointerToHost, PassPointerToHost},
    {kOpHandOpcodesToHost, HandOpcodesToHost},
    {kOpSetHostRecord, SetHostRecord},
    {kOpPassRecordToHost, PassRecordToHost},
    {kOpSetValue, SetValue},
    {kOpSetHostData, SetHostData},
};

std::int32_t KAudioElement::BaseDispatch(std::int32_t opcode, void* pointer, std::int32_t value) {
  auto const& table = TOpcodeHandlers::Table;
  // Finds the first entry not below the opcode, which need not be a match: 35 lands on kOpSetData,
  // 36, and so goes on to Dispatch. An opcode above the last entry yields the end, which must be
  // ruled out before the entry is read.
  auto const entry = std::lower_bound(
      std::begin(table), std::end(table), opcode,
      [](TOpcodeHandlers::TEntry const& e, std::int32_t code) { return e.Opcode < code; });
  if (entry != std::end(table) && entry->Opcode == opcode) {
    return entry->Handler(*this, opcode, pointer, value);
  }
  return Dispatch(opcode, pointer, value);
}
