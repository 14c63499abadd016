/*
 * Keeps one overview byte per channel for each block of frames of an open audio file, in a
 * separate memory-mapped peak file. TAudioFile::OpenPeakFile maps an existing peak file when its
 * time and size fit the data, and otherwise creates one and has BuildPeaks read the audio and
 * ComputePeaks fill the mapping. CheckPendingPeakFiles runs this for the open files that want
 * peaks, then repaints the windows registered through AddPeakWaitingWindow. The kBuildingPeaks
 * flag and InPendingPass keep a build and a pass from starting again inside themselves.
 */
#include "program/audio/files/PeakFile.h"
#include "foundation/files/TMemoryMappedFile.h"
#include "foundation/system/TException.h"
#include "framework/gadgets/StatusBar.h"
#include "program/audio/document/SampleFormat.h"
#include "program/audio/document/TempFolder.h"
#include "program/audio/files/AudioFileTexts.h"
#include "program/audio/files/SampleConversion.h"
#include "program/audio/files/TAudioFile.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

// Expects largest in 0..32767 and mostNegative in -32768..0, and returns the greater magnitude
// scaled to 0..255. -32768 is taken as 32767 because 32768 >> 7 is 256, which would wrap to 0 in a
// byte. A block spanning -3000 to 1000 gives 3000 >> 7 = 23.
std::uint8_t PeakByte(std::int32_t largest, std::int32_t mostNegative) {
  std::int32_t const n = mostNegative == -32768 ? 32767 : -mostNegative;
  return static_cast<std::uint8_t>((largest > n ? largest : n) >> 7);
}

// Writes blocks x channels bytes, interleaved by channel. Frames after the last whole block get no
// byte.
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
      // Starting both extremes at zero keeps p at or above 0 and n at or below 0, as PeakByte
      // needs, even when the whole block lies on one side of zero.
      std::int32_t p = 0, n = 0;
      long const first = b * kPeakBlockFrames;
      if (fast) {
        // The samples are put together from single bytes, so the data needs no 16-bit alignment.
        auto const* s = static_cast<std::uint8_t const*>(data) + (first * channels + c) * 2;
        for (long i = 0; i < kPeakBlockFrames; ++i, s += 2 * channels) {
          auto const v = static_cast<std::int16_t>(s[0] | (s[1] << 8));
          if (v > p)
            p = v;
          if (v < n)
            n = v;
        }
      } else {
        // The cursor's data points at this channel's sample in frame 0; the frame number then
        // selects the sample within the interleaved data.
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

// The exception's own reason goes first, then a TException's text. An exception with neither
// passes without a message.
void Warn(AException const& e) {
  if (!e.why().IsEmpty())
    WarnAudioUser(e.why().c_str());
  else if (auto const* t = dynamic_cast<TException const*>(&e); t != nullptr && t->HasText())
    WarnAudioUser(t->GetText());
}

// Equal times are not later, so a peak file stamped the same as its data still counts as current.
bool IsLater(FILETIME const& a, FILETIME const& b) {
  return CompareFileTime(&a, &b) > 0;
}

// Reads the data file sequentially, a whole number of blocks at a time, and
// writes the peak bytes into the mapped peak file.
void BuildPeaks(TAudioFile& file, std::uint8_t* peaks, long blocks) {
  int const channels = file.Channels.Count;
  int const frameSize = file.GetFrameSize();
  TFile in(file.GetFileName(),
           TFile::OF_Read | TFile::OF_ShareRead | TFile::OF_ShareWrite | TFile::OF_Sequential);
  // About 0x48000 bytes are read at a time, rounded down to whole blocks but never below one. With
  // 128-frame blocks and 4-byte frames a block takes 512 bytes, so 294912 / 512 = 576 blocks go
  // into each read.
  long const blocksPerRead =
      0x48000 / (frameSize * kPeakBlockFrames) > 0 ? 0x48000 / (frameSize * kPeakBlockFrames) : 1;
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(blocksPerRead * kPeakBlockFrames * frameSize));
  AutoProgressBar progress(blocks, ProgramText(kTextAudioBuildingPeaks), true, 500);
  in.Seek(file.DataOffset, TFile::SO_Begin, true);
  for (long done = 0; done < blocks;) {
    // A cancel leaves here as an exception, which OpenPeakFile catches to discard the partly
    // filled peak file.
    progress.NotifyProgress(done, StatusBar::ThrowOnCancel);
    long const count = blocks - done < blocksPerRead ? blocks - done : blocksPerRead;
    long const bytes = count * kPeakBlockFrames * frameSize;
    long got = 0;
    in.ReadData(buffer.data(), bytes, true, &got);
    // A file cut short: the blocks not there read as silence.
    if (got < bytes)
      std::memset(buffer.data() + got, 0, static_cast<std::size_t>(bytes - got));
    ComputePeaks(buffer.data(), file.Format.Code, channels, count * kPeakBlockFrames,
                 peaks + done * channels);
    done += count;
  }
}

} // namespace

