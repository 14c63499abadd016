// The lossless format's plug-in: the encoder picks for every block and coded
// channel the predictor with the smallest residuals and the cheapest of three
// codes; the decoder trusts nothing of the file it has not checked against
// the file's size and the bits it holds.
#include "program/audio/format/LosslessFile.h"

#include "program/audio/format/ByteOrder.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/ZqxBitStreams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Length of the fixed header; the stored WAV header follows directly behind it. Its own length
// field holds 48, the bytes after the first eight.
constexpr std::int32_t kHeaderBytes = 56;
// Upper limit of a block in frames. The writer's arrays have this size, and the reader refuses a
// file that states more.
constexpr std::int32_t kMaxBlock = 1024;
constexpr int kPredictors = 15;
// The buffer size handed to the output bit stream.
constexpr long kOutputBytes = 16000;
// The stored header's chunks start after "RIFF", its size and "WAVE".
constexpr std::int64_t kFirstChunk = kHeaderBytes + 12;

// A copy of the record passed to the entry. The functions below reach the host through it, so
// LosslessPluginEntry must run before them.
TPluginHostRecord g_host;

// 20-bit samples take three bytes, as 24-bit ones do.
int BytesPerSample(int bits) {
  return bits == 8 ? 1 : bits == 16 ? 2 : 3;
}

bool ValidBits(int bits) {
  return bits == 8 || bits == 16 || bits == 20 || bits == 24;
}

// Splits the position into the two words of the callback, so 0x100000010 goes out as low 0x10 and
// high 1. The cast to unsigned comes before the shift. Zero means success.
int Read(void* file, std::int64_t at, void* buffer, std::int32_t size) {
  return g_host.Read(file, static_cast<std::uint32_t>(at),
                     static_cast<std::uint32_t>(static_cast<std::uint64_t>(at) >> 32), buffer,
                     size);
}

int Write(void* writer, std::int64_t at, void const* buffer, std::int32_t size) {
  return g_host.Write(writer, static_cast<std::uint32_t>(at),
                      static_cast<std::uint32_t>(static_cast<std::uint64_t>(at) >> 32), buffer,
                      size);
}

// The history of one channel slot, newest first.
struct THistory {
  // Starts at zero in both directions: the first samples of a file are predicted from silence.
  // Values are kept at coded scale, after a block's shift.
  std::int32_t X1 = 0, X2 = 0, X3 = 0, X4 = 0;
  void Push(std::int32_t x) {
    X4 = X3;
    X3 = X2;
    X2 = X1;
    X1 = x;
  }
};

// These are the predictors whose formula in Predict adds s. The list must match that switch, as it
// decides where encoder and decoder update the state.
bool HasState(int predictor) {
  return predictor == 2 || predictor == 4 || predictor == 6 || predictor == 7 || predictor == 9 ||
         predictor == 10 || predictor == 14;
}

// The prediction of one predictor; s is its error state.
std::int32_t Predict(int predictor, THistory const& h, std::int32_t s) {
  // l continues a straight line and q a parabola. With 5, 8, 10 as the last samples, oldest first,
  // l is 20 - 8 = 12 and q is 30 - 24 + 5 = 11.
  std::int32_t const l = 2 * h.X1 - h.X2;
  std::int32_t const q = 3 * h.X1 - 3 * h.X2 + h.X3;
  // Encoder and decoder share these formulas, and the divisions truncate toward zero. A change of
  // rounding or numbering alters the decoded samples of existing files.
  switch (predictor) {
  case 1:
    return h.X1;
  case 2:
    return h.X1 + s;
  case 3:
    return l;
  case 4:
    return l + s;
  case 5:
    return q;
  case 6:
    return q + s;
  case 7:
    // With l = 12 and q = 11 this gives 23 / 2 = 11, plus the state.
    return (l + q) / 2 + s;
  case 8:
    return (l + q) / 2;
  case 9:
    return (q + 2 * l) / 3 + s;
  case 10:
    return (l + 2 * q) / 3 + s;
  case 11:
    return (h.X1 + h.X2) / 2;
  case 12:
    return h.X2;
  case 13:
    return (h.X2 + h.X4) / 2;
  case 14:
    return (l + h.X1) / 2 + s;
  default:
    return 0;
  }
}

// Negates in unsigned arithmetic, because the lowest 32-bit value has no positive counterpart: it
// yields 0x80000000 without signed overflow.
std::uint32_t Magnitude(std::int32_t e) {
  return e < 0 ? 0u - static_cast<std::uint32_t>(e) : static_cast<std::uint32_t>(e);
}

// The adaptive parameter: the mean of the last three magnitudes.
// The sum is kept as an integer: a double holds these sums exactly, and
// the integer division truncates as the double's would.
struct TAdaptive {
  std::uint32_t Ring[3] = {0, 0, 0};
  std::int64_t Sum = 0;
  int Count = 0;
  int Next = 0;
  // The parameter for the next value. It depends on earlier values alone, so the decoder can
  // follow it without any stored bits.
  int K = 1;
  void Start(int k) {
    *this = TAdaptive();
    K = k;
  }
  // Call it after the value has been coded or decoded with K, in the same order on both sides.
  // After a start, magnitudes 10, 20, 30 and 40 give means of 10, 15, 20 and 30; the fourth
  // replaces the 10.
  void Update(std::uint32_t magnitude) {
    Sum += std::int64_t(magnitude) - std::int64_t(Ring[Next]);
    Ring[Next] = magnitude;
    Next = Next == 2 ? 0 : Next + 1;
    if (Count < 3)
      ++Count;
    // Count is at least 1 here, so the division is defined even for the first value.
    K = LosslessRiceParameter(Count == 3 ? Sum / 3 : Sum / Count);
  }
};

