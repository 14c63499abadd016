/*
 * Fades and crossfades ranges of a wave document and loads and saves the blocks that describe
 * them. ProcessFade first has WriteFaded render the range through the curve into a temporary
 * document, then copies that over the wave inside an undo transaction. ApplyFade runs the same
 * step on the wave and on a copy of the other one, mixes the two and inserts what is left over.
 * QuickFade instead lets the wave render itself through a callback that keeps its place in a state
 * struct. The ranges taken here include both ends.
 */
#include "program/audio/processing/FadeProcessors.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TConfig.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/gadgets/StatusBar.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/document/WaveUndo.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/audio/format/TChannelSet.h"
#include "program/audio/processing/FadeDialogs.h"
#include "program/audio/processing/ProcessingBridges.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

TString<char> Text(int position) {
  return TString<char>(ProgramText(position));
}

TFileBufferSpec ReadSpec() {
  TFileBufferSpec spec;
  InitFileBufferSpec(spec, 133, 0, 0xC0000000u, 2);
  return spec;
}

// The index keys of a table: a value the table has no row or column for
// would index past it, so it reads as the default.
std::int32_t InRange(std::int32_t value, std::int32_t count, std::int32_t fallback) {
  return value >= 0 && value < count ? value : fallback;
}

// A key of the settings file: a whole number within 0..count-1, else the
// fallback (a text, an empty value or one beyond 32 bits included).
std::int32_t ReadIndex(TConfig const& section, char const* key, int index, std::int32_t count,
                       std::int32_t fallback) {
  TString<char> const text = section.GetValue(TString<char>(), key, index);
  if (text.IsEmpty())
    return fallback;
  char* end = nullptr;
  long long const value = std::strtoll(text.c_str(), &end, 10);
  // strtoll leaves end at the start when it finds no digits, and otherwise at the first character
  // it cannot use, so 7x is refused whole and not read as 7.
  if (end == text.c_str() || *end != '\0')
    return fallback;
  return value >= 0 && value < count ? static_cast<std::int32_t>(value) : fallback;
}

// Only 0 and 1 count as flags: a stored 5 gives the fallback, not true.
bool ReadFlag(TConfig const& section, char const* key, int index, bool fallback) {
  return ReadIndex(section, key, index, 2, fallback ? 1 : 0) != 0;
}

using TUseHold = TAudioObjectUseHold;

struct TWaveDeleter {
  void operator()(TWave* wave) const {
    if (wave != nullptr)
      wave->Delete();
  }
};
using TWavePtr = std::unique_ptr<TWave, TWaveDeleter>;

// Borrows the gains and the curve settings, and the gains buffer is refilled for each block, so an
// instance is good for one pass of the loop that builds it.
struct TFadeBlock {
  double const* Gains; // of the block's frames
  std::int64_t First;  // the fade's frame of the block's first
  std::int64_t Last;
  double Base;
  double Factor;
  TFadeCurveSettings const& Fade;
};

// One sample: whole 24-bit steps, which a float holds exactly, so that the
// curve works on the stored integers and the writer gets back exactly what
// it computed.
float FadeSample(float in, long i, TFadeBlock const& block) {
  std::int32_t const sample = FloatToInt24(in);
  // Gains counts from the block's first frame, the frame number from the start of the fade: with
  // First 4096, i 5 is gain 5 and frame 4101.
  std::int64_t value = ScaleByFadeGain(sample, block.Gains[i], block.First + i, block.Last,
                                       block.Base, block.Factor, block.Fade);
  // Held in range before the conversion back to float: 8388700 becomes 8388607, the largest 24-bit
  // step.
  value = std::max<std::int64_t>(-8388608, std::min<std::int64_t>(8388607, value));
  return static_cast<float>(double(value) / 8388608.0);
}

