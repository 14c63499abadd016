#include "program/audio/format/SampleConversion.h"

#include "program/audio/format/MuLaw.h"
#include "program/audio/format/SampleFormat.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

enum EKind {
  kNone,
  kU8,
  kS8,
  kMu8,
  kI16LE,
  kI16BE,
  kI20LELow,
  kI20LEHigh,
  kI20BE,
  kI24LE,
  kI24BE,
  kI32Low24,  // low 24 bits of a 32-bit word, top byte written 0
  kI32Full24, // a 24-bit value stored as a whole 32-bit integer
  kI32High24, // the value in the top 24 bits
  kF32,
};

constexpr float kScale23 = 1.0f / 8388608.0f;
constexpr std::int32_t kMin24 = -0x800000;
constexpr std::int32_t kMax24 = 0x7FFFFF;

EKind KindOf(std::uint32_t code) {
  if ((code & 0x40010) == 0x40010)
    return kF32;
  if ((code & 0x40004) == 0x40004)
    return (code & kSfHighJustified) ? kI32High24 : kI32Low24;
  if ((code & (kSfContainer32 | kSfDepth24)) == (kSfContainer32 | kSfDepth24))
    return kI32Full24;
  bool const big = (code & kSfBigEndian) != 0;
  if (code & kSfDepth8)
    return (code & kSfMuLaw) ? kMu8 : (code & kSfSigned) ? kS8 : kU8;
  if (code & kSfDepth16)
    return big ? kI16BE : kI16LE;
  if (code & kSfDepth20)
    return big ? kI20BE : (code & kSfHighJustified) ? kI20LEHigh : kI20LELow;
  if (code & kSfDepth24)
    return big ? kI24BE : kI24LE;
  return kNone;
}

constexpr int BytesOf(EKind k) {
  return k == kNone ? 0 : k <= kMu8 ? 1 : k <= kI16BE ? 2 : k <= kI24BE ? 3 : 4;
}

struct TTables {
  std::int16_t Unsigned8[256];
  std::int16_t Signed8[256];
  std::int16_t MuLaw[256];
  TTables() {
    for (int i = 0; i < 256; ++i) {
      Unsigned8[i] = static_cast<std::int16_t>((i - 128) * 256);
      Signed8[i] = static_cast<std::int16_t>(static_cast<std::int8_t>(i) * 256);
      MuLaw[i] = MuLawDecode(static_cast<std::uint8_t>(i));
    }
  }
};
TTables const Tables;

inline std::int32_t Signed24(std::uint32_t v) {
  return static_cast<std::int32_t>(v << 8) >> 8;
}

inline std::int32_t TruncClip(float x, std::int32_t lo, std::int32_t hi) {
  if (!(x == x))
    return 0;
  if (x <= static_cast<float>(lo))
    return lo;
  if (x >= static_cast<float>(hi))
    return hi;
  return static_cast<std::int32_t>(x);
}

inline std::int32_t Clip24(std::int32_t v) {
  return v < kMin24 ? kMin24 : v > kMax24 ? kMax24 : v;
}

template <EKind K> inline std::int32_t Get24(std::uint8_t const* p) {
  if constexpr (K == kU8)
    return Tables.Unsigned8[p[0]] * 256;
  else if constexpr (K == kS8)
    return Tables.Signed8[p[0]] * 256;
  else if constexpr (K == kMu8)
    return Tables.MuLaw[p[0]] * 256;
  else if constexpr (K == kI16LE)
    return static_cast<std::int16_t>(p[0] | (p[1] << 8)) * 256;
  else if constexpr (K == kI16BE)
    return static_cast<std::int16_t>(p[1] | (p[0] << 8)) * 256;
  else if constexpr (K == kI20LELow)
    return (static_cast<std::int32_t>((std::uint32_t(p[0]) | (p[1] << 8) | (p[2] << 16)) << 12) >>
            12) *
           16;
  else if constexpr (K == kI20LEHigh)
    return Signed24(std::uint32_t(p[0] & 0xF0) | (p[1] << 8) | (p[2] << 16));
  else if constexpr (K == kI20BE)
    return Signed24(std::uint32_t(p[2] & 0xF0) | (p[1] << 8) | (p[0] << 16));
  else if constexpr (K == kI24LE)
    return Signed24(std::uint32_t(p[0]) | (p[1] << 8) | (p[2] << 16));
  else if constexpr (K == kI24BE)
    return Signed24(std::uint32_t(p[2]) | (p[1] << 8) | (p[0] << 16));
  else if constexpr (K == kI32Low24 || K == kI32Full24)
    return Signed24(std::uint32_t(p[0]) | (p[1] << 8) | (p[2] << 16));
  else if constexpr (K == kI32High24) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v >> 8;
  } else if constexpr (K == kF32) {
    float f;
    std::memcpy(&f, p, 4);
    return TruncClip(f * 8388608.0f, kMin24, kMax24);
  } else
    return 0;
}

