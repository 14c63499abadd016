// The edits of the audio document. Segment edits rearrange the channel
// chains and never touch samples; reverse and mix write a temporary file at
// the document's depth (never below it) and lay it over the range; inversion
// and DC removal go through the offline rendering.
#include "foundation/errors/TException.h"
#include "foundation/text/StringUtilities.h"
#include "framework/gadgets/StatusBar.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/RegionXml.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/document/WaveUndo.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

TString<char> Text(int position) {
  return TString<char>(ProgramText(position));
}

// Looks at bits 0 and 1 alone, so the result is 0 to 2 and fits the two-entry block arrays used
// below.
int CountChannels(std::uint32_t mask) {
  return ((mask & 1u) ? 1 : 0) + ((mask & 2u) ? 1 : 0);
}

TFileBufferSpec ReadSpec() {
  TFileBufferSpec spec;
  InitFileBufferSpec(spec, 133, 0, 0xC0000000u, 2);
  return spec;
}

using TUseHold = TAudioObjectUseHold;

// Ties the wave lock to a scope, so an exception releases it too. Holds nest on one wave: Paste
// keeps one while the RunEdit inside InsertWave takes another.
class TLockHold {
public:
  explicit TLockHold(TWave& wave) : Wave(wave) { Wave.LockAccess(); }
  ~TLockHold() { Wave.UnlockAccess(); }
  TLockHold(TLockHold const&) = delete;
  TLockHold& operator=(TLockHold const&) = delete;

private:
  TWave& Wave;
};

// The frame every modifying edit runs in: refused while in use, use counter
// and (unless the edit takes its own locks) the wave lock held, one
// transaction, playback flushed after the commit. A failure rolls the
// transaction back and equalizes the channels before it goes on.
template <class TChange>
void RunEdit(TWave& wave, std::uint32_t kind, TString<char> const& description, bool record,
             bool check, bool lock, TChange change) {
  // Callers that have already asked CanModify pass check as false, which avoids asking twice in
  // one edit.
  if (check && !wave.CanModify(true))
    return;
  TUseHold const use(wave);
  // Declared outside the try block, so the lock is still held while the catch block equalizes the
  // channels.
  std::unique_ptr<TLockHold> held(lock ? new TLockHold(wave) : nullptr);
  try {
    // The transaction lives inside the try block. Its destructor therefore runs before the catch
    // block, and equalizing works on the chains as the rollback left them.
    TWaveEditTransaction edit(wave, kind, description, 0, false, record);
    change();
    edit.Commit();
    PostFlushPlayback(&wave);
  } catch (...) {
    wave.EqualizeChannelLengths(false);
    throw;
  }
}

// The magnitude of a float sample at 24-bit scale, held at full scale.
std::int32_t Magnitude24(float sample) {
  // Scales by 2 to the 23rd: -0.5 gives 4194304, while 1.0 would give 8388608 and is held at
  // 8388607. Comparing before the cast also keeps samples far above full scale from overflowing
  // the integer.
  double const v = std::fabs(double(sample) * 8388608.0);
  return v >= 8388607.0 ? 0x7FFFFF : static_cast<std::int32_t>(v);
}

// A writer of a temporary file of the document's rate and the channels,
// stored at the larger of the temporary resolution and the document's own
// depth (float stays float); Finish opens it as a wave.
class TTempWaveWriter {
public:
  // The wave serves as the pattern for the format, while channel count, rate and length are set
  // here. The length must be known up front, so callers compute the frame count before the first
  // Write.
  TTempWaveWriter(TWave& wave, int channels, std::int64_t frames) {
    TAudioWriterDescription d;
    d.SourcePattern = wave;
    d.Start = 0;
    d.Length = static_cast<std::int32_t>(frames);
    d.SelectedChannels = channels;
    d.BlockChannels = channels;
    d.BlockRate = wave.SampleRate;
    d.MakePeaks = false;
    Writer = std::make_unique<TAudioFileWriter>(d);
  }
  // Throws on failure. The callers write the whole temporary file before they enter RunEdit, so a
  // failed write leaves the document's chains as they were.
  void Write(float* const* blocks, long frames) {
    if (!Writer->WriteSamples(blocks, frames, -1))
      TExceptionThrower(false).SetAndThrow(ProgramText(kTextWriterFailed));
  }
  // Call once, after the last Write. The caller owns the returned wave and keeps it in a TWavePtr.
  TWave* Finish() {
    TAudioFile* file = nullptr;
    TWriterCloseRequest request;
    InitWriterCloseRequest(request);
    request.Reopen = 1;
    request.AudioFileOut = &file;
    // A successful Close is not enough: the reopened file must also have come back through
    // AudioFileOut, since the wave is built on it.
    if (!Writer->Close(true, &request) || file == nullptr)
      TExceptionThrower(false).SetAndThrow(ProgramText(kTextWriterFailed));
    TWave* const result = OpenWaveDocument(file, TFileName(), false, nullptr);
    result->AddToMenuHistory(false);
    return result;
  }

private:
  std::unique_ptr<TAudioFileWriter> Writer;
};

