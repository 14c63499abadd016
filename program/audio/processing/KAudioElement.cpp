#include "program/audio/processing/KAudioElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

KAudioElement& Of(KAudioElementRecord* record) {
  return *static_cast<KAudioElement*>(record->Object);
}

class TLock {
public:
  explicit TLock(CRITICAL_SECTION& section) : m_section(section) {
    EnterCriticalSection(&m_section);
  }
  ~TLock() { LeaveCriticalSection(&m_section); }
  TLock(TLock const&) = delete;
  TLock& operator=(TLock const&) = delete;

private:
  CRITICAL_SECTION& m_section;
};

} // namespace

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

KAudioElement::~KAudioElement() {
  DeleteCriticalSection(&m_lock);
}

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
std::int32_t KAudioElement::QueryFlag(std::int32_t) {
  return 1;
}
void KAudioElement::SetValue(std::int32_t) {}

// --- Host ------------------------------------------------------------------------------------

std::int32_t KAudioElement::CallHost(std::int32_t opcode, void* pointer, std::int32_t value) {
  return m_callback != nullptr ? m_callback(m_user, &m_record, opcode, pointer, value) : 0;
}

std::int32_t KAudioElement::CallHostWithData(std::int32_t a, std::int32_t b, std::int32_t c,
                                             std::int32_t d) {
  struct {
    std::int32_t A, B, C;
    KAudioElementRecord* Record;
    std::int32_t D;
  } data{a, b, c, &m_record, d};
  return CallHost(4, &data, 0);
}

bool KAudioElement::HostAnswersTwo() {
  return CallHost(1, nullptr, 0) == 2;
}

void KAudioElement::SetHostCallback(KHostCallback callback, void* user) {
  m_callback = callback;
  m_user = user;
}

void KAudioElement::SetHostRecord(KHostRecord* record) {
  m_host = record;
  m_record.Host = record;
}

void KAudioElement::SetInfo(std::int32_t mode, std::int32_t value1, std::int32_t value2,
                            char const* name) {
  m_record.Mode = mode;
  m_record.Value1 = value1;
  m_record.Value2 = value2;
  std::memset(m_record.Name, 0, sizeof m_record.Name);
  if (name != nullptr) {
    std::memcpy(m_record.Name, name, std::min<std::size_t>(std::strlen(name), 39));
  }
}

bool KAudioElement::IsOpen() {
  TLock const lock(m_lock);
  return m_open;
}

std::int32_t KAudioElement::HostCall(std::int32_t code, void* pointer, std::int32_t value) {
  return m_host != nullptr && m_host->Dispatch != nullptr
             ? m_host->Dispatch(m_host, code, pointer, value)
             : 0;
}

// --- Entries ---------------------------------------------------------------------------------