// ---------------------------------------------------------------- writing

struct TLosslessWriter {
  // Shared with the bit stream, which is built on it; closing takes the write position and the
  // compressed byte count from here.
  TZqxWriterContext Context;
  // Room for the stream inside the host's allocation. It is built by placement new, so its
  // destructor has to be called by hand.
  alignas(TZqxOutputMemoryBitStream) unsigned char StreamSpace[sizeof(TZqxOutputMemoryBitStream)];
  TZqxOutputMemoryBitStream* Out;
  int Bits;
  int Channels;
  std::int32_t Rate;
  int Coded; // 1 mono; 3 stereo: left, right, side
  std::int32_t BlockLength;
  std::int64_t StreamStart;
  std::int64_t Frames;
  // Frames collected in Input for the current block; EncodeBlock sets it back to zero.
  std::int32_t Fill;
  // True while the low byte of each value in the block is zero, so that the block can be coded
  // eight bits smaller.
  bool Shift;
  // A copy owned by the writer, kept until closing because its size fields are known only then.
  std::uint8_t* StoredHeader;
  std::int32_t StoredHeaderSize;
  std::uint8_t* Trailer;
  std::int32_t TrailerSize;
  // Slot 0 is left or mono, 1 right, 2 right minus left. All three advance with every stereo
  // block, although two are coded, since the next block may choose the other one.
  THistory History[3];
  std::int32_t Input[3][kMaxBlock];
  std::int32_t Values[3][kMaxBlock + 4]; // four of history first
  // Residuals of the one or two channels that are sent, indexed by their order in the stream and
  // not by slot.
  std::int32_t Chosen[2][kMaxBlock];
};

// Releases a writer in any stage of construction. This relies on the zeroed allocation: Out stays
// null until the stream's constructor has finished, and a missing trailer reaches Free as null.
void FreeWriter(TLosslessWriter* w) {
  if (w == nullptr)
    return;
  if (w->Out != nullptr)
    w->Out->~TZqxOutputMemoryBitStream();
  g_host.Free(w->StoredHeader);
  g_host.Free(w->Trailer);
  g_host.Free(w);
}

// Used twice: with zero counts to reserve the place when opening, and with the real counts when
// closing. Unset bytes stay zero. Frames and stream bytes are 64-bit values, each stored low word
// first.
void BuildHeader(std::uint8_t header[kHeaderBytes], TLosslessWriter const& w, std::int32_t rate,
                 std::int64_t frames, std::int64_t streamBytes) {
  std::memset(header, 0, kHeaderBytes);
  std::memcpy(header, "Zqx ", 4);
  WriteLE32(header + 4, 48);
  header[8] = 1;
  header[10] = static_cast<std::uint8_t>(w.Bits);
  header[11] = static_cast<std::uint8_t>(w.Channels);
  WriteLE32(header + 12, static_cast<std::uint32_t>(rate));
  WriteLE32(header + 16, static_cast<std::uint32_t>(w.BlockLength));
  WriteLE32(header + 24, static_cast<std::uint32_t>(frames));
  WriteLE32(header + 28, static_cast<std::uint32_t>(static_cast<std::uint64_t>(frames) >> 32));
  WriteLE32(header + 32, static_cast<std::uint32_t>(streamBytes));
  WriteLE32(header + 36, static_cast<std::uint32_t>(static_cast<std::uint64_t>(streamBytes) >> 32));
}

// Where the "data" chunk's header ends in a stored WAV header of the given
// bytes, -1 without one; the pad byte of an odd-sized chunk is skipped.
std::int64_t StoredDataEnd(std::uint8_t const* bytes, std::int64_t size) {
  // Chunks start after the 12 bytes of "RIFF", size and "WAVE". A 16-byte "fmt " chunk leads from
  // 12 to 36, and "data" found there gives 44.
  std::int64_t at = 12;
  while (at + 8 <= size) {
    std::uint32_t const chunk = ReadLE32(bytes + at + 4);
    if (std::memcmp(bytes + at, "data", 4) == 0)
      return at + 8;
    // The sum is 64 bits wide, so a huge chunk size moves past the end and ends the loop instead
    // of wrapping.
    at += 8 + std::int64_t(chunk) + (chunk & 1);
  }
  return -1;
}

