// The wave's side of remote control: option texts applied, replies sent.
#include "foundation/text/StringUtilities.h"
#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveOptions.h"

#include <cinttypes>
#include <cstdio>

namespace {

// The commands of the time rulers that show bars and time code.
enum : int { kRulerBars = 149, kRulerTimecode = 143 };

TString<char> Narrow(TFileName const& name) {
  return name.GetName().to_astr();
}

} // namespace

// Applies a text in a fixed order: link, cursor, selection, then rulers and zoom through the view
// hooks. Texts that arrive while a reply is being sent are ignored.
void TWave::ExecuteOpenOptions(TString<char> const& options, bool notify) {
  if (IsSendingToRequester())
    return;
  WaveOptions record;
  // Must be set before parsing, because "CH=2" is judged against it.
  record.Stereo = Channels.GetLayout() == 3;
  ParseWaveOptions(options.c_str(), options.GetLength(), record);
  // Comes before the cursor is set, so that SetCursor already sees the new link when it decides
  // whether to report.
  if (record.HasLink && !AreEqual(record.Link.c_str(), Link.c_str()))
    Link = record.Link;
  if (record.Cursor >= 0)
    SetCursor(record.ChannelMask, record.Cursor, false, true);
  if (record.SelectionStart >= 0) {
    // A start of 0 with end -1 clears the selection; a start of -1, from a pair that does not
    // stand, leaves the present one alone.
    if (record.SelectionEnd < 0) {
      ClearSelection(notify);
    } else {
      SetSelection(record.SelectionStart, record.SelectionEnd, record.ChannelMask, notify);
      if (record.Cursor < 0)
        SetCursor(record.ChannelMask, record.SelectionStart, false, true);
    }
  }
  TWaveViewHooks const& hooks = WaveViewHooks();
  int refresh = 0;
  if (record.Tempo != 0.0 || record.Ticks != 0 || record.BeatsPerMeasure != 0 ||
      record.BeatUnit != 0)
    refresh = kRulerBars;
  // Only one ruler command is sent, and time code wins over bars when the text gives both.
  if (record.FrameRate > 1.0)
    refresh = kRulerTimecode;
  bool const offsetChanged =
      hooks.ApplyRulerOptions != nullptr && hooks.ApplyRulerOptions(*this, record);
  if (record.ZoomEnd >= record.ZoomStart && hooks.ShowRange != nullptr)
    hooks.ShowRange(*this, record.ZoomStart, record.ZoomEnd);
  if (notify && offsetChanged)
    NotifyWaveViews(0, 0, 0);
  if (refresh != 0 && hooks.CommandRulers != nullptr)
    hooks.CommandRulers(*this, refresh);
}

void TWave::ReportSaved(TFileName const& oldName, TFileName const& newName) {
  NotifyReferentsAboutNewFileName();
  if (HWND const requester = GetRequesterWindow()) {
    // The old name leads the reply, as in "old.wav|SAVED=new.wav", so the receiver can tell which
    // wave was meant.
    TString<char> const reply = Narrow(oldName) + "|SAVED=" + Narrow(newName);
    SendTextToRequester(requester, reply.c_str());
  }
  FlagWaveChange();
}

void TWave::ReportCursor() {
  HWND const requester = GetRequesterWindow();
  if (requester == nullptr)
    return;
  // A 64-bit number needs at most 20 characters with its sign, plus the zero.
  char position[32];
  std::snprintf(position, sizeof position, "%" PRId64, Cursor);
  TString<char> const reply = Narrow(GetFileName()) + "|CRS=" + position;
  SendTextToRequester(requester, reply.c_str());
}
