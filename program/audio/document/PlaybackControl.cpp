/*
 * Carries playback commands to the engine and loads and saves the player's settings. On the main
 * thread a request is sent with a time-out to the command thread's window, whose HandleMessage
 * calls the engine; on other threads most requests call the engine directly. Arguments go as
 * addresses that are listed before sending and taken off the list by the receiver, so a foreign
 * number is not followed. Vital messages use the same list but are posted. Statics at the end
 * create the engine and then the command thread, before the main entry.
 */
#include "program/audio/document/PlaybackControl.h"

#include "foundation/persistence/TConfig.h"
#include "foundation/sync/MessageAddresses.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/DriverInterface.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/PlaybackTexts.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/TAudioObject.h"
#include "program/shell/CommandIds.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"
#include "program/shell/ProgramIdentity.h"

#include <windows.h>

#include <mmsystem.h>

#include <atomic>
#include <new>

EPlaybackText const kNamedPlaybackTexts[] = {kTextPlayerOpenError,        kTextPlayerRateRefused,
                                             kTextRecorderOpenError,      kTextRecorderRateRefused,
                                             kTextPlaybackRepositionLate, kTextPlaybackSettingsLate,
                                             kTextMidiInputCannotOpen};
int const kNamedPlaybackTextCount =
    static_cast<int>(sizeof kNamedPlaybackTexts / sizeof kNamedPlaybackTexts[0]);

namespace {

TMainCommandThread* g_commandThread = nullptr;
bool g_commandThreadDeleted = false;
// Set on the UI thread, read by the engine thread to post to the frame.
// Relaxed: a handle is a value on its own, which publishes nothing else.
std::atomic<HWND> g_frameWindow{nullptr};

// An argument that outlives the sender's time-out: the sender and the
// command thread each hold one reference, and the last one frees it.
template <class T> struct TSharedArgument {
  explicit TSharedArgument(T const& value) : Value(value) {}
  void Release(long count = 1) {
    // Acquire/release, as any count whose end frees the object: the other
    // holder's use of the value comes before the delete.
    if (References.fetch_sub(count, std::memory_order_acq_rel) == count)
      delete this;
  }
  // Both shares exist from the start. If the command thread's were added on receipt, a sender that
  // had timed out could free the object first.
  std::atomic<long> References{2};
  T Value;
};

struct TSettingsArgument {
  // Tells a null settings pointer from a given one, so that ChangeSettings gets null on the far
  // side too.
  bool Given = false;
  TPlaybackSettings Settings;
};

// While MainThreadId is 0 the answer is false, and the callers then use the engine directly.
bool OnMainThread() {
  return MainThreadId != 0 && ::GetCurrentThreadId() == MainThreadId;
}

// The outcome decides who frees the argument: with Taken and Late the command thread accounts for
// its own share, with NotDelivered the sender has to account for both.
enum class ESend { Taken, Late, NotDelivered };

ESend SendListed(HWND window, int command, void const* argument) {
  if (window == nullptr)
    return ESend::NotDelivered;
  DWORD_PTR result = 0;
  ::SetLastError(0);
  if (::SendMessageTimeoutA(window, WM_COMMAND, static_cast<WPARAM>(command),
                            reinterpret_cast<LPARAM>(argument), SMTO_NORMAL,
                            kPlaybackCommandTimeout, &result) != 0)
    return ESend::Taken;
  // A time-out may leave the last error at 0, so 0 counts as late. That is why the error is
  // cleared before the send: an old value would otherwise be taken for this call's.
  return ::GetLastError() == ERROR_TIMEOUT || ::GetLastError() == 0 ? ESend::Late
                                                                    : ESend::NotDelivered;
}

// Late: the command thread has the message and will still handle it. The
// argument stays listed until the command thread takes it; undelivered, it is
// the sender's again.
ESend SendCommand(int command, void const* argument = nullptr) {
  HWND const window = g_commandThread != nullptr ? g_commandThread->GetWindowHandle() : nullptr;
  // Listed before the send, because the command thread takes it off while the send is still
  // waiting.
  if (argument != nullptr)
    ListMessageAddress(argument);
  ESend const sent = SendListed(window, command, argument);
  if (sent == ESend::NotDelivered && argument != nullptr)
    TakeMessageAddress(reinterpret_cast<std::uintptr_t>(argument));
  return sent;
}

// The argument of a command the command window received: null when there is
// none or when it is no address of ours (a message from another program).
template <class T> T* TakeArgument(std::intptr_t lParam) {
  // The number is looked up before it is used as a pointer. T is not checked: the command code
  // alone ties it to what the sender passed.
  return TakeMessageAddress(static_cast<std::uintptr_t>(lParam)) ? reinterpret_cast<T*>(lParam)
                                                                 : nullptr;
}

void ShowLateBox(int text) {
  UvelleMessageBox(nullptr, ProgramText(text), kProgramName, MB_OK | MB_ICONSTOP);
}

// After Taken the handler has released once and this release frees the object; after Late,
// whichever side comes last does. The sender must not read the argument after this call.
template <class T> void ReleaseAfterSend(TSharedArgument<T>* argument, ESend sent) {
  // Undelivered, the command thread's reference is the sender's too.
  argument->Release(sent == ESend::NotDelivered ? 2 : 1);
}

// Call with the engine's critical section held. The document is compared by address and not
// followed, so it may already be gone. Several comparisons are needed because the base parts of
// one wave can lie at different addresses.
bool IsFlushTarget(void const* document) {
  TPlaybackEngine& engine = TPlaybackEngine::Instance();
  TAudioObject* const object = engine.GetAudioObject();
  if (object == nullptr || document == nullptr || !engine.IsPlayingObject(object))
    return false;
  if (document == object)
    return true;
  auto const* const wave = dynamic_cast<TWave const*>(object);
  return wave != nullptr && (document == static_cast<void const*>(wave) ||
                             document == static_cast<TDocument const*>(wave));
}

void DisposeVitalMessage(TVitalInterThreadMessage* message) {
  if (message != nullptr && message->IsAutoDelete())
    delete message;
}

} // namespace