// A stored header for samples that come from no WAV file.
std::int32_t PlainWaveHeader(std::uint8_t header[44], int bits, int channels, std::int32_t rate) {
  // The RIFF and data sizes remain zero here; LosslessCloseWriter fills both in.
  std::memset(header, 0, 44);
  int const bytes = BytesPerSample(bits);
  std::memcpy(header, "RIFF", 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  WriteLE32(header + 16, 16);
  WriteLE16(header + 20, 1);
  WriteLE16(header + 22, static_cast<std::uint16_t>(channels));
  WriteLE32(header + 24, static_cast<std::uint32_t>(rate));
  // Bytes per second: 44100 Hz in 16-bit stereo gives 44100 * 4 = 176400.
  WriteLE32(header + 28, static_cast<std::uint32_t>(rate) * std::uint32_t(bytes * channels));
  WriteLE16(header + 32, static_cast<std::uint16_t>(bytes * channels));
  WriteLE16(header + 34, static_cast<std::uint16_t>(bits));
  std::memcpy(header + 36, "data", 4);
  return 44;
}

std::uint8_t* CopyBlock(void const* source, std::int32_t size) {
  // Asks for at least one byte, so that a null result means a failed allocation even for an empty
  // source.
  auto* copy = static_cast<std::uint8_t*>(g_host.Allocate(std::max(size, 1), 0));
  if (copy != nullptr && size > 0)
    std::memcpy(copy, source, std::size_t(size));
  return copy;
}

extern "C" void* LosslessOpenWrite(void* writer, TFormatParameterBlock* block) {
  // Refuses what the format cannot hold before anything is allocated or written.
  if (block == nullptr || (block->Channels != 1 && block->Channels != 2) ||
      !ValidBits(block->BitDepth) || block->SampleRate <= 0)
    return nullptr;
  // The second argument asks for zeroed memory. Fill, Frames, Out and the trailer fields depend on
  // it, as no constructor runs for the writer.
  auto* w = static_cast<TLosslessWriter*>(g_host.Allocate(sizeof(TLosslessWriter), 1));
  if (w == nullptr)
    return nullptr;
  w->Context.Host = &g_host;
  w->Context.Writer = writer;
  w->Bits = block->BitDepth;
  w->Channels = block->Channels;
  w->Rate = block->SampleRate;
  w->Coded = block->Channels == 2 ? 3 : 1;
  w->BlockLength = LosslessBlockLength(block->SampleRate);
  w->Shift = true;
  for (THistory& h : w->History)
    h = THistory();
  // A stored header must end with its "data" chunk, or the file could not
  // be read again: samples of no WAV file get a plain one.
  auto const* stored = static_cast<std::uint8_t const*>(block->Header);
  std::uint8_t plain[44];
  std::int32_t storedSize = block->HeaderSize;
  // The length test comes first, so the comparison has four bytes to read.
  if (stored == nullptr || storedSize < 20 || std::memcmp(stored, "RIFF", 4) != 0 ||
      StoredDataEnd(stored, storedSize) != storedSize) {
    storedSize = PlainWaveHeader(plain, w->Bits, w->Channels, block->SampleRate);
    stored = plain;
  }
  w->StoredHeader = CopyBlock(stored, storedSize);
  w->StoredHeaderSize = storedSize;
  if (block->Trailer != nullptr && block->TrailerSize > 0) {
    w->Trailer = CopyBlock(block->Trailer, block->TrailerSize);
    w->TrailerSize = block->TrailerSize;
  }
  // A placeholder of the final size, so that closing can write over it without moving the stream.
  std::uint8_t header[kHeaderBytes];
  BuildHeader(header, *w, block->SampleRate, 0, 0);
  if (w->StoredHeader == nullptr || (block->TrailerSize > 0 && w->Trailer == nullptr) ||
      Write(writer, 0, header, kHeaderBytes) != 0 ||
      Write(writer, kHeaderBytes, w->StoredHeader, storedSize) != 0) {
    FreeWriter(w);
    return nullptr;
  }
  // The stream follows the stored header at once: with a plain one at 56 + 44 = 100.
  w->StreamStart = kHeaderBytes + storedSize;
  w->Context.Position = w->StreamStart;
  try {
    // A failure arrives as a thrown int. Out is not yet assigned then, so FreeWriter does not
    // destroy a stream that was never finished.
    w->Out = new (w->StreamSpace) TZqxOutputMemoryBitStream(w->Context, kOutputBytes, true);
  } catch (int) {
    FreeWriter(w);
    return nullptr;
  }
  return w;
}

// The residual of predictor P at x[0], the history at x[-1] to x[-4].
template <int P> inline std::int32_t ResidualAt(std::int32_t const* x, std::int32_t& s) {
  THistory const h{x[-1], x[-2], x[-3], x[-4]};
  // For predictor 2 with previous sample 100 and s = 0, a value of 110 leaves e = 10 and s = 5.
  // The next prediction is 110 + 5 = 115, so 118 leaves 3.
  std::int32_t const e = x[0] - Predict(P, h, s);
  if (HasState(P))
    s = e / 2;
  return e;
}

// The state starts at zero for each block, as the decoder's does, so the sum belongs to exactly
// the residuals that Fill produces.
template <int P> std::int64_t SumOf(std::int32_t const* x, std::int32_t frames) {
  std::int32_t s = 0;
  std::int64_t sum = 0;
  for (std::int32_t i = 0; i < frames; ++i) {
    std::int32_t const e = ResidualAt<P>(x + i, s);
    sum += e < 0 ? -std::int64_t(e) : e;
  }
  return sum;
}

template <int P> void Fill(std::int32_t const* x, std::int32_t frames, std::int32_t* out) {
  std::int32_t s = 0;
  for (std::int32_t i = 0; i < frames; ++i)
    out[i] = ResidualAt<P>(x + i, s);
}

template <int... P> struct TPredictorTable {
  // The fold runs SumOf once per predictor and stores each result under the predictor's number.
  static void Sums(std::int32_t const* x, std::int32_t frames, std::int64_t* sums) {
    ((sums[P] = SumOf<P>(x, frames)), ...);
  }
  // Turns the run-time number into a template argument: the one instance equal to p runs. A p
  // outside the table would leave out unwritten.
  static void Residuals(int p, std::int32_t const* x, std::int32_t frames, std::int32_t* out) {
    ((p == P ? Fill<P>(x, frames, out) : void()), ...);
  }
};
using TPredictors = TPredictorTable<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14>;

// Each predictor over the block in a loop of its own: the compiler folds
// the table into fifteen plain loops.
void SumResiduals(std::int32_t const* x, std::int32_t frames, std::int64_t* sums) {
  TPredictors::Sums(x, frames, sums);
}

void ResidualsOf(int p, std::int32_t const* x, std::int32_t frames, std::int32_t* out) {
  TPredictors::Residuals(p, x, frames, out);
}

// Encodes the block of w->Fill frames.
void EncodeBlock(TLosslessWriter& w) {
  // At least one frame is needed, since the averages below divide by it. The last block may be
  // shorter than BlockLength.
  std::int32_t const frames = w.Fill;
  int const coded = w.Coded;
  bool silent[3] = {true, true, true};
  std::int64_t sums[3][kPredictors] = {};
  for (int c = 0; c < coded; ++c) {
    // The values at coded scale behind the slot's history.
    std::int32_t* const x = w.Values[c] + 4;
    THistory const h = w.History[c];
    // Places the history in front of the block, so that predictors can read x[-1] to x[-4] at the
    // first sample without a special case.
    x[-4] = h.X4;
    x[-3] = h.X3;
    x[-2] = h.X2;
    x[-1] = h.X1;
    std::int32_t any = 0;
    int const shift = w.Shift ? 8 : 0;
    for (std::int32_t i = 0; i < frames; ++i) {
      any |= w.Input[c][i];
      // The shift loses nothing, as it is used only when all low bytes are zero. For the same
      // reason the shifted side still equals shifted right minus shifted left, which the decoder
      // relies on.
      x[i] = w.Input[c][i] >> shift;
    }
    silent[c] = any == 0;
    SumResiduals(x, frames, sums[c]);
    // For a block shorter than four frames these indices reach back into the old history, which is
    // the wanted result.
    w.History[c] = THistory{x[frames - 1], x[frames - 2], x[frames - 3], x[frames - 4]};
  }
  // The smallest sum of magnitudes wins; on a tie the lower predictor number stays.
  int best[3] = {0, 0, 0};
  for (int c = 0; c < coded; ++c)
    if (!silent[c])
      for (int p = 1; p < kPredictors; ++p)
        if (sums[c][p] < sums[c][best[c]])
          best[c] = p;
  bool side = false;
  if (coded == 3) {
    std::int64_t const right = silent[1] ? 0 : sums[1][best[1]];
    std::int64_t const sideSum = sums[2][best[2]];
    // Left is sent in either case, and the second channel is right or side, whichever has the
    // smaller sum. A silent side means equal channels and costs no sample bits.
    side = silent[2] || sideSum < right;
  }
  int const slots[2] = {0, side ? 2 : 1};
  int const count = coded == 3 ? 2 : 1;
  int mode[2] = {0, 0};
  int parameter[2] = {0, 0};
  for (int n = 0; n < count; ++n) {
    int const c = slots[n];
    // Mode 0 stores no samples; the decoder fills in zeros.
    if (silent[c]) {
      best[c] = 0;
      continue;
    }
    std::int32_t* const e = w.Chosen[n];
    ResidualsOf(best[c], w.Values[c] + 4, frames, e);
    // The parameter comes from the mean magnitude: a sum of 25600 over 256 frames is 100, which
    // gives k = 6.
    int const k = LosslessRiceParameter(sums[c][best[c]] / frames);
    std::int64_t cost1 = 0;
    std::int64_t cost2 = 0;
    std::uint32_t largest = 0;
    TAdaptive adaptive;
    adaptive.Start(k);
    for (std::int32_t i = 0; i < frames; ++i) {
      std::uint32_t const m = Magnitude(e[i]);
      // Bits of a signed Rice code: k low bits, the quotient and two more. A magnitude of 100 with
      // k = 6 takes 6 + 1 + 2 = 9.
      cost1 += k + (m >> k) + 2;
      cost2 += adaptive.K + (m >> adaptive.K) + 2;
      // Updated after the cost is counted, just as the real coding below does it; otherwise the
      // estimate would belong to other codes.
      adaptive.Update(m);
      largest = std::max(largest, m);
    }
    // Fixed width with room for the sign: a largest magnitude of 100 needs seven bits and ends at
    // width 8. All-zero residuals still take one bit each.
    int width = 1;
    while (width < 32 && (largest >> (width - 1)) != 0)
      ++width;
    std::int64_t const cost3 = std::int64_t(width) * frames;
    // Adaptive coding must beat both others. If it ties with the fixed width and both beat plain
    // Rice, the fixed width is taken.
    if (cost2 < cost1 && cost2 < cost3) {
      mode[n] = 2;
      parameter[n] = k;
    } else if (cost3 < cost1) {
      mode[n] = 3;
      parameter[n] = width;
    } else {
      mode[n] = 1;
      parameter[n] = k;
    }
  }
  TZqxOutputMemoryBitStream& out = *w.Out;
  // Blocks start on a byte boundary, and ReadBlockHeader aligns in the same way. The order of the
  // fields from here on is the file format.
  out.AlignToByte();
  out.WriteBit(0);
  out.WriteBit(side ? 1 : 0);
  out.WriteBit(w.Shift ? 1 : 0);
  for (int n = 0; n < count; ++n) {
    out.WriteRice(best[slots[n]], 5, false);
    out.WriteRice(mode[n], 3, false);
    if (mode[n] != 0)
      out.WriteRice(parameter[n], 4, false);
  }
  TAdaptive adaptive[2];
  // The first residual uses the stored parameter; later ones use the parameter that Update
  // derives.
  for (int n = 0; n < count; ++n)
    adaptive[n].Start(parameter[n]);
  // Channels are interleaved frame by frame, since the decoder needs left before it can rebuild
  // right from side.
  for (std::int32_t i = 0; i < frames; ++i)
    for (int n = 0; n < count; ++n) {
      std::int32_t const e = w.Chosen[n][i];
      switch (mode[n]) {
      case 1:
        out.WriteRice(e, parameter[n], true);
        break;
      case 2:
        out.WriteRice(e, adaptive[n].K, true);
        adaptive[n].Update(Magnitude(e));
        break;
      case 3:
        out.WriteBits(static_cast<std::uint32_t>(e), parameter[n]);
        break;
      default:
        break;
      }
    }
  w.Frames += frames;
  w.Fill = 0;
  // Starts true again for the next block, and any non-zero low byte clears it.
  w.Shift = true;
}

// Collects frames and encodes each full block. A null consumed marks the last call, which encodes
// the rest and flushes. No samples may follow it: the decoder expects full blocks up to the last,
// so a short one in the middle would put it out of step.
extern "C" int LosslessWrite(void* handle, void const* samples, std::int32_t frames,
                             std::int32_t* consumed, std::int64_t* position) {
  auto* w = static_cast<TLosslessWriter*>(handle);
  if (w == nullptr || frames < 0 || (frames > 0 && samples == nullptr))
    return -1;
  auto const* in = static_cast<std::int32_t const*>(samples);
  // Input is 24 bits in 32-bit containers; this brings it down to the file's depth. 20-bit samples
  // stay at 24-bit scale.
  int const shift = w->Bits == 16 ? 8 : w->Bits == 8 ? 16 : 0;
  // The containers' top byte need not repeat the sign.
  auto sample = [&](std::size_t at) {
    // Moves bit 23 into the sign position, then shifts back with the sign. For 16 bits a container
    // of 0x00FC1800 becomes 0xFC180000 and then -1000.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(in[at]) << 8) >> (8 + shift);
  };
  try {
    for (std::int32_t i = 0; i < frames; ++i) {
      std::int32_t const left = sample(std::size_t(i) * std::size_t(w->Channels));
      w->Input[0][w->Fill] = left;
      std::uint32_t low = static_cast<std::uint32_t>(left);
      if (w->Channels == 2) {
        std::int32_t const right = sample(std::size_t(i) * 2 + 1);
        std::int32_t const side = right - left;
        w->Input[1][w->Fill] = right;
        w->Input[2][w->Fill] = side;
        low |= static_cast<std::uint32_t>(right) | static_cast<std::uint32_t>(side);
      }
      // One value with a non-zero low byte rules out the shift for the whole block, because the
      // header has a single flag for all channels.
      if ((low & 0xFF) != 0)
        w->Shift = false;
      if (++w->Fill == w->BlockLength)
        EncodeBlock(*w);
    }
    if (consumed == nullptr) {
      if (w->Fill > 0)
        EncodeBlock(*w);
      w->Out->AlignToByte();
      w->Out->Flush(false);
    }
  } catch (int) {
    return -1;
  }
  if (consumed != nullptr)
    *consumed = frames;
  if (position != nullptr)
    *position = w->Context.Position;
  return 0;
}

// Finishes the file after the flushing LosslessWrite call and frees the writer in every case where
// there is one. A negative count abandons the file: its placeholder header is not replaced.
// Otherwise the count written to the header is the writer's own, not the argument.
extern "C" int LosslessCloseWriter(void* handle, std::int64_t frames) {
  auto* w = static_cast<TLosslessWriter*>(handle);
  if (w == nullptr)
    return -1;
  if (frames < 0) {
    FreeWriter(w);
    return -1;
  }
  std::int64_t const streamBytes = w->Context.CompressedBytes;
  std::int64_t at = w->Context.Position;
  bool ok = true;
  std::uint8_t const zero = 0;
  // Pads the stream to an even position; the reader leaves out the same byte when it computes the
  // trailer's size.
  if (at % 2 != 0) {
    ok = Write(w->Context.Writer, at, &zero, 1) == 0;
    ++at;
  }
  if (ok && w->TrailerSize > 0)
    ok = Write(w->Context.Writer, at, w->Trailer, w->TrailerSize) == 0;
  std::uint8_t header[kHeaderBytes];
  BuildHeader(header, *w, w->Rate, w->Frames, streamBytes);
  std::int64_t const riff = std::int64_t(w->StoredHeaderSize) +
                            w->Frames * w->Channels * BytesPerSample(w->Bits) + w->TrailerSize;
  WriteLE32(w->StoredHeader + 4, riff > 0x7FFFFFFF ? 0u : static_cast<std::uint32_t>(riff));
  // The stored header ends with its "data" chunk header, so its last four bytes are that chunk's
  // size. The decoder does not use this value; it takes the stream's length from the fixed header.
  WriteLE32(w->StoredHeader + w->StoredHeaderSize - 4, static_cast<std::uint32_t>(streamBytes));
  if (ok)
    ok = Write(w->Context.Writer, 0, header, kHeaderBytes) == 0 &&
         Write(w->Context.Writer, kHeaderBytes, w->StoredHeader, w->StoredHeaderSize) == 0;
  FreeWriter(w);
  return ok ? 0 : -1;
}

// ---------------------------------------------------------------- reading

struct TLosslessInfo {
  int Bits = 0;
  int Channels = 0;
  std::int32_t Rate = 0;
  std::int32_t BlockLength = 0;
  std::int64_t Frames = 0;
  std::int64_t StreamStart = 0;
  std::int64_t StreamBytes = 0;
  // Whatever lies behind the stream and its pad byte.
  std::int64_t TrailerBytes = 0;
};

// Reads and checks the header and finds the stream; false for a file the
// decoder cannot trust.
bool ReadLosslessInfo(void* file, TLosslessInfo& info) {
  std::int64_t const size = g_host.Size(file);
  std::uint8_t h[kHeaderBytes];
  // The smallest file that can hold the fixed header, the 12 RIFF bytes and one chunk header: 76
  // bytes.
  if (size < kFirstChunk + 8 || Read(file, 0, h, kHeaderBytes) != 0)
    return false;
  if (std::memcmp(h, "Zqx ", 4) != 0)
    return false;
  info.Bits = h[10];
  info.Channels = h[11];
  info.Rate = static_cast<std::int32_t>(ReadLE32(h + 12));
  std::uint32_t const block = ReadLE32(h + 16);
  std::uint64_t const frames = ReadLE32(h + 24) | std::uint64_t(ReadLE32(h + 28)) << 32;
  std::uint64_t const stream = ReadLE32(h + 32) | std::uint64_t(ReadLE32(h + 36)) << 32;
  // The block limits match what LosslessBlockLength can return. Comparing the stream with the
  // file's size first also keeps the arithmetic below in range.
  if (!ValidBits(info.Bits) || (info.Channels != 1 && info.Channels != 2) || info.Rate <= 0 ||
      block < 32 || block > std::uint32_t(kMaxBlock) || stream > std::uint64_t(size))
    return false;
  info.BlockLength = static_cast<std::int32_t>(block);
  info.StreamBytes = static_cast<std::int64_t>(stream);
  // Every block takes two bytes at the least; the frames must fit the
  // program's 32-bit counts.
  std::uint64_t const blocks = (stream + 1) / 2;
  if (frames > blocks * block || frames > 0x7FFFFFFF)
    return false;
  info.Frames = static_cast<std::int64_t>(frames);
  std::int64_t at = kFirstChunk;
  for (;;) {
    std::uint8_t chunk[8];
    // Each step moves forward by at least eight bytes, so the search ends at a "data" chunk or at
    // the end of the file.
    if (at + 8 > size || Read(file, at, chunk, 8) != 0)
      return false;
    std::uint32_t const length = ReadLE32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0)
      break;
    at += 8 + std::int64_t(length) + (length & 1);
  }
  info.StreamStart = at + 8;
  // Negative when the header claims more stream than the file has left, which is refused.
  info.TrailerBytes = size - info.StreamStart - info.StreamBytes - (info.StreamBytes & 1);
  return info.TrailerBytes >= 0;
}

