#include "program/audio/format/TResampler.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

// The filter's inner loops over vector registers, so that the taps run at
// the width of the machine without reordering a sum the compiler may not:
// four floats (SSE, on both targets) or, where the processor has them, eight
// with fused multiply-adds (AVX2 and FMA, chosen when first used). Rows are
// padded with zeros to a whole number of the widest registers.
constexpr int kTapStep = 8;

using TLanes4 = float __attribute__((vector_size(16)));

float FilterOne4(float const* x, float const* k, int n) {
  TLanes4 a0 = {0, 0, 0, 0};
  TLanes4 a1 = a0;
  for (int j = 0; j < n; j += 8) {
    TLanes4 x0, x1, k0, k1;
    std::memcpy(&x0, x + j, sizeof x0);
    std::memcpy(&x1, x + j + 4, sizeof x1);
    std::memcpy(&k0, k + j, sizeof k0);
    std::memcpy(&k1, k + j + 4, sizeof k1);
    a0 += x0 * k0;
    a1 += x1 * k1;
  }
  TLanes4 const v = a0 + a1;
  return (v[0] + v[2]) + (v[1] + v[3]);
}

void FilterTwo4(float const* x, float const* y, float const* k, int n, float* outX, float* outY) {
  TLanes4 a0 = {0, 0, 0, 0};
  TLanes4 a1 = a0;
  TLanes4 b0 = a0;
  TLanes4 b1 = a0;
  for (int j = 0; j < n; j += 8) {
    TLanes4 x0, x1, y0, y1, k0, k1;
    std::memcpy(&k0, k + j, sizeof k0);
    std::memcpy(&k1, k + j + 4, sizeof k1);
    std::memcpy(&x0, x + j, sizeof x0);
    std::memcpy(&x1, x + j + 4, sizeof x1);
    std::memcpy(&y0, y + j, sizeof y0);
    std::memcpy(&y1, y + j + 4, sizeof y1);
    a0 += x0 * k0;
    a1 += x1 * k1;
    b0 += y0 * k0;
    b1 += y1 * k1;
  }
  TLanes4 const v = a0 + a1;
  TLanes4 const w = b0 + b1;
  *outX = (v[0] + v[2]) + (v[1] + v[3]);
  *outY = (w[0] + w[2]) + (w[1] + w[3]);
}

// Eight lanes, summed in the same order as the four-lane loops.
__attribute__((target("avx2,fma"))) float Total8(__m256 v) {
  alignas(32) float f[8];
  _mm256_store_ps(f, v);
  return ((f[0] + f[4]) + (f[2] + f[6])) + ((f[1] + f[5]) + (f[3] + f[7]));
}

__attribute__((target("avx2,fma"))) float FilterOne8(float const* x, float const* k, int n) {
  __m256 a0 = _mm256_setzero_ps();
  __m256 a1 = a0;
  int j = 0;
  for (; j + 16 <= n; j += 16) {
    a0 = _mm256_fmadd_ps(_mm256_loadu_ps(x + j), _mm256_loadu_ps(k + j), a0);
    a1 = _mm256_fmadd_ps(_mm256_loadu_ps(x + j + 8), _mm256_loadu_ps(k + j + 8), a1);
  }
  if (j < n)
    a0 = _mm256_fmadd_ps(_mm256_loadu_ps(x + j), _mm256_loadu_ps(k + j), a0);
  return Total8(_mm256_add_ps(a0, a1));
}

__attribute__((target("avx2,fma"))) void FilterTwo8(float const* x, float const* y, float const* k,
                                                    int n, float* outX, float* outY) {
  // Four sums a channel keep the fused multiply-adds from waiting on each
  // other.
  __m256 a[4];
  __m256 b[4];
  for (int u = 0; u < 4; ++u)
    a[u] = b[u] = _mm256_setzero_ps();
  int j = 0;
  for (; j + 32 <= n; j += 32)
#pragma GCC unroll 4
    for (int u = 0; u < 4; ++u) {
      __m256 const kk = _mm256_loadu_ps(k + j + 8 * u);
      a[u] = _mm256_fmadd_ps(_mm256_loadu_ps(x + j + 8 * u), kk, a[u]);
      b[u] = _mm256_fmadd_ps(_mm256_loadu_ps(y + j + 8 * u), kk, b[u]);
    }
  for (; j < n; j += 8) {
    __m256 const kk = _mm256_loadu_ps(k + j);
    a[0] = _mm256_fmadd_ps(_mm256_loadu_ps(x + j), kk, a[0]);
    b[0] = _mm256_fmadd_ps(_mm256_loadu_ps(y + j), kk, b[0]);
  }
  *outX = Total8(_mm256_add_ps(_mm256_add_ps(a[0], a[1]), _mm256_add_ps(a[2], a[3])));
  *outY = Total8(_mm256_add_ps(_mm256_add_ps(b[0], b[1]), _mm256_add_ps(b[2], b[3])));
}

