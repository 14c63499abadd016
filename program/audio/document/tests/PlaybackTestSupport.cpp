/*
 * Stands in for the sound card in the playback tests: it logs calls, copies what is written and
 * posts MM_WOM_DONE to the window given at Open. With AutoComplete a buffer is done within Write;
 * without it, the buffer waits in a queue until CompleteOne or Reset hands it back. Player and
 * test threads both reach the log, the copies and the queue, so these are used under one lock. The
 * other functions build the counting signal, start the engine and poll until it plays, and handle
 * messages of the calling thread.
 */
#include "program/audio/document/tests/PlaybackTestSupport.h"

#include "foundation/errors/PostedException.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/format/TAudioObject.h"

#include <gtest/gtest.h>

#include <mmreg.h>

#include <memory>

namespace AudioTest {

namespace {

// Only has to be distinct from null: it is handed out by Open and sent back as the message's
// WPARAM, and nothing here looks behind it.
HWAVEOUT const kFakeDevice = reinterpret_cast<HWAVEOUT>(static_cast<std::uintptr_t>(0x5A5A));

} // namespace

MMRESULT TRecordingWaveOut::Open(HWAVEOUT* handle, UINT, WAVEFORMATEX const* format,
                                 DWORD_PTR callback, DWORD_PTR, DWORD) {
  std::lock_guard<std::mutex> const guard(Lock);
  // Logged before the refusals below, so a failed open appears in the call list and in OpenFormats
  // as well.
  Calls.push_back(format->wFormatTag == WAVE_FORMAT_EXTENSIBLE ? "open-extensible" : "open");
  // Copies the WAVEFORMATEX part only; the further fields of an extensible format are not kept.
  OpenFormats.push_back(*format);
  if (FailOpen)
    return MMSYSERR_ALLOCATED;
  // Refuses 24 bits and more in the plain format, which makes the player's second attempt with the
  // extensible one observable. The handle and the callback window stay untouched on a refusal.
  if (RefusePlainDeep && format->wBitsPerSample >= 24 &&
      format->wFormatTag != WAVE_FORMAT_EXTENSIBLE)
    return WAVERR_BADFORMAT;
  *handle = kFakeDevice;
  Callback = reinterpret_cast<HWND>(callback);
  return MMSYSERR_NOERROR;
}

MMRESULT TRecordingWaveOut::Close(HWAVEOUT) {
  std::lock_guard<std::mutex> const guard(Lock);
  Calls.push_back("close");
  return MMSYSERR_NOERROR;
}

MMRESULT TRecordingWaveOut::Reset(HWAVEOUT handle) {
  std::lock_guard<std::mutex> const guard(Lock);
  Calls.push_back("reset");
  // The system hands every queued buffer back as done.
  for (WAVEHDR* header : Queue) {
    header->dwFlags |= WHDR_DONE;
    ::PostMessageA(Callback, MM_WOM_DONE, reinterpret_cast<WPARAM>(handle),
                   reinterpret_cast<LPARAM>(header));
  }
  // Emptied so that a later CompleteOne cannot hand the same headers back a second time.
  Queue.clear();
  return MMSYSERR_NOERROR;
}

MMRESULT TRecordingWaveOut::Prepare(HWAVEOUT, WAVEHDR* header, UINT size) {
  std::lock_guard<std::mutex> const guard(Lock);
  // Prepare and Unprepare leave no entry in Calls, so the lists that tests compare hold opens,
  // closes, resets and writes only.
  HeaderSizes.push_back(size);
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT TRecordingWaveOut::Unprepare(HWAVEOUT, WAVEHDR* header, UINT) {
  header->dwFlags &= ~DWORD(WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT TRecordingWaveOut::Write(HWAVEOUT handle, WAVEHDR* header, UINT size) {
  std::lock_guard<std::mutex> const guard(Lock);
  Calls.push_back("write");
  HeaderSizes.push_back(size);
  // Copied at once, because the player may refill the buffer as soon as it is handed back.
  Written.emplace_back(header->lpData, header->lpData + header->dwBufferLength);
  header->dwFlags |= WHDR_INQUEUE;
  // A buffer completed here does not enter the queue, so QueuedCount stays 0 in this mode. The
  // done flag is set before the message goes out, so the receiver finds it in place.
  if (AutoComplete) {
    header->dwFlags |= WHDR_DONE;
    ::PostMessageA(Callback, MM_WOM_DONE, reinterpret_cast<WPARAM>(handle),
                   reinterpret_cast<LPARAM>(header));
  } else {
    Queue.push_back(header);
  }
  return MMSYSERR_NOERROR;
}

MMRESULT TRecordingWaveOut::GetPosition(HWAVEOUT, MMTIME* time, UINT) {
  // Answers in samples whatever unit the caller asked for, with the number the test put into
  // Position.
  time->wType = TIME_SAMPLES;
  time->u.sample = static_cast<DWORD>(Position);
  return MMSYSERR_NOERROR;
}

bool TRecordingWaveOut::CompleteOne() {
  std::lock_guard<std::mutex> const guard(Lock);
  if (Queue.empty())
    return false;
  WAVEHDR* const header = Queue.front();
  Queue.pop_front();
  header->dwFlags |= WHDR_DONE;
  ::PostMessageA(Callback, MM_WOM_DONE, reinterpret_cast<WPARAM>(kFakeDevice),
                 reinterpret_cast<LPARAM>(header));
  return true;
}

std::size_t TRecordingWaveOut::QueuedCount() {
  std::lock_guard<std::mutex> const guard(Lock);
  return Queue.size();
}

// The queue is counted after the wait, when the engine has had its chance to get its buffers back.
// The device is taken out even if the engine did not become idle, since the Device member is
// destroyed right after this body; the failures are reported last.
TWaveOutSeam::~TWaveOutSeam() {
  TPlaybackEngine& engine = TPlaybackEngine::Instance();
  engine.StopAndWait();
  bool const idle = engine.WaitForIdle(5000);
  std::size_t const queued = Device.QueuedCount();
  SetWaveOutDevice(nullptr);
  if (!idle)
    ADD_FAILURE() << "the playback did not stop before its device went";
  if (queued != 0)
    ADD_FAILURE() << queued << " buffers stayed queued on the device after the playback ended";
}

std::vector<std::string> TRecordingWaveOut::CallNames() {
  std::lock_guard<std::mutex> const guard(Lock);
  // Returns a copy made under the lock, so that the caller can walk it while the player goes on
  // writing.
  return Calls;
}

std::vector<std::vector<char>> TRecordingWaveOut::WrittenBuffers() {
  std::lock_guard<std::mutex> const guard(Lock);
  return Written;
}

std::vector<long> TRecordingWaveOut::WrittenFrames(int frameBytes) {
  std::vector<long> frames;
  // Goes through WrittenBuffers, which takes the lock; holding it here too would lock a std::mutex
  // twice on one thread. 7232 bytes at 4 bytes per frame give 1808.
  for (auto const& buffer : WrittenBuffers())
    frames.push_back(static_cast<long>(buffer.size()) / frameBytes);
  return frames;
}

std::vector<char> TRecordingWaveOut::WrittenBytes() {
  std::vector<char> bytes;
  for (auto const& buffer : WrittenBuffers())
    bytes.insert(bytes.end(), buffer.begin(), buffer.end());
  return bytes;
}

std::int32_t CountingSample(long frame, int channel) {
  // Multiples of 256, so that the 16-bit file holds the count exactly.
  std::int32_t const left = frame % 20000 + 1;
  // Frame 0 gives 1 and -3, times 256: 256 and -768. The counts stay within 1 to 20000 and -3 to
  // -15002, so neither channel reaches zero and both fit into 16 bits after the division by 256.
  std::int32_t const right = -(frame % 15000) - 3;
  return (channel == 0 ? left : right) * 256;
}

std::vector<std::int16_t> CountingFrames(long from, long to, int channels) {
  std::vector<std::int16_t> frames;
  for (long f = from; f < to; ++f)
    for (int c = 0; c < channels; ++c)
      frames.push_back(static_cast<std::int16_t>(CountingSample(f, c) / 256));
  return frames;
}

bool StartTestPlayback(TAudioObject& object, int mode, int subMode) {
  TPlaybackRequest request;
  request.Object = &object;
  request.Agent = new TWavePlaybackAgent;
  request.ReaderPattern = object;
  request.Settings.Mode = mode;
  request.Settings.SubMode = subMode;
  request.Start = 0;
  TPlaybackEngine& engine = TPlaybackEngine::Instance();
  engine.Start(request);
  // Polls up to 500 times with 10 ms between, about five seconds. The loop also waits for an open
  // output, while the returned answer speaks only of the object.
  for (int i = 0; i < 500 && !(engine.IsPlayingObject(&object) && engine.IsOutputOpen()); ++i)
    ::Sleep(10);
  return engine.IsPlayingObject(&object);
}

bool WaitUntilPlaying(TAudioObject const& object) {
  TPlaybackEngine& engine = TPlaybackEngine::Instance();
  for (int i = 0; i < 500 && !(engine.IsPlayingObject(&object) && engine.IsOutputOpen()); ++i)
    ::Sleep(10);
  return engine.IsPlayingObject(&object);
}

void PumpMessages(DWORD milliseconds) {
  DWORD const start = ::GetTickCount();
  MSG message;
  do {
    // Takes messages of the thread as well as those of its windows, so an exception posted earlier
    // is removed here and TakePostedExceptionText no longer finds it.
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
    ::Sleep(5);
  } while (::GetTickCount() - start < milliseconds);
}

std::string TakePostedExceptionText(DWORD milliseconds) {
  DWORD const start = ::GetTickCount();
  MSG message;
  do {
    // The window handle -1 limits the search to messages posted to the thread itself. The loop
    // tests the time at its end, so a call with 0 still looks once, which is enough to clear one
    // leftover exception.
    if (::PeekMessageA(&message, reinterpret_cast<HWND>(-1), kPostedExceptionMessage,
                       kPostedExceptionMessage, PM_REMOVE)) {
      std::unique_ptr<TException> const e = ClaimPostedException(message.lParam);
      // An exception without text answers "(no text)", which keeps it apart from the empty string
      // for no exception.
      return e && e->HasText() ? e->GetText() : "(no text)";
    }
    ::Sleep(5);
  } while (::GetTickCount() - start < milliseconds);
  return std::string();
}

} // namespace AudioTest
