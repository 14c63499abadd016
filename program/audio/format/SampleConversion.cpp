/*
 * Every conversion starts by turning a format code into one EKind through KindOf; Dispatch then
 * turns that kind into a compile-time constant so Get24, GetF, Put24 and PutF are picked outside
 * the sample loops. Values travel between formats as 24-bit-scale integers or as floats with full
 * scale 1.0. Bulk calls on mono or stereo 16-bit little-endian data may do most frames with SSE2
 * first, and the generic loop finishes the remainder with the same results. The end of the code
 * manages sets of per-channel float buffers, where the Owns flag decides whether freeing releases
 * memory or only forgets it.
 */
#include "program/audio/format/SampleConversion.h"

#include "program/audio/format/MuLaw.h"
#include "program/audio/format/SampleFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The order matters: BytesOf finds the sample size by comparing against the last kind of each size
// group. A new kind must be placed among those of its own byte count.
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

// 2^-23, a power of two, so multiplying a 24-bit integer by it is exact in a float: -8388608 gives
// -1.0 and 8388607 gives just under 1.0.
constexpr float kScale23 = 1.0f / 8388608.0f;
constexpr std::int32_t kMin24 = -0x800000;
constexpr std::int32_t kMax24 = 0x7FFFFF;

// Maps a format code to its storage kind by the first test that matches, so the order of the tests
// is part of the rule. The tests with two-bit masks compare against the whole mask, because one of
// the bits alone must not match.
EKind KindOf(std::uint32_t code) {
  if ((code & 0x40010) == 0x40010)
    return kF32;
  if ((code & 0x40004) == 0x40004)
    return (code & kSfHighJustified) ? kI32High24 : kI32Low24;
  // Must come before the plain 24-bit test below: such a code also carries kSfDepth24 and would
  // otherwise be read as three packed bytes, giving a wrong step between samples.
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
  // A code with no known depth. Bulk reads then fill with 0, writes store nothing and single reads
  // answer 0.
  return kNone;
}

// Relies on the order of EKind. For example kI20LELow lies after kI16BE and not after kI24BE, so
// it takes 3 bytes; kNone takes 0, which callers use to recognise an unusable format.
constexpr int BytesOf(EKind k) {
  return k == kNone ? 0 : k <= kMu8 ? 1 : k <= kI16BE ? 2 : k <= kI24BE ? 3 : 4;
}

// The 8-bit kinds decoded to 16-bit scale, one entry per byte value. Unsigned bytes are centred on
// 128: 0 gives -32768, 128 gives 0 and 255 gives 32512. Get24 multiplies the entry by 256 to reach
// 24-bit scale.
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

// Sign-extends the low 24 bits and ignores the top byte: 0xFFFFFF becomes 0xFFFFFF00 and shifts
// back to -1, while 0x7FFFFF stays 8388607.
inline std::int32_t Signed24(std::uint32_t v) {
  return static_cast<std::int32_t>(v << 8) >> 8;
}

// The limits are tested before the cast because converting an out-of-range float to an integer is
// undefined in C++. Both 24-bit limits are exact as floats, so the comparisons lose nothing.
inline std::int32_t TruncClip(float x, std::int32_t lo, std::int32_t hi) {
  // Only a NaN differs from itself; it becomes silence instead of passing both range tests and
  // reaching the cast.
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

// Reads one sample at p as a signed value at 24-bit scale, whatever its stored depth. Smaller
// depths are moved up to fill the range, so a 16-bit -1 reads as -256 and a 20-bit -1 as -16.
// Bytes are joined one at a time for the packed kinds, so p needs no alignment.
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
    // memcpy copes with an unaligned p; the word is taken in the machine's own byte order. The
    // arithmetic shift below drops the unused low byte and keeps the sign.
    std::memcpy(&v, p, 4);
    return v >> 8;
  } else if constexpr (K == kF32) {
    float f;
    std::memcpy(&f, p, 4);
    // Float input beyond full scale is clipped here, unlike in GetF: 2.0 reads as 8388607.
    return TruncClip(f * 8388608.0f, kMin24, kMax24);
  } else
    return 0;
}

