/*
 * Reduces audio to one peak byte per channel and block of frames, and keeps those bytes in a
 * memory-mapped file for reuse. OpenPeakFile maps a peak file that still fits the audio, or
 * creates one and has the BuildPeaks hook fill it. CheckPendingPeakFiles does this for open files
 * that want peaks, then repaints the windows registered through AddPeakWaitingWindow.
 */
#include "program/audio/format/PeakFile.h"
#include "foundation/errors/TException.h"
#include "foundation/files/TMemoryMappedFile.h"
#include "framework/gadgets/StatusBar.h"
#include "program/audio/format/AudioFileHooks.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TempFolder.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

// Scales the larger magnitude to 0..255: 1000 and -5000 give 5000 >> 7 = 39. Without the special
// case, -32768 would give 256, which wraps to 0 in a byte and shows the loudest sample as silence.
std::uint8_t PeakByte(std::int32_t largest, std::int32_t mostNegative) {
  std::int32_t const n = mostNegative == -32768 ? 32767 : -mostNegative;
  return static_cast<std::uint8_t>((largest > n ? largest : n) >> 7);
}

// The output is interleaved by channel and needs blocks * channels bytes. Frames after the last
// whole block are left out.
void ComputePeaks(void const* data, std::uint32_t format, int channels, long frames,
                  std::uint8_t* peaks) {
  long const blocks = frames / kPeakBlockFrames;
  TSampleCursor cursor{const_cast<void*>(data), format, 0, channels};
  bool const fast = format == kSfInt16LE;
  TSampleFormat sampleFormat{format, 0};
  sampleFormat.UpdateBitDepth();
  int const sampleBytes = sampleFormat.GetBytesPerSample();
  for (long b = 0; b < blocks; ++b)
    for (int c = 0; c < channels; ++c) {
      // Starting both extremes at zero keeps p at or above 0 and n at or below it, as PeakByte
      // expects, even when a block lies wholly on one side.
      std::int32_t p = 0, n = 0;
      long const first = b * kPeakBlockFrames;
      if (fast) {
        auto const* s = static_cast<std::uint8_t const*>(data) + (first * channels + c) * 2;
        for (long i = 0; i < kPeakBlockFrames; ++i, s += 2 * channels) {
          auto const v = static_cast<std::int16_t>(s[0] | (s[1] << 8));
          if (v > p)
            p = v;
          if (v < n)
            n = v;
        }
      } else {
        cursor.Data =
            const_cast<std::uint8_t*>(static_cast<std::uint8_t const*>(data)) + c * sampleBytes;
        for (long i = 0; i < kPeakBlockFrames; ++i) {
          cursor.Frame = first + i;
          std::int16_t const v = ReadSampleAsInt16(cursor);
          if (v > p)
            p = v;
          if (v < n)
            n = v;
        }
      }
      peaks[b * channels + c] = PeakByte(p, n);
    }
}

namespace {

TFile* NewTempPeakFile(int flags) {
  TFileName folder = AudioFileSettings().TempDir;
  if (folder.IsEmpty())
    folder = GetTempDirectory();
  return new TFile(folder, flags);
}

// Prefers the exception's own reason, then a TException's text, and stays silent when there is
// neither.
void Warn(AException const& e) {
  if (!e.why().IsEmpty())
    WarnAudioUser(e.why().c_str());
  else if (auto const* t = dynamic_cast<TException const*>(&e); t != nullptr && t->HasText())
    WarnAudioUser(t->GetText());
}

bool IsLater(FILETIME const& a, FILETIME const& b) {
  return CompareFileTime(&a, &b) > 0;
}

} // namespace