// Puts new memory into a block's field. The old memory is freed unless it is shared.
void SetOwned(void*& field, std::int32_t& sizeField, void* bytes, std::int32_t size, bool shared) {
  if (!shared)
    g_host.Free(field);
  field = bytes;
  sizeField = size;
}

extern "C" int LosslessProbe(void*, void const* bytes, std::int32_t count, char const*) {
  return count >= 4 && std::memcmp(bytes, "Zqx ", 4) == 0 ? 1 : 0;
}

// The block from the checked header, with the stored bytes.
int FillBlock(void* file, TLosslessInfo const& info, TFormatParameterBlock* block) {
  // Both buffers are read before the block is touched, so a failure leaves the caller's block as
  // it was. On success the block holds the memory.
  std::int64_t const headerBytes = info.StreamStart - kHeaderBytes;
  if (headerBytes > 0x7FFFFFFF || info.TrailerBytes > 0x7FFFFFFF)
    return -1;
  void* header = g_host.Allocate(static_cast<std::int32_t>(headerBytes), 0);
  if (header == nullptr ||
      Read(file, kHeaderBytes, header, static_cast<std::int32_t>(headerBytes)) != 0) {
    g_host.Free(header);
    return -1;
  }
  void* trailer = nullptr;
  if (info.TrailerBytes > 0) {
    trailer = g_host.Allocate(static_cast<std::int32_t>(info.TrailerBytes), 0);
    if (trailer == nullptr || Read(file, g_host.Size(file) - info.TrailerBytes, trailer,
                                   static_cast<std::int32_t>(info.TrailerBytes)) != 0) {
      g_host.Free(header);
      g_host.Free(trailer);
      return -1;
    }
  }
  // Blocks that other format records share are theirs to free.
  bool const shared = block->UseCount != nullptr;
  SetOwned(block->Header, block->HeaderSize, header, static_cast<std::int32_t>(headerBytes),
           shared);
  SetOwned(block->Trailer, block->TrailerSize, trailer,
           static_cast<std::int32_t>(info.TrailerBytes), shared);
  block->Channels = info.Channels;
  block->SampleRate = info.Rate;
  block->BitDepth = info.Bits;
  block->BlockLength = info.BlockLength;
  block->Frames = block->Frames2 = info.Frames;
  block->DataBytes = info.StreamBytes;
  block->DataOffset = static_cast<std::int32_t>(info.StreamStart);
  block->BigEndian = 0;
  block->Compressed = 1;
  return 0;
}