struct TFilterKernels {
  float (*One)(float const* x, float const* k, int n);
  void (*Two)(float const* x, float const* y, float const* k, int n, float* outX, float* outY);
};

TFilterKernels const& FilterKernels() {
  static TFilterKernels const kernels =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
          ? TFilterKernels{&FilterOne8, &FilterTwo8}
          : TFilterKernels{&FilterOne4, &FilterTwo4};
  return kernels;
}

// Interpolated rows of a fixed ratio are prepared up to this many floats.
constexpr std::size_t kMaxFixedFloats = std::size_t(1) << 21;

// Filters from this many taps on compute in batches; their ring holds this
// many input frames beyond two filter lengths, so that a batch is long
// enough for each row to serve many outputs.
constexpr int kBatchTaps = 128;
constexpr long kBatchFrames = 8192;
// A batch reads at most this many bytes of input, so that they stay in the
// first-level cache while the rows pass.
constexpr long kBatchBytes = 16384;

} // namespace

double BesselI0(double x) {
  double term = 1.0;
  double sum = 1.0;
  for (int i = 1; i <= 25; ++i) {
    term = term * (x / 2.0) / i;
    double const square = term * term;
    sum += square;
    if (square < sum * 9.99999993922529e-9)
      break;
  }
  return sum;
}

void KaiserWindow(int n, float* out, int count, bool noHalfOffset, double beta) {
  double const norm = 1.0 / BesselI0(beta);
  double const span = double(n - 1);
  auto argument = [&](int i) {
    double const at = noHalfOffset ? double(i) : double(i) + 0.5;
    double const r = 1.0 - 4.0 * at * at / (span * span);
    return beta * std::sqrt(std::max(r, 0.0));
  };
  // Long windows (the high-quality filter's table) take four values at a
  // time: each series runs exactly as BesselI0 runs it, while the divisions
  // of the four overlap.
  constexpr int kLanes = 4;
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    double x[kLanes], term[kLanes], sum[kLanes];
    bool done[kLanes];
    for (int k = 0; k < kLanes; ++k) {
      x[k] = argument(i + k);
      term[k] = sum[k] = 1.0;
      done[k] = false;
    }
    for (int m = 1; m <= 25; ++m) {
      bool all = true;
      for (int k = 0; k < kLanes; ++k) {
        if (done[k])
          continue;
        term[k] = term[k] * (x[k] / 2.0) / m;
        double const square = term[k] * term[k];
        sum[k] += square;
        done[k] = square < sum[k] * 9.99999993922529e-9;
        all = all && done[k];
      }
      if (all)
        break;
    }
    for (int k = 0; k < kLanes; ++k)
      out[i + k] = static_cast<float>(sum[k] * norm);
  }
  for (; i < count; ++i)
    out[i] = static_cast<float>(BesselI0(argument(i)) * norm);
}

TResampler::TResampler(int channels, std::int64_t limit, int sourceRate, int margin,
                       int destinationRate, TResamplerFilter const& filter)
    : DestinationRate(destinationRate), Margin(margin) {
  Init(channels, limit, sourceRate, filter);
}

TResampler::TResampler(int channels, std::int64_t limit, int sourceRate, int margin,
                       TRateFunction function, void* user, TResamplerFilter const& filter)
    : DestinationRate(0), Margin(margin), Function(function), FunctionUser(user) {
  Init(channels, limit, sourceRate, filter);
}

TResampler::~TResampler() = default;