// Floats pass through untouched, so values beyond 1.0 and NaN survive a float-to-float conversion.
// Integer kinds go through Get24, whose results fit a float's 24-bit precision exactly.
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
  // The shift by 16 rounds down and leaves -128 to 127; adding 128 gives the unsigned form, so 0
  // is stored as 128, the lowest value as 0 and the highest as 255.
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
    // The sign bits above bit 23 are cleared, so -1 is stored as 0x00FFFFFF. kI32Full24 below
    // stores the same value as 0xFFFFFFFF; Get24 reads both back as -1.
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

// Quantises at the target's own depth for 16 and 20 bits, then scales up so that Put24 only has to
// move bits. Going through 24 bits would round negatives down instead of toward zero: -0.00001 x
// 32768 truncates to 0, but as the 24-bit value -83 it would be stored as -1. The 8-bit kinds do
// take the 24-bit way.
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
  // Each case passes an object whose type carries the kind; the callee reads it back with
  // decltype(k)::value, usable in if constexpr and as a template argument.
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
  // f is called for kNone too, so each callable has to cope with a sample size of 0.
  case kNone:
    f(std::integral_constant<EKind, kNone>{});
    break;
  }
}

#if defined(__SSE2__)
// One channel of 16-bit little-endian samples of one or two channels (p
// at its first sample) to floats: the most common files, several samples a
// step. The values are those of GetF (a 16-bit value times 2^-15 is exact
// in a float). Answers the frames done; the caller does the rest one by
// one. No load reaches past the channel's last sample.
long Int16ToFloatFast(std::uint8_t const* p, int channels, long frames, float* out) {
  // 2^-15 here equals GetF's two steps of x 256 and x 2^-23, so frames done by this loop and by
  // the generic one match exactly.
  __m128 const scale = _mm_set1_ps(1.0f / 32768.0f);
  long i = 0;
  if (channels == 1) {
    for (; i + 8 <= frames; i += 8) {
      __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p + 2 * i));
      // Pairing each sample with itself puts it in the upper half of a 32-bit word, and the
      // arithmetic shift brings it down with its sign: 0xFFFE becomes 0xFFFEFFFE, then -2.
      __m128i const low = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
      __m128i const high = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
      _mm_storeu_ps(out + i, _mm_mul_ps(_mm_cvtepi32_ps(low), scale));
      _mm_storeu_ps(out + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(high), scale));
    }
    return i;
  }
  // Four frames a step: the channel's samples are the low halves of the
  // 32-bit words. The load of the last step ends before the next frame's.
  for (; i + 5 <= frames; i += 4) {
    __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p + 4 * i));
    // Shifting left first throws out the other channel's sample in the upper half; shifting back
    // extends the sign of the wanted one.
    __m128i const own = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    _mm_storeu_ps(out + i, _mm_mul_ps(_mm_cvtepi32_ps(own), scale));
  }
  return i;
}