// Lets a unique_ptr end a wave through its own Delete method instead of a delete expression.
struct TWaveDeleter {
  void operator()(TWave* wave) const {
    if (wave != nullptr)
      wave->Delete();
  }
};
using TWavePtr = std::unique_ptr<TWave, TWaveDeleter>;

// Reads frames first..first+count-1 of the masked channels; frames past the
// end read as silence.
void ReadFrames(TWave& wave, std::uint32_t mask, std::int64_t first, long count,
                float* const* blocks) {
  // Blocks are packed by mask: with mask 2 the right channel lands in blocks[0]. Both n and the
  // buffers must agree with the mask the caller passes.
  int const n = CountChannels(mask & wave.GetChannelMask());
  for (int c = 0; c < n; ++c)
    std::fill(blocks[c], blocks[c] + count, 0.0f);
  std::int64_t const length = wave.GetLength();
  if (first >= length || count <= 0 || n == 0)
    return;
  // The blocks were zeroed above, so a short read needs no further filling. With a length of 1000,
  // first 900 and count 300, 100 frames are read and the last 200 stay silent. MixFrom relies on
  // this when it mixes past the end.
  long const available = static_cast<long>(std::min<std::int64_t>(count, length - first));
  wave.ReadSamples(blocks, static_cast<long>(first), available, mask, ReadSpec());
}

constexpr std::size_t kBlock = std::size_t(kRenderBlockFrames);

// Caps frame counts at the largest 32-bit value, because the progress bar takes a long, which has
// 32 bits on Windows. Low values pass unchanged.
std::int64_t MakeLong(std::int64_t a) {
  return std::min<std::int64_t>(a, 0x7FFFFFFF);
}

// Both peak searches read the range block by block under the search's
// progress bar and stop at the first frame the visitor calls full
// (visit(blocks, index in block, frame) answers true).
template <class TVisit>
void ScanFrames(TWave& wave, std::uint32_t mask, std::int64_t start, std::int64_t end,
                TVisit visit) {
  // The range includes its end, hence the + 1: 100..199 is 100 frames.
  AutoProgressBar bar(static_cast<long>(MakeLong(end - start + 1)),
                      ProgramText(kTextEditPeakSearch), true, 500);
  std::vector<float> a(kBlock), b(kBlock);
  float* blocks[2] = {a.data(), b.data()};
  bool full = false;
  // The flag ends both loops, so once the visitor answers true no further block is read. Visitors
  // keep their results in variables captured by reference, since the visitor itself is passed by
  // value.
  for (std::int64_t at = start; at <= end && !full; at += kRenderBlockFrames) {
    bar.NotifyProgress(static_cast<long>(MakeLong(at - start)), StatusBar::ThrowOnCancel);
    long const count = static_cast<long>(std::min<std::int64_t>(kRenderBlockFrames, end - at + 1));
    ReadFrames(wave, mask, at, count, blocks);
    for (long i = 0; i < count && !full; ++i)
      full = visit(blocks, i, at + i);
  }
}

} // namespace

// ---------------------------------------------------------------------------
// Peak searches.

void TWave::FindPeakLevel(std::uint32_t channels, std::int64_t start, std::int64_t end,
                          std::int32_t* peak0, std::int32_t* peak1) {
  // Indexed by block channel, not by document channel; the two differ when just the right channel
  // is searched.
  std::int32_t peaks[2] = {0, 0};
  std::uint32_t const mask = channels & GetChannelMask();
  int const n = CountChannels(mask);
  // With no matching channel or an empty range the scan is skipped, and the outputs receive 0.
  if (n > 0 && end >= start) {
    TUseHold const use(*this);
    ScanFrames(*this, mask, start, end, [&](float* const* blocks, long i, std::int64_t) {
      bool full = true;
      for (int c = 0; c < n; ++c) {
        peaks[c] = std::max(peaks[c], Magnitude24(blocks[c][i]));
        // The scan may stop only when each searched channel has reached full scale. One full
        // channel says nothing about the peak of the other.
        full = full && peaks[c] >= 0x7FFFFF;
      }
      return full;
    });
  }
  // Block channels follow the mask; the outputs follow the document's.
  std::int32_t const left = (mask & 1u) ? peaks[0] : 0;
  // With mask 2 there is one block, so the right peak sits in peaks[0] and left reports 0. With
  // mask 3 it sits in peaks[1].
  std::int32_t const right = (mask & 2u) ? peaks[(mask & 1u) ? 1 : 0] : 0;
  if (peak0 != nullptr)
    *peak0 = left;
  if (peak1 != nullptr)
    *peak1 = right;
}