extern "C" int LosslessReadInfo(void* file, TFormatParameterBlock* block) {
  TLosslessInfo info;
  if (block == nullptr || !ReadLosslessInfo(file, info))
    return -1;
  return FillBlock(file, info, block);
}

struct TLosslessReader {
  TZqxReaderContext Context;
  alignas(TZqxInputMemoryBitStream) unsigned char StreamSpace[sizeof(TZqxInputMemoryBitStream)];
  TZqxInputMemoryBitStream* In;
  TLosslessInfo Info;
  std::int64_t Delivered;
  // Frames still to decode in the current block. It starts at zero, which makes the first read
  // fetch a block header.
  std::int32_t BlockLeft;
  bool Failed;
  bool Side;
  bool Shift;
  int Predictor[2];
  int Mode[2];
  int Parameter[2];
  std::int32_t State[2];
  TAdaptive Adaptive[2];
  THistory History[3];
  std::uint8_t Buffer[TZqxInputMemoryBitStream::kBufferBytes];
};

extern "C" void* LosslessOpenRead(void* file, TFormatParameterBlock* block) {
  TLosslessInfo info;
  if (!ReadLosslessInfo(file, info))
    return nullptr;
  // A block that already has a stored header is left alone, so its memory is not loaded a second
  // time.
  if (block != nullptr && block->Header == nullptr && FillBlock(file, info, block) != 0)
    return nullptr;
  auto* r = static_cast<TLosslessReader*>(g_host.Allocate(sizeof(TLosslessReader), 1));
  if (r == nullptr)
    return nullptr;
  r->Info = info;
  r->Context.Host = &g_host;
  r->Context.File = file;
  r->Context.Position = info.StreamStart;
  // The length of the stream alone, without the pad byte and trailer behind it.
  r->Context.RemainingBytes = info.StreamBytes;
  for (THistory& h : r->History)
    h = THistory();
  r->In = new (r->StreamSpace) TZqxInputMemoryBitStream(r->Context, r->Buffer, 0);
  return r;
}

