#include "program/audio/format/TResampler.h"

#include "foundation/sync/TThreadEvent.h"
#include "foundation/threads/TThread.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <thread>

namespace {

// The filter's inner loops over vector registers, so that the taps run at
// the width of the machine without reordering a sum the compiler may not:
// four floats (SSE, on both targets) or, where the processor has them, eight
// with fused multiply-adds (AVX2 and FMA, chosen when first used). Rows are
// padded with zeros to a whole number of the widest registers.
constexpr int kTapStep = 8;

// Each kernel filters several streams (channels, or outputs a row serves)
// against one row, so that a coefficient loaded once serves them all; each
// stream's sum runs in the same order whatever the count, so that an
// output is the same bit for bit however it was grouped.
using TLanes4 = float __attribute__((vector_size(16)));

template <int M> void Streams4(float const* const* x, float const* k, int n, float* out) {
  TLanes4 a0[M];
  TLanes4 a1[M];
  for (int m = 0; m < M; ++m)
    a0[m] = a1[m] = TLanes4{0, 0, 0, 0};
  for (int j = 0; j < n; j += 8) {
    TLanes4 k0, k1;
    std::memcpy(&k0, k + j, sizeof k0);
    std::memcpy(&k1, k + j + 4, sizeof k1);
    for (int m = 0; m < M; ++m) {
      TLanes4 x0, x1;
      std::memcpy(&x0, x[m] + j, sizeof x0);
      std::memcpy(&x1, x[m] + j + 4, sizeof x1);
      a0[m] += x0 * k0;
      a1[m] += x1 * k1;
    }
  }
  for (int m = 0; m < M; ++m) {
    TLanes4 const v = a0[m] + a1[m];
    out[m] = (v[0] + v[2]) + (v[1] + v[3]);
  }
}

// Eight lanes, summed in the same order as the four-lane loops.
__attribute__((target("avx2,fma"))) inline float Total8(__m256 v) {
  alignas(32) float f[8];
  _mm256_store_ps(f, v);
  return ((f[0] + f[4]) + (f[2] + f[6])) + ((f[1] + f[5]) + (f[3] + f[7]));
}

template <int M>
__attribute__((target("avx2,fma"))) void Streams8(float const* const* x, float const* k, int n,
                                                  float* out) {
  __m256 a0[M];
  __m256 a1[M];
  for (int m = 0; m < M; ++m)
    a0[m] = a1[m] = _mm256_setzero_ps();
  int j = 0;
  for (; j + 16 <= n; j += 16) {
    __m256 const k0 = _mm256_loadu_ps(k + j);
    __m256 const k1 = _mm256_loadu_ps(k + j + 8);
#pragma GCC unroll 4
    for (int m = 0; m < M; ++m) {
      a0[m] = _mm256_fmadd_ps(_mm256_loadu_ps(x[m] + j), k0, a0[m]);
      a1[m] = _mm256_fmadd_ps(_mm256_loadu_ps(x[m] + j + 8), k1, a1[m]);
    }
  }
  if (j < n) {
    __m256 const k0 = _mm256_loadu_ps(k + j);
#pragma GCC unroll 4
    for (int m = 0; m < M; ++m)
      a0[m] = _mm256_fmadd_ps(_mm256_loadu_ps(x[m] + j), k0, a0[m]);
  }
  for (int m = 0; m < M; ++m)
    out[m] = Total8(_mm256_add_ps(a0[m], a1[m]));
}

using TStreamKernel = void (*)(float const* const* x, float const* k, int n, float* out);

struct TFilterKernels {
  TStreamKernel One;
  TStreamKernel Two;
  TStreamKernel Four;
};

TFilterKernels const& FilterKernels() {
  static TFilterKernels const kernels =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
          ? TFilterKernels{&Streams8<1>, &Streams8<2>, &Streams8<4>}
          : TFilterKernels{&Streams4<1>, &Streams4<2>, &Streams4<4>};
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
// With helper threads, a batch spans up to this many input frames (its
// input then stays in the second-level cache), so that the threads meet
// once every few milliseconds rather than every few hundred microseconds:
// each meeting may wake a sleeping helper, a round trip to the Wine server.
constexpr long kSharedBatchFrames = 16384;

int DefaultHelpers() {
  return std::min(5, std::max(0, static_cast<int>(std::thread::hardware_concurrency()) - 1));
}

// A batch is shared with the helpers from this many multiply-adds on: below
// it, waking them costs more than they save.
constexpr long kSharedBatchWork = 1L << 16;
// The parts of a shared batch: enough that the threads finish together.
constexpr int kBatchParts = 16;

// Rounds of a processor pause, then of giving up the time slice, that a
// thread waits for the other threads of a batch before it sleeps on an
// event: while a file converts, the next batch follows within microseconds,
// and the system's events cost a round trip to the Wine server each.
constexpr long kSpinRounds = 4000;
constexpr long kYieldRounds = 400;

} // namespace

// Threads that make parts of each batch beside the caller's thread. The
// parts are claimed one at a time, by whichever thread comes first, so that
// a thread the system has put aside (a busy machine) holds up at most the
// part it has claimed: the others make the rest.
class TResamplerHelpers {
public:
  using TJob = void (*)(void* owner, int part, int parts);