void TResampler::Init(int channels, std::int64_t limit, int sourceRate,
                      TResamplerFilter const& filter) {
  Filter = filter;
  int const h = Filter.HalfWidth;
  int const p = Filter.Phases;
  // The ring holds the margin and the filter's reach.
  long capacity = std::max<long>(1024, (Margin + 127) / 128 * 128);
  capacity = std::max<long>(capacity, (2 * h + 2 + 127) / 128 * 128 * 2);
  if (2 * h + 1 >= kBatchTaps)
    capacity = std::max<long>(capacity, (2 * (2 * h + 2) + kBatchFrames + 127) / 128 * 128);
  if (Ring.empty() || channels != Channels || capacity > Capacity) {
    Ring.assign(std::size_t(std::max(channels, 0)),
                std::vector<float>(std::size_t(2 * capacity + kTapStep)));
    Capacity = capacity;
  }
  // Each channel's ring starts on a boundary of the widest registers.
  RingStart.clear();
  for (auto& channel : Ring) {
    std::fill(channel.begin(), channel.end(), 0.0f);
    std::uintptr_t const at = reinterpret_cast<std::uintptr_t>(channel.data());
    std::size_t const skip = (kTapStep * sizeof(float) - at % (kTapStep * sizeof(float))) %
                             (kTapStep * sizeof(float)) / sizeof(float);
    RingStart.push_back(channel.data() + skip);
  }
  Channels = channels;
  Fill = 0;
  WriteIndex = 0;
  Consumed = 0;
  Copied = 0;
  Remaining = 0;
  Input = nullptr;
  Primed = false;
  Flushing = false;
  Limit = limit;
  SourceRate = sourceRate;
  Step = DestinationRate > 0 ? double(p) * sourceRate / DestinationRate : double(p);
  StepTruncated = std::trunc(Step);
  double const stretch = std::max(double(p), StepTruncated) / Filter.Cutoff;
  Stretch = static_cast<int>(std::lround(stretch));

  // The table covers (half width + 1) input frames each side of the centre.
  int const half = (h + 1) * p;
  Table.assign(std::size_t(2 * half + 2), 0.0f);
  Centre = Table.data() + half;
  KaiserWindow(2 * half + 1, Centre, half, true, Filter.Beta);
  for (int i = 1; i <= half; ++i)
    Centre[-i] = Centre[i];
  double const pi = 4.0 * std::atan(1.0);
  // A whole stretch puts the sinc's zeros on whole indices: exactly zero
  // there, so that equal rates pass the input through unchanged.
  bool const wholeStretch = stretch == std::trunc(stretch);
  for (int i = 1; i <= half; ++i) {
    double const x = pi * i;
    float value = static_cast<float>(Centre[i] * stretch * std::sin(x / stretch) / x);
    if (wholeStretch && i % static_cast<int>(stretch) == 0)
      value = 0.0f;
    Centre[i] = value;
    Centre[-i] = value;
  }
  // Unity gain at every phase: the coefficients a phase uses sum to one.
  double total = Centre[0];
  for (int k = p; k < half; k += p)
    total += double(Centre[-k]) + Centre[k];
  float const scale = static_cast<float>(1.0 / total);
  for (int i = -half; i < half; ++i)
    Centre[i] *= scale;
  Centre[half] = 0.0f;
  Phase = 0;
  Accumulator = 0.0;
  Exact = 0;
  FixedIndex = 0;
  Taps = 2 * h + 1;
  BuildRows();
}

