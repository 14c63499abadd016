/*
 * Passes audio block by block through callbacks or reader functions into new audio files, and puts
 * finished results into documents. A render pass draws frames from a collector, calls the callback
 * with a mode and follows its answer: write, ask again, start over, finish or abort. Measuring
 * runs the same kind of loop without a writer, and decoding takes its blocks from a reader instead
 * of a wave. A render's closing request tells whether the range is replaced; the resulting message
 * becomes a record, and ApplyProcessedWave carries that out. Rendering and decoding share one tick
 * count for their end.
 */
#include "program/audio/document/WaveRender.h"

#include "foundation/errors/TException.h"
#include "framework/docview/TDocManager.h"
#include "framework/gadgets/StatusBar.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveUndo.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Set by RenderWaveRange and DecodeToAudioFile when they end, on failures too, but not when they
// refuse their arguments at the start. It is 0 until the first run. The tick count wraps after
// about 49.7 days, so compare it by unsigned subtraction.
std::uint32_t g_lastRenderEnd = 0;

// Each round clears the lowest set bit, so the loop runs once per channel: 3 becomes 2, then 0,
// and gives 2.
int CountMaskBits(std::uint32_t mask) {
  int n = 0;
  for (; mask != 0; mask &= mask - 1)
    ++n;
  return n;
}

// Clears the frames in every channel of the set; from + count must stay within the capacity, as
// nothing is checked here.
void ClearFrames(TBlockSet& set, long from, long count) {
  for (int c = 0; c < set.Count; ++c)
    std::fill(set.Channels[c] + from, set.Channels[c] + from + count, 0.0f);
}

// Ties the block memory to a scope, so that the early returns and exceptions of the loops below
// free it. Copying is barred because two holders would free the same arrays.
struct TBlockSetHolder {
  TBlockSet Set;
  TBlockSetHolder(int channels, long capacity) { AllocBlockSet(Set, channels, capacity); }
  ~TBlockSetHolder() { FreeBlockSet(Set); }
  TBlockSetHolder(TBlockSetHolder const&) = delete;
  TBlockSetHolder& operator=(TBlockSetHolder const&) = delete;
};

// The input of one rendering pass: silence for the margin before the wave's
// start, the collected frames, then silence for the margin past its end.
struct TRenderInput {
  // Lead and Tail count the silent frames still owed and shrink as Fill hands them out. Exhausted
  // is set once the collector has no more to give, and it must be true before any of the tail is
  // used.
  std::int64_t Lead = 0;
  std::int64_t Tail = 0;
  bool Exhausted = false;

  // Fills one block of n channels and gives the frames put in it.
  long Fill(TBlockSet& in, TSampleCollector& collector, int n) {
    // The three stages can share one block. With a Lead of 3000 and blocks of 2048, the first
    // block is all silence; the second has 952 silent frames and room for 1096 from the collector.
    // A return of 0 means that all three are used up, which the caller passes on as mode 2.
    long fill = 0;
    if (Lead > 0) {
      long const k = static_cast<long>(std::min<std::int64_t>(Lead, in.Capacity));
      ClearFrames(in, 0, k);
      fill = k;
      Lead -= k;
    }
    if (fill < in.Capacity && Lead == 0 && !Exhausted) {
      // Room for two channels, so n must not exceed 2. The pointers are moved past the silence
      // already placed in this block.
      float* at[2] = {nullptr, nullptr};
      for (int c = 0; c < n; ++c)
        at[c] = in.Channels[c] + fill;
      long const wanted = in.Capacity - fill;
      long const got = collector.ReadOrThrow(at, wanted);
      if (got > 0)
        fill += got;
      // A short block is the end of the range: the tail follows in the
      // same block while it has room.
      if (got < wanted)
        Exhausted = true;
    }
    // Not an else branch: the block in which the collector ran dry goes on with the tail at once,
    // so no short block appears in the middle of the input.
    if (Exhausted && Tail > 0 && fill < in.Capacity) {
      long const k = static_cast<long>(std::min<std::int64_t>(Tail, in.Capacity - fill));
      ClearFrames(in, fill, k);
      fill += k;
      Tail -= k;
    }
    return fill;
  }
};