// Reduces the louder channel from 24-bit to 16-bit scale: 4194304 >> 8 is 16384, and full scale
// 8388607 >> 8 is 32767.
std::int32_t TWave::FindPeakLevel(std::int64_t from, std::int64_t to, std::uint32_t channels) {
  std::int32_t left = 0;
  std::int32_t right = 0;
  FindPeakLevel(channels, from, to, &left, &right);
  return std::min(std::max(left, right) >> 8, 32767);
}

// On input, channels selects what to search; on output it names the one channel holding the peak.
// In a silent or empty range it stays unchanged and the returned position is 0.
std::int32_t TWave::FindPeakPosition(std::uint32_t& channels, std::int64_t start, std::int64_t end,
                                     std::int16_t* peak) {
  std::uint32_t const mask = channels & GetChannelMask();
  int const n = CountChannels(mask);
  std::int32_t best = 0;
  std::int64_t where = 0;
  if (n > 0 && end >= start) {
    TUseHold const use(*this);
    ScanFrames(*this, mask, start, end, [&](float* const* blocks, long i, std::int64_t frame) {
      for (int c = 0; c < n; ++c) {
        std::int32_t const m = Magnitude24(blocks[c][i]);
        // The strict comparison keeps the earliest of equal peaks, and the left channel if both
        // reach the same value in one frame.
        if (m > best) {
          best = m;
          where = frame;
          // With both channels searched, the block index chooses the bit. Otherwise the mask
          // already names the single channel.
          channels = (mask == 3u ? (c == 0 ? 1u : 2u) : mask);
          // No later sample can exceed the held maximum, so the search can end here.
          if (m >= 0x7FFFFF)
            return true;
        }
      }
      return false;
    });
  }
  if (peak != nullptr)
    *peak = static_cast<std::int16_t>(best >> 8);
  return static_cast<std::int32_t>(where);
}

// ---------------------------------------------------------------------------
// The clipboard.

void TWave::CopyRangeToClipboard(std::int32_t const* range, std::uint32_t channels, bool,
                                 bool join) {
  // The region text is published before the audio chains are replaced. The call below needs its ::
  // because the member CopyToClipboard hides the free function.
  TString<char> const text = BuildRegionXml(*this, range, join);
  ::CopyToClipboard(text.c_str());
  TWave* clipboard = GetClipboardWaveDocument();
  // The clipboard document is created on the first copy, with this wave as its model, and reused
  // afterwards.
  if (clipboard == nullptr) {
    clipboard = CreateWaveDocument(*this, TFileName(ProgramText(kTextEditClipboardName)), false,
                                   range[0], range[1], true);
    clipboard->Format.SetCode(kSfInt24LE);
    SetClipboardWaveDocument(clipboard);
  }
  try {
    TLockHold const lock(*clipboard);
    clipboard->Channels = Channels;
    // Chooses the clipboard channel for the right channel's copy. Copying both puts left in 0 and
    // right in 1; copying right alone leaves next at 0, so the copy lands in the first channel.
    int next = 0;
    if (channels & 1u) {
      clipboard->GetChannel(0).AssignAndDelete(GetChannel(0).CopyRange(range[0], range[1]));
      next = 1;
    } else {
      clipboard->GetChannel(0).Clear();
    }
    if ((channels & 2u) && GetChannelCount() == 2)
      clipboard->GetChannel(next).AssignAndDelete(GetChannel(1).CopyRange(range[0], range[1]));
    else
      clipboard->GetChannel(next).Clear();
    // With next at 0 the code above has dealt with the first channel alone, so old audio in the
    // second must be removed here.
    if (next == 0)
      clipboard->GetChannel(1).Clear();
    clipboard->SampleRate = SampleRate;
  } catch (...) {
    // The chains are replaced one after the other and no transaction guards the clipboard here, so
    // a failure in between can leave them with different lengths.
    clipboard->EqualizeChannelLengths(false);
    throw;
  }
}

void TWave::CopyToClipboard(bool join) {
  // The clipboard document cannot be copied onto itself.
  if (Clipboard)
    return;
  TUseHold const use(*this);
  std::int32_t const range[2] = {static_cast<std::int32_t>(SelectionStart),
                                 static_cast<std::int32_t>(SelectionEnd)};
  // A negative selection start passes no channels, which empties the clipboard's chains instead of
  // keeping the previous audio.
  CopyRangeToClipboard(range, SelectionStart < 0 ? 0u : GetActiveChannels(), false, join);
}