// Four floats to 16-bit values as PutF makes them: truncated, held at the
// ends, NaN as 0.
inline __m128i FloatToInt16x4(__m128 f) {
  // The mask is all ones where a lane is a number and all zeros where it is NaN, so the AND below
  // turns NaN into 0 before the limits are applied.
  __m128 const ordered = _mm_cmpord_ps(f, f);
  f = _mm_and_ps(_mm_mul_ps(f, _mm_set1_ps(32768.0f)), ordered);
  f = _mm_min_ps(_mm_max_ps(f, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
  return _mm_cvttps_epi32(f);
}

// Writes whole groups of eight frames and answers how many it did, leaving up to seven for the
// caller. right is read only for two channels, so it may be null for mono.
long FloatToInt16Fast(float const* left, float const* right, int channels, long frames,
                      std::uint8_t* out) {
  long i = 0;
  if (channels == 1) {
    for (; i + 8 <= frames; i += 8) {
      // The packing narrows two groups of four 32-bit values to eight 16-bit ones in order; they
      // are already within range, so its saturation changes nothing.
      __m128i const v = _mm_packs_epi32(FloatToInt16x4(_mm_loadu_ps(left + i)),
                                        FloatToInt16x4(_mm_loadu_ps(left + i + 4)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), v);
    }
    return i;
  }
  for (; i + 8 <= frames; i += 8) {
    __m128i const l = _mm_packs_epi32(FloatToInt16x4(_mm_loadu_ps(left + i)),
                                      FloatToInt16x4(_mm_loadu_ps(left + i + 4)));
    __m128i const r = _mm_packs_epi32(FloatToInt16x4(_mm_loadu_ps(right + i)),
                                      FloatToInt16x4(_mm_loadu_ps(right + i + 4)));
    // Interleaves left and right: the low halves give frames 0 to 3 of the group, and the high
    // halves, 16 bytes further on, give frames 4 to 7.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_unpacklo_epi16(l, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i + 16), _mm_unpackhi_epi16(l, r));
  }
  return i;
}

// The extremes of 16-bit little-endian samples of one or two channels,
// eight samples a step; answers the frames done.
long Int16ExtremesFast(std::uint8_t const* data, int channels, long frames, std::int32_t* high,
                       std::int32_t* low) {
  // A 16-byte load holds eight samples, which is eight mono frames or four stereo ones. With fewer
  // frames than that, high and low are left untouched and 0 is returned.
  long const perStep = 8 / channels;
  long i = 0;
  if (frames < perStep)
    return 0;
  // Each accumulator starts at the opposite end of the range, so the first load replaces it
  // whatever the samples are.
  __m128i most = _mm_set1_epi16(-32768);
  __m128i least = _mm_set1_epi16(32767);
  for (; i + perStep <= frames; i += perStep) {
    __m128i const v =
        _mm_loadu_si128(reinterpret_cast<__m128i const*>(data + 2 * i * long(channels)));
    most = _mm_max_epi16(most, v);
    least = _mm_min_epi16(least, v);
  }
  // Folded so that the first 32-bit word holds each channel's extreme:
  // lanes c, c + 2, c + 4 and c + 6 are channel c (all lanes for mono).
  most = _mm_max_epi16(most, _mm_shuffle_epi32(most, _MM_SHUFFLE(1, 0, 3, 2)));
  // The step above merged the two 64-bit halves; this one merges neighbouring 32-bit words. Both
  // move whole stereo pairs, so left and right never mix.
  most = _mm_max_epi16(most, _mm_shuffle_epi32(most, _MM_SHUFFLE(2, 3, 0, 1)));
  least = _mm_min_epi16(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(1, 0, 3, 2)));
  least = _mm_min_epi16(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(2, 3, 0, 1)));
  if (channels == 1) {
    // For mono the two 16-bit lanes of the first word belong to the same channel, so the upper one
    // is folded onto the lower. Only the low 16 bits are read afterwards.
    most = _mm_max_epi16(most, _mm_srli_epi32(most, 16));
    least = _mm_min_epi16(least, _mm_srli_epi32(least, 16));
  }
  std::uint32_t const highs = static_cast<std::uint32_t>(_mm_cvtsi128_si32(most));
  std::uint32_t const lows = static_cast<std::uint32_t>(_mm_cvtsi128_si32(least));
  for (int c = 0; c < channels; ++c) {
    // The cast to 16 bits picks out channel c's lane and restores its sign; merging with the
    // caller's value lets a scan run over several blocks.
    high[c] = std::max<std::int32_t>(high[c], static_cast<std::int16_t>(highs >> (16 * c)));
    low[c] = std::min<std::int32_t>(low[c], static_cast<std::int16_t>(lows >> (16 * c)));
  }
  return i;
}
#endif