  TResamplerHelpers(int count, TJob job, void* owner) : Job(job), Owner(owner) {
    for (int k = 0; k < count; ++k) {
      auto helper = std::make_unique<THelper>();
      helper->Thread = std::make_unique<TWorkThread>(&Loop, this, helper.get());
      if (!helper->Thread->SetupAndRun(helper->Thread.get(), 0, false, 0))
        break;
      Helpers.push_back(std::move(helper));
    }
  }

  ~TResamplerHelpers() {
    Stop.store(true);
    Claim.fetch_add(kGenerationUnit);
    for (auto& helper : Helpers)
      helper->Wake.SetTrue();
    for (auto& helper : Helpers)
      helper->Thread.reset(); // waits for its end
  }

  TResamplerHelpers(TResamplerHelpers const&) = delete;
  TResamplerHelpers& operator=(TResamplerHelpers const&) = delete;

  int GetCount() const { return static_cast<int>(Helpers.size()); }

  // Makes every part of parts, the caller's thread among the others;
  // returns when all are made.
  void Run(int parts) {
    Parts.store(parts, std::memory_order_relaxed);
    Made.store(0, std::memory_order_relaxed);
    // A new generation with no part claimed, published with the batch.
    // Both sides of a helper's sleep use sequential consistency: either it
    // sees the new generation before it sleeps, or this thread sees it
    // asleep and wakes it.
    std::uint64_t const generation = (Claim.load() >> 32) + 1;
    Claim.store(generation << 32);
    for (auto& helper : Helpers)
      if (helper->Sleeping.load())
        helper->Wake.SetTrue();
    MakeParts(generation);
    for (long round = 0; Made.load(std::memory_order_acquire) < parts; ++round)
      if (round < kSpinRounds)
        _mm_pause();
      else
        TThread::GiveUpTimeSlice();
  }

private:
  // The claim word: the generation in the high half, the next part to
  // claim in the low.
  static constexpr std::uint64_t kGenerationUnit = std::uint64_t(1) << 32;

  struct THelper {
    TThreadEvent Wake{false, true};
    std::atomic<bool> Sleeping{false};
    std::unique_ptr<TWorkThread> Thread;
  };

  // Claims and makes parts while the generation lasts and parts remain.
  void MakeParts(std::uint64_t generation) {
    std::uint64_t claim = Claim.load(std::memory_order_acquire);
    for (;;) {
      if (claim >> 32 != generation)
        return;
      int const parts = Parts.load(std::memory_order_relaxed);
      int const part = static_cast<int>(claim & 0xFFFFFFFFu);
      if (part >= parts)
        return;
      // A failed exchange reloads the word: another thread took the part.
      if (!Claim.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel,
                                       std::memory_order_acquire))
        continue;
      Job(Owner, part, parts);
      Made.fetch_add(1, std::memory_order_release);
      claim = Claim.load(std::memory_order_acquire);
    }
  }