// Gathers what the writer needs to know about a render. SelectedChannels counts the channels read
// from the wave, while BlockChannels and BlockRate describe the blocks the callback produces; the
// two sides may differ. Without an output name the target keeps its default.
TAudioWriterDescription RenderWriterDescription(TWave& wave, RenderRequest const& r,
                                                std::int64_t start, std::int64_t frames, int n) {
  TAudioWriterDescription description;
  description.Source = &wave;
  description.SourcePattern = wave;
  description.Start = static_cast<std::int32_t>(start);
  description.Length = static_cast<std::int32_t>(frames);
  description.SelectedChannels = n;
  description.BlockChannels = r.OutChannels;
  description.BlockRate = r.Rate;
  if (r.OutputName != nullptr)
    description.Target = *r.OutputName;
  description.Format = *r.Format;
  description.RequestedCode = r.FormatCode;
  if (r.Caption != nullptr)
    description.Description = TString<char>(r.Caption);
  return description;
}

} // namespace

int CopyBlockCallback(void*, TBlockSet& in, TBlockSet& out, int mode) {
  // Once there is no new input a copy has nothing left to give. out.Used can stay untouched, since
  // RenderWaveRange sets it to 0 before each call and then writes nothing.
  if (mode != 0)
    return kBlockWriteFinish;
  int const channels = std::min(in.Count, out.Count);
  // Bounded by both sets, so a smaller output block cuts the copy short instead of being overrun.
  long const n = std::min(in.Used, out.Capacity);
  for (int c = 0; c < channels; ++c)
    std::memcpy(out.Channels[c], in.Channels[c], std::size_t(n) * sizeof(float));
  out.Used = n;
  return kBlockWrite;
}

void OpenViewOnWave(TWave& wave) {
  if (WaveViewHooks().CreateView != nullptr)
    WaveViewHooks().CreateView(wave, nullptr, false);
}

std::uint32_t GetLastOfflineProcessEnd() {
  return g_lastRenderEnd;
}