// The shared walk of the interleaved-to-buffer family: get(kind, p) gives
// one value of T.
template <class T, class Get>
int ToBuffers(void const* data, long firstFrame, int channels, int sourceChannel, long frames,
              T* const* buffers, long column, int destChannel, std::uint32_t format, Get get) {
  // A negative sourceChannel selects the range of all channels; otherwise the range holds that
  // single one, and the return value is its size, also when the buffers are only filled with
  // zeros.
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
      // Offset of channel c in the first frame wanted. For 16-bit stereo, frame 10 and channel 1
      // this is (10 x 2 + 1) x 2 = 42 bytes, and each step then moves on by 4.
      auto const* p = static_cast<std::uint8_t const*>(data) +
                      (firstFrame * channels + c) * static_cast<long>(BytesOf(K));
      for (long i = 0; i < frames; ++i, p += step)
        out[i] = get(k, p);
    });
  }
  return last - first;
}

// The reverse walk, one channel at a time: put(kind, p, v) stores a value from buffers[c] into
// every channels-th slot of the output. All channels of the output frames are written.
template <class T, class Put>
void FromBuffers(T const* const* buffers, long firstIndex, int channels, long frames, void* out,
                 long outFrame, std::uint32_t format, Put put) {
  EKind const kind = KindOf(format);
  Dispatch(kind, [&](auto k) {
    constexpr EKind K = decltype(k)::value;
    constexpr long bytes = BytesOf(K);
    // An unknown format leaves the output as it was.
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
#if defined(__SSE2__)
  // The fast way covers only the one format and the two channel counts that Int16ToFloatFast can
  // step through. Null data is left to ToBuffers, which fills with zeros.
  if (data != nullptr && (channels == 1 || channels == 2) && KindOf(format) == kI16LE) {
    int const first = sourceChannel < 0 ? 0 : sourceChannel;
    int const last = sourceChannel < 0 ? channels : sourceChannel + 1;
    long done = frames;
    for (int c = first; c < last; ++c) {
      auto const* p = static_cast<std::uint8_t const*>(data) + (firstFrame * channels + c) * 2;
      float* const out = buffers[sourceChannel < 0 ? c : destChannel] + column;
      // The number done depends only on the channel count and frames, so it is the same for both
      // channels and one common remainder can follow.
      done = std::min(done, Int16ToFloatFast(p, channels, frames, out));
    }
    if (done == frames)
      return last - first;
    // Source position, buffer column and count move on together, so ToBuffers continues right
    // after the last finished frame. With 10 stereo frames the fast loop does 8 and this leaves 2.
    firstFrame += done;
    frames -= done;
    column += done;
  }
#endif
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
                     // The arithmetic shift rounds down for deeper sources: a 24-bit -1 becomes
                     // -1, not 0. Sources of 16 bits come back unchanged.
                     return static_cast<std::int16_t>(Get24<decltype(k)::value>(p) >> 8);
                   });
}

void ConvertSamplesFromFloat(float const* const* buffers, long firstIndex, int channels,
                             long frames, void* out, long outFrame, std::uint32_t format) {
#if defined(__SSE2__)
  if (out != nullptr && (channels == 1 || channels == 2) && KindOf(format) == kI16LE) {
    long const done = FloatToInt16Fast(
        buffers[0] + firstIndex, channels == 2 ? buffers[1] + firstIndex : nullptr, channels,
        frames, static_cast<std::uint8_t*>(out) + outFrame * channels * 2);
    if (done == frames)
      return;
    // What is left is fewer than eight frames; PutF truncates and clips them in the same way as
    // the vector code.
    firstIndex += done;
    outFrame += done;
    frames -= done;
  }
#endif
  FromBuffers(buffers, firstIndex, channels, frames, out, outFrame, format,
              [](auto k, std::uint8_t* p, float v) { PutF<decltype(k)::value>(p, v); });
}