// The samples of a channel faded in place: FadeSample of each. Two samples
// a step where neither product lies near a whole number (the truncation of
// ScaleByFadeGain's fast answer) or both come from silence; the others one
// by one.
void FadeSamples(float* samples, long count, TFadeBlock const& block) {
  long i = 0;
#if defined(__SSE2__)
  __m128d const low = _mm_set1_pd(-8388608.0);
  __m128d const high = _mm_set1_pd(8388607.0);
  __m128d const step = _mm_set1_pd(8388608.0);
  __m128d const unit = _mm_set1_pd(1.0 / 8388608.0);
  __m128d const margin = _mm_set1_pd(kFadeTieMargin);
  __m128d const rest = _mm_set1_pd(1.0 - kFadeTieMargin);
  __m128d const sign = _mm_set1_pd(-0.0);
  for (; i + 2 <= count; i += 2) {
    // Loads 8 bytes, exactly the two floats of this step, so the last pair does not read past the
    // array.
    __m128d const in =
        _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<__m128i*>(samples + i))));
    // As FloatToInt24: NaN and what lies below the range go to its bottom.
    __m128d const held = _mm_min_pd(_mm_max_pd(_mm_mul_pd(in, step), low), high);
    // held is within 24 bits, so the conversion to 32-bit integers cannot overflow. In the line
    // above, low has to stay the second operand of max, which answers its second operand for a
    // NaN.
    __m128d const sample = _mm_cvtepi32_pd(_mm_cvttpd_epi32(held));
    __m128d const value = _mm_mul_pd(_mm_loadu_pd(block.Gains + i), sample);
    __m128d const whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(value));
    __m128d const part = _mm_andnot_pd(sign, _mm_sub_pd(value, whole));
    // Close to 0 or 1 a rounding error in the product could tip the truncation to the neighbouring
    // step, so such a sample is not clear.
    __m128d const clear = _mm_and_pd(_mm_cmpgt_pd(part, margin), _mm_cmplt_pd(part, rest));
    // A zero sample has a fraction of 0 and would fail the margin test, so silence is let through
    // by its own mask.
    __m128d const silent = _mm_cmpeq_pd(sample, _mm_setzero_pd());
    if (_mm_movemask_pd(_mm_or_pd(clear, silent)) != 3) {
      samples[i] = FadeSample(samples[i], i, block);
      samples[i + 1] = FadeSample(samples[i + 1], i + 1, block);
      continue;
    }
    __m128d const out =
        _mm_mul_pd(_mm_andnot_pd(silent, _mm_min_pd(_mm_max_pd(whole, low), high)), unit);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(samples + i), _mm_castps_si128(_mm_cvtpd_ps(out)));
  }
#endif
  // Takes the odd last sample after the pairs, or the whole channel where SSE2 is not available.
  for (; i < count; ++i)
    samples[i] = FadeSample(samples[i], i, block);
}

// The faded frames go to a temporary file of the document's rate: the
// writer stores the larger of the temporary-file resolution and the
// document's depth, so a fade never lowers a 24-bit or float document.
TWave* WriteFaded(TWave& wave, std::uint32_t mask, std::int64_t start, std::int64_t frames,
                  FadeOpcodes const& block, TString<char> const& description) {
  int const n = CountSelectedChannels(mask);
  TAudioWriterDescription d;
  d.SourcePattern = wave;
  d.Start = 0;
  d.Length = static_cast<std::int32_t>(frames);
  d.SelectedChannels = n;
  d.BlockChannels = n;
  d.BlockRate = wave.SampleRate;
  d.MakePeaks = false;
  TAudioFileWriter writer(d);

  TFadeCurveSettings const fade = block.Curve();
  double base = 0.0;
  double factor = 1.0;
  GetFadeCurveParameters(fade, &base, &factor);
  // Fade frames are numbered 0 to last; ProcessFade lets no range under two frames through, so
  // last is at least 1.
  std::int64_t const last = frames - 1;

  AutoProgressBar bar(static_cast<long>(std::min<std::int64_t>(last, 0x7FFFFFFF)),
                      description.c_str(), true, 500);
  std::size_t const blockFrames = std::size_t(kRenderBlockFrames);
  std::vector<float> a(blockFrames), b(blockFrames);
  std::vector<double> gains(blockFrames);
  float* blocks[2] = {a.data(), b.data()};
  // One reader over the whole range: a reader per block would set up its
  // iterators and file buffers again every 2048 frames.
  std::int64_t const available = std::max<std::int64_t>(
      0, std::min<std::int64_t>(frames, wave.GetLength() - std::min(start, wave.GetLength())));
  TSampleCollector collector(0, wave, kSfFloat32LE, mask, ReadSpec());
  // available is the part of the range the wave holds: with 1000 frames, a start of 900 and 200 to
  // fade it is 100, and the other 100 are written as silence. A start past the end gives 0.
  if (available > 0)
    collector.AddRange(start, start + available);
  for (std::int64_t done = 0; done < frames; done += kRenderBlockFrames) {
    // A cancel leaves by exception. ProcessFade has not yet overwritten anything at this point;
    // only the temporary file is part written.
    bar.NotifyProgress(static_cast<long>(std::min<std::int64_t>(done, 0x7FFFFFFF)),
                       StatusBar::ThrowOnCancel);
    long const count = static_cast<long>(std::min<std::int64_t>(kRenderBlockFrames, frames - done));
    long got = 0;
    if (done < available)
      got = std::max(0L, collector.ReadOrThrow(blocks, count));
    for (int c = 0; c < n; ++c)
      std::fill(blocks[c] + got, blocks[c] + count, 0.0f);
    // done places the block within the whole fade, so the curve goes on across blocks and does not
    // start anew.
    ComputeFadeGains(done, count, last, base, factor, fade, gains.data());
    TFadeBlock const curve{gains.data(), done, last, base, factor, fade};
    for (int c = 0; c < n; ++c)
      FadeSamples(blocks[c], count, curve);
    if (!writer.WriteSamples(blocks, count, -1))
      TExceptionThrower(false).SetAndThrow(ProgramText(kTextWriterFailed));
  }
  TAudioFile* file = nullptr;
  TWriterCloseRequest request;
  InitWriterCloseRequest(request);
  request.Reopen = 1;
  request.AudioFileOut = &file;
  if (!writer.Close(true, &request) || file == nullptr)
    TExceptionThrower(false).SetAndThrow(ProgramText(kTextWriterFailed));
  TWave* const result = OpenWaveDocument(file, TFileName(), false, nullptr);
  result->AddToMenuHistory(false);
  return result;
}