// Renders the inclusive range, widened by the margin on both sides, through the callback into a
// new file. The request is taken by value so that its defaults can be filled in here without
// changing the caller's copy. False means refused, aborted, failed or nothing kept; an AException
// goes on to the caller unless Quiet is set.
bool TWave::RenderWaveRange(RenderRequest r) {
  // Declared at function level because r.Format may point to it until the writer has been
  // described.
  TAudioFileFormat const wave(kTypeWave);
  if (r.Format == nullptr)
    r.Format = &wave;
  if (r.Rate < 1)
    r.Rate = SampleRate;
  // Channels the wave does not have drop out here, so n counts only those really read. A request
  // for channel mask 3 on a wave with mask 1 renders one channel.
  std::uint32_t const mask = r.Channels & GetChannelMask();
  int const n = CountMaskBits(mask);
  if (r.OutChannels < 0)
    r.OutChannels = n;
  if (r.Callback == nullptr)
    r.Callback = &CopyBlockCallback;
  if (n == 0 || r.Range == nullptr || r.Range[1] < r.Range[0])
    return false;
  std::int64_t const start = r.Range[0];
  std::int64_t const end = r.Range[1];
  // Both ends belong to the range: 100 to 299 is 200 frames.
  std::int64_t const frames = end - start + 1;
  TBlockSetHolder input(n, kRenderBlockFrames);
  TBlockSetHolder output(r.OutChannels, kRenderBlockFrames);
  TBlockSet& in = input.Set;
  TBlockSet& out = output.Set;
  bool result = false;
  try {
    // The writer and the written count live outside the passes. A callback answering
    // kBlockRunAgain gets the input from the start again, but what an earlier pass wrote stays in
    // the file.
    TAudioFileWriter writer(RenderWriterDescription(*this, r, start, frames, n));
    std::int64_t written = 0;
    bool failed = false;
    for (bool again = true; again && !failed;) {
      again = false;
      // Hides the outer holder of the same name; in still refers to that holder's block set. A new
      // one for each pass restores the silence and clears Exhausted.
      TRenderInput input;
      std::int64_t readStart = start - r.Margin;
      // Frames before the wave's start become silence. With start 10 and margin 25, readStart is
      // -15: Lead is 15 and reading begins at frame 0.
      if (readStart < 0) {
        input.Lead = -readStart;
        readStart = 0;
      }
      std::int64_t readEnd = end + r.Margin;
      std::int64_t const length = GetLength();
      // The same past the end. With length 1000, end 990 and margin 20, readEnd is 1010: Tail is
      // 11 and reading stops at frame 999.
      if (readEnd - length + 1 > 0) {
        input.Tail = readEnd - length + 1;
        readEnd = length - 1;
      }
      TFileBufferSpec spec;
      InitFileBufferSpec(spec, 133, 0, 0xC0000000u, 2);
      TSampleCollector collector(0, *this, kSfFloat32LE, mask, spec);
      // AddRange takes the end as one past the last frame, hence the + 1. When no frame of the
      // wave is left to read, the collector gets no range and input.Exhausted below keeps Fill
      // from asking it.
      if (readEnd >= readStart)
        collector.AddRange(readStart, readEnd + 1);
      std::int64_t const total = frames + 2 * std::int64_t(r.Margin) - 1;
      AutoProgressBar bar(static_cast<long>(std::min<std::int64_t>(total, 0x7FFFFFFF)),
                          r.Caption != nullptr ? r.Caption : "", true,
                          r.Progress != nullptr ? -1 : 500);
      std::int64_t handed = 0;
      // True while the callback still holds output for input it has already been given.
      bool more = false;
      input.Exhausted = readEnd < readStart;
      for (;;) {
        if (r.Progress != nullptr) {
          // A single frame without a margin makes total 0; the test avoids dividing by it. The
          // byte count passed on is frames times channels times 4 for a float, so 2048 stereo
          // frames are 16384 bytes.
          double const done = total > 0 ? double(handed) / double(total) : 1.0;
          if (!r.Progress(r.ProgressUser, done, handed * n * 4, 0)) {
            failed = true;
            break;
          }
        } else {
          bar.NotifyProgress(static_cast<long>(std::min<std::int64_t>(handed, 0x7FFFFFFF)),
                             StatusBar::ThrowOnCancel);
        }
        // Mode 0 brings new input, 1 asks for more output from earlier input and 2 says the input
        // has ended. Mode 1 leaves the collector alone, so no frames are lost while the callback
        // empties itself.
        int mode = 1;
        in.Used = 0;
        if (!more) {
          in.Used = input.Fill(in, collector, n);
          mode = in.Used == 0 ? 2 : 0;
        }
        // Reset before each call, so a callback that sets nothing writes nothing.
        out.Used = 0;
        int const answer = r.Callback(r.User, in, out, mode);
        if (answer == kBlockAbort) {
          failed = true;
          break;
        }
        if (answer == kBlockRunAgain) {
          again = true;
          break;
        }
        // An answer of kBlockWriteAgain at mode 2 is followed by mode 1, and then by mode 2 again
        // if the callback stops asking without finishing. A callback with a long ending can thus
        // hand it out over several blocks.
        more = answer == kBlockWriteAgain;
        if ((answer == kBlockWrite || more || answer == kBlockWriteFinish) && out.Used > 0) {
          if (!writer.WriteSamples(out.Channels, out.Used, -1)) {
            failed = true;
            break;
          }
          written += out.Used;
        }
        // A callback that neither finishes nor asks again at the end of the
        // input would be called for ever.
        if (answer == kBlockWriteFinish || (mode == 2 && !more))
          break;
        // Adds nothing after mode 1 or 2, where in.Used is 0, so progress counts input frames and
        // not output.
        handed += in.Used;
      }
    }
    // A failed render is never kept, and one that wrote no frames only with KeepEmpty. Close is
    // called in either case and gets the decision.
    bool const keep = !failed && (written > 0 || r.KeepEmpty);
    TWriterCloseRequest request;
    InitWriterCloseRequest(request);
    // ProcessedWaveRecordOf reads Replace the other way round: 0 there means a new document.
    request.Replace = r.NewDocument ? 0 : 1;
    request.PostMessage = 1;
    request.Reopen = 1;
    // The mask of the replaced channels travels in the first value.
    request.Values[0] = static_cast<std::int32_t>(mask);
    result = writer.Close(keep, &request) && keep;
  } catch (AException const&) {
    g_lastRenderEnd = GetTickCount();
    if (!r.Quiet)
      throw;
    return false;
  } catch (...) {
    result = false;
  }
  g_lastRenderEnd = GetTickCount();
  return result;
}

