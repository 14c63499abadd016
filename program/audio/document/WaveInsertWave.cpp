// The insertion of another wave's range, in the least form that the raw
// file insertion needs; the wave edits complete it beside their siblings.
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveUndo.h"

#include <memory>

namespace {

// The use counter and the wave lock for the time of an edit.
struct TEditScope {
  explicit TEditScope(TWave& wave) : Wave(wave) {
    // Counted as busy before the lock is taken and until after it is released, so the destructor
    // runs in reverse.
    InterlockedIncrement(&Wave.BusyFlag);
    Wave.LockAccess();
  }
  ~TEditScope() {
    Wave.UnlockAccess();
    InterlockedDecrement(&Wave.BusyFlag);
  }
  TEditScope(TEditScope const&) = delete;
  TEditScope& operator=(TEditScope const&) = delete;
  TWave& Wave;
};

} // namespace

// The mode bits combine: 1 replaces a selection, 2 overwrites instead of inserting, 4 puts the
// data at the end and 8 at the start, with 4 winning over 8. A replaced selection overrides the
// position in turn.
void TWave::InsertWave(std::int64_t position, std::uint32_t targetChannels, std::uint32_t mode,
                       TWave& source, std::int64_t sourceStart, std::int64_t sourceEnd,
                       std::uint32_t sourceChannels, bool notify, bool select, bool record,
                       bool checkModifiable, TString<char> const& description) {
  if (checkModifiable && !CanModify(true))
    return;
  // Stands outside the try block, so the transaction ends, committed or not, and the catch block
  // runs while the wave is still locked.
  TEditScope const scope(*this);
  try {
    TWaveEditTransaction edit(*this, kWaveUndoChannels, description, 0, false, record);
    // A mono source has only bit 0: a request for 3 becomes 1, while a request for 2 becomes 0 and
    // nothing is inserted.
    sourceChannels &= source.GetChannelCount() == 1 ? 1u : 3u;
    if (mode & 4u)
      position = GetLength();
    else if (mode & 8u)
      position = 0;
    // The copies are taken before a channel changes, so the range is read as it was even when the
    // source is this same wave.
    std::unique_ptr<TVirtualFile> copies[2];
    for (int channel = 0; channel < 2; ++channel)
      if (sourceChannels & (1u << channel))
        copies[channel].reset(source.GetChannel(channel).CopyRange(sourceStart, sourceEnd));
    // A single copied channel stands in for the other, so mono data can fill both targets. With no
    // copy both are null and the loop below does not run.
    TVirtualFile const* first = copies[0] ? copies[0].get() : copies[1].get();
    TVirtualFile const* second = copies[1] ? copies[1].get() : copies[0].get();
    std::uint32_t touched = 0;
    for (int channel = 0; channel < GetChannelCount() && channel < 2 && first != nullptr;
         ++channel) {
      if (!(targetChannels & (1u << channel)))
        continue;
      std::int64_t at = position;
      if ((mode & 1u) && HasSelectionOnChannel(channel == 1)) {
        ChannelList[std::size_t(channel)].DeleteRange(SelectionStart, SelectionEnd);
        at = SelectionStart;
        // Keeps the new start for the channels that follow and for the selection set at the end.
        position = at;
      }
      TVirtualFile const& copy = channel == 0 ? *first : *second;
      if (mode & 2u)
        ChannelList[std::size_t(channel)].OverwriteWithCopy(copy, at);
      else
        ChannelList[std::size_t(channel)].InsertFile(copy, at);
      touched |= 1u << channel;
    }
    // Inserting into one channel only, or deleting a selection from it, leaves the two unequal in
    // length, so they are levelled before views are told.
    EqualizeChannelLengths(true);
    if (notify) {
      if (select && touched != 0)
        SetSelection(position, position + (sourceEnd - sourceStart), touched, true);
      NotifyAllViews();
    }
    edit.Commit();
    PostFlushPlayback(this);
  } catch (...) {
    EqualizeChannelLengths(false);
    throw;
  }
}