void ConvertSamplesFromInt24(std::int32_t const* const* buffers, long firstIndex, int channels,
                             long frames, void* out, long outFrame, std::uint32_t format) {
  FromBuffers(buffers, firstIndex, channels, frames, out, outFrame, format,
              [](auto k, std::uint8_t* p, std::int32_t v) {
                constexpr EKind K = decltype(k)::value;
                // For 16-bit targets the low byte is dropped without rounding, which goes toward
                // the lower value: 255 becomes 0 and -1 becomes -256, stored as -1.
                if constexpr (K == kI16LE || K == kI16BE)
                  Put24<K>(p, Clip24(v) & ~0xFF);
                else
                  Put24<K>(p, Clip24(v));
              });
}

void ScanInterleavedPeaks(void const* data, int channels, long frames, float* peaks,
                          std::uint32_t format) {
  EKind const kind = KindOf(format);
  // Zeroed before anything else, so null data, an unknown format or no frames reports silence.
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
        // Negating is harmless at the lowest value, -8388608, since the 32-bit integer has room;
        // it gives a peak of exactly 1.0. Float samples were clipped by Get24, so no peak exceeds
        // 1.0.
        std::int32_t const m = v < 0 ? -v : v;
        if (m > peak)
          peak = m;
      }
      peaks[c] = static_cast<float>(peak) * kScale23;
    }
  });
}

// Callers must set high and low before the first call, since results are only ever widened. With
// null data or no frames they stay as they are.
void MergeInterleavedInt16Extremes(void const* data, int channels, long frames,
                                   std::uint32_t format, std::int32_t* high, std::int32_t* low) {
  EKind const kind = KindOf(format);
  if (data == nullptr || channels <= 0 || frames <= 0)
    return;
  auto const* bytes = static_cast<std::uint8_t const*>(data);
#if defined(__SSE2__)
  if ((channels == 1 || channels == 2) && kind == kI16LE) {
    long const done = Int16ExtremesFast(bytes, channels, frames, high, low);
    // Steps past the frames already merged; the loop below handles the rest, or does nothing when
    // frames has reached 0.
    bytes += done * channels * 2;
    frames -= done;
  }
#endif
  Dispatch(kind, [&](auto k) {
    constexpr EKind K = decltype(k)::value;
    constexpr long size = BytesOf(K);
    for (int c = 0; c < channels; ++c) {
      std::int32_t most = high[c];
      std::int32_t least = low[c];
      auto const* p = bytes + c * size;
      for (long i = 0; i < frames; ++i, p += size * channels) {
        std::int32_t const v = static_cast<std::int16_t>(Get24<K>(p) >> 8);
        most = std::max(most, v);
        least = std::min(least, v);
      }
      high[c] = most;
      low[c] = least;
    }
  });
}

void ScaleFloatSamples(float const* in, float* out, long frames, float gain) {
  long i = 0;
#if defined(__SSE2__)
  // Each group is loaded before it is stored, so working in place is fine; the scalar loop takes
  // the last one to three samples.
  __m128 const factor = _mm_set1_ps(gain);
  for (; i + 4 <= frames; i += 4)
    _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(in + i), factor));
#endif
  for (; i < frames; ++i)
    out[i] = in[i] * gain;
}

float PeakOfFloatSamples(float const* in, long frames, float peak) {
  long i = 0;
#if defined(__SSE2__)
  if (frames >= 4) {
    // -0.0 has only the sign bit set; the and-not with it clears that bit in each lane, which
    // gives the absolute value.
    __m128 const sign = _mm_set1_ps(-0.0f);
    __m128 most = _mm_set1_ps(peak);
    // maxps(a, b) answers a only when a > b: a NaN sample keeps the peak.
    for (; i + 4 <= frames; i += 4)
      most = _mm_max_ps(_mm_andnot_ps(sign, _mm_loadu_ps(in + i)), most);
    // The four lanes hold separate maxima and have to be merged into one before the scalar loop
    // goes on with peak. The aligned store needs the 16-byte alignment.
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, most);
    for (float const lane : lanes)
      peak = std::max(peak, lane);
  }