// Scales two 16-bit sources into a stereo file and opens it as a wave. With level 16384 and peak
// 8192 the factor is 2, so a sample of 100 becomes 200. The samples pass through the writer as
// float blocks. Null is returned on every failure, and an AException raised while writing is
// reported here rather than passed on.
TWave* WriteScaledLevels(TInt16Iterator first, TInt16Iterator second, std::int64_t frames, int rate,
                         bool normalize, std::int32_t level, std::int32_t peak) {
  double factor = 1.0;
  if (normalize)
    factor = peak > 0 ? double(std::min<std::int32_t>(level, 0x7FFF)) / double(peak) : 0.0;
  else if (peak >= 0x8000)
    factor = 32767.0 / double(peak);
  TAudioWriterParams params;
  params.SourcePattern = TSamplePattern(kSfFloat32LE, 2, false, rate);
  params.FilePattern = TSamplePattern(kSfInt16LE, 2, true, rate);
  params.ExpectedFrames = static_cast<std::int32_t>(std::min<std::int64_t>(frames, 0x7FFFFFFF));
  params.MakePeaks = false;
  TAudioFile* file = nullptr;
  try {
    TAudioFileWriter writer(params);
    TBlockSetHolder blocks(2, kRenderBlockFrames);
    TInt16Iterator const sides[2] = {first, second};
    AutoProgressBar bar(static_cast<long>(std::min<std::int64_t>(frames, 0x7FFFFFFF)), "", true,
                        500);
    for (std::int64_t at = 0; at < frames; at += kRenderBlockFrames) {
      bar.NotifyProgress(static_cast<long>(std::min<std::int64_t>(at, 0x7FFFFFFF)),
                         StatusBar::ThrowOnCancel);
      long const n = static_cast<long>(std::min<std::int64_t>(kRenderBlockFrames, frames - at));
      for (int c = 0; c < 2; ++c) {
        // The offset counts samples, not frames: at frame 2048 with a step of 2, reading starts at
        // sample 4096.
        std::int16_t const* from = sides[c].Samples + at * sides[c].Step;
        for (long i = 0; i < n; ++i, from += sides[c].Step) {
          // A peak below the material's own would overflow: held at the
          // format's ends.
          double const v = std::clamp(std::nearbyint(*from * factor), -32768.0, 32767.0);
          // Dividing by 32768 maps the 16-bit range to -1 up to just below 1. Every 16-bit value
          // fits a float exactly, so this step loses nothing.
          blocks.Set.Channels[c][i] = static_cast<float>(v / 32768.0);
        }
      }
      if (!writer.WriteSamples(blocks.Set.Channels, n, -1)) {
        writer.Close(false, nullptr);
        return nullptr;
      }
    }
    TWriterCloseRequest request;
    InitWriterCloseRequest(request);
    request.Reopen = 1;
    // Close puts the reopened file here. It is tested together with Close's answer because the
    // document below is opened on it.
    request.AudioFileOut = &file;
    if (!writer.Close(true, &request) || file == nullptr)
      return nullptr;
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kNow);
    return nullptr;
  }
  TWave* const wave = OpenWaveDocument(file, TFileName(), false, nullptr);
  if (wave != nullptr)
    wave->AddToMenuHistory(false);
  return wave;
}