bool IsPlaybackActive() {
  return TPlaybackEngine::Instance().GetPlayer().IsOpen();
}

// A copy travels because the caller's request may be gone before a late command is handled. The
// handler deletes it, unless it was not delivered. False after a time-out does not mean the start
// is off: it can still happen.
bool StartPlayback(TPlaybackRequest const& request) {
  if (!OnMainThread()) {
    TPlaybackEngine::Instance().Start(request);
    return true;
  }
  auto* const copy = new TPlaybackRequest(request);
  ESend const sent = SendCommand(kCmPlaybackStart, copy);
  if (sent == ESend::NotDelivered)
    delete copy;
  return sent == ESend::Taken;
}

bool StopPlayback() {
  if (!OnMainThread()) {
    TPlaybackEngine::Instance().StopAndWait();
    return true;
  }
  return SendCommand(kCmPlaybackStop) == ESend::Taken;
}

// The box also appears when there is no command window, since that counts as not taken. Off the
// main thread there is no box and the answer is true.
bool RepositionPlayback(std::int64_t position) {
  if (!OnMainThread()) {
    TPlaybackEngine::Instance().Reposition(position);
    return true;
  }
  auto* const argument = new TSharedArgument<std::int64_t>(position);
  ESend const sent = SendCommand(kCmPlaybackReposition, argument);
  ReleaseAfterSend(argument, sent);
  if (sent != ESend::Taken) {
    ShowLateBox(kTextPlaybackRepositionLate);
    return false;
  }
  return true;
}

bool RequestPlaybackStop(bool* requested) {
  if (!OnMainThread()) {
    TPlaybackEngine::Instance().RequestStop(requested);
    return true;
  }
  auto* const argument = new TSharedArgument<bool>(false);
  ESend const sent = SendCommand(kCmPlaybackRequestStop, argument);
  // Value is read after Taken alone: after a time-out the command thread may be writing it. The
  // read has to come before the release, which can free it.
  if (requested != nullptr)
    *requested = sent == ESend::Taken && argument->Value;
  ReleaseAfterSend(argument, sent);
  return sent == ESend::Taken;
}

bool ChangePlaybackSettings(TPlaybackSettings const* settings) {
  if (!OnMainThread()) {
    TPlaybackEngine::Instance().ChangeSettings(settings);
    return true;
  }
  TSettingsArgument value;
  value.Given = settings != nullptr;
  if (settings != nullptr)
    value.Settings = *settings;
  auto* const argument = new TSharedArgument<TSettingsArgument>(value);
  ESend const sent = SendCommand(kCmPlaybackChangeSettings, argument);
  ReleaseAfterSend(argument, sent);
  if (sent != ESend::Taken) {
    ShowLateBox(kTextPlaybackSettingsLate);
    return false;
  }
  return true;
}

// Sends from whatever thread calls it. If the shutdown is late or undelivered, the player is
// closed directly; a late shutdown may still run as well.
bool CancelPlaybackRequest() {
  bool const taken = SendCommand(kCmPlaybackShutdown) == ESend::Taken;
  if (!taken)
    TPlaybackEngine::Instance().GetPlayer().CloseNow();
  return taken;
}

