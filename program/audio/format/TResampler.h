// A sample-rate converter over per-channel float blocks: a windowed-sinc
// polyphase filter (Kaiser window) read from a table of phases, with linear
// interpolation between phases when the ratio is not a whole number of
// phase steps. It speaks the block protocol of the offline rendering (modes
// 0 new input, 1 more output, 2 flush; answers 1, 2 after a full output
// block, 3 after the flush), so it can be a render's block callback. The
// caller puts a margin of silence before (and after) the data; the filter's
// centre starts on the first frame after the leading margin.
#ifndef PROGRAM_AUDIO_FORMAT_TRESAMPLER_H
#define PROGRAM_AUDIO_FORMAT_TRESAMPLER_H

#include "program/audio/format/BlockSet.h"

#include <cstdint>
#include <memory>
#include <vector>

class TResamplerHelpers;

// The filter's shape: half width in input frames (taps 2 x half width + 1),
// phases per input frame, the window's beta, and where the cut-off lies as
// a part of the lower Nyquist frequency.
struct TResamplerFilter {
  int HalfWidth;
  int Phases;
  double Beta;
  double Cutoff;
};
// The document's own filter: 19 taps, 120 phases, beta 6.8, cut at Nyquist.
constexpr TResamplerFilter kResamplerBasic = {9, 120, 6.8, 1.0};
// The audio file layer's: at least 125 dB of rejection from the lower
// Nyquist frequency on, flat to 95 % of it.
constexpr TResamplerFilter kResamplerHighQuality = {151, 2048, 12.8, 0.973};

class TResampler {
public:
  using TRateFunction = double (*)(std::int64_t consumed, void* user);

  TResampler(int channels, std::int64_t limit, int sourceRate, int margin, int destinationRate,
             TResamplerFilter const& filter = kResamplerBasic);
  // Variable ratio (destination rate 0): the function gives the ratio
  // after each output frame.
  TResampler(int channels, std::int64_t limit, int sourceRate, int margin, TRateFunction function,
             void* user, TResamplerFilter const& filter = kResamplerBasic);
  ~TResampler();
  TResampler(TResampler const&) = delete;
  TResampler& operator=(TResampler const&) = delete;

  void Init(int channels, std::int64_t limit, int sourceRate,
            TResamplerFilter const& filter = kResamplerBasic);
  // Input frames (after the leading margin) to consume before output
  // stops; negative: until the flush.
  void SetOutputLimit(std::int64_t limit) { Limit = limit; }
  int Process(TBlockSet& in, TBlockSet& out, int mode);
  // Threads beside the caller's that share the outputs of a long filter
  // (by default one less than the processors, at most five; none for a
  // short filter). The outputs are the same, bit for bit, whatever the
  // count.
  void SetHelperThreads(int count);

  double GetStep() const { return Step; }
  int GetStretch() const { return Stretch; }
  bool IsIntegerPath() const { return Function == nullptr && StepTruncated == Step; }
  std::int64_t GetLimit() const { return Limit; }
  std::int64_t GetConsumed() const { return Consumed; }
  long GetFill() const { return Fill; }
  long GetCapacity() const { return Capacity; }
  int GetMargin() const { return Margin; }
  // Coefficient at a table index (-(half width + 1) x phases .. + that).
  float Coefficient(int index) const { return Centre[index]; }

private:
  void CopyInput();
  bool RingFull() const { return Fill >= Capacity; }
  void BuildRows();
  // The coefficients of the current output frame, one per tap (padded).
  float const* CurrentRow();
  // Moves the read position on by frames input frames, refilling the ring;
  // false when the input ran short (stop after this output frame).
  bool Consume(long frames);
  // Computes the outputs from out's frame i on whose taps the ring already
  // holds (at least one), row by row; the count.
  long ComputeBatch(TBlockSet& out, long i, int channels);
  // Makes the outputs of the batch's rows from part x count / parts up to
  // the next part's; any thread, while the batch lasts.
  void ComputePart(int part, int parts);
  static void ComputePartOf(void* resampler, int part, int parts);

  // The history ring; each channel holds it twice over, so that the taps of
  // any read position lie in one run.
  std::vector<std::vector<float>> Ring;
  long Capacity = 0;
  long Fill = 0;
  long WriteIndex = 0;
  // The coefficient table, Centre at its middle.
  std::vector<float> Table;
  float* Centre = nullptr;
  double Step = 0;
  double StepTruncated = 0;
  double Accumulator = 0;
  std::int64_t Exact = 0;
  int SourceRate = 0;
  int DestinationRate = 0;
  int Channels = 0;
  std::int64_t Limit = -1;
  std::int64_t Consumed = 0;
  int Stretch = 0;
  int Phase = 0;
  int Margin = 0;
  TResamplerFilter Filter = kResamplerBasic;
  int Taps = 0;
  // The current input block.
  TBlockSet* Input = nullptr;
  long Copied = 0;
  long Remaining = 0;
  bool Primed = false;
  bool Flushing = false;
  TRateFunction Function = nullptr;
  void* FunctionUser = nullptr;
  // The table by phase: row k holds, tap by tap, the coefficients of phase
  // k (k = 0 .. phases; the last serves the interpolation of the one
  // before), each row Stride floats, zero past the taps.
  std::vector<float> Rows;
  int Stride = 0;
  // A fixed fractional ratio comes back to the same few positions between
  // phases: their interpolated rows, indexed by Exact / FixedUnit.
  std::vector<float> Fixed;
  std::int64_t FixedUnit = 0;
  long FixedIndex = 0; // Exact / FixedUnit, kept alongside
  // The interpolated row of a position that has none prepared.
  std::vector<float> Scratch;
  // Long filters compute outputs in batches grouped by row, so that a row
  // stays in the cache while it serves every output of the batch that uses
  // it. Rows come back every BatchPeriod outputs (0: no batches); the plan
  // holds each output's read offset and row.
  long BatchPeriod = 0;
  std::vector<long> BatchOffset;
  std::vector<int> BatchRow;
  // Whether batches read the ring from whole registers, each row shifted
  // by its read position's place in one (rows made when first met, by row
  // and shift).
  bool AlignedLoads = false;
  std::vector<float> Shifted;
  std::vector<long> ShiftedAt; // by row and shift: the place in Shifted, -1 none yet
  float const* ShiftedRow(int row, int shift, int& length);
  // Each channel's ring, from a register boundary within Ring.
  std::vector<float*> RingStart;
  // The batch being made: its first output's place in Out, its count, the
  // ring's read base, and by row (the first BatchRows outputs each begin
  // one) the row's coefficients, their count and their shift.
  TBlockSet* BatchOut = nullptr;
  long BatchAt = 0;
  long BatchCount = 0;
  long BatchBase = 0;
  long BatchRows = 0;
  int BatchChannels = 0;
  std::vector<float const*> BatchRowStart;
  std::vector<int> BatchLength;
  std::vector<int> BatchShift;
  std::unique_ptr<TResamplerHelpers> Helpers;
  int HelperLimit = -1; // -1: by the processors
  bool HelpersTried = false;
};

// The block callback of a render through the converter.
int ResamplerBlockCallback(void* resampler, TBlockSet& in, TBlockSet& out, int mode);

double BesselI0(double x);
// Fills out[0..count-1] with the window's right half for a length of n:
// I0(beta x sqrt(1 - 4 i^2 / (n-1)^2)) / I0(beta) (without the half offset).
void KaiserWindow(int n, float* out, int count, bool noHalfOffset, double beta);

#endif
