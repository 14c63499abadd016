// The base of everything the audio layer shows, selects, plays and processes:
// the sample pattern, cursor, selection, play position and play modes, a busy
// flag for exclusive use (changed only atomically), a lock and a
// publisher. The audio document derives from it; views, players, processors
// and the file writer work on this base alone.
#ifndef PROGRAM_AUDIO_FORMAT_TAUDIOOBJECT_H
#define PROGRAM_AUDIO_FORMAT_TAUDIOOBJECT_H

#include "foundation/files/TFileName.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/sync/TEventPublisher.h"
#include "framework/docview/TView.h"
#include "framework/window/TEventHandler.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/format/TMetaAudioDataSequence.h"
#include "program/shell/CommandIds.h"
#include "program/shell/ProgramGlobals.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

class TCommandEnabler;
class TTaggedInputStream;
class TTaggedOutputStream;
class TDocument;
class TReadAgent;
class TWindow;
struct TFileBufferSpec;

// The second argument of TAudioObject::Play.
enum EPlayType : int {
  kPlayByModes = 0,
  kPlayFromCursor = 1,
  kPlayOutputOnly = 2,
  kPlayFromPosition = 3,
  kPlaySelection = 4,
  kPlayRange = 5,
  kPlayLoop = 7,
  kPlayNothing = 8
};