void TWave::Cut(bool record) {
  if (Clipboard || !CanModify(true))
    return;
  RunEdit(*this, 3, Text(kTextEditCut), record, false, true, [&] {
    // Kept in locals because ClearSelection runs before SetCursor still needs the start.
    std::int64_t const start = SelectionStart;
    std::int64_t const end = SelectionEnd;
    std::uint32_t const active = start < 0 ? 0u : GetActiveChannels();
    std::int32_t const range[2] = {static_cast<std::int32_t>(start),
                                   static_cast<std::int32_t>(end)};
    // The copy must come before the deletion, which removes these frames from the chains.
    CopyRangeToClipboard(range, active, false, false);
    TWave* const clipboard = GetClipboardWaveDocument();
    {
      TLockHold const lock(*clipboard);
      if (HasSelectionOnChannels(1))
        GetChannel(0).DeleteRange(start, end);
      if (HasSelectionOnChannels(2) && GetChannelCount() == 2)
        GetChannel(1).DeleteRange(start, end);
    }
    // A cut on one channel leaves unequal lengths: removing 100 frames from the left of a
    // 1000-frame stereo wave gives 900 against 1000.
    EqualizeChannelLengths(true);
    ClearSelection(false);
    // During playback the cursor is left alone; otherwise it goes to where the removed range
    // began.
    if (!IsPlayingObject(this) && start >= 0)
      SetCursor(active, start, false, false);
    clipboard->NotifyAllViews();
    NotifyAllViews();
  });
}

// ---------------------------------------------------------------------------
// Insertion and paste.

void TWave::InsertWave(std::int64_t position, std::uint32_t channels, std::uint32_t mode,
                       TWave& source, std::int64_t sourceStart, std::int64_t sourceEnd,
                       std::uint32_t sourceChannels, bool notify, bool select, bool record,
                       bool check, TString<char> const& description) {
  // The mode is a set of bits: 1 deletes the selection first and inserts in its place, 2
  // overwrites instead of inserting, 4 goes to the end, 8 to the beginning. If both 4 and 8 are
  // set, 4 wins. The last two replace the position argument.
  RunEdit(*this, 1, description, record, check, true, [&] {
    std::uint32_t const sourceMask = sourceChannels & source.GetChannelMask();
    if (mode & 4u)
      position = GetLength();
    else if (mode & 8u)
      position = 0;
    // The pieces are copied before the target changes, so a source that is this same wave is still
    // read in its old state.
    std::unique_ptr<TVirtualFile> first;
    std::unique_ptr<TVirtualFile> second;
    {
      TLockHold const lock(source);
      if (sourceMask & 1u)
        first.reset(source.GetChannel(0).CopyRange(sourceStart, sourceEnd));
      if ((sourceMask & 2u) && source.GetChannelCount() == 2)
        second.reset(source.GetChannel(1).CopyRange(sourceStart, sourceEnd));
    }
    // If just one source channel was copied, both entries point to it, so a mono source can fill
    // both target channels. They are null only when nothing was copied.
    TVirtualFile* const copies[2] = {first ? first.get() : second.get(),
                                     second ? second.get() : first.get()};
    std::uint32_t touched = 0;
    std::int64_t at = position;
    for (int i = 0; i < GetChannelCount() && i < 2 && copies[0] != nullptr; ++i) {
      if (!(channels & (1u << i)))
        continue;
      std::int64_t here = position;
      // Decided per channel: one with a selection loses it and takes the audio at SelectionStart,
      // while one without uses the given position.
      if ((mode & 1u) && HasSelectionOnChannel(i == 1)) {
        GetChannel(i).DeleteRange(SelectionStart, SelectionEnd);
        here = SelectionStart;
      }
      // Both calls take the chain by reference, as the same copy may serve the second channel too.
      if (mode & 2u)
        GetChannel(i).OverwriteWithCopy(*copies[i], here);
      else
        GetChannel(i).InsertFile(*copies[i], here);
      at = here;
      touched |= 1u << i;
    }
    EqualizeChannelLengths(true);
    if (notify) {
      // The selection end is inclusive: source frames 0..99 placed at 500 select 500..599. If no
      // channel was touched, the selection stays.
      if (select && touched != 0)
        SetSelection(at, at + (sourceEnd - sourceStart), touched, false);
      NotifyAllViews();
    }
  });
}