void TResampler::BuildRows() {
  int const h = Filter.HalfWidth;
  int const p = Filter.Phases;
  Stride = (Taps + kTapStep - 1) / kTapStep * kTapStep;
  // A fixed fractional ratio needs only its interpolated rows (below),
  // made straight from the table.
  bool const fixedRatio =
      Function == nullptr && !IsIntegerPath() && DestinationRate > 0 && SourceRate > 0 &&
      std::size_t(DestinationRate / std::gcd(SourceRate, DestinationRate)) * std::size_t(Stride) <=
          kMaxFixedFloats;
  Rows.clear();
  if (!fixedRatio) {
    Rows.assign(std::size_t(p + 1) * std::size_t(Stride), 0.0f);
    // Sixteen phases at a time, so that the table is read a cache line at
    // a time rather than a phase count apart.
    for (int k0 = 0; k0 <= p; k0 += 16) {
      int const k1 = std::min(p + 1, k0 + 16);
      for (int j = 0; j < Taps; ++j)
        for (int k = k0; k < k1; ++k)
          Rows[std::size_t(k) * std::size_t(Stride) + std::size_t(j)] = Centre[p * (j - h) - k];
    }
  }
  Scratch.assign(std::size_t(Stride), 0.0f);
  Fixed.clear();
  FixedUnit = 0;
  BatchPeriod = 0;
  AlignedLoads = false;
  Shifted.clear();
  ShiftedAt.clear();
  if (Function == nullptr && IsIntegerPath() && Taps >= kBatchTaps) {
    int const step = static_cast<int>(StepTruncated);
    BatchPeriod = p / std::gcd(step % p == 0 ? p : step % p, p);
    ShiftedAt.assign(std::size_t(p) * kTapStep, -1);
    AlignedLoads = std::int64_t(BatchPeriod) * step / p % kTapStep == 0;
  }
  if (Function != nullptr || IsIntegerPath() || DestinationRate <= 0 || SourceRate <= 0)
    return;
  // The positions between phases are the multiples of the unit below one
  // phase's worth of exact counts (phases x destination rate).
  std::int64_t const unit = std::int64_t(p) * std::gcd(SourceRate, DestinationRate);
  std::int64_t const whole = std::int64_t(p) * DestinationRate;
  std::size_t const count = std::size_t(whole / unit);
  if (count * std::size_t(Stride) > kMaxFixedFloats)
    return;
  Fixed.assign(count * std::size_t(Stride), 0.0f);
  for (std::size_t m = 0; m < count; ++m) {
    double const at = double(std::int64_t(m) * unit) / DestinationRate;
    int const phase = static_cast<int>(at);
    double const f = at - phase;
    float* const row = Fixed.data() + m * std::size_t(Stride);
    for (int j = 0; j < Taps; ++j) {
      // The coefficients of this phase and the next at the tap.
      float const a = Centre[p * (j - h) - phase];
      float const b = Centre[p * (j - h) - phase - 1];
      row[j] = static_cast<float>(double(a) + (double(b) - a) * f);
    }
  }
  FixedUnit = unit;
  if (Taps >= kBatchTaps) {
    long const rows = static_cast<long>(count);
    long const step = static_cast<long>(std::int64_t(p) * SourceRate / unit) % rows;
    BatchPeriod = rows / std::gcd(step == 0 ? rows : step, rows);
    ShiftedAt.assign(count * kTapStep, -1);
    // A row serves read positions a whole period apart: when a period
    // moves the input by whole registers, each row meets one shift only.
    AlignedLoads = std::int64_t(BatchPeriod) * SourceRate / DestinationRate % kTapStep == 0;
  }
}

float const* TResampler::ShiftedRow(int row, int shift, int& length) {
  std::size_t const slot = std::size_t(Stride + kTapStep);
  length = (shift + Taps + kTapStep - 1) / kTapStep * kTapStep;
  if (Shifted.capacity() == 0)
    // Room for every row and shift at once, so that the rows never move
    // off their register boundaries; only the rows met are written.
    Shifted.reserve(ShiftedAt.size() * slot + kTapStep);
  std::uintptr_t const at = reinterpret_cast<std::uintptr_t>(Shifted.data());
  std::size_t const skip = (kTapStep * sizeof(float) - at % (kTapStep * sizeof(float))) %
                           (kTapStep * sizeof(float)) / sizeof(float);
  long& place = ShiftedAt[std::size_t(row) * kTapStep + std::size_t(shift)];
  if (place < 0) {
    place = static_cast<long>(Shifted.empty() ? 0 : Shifted.size() - skip);
    Shifted.resize(skip + std::size_t(place) + slot, 0.0f);
    float const* const from =
        (IsIntegerPath() ? Rows.data() : Fixed.data()) + std::size_t(row) * std::size_t(Stride);
    std::copy(from, from + Taps, Shifted.data() + skip + std::size_t(place) + std::size_t(shift));
  }
  return Shifted.data() + skip + std::size_t(place);
}