class TAudioObject : public TSamplePattern,
                     public TEventSubscriber,
                     public TMultithreadedObject,
                     public virtual TEventHandler {
public:
  enum EFlag : std::uint32_t { kLoop = 0x1, kPlayPositionSet = 0x2, kUserCursor = 0x8 };

  TAudioObject();
  explicit TAudioObject(TSamplePattern const& pattern);
  TAudioObject(TAudioObject const& other);
  TAudioObject& operator=(TAudioObject const&) = delete;
  ~TAudioObject() override;

  // The global notifier's events need nothing of an audio object yet.
  void OnNotification(long, long, long, long, TEventPublisher*, long) override;
  void OnEventObject(TEventObject const&) override {}

  virtual bool HasSelectionOnChannel(bool second) const = 0;
  virtual bool HasView() const { return false; }
  virtual std::uint32_t GetChannelMask() const { return Channels.Mask; }
  virtual void ShowCaret(bool) {}
  virtual void ShowPlayPosition(std::int64_t, int) {}
  virtual void NotifyViews(int) {}
  virtual bool CanModify(bool warn);
  virtual bool IsTemporary() const { return false; }
  virtual void Delete() = 0;
  virtual void SetSelectionStart(std::int64_t) {}
  virtual void SetSelectionEnd(std::int64_t) {}
  virtual void OnCursorChanged() {}
  virtual bool BeginExclusiveUse();
  virtual void EndExclusiveUse();
  virtual void SetPlaying(bool) {}
  // Starts playback of the kind an EPlayType names.
  virtual bool Play(int, int, std::int64_t, std::int64_t, TView*, int) { return false; }
  virtual void SetPlayRange(std::int64_t origin, std::int64_t position, bool keep, int reserved,
                            bool clamp);
  virtual bool IsPlayModeAvailable(int) const { return true; }
  virtual bool IsSwitchAvailable(int) const { return true; }
  virtual bool IsSubModeAvailable(int) const { return true; }
  virtual void ScrollView(int) {}
  virtual void OnPlayModeCommand(int command);
  virtual void EnablePlayModeCommand(TCommandEnabler& enabler);
  virtual void EnableSubModeCommand(TCommandEnabler& enabler);
  virtual void EnableSwitchCommand(TCommandEnabler& enabler);
  virtual bool RepositionPlayback(std::int64_t) { return false; }
  virtual void ScrollToShow(std::int64_t, int) {}
  virtual TFileName GetFileName() const = 0;
  virtual HWND GetRequesterWindow() const { return nullptr; }
  virtual bool IsBusySaving() const { return false; }
  virtual void ToggleLoop();
  virtual void SetCursorPosition(std::int64_t position);
  virtual void* GetFileFormatRecord() { return nullptr; }
  virtual TString<char> GetInfoText(int, int) const { return TString<char>(); }
  virtual std::int64_t GetLength() const = 0;
  // Float samples of the channels of a reader, for playback: the frames
  // delivered.
  virtual long ReadSamples(TReadAgent*, float* const*, long, std::int64_t, long, int,
                           TFileBufferSpec const*, int) {
    return 0;
  }
  virtual TReadAgent* CreateReader(TChannelSet const&, TFileBufferSpec const&) { return nullptr; }

  long ExchangeBusyFlag(long value) { return BusyFlag.exchange(value, std::memory_order_acq_rel); }
  bool IsBusy() const { return BusyFlag.load(std::memory_order_acquire) != 0; }
  // One use more or less in the busy count (TAudioObjectUseHold pairs them).
  void EnterUse() { BusyFlag.fetch_add(1, std::memory_order_acq_rel); }
  void LeaveUse() { BusyFlag.fetch_sub(1, std::memory_order_acq_rel); }
  // The selection as "sr" (start, then end) and the cursor as "ca" under
  // the tag; reading keeps the fields that the stream lacks.
  void WriteSelection(TTaggedOutputStream& out, char const* tag) const;
  void ReadSelection(TTaggedInputStream& in, char const* tag);
  std::int64_t GetSelectionLength() const {
    return SelectionStart < 0 ? 0 : SelectionEnd - SelectionStart + 1;
  }
  bool IsAllSelected() const { return SelectionStart == 0 && SelectionEnd == GetLength() - 1; }
  // The engine's play position while this object plays, else the cursor.
  std::int64_t GetCurrentPosition() const;
  // While this object plays, the position the views polled last (when there
  // is one); else the cursor.
  std::int64_t GetShownPosition() const;

  // Where WM_COMMANDs of the loop toggle go: the main frame.
  static void SetCommandWindow(HWND window);
  static HWND GetCommandWindow();

  std::int64_t Cursor = 0;
  std::int64_t Spare = 0;
  std::int64_t SelectionStart = -1;
  std::int64_t SelectionEnd = -2;
  TMetaAudioDataSequence* MetaData = nullptr;
  std::int32_t PlaybackRunning = 0;
  TEventPublisher Publisher;
  // Set by the sync settings on the UI thread and moved by the engine thread
  // at a chased playback's end. Relaxed: values on their own, which publish
  // nothing else.
  std::atomic<std::int32_t> TimeCodeOffset{0};
  std::atomic<std::int32_t> TimeCodeCorrection{0};
  std::int64_t PlayOrigin = -1;
  std::int32_t Reserved = 0;
  std::uint32_t Flags = 0;
  // 1 for exclusive use, or a count of uses (TAudioObjectUseHold), taken and
  // given back on any thread. Acquire/release: whoever finds it free again
  // sees what the last user wrote to the object.
  std::atomic<long> BusyFlag{0};
  std::int64_t RangeStart = -1;
  std::int64_t RangeEnd = -2;
  std::int64_t PlayPosition = 0;
  std::int32_t PlayMode = 1;
  std::int32_t PlaySubMode = 1;
  std::int32_t PlaySwitch = 0;

  // The process-wide time-code values of the "Sync" settings.
  static std::int32_t GlobalTimeCodeOffset;
  static std::int32_t GlobalTimeCodeCorrection;

private:
  void Reset();
};

// The object marked in use (the busy count that IsNotInUse reads) for the
// life of the hold, however the work ends.
class TAudioObjectUseHold {
public:
  explicit TAudioObjectUseHold(TAudioObject& object) : Object(object) { Object.EnterUse(); }
  ~TAudioObjectUseHold() { Object.LeaveUse(); }
  TAudioObjectUseHold(TAudioObjectUseHold const&) = delete;
  TAudioObjectUseHold& operator=(TAudioObjectUseHold const&) = delete;

private:
  TAudioObject& Object;
};

bool IsPlayingObject(TAudioObject const* object);
// The stop box of an audio object in exclusive use (the module's name as
// its caption), for CanModify and the document's in-use test.
void ShowAudioObjectBusy();

// The audio object of the active audio document, or null; the wave views set
// it as their documents gain and lose the focus.
TAudioObject* GetActiveAudioObject();
void SetActiveAudioObject(TAudioObject* object);

// A document view that also remembers the audio object it shows (not owned).
class TAudioObjectView : public TView {
public:
  TAudioObjectView(TAudioObject& object, TDocument& document, TStaticString name,
                   TWindow* window = nullptr);
  TAudioObject& GetAudioObject() const { return Object; }

private:
  TAudioObject& Object;
};

#endif