void TWave::Paste(std::uint32_t mode, int copies) {
  TWave* const clipboard = GetClipboardWaveDocument();
  if (clipboard == nullptr || copies < 1 || !CanModify(true))
    return;
  TUseHold const use(*this);
  // Held across the whole loop, so the lock is not released between two copies.
  TLockHold const lock(*this);
  TString<char> const text = Text(kTextEditPaste);
  try {
    std::uint32_t channels = 0;
    std::int64_t position = 0;
    // Bits 4 and 8 fix the place, and InsertWave works it out anew for each copy. At the beginning
    // each later copy goes in front of the earlier ones, which gives the same audio as the copies
    // are identical.
    if (mode & 12u) {
      channels = GetChannelCount() == 1 ? 1u : GetActiveChannels();
      // A selection start beyond its end means that nothing is selected, so the paste goes to the
      // current position.
      position = (mode & 4u) ? GetLength() : 0;
    } else if (SelectionStart > SelectionEnd) {
      position = GetCurrentPosition();
      channels = GetActiveChannels();
    } else {
      position = SelectionStart;
      // A selection is replaced: bit 1 has it deleted, and clearing bit 2 makes the paste insert
      // instead of overwriting what follows.
      mode = (mode | 1u) & ~2u;
      channels = SelectionStart < 0 ? 0u : GetActiveChannels();
    }
    std::int64_t const length = clipboard->GetLength();
    std::uint32_t const sourceChannels =
        clipboard->GetSourceChannelMask(0) | clipboard->GetSourceChannelMask(1);
    for (int k = 0; k < copies; ++k) {
      // Copies follow each other without gaps: three copies of 100 frames at 500 go to 500, 600
      // and 700. The check is off because CanModify was asked above. Views are notified here for a
      // single copy; several wait until the loop is done.
      InsertWave(position + k * length, channels, mode, *clipboard, 0, length - 1, sourceChannels,
                 copies == 1, true, true, false, text);
      if (copies == 1)
        break;
      // The first copy has already replaced the selection. Dropping both the selection and bit 1
      // keeps later copies from deleting a range again.
      if (k == 0) {
        DoNotSaveUndoMementosWithName(text.c_str());
        ClearSelection(false);
        mode &= ~1u;
      }
    }
    if (copies >= 2) {
      // Three copies of 100 frames at 500 select 500..799, the end being inclusive.
      SetSelection(position, position + copies * length - 1, channels, false);
      NotifyAllViews();
    }
    SaveUndoMementosWithAnyName();
    PostFlushPlayback(this);
  } catch (...) {
    // Repeats the call of the normal path, so the restriction set after the first copy does not
    // outlast a failed paste.
    SaveUndoMementosWithAnyName();
    EqualizeChannelLengths(false);
    throw;
  }
}

// ---------------------------------------------------------------------------
// Moves, delete, silence.

void TWave::MoveRange(std::uint32_t channels, std::int64_t destination,
                      std::uint32_t sourceChannels, std::int64_t start, std::int64_t end,
                      bool record) {
  // The range is cut before it is inserted, so for a channel that lost it the destination counts
  // in the shortened chain. After cutting 100..199, destination 500 is the place that was frame
  // 600 before.
  RunEdit(*this, 3, Text(kTextEditMove), record, true, true, [&] {
    std::unique_ptr<TVirtualFile> pieces[2];
    if (sourceChannels & 1u)
      pieces[0].reset(GetChannel(0).CutRange(start, end));
    if ((sourceChannels & 2u) && GetChannelCount() == 2)
      pieces[1].reset(GetChannel(1).CutRange(start, end));
    // A single cut piece stands in for the other, so audio taken from one channel can go to either
    // channel or to both.
    TVirtualFile* const left = pieces[0] ? pieces[0].get() : pieces[1].get();
    TVirtualFile* const right = pieces[1] ? pieces[1].get() : pieces[0].get();
    if ((channels & 1u) && left != nullptr)
      GetChannel(0).InsertFile(*left, destination);
    if ((channels & 2u) && GetChannelCount() == 2 && right != nullptr)
      GetChannel(1).InsertFile(*right, destination);
    EqualizeChannelLengths(true);
    SetSelection(destination, destination + end - start, channels, false);
    NotifyAllViews();
  });
}

void TWave::MoveRangeOverwriting(std::uint32_t channels, std::int64_t destination,
                                 std::int64_t start, std::int64_t end, bool record) {
  // Here each channel moves its own audio. Unlike MoveRange, nothing crosses from one channel to
  // the other.
  RunEdit(*this, 1, Text(kTextEditMove), record, true, true, [&] {
    for (int i = 0; i < GetChannelCount() && i < 2; ++i)
      if (channels & (1u << i))
        GetChannel(i).MoveRangeTo(start, end, destination);
    EqualizeChannelLengths(true);
    SetSelection(destination, destination + end - start, channels, false);
    NotifyAllViews();
  });
}