long TResampler::ComputeBatch(TBlockSet& out, long i, int channels) {
  TFilterKernels const& kernels = FilterKernels();
  long base = WriteIndex - Fill;
  if (base < 0)
    base += Capacity;
  auto compute = [&](long at, long offset, float const* row, int rowIndex) {
    long read = base + offset;
    if (read >= Capacity)
      read -= Capacity;
    int length = Stride;
    if (AlignedLoads) {
      // The row shifted by the read position's place within a register, so
      // that the samples load from whole registers.
      int const shift = static_cast<int>(read % kTapStep);
      row = ShiftedRow(rowIndex, shift, length);
      read -= shift;
    }
    int c = 0;
    for (; c + 1 < channels; c += 2)
      kernels.Two(RingStart[std::size_t(c)] + read, RingStart[std::size_t(c + 1)] + read, row,
                  length, &out.Channels[c][at], &out.Channels[c + 1][at]);
    if (c < channels)
      out.Channels[c][at] = kernels.One(RingStart[std::size_t(c)] + read, row, length);
  };
  if (BatchPeriod == 0) {
    compute(i, 0, CurrentRow(), 0);
    return 1;
  }
  // The plan follows the position as Process will move it; an output joins
  // while the ring holds its taps without a refill (Process refills only
  // when fewer than the taps remain) and the limit lets it be made. The
  // outputs are those Process would make one by one, bit for bit.
  bool const integer = IsIntegerPath();
  int const p = Filter.Phases;
  int const stepInt = static_cast<int>(StepTruncated);
  std::int64_t const exactStep = std::int64_t(p) * SourceRate;
  std::int64_t const exactWhole = std::int64_t(p) * DestinationRate;
  long const fixedStep = FixedUnit > 0 ? static_cast<long>(exactStep / FixedUnit) : 0;
  long const fixedCount = FixedUnit > 0 ? static_cast<long>(exactWhole / FixedUnit) : 0;
  long const most = out.Capacity - i;
  if (static_cast<long>(BatchOffset.size()) < most) {
    BatchOffset.resize(std::size_t(most));
    BatchRow.resize(std::size_t(most));
  }
  int phase = Phase;
  long fixedIndex = FixedIndex;
  long offset = 0;
  long n = 0;
  long const span = std::max<long>(Taps, kBatchBytes / (4 * std::max(channels, 1)));
  while (n < most) {
    if (n > 0 && (Fill - offset < Taps || offset + Taps > span ||
                  (Limit >= 0 && Consumed + offset >= Limit)))
      break;
    BatchOffset[std::size_t(n)] = offset;
    BatchRow[std::size_t(n)] = integer ? phase : static_cast<int>(fixedIndex);
    ++n;
    if (integer) {
      phase += stepInt;
      offset += phase / p;
      phase %= p;
    } else {
      fixedIndex += fixedStep;
      while (fixedIndex >= fixedCount) {
        fixedIndex -= fixedCount;
        ++offset;
      }
    }
  }
  for (long first = 0; first < std::min(n, BatchPeriod); ++first) {
    std::size_t const r = std::size_t(BatchRow[std::size_t(first)]);
    float const* const row = (integer ? Rows.data() : Fixed.data()) + r * std::size_t(Stride);
    for (long j = first; j < n; j += BatchPeriod)
      compute(i + j, BatchOffset[std::size_t(j)], row, static_cast<int>(r));
  }
  return n;
}

float const* TResampler::CurrentRow() {
  if (IsIntegerPath())
    return Rows.data() + std::size_t(Phase) * std::size_t(Stride);
  if (FixedUnit > 0)
    return Fixed.data() + std::size_t(FixedIndex) * std::size_t(Stride);
  // Between phases: the true position lies f further from the phase,
  // towards the next row.
  int const phase = static_cast<int>(Accumulator);
  float const f = static_cast<float>(Accumulator - phase);
  float const* a = Rows.data() + std::size_t(phase) * std::size_t(Stride);
  float const* b = a + Stride;
  for (int j = 0; j < Stride; ++j)
    Scratch[std::size_t(j)] = a[j] + (b[j] - a[j]) * f;
  return Scratch.data();
}

bool TResampler::Consume(long frames) {
  bool enough = true;
  for (; frames > 0; --frames) {
    ++Consumed;
    --Fill;
    if (Fill < Taps) {
      CopyInput();
      if (!RingFull())
        enough = false;
    }
  }
  return enough;
}

