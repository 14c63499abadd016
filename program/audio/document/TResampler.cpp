/*
 * Converts the sample rate of float blocks with a windowed-sinc filter, at a fixed ratio or at one
 * a function supplies as it goes. Init builds the coefficient table and empties the ring; Process
 * copies input into the per-channel ring and, for an output frame, sums Taps ring frames weighted
 * by the table entries of the current phase. The position is a whole input frame, tracked by
 * Consumed and Fill, plus a phase within it. Ring, position and pending input survive between
 * calls, so one stream has to go through one object in order.
 */
#include "program/audio/document/TResampler.h"

#include <algorithm>
#include <cmath>

double BesselI0(double x) {
  double term = 1.0;
  double sum = 1.0;
  for (int i = 1; i <= 25; ++i) {
    // term is (x/2)^i / i!, and the series adds its square. For x = 2 the sum runs 1, 2, 2.25,
    // 2.2778 and stops once a square is about 1e-8 of it, or after 25 terms.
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
  for (int i = 0; i < count; ++i) {
    double const at = noHalfOffset ? double(i) : double(i) + 0.5;
    // Rounding, or an index past the half span, could make r negative; the max keeps the square
    // root defined.
    double const r = 1.0 - 4.0 * at * at / (span * span);
    out[i] = static_cast<float>(BesselI0(beta * std::sqrt(std::max(r, 0.0))) * norm);
  }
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
  if (Ring.empty() || channels != Channels || capacity > Capacity) {
    Ring.assign(std::size_t(std::max(channels, 0)), std::vector<float>(std::size_t(capacity)));
    Capacity = capacity;
  }
  for (auto& channel : Ring)
    std::fill(channel.begin(), channel.end(), 0.0f);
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
  // Table steps per output frame. With 32 phases, 44100 to 22050 gives 64, two input frames; with
  // a rate function it starts at p, one input frame.
  Step = DestinationRate > 0 ? double(p) * sourceRate / DestinationRate : double(p);
  StepTruncated = std::trunc(Step);
  // Going down in rate widens the sinc with the step, which lowers its cutoff along with the
  // output rate; going up, the width stays at p divided by Cutoff.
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
  // Starts at 1 because the formula would divide zero by zero at the centre; Centre[0] keeps its
  // window value.
  for (int i = 1; i <= half; ++i) {
    double const x = pi * i;
    float const value = static_cast<float>(Centre[i] * stretch * std::sin(x / stretch) / x);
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
  Taps = 2 * h + 1;
}

void TResampler::CopyInput() {
  if (Input == nullptr)
    return;
  while (Remaining > 0 && Fill < Capacity) {
    // A run ends at the last pending frame, at a full ring or at the ring's physical end, where
    // WriteIndex wraps.
    long const run = std::min({Remaining, Capacity - Fill, Capacity - WriteIndex});
    for (int c = 0; c < Channels; ++c) {
      float const* from = c < Input->Count ? Input->Channels[c] + Copied : nullptr;
      float* to = Ring[std::size_t(c)].data() + WriteIndex;
      if (from != nullptr)
        std::copy(from, from + run, to);
      else
        std::fill(to, to + run, 0.0f);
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
    // Only the address is kept: the block set must stay alive and unchanged while later calls go
    // on reading it.
    Input = &in;
    Copied = 0;
    Remaining = in.Used;
  } else if (mode == 2) {
    // Worked out before the zeros below raise Fill, so that the padding does not count as input.
    if (Limit < 0)
      Limit = Filter.HalfWidth + Consumed + Fill - Margin;
    Flushing = true;
    Remaining = 0;
    while (Fill < Capacity) {
      long const run = std::min(Capacity - Fill, Capacity - WriteIndex);
      for (auto& channel : Ring)
        std::fill(channel.begin() + WriteIndex, channel.begin() + WriteIndex + run, 0.0f);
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
  int const h = Filter.HalfWidth;
  int const p = Filter.Phases;
  bool const integer = IsIntegerPath();
  int const stepInt = static_cast<int>(StepTruncated);
  long i = 0;
  bool stop = false;
  while (!stop && (Limit < 0 || Consumed < Limit)) {
    if (i >= out.Capacity) {
      out.Used = i;
      return kBlockWriteAgain;
    }
    long const read = ((WriteIndex - Fill) % Capacity + Capacity) % Capacity;
    int phase = Phase;
    double f = 0.0;
    if (!integer) {
      phase = static_cast<int>(Accumulator);
      f = Accumulator - phase;
    }
    for (int c = 0; c < Channels && c < out.Count; ++c) {
      float const* ring = Ring[std::size_t(c)].data();
      double y = 0.0;
      long at = read;
      for (int j = 0; j < Taps; ++j) {
        // With p = 4, h = 1 and phase 1 the taps read entries -5, -1 and 3. The lowest index, x -
        // 1 at the last phase, is -half, which is why the table reaches one input frame beyond
        // HalfWidth.
        int const x = p * (j - h) - phase;
        double coefficient = Centre[x];
        // Between phases: the true position lies f further from the
        // phase, towards the next lower table index.
        if (!integer)
          coefficient += (double(Centre[x - 1]) - Centre[x]) * f;
        y += double(ring[at]) * coefficient;
        if (++at == Capacity)
          at = 0;
      }
      out.Channels[c][i] = static_cast<float>(y);
    }
    ++i;
    if (integer) {
      Phase += stepInt;
      while (Phase >= p) {
        Phase -= p;
        ++Consumed;
        --Fill;
        if (Fill < Taps) {
          CopyInput();
          if (!RingFull())
            stop = true;
        }
      }
    } else if (Function == nullptr) {
      // A fixed ratio counts in exact fractions of a phase (1 / destination
      // rate), so that no rounding builds up over a long file.
      Exact += std::int64_t(p) * SourceRate;
      std::int64_t const whole = std::int64_t(p) * DestinationRate;
      // 48000 to 32000 with p = 4 adds 192000 against a whole of 128000: one frame is consumed and
      // 64000 stays, phase 2 of 4. A stop raised here ends only the outer loop, so the step is
      // still taken in full.
      while (Exact >= whole) {
        Exact -= whole;
        ++Consumed;
        --Fill;
        if (Fill < Taps) {
          CopyInput();
          if (!RingFull())
            stop = true;
        }
      }
      Accumulator = double(Exact) / DestinationRate;
    } else {
      Accumulator += Step;
      while (Accumulator >= p) {
        Accumulator -= p;
        ++Consumed;
        --Fill;
        if (Fill < Taps) {
          CopyInput();
          if (!RingFull())
            stop = true;
        }
      }
    }
    // The function returns input frames per output frame for the input position reached. The table
    // is not rebuilt, so the filter's cutoff stays that of Init.
    if (Function != nullptr)
      Step = Function(Consumed, FunctionUser) * p;
  }
  out.Used = i;
  return done;
}

int ResamplerBlockCallback(void* resampler, TBlockSet& in, TBlockSet& out, int mode) {
  return static_cast<TResampler*>(resampler)->Process(in, out, mode);
}