  static void Loop(void* group, void* helper) {
    TResamplerHelpers& self = *static_cast<TResamplerHelpers*>(group);
    THelper& me = *static_cast<THelper*>(helper);
    std::uint64_t seen = 0;
    for (;;) {
      std::uint64_t now = self.Claim.load(std::memory_order_acquire) >> 32;
      for (long round = 0; now == seen; now = self.Claim.load(std::memory_order_acquire) >> 32) {
        if (round < kSpinRounds) {
          _mm_pause();
          ++round;
        } else if (round < kSpinRounds + kYieldRounds) {
          TThread::GiveUpTimeSlice();
          ++round;
        } else {
          me.Sleeping.store(true);
          if (self.Claim.load() >> 32 == seen)
            me.Wake.WaitForIt(0xFFFFFFFF);
          me.Sleeping.store(false);
          round = 0;
        }
      }
      seen = now;
      if (self.Stop.load())
        return;
      self.MakeParts(now);
    }
  }

  TJob Job;
  void* Owner;
  std::vector<std::unique_ptr<THelper>> Helpers;
  std::atomic<std::uint64_t> Claim{0};
  std::atomic<int> Parts{0};
  std::atomic<int> Made{0};
  std::atomic<bool> Stop{false};
};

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
  if (2 * h + 1 >= kBatchTaps) {
    bool const shared = (HelperLimit < 0 ? DefaultHelpers() : HelperLimit) > 0;
    long const batch = shared ? kSharedBatchFrames : kBatchFrames;
    capacity = std::max<long>(capacity, (2 * (2 * h + 2) + batch + 127) / 128 * 128);
  }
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

void TResampler::SetHelperThreads(int count) {
  if (count != HelperLimit) {
    Helpers.reset();
    HelpersTried = false;
  }
  HelperLimit = std::max(count, 0);
}

void TResampler::ComputePartOf(void* resampler, int part, int parts) {
  static_cast<TResampler*>(resampler)->ComputePart(part, parts);
}

void TResampler::ComputePart(int part, int parts) {
  TFilterKernels const& kernels = FilterKernels();
  TBlockSet& out = *BatchOut;
  int const channels = BatchChannels;
  // Many rows: each part takes whole rows. Few (a whole-number ratio):
  // each part takes its share of every row's outputs.
  bool const byRows = BatchRows >= 4 * parts;
  long const from = byRows ? BatchRows * part / parts : 0;
  long const to = byRows ? BatchRows * (part + 1) / parts : BatchRows;
  for (long first = from; first < to; ++first) {
    std::size_t const r = std::size_t(first);
    float const* const row = BatchRowStart[r];
    int const length = BatchLength[r];
    int const shift = BatchShift[r];
    long const count = (BatchCount - first + BatchPeriod - 1) / BatchPeriod;
    long const begin = byRows ? 0 : count * part / parts;
    long const end = byRows ? count : count * (part + 1) / parts;
    // Two outputs of the row at a time: their four streams share each
    // coefficient.
    for (long j = first + begin * BatchPeriod; j < first + end * BatchPeriod;) {
      bool const pair = j + BatchPeriod < first + end * BatchPeriod;
      long read[2] = {0, 0};
      for (int m = 0; m < (pair ? 2 : 1); ++m) {
        read[m] = BatchBase + BatchOffset[std::size_t(j + m * BatchPeriod)];
        if (read[m] >= Capacity)
          read[m] -= Capacity;
        read[m] -= shift;
      }
      long const at[2] = {BatchAt + j, BatchAt + j + BatchPeriod};
      int c = 0;
      for (; c + 1 < channels; c += 2) {
        float const* const x = RingStart[std::size_t(c)];
        float const* const y = RingStart[std::size_t(c + 1)];
        float sums[4];
        if (pair) {
          float const* const streams[4] = {x + read[0], y + read[0], x + read[1], y + read[1]};
          kernels.Four(streams, row, length, sums);
          out.Channels[c][at[1]] = sums[2];
          out.Channels[c + 1][at[1]] = sums[3];
        } else {
          float const* const streams[2] = {x + read[0], y + read[0]};
          kernels.Two(streams, row, length, sums);
        }
        out.Channels[c][at[0]] = sums[0];
        out.Channels[c + 1][at[0]] = sums[1];
      }
      if (c < channels) {
        float const* const x = RingStart[std::size_t(c)];
        float const* const streams[2] = {x + read[0], x + read[1]};
        float sums[2];
        (pair ? kernels.Two : kernels.One)(streams, row, length, sums);
        out.Channels[c][at[0]] = sums[0];
        if (pair)
          out.Channels[c][at[1]] = sums[1];
      }
      j += pair ? 2 * BatchPeriod : BatchPeriod;
    }
  }
}