template <EKind K> inline float GetF(std::uint8_t const* p) {
  if constexpr (K == kF32) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
  } else
    return static_cast<float>(Get24<K>(p)) * kScale23;
}

inline void Put24LE(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
}
inline void Put24BE(std::uint8_t* p, std::uint32_t v) {
  p[2] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[0] = std::uint8_t(v >> 16);
}

// v is clipped to the 24-bit range.
template <EKind K> inline void Put24(std::uint8_t* p, std::int32_t v) {
  if constexpr (K == kU8)
    p[0] = std::uint8_t((v >> 16) + 128);
  else if constexpr (K == kS8)
    p[0] = std::uint8_t(v >> 16);
  else if constexpr (K == kMu8)
    p[0] = MuLawEncode(static_cast<std::int16_t>(v >> 8));
  else if constexpr (K == kI16LE) {
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v >> 16);
  } else if constexpr (K == kI16BE) {
    p[1] = std::uint8_t(v >> 8);
    p[0] = std::uint8_t(v >> 16);
  } else if constexpr (K == kI20LELow)
    Put24LE(p, std::uint32_t(v >> 4) & 0xFFFFFF);
  else if constexpr (K == kI20LEHigh || K == kI24LE)
    Put24LE(p, std::uint32_t(K == kI20LEHigh ? (v & ~0xF) : v));
  else if constexpr (K == kI20BE || K == kI24BE)
    Put24BE(p, std::uint32_t(K == kI20BE ? (v & ~0xF) : v));
  else if constexpr (K == kI32Low24) {
    std::uint32_t const w = std::uint32_t(v) & 0xFFFFFF;
    std::memcpy(p, &w, 4);
  } else if constexpr (K == kI32Full24)
    std::memcpy(p, &v, 4);
  else if constexpr (K == kI32High24) {
    std::uint32_t const w = std::uint32_t(v) << 8;
    std::memcpy(p, &w, 4);
  } else if constexpr (K == kF32) {
    float const f = static_cast<float>(v) * kScale23;
    std::memcpy(p, &f, 4);
  }
}

template <EKind K> inline void PutF(std::uint8_t* p, float f) {
  if constexpr (K == kF32)
    std::memcpy(p, &f, 4);
  else if constexpr (K == kI16LE || K == kI16BE)
    Put24<K>(p, TruncClip(f * 32768.0f, -32768, 32767) * 256);
  else if constexpr (K == kI20LELow || K == kI20LEHigh || K == kI20BE)
    Put24<K>(p, TruncClip(f * 524288.0f, -524288, 524287) * 16);
  else if constexpr (K != kNone)
    Put24<K>(p, TruncClip(f * 8388608.0f, kMin24, kMax24));
}

// Calls f with the kind as a compile-time constant, so that every format has
// its own inner loop.
template <class F> void Dispatch(EKind kind, F&& f) {
  switch (kind) {
  case kU8:
    f(std::integral_constant<EKind, kU8>{});
    break;
  case kS8:
    f(std::integral_constant<EKind, kS8>{});
    break;
  case kMu8:
    f(std::integral_constant<EKind, kMu8>{});
    break;
  case kI16LE:
    f(std::integral_constant<EKind, kI16LE>{});
    break;
  case kI16BE:
    f(std::integral_constant<EKind, kI16BE>{});
    break;
  case kI20LELow:
    f(std::integral_constant<EKind, kI20LELow>{});
    break;
  case kI20LEHigh:
    f(std::integral_constant<EKind, kI20LEHigh>{});
    break;
  case kI20BE:
    f(std::integral_constant<EKind, kI20BE>{});
    break;
  case kI24LE:
    f(std::integral_constant<EKind, kI24LE>{});
    break;
  case kI24BE:
    f(std::integral_constant<EKind, kI24BE>{});
    break;
  case kI32Low24:
    f(std::integral_constant<EKind, kI32Low24>{});
    break;
  case kI32Full24:
    f(std::integral_constant<EKind, kI32Full24>{});
    break;
  case kI32High24:
    f(std::integral_constant<EKind, kI32High24>{});
    break;
  case kF32:
    f(std::integral_constant<EKind, kF32>{});
    break;
  case kNone:
    f(std::integral_constant<EKind, kNone>{});
    break;
  }
}