std::int32_t KAudioElement::DispatchEntry(KAudioElementRecord* record, std::int32_t opcode,
                                          void* pointer, std::int32_t value) {
  KAudioElement& element = Of(record);
  if (opcode == 2) {
    element.BaseDispatch(65, nullptr, 0);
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
  opcodes->Call1(opcodes, value);
  Of(record).ReadOpcodes(*opcodes->Object);
  return opcodes->Call1(opcodes, -1);
}

std::int32_t KAudioElement::WriteOpcodesEntry(KAudioElementRecord* record, KOpcodesRecord* opcodes,
                                              std::int32_t value) {
  opcodes->Call1(opcodes, value);
  Of(record).WriteOpcodes(*opcodes->Object);
  return opcodes->Call1(opcodes, -1);
}

std::int32_t KAudioElement::RunProcess(KAudioBuffers& buffers, bool alternate) {
  int const n = buffers.InputFrames;
  float** const outputs = buffers.GetOutputs();
  if (m_in.Meter != 0 && outputs != nullptr) {
    Meter(outputs, InputChannels, n, m_in);
  }
  std::int32_t result = n;
  if (m_record.Bypass == 0) {
    if (alternate) {
      result = ProcessAlternate(buffers);
      if (result < 0) {
        return -1;
      }
    } else if (m_second != 0) {
      for (int c = 0; c < OutputChannels && outputs != nullptr; ++c) {
        std::fill(outputs[c], outputs[c] + n, 0.0f);
      }
    } else {
      result = Process(buffers);
    }
  } else if (InputChannels < OutputChannels && outputs != nullptr && buffers.Inputs != nullptr) {
    for (int c = 1; c < OutputChannels; ++c) {
      if (outputs[c] != buffers.Inputs[0]) {
        std::copy(buffers.Inputs[0], buffers.Inputs[0] + n, outputs[c]);
      }
    }
  }
  if (result >= 0 && m_out.Meter != 0 && outputs != nullptr) {
    Meter(outputs, OutputChannels, n, m_out);
  }
  return result;
}

// --- Metering ------------------------------------------------------------------------------

void KAudioElement::Meter(float* const* channels, int count, int frames, TSide& side) {
  TLock const lock(m_lock);
  if (!side.Arrays) {
    return;
  }
  for (int c = 0; c < std::min(count, 2); ++c) {
    float const* samples = channels[c];
    if (samples == nullptr) {
      continue;
    }
    std::vector<float>& line = side.Lines[c];
    int position = side.Positions[c];
    for (int i = 0; i < frames; ++i) {
      float s = samples[i];
      if (side.Clip != 0 && (s < -1.0f || s > 1.0f)) {
        ++side.Clips[c];
      }
      if (!line.empty()) {
        float const leaving = line[static_cast<std::size_t>(position)];
        line[static_cast<std::size_t>(position)] = s;
        position = (position + 1) % static_cast<int>(line.size());
        s = leaving;
      }
      side.Peaks[c] = std::max(side.Peaks[c], std::fabs(s));
    }
    side.Positions[c] = position;
  }
}

void KAudioElement::RenewLines(TSide& side) {
  for (int c = 0; c < 2; ++c) {
    side.Lines[c].assign(static_cast<std::size_t>(side.DelayLength), 0.0f);
    side.Positions[c] = 0;
    side.Peaks[c] = 0;
    side.Clips[c] = 0;
  }
}

std::int32_t KAudioElement::MeterOn(TSide& side, std::int32_t value) {
  TLock const lock(m_lock);
  std::int32_t const former = side.Meter;
  if (side.Meter != 0 || !side.Arrays) {
    return former;
  }
  RenewLines(side);
  side.Meter = value != 0 ? -1 : 1;
  return former;
}

std::int32_t KAudioElement::MeterOff(TSide& side) {
  TLock const lock(m_lock);
  std::int32_t const former = side.Meter;
  if (side.Meter != -1) {
    side.Lines[0].clear();
    side.Lines[1].clear();
    side.Meter = 0;
  }
  return former;
}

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
  if (Opcodes != nullptr) {
    Opcodes->SetMode(-2);
    WriteOpcodes(*Opcodes);
  }
  // Started stays as the host set it: a reopening for a new format starts
  // the element again.
  if (m_started) {
    Stop();
    HostCall(12, nullptr, 0);
  }
  {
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
  InputFormat = format.Format;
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
  format.Format = code;
  format.Channels = channels;
  format.Value = value;
  m_record.Opcodes = Opcodes != nullptr ? &Opcodes->Record : nullptr;
  TLock const lock(m_lock);
  m_open = true;
  return 0;
}

// --- Opcodes -----------------------------------------------------------------------------------

std::int32_t KAudioElement::BaseDispatch(std::int32_t opcode, void* pointer, std::int32_t value) {
  switch (opcode) {
  case 2:
  case 65:
    HostCall(3, nullptr, 0);
    HostCall(5, nullptr, 0);
    SetHostRecord(nullptr);
    return opcode == 2 ? 1 : 0;
  case 3:
    return OpenWith(*static_cast<KFormatRecord*>(pointer));
  case 4:
    return CloseElement();
  case 5: {
    auto& format = *static_cast<KFormatRecord*>(pointer);
    if (format.Format == InputFormat && format.Channels == InputChannels && m_record.Bypass == 0 &&
        !m_formatPending) {
      format.Format = OutputFormat;
      format.Channels = OutputChannels;
      format.Value = 0;
      return 0;
    }
    std::int32_t const status = NegotiateFormat(format.Channels, OutputChannels, format.Format,
                                                static_cast<std::int32_t>(format.Value));
    if (status != 0) {
      if (m_record.Mode == 4) {
        if (OpenWith(format) != 0) {
          m_record.Bypass = 1;
        } else if (m_started) {
          Start();
          HostCall(11, nullptr, 0);
        }
      } else if (m_record.Mode != 2) {
        m_record.Bypass = 1;
      }
      return status;
    }
    std::int32_t const opened = OpenWith(format);
    if (opened != 0) {
      if (m_record.Mode != 2) {
        m_record.Bypass = 1;
      }
      return opened;
    }
    HostCall(6, &format, 0);
    if (m_started && m_record.Bypass == 0) {
      Start();
      HostCall(11, nullptr, 0);
    }
    return 0;
  }
  case 6:
    if (!m_started) {
      if (m_record.Bypass == 0) {
        std::int32_t const error = Start();
        if (error != 0) {
          return error;
        }
        HostCall(11, nullptr, 0);
      }
      m_started = true;
    }
    return 0;
  case 7:
    if (m_started) {
      HostCall(12, nullptr, 0);
      m_started = false;
      if (m_record.Bypass == 0) {
        std::int32_t const error = Stop();
        if (error != 0) {
          return error;
        }
      }
    }
    return 0;
  case 8:
    return m_record.Bypass == 0 ? QueryLatency() : 0;
  case 9:
    if (m_record.Bypass == 0) {
      TLock const lock(m_lock);
      for (TSide* side : {&m_in, &m_out}) {
        side->Lines[0].clear();
        side->Lines[1].clear();
        side->DelayLength = value > 0 ? value : 0;
        if (side->Meter != 0 && value > 0) {
          RenewLines(*side);
        }
      }
      SetBlockSize(value);
    }
    return 1;
  case 10:
    return InputChannels;
  case 11:
    return OutputChannels;
  case 12:
    return OutputFormat;
  case 13:
  case 14: {
    auto* record = static_cast<KOpcodesRecord*>(pointer);
    record->SetMode(record, value);
    if (opcode == 13) {
      WriteOpcodes(*record->Object);
    } else {
      ReadOpcodes(*record->Object);
    }
    return 1;
  }
  case 15:
  case 21:
  case 16:
  case 22: {
    TSide& side = (opcode == 15 || opcode == 16) ? m_in : m_out;
    TLock const lock(m_lock);
    for (int c = 0; c < 2; ++c) {
      if (opcode == 15 || opcode == 21) {
        static_cast<float*>(pointer)[c] = side.Meter != 0 ? side.Peaks[c] : 0.0f;
        side.Peaks[c] = 0;
      } else {
        static_cast<std::int32_t*>(pointer)[c] = side.Clip != 0 ? side.Clips[c] : 0;
        side.Clips[c] = 0;
      }
    }
    return 1;
  }
  case 17:
    return MeterOn(m_in, value);
  case 23:
    return MeterOn(m_out, value);
  case 18:
    return MeterOff(m_in);
  case 24:
    return MeterOff(m_out);
  case 19:
  case 25: {
    TSide& side = opcode == 19 ? m_in : m_out;
    TLock const lock(m_lock);
    std::int32_t const former = side.Clip;
    side.Clips[0] = side.Clips[1] = 0;
    if (side.Clip == 0) {
      side.Clip = value != 0 ? -1 : 1;
    }
    return former;
  }
  case 20:
  case 26: {
    TSide& side = opcode == 20 ? m_in : m_out;
    TLock const lock(m_lock);
    std::int32_t const former = side.Clip;
    if (side.Clip != -1) {
      side.Clip = 0;
    }
    return former;
  }
  case 27: {
    auto const* values = static_cast<std::int32_t const*>(pointer);
    {
      TLock const lock(m_lock);
      if (values[0] != m_first) {
        m_first = values[0];
        SetFirstValue(m_first);
      }
      if (values[1] != m_second) {
        m_second = values[1];
        SetSecondValue(m_second);
      }
    }
    HostCall(9, pointer, value);
    return 1;
  }
  case 28:
    if (pointer != nullptr) {
      static_cast<std::int32_t*>(pointer)[0] = m_first;
      static_cast<std::int32_t*>(pointer)[1] = m_second;
    }
    return m_first + 2 * m_second;
  case 29: {
    auto const* v = static_cast<std::int32_t const*>(pointer);
    return NegotiateFormat(v[0], v[1], v[2], v[3]);
  }
  case 30:
    return QueryValue(value);
  case 31:
    *static_cast<float*>(pointer) = GetLevel();
    return 1;
  case 32: {
    std::int32_t former = 0;
    {
      TLock const lock(m_lock);
      former = m_record.Bypass;
      m_record.Bypass = value;
    }
    if (former == 0 && m_started) {
      m_status = static_cast<std::uint32_t>(Stop());
      HostCall(12, nullptr, 0);
    }
    if (value == 0) {
      if (m_started) {
        m_status = static_cast<std::uint32_t>(Start());
        HostCall(11, nullptr, 0);
      } else {
        m_status = static_cast<std::uint32_t>(Stop());
        HostCall(12, nullptr, 0);
      }
    }
    return former;
  }
  case 33:
    return Query(pointer);
  case 34:
    return static_cast<std::int32_t>(m_status);
  case 36:
    if (value == 8) {
      SetData(pointer, static_cast<std::int32_t const*>(pointer)[1]);
      return 1;
    }
    return 0;
  case 37:
    return QueryFlag(value);
  case 64: {
    auto const factory = reinterpret_cast<KHostFactory>(pointer);
    SetHostRecord(factory != nullptr ? factory(Opcodes != nullptr ? &Opcodes->Record : nullptr)
                                     : nullptr);
    if (m_host != nullptr) {
      HostCall(22, &m_record, 0);
      std::int32_t shape[2] = {OutputFormat, InputChannels};
      HostCall(2, shape, 0);
    }
    return 0;
  }
  case 66:
    return m_host != nullptr ? HostCall(4, nullptr, 0) : 1;
  case 67:
    HostCall(13, nullptr, value);
    return 0;
  case 68:
    HostCall(14, nullptr, 0);
    return 0;
  case 69:
    HostCall(7, pointer, value);
    return 0;
  case 70: {
    auto* record = static_cast<KOpcodesRecord*>(pointer);
    if (m_host != nullptr) {
      HostCall(8, record, value);
    } else if (record != nullptr) {
      record->SetMode(record, value);
      WriteOpcodes(*record->Object);
    }
    return 0;
  }
  case 71:
    SetHostRecord(static_cast<KHostRecord*>(pointer));
    return 1;
  case 72:
    HostCall(25, pointer, 0);
    return 1;
  case 73:
    SetValue(value);
    return 1;
  case 74:
    SetHostData(pointer);
    return 1;
  default:
    return Dispatch(opcode, pointer, value);
  }
}