#endif
  for (; i < frames; ++i)
    peak = std::max(peak, std::fabs(in[i]));
  return peak;
}

std::int32_t ReadSampleAsInt24(TSampleCursor const& cursor) {
  EKind const kind = KindOf(cursor.Format);
  if (cursor.Data == nullptr)
    return 0;
  std::int32_t value = 0;
  // The lambda stores into value because Dispatch returns nothing; an unknown format goes through
  // Get24 as well and gives 0.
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
  // The value is clipped first because Put24 only keeps bits: without it 0x800000 would wrap round
  // to the lowest sample in a 24-bit format.
  Dispatch(kind,
           [&](auto k) { Put24<decltype(k)::value>(CursorPointer(cursor, kind), Clip24(value)); });
}

void WriteSampleFromFloat(TSampleCursor const& cursor, float value) {
  EKind const kind = KindOf(cursor.Format);
  if (cursor.Data == nullptr)
    return;
  Dispatch(kind, [&](auto k) { PutF<decltype(k)::value>(CursorPointer(cursor, kind), value); });
}

// count must not exceed the number of entries in the array. Entries may be null, as free accepts
// that, and the caller's pointer is cleared through the reference.
void FreeChannelBufferArray(float**& array, int count) {
  if (array == nullptr)
    return;
  for (int c = 0; c < count; ++c)
    std::free(array[c]);
  std::free(array);
  array = nullptr;
}

// Puts fresh, uninitialised buffers into the set without freeing what it held and without touching
// Owns or Reserve. The set is changed only after every allocation has succeeded.
void AllocChannelBuffers(TChannelBuffers& set, int count, long length) {
  // calloc leaves the entries null, which is what they stay when length is 0 or less. At least one
  // entry is requested because a zero-sized request may answer null and look like a failure.
  auto** array = static_cast<float**>(std::calloc(count > 0 ? count : 1, sizeof(float*)));
  if (array == nullptr)
    throw std::bad_alloc();
  for (int c = 0; c < count; ++c) {
    if (length <= 0)
      continue;
    array[c] = static_cast<float*>(std::malloc(sizeof(float) * static_cast<std::size_t>(length)));
    if (array[c] == nullptr) {
      // Passing c frees just the buffers made so far, then the array itself, before the exception
      // leaves.
      FreeChannelBufferArray(array, c);
      throw std::bad_alloc();
    }
  }
  set.Channels = array;
  set.Count = count;
  set.Length = length;
}

void ResizeChannelBuffers(TChannelBuffers& set, int count, long length, bool force, bool owns) {
  // Keeps the buffers, their contents and the recorded Length when they are long enough: going
  // from 1000 to 800 without force leaves Length at 1000. In that case owns is ignored too.
  if (set.Channels != nullptr && count == set.Count &&
      (length == set.Length || (length < set.Length && !force)))
    return;
  // Old contents are not carried over. Freeing comes before allocating, so if memory runs out the
  // set is left without channels.
  FreeChannelBuffers(set);
  AllocChannelBuffers(set, count, length + set.Reserve);
  // Length is set back to the size asked for, since AllocChannelBuffers recorded it with the
  // reserve. With length 1000 and Reserve 64 each buffer holds 1064 floats but reports 1000.
  set.Length = length;
  set.Owns = owns;
}

// Buffers that are not owned are only forgotten, and the result tells which of the two happened.
// Length, Reserve and Owns keep their values, so a later resize still applies the same reserve.
bool FreeChannelBuffers(TChannelBuffers& set) {
  bool const owns = set.Owns;
  if (owns)
    FreeChannelBufferArray(set.Channels, set.Count);
  set.Channels = nullptr;
  set.Count = 0;
  return owns;
}