// Carries the ramp's place from one callback to the next. Done only adds up, so the blocks have to
// come in order and each once.
struct TQuickFadeState {
  std::int32_t Total = 0;
  std::int32_t Done = 0;
  std::int32_t Channels = 0;
  bool FadeIn = true;
};

int QuickFadeBlock(void* user, TBlockSet& in, TBlockSet& out, int mode) {
  if (mode == 2)
    return kBlockWriteFinish;
  if (in.Used <= 0)
    return kBlockWrite;
  auto& state = *static_cast<TQuickFadeState*>(user);
  if (out.Count < state.Channels || out.Capacity < in.Used) {
    if (out.Owns)
      FreeBlockSet(out);
    AllocBlockSet(out, state.Channels, in.Used);
  }
  // The gain and the product in double: in float a 24-bit sample would
  // lose up to two steps to the rounding of both.
  for (int c = 0; c < state.Channels && c < in.Count; ++c)
    for (long j = 0; j < in.Used; ++j) {
      // Done + j is the frame within the whole range. A fade out takes the complement, so a
      // position of 0.25 gives a gain of 0.75.
      double const position = FadePosition(state.Done + j, state.Total, EFadeEnds::FarEndOutside);
      out.Channels[c][j] = static_cast<float>(double(in.Channels[c][j]) *
                                              (state.FadeIn ? position : 1.0 - position));
    }
  out.Used = in.Used;
  // Moves on only after all channels are done, since each of them starts from the same Done.
  state.Done += static_cast<std::int32_t>(in.Used);
  return kBlockWrite;
}

} // namespace

TFadeCurveSettings FadeOpcodes::Curve() const {
  return TFadeCurveSettings{InRange(dB, kFadeCurveCount, kDefaultFadeCurve),
                            InRange(Time, kFadeTimeCount, kDefaultFadeTime),
                            std::uint8_t(FadeIn ? 1 : 0), std::uint8_t(Inv ? 1 : 0)};
}

// --- Parameters --------------------------------------------------------------

FadeOpcodes* LoadFadeParameters(TConfig const& section, FadeOpcodes* block) {
  // A block made here belongs to the caller. In one passed in, each field is overwritten, and a
  // missing key gives the default, not the field's former value.
  if (block == nullptr)
    block = new FadeOpcodes;
  FadeOpcodes const defaults;
  block->dB = ReadIndex(section, "dB", 0, kFadeCurveCount, defaults.dB);
  block->Time = ReadIndex(section, "Time", 0, kFadeTimeCount, defaults.Time);
  block->FadeIn = ReadFlag(section, "FadeIn", 0, defaults.FadeIn);
  block->Inv = ReadFlag(section, "Inv", 0, defaults.Inv);
  return block;
}