// Returns 1 when the peaks are ready, 0 when a build for this file is already under way, and -1
// when there can be none.
int TAudioFile::OpenPeakFile() {
  if (DataFile == nullptr)
    return -1;
  if (Flags & kBuildingPeaks)
    return 0;
  // A file shorter than one block has no peak byte: there is nothing to map,
  // and the views draw such a file from its samples.
  if (FrameCount < kPeakBlockFrames)
    return -1;
  // Guards against re-entry while the hook runs. Every exit below must clear it, or later calls
  // would return 0 for good.
  Flags |= kBuildingPeaks;
  delete PeakMap;
  PeakMap = nullptr;
  delete PeakFile;
  PeakFile = nullptr;
  PeakData = nullptr;
  LastPeakBlock = 0;
  int const channels = Channels.Count > 0 ? Channels.Count : 1;
  long const blocks = FrameCount / kPeakBlockFrames;
  long const expected = channels * blocks;
  bool valid = false;
  try {
    if (Temporary || DataFile->ShouldBeDeletedOnClose()) {
      PeakFile = NewTempPeakFile(0xA00);
    } else {
      TFileName const name = PeakFileNameOf(GetFileName());
      if (TFile::Exist(name, TFile::T_File)) {
        auto* existing = new TFile(name, TFile::OF_Read | TFile::OF_ShareRead);
        FILETIME peakTime = {};
        existing->GetDateTime(nullptr, nullptr, &peakTime);
        FILETIME const dataTime = GetFileTime();
        // Reuse needs a peak file no older than the audio and of exactly the expected size; equal
        // times still count as valid.
        valid = !IsLater(dataTime, peakTime) && existing->GetSize() == expected;
        if (valid)
          PeakFile = existing;
        else
          delete existing;
      }
      if (!valid) {
        // Resets the attributes first, since a read-only old peak file could not be overwritten.
        TFile::SetAttributes(name, TFile::FA_Normal, false);
        try {
          PeakFile = new TFile(name, 0x20000010);
        } catch (AException const&) {
          // If the named file cannot be created, as in a folder without write access, the peaks go
          // to a temporary one.
          PeakFile = NewTempPeakFile(0x20000A00);
        }
      }
    }
    if (expected > 0) {
      // A valid peak file was opened for reading: its mapping is read-only.
      PeakMap =
          new TMemoryMappedFile(*PeakFile, true, valid ? 0 : static_cast<unsigned long>(expected));
      PeakData = reinterpret_cast<std::uint8_t*>(PeakMap->GetStart());
      if (PeakData == nullptr)
        RaiseAudioText(kTextAudioCorrupt);
    }
    LastPeakBlock = blocks - 1;
  } catch (AException const& e) {
    delete PeakMap;
    PeakMap = nullptr;
    PeakData = nullptr;
    delete PeakFile;
    PeakFile = nullptr;
    Flags &= ~kBuildingPeaks;
    Warn(e);
    return -1;
  }
  if (valid) {
    Flags &= ~kBuildingPeaks;
    return 1;
  }
  // Put back on both the normal and the failure path, so a change to Owner during the build does
  // not last.
  void* const owner = Owner;
  // The caller holds this file: the temporary document's segments must not
  // be the last use that lets it close.
  AddUse();
  struct TKeepOpen {
    TAudioFile& File;
    // Lowers the count directly, so dropping this use does not itself close the file.
    ~TKeepOpen() { File.UseCount.fetch_sub(1, std::memory_order_acq_rel); }
  } keep{*this};
  try {
    if (expected > 0) {
      if (AudioFileHooks().BuildPeaks == nullptr)
        RaiseAudioText(kTextAudioCorrupt);
      AudioFileHooks().BuildPeaks(*this, PeakData, blocks);
    }
    if (PeakMap != nullptr)
      PeakMap->FlushViews();
  } catch (AException const& e) {
    Owner = owner;
    delete PeakMap;
    PeakMap = nullptr;
    PeakData = nullptr;
    // This file already has the full size and a fresh time, so if it stayed on disk the next call
    // would accept its incomplete peaks as valid.
    PeakFile->SetDeleteOnClose();
    delete PeakFile;
    PeakFile = nullptr;
    Flags &= ~kBuildingPeaks;
    Warn(e);
    return -1;
  }
  Owner = owner;
  Flags &= ~kBuildingPeaks;
  return PeakFile != nullptr ? 1 : -1;
}

namespace {
std::vector<HWND>* PeakWaiting = nullptr;
bool InPendingPass = false;
} // namespace

void AddPeakWaitingWindow(HWND window) {
  if (PeakWaiting == nullptr)
    PeakWaiting = new std::vector<HWND>;
  PeakWaiting->push_back(window);
}

// The flag stops a nested call from starting a second pass, and the guard clears it even when an
// exception leaves the function.
void CheckPendingPeakFiles() {
  if (InPendingPass)
    return;
  InPendingPass = true;
  struct TGuard {
    ~TGuard() { InPendingPass = false; }
  } guard;
  std::vector<TAudioFile*> files;
  CollectOpenAudioFiles(files);
  // OpenPeakFile runs only when all the tests before it pass. A failure clears WantsPeaks so that
  // later passes do not try again; files that are writable or have fewer than 12800 frames are
  // skipped and keep the wish.
  for (TAudioFile* file : files)
    if (file->WantsPeaks && file->PeakFile == nullptr && file->DataFile != nullptr &&
        !(file->DataFile->GetOpenFlags() & (TFile::OF_Write | TFile::OF_ReadWrite)) &&
        file->FrameCount > 12799 && file->OpenPeakFile() < 0)
      file->WantsPeaks = 0;
  if (PeakWaiting != nullptr) {
    // A window may have been destroyed since it registered, hence the check. The list is dropped
    // afterwards, so a window must register again for the next pass.
    for (HWND window : *PeakWaiting)
      if (IsWindow(window))
        InvalidateRect(window, nullptr, FALSE);
    delete PeakWaiting;
    PeakWaiting = nullptr;
  }
}