bool ReadBlockHeader(TLosslessReader& r) {
  TZqxInputMemoryBitStream& in = *r.In;
  bool ok = true;
  // Skips the padding that EncodeBlock put in front of the block; the first bit is read but not
  // used.
  in.AlignToByte();
  in.ReadBit(&ok);
  r.Side = in.ReadBit(&ok) != 0;
  r.Shift = in.ReadBit(&ok) != 0;
  int const count = r.Info.Channels;
  // Side needs a left channel and a second value in each frame, which a mono file does not have.
  if (count == 1 && r.Side)
    return false;
  for (int n = 0; n < count && ok; ++n) {
    r.Predictor[n] = in.ReadRice(5, false, &ok);
    r.Mode[n] = in.ReadRice(3, false, &ok);
    r.Parameter[n] = 0;
    if (r.Mode[n] >= 1 && r.Mode[n] <= 3)
      r.Parameter[n] = in.ReadRice(4, false, &ok);
    if (r.Predictor[n] < 0 || r.Predictor[n] >= kPredictors)
      return false;
    // A Rice parameter of 32 bits or more, or a field wider than a value,
    // is damage.
    if ((r.Mode[n] == 1 || r.Mode[n] == 2) && (r.Parameter[n] < 0 || r.Parameter[n] > 31))
      return false;
    if (r.Mode[n] == 3 && (r.Parameter[n] < 1 || r.Parameter[n] > 32))
      return false;
    // State and adaptive parameter start afresh with each block, as in the encoder; the histories
    // carry on.
    r.State[n] = 0;
    r.Adaptive[n].Start(r.Parameter[n]);
  }
  std::int64_t const left = r.Info.Frames - r.Delivered;
  // The last block holds just the frames that remain: 1000 frames in blocks of 256 end with one of
  // 232.
  r.BlockLeft = static_cast<std::int32_t>(std::min<std::int64_t>(r.Info.BlockLength, left));
  return ok;
}