void SaveFadeParameters(FadeOpcodes const& block, TConfig& section) {
  section.SetValue(static_cast<int>(block.dB), "dB");
  section.SetValue(static_cast<int>(block.Time), "Time");
  section.SetValue(block.FadeIn, "FadeIn");
  section.SetValue(block.Inv, "Inv");
}

XFadeOpcodes* LoadXFadeParameters(TConfig const& section, XFadeOpcodes* block) {
  if (block == nullptr)
    block = new XFadeOpcodes;
  XFadeOpcodes const defaults;
  for (int i = 0; i < 2; ++i) {
    block->dB[i] = ReadIndex(section, "dB", i, kFadeCurveCount, defaults.dB[i]);
    block->Time[i] = ReadIndex(section, "Time", i, kFadeTimeCount, defaults.Time[i]);
    block->Inv[i] = ReadFlag(section, "Inv", i, defaults.Inv[i]);
    block->NoFade[i] = ReadFlag(section, "NoFade", i, defaults.NoFade[i]);
  }
  return block;
}

void SaveXFadeParameters(XFadeOpcodes const& block, TConfig& section) {
  for (int i = 0; i < 2; ++i) {
    section.SetValue(static_cast<int>(block.dB[i]), "dB", i);
    section.SetValue(static_cast<int>(block.Time[i]), "Time", i);
    section.SetValue(block.Inv[i], "Inv", i);
    section.SetValue(block.NoFade[i], "NoFade", i);
  }
}

// --- Fade ----------------------------------------------------------------------

void ProcessFade(TWave& wave, std::uint32_t channels, std::int32_t start, std::int32_t end,
                 FadeOpcodes const& block, bool notify, bool record) {
  std::uint32_t const mask = channels & wave.GetChannelMask();
  if (end <= start || start < 0 || mask == 0)
    return;
  // Declared outside the try block, so the hold is still in force while the handler evens the
  // channels.
  TUseHold const use(wave);
  TString<char> const description = Text(block.FadeIn ? kTextFadeIn : kTextFadeOut);
  std::int64_t const frames = std::int64_t(end) - start + 1;
  try {
    TWaveEditTransaction edit(wave, 1, description, 0, false, record);
    // Rendering ends before this function first changes the wave, and the temporary document is
    // released when the block is left, by an exception too.
    TWavePtr const faded(WriteFaded(wave, mask, start, frames, block, description));
    wave.OverwriteFromWave(start, mask, *faded, frames);
    if (notify)
      wave.NotifyAllViews();
    edit.Commit();
    PostFlushPlayback(&wave);
  } catch (...) {
    // The try block's objects are gone by now, the uncommitted transaction included, so the
    // lengths are evened on what it left behind.
    wave.EqualizeChannelLengths(false);
    throw;
  }
}