void TWave::DeleteRange(std::uint32_t channels, std::int64_t start, std::int64_t end, bool record) {
  RunEdit(*this, 3, Text(kTextEditDelete), record, true, true, [&] {
    for (int i = 0; i < GetChannelCount() && i < 2; ++i)
      if (channels & (1u << i))
        GetChannel(i).DeleteRange(start, end);
    // Deleting from one channel alone makes it shorter than the other, so the lengths must be
    // matched before the views are told.
    EqualizeChannelLengths(true);
    ClearSelection(false);
    if (!IsPlayingObject(this))
      SetCursor(channels, start, false, false);
    NotifyAllViews();
  });
}

void TWave::SilenceRange(std::uint32_t channels, std::int64_t start, std::int64_t end,
                         bool record) {
  RunEdit(*this, 1, Text(kTextEditSilence), record, true, true, [&] {
    for (int i = 0; i < GetChannelCount() && i < 2; ++i)
      if (channels & (1u << i))
        GetChannel(i).SilenceRange(start, end);
    EqualizeChannelLengths(true);
    NotifyAllViews();
  });
}

void TWave::InsertSilence(std::uint32_t channels, std::int64_t start, std::int64_t end, bool record,
                          bool skipEqualizing) {
  RunEdit(*this, 3, Text(kTextEditInsertSilence), record, true, true, [&] {
    AutoDisplayDuration const duration(Text(kTextEditInsertSilence));
    // The insertion wants a frame count, not an end: 100..199 becomes 100 frames at 100.
    for (int i = 0; i < GetChannelCount() && i < 2; ++i)
      if (channels & (1u << i))
        GetChannel(i).InsertSilence(start, end - start + 1);
    // A caller that skips this may be left with channels of different lengths and has to even them
    // out itself.
    if (!skipEqualizing)
      EqualizeChannelLengths(true);
    NotifyAllViews();
  });
}

void TWave::PadChannelsWithSilence(std::uint32_t channels, std::int64_t frames) {
  if (!CanModify(true))
    return;
  // Works on the chains directly, without RunEdit: no transaction is opened, lengths are not
  // equalized and views are not notified. Callers that need these must provide them.
  TUseHold const use(*this);
  TLockHold const lock(*this);
  for (int i = 0; i < GetChannelCount() && i < 2; ++i)
    if (channels & (1u << i))
      GetChannel(i).AppendSilence(frames);
}

void TWave::AppendSilence(std::int64_t frames, bool record) {
  if (frames <= 0 || !CanModify(true))
    return;
  TWavePtr silence;
  {
    TUseHold const use(*this);
    // One channel is enough, because InsertWave uses a mono piece for both target channels.
    TTempWaveWriter writer(*this, 1, frames);
    std::vector<float> zeros(kBlock, 0.0f);
    float* blocks[1] = {zeros.data()};
    // The same zeroed buffer is written again and again, with a shorter count for the last block.
    for (std::int64_t done = 0; done < frames; done += kRenderBlockFrames)
      writer.Write(blocks,
                   static_cast<long>(std::min<std::int64_t>(kRenderBlockFrames, frames - done)));
    silence.reset(writer.Finish());
  }
  RunEdit(*this, 1, Text(kTextEditPaste), record, false, true, [&] {
    // Mode 4 puts the silence at the end, so the position of 0 has no effect. The inner edit
    // passes record as false and leaves recording to the transaction around it. The check is off
    // as well, since CanModify was asked at the start.
    InsertWave(0, 3, 4, *silence, 0, frames - 1, 1, false, true, false, false,
               Text(kTextEditPaste));
  });
}

void TWave::SwapChannels(TSwapArgs const& args) {
  // There must be two channels to exchange; with any other mask nothing happens.
  if (GetChannelMask() != 3u)
    return;
  RunEdit(*this, 1, Text(kTextEditSwap), args.Record, true, true, [&] {
    AutoDisplayDuration const duration(Text(kTextEditSwap));
    // Both copies must exist before the first Overwrite, or the second channel would receive its
    // own audio back.
    std::unique_ptr<TVirtualFile> left(GetChannel(0).CopyRange(args.Start, args.End));
    std::unique_ptr<TVirtualFile> right(GetChannel(1).CopyRange(args.Start, args.End));
    // The release gives up ownership, so the chain belongs to Overwrite from here on.
    GetChannel(0).Overwrite(right.release(), args.Start);
    GetChannel(1).Overwrite(left.release(), args.Start);
    SetSelection(args.Start, args.End, 3, false);
    NotifyAllViews();
  });
}

// ---------------------------------------------------------------------------
// Reverse and mix: through a temporary file.