// Decodes frame by frame into packed little-endian bytes and may stop in the middle of a block,
// going on there at the next call. On damage it returns the frames decoded so far, and -1 at the
// next call. Zero means the end for a non-zero request.
extern "C" std::int32_t LosslessRead(void* handle, void* buffer, std::int32_t frames,
                                     double* progress) {
  auto* r = static_cast<TLosslessReader*>(handle);
  if (r == nullptr || buffer == nullptr || frames < 0)
    return -1;
  auto* out = static_cast<std::uint8_t*>(buffer);
  int const bits = r->Info.Bits;
  int const channels = r->Info.Channels;
  std::int32_t done = 0;
  TZqxInputMemoryBitStream& in = *r->In;
  while (done < frames && r->Delivered < r->Info.Frames && !r->Failed) {
    if (r->BlockLeft == 0 && !ReadBlockHeader(*r)) {
      r->Failed = true;
      break;
    }
    // Picks the histories by slot, as the second coded channel may be right in one block and side
    // in the next.
    int const slot[2] = {0, r->Side ? 2 : 1};
    std::int32_t value[2] = {0, 0};
    bool ok = true;
    for (int n = 0; n < channels; ++n) {
      std::int32_t e = 0;
      THistory const& h = r->History[slot[n]];
      switch (r->Mode[n]) {
      case 0:
        value[n] = 0;
        // A silent channel skips prediction, but its zero still enters the history below.
        continue;
      case 1:
        e = in.ReadRice(r->Parameter[n], true, &ok);
        break;
      case 2:
        e = in.ReadRice(r->Adaptive[n].K, true, &ok);
        // The code is read with the old K before this update, matching the encoder's order.
        r->Adaptive[n].Update(Magnitude(e));
        break;
      case 3:
        e = in.ReadBits(r->Parameter[n], true, &ok);
        break;
      default:
        break;
      }
      int const p = r->Predictor[n];
      // Added as unsigned, because a damaged residual could overflow a signed sum. The range check
      // below then catches the result.
      value[n] = static_cast<std::int32_t>(static_cast<std::uint32_t>(e) +
                                           static_cast<std::uint32_t>(Predict(p, h, r->State[n])));
      if (HasState(p))
        r->State[n] = e / 2;
    }
    if (!ok) {
      r->Failed = true;
      break;
    }
    std::int32_t const left = value[0];
    // Side is right minus left, so right is left plus side; 64 bits hold the sum even for damaged
    // values.
    std::int64_t const right64 =
        channels == 2 ? (r->Side ? std::int64_t(left) + value[1] : value[1]) : 0;
    // Values beyond the depth are damage; stopping there also keeps the
    // predictions within 32 bits.
    std::int32_t const top = bits == 8 ? 127 : bits == 16 ? 32767 : 8388607;
    if (left > top || left < -top - 1 || right64 > top || right64 < -top - 1) {
      r->Failed = true;
      break;
    }
    std::int32_t const right = static_cast<std::int32_t>(right64);
    // The values go in before the block's shift is undone, at the scale the encoder predicted
    // from. All three stereo slots advance, whichever was coded.
    r->History[0].Push(left);
    if (channels == 2) {
      r->History[1].Push(right);
      r->History[2].Push(right - left);
    }
    std::int32_t const samples[2] = {left, right};
    for (int c = 0; c < channels; ++c) {
      // Damaged codes can give any value; the output keeps its width.
      std::uint32_t const v = static_cast<std::uint32_t>(samples[c]) << (r->Shift ? 8 : 0);
      // 8-bit samples are stored unsigned with 128 as silence, so 128 is added; 20-bit samples
      // leave as three bytes like 24-bit ones.
      if (bits == 8) {
        *out++ = static_cast<std::uint8_t>(v + 128);
      } else if (bits == 16) {
        *out++ = static_cast<std::uint8_t>(v);
        *out++ = static_cast<std::uint8_t>(v >> 8);
      } else {
        *out++ = static_cast<std::uint8_t>(v);
        *out++ = static_cast<std::uint8_t>(v >> 8);
        *out++ = static_cast<std::uint8_t>(v >> 16);
      }
    }
    --r->BlockLeft;
    ++r->Delivered;
    ++done;
  }
  if (progress != nullptr)
    *progress = r->Info.Frames > 0 ? double(r->Delivered) / double(r->Info.Frames) : 1.0;
  if (done == 0 && r->Failed)
    return -1;
  return done;
}