void ApplyFade(TWave& wave, std::uint32_t channels, std::int32_t start, std::int32_t end,
               XFadeOpcodes const& block, TWave& other, std::int32_t otherStart,
               std::int32_t otherEnd, bool record) {
  std::uint32_t const mask = channels & wave.GetChannelMask();
  if (end <= start || start < 0 || mask == 0 || otherEnd < otherStart ||
      std::int64_t(otherEnd) - otherStart < std::int64_t(end) - start || !wave.CanModify(true))
    return;
  // The steps below are edits of their own, each refusing a document in
  // use, so the use counter is left to them; only the outer transaction
  // records, which makes the crossfade one undo step.
  std::int32_t const n = end - start + 1;
  try {
    TWaveEditTransaction edit(wave, 3, Text(kTextCrossfade), 0, false, record);
    // The fade in is worked into this copy, which leaves other unchanged.
    TWavePtr const incoming(CreateWaveDocument(other, TFileName(), CountSelectedChannels(mask) == 2,
                                               otherStart, otherEnd, true));
    if (incoming == nullptr)
      TExceptionThrower(false).SetAndThrow(ProgramText(kTextWriterFailed));
    incoming->AddToMenuHistory(false);
    std::uint32_t const sources =
        incoming->GetSourceChannelMask(0) | incoming->GetSourceChannelMask(1);
    if (!block.NoFade[1]) {
      FadeOpcodes out;
      out.dB = block.dB[1];
      out.Time = block.Time[1];
      out.Inv = block.Inv[1];
      out.FadeIn = false;
      ProcessFade(wave, mask, start, end, out, false, false);
    }
    if (!block.NoFade[0]) {
      FadeOpcodes in;
      in.dB = block.dB[0];
      in.Time = block.Time[0];
      in.Inv = block.Inv[0];
      in.FadeIn = true;
      // Only the first n frames fade and take part in the mix; the surplus is inserted below from
      // other, unfaded.
      ProcessFade(*incoming, incoming->GetChannelMask(), 0, n - 1, in, false, false);
    }
    wave.MixFrom(mask, start, 1.0f, *incoming, sources, 0, n - 1, 1.0f, false, false);
    // otherStart + n is the first frame not mixed. With otherStart 0, n 1000 and otherEnd 1499,
    // frames 1000 to 1499 go in behind the selection; with otherEnd 999 nothing is left.
    if (std::int64_t(otherEnd) >= std::int64_t(otherStart) + n)
      wave.InsertWave(std::int64_t(end) + 1, mask, 0, other, std::int64_t(otherStart) + n, otherEnd,
                      sources, false, true, false, false, Text(kTextEditPaste));
    wave.NotifyAllViews();
    edit.Commit();
    PostFlushPlayback(&wave);
  } catch (...) {
    wave.EqualizeChannelLengths(false);
    throw;
  }
}

bool QuickFade(TWave& wave, std::uint32_t channels, TFadeRange range, bool fadeIn) {
  std::uint32_t const mask = channels & wave.GetChannelMask();
  if (mask == 0 || range.End < range.Start || !wave.CanModify(true))
    return false;
  TQuickFadeState state;
  state.Total = static_cast<std::int32_t>(range.End - range.Start + 1);
  state.Channels = CountBits(mask);
  state.FadeIn = fadeIn;
  // request keeps pointers to bounds and state, both locals, so the render has to be over when
  // RenderWaveRange returns.
  std::int64_t const bounds[2] = {range.Start, range.End};
  RenderRequest request;
  request.Channels = mask;
  request.Range = bounds;
  request.Callback = &QuickFadeBlock;
  request.User = &state;
  request.Caption = ProgramText(fadeIn ? kTextQuickFadeIn : kTextQuickFadeOut);
  return wave.RenderWaveRange(request);
}

// --- Commands ------------------------------------------------------------------

void SetFadeDirectionFromSelection(TWave const& wave, FadeOpcodes& block) {
  // The start is tested first, so a fully selected wave fades in. A selection touching neither end
  // keeps the block's direction.
  if (wave.SelectionStart == 0)
    block.FadeIn = true;
  else if (wave.SelectionEnd == wave.GetLength() - 1)
    block.FadeIn = false;
}

void FadeCommand(TWave& wave, FadeOpcodes& current) {
  SetFadeDirectionFromSelection(wave, current);
  // The dialog is modeless and keeps the pointer, so current must outlive this call.
  RunFadeDialog(&current, false, true, nullptr, nullptr);
}

void QuickFadeCommand(TWave& wave) {
  std::int64_t const last = wave.GetLength() - 1;
  if (last < 0)
    return;
  std::int64_t const start = wave.SelectionStart;
  std::int64_t const end = wave.SelectionEnd;
  // The direction comes from the end the selection touches. Of 1000 frames, 0 to 499 fades in and
  // 500 to 999 out; 100 to 200 touches neither and 0 to 999 both, so these two are refused.
  if ((start > 0 && end < last) || (start == 0 && end == last)) {
    StopMessage(ProgramText(kTextQuickFadeStop), 0);
    return;
  }
  std::uint32_t const channels = start < 0 ? 0u : wave.GetActiveChannels();
  QuickFade(wave, channels, TFadeRange{start, end}, start == 0);
}

bool AdvanceWaveIterator(TVirtualFileIterator& iterator, int n) {
  // n equal to the window size already lies outside: in a window of 100 frames, 99 stays within
  // and 100 has to look for a segment.
  if (n < iterator.WindowFrames) {
    iterator.Advance(n);
    return true;
  }
  iterator.Position += n;
  return iterator.FindSegment();
}