long TResampler::ComputeBatch(TBlockSet& out, long i, int channels) {
  long base = WriteIndex - Fill;
  if (base < 0)
    base += Capacity;
  if (BatchPeriod == 0) {
    TFilterKernels const& kernels = FilterKernels();
    float const* const row = CurrentRow();
    int c = 0;
    for (; c + 1 < channels; c += 2) {
      float const* const streams[2] = {RingStart[std::size_t(c)] + base,
                                       RingStart[std::size_t(c + 1)] + base};
      float sums[2];
      kernels.Two(streams, row, Stride, sums);
      out.Channels[c][i] = sums[0];
      out.Channels[c + 1][i] = sums[1];
    }
    if (c < channels) {
      float const* const stream = RingStart[std::size_t(c)] + base;
      kernels.One(&stream, row, Stride, &out.Channels[c][i]);
    }
    return 1;
  }
  BatchOut = &out;
  BatchAt = i;
  BatchBase = base;
  BatchChannels = channels;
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
  FilterKernels(); // chosen before the helpers ask
  if (!HelpersTried) {
    HelpersTried = true;
    int const count = HelperLimit < 0 ? DefaultHelpers() : HelperLimit;
    if (count > 0)
      Helpers = std::make_unique<TResamplerHelpers>(count, &ComputePartOf, this);
  }
  bool const shared = Helpers != nullptr && Helpers->GetCount() > 0;
  long const span =
      std::max<long>(Taps, shared ? kSharedBatchFrames : kBatchBytes / (4 * std::max(channels, 1)));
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
  // Each row's coefficients found (and shifted rows made) here, so that the
  // parts only read.
  long const rows = std::min(n, BatchPeriod);
  BatchCount = n;
  BatchRows = rows;
  BatchRowStart.resize(std::size_t(rows));
  BatchLength.resize(std::size_t(rows));
  BatchShift.resize(std::size_t(rows));
  for (long first = 0; first < rows; ++first) {
    int const r = BatchRow[std::size_t(first)];
    int length = Stride;
    int shift = 0;
    float const* row =
        (integer ? Rows.data() : Fixed.data()) + std::size_t(r) * std::size_t(Stride);
    if (AlignedLoads) {
      // The row shifted by the read position's place within a register, so
      // that the samples load from whole registers; a period moves the
      // position by whole registers, so the row's other outputs share it.
      long read = base + BatchOffset[std::size_t(first)];
      if (read >= Capacity)
        read -= Capacity;
      shift = static_cast<int>(read % kTapStep);
      row = ShiftedRow(r, shift, length);
    }
    BatchRowStart[std::size_t(first)] = row;
    BatchLength[std::size_t(first)] = length;
    BatchShift[std::size_t(first)] = shift;
  }
  if (shared && n >= 4 * kBatchParts && n * Taps * std::max(channels, 1) >= kSharedBatchWork)
    Helpers->Run(kBatchParts);
  else
    ComputePart(0, 1);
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