// Closing before all frames have been read also returns -1, so a caller that stops early gets the
// same result as for a damaged stream.
extern "C" int LosslessCloseReader(void* handle) {
  auto* r = static_cast<TLosslessReader*>(handle);
  if (r == nullptr)
    return -1;
  // A stream that ended before its frames were all decoded is a failure.
  bool const complete = !r->Failed && r->Delivered == r->Info.Frames;
  g_host.Free(r);
  return complete ? 0 : -1;
}

} // namespace

std::int32_t LosslessBlockLength(std::int32_t sampleRate) {
  // Keeps a block near the length of 256 frames at 44100 Hz, rounded up to a multiple of 32. 48000
  // Hz gives 278 and then 288; 192000 Hz gives 1120 and is cut to 1024.
  std::int64_t length = std::int64_t(std::max(sampleRate, 0)) * 256 / 44100;
  length = (length + 31) / 32 * 32;
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(std::max<std::int64_t>(length, 32), kMaxBlock));
}

// Turns a mean magnitude into a Rice parameter of at least 1. The decoder recomputes adaptive
// parameters with it, so a change in any result makes existing streams unreadable.
int LosslessRiceParameter(std::int64_t m) {
  if (m < 4)
    return 1;
  // The position of the highest set bit, found in integer arithmetic: 100 lies between 64 and 128
  // and gives 6.
  if (m < (std::int64_t(1) << 30))
    return 63 - __builtin_clzll(static_cast<std::uint64_t>(m));
  int const k = static_cast<int>(std::log(double(m) * 0.6931471805599453) * 1.4426952 + 0.5);
  return std::max(k, 1);
}

int LosslessPluginEntry(int index, TPluginHostRecord const* host, TPluginDescriptor* d) {
  // This entry has one plug-in, so index 1 ends the host's enumeration.
  if (index != 0)
    return 0;
  g_host = *host;
  // Readable, writable and with a depth mask: 1 + 2 + 8.
  d->Flags = 0xB;
  d->InPlaceDepths = 30;
  // Neither 1 nor 4, so buffers hold 24 bits in 32, which is how LosslessWrite reads its samples.
  d->SampleKind = 16;
  d->TypeCode = 13;
  std::strcpy(d->ShortName, "zqx");
  std::strcpy(d->LongName, "Zqx Lossless Audio");
  std::strcpy(d->DefaultExtension, "zqx");
  std::strcpy(d->Extensions, "zqx");
  std::strcpy(d->Description, "Lossless Compressed Audio Format");
  d->Probe = &LosslessProbe;
  d->ReadInfo = &LosslessReadInfo;
  d->OpenRead = &LosslessOpenRead;
  d->ReadFrames = &LosslessRead;
  d->CloseReader = &LosslessCloseReader;
  d->OpenWrite = &LosslessOpenWrite;
  d->WriteFrames = &LosslessWrite;
  d->CloseWriter = &LosslessCloseWriter;
  return 1;
}