void TWave::ReverseRange(std::uint32_t channels, std::int64_t start, std::int64_t end,
                         bool record) {
  std::uint32_t const mask = channels & GetChannelMask();
  // A range of one frame is its own reverse, so it is left out along with empty ranges.
  if (start >= end || mask == 0 || !CanModify(true))
    return;
  TUseHold const use(*this);
  int const n = CountChannels(mask);
  std::int64_t const frames = end - start + 1;
  // Declared outside the inner scope so that the temporary wave outlives the edit that reads it,
  // while the writer and progress bar are gone before that edit starts.
  TWavePtr temporary;
  {
    TTempWaveWriter writer(*this, n, frames);
    AutoProgressBar bar(static_cast<long>(MakeLong(frames)), ProgramText(kTextEditReverse), true,
                        500);
    std::vector<float> a(kBlock), b(kBlock);
    float* blocks[2] = {a.data(), b.data()};
    // Walks from the end to the start and reverses each block in itself. With blocks of 4 frames
    // and a range of 0..9, it reads 6..9, 2..5 and 0..1, and the file receives frames 9 down to 0.
    for (std::int64_t last = end; last >= start; last -= kRenderBlockFrames) {
      bar.NotifyProgress(static_cast<long>(MakeLong(end - last)), StatusBar::ThrowOnCancel);
      std::int64_t const first = std::max(start, last - kRenderBlockFrames + 1);
      long const count = static_cast<long>(last - first + 1);
      ReadFrames(*this, mask, first, count, blocks);
      for (int c = 0; c < n; ++c)
        std::reverse(blocks[c], blocks[c] + count);
      writer.Write(blocks, count);
    }
    temporary.reset(writer.Finish());
  }
  // Passes lock as false, so this edit runs without the wave lock from RunEdit. The use hold taken
  // above lasts from the first read to the end of the edit.
  RunEdit(*this, 1, Text(kTextEditReverse), record, false, false, [&] {
    OverwriteFromWave(start, mask, *temporary, frames);
    EqualizeChannelLengths(true);
    NotifyAllViews();
  });
}

void TWave::MixFrom(std::uint32_t channels, std::int64_t position, float gain, TWave& source,
                    std::uint32_t mapping, std::int64_t sourceStart, std::int64_t sourceEnd,
                    float sourceGain, bool select, bool record) {
  std::uint32_t const mask = channels & GetChannelMask();
  // An inclusive range may hold a single frame, so only an end before the start is refused.
  if (mask == 0 || sourceEnd < sourceStart || !CanModify(true))
    return;
  TUseHold const use(*this);
  int const n = CountChannels(mask);
  std::int64_t const frames = sourceEnd - sourceStart + 1;
  bool const sourceStereo = source.GetChannelCount() == 2;
  // The source channel each output channel reads.
  int sourceOf[2] = {0, 0};
  {
    int k = 0;
    for (int i = 0; i < 2; ++i)
      if (mask & (1u << i)) {
        // Bit 1 of the mapping gives the left output the source's left channel, otherwise the
        // right; bit 2 gives the right output the source's right channel, otherwise the left. So 3
        // is straight, 0 swapped, 1 left to both and 2 right to both.
        int const wanted = i == 0 ? ((mapping & 1u) ? 0 : 1) : ((mapping & 2u) ? 1 : 0);
        // Entries are packed like the blocks: with mask 2 the right output's choice goes to entry
        // 0. A mono source has just channel 0 to offer.
        sourceOf[k++] = sourceStereo ? wanted : 0;
      }
  }
  TWavePtr temporary;
  {
    TTempWaveWriter writer(*this, n, frames);
    AutoProgressBar bar(static_cast<long>(MakeLong(frames)), ProgramText(kTextEditMix), true, 500);
    std::vector<float> a(kBlock), b(kBlock);
    std::vector<float> s0(kBlock), s1(kBlock);
    float* own[2] = {a.data(), b.data()};
    float* theirs[2] = {s0.data(), s1.data()};
    // Both channels of a stereo source are read, whatever the mapping, so that sourceOf can index
    // the blocks directly.
    std::uint32_t const sourceMask = sourceStereo ? 3u : 1u;
    for (std::int64_t done = 0; done < frames; done += kRenderBlockFrames) {
      bar.NotifyProgress(static_cast<long>(MakeLong(done)), StatusBar::ThrowOnCancel);
      long const count =
          static_cast<long>(std::min<std::int64_t>(kRenderBlockFrames, frames - done));
      // Frames past either end read as silence. With a document of 1000 frames, mixing 300 at 900
      // leaves the source alone, scaled by its gain, in the last 200.
      ReadFrames(*this, mask, position + done, count, own);
      ReadFrames(source, sourceMask, sourceStart + done, count, theirs);
      for (int c = 0; c < n; ++c) {
        float const* from = theirs[sourceOf[c]];
        // Each side has its own gain: 0.5 at gain 0.5 plus 0.25 at gain 1 gives 0.5. The result
        // goes into the own buffer and not into the document, so later blocks still read unmixed
        // audio even if the source is this wave.
        for (long i = 0; i < count; ++i)
          own[c][i] = own[c][i] * gain + from[i] * sourceGain;
      }
      writer.Write(own, count);
    }
    temporary.reset(writer.Finish());
  }
  RunEdit(*this, 1, Text(kTextEditMix), record, false, false, [&] {
    OverwriteFromWave(position, mask, *temporary, frames);
    EqualizeChannelLengths(true);
    // Views are notified here only together with the new selection; without select, the edit just
    // changes the chains.
    if (select) {
      SetSelection(position, position + frames - 1, mask, false);
      NotifyAllViews();
    }
  });
}