// Pulls blocks from the reader until it returns 0 and writes them on. A float target gets separate
// channel arrays, while other formats get interleaved bytes that the writer takes as they are.
// Unlike RenderWaveRange it lets no exception out: an AException is reported, others only give
// false.
bool DecodeToAudioFile(char const* caption, TSamplePattern const& target,
                       TSamplePattern const& source, TDecodeBlockReader read, void* user,
                       TFileName const& output, int fileType, bool openResult, std::int32_t* result,
                       TRenderProgress progress, void* progressUser,
                       TDecodeWriterValues const& values, bool keepEmpty) {
  // Cleared before anything can fail, so the caller finds a defined value after an early return
  // too.
  if (result != nullptr)
    *result = 0;
  if (read == nullptr)
    return false;
  bool const floats = target.Format.Code == kSfFloat32LE;
  bool ok = false;
  try {
    TAudioWriterParams params;
    params.FilePattern = target;
    params.Target = output;
    params.Format = TAudioFileFormat(fileType);
    params.Estimate = values.Estimate;
    params.Chunks = values.Chunks;
    params.Extra = values.Extra;
    params.Tag = values.Tag;
    if (caption != nullptr)
      params.Description = TString<char>(caption);
    int channels = source.GetChannelCount();
    if (floats) {
      // Float blocks at the source's rate; the writer converts the rate.
      params.SourcePattern = TSamplePattern(kSfFloat32LE, channels, false, source.SampleRate);
    } else {
      // Source and file share the target's pattern here, so the reader must already deliver that
      // format; the source pattern plays no part in this branch.
      params.SourcePattern = target;
      params.SourcePattern.Interleaved = 1;
      params.FilePattern.Interleaved = 1;
      params.CopyRaw = true;
      channels = target.GetChannelCount();
    }
    // Just one of the two buffers gets memory: the float set has no channels for a raw copy, and
    // the byte vector is empty for floats.
    TBlockSetHolder blocks(floats ? channels : 0, kRenderBlockFrames);
    std::vector<std::uint8_t> bytes(
        floats ? 0 : std::size_t(kRenderBlockFrames) * std::size_t(target.GetFrameSize()));
    TAudioFileWriter writer(params);
    AutoProgressBar bar(999, caption != nullptr ? caption : "", true,
                        progress != nullptr ? -1 : 500);
    bool failed = false;
    std::int64_t written = 0;
    for (;;) {
      double done = 0.0;
      void* const buffer = floats ? static_cast<void*>(blocks.Set.Channels) : bytes.data();
      std::int32_t const got = read(user, buffer, std::int32_t(kRenderBlockFrames), &done);
      // Progress is reported before the count is looked at, so the reader's last call, which
      // returns 0, still shows its fraction.
      if (progress != nullptr) {
        if (!progress(progressUser, done, 0, 0)) {
          failed = true;
          break;
        }
      } else {
        bar.NotifyProgress(static_cast<long>(std::clamp(done, 0.0, 1.0) * 1000.0),
                           StatusBar::ThrowOnCancel);
      }
      if (got == 0)
        break;
      // More frames than asked for is treated as a failure like a negative count, and such a block
      // is not written.
      if (got < 0 || got > kRenderBlockFrames) {
        failed = true;
        break;
      }
      bool stored = false;
      if (floats) {
        stored = writer.WriteSamples(blocks.Set.Channels, got, -1);
      } else {
        // The writer takes an array of channel pointers. Interleaved data is passed as an array of
        // one, and the float type is only there to fit the parameter.
        float const* raw = reinterpret_cast<float const*>(bytes.data());
        stored = writer.WriteSamples(&raw, got, -1);
      }
      if (!stored) {
        failed = true;
        break;
      }
      written += got;
    }
    bool const keep = !failed && (written > 0 || keepEmpty);
    TWriterCloseRequest request;
    InitWriterCloseRequest(request);
    // Handed over, the result opens as a new document in a window.
    request.PostMessage = openResult ? 1 : 0;
    request.Replace = 0;
    // The file is also reopened when the caller only wants the result value, even if no document
    // is to open.
    request.Reopen = openResult || result != nullptr ? 1 : 0;
    request.ResultOut = result;
    ok = writer.Close(keep, &request) && keep;
  } catch (AException const& error) {
    ReportFailure(error, TReportTime::kNow);
    ok = false;
  } catch (...) {
    ok = false;
  }
  g_lastRenderEnd = GetTickCount();
  return ok;
}

