/*
 * Keeps an audio object's play state in step with user commands and marks exclusive use with an
 * atomic busy flag. Commands change the mode fields, and SetPlayRange picks a position from the
 * play mode, cursor and selection. Playback itself is reached through the AudioFileHooks table;
 * the position getters ask it first and fall back to the cursor. The active object and the command
 * window are process-wide pointers held without ownership.
 */
#include "program/audio/format/TAudioObject.h"

#include "foundation/persistence/TTaggedStream.h"
#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/window/TCommandEnabler.h"
#include "program/audio/format/AudioFileHooks.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/TAudioFile.h"
#include "program/shell/LocalizedTexts.h"

std::int32_t TAudioObject::GlobalTimeCodeOffset = 0;
std::int32_t TAudioObject::GlobalTimeCodeCorrection = 0;

namespace {
HWND CommandWindow = nullptr;
TAudioObject* ActiveObject = nullptr;
} // namespace

HWND TAudioObject::GetCommandWindow() {
  return CommandWindow;
}

void TAudioObject::SetCommandWindow(HWND window) {
  CommandWindow = window;
}

TAudioObject::TAudioObject() : Publisher(TStaticString("AudioObject"), 4, true) {
  Reset();
}

TAudioObject::TAudioObject(TSamplePattern const& pattern)
    : TSamplePattern(pattern), Publisher(TStaticString("AudioObject"), 4, true) {
  Reset();
}

// Takes over only the sample pattern and a deep copy of the meta data; cursor, selection, modes
// and busy flag start at their member defaults, so a copy of a busy object is free.
TAudioObject::TAudioObject(TAudioObject const& other)
    : TSamplePattern(other), TMultithreadedObject(),
      MetaData(other.MetaData ? new TMetaAudioDataSequence(*other.MetaData) : nullptr),
      Publisher(TStaticString("AudioObject"), 4, true) {
  Reset();
  Flags &= ~std::uint32_t(kLoop | kUserCursor);
}

TAudioObject::~TAudioObject() {
  GlobalNotifier().Unsubscribe(0, *this);
  // Without this, GetActiveAudioObject would go on returning a destroyed object.
  if (ActiveObject == this)
    ActiveObject = nullptr;
  if (PlaybackRunning && AudioFileHooks().StopPlayback != nullptr)
    AudioFileHooks().StopPlayback();
  delete MetaData;
}

void TAudioObject::Reset() {
  // Each constructor calls Reset once, and the destructor takes this subscription back.
  GlobalNotifier().Subscribe(nullptr, 0, *this);
  TimeCodeOffset.store(GlobalTimeCodeOffset, std::memory_order_relaxed);
  TimeCodeCorrection.store(GlobalTimeCodeCorrection, std::memory_order_relaxed);
  PlayOrigin = -1;
  Reserved = 0;
  Flags &= ~std::uint32_t(0x2 | 0x4 | 0x10);
}

void TAudioObject::OnNotification(long, long, long, long, TEventPublisher*, long) {}

// Only tests the flag and takes nothing; work that needs the object to itself calls
// BeginExclusiveUse.
bool TAudioObject::CanModify(bool warn) {
  if (!IsBusy())
    return true;
  if (warn)
    ShowAudioObjectBusy();
  return false;
}

void ShowAudioObjectBusy() {
  UvelleMessageBox(nullptr, ProgramText(kTextAudioObjectBusy),
                   gModule != nullptr ? gModule->GetName() : nullptr, MB_OK | MB_ICONSTOP);
}

void TAudioObject::WriteSelection(TTaggedOutputStream& out, char const* tag) const {
  out.MoveDown(tag);
  out.SetValue(static_cast<long long>(SelectionStart), "sr", 0);
  out.SetValue(static_cast<long long>(SelectionEnd), "sr", 1);
  out.SetValue(static_cast<long long>(Cursor), "ca");
  out.MoveUp();
}

void TAudioObject::ReadSelection(TTaggedInputStream& in, char const* tag) {
  if (!in.MoveDown(tag))
    return;
  // The current value is passed as the default, so a missing field changes nothing.
  SelectionStart = in.GetValue(static_cast<long long>(SelectionStart), "sr", 0);
  SelectionEnd = in.GetValue(static_cast<long long>(SelectionEnd), "sr", 1);
  Cursor = in.GetValue(static_cast<long long>(Cursor), "ca");
  in.MoveUp();
}

bool TAudioObject::BeginExclusiveUse() {
  if (IsBusy())
    return false;
  // The exchange returns the former value, so of two threads that both passed the test above, only
  // one gets 0 and wins.
  return ExchangeBusyFlag(1) == 0;
}

// Call only after BeginExclusiveUse returned true: it stores 0 whatever the flag held, a count of
// uses included.
void TAudioObject::EndExclusiveUse() {
  ExchangeBusyFlag(0);
}