// ---------------------------------------------------------------------------
// Inversion and DC offset: rendered.

namespace {

// Mode 2 carries no samples to process and is answered with the finishing code. Otherwise in and
// out have the same number of frames, so Used is passed on.
int InvertBlock(void*, TBlockSet& in, TBlockSet& out, int mode) {
  if (mode == 2)
    return kBlockWriteFinish;
  for (int c = 0; c < in.Count && c < out.Count; ++c)
    for (long i = 0; i < in.Used; ++i)
      out.Channels[c][i] = -in.Channels[c][i];
  out.Used = in.Used;
  return kBlockWrite;
}

int SubtractOffsetBlock(void* user, TBlockSet& in, TBlockSet& out, int mode) {
  if (mode == 2)
    return kBlockWriteFinish;
  // The user pointer must lead to one float for each block channel; RemoveDcOffset supplies two.
  auto const* offsets = static_cast<float const*>(user);
  for (int c = 0; c < in.Count && c < out.Count; ++c)
    for (long i = 0; i < in.Used; ++i)
      out.Channels[c][i] = in.Channels[c][i] - offsets[c];
  out.Used = in.Used;
  return kBlockWrite;
}

// Sums in double, because adding millions of small samples in float would lose the low digits that
// make up the offset.
struct TDcSums {
  double Sum[2] = {0.0, 0.0};
  std::int64_t Count = 0;
};

int SumBlock(void* user, TBlockSet& in, int mode) {
  if (mode == 2)
    return kBlockWriteFinish;
  auto* sums = static_cast<TDcSums*>(user);
  // Sums are indexed by block channel, as are the offsets in SubtractOffsetBlock, so means
  // measured for a channel mask fit a removal with the same mask.
  for (int c = 0; c < in.Count && c < 2; ++c)
    for (long i = 0; i < in.Used; ++i)
      sums->Sum[c] += in.Channels[c][i];
  // Counted once for each block, not for each channel, since both sums are divided by the same
  // frame count.
  sums->Count += in.Used;
  // Reports the input as used up; a measurement has no output block to write.
  return kBlockConsumed;
}

} // namespace

bool TWave::InvertPhase(std::uint32_t channels, std::int64_t start, std::int64_t end) {
  if (!CanModify(true))
    return false;
  std::int64_t const range[2] = {start, end};
  RenderRequest request;
  request.Channels = channels;
  // The request holds a pointer to this local array, so the array must stay alive until
  // RenderWaveRange returns.
  request.Range = range;
  request.Callback = &InvertBlock;
  request.Caption = ProgramText(kTextEditInvert);
  return RenderWaveRange(request);
}

void TWave::MeasureDcOffset(std::uint32_t channels, std::int64_t start, std::int64_t end,
                            float* mean0, float* mean1) {
  TDcSums sums;
  std::int64_t const range[2] = {start, end};
  MeasureWaveRange(channels, range, &SumBlock, &sums, ProgramText(kTextEditDcMeasure));
  // With no frames counted the divisor becomes 1, so both means are 0 instead of a division by
  // zero. If a single channel was summed, the second mean is 0 as well.
  double const count = sums.Count > 0 ? double(sums.Count) : 1.0;
  if (mean0 != nullptr)
    *mean0 = static_cast<float>(sums.Sum[0] / count);
  if (mean1 != nullptr)
    *mean1 = static_cast<float>(sums.Sum[1] / count);
}

bool TWave::RemoveDcOffset(std::uint32_t channels, std::int64_t start, std::int64_t end,
                           float offset0, float offset1) {
  if (!CanModify(true))
    return false;
  // Subtracted as given: a mean of 0.02 from MeasureDcOffset is passed with its sign unchanged.
  // Like range, the array is merely pointed to and must last through the rendering.
  float offsets[2] = {offset0, offset1};
  std::int64_t const range[2] = {start, end};
  RenderRequest request;
  request.Channels = channels;
  request.Range = range;
  request.Callback = &SubtractOffsetBlock;
  request.User = offsets;
  request.Caption = ProgramText(kTextEditDcOffset);
  return RenderWaveRange(request);
}