// The shared walk of the interleaved-to-buffer family: get(kind, p) gives
// one value of T.
template <class T, class Get>
int ToBuffers(void const* data, long firstFrame, int channels, int sourceChannel, long frames,
              T* const* buffers, long column, int destChannel, std::uint32_t format, Get get) {
  int const first = sourceChannel < 0 ? 0 : sourceChannel;
  int const last = sourceChannel < 0 ? channels : sourceChannel + 1;
  EKind const kind = KindOf(format);
  for (int c = first; c < last; ++c) {
    T* out = buffers[sourceChannel < 0 ? c : destChannel] + column;
    if (data == nullptr || kind == kNone) {
      for (long i = 0; i < frames; ++i)
        out[i] = T(0);
      continue;
    }
    Dispatch(kind, [&](auto k) {
      constexpr EKind K = decltype(k)::value;
      long const step = static_cast<long>(BytesOf(K)) * channels;
      auto const* p = static_cast<std::uint8_t const*>(data) +
                      (firstFrame * channels + c) * static_cast<long>(BytesOf(K));
      for (long i = 0; i < frames; ++i, p += step)
        out[i] = get(k, p);
    });
  }
  return last - first;
}

template <class T, class Put>
void FromBuffers(T const* const* buffers, long firstIndex, int channels, long frames, void* out,
                 long outFrame, std::uint32_t format, Put put) {
  EKind const kind = KindOf(format);
  Dispatch(kind, [&](auto k) {
    constexpr EKind K = decltype(k)::value;
    constexpr long bytes = BytesOf(K);
    if (bytes == 0)
      return;
    for (int c = 0; c < channels; ++c) {
      T const* in = buffers[c] + firstIndex;
      auto* p = static_cast<std::uint8_t*>(out) + (outFrame * channels + c) * bytes;
      for (long i = 0; i < frames; ++i, p += bytes * channels)
        put(k, p, in[i]);
    }
  });
}

inline std::uint8_t* CursorPointer(TSampleCursor const& cursor, EKind kind) {
  return static_cast<std::uint8_t*>(cursor.Data) +
         static_cast<long>(cursor.Frame) * cursor.Channels * BytesOf(kind);
}

} // namespace

int ConvertInterleavedToFloat(void const* data, long firstFrame, int channels, int sourceChannel,
                              long frames, float* const* buffers, long column, int destChannel,
                              std::uint32_t format) {
  return ToBuffers(data, firstFrame, channels, sourceChannel, frames, buffers, column, destChannel,
                   format,
                   [](auto k, std::uint8_t const* p) { return GetF<decltype(k)::value>(p); });
}

int ConvertInterleavedToInt24(void const* data, long firstFrame, int channels, int sourceChannel,
                              long frames, std::int32_t* const* buffers, long column,
                              int destChannel, std::uint32_t format) {
  return ToBuffers(data, firstFrame, channels, sourceChannel, frames, buffers, column, destChannel,
                   format,
                   [](auto k, std::uint8_t const* p) { return Get24<decltype(k)::value>(p); });
}

int ConvertInterleavedToInt16(void const* data, long firstFrame, int channels, int sourceChannel,
                              long frames, std::int16_t* const* buffers, long column,
                              int destChannel, std::uint32_t format) {
  return ToBuffers(data, firstFrame, channels, sourceChannel, frames, buffers, column, destChannel,
                   format, [](auto k, std::uint8_t const* p) {
                     return static_cast<std::int16_t>(Get24<decltype(k)::value>(p) >> 8);
                   });
}

void ConvertSamplesFromFloat(float const* const* buffers, long firstIndex, int channels,
                             long frames, void* out, long outFrame, std::uint32_t format) {
  FromBuffers(buffers, firstIndex, channels, frames, out, outFrame, format,
              [](auto k, std::uint8_t* p, float v) { PutF<decltype(k)::value>(p, v); });
}