void TAudioObject::SetPlayRange(std::int64_t origin, std::int64_t position, bool keep, int,
                                bool clamp) {
  if (keep)
    return;
  if (clamp) {
    // The last frame itself is too late to start from: with 1000 frames, position 998 is kept
    // while 999 falls back to the origin.
    std::int64_t const last = GetLength() - 1;
    PlayOrigin = origin;
    PlayPosition = position < last ? position : origin;
    return;
  }
  if (position >= 0) {
    // In mode 1 a cursor set through SetCursorPosition overrides the position asked for.
    PlayPosition = (PlayMode == 1 && (Flags & kUserCursor)) ? Cursor : position;
    PlayOrigin = origin;
    return;
  }
  // A negative position steps back: to the origin, then the selection start, then 0. With origin
  // 500, selection 200 to 800 and position 700, three calls give 500, 200 and 0. The default
  // selection, -1 to -2, fails the order test and is skipped.
  if (PlayOrigin >= 0 && PlayPosition > PlayOrigin)
    PlayPosition = PlayOrigin;
  else if (SelectionStart <= SelectionEnd && PlayPosition > SelectionStart)
    PlayPosition = SelectionStart < 0 ? 0 : SelectionStart;
  else
    PlayPosition = 0;
}

void TAudioObject::OnPlayModeCommand(int command) {
  std::int32_t const mode = PlayMode, sub = PlaySubMode, sw = PlaySwitch;
  switch (command) {
  case kCmPlayMode1:
  case kCmPlayMode2:
  case kCmPlayMode3:
  case kCmPlayMode4:
    // Relies on the first four mode commands having consecutive ids; the fifth is set apart.
    PlayMode = command - kCmPlayMode1 + 1;
    break;
  case kCmPlayMode5:
    PlayMode = 5;
    break;
  case kCmPlaySwitch0:
  case kCmPlaySwitch1:
    PlaySwitch = command - kCmPlaySwitch0;
    break;
  case kCmSubMode1:
  case kCmSubMode2:
  case kCmSubMode3:
    // Sub modes 4 and 5 leave the loop flag alone, because ToggleLoop posts them after setting it.
    Flags &= ~std::uint32_t(kLoop);
    PlaySubMode = command - kCmSubMode1 + 1;
    break;
  case kCmSubMode4:
    PlaySubMode = 4;
    break;
  case kCmSubMode5:
    PlaySubMode = 5;
    break;
  default:
    return;
  }
  // Choosing the current mode again does not restart playback.
  if ((mode != PlayMode || sub != PlaySubMode || sw != PlaySwitch) && IsPlayingObject(this) &&
      AudioFileHooks().RestartPlayback != nullptr)
    AudioFileHooks().RestartPlayback(*this);
}

void TAudioObject::EnablePlayModeCommand(TCommandEnabler& enabler) {
  // Indexed by the mode, which counts from 1; the range test keeps slot 0 from being read.
  static int const images[] = {130, 130, 131, 132, 133, 138};
  enabler.SetImage(PlayMode >= 1 && PlayMode <= 5 ? images[PlayMode] : 130);
  enabler.Enable(true);
}

void TAudioObject::EnableSubModeCommand(TCommandEnabler& enabler) {
  static int const images[] = {142, 142, 143, 144, 146, 147};
  enabler.SetImage(PlaySubMode >= 1 && PlaySubMode <= 5 ? images[PlaySubMode] : 142);
  enabler.Enable(true);
}

void TAudioObject::EnableSwitchCommand(TCommandEnabler& enabler) {
  enabler.SetImage(PlaySwitch == 1 ? 140 : 139);
  enabler.Enable(true);
}

void TAudioObject::ToggleLoop() {
  Flags ^= kLoop;
  // Looping picks sub mode 4 without a selection and 5 with one. The command is posted, so the sub
  // mode changes only once the window handles the message, after this call returns.
  int const command =
      (Flags & kLoop) ? (SelectionEnd < SelectionStart ? kCmSubMode4 : kCmSubMode5) : kCmSubMode1;
  if (CommandWindow != nullptr)
    PostMessageA(CommandWindow, WM_COMMAND, static_cast<WPARAM>(command), 0);
}

void TAudioObject::SetCursorPosition(std::int64_t position) {
  Cursor = position;
  PlayPosition = position;
  Flags |= kUserCursor;
}

// A true answer lets the position getters call their hooks without a null test, so those must be
// installed along with this one.
bool IsPlayingObject(TAudioObject const* object) {
  return AudioFileHooks().IsPlayingObject != nullptr && AudioFileHooks().IsPlayingObject(object);
}

std::int64_t TAudioObject::GetCurrentPosition() const {
  if (IsPlayingObject(this)) {
    std::int64_t const position = AudioFileHooks().PlayPosition();
    if (position >= 0)
      return position;
  }
  return Cursor;
}

std::int64_t TAudioObject::GetShownPosition() const {
  if (IsPlayingObject(this)) {
    std::int64_t const polled = AudioFileHooks().PolledPosition();
    if (polled >= 0)
      return polled;
  }
  // The views draw 32-bit positions.
  return static_cast<std::int32_t>(Cursor);
}

TAudioObject* GetActiveAudioObject() {
  return ActiveObject;
}

void SetActiveAudioObject(TAudioObject* object) {
  ActiveObject = object;
}

TAudioObjectView::TAudioObjectView(TAudioObject& object, TDocument& document, TStaticString name,
                                   TWindow* window)
    : TView(name, document, window), Object(object) {}