// Hands the range to a callback that only looks at it, without margin or writer. Modes are 0 for a
// block and 2 for the end. Any answer but an abort or kBlockRunAgain ends in true once the end is
// reached, and kBlockWriteFinish ends early with true.
bool TWave::MeasureWaveRange(std::uint32_t channels, std::int64_t const* range,
                             TMeasureCallback callback, void* user, char const* caption) {
  std::uint32_t const mask = channels & GetChannelMask();
  int const n = CountMaskBits(mask);
  if (n == 0 || range == nullptr || range[1] < range[0] || callback == nullptr)
    return false;
  TBlockSetHolder input(n, kRenderBlockFrames);
  TBlockSet& in = input.Set;
  try {
    for (;;) {
      TFileBufferSpec spec;
      InitFileBufferSpec(spec, 133, 0, 0xC0000000u, 2);
      // Built anew for every pass so that kBlockRunAgain reads from the range's start. A callback
      // can find a mean in one pass, for instance, and use it in the next.
      TSampleCollector collector(0, *this, kSfFloat32LE, mask, spec);
      collector.AddRange(range[0], range[1] + 1);
      AutoProgressBar bar(
          static_cast<long>(std::min<std::int64_t>(range[1] - range[0] + 1, 0x7FFFFFFF)),
          caption != nullptr ? caption : "", true, 500);
      std::int64_t handed = 0;
      int answer = kBlockConsumed;
      for (;;) {
        bar.NotifyProgress(static_cast<long>(std::min<std::int64_t>(handed, 0x7FFFFFFF)),
                           StatusBar::ThrowOnCancel);
        long const got = collector.ReadOrThrow(in.Channels, in.Capacity);
        in.Used = std::max(got, 0L);
        int const mode = in.Used > 0 ? 0 : 2;
        answer = callback(user, in, mode);
        if (answer == kBlockAbort)
          return false;
        if (answer == kBlockRunAgain || answer == kBlockWriteFinish || mode == 2)
          break;
        handed += in.Used;
      }
      if (answer != kBlockRunAgain)
        return true;
    }
  } catch (AException const& error) {
    TString<char> const text = error.why();
    // An exception without text ends the measuring with false and shows no message.
    if (!text.IsEmpty())
      WarnAudioUser(text.c_str());
    return false;
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------
// The result on the main thread.

TWave* ApplyProcessedWave(TProcessedWaveRecord const& record) {
  auto* const source = dynamic_cast<TWave*>(record.Source);
  WaveUndoMemento* memento = nullptr;
  TWave* result = nullptr;
  TWave* target = nullptr;
  try {
    // Taken before the range is touched, since it has to hold the state that undo returns to.
    if (source != nullptr && !record.NewDocument && record.Undoable &&
        source->IsUndoEnabledFor(record.Description))
      memento = new WaveUndoMemento(*source, 3, record.Description, 0, false);
    // Without a new document the range is always replaced from the result
    // file, whether or not the record asked for it to be opened.
    bool const openResult = record.OpenResultFile || !record.NewDocument;
    if (openResult && record.Result != nullptr) {
      result = OpenWaveDocument(record.Result, TFileName(), false, nullptr);
      result->AddToMenuHistory(false);
    }
    std::int64_t start = record.Start;
    std::int64_t end = record.End;
    if (record.NewDocument) {
      if (!record.OpenResultFile) {
        if (record.Result == nullptr)
          return nullptr;
        target = OpenWaveDocument(record.Result, TFileName(), false, nullptr);
        if (record.Show)
          OpenViewOnWave(*target);
        return target;
      }
      // The new wave follows the source's pattern where there is one, but rate and channels come
      // from the result, as a render may change both.
      TSamplePattern pattern =
          source != nullptr ? static_cast<TSamplePattern const&>(*source) : *record.Result;
      pattern.SampleRate = record.Result->SampleRate;
      pattern.Channels = record.Result->Channels;
      target = NewEmptyWave(pattern);
      target->SetChanged(true);
      if (!record.Originator.IsEmpty())
        target->SetOriginator(record.Originator);
      // The new document begins at 0, so the range moves there: 100 to 299 becomes 0 to 199.
      end = end - start;
      start = 0;
    } else {
      target = source;
    }
    if (target == nullptr || result == nullptr) {
      delete memento;
      if (result != nullptr)
        result->Delete();
      return nullptr;
    }
    std::uint32_t const mask = record.NewDocument ? target->GetChannelMask() : record.Channels;
    // Read now because the result wave is deleted before the selection is set.
    std::int64_t const resultLength = result->GetLength();
    target->ReplaceRangeFromWave(start, end, mask, *result, 0);
    target->SampleRate = result->SampleRate;
    target->EqualizeChannelLengths(true);
    target->ExchangeBusyFlag(0);
    result->Delete();
    // Cleared so that the handler below does not delete it a second time if a later step throws;
    // the memento is treated the same way once adopted.
    result = nullptr;
    if (!record.NewDocument) {
      if (memento != nullptr) {
        target->AdoptMemento(memento);
        memento = nullptr;
      }
      // Selects what was put in, which may be longer or shorter than the old range: 500 frames at
      // start 100 select 100 to 599.
      target->SetSelection(start, start + resultLength - 1, mask, false);
      target->SetChanged(true);
      target->NotifyAllViews();
      PostFlushPlayback(target);
      target->UpdateViewTitles();
      return target;
    }
    if (record.Show)
      OpenViewOnWave(*target);
    return target;
  } catch (AException const& error) {
    delete memento;
    if (result != nullptr)
      result->Delete();
    // A new document is discarded after an error, but the source wave is the user's own and stays
    // open.
    if (target != nullptr && target != source)
      target->Delete();
    TString<char> const text = error.why();
    WarnAudioUser(text.IsEmpty() ? ProgramText(kTextWriterFailed) : text.c_str());
    return nullptr;
  }
}

// Translates the writer's message into a record. Originator keeps its empty default, so a new
// document made this way gets none set. A view opens just for new documents, as a replaced range
// belongs to a wave already there.
TProcessedWaveRecord ProcessedWaveRecordOf(MessTerminateWaveProcess const& message) {
  TProcessedWaveRecord record;
  record.Source = message.Source;
  record.Start = message.Start;
  record.End = message.End;
  record.Result = message.File;
  record.NewDocument = message.Replace == 0;
  record.Show = record.NewDocument;
  record.Undoable = true;
  record.OpenResultFile = true;
  record.Description = message.Description;
  // A render names its channels in the first value; other writers replace
  // the channels their result has.
  record.Channels = message.Values[0] > 0 ? static_cast<std::uint32_t>(message.Values[0])
                    : message.Pattern.GetChannelCount() == 1 ? 1u
                                                             : 3u;
  return record;
}

// Answers 1 when a document received the result, else 0.
std::int32_t HandleProcessedWaveMessage(MessTerminateWaveProcess& message) {
  return ApplyProcessedWave(ProcessedWaveRecordOf(message)) != nullptr ? 1 : 0;
}