void ConvertSamplesFromInt24(std::int32_t const* const* buffers, long firstIndex, int channels,
                             long frames, void* out, long outFrame, std::uint32_t format) {
  FromBuffers(buffers, firstIndex, channels, frames, out, outFrame, format,
              [](auto k, std::uint8_t* p, std::int32_t v) {
                constexpr EKind K = decltype(k)::value;
                if constexpr (K == kI16LE || K == kI16BE)
                  Put24<K>(p, Clip24(v) & ~0xFF);
                else
                  Put24<K>(p, Clip24(v));
              });
}

void ScanInterleavedPeaks(void const* data, int channels, long frames, float* peaks,
                          std::uint32_t format) {
  EKind const kind = KindOf(format);
  for (int c = 0; c < channels; ++c)
    peaks[c] = 0.0f;
  Dispatch(kind, [&](auto k) {
    constexpr EKind K = decltype(k)::value;
    constexpr long bytes = BytesOf(K);
    if (bytes == 0 || data == nullptr)
      return;
    for (int c = 0; c < channels; ++c) {
      std::int32_t peak = 0;
      auto const* p = static_cast<std::uint8_t const*>(data) + c * bytes;
      for (long i = 0; i < frames; ++i, p += bytes * channels) {
        std::int32_t const v = Get24<K>(p);
        std::int32_t const m = v < 0 ? -v : v;
        if (m > peak)
          peak = m;
      }
      peaks[c] = static_cast<float>(peak) * kScale23;
    }
  });
}

std::int32_t ReadSampleAsInt24(TSampleCursor const& cursor) {
  EKind const kind = KindOf(cursor.Format);
  if (cursor.Data == nullptr)
    return 0;
  std::int32_t value = 0;
  Dispatch(kind, [&](auto k) { value = Get24<decltype(k)::value>(CursorPointer(cursor, kind)); });
  return value;
}

std::int16_t ReadSampleAsInt16(TSampleCursor const& cursor) {
  return static_cast<std::int16_t>(ReadSampleAsInt24(cursor) >> 8);
}

float ReadSampleAsFloat(TSampleCursor const& cursor) {
  EKind const kind = KindOf(cursor.Format);
  if (cursor.Data == nullptr)
    return 0.0f;
  float value = 0.0f;
  Dispatch(kind, [&](auto k) { value = GetF<decltype(k)::value>(CursorPointer(cursor, kind)); });
  return value;
}

void WriteSampleFromInt24(TSampleCursor const& cursor, std::int32_t value) {
  EKind const kind = KindOf(cursor.Format);
  if (cursor.Data == nullptr)
    return;
  Dispatch(kind,
           [&](auto k) { Put24<decltype(k)::value>(CursorPointer(cursor, kind), Clip24(value)); });
}

void WriteSampleFromFloat(TSampleCursor const& cursor, float value) {
  EKind const kind = KindOf(cursor.Format);
  if (cursor.Data == nullptr)
    return;
  Dispatch(kind, [&](auto k) { PutF<decltype(k)::value>(CursorPointer(cursor, kind), value); });
}

void FreeChannelBufferArray(float**& array, int count) {
  if (array == nullptr)
    return;
  for (int c = 0; c < count; ++c)
    std::free(array[c]);
  std::free(array);
  array = nullptr;
}

void AllocChannelBuffers(TChannelBuffers& set, int count, long length) {
  auto** array = static_cast<float**>(std::calloc(count > 0 ? count : 1, sizeof(float*)));
  if (array == nullptr)
    throw std::bad_alloc();
  for (int c = 0; c < count; ++c) {
    if (length <= 0)
      continue;
    array[c] = static_cast<float*>(std::malloc(sizeof(float) * static_cast<std::size_t>(length)));
    if (array[c] == nullptr) {
      FreeChannelBufferArray(array, c);
      throw std::bad_alloc();
    }
  }
  set.Channels = array;
  set.Count = count;
  set.Length = length;
}

void ResizeChannelBuffers(TChannelBuffers& set, int count, long length, bool force, bool owns) {
  if (set.Channels != nullptr && count == set.Count &&
      (length == set.Length || (length < set.Length && !force)))
    return;
  FreeChannelBuffers(set);
  AllocChannelBuffers(set, count, length + set.Reserve);
  set.Length = length;
  set.Owns = owns;
}

bool FreeChannelBuffers(TChannelBuffers& set) {
  bool const owns = set.Owns;
  if (owns)
    FreeChannelBufferArray(set.Channels, set.Count);
  set.Channels = nullptr;
  set.Count = 0;
  return owns;
}