// Does not wait and passes no argument, so it suits commands that work without one, such as
// kCmPlaybackStop; a posted kCmPlaybackRequestStop gives no result back.
void PostPlaybackCommand(int command) {
  if (HWND const window = g_commandThread != nullptr ? g_commandThread->GetWindowHandle() : nullptr)
    ::PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(command), 0);
}

// The pointer is cleared before the delete, so sends begun meanwhile find no window and count as
// not delivered.
void DeleteCommandThread() {
  TMainCommandThread* const thread = g_commandThread;
  g_commandThread = nullptr;
  g_commandThreadDeleted = true;
  delete thread;
}

bool IsCommandThreadDeleted() {
  return g_commandThreadDeleted;
}

TMainCommandThread* GetCommandThread() {
  return g_commandThread;
}

// Answers true if playback is still active, thus when the wait failed. The budget is checked
// before a sleep and can be overrun by part of a step: 250 ms with a step of 100 sleeps up to 300
// ms. A step of 0 or less becomes 1, as the loop would otherwise not end while playback lasts.
bool WaitForPlaybackIdle(long budgetMs, long stepMs) {
  long const step = stepMs > 0 ? stepMs : 1;
  for (long spent = 0; IsPlaybackActive() && spent < budgetMs; spent += step)
    ::Sleep(static_cast<DWORD>(step));
  return IsPlaybackActive();
}

void PostFramePlayCommand() {
  if (HWND const frame = GetPlaybackFrameWindow())
    ::PostMessageA(frame, WM_COMMAND, kCmPlay, 0);
}

void SetPlaybackFrameWindow(HWND frame) {
  g_frameWindow.store(frame, std::memory_order_relaxed);
}

HWND GetPlaybackFrameWindow() {
  return g_frameWindow.load(std::memory_order_relaxed);
}

TMainCommandThread::TMainCommandThread() : TCommandThread("CommandThread") {
  // Audio objects post their playback requests here (the flush of an
  // edited document above all); whatever is not ours goes on to the frame.
  if (TAudioObject::GetCommandWindow() == nullptr)
    TAudioObject::SetCommandWindow(GetWindowHandle());
}

TMainCommandThread::~TMainCommandThread() {
  // Cleared if it is still this window, since the constructor leaves a window set by others in
  // place.
  if (TAudioObject::GetCommandWindow() == GetWindowHandle())
    TAudioObject::SetCommandWindow(nullptr);
}

bool TMainCommandThread::OnMessage(unsigned int message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  return HandleMessage(message, wParam, lParam);
}

// Answers true on every path; what is not for the engine is posted on to the frame, if there is
// one.
bool TMainCommandThread::HandleMessage(unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
  TPlaybackEngine& engine = TPlaybackEngine::Instance();
  if (message == WM_COMMAND) {
    switch (static_cast<int>(wParam & 0xFFFF)) {
    case kCmPlaybackStart: {
      auto* const request = TakeArgument<TPlaybackRequest>(lParam);
      if (request != nullptr)
        engine.Start(*request);
      delete request;
      break;
    }
    case kCmPlaybackStop:
      engine.StopAndWait();
      break;
    case kCmPlaybackReposition:
      if (auto* const argument = TakeArgument<TSharedArgument<std::int64_t>>(lParam)) {
        engine.Reposition(argument->Value);
        argument->Release();
      }
      break;
    case kCmPlaybackRequestStop:
      // Zero comes from a post without an argument, so the stop runs without reporting. Another
      // number that is not on the list is neither case, and the command is ignored.
      if (auto* const argument = TakeArgument<TSharedArgument<bool>>(lParam)) {
        engine.RequestStop(&argument->Value);
        argument->Release();
      } else if (lParam == 0) {
        engine.RequestStop(nullptr);
      }
      break;
    case kCmPlaybackChangeSettings:
      if (auto* const argument = TakeArgument<TSharedArgument<TSettingsArgument>>(lParam)) {
        engine.ChangeSettings(argument->Value.Given ? &argument->Value.Settings : nullptr);
        argument->Release();
      }
      break;
    case kCmPlaybackNothing:
      break;
    case kCmPlaybackShutdown:
      engine.Shutdown();
      break;
    default:
      if (HWND const frame = GetPlaybackFrameWindow())
        ::PostMessageA(frame, message, wParam, lParam);
      break;
    }
    return true;
  }
  if (message == kMsgFrameVitalMessage) {
    auto* const vital = TakeArgument<TVitalInterThreadMessage>(static_cast<std::intptr_t>(wParam));
    if (vital == nullptr)
      return true;
    if (vital->GetMessageCode() == kMessFlushPlayback) {
      // The engine keeps its object alive while it plays it, so only a
      // document it plays is touched here.
      TAutoCriticalSection const lock(engine.GetCriticalSection());
      if (IsFlushTarget(static_cast<MessFlushPlayback*>(vital)->Document))
        engine.ChangeSettings(nullptr);
      DisposeVitalMessage(vital);
      return true;
    }
    // The message was taken off the list above, so forwarding lists it anew. If that fails, no
    // receiver will dispose of it and it is done here.
    if (!PostFrameVitalMessage(GetPlaybackFrameWindow(), vital))
      DisposeVitalMessage(vital);
    return true;
  }
  if (HWND const frame = GetPlaybackFrameWindow())
    ::PostMessageA(frame, message, wParam, lParam);
  return true;
}