// Returns 1 when the peaks are ready, 0 when a build for this file is already running, and -1 when
// there is no data file or the work failed. Failures are reported through Warn and do not reach
// the caller as AException.
int TAudioFile::OpenPeakFile() {
  if (DataFile == nullptr)
    return -1;
  if (Flags & kBuildingPeaks)
    return 0;
  Flags |= kBuildingPeaks;
  // The mapping goes before the file it was made over; the error paths below keep the same order.
  delete PeakMap;
  PeakMap = nullptr;
  delete PeakFile;
  PeakFile = nullptr;
  PeakData = nullptr;
  LastPeakBlock = 0;
  int const channels = Channels.Count > 0 ? Channels.Count : 1;
  long const blocks = FrameCount / kPeakBlockFrames;
  // One byte per channel and block: 12800 stereo frames in 128-frame blocks make 100 blocks and
  // 200 bytes.
  long const expected = channels * blocks;
  bool valid = false;
  try {
    // Data that is itself temporary gets its peaks in the temp folder, and valid stays false, so
    // they are always computed anew.
    if (Temporary || DataFile->ShouldBeDeletedOnClose()) {
      PeakFile = NewTempPeakFile(0xA00);
    } else {
      TFileName const name = PeakFileNameOf(GetFileName());
      if (TFile::Exist(name, TFile::T_File)) {
        auto* existing = new TFile(name, TFile::OF_Read | TFile::OF_ShareRead);
        FILETIME peakTime = {};
        existing->GetDateTime(nullptr, nullptr, &peakTime);
        FILETIME const dataTime = GetFileTime();
        // Reuse needs both a peak file no older than the data and exactly the expected size. The
        // contents are not compared.
        valid = !IsLater(dataTime, peakTime) && existing->GetSize() == expected;
        if (valid)
          PeakFile = existing;
        else
          delete existing;
      }
      if (!valid) {
        TFile::SetAttributes(name, TFile::FA_Normal, false);
        try {
          // When the file cannot be created under its usual name, for instance in a folder without
          // write access, the peaks go to the temp folder instead.
          PeakFile = new TFile(name, 0x20000010);
        } catch (AException const&) {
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
    // Were the flag left set, every later call would return 0 and the peaks could never be opened.
    Flags &= ~kBuildingPeaks;
    Warn(e);
    return -1;
  }
  if (valid) {
    Flags &= ~kBuildingPeaks;
    return 1;
  }
  // Owner is put back after the build on both ways out, so it has the same value as before
  // whatever happened in between.
  void* const owner = Owner;
  try {
    if (expected > 0)
      BuildPeaks(*this, PeakData, blocks);
    PeakMap->FlushViews();
  } catch (AException const& e) {
    Owner = owner;
    delete PeakMap;
    PeakMap = nullptr;
    PeakData = nullptr;
    // The mapping has already given the file its full size, so a half-filled one left on disk
    // could pass the time and size test next time.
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

// The list is created on first use and freed by the next pass, so a window is repainted for one
// pass and must be added again for another.
void AddPeakWaitingWindow(HWND window) {
  if (PeakWaiting == nullptr)
    PeakWaiting = new std::vector<HWND>;
  PeakWaiting->push_back(window);
}

// Takes files of at least 12800 frames that want peaks, have none, and whose data is not open for
// writing. A failed build clears WantsPeaks so that the next pass does not repeat the attempt and
// its warning; a result of 0 leaves the wish standing.
void CheckPendingPeakFiles() {
  if (InPendingPass)
    return;
  InPendingPass = true;
  // The guard's destructor resets the flag even when an exception ends the pass.
  struct TGuard {
    ~TGuard() { InPendingPass = false; }
  } guard;
  std::vector<TAudioFile*> files;
  CollectOpenAudioFiles(files);
  for (TAudioFile* file : files)
    if (file->WantsPeaks && file->PeakFile == nullptr && file->DataFile != nullptr &&
        !(file->DataFile->GetOpenFlags() & (TFile::OF_Write | TFile::OF_ReadWrite)) &&
        file->FrameCount > 12799 && file->OpenPeakFile() < 0)
      file->WantsPeaks = 0;
  if (PeakWaiting != nullptr) {
    // A window may have been destroyed since it was added, so each handle is tested first.
    for (HWND window : *PeakWaiting)
      if (IsWindow(window))
        InvalidateRect(window, nullptr, FALSE);
    delete PeakWaiting;
    PeakWaiting = nullptr;
  }
}