void TResampler::CopyInput() {
  if (Input == nullptr)
    return;
  while (Remaining > 0 && Fill < Capacity) {
    long const run = std::min({Remaining, Capacity - Fill, Capacity - WriteIndex});
    for (int c = 0; c < Channels; ++c) {
      float const* from = c < Input->Count ? Input->Channels[c] + Copied : nullptr;
      float* to = RingStart[std::size_t(c)] + WriteIndex;
      if (from != nullptr) {
        std::copy(from, from + run, to);
        std::copy(from, from + run, to + Capacity);
      } else {
        std::fill(to, to + run, 0.0f);
        std::fill(to + Capacity, to + Capacity + run, 0.0f);
      }
    }
    Copied += run;
    Remaining -= run;
    Fill = std::min(Fill + run, Capacity);
    WriteIndex += run;
    if (WriteIndex >= Capacity)
      WriteIndex = 0;
  }
}

int TResampler::Process(TBlockSet& in, TBlockSet& out, int mode) {
  out.Used = 0;
  if (mode == 0) {
    Input = &in;
    Copied = 0;
    Remaining = in.Used;
  } else if (mode == 2) {
    if (Limit < 0)
      Limit = Filter.HalfWidth + Consumed + Fill - Margin;
    Flushing = true;
    Remaining = 0;
    while (Fill < Capacity) {
      long const run = std::min(Capacity - Fill, Capacity - WriteIndex);
      for (float* channel : RingStart) {
        std::fill(channel + WriteIndex, channel + WriteIndex + run, 0.0f);
        std::fill(channel + Capacity + WriteIndex, channel + Capacity + WriteIndex + run, 0.0f);
      }
      Fill += run;
      WriteIndex = (WriteIndex + run) % Capacity;
    }
  }
  CopyInput();
  int const done = Flushing ? kBlockWriteFinish : kBlockWrite;
  // New input that leaves the ring short waits for more.
  if (mode == 0 && !RingFull())
    return done;
  if (!Primed) {
    // The read position moves to margin - half width frames after the
    // first frame, so the centre tap sits on the first frame of the data.
    Fill += Filter.HalfWidth - Margin;
    Primed = true;
  }
  int const p = Filter.Phases;
  bool const integer = IsIntegerPath();
  int const stepInt = static_cast<int>(StepTruncated);
  int const channels = std::min(Channels, out.Count);
  std::int64_t const exactStep = std::int64_t(p) * SourceRate;
  std::int64_t const exactWhole = std::int64_t(p) * DestinationRate;
  long const fixedStep = FixedUnit > 0 ? static_cast<long>(exactStep / FixedUnit) : 0;
  long const fixedCount = FixedUnit > 0 ? static_cast<long>(exactWhole / FixedUnit) : 0;
  long i = 0;
  long batched = 0;
  bool stop = false;
  while (!stop && (Limit < 0 || Consumed < Limit)) {
    if (i >= out.Capacity) {
      out.Used = i;
      return kBlockWriteAgain;
    }
    // A batch's outputs are made ahead; the position still moves output by
    // output below, without refills until the batch's last.
    if (batched == 0) {
      batched = ComputeBatch(out, i, channels);
      if (batched > 1) {
        // Up to the batch's last output the ring needs no refill: the
        // position moves there at once.
        std::size_t const last = std::size_t(batched - 1);
        Consumed += BatchOffset[last];
        Fill -= BatchOffset[last];
        if (integer) {
          Phase = BatchRow[last];
        } else {
          FixedIndex = BatchRow[last];
          Exact = std::int64_t(FixedIndex) * FixedUnit;
        }
        i += batched - 1;
        batched = 1;
      }
    }
    --batched;
    ++i;
    long frames = 0;
    if (integer) {
      Phase += stepInt;
      frames = Phase / p;
      Phase %= p;
    } else if (Function == nullptr) {
      // A fixed ratio counts in exact fractions of a phase (1 / destination
      // rate), so that no rounding builds up over a long file.
      Exact += exactStep;
      FixedIndex += fixedStep;
      while (Exact >= exactWhole) {
        Exact -= exactWhole;
        FixedIndex -= fixedCount;
        ++frames;
      }
      if (FixedUnit == 0)
        Accumulator = double(Exact) / DestinationRate;
    } else {
      Accumulator += Step;
      while (Accumulator >= p) {
        Accumulator -= p;
        ++frames;
      }
    }
    if (!Consume(frames))
      stop = true;
    if (Function != nullptr)
      Step = Function(Consumed, FunctionUser) * p;
  }
  out.Used = i;
  return done;
}

int ResamplerBlockCallback(void* resampler, TBlockSet& in, TBlockSet& out, int mode) {
  return static_cast<TResampler*>(resampler)->Process(in, out, mode);
}