bool HandlePlaybackVitalMessage(TVitalInterThreadMessage* message) {
  if (message->GetMessageCode() == kMessStopPlayback) {
    auto* const stop = static_cast<MessStopPlayback*>(message);
    TDocManager* const manager = DocManager();
    // Object may belong to a document closed since the message was posted, so the id is checked
    // before the pointer is followed.
    if (manager != nullptr && stop->Object != nullptr && stop->DocumentId.IsInitialized() &&
        manager->IsValidDocument(stop->DocumentId, true))
      stop->Object->SetPlayRange(stop->Start, stop->Stop, stop->Restart, 1, stop->FromEnd);
    return true;
  }
  if (message->GetMessageCode() == kMessFlushPlayback) {
    auto* const flush = static_cast<MessFlushPlayback*>(message);
    bool plays = false;
    {
      TAutoCriticalSection const lock(TPlaybackEngine::Instance().GetCriticalSection());
      plays = IsPlaybackActive() && IsFlushTarget(flush->Document);
    }
    // Done after the lock is released: ChangePlaybackSettings may wait for the command thread,
    // which may itself be waiting for that lock.
    if (plays)
      ChangePlaybackSettings(nullptr);
    return true;
  }
  return false;
}

TPlayerState& Player() {
  static TPlayerState state;
  return state;
}

namespace {

// Beyond these the player would divide by zero, allocate without bound or
// open a format no device takes: such values load as the defaults.
constexpr int kMinBufferBytes = 8;
constexpr int kMaxBufferBytes = 0x400000;
constexpr int kMaxBufferCount = 128;
constexpr int kMaxCursorCorrectionMs = 10000;

int InRange(int value, int low, int high, int fallback) {
  return value >= low && value <= high ? value : fallback;
}

} // namespace

void LoadPlayerSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("Player");
  TPlayerState& player = Player();
  player.ChannelMask = InRange(config.GetValue(3, "Channels"), 1, 3, 3);
  player.StopIfBack = config.GetValue(false, "StopIfBack");
  player.InDev = config.GetValue(-1, "InDev");
  WAVEINCAPSA inCaps{};
  // -1 stands for no particular device and is not tried. A stored number is tested against the
  // system, as the device may have been removed since; a negative one is sorted out before the
  // cast would make it a huge UINT.
  if (player.InDev != -1 &&
      (player.InDev < 0 || waveInGetDevCapsA(static_cast<UINT>(player.InDev), &inCaps,
                                             sizeof inCaps) != MMSYSERR_NOERROR))
    player.InDev = -1;
  player.OutDev = config.GetValue(-1, "OutDev");
  WAVEOUTCAPSA outCaps{};
  if (player.OutDev != -1 &&
      (player.OutDev < 0 || waveOutGetDevCapsA(static_cast<UINT>(player.OutDev), &outCaps,
                                               sizeof outCaps) != MMSYSERR_NOERROR))
    player.OutDev = -1;
  int const resolution = config.GetValue(16, "PlayBackRes");
  player.PlayBackRes =
      resolution == 8 || resolution == 16 || resolution == 24 || resolution == 32 ? resolution : 16;
  player.SizeOutBuf =
      InRange(config.GetValue(0x4000, "SizeOutBuf"), kMinBufferBytes, kMaxBufferBytes, 0x4000);
  // The driver interface works with fewer output and more input buffers.
  bool const driver = IsDriverInterfaceInUse();
  // These are defaults for a missing key or a bad value; a stored count from 1 to 128 stands with
  // either kind of driver.
  int const outCount = driver ? 4 : 6;
  int const inCount = driver ? 8 : 6;
  player.NumOutBuf = InRange(config.GetValue(outCount, "NumOutBuf"), 1, kMaxBufferCount, outCount);
  player.SizeInBuf =
      InRange(config.GetValue(0x4000, "SizeInBuf"), kMinBufferBytes, kMaxBufferBytes, 0x4000);
  player.NumInBuf = InRange(config.GetValue(inCount, "NumInBuf"), 1, kMaxBufferCount, inCount);
  player.MaxDropOut = config.GetValue(20, "MaxDropOut");
  player.StopOnDrop = config.GetValue(true, "StopOnDrop");
  player.PlayPos = config.GetValue(true, "PlayPos");
  player.CursCorr =
      InRange(config.GetValue(0, "CursCorr"), -kMaxCursorCorrectionMs, kMaxCursorCorrectionMs, 0);
  player.MonoToStereo = config.GetValue(false, "MonoToStereo");
  player.IvraPlaybackMask = InRange(config.GetValue(3, "IvraPlaybackMask"), 1, 3, 3);
  player.IvraRecordMask = InRange(config.GetValue(3, "IvraRecordMask"), 1, 3, 3);
  // The present value serves as the default, so a missing key changes nothing, here or in the next
  // line.
  player.IvraDriver = config.GetValue(player.IvraDriver, "IvraDriver");
  player.UseIvra = config.GetValue(player.UseIvra, "UseIVRA");
}

void SavePlayerSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("Player");
  TPlayerState const& player = Player();
  config.SetValue(player.ChannelMask, "Channels");
  config.SetValue(player.StopIfBack, "StopIfBack");
  config.SetValue(player.InDev, "InDev");
  config.SetValue(player.OutDev, "OutDev");
  config.SetValue(player.PlayBackRes, "PlayBackRes");
  config.SetValue(player.SizeOutBuf, "SizeOutBuf");
  config.SetValue(player.NumOutBuf, "NumOutBuf");
  config.SetValue(player.SizeInBuf, "SizeInBuf");
  config.SetValue(player.NumInBuf, "NumInBuf");
  config.SetValue(player.MaxDropOut, "MaxDropOut");
  config.SetValue(player.StopOnDrop, "StopOnDrop");
  config.SetValue(player.PlayPos, "PlayPos");
  config.SetValue(player.CursCorr, "CursCorr");
  config.SetValue(player.MonoToStereo, "MonoToStereo");
  config.SetValue(player.IvraPlaybackMask, "IvraPlaybackMask");
  config.SetValue(player.IvraRecordMask, "IvraRecordMask");
  config.SetValue(player.IvraDriver, "IvraDriver");
  config.SetValue(player.UseIvra, "UseIVRA");
}

TAudioObject* GetClipboardWave() {
  return GetClipboardWaveDocument();
}

void DeleteClipboardWave() {
  if (TWave* const wave = GetClipboardWaveDocument()) {
    // The slot is emptied first, so that nobody picks up the wave while it is being deleted.
    SetClipboardWaveDocument(nullptr);
    wave->Delete();
  }
}

// Goes to the audio objects' command window, normally that of TMainCommandThread, and not to the
// frame despite the variable's name. The document is passed as a bare address for comparison.
// Auto-delete leaves disposal to the receiver; if the post fails, the message is deleted here.
void PostFlushPlayback(void const* document) {
  HWND const frame = TAudioObject::GetCommandWindow();
  if (frame == nullptr)
    return;
  auto* const message = new MessFlushPlayback;
  message->Document = document;
  message->SetAutoDelete(true);
  if (!PostFrameVitalMessage(frame, message))
    delete message;
}

// True hands the message over: the receiver may already have deleted it, so the caller must not
// touch it again. False leaves it with the caller.
bool PostFrameVitalMessage(HWND window, TVitalInterThreadMessage* message) {
  if (window == nullptr)
    return false;
  // Before the post, because another thread can handle the message before PostMessageA returns.
  ListMessageAddress(message);
  if (::PostMessageA(window, kMsgFrameVitalMessage, reinterpret_cast<WPARAM>(message), 0))
    return true;
  TakeMessageAddress(reinterpret_cast<std::uintptr_t>(message));
  return false;
}

namespace {

// The engine first (its constructor builds the sample player), then the
// command thread; both run from before the program's main entry to its end.
[[maybe_unused]] TPlaybackEngine& g_engine = TPlaybackEngine::Instance();

struct TCommandThreadOwner {
  // If the allocation fails the pointer stays null, and commands then count as not delivered.
  TCommandThreadOwner() { g_commandThread = new (std::nothrow) TMainCommandThread; }
  ~TCommandThreadOwner() {
    if (!g_commandThreadDeleted)
      DeleteCommandThread();
  }
};
TCommandThreadOwner const g_commandThreadOwner;

} // namespace
