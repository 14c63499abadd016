/*
 * Opens, creates, shares and closes audio files, each held as a TAudioFile in one locked list.
 * Opening detects the type, reads the header into the object, has data decoded that cannot be read
 * in place, and registers the file last. Segments count the uses; once the last use and the owner
 * are gone the file is marked released, and a later CloseReleasedAudioFiles deletes it. New files
 * get their header first, then samples, then FinishHeader with the final size. Code that needs
 * both the playback lock and the list lock must take the playback lock first.
 */
#include "program/audio/format/TAudioFile.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TBufferedFile.h"
#include "foundation/files/TMemoryMappedFile.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/sync/TEventPublisher.h"
#include "foundation/text/CodePage.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/format/AudioFileHooks.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/ByteOrder.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/HeaderFormats.h"
#include "program/audio/format/ParisFile.h"
#include "program/audio/format/RiffChunks.h"
#include "program/audio/format/TempFolder.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The open-file list does not own its files: a file leaves it when deleted.
TDoubleList& OpenFiles() {
  static TDoubleList list(false);
  return list;
}
TCriticalSection& ListLock() {
  static TCriticalSection lock;
  return lock;
}
TEventPublisher& ListPublisher() {
  static TEventPublisher publisher(TStaticString("AudioFile"), 8, true);
  return publisher;
}
// Some file was released since the last close pass. Release/acquire: the
// pass that sees it also sees the file's release flag.
std::atomic<bool> PendingClose{false};

void DefaultWarning(char const* text) {
  // Without the shell (a tool or the program's start) the box is the
  // system's own: the audio layer's warnings are never dropped.
  if (ReportFailure(text, TReportTime::kNow))
    return;
  MessageBoxA(nullptr, text, "Carvossa", MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}
TAudioWarning Warning = DefaultWarning;

} // namespace

TAudioChunk::~TAudioChunk() {
  // Data must come from malloc, as it goes back through free.
  std::free(Data);
}

void InitInstrumentInfo(TInstrumentInfo& info) {
  info = TInstrumentInfo();
}

TAudioChunk* TAudioFile::FindChunk(std::uint32_t code, bool detach) {
  for (TListElement* e = Chunks.GetFirst(); e != nullptr; e = e->GetNext()) {
    auto* const chunk = static_cast<TAudioChunk*>(e);
    std::uint32_t id = 0;
    // The code holds the four id bytes as they lie in memory, so on a little-endian machine fact
    // is 0x74636166.
    std::memcpy(&id, chunk->Id, sizeof id);
    if (id != code)
      continue;
    // A detached chunk is no longer deleted with the file's list, so the caller must delete it.
    if (detach)
      Chunks.Detach(chunk);
    return chunk;
  }
  return nullptr;
}

TAudioFile::TAudioFile(TSamplePattern const& pattern) : TSamplePattern(pattern), Chunks(true) {}

TAudioFile::TAudioFile(int access, void* owner, int typeCode, TSamplePattern const& pattern)
    : TSamplePattern(pattern), Owner(owner), Access(access), FileFormat(typeCode),
      TypeCode(typeCode), Chunks(true) {}

TAudioFile::~TAudioFile() {
  // At program end neither the hook nor the open-file list is touched; just the maps and files are
  // closed.
  if (ProgramEnding.load(std::memory_order_relaxed)) {
    delete PeakMap;
    delete DataMap;
    delete DataFile;
    delete PeakFile;
    return;
  }
  // The hook runs while the maps and files still exist, so its user can let go of them before they
  // are deleted below.
  if (AudioFileHooks().ReleaseFile != nullptr)
    AudioFileHooks().ReleaseFile(this);
  UnregisterAudioFile(this);
  // The names are taken before the files are deleted, because the date step at the end runs on
  // closed files. They stay empty, and that step is skipped, unless both files exist and at least
  // one was opened for writing.
  TFileName dataName, peakName;
  if (DataFile != nullptr && PeakFile != nullptr &&
      ((DataFile->GetOpenFlags() | PeakFile->GetOpenFlags()) &
       (TFile::OF_Write | TFile::OF_ReadWrite))) {
    dataName = DataFile->GetName();
    peakName = PeakFile->GetName();
  }
  if (Temporary) {
    if (DataFile)
      DataFile->SetDeleteOnClose();
    if (PeakFile)
      PeakFile->SetDeleteOnClose();
  }
  delete PeakMap;
  delete DataMap;
  delete DataFile;
  delete PeakFile;
  std::free(CompressedFormat);
  delete Instrument;
  // Writing can leave the data file newer than its peaks, so the peak file's date is brought up to
  // it.
  if (!dataName.IsEmpty() && TFile::Exist(dataName, TFile::T_File) &&
      TFile::Exist(peakName, TFile::T_File))
    TFile::EnsureDateEqualOrNewer(peakName, dataName, 0);
}

TFileName TAudioFile::GetFileName() const {
  return DataFile != nullptr ? DataFile->GetName() : TFileName();
}

void TAudioFile::RefreshFileInfo() {
  if (DataFile == nullptr)
    return;
  FileSize = DataFile->GetSize();
  DataFile->GetDateTime(nullptr, nullptr, &FileTime);
  int const frameSize = GetFrameSize();
  // FrameCount is cut to what the file holds and is not raised. With an offset of 44, 4-byte
  // frames and a count of 1000, a 2044-byte file gives (2044 - 44) / 4 = 500. An offset past the
  // end gives 0.
  if (frameSize > 0 && DataOffset + std::int64_t(FrameCount) * frameSize > FileSize) {
    std::int64_t const frames = (FileSize - DataOffset) / frameSize;
    FrameCount = static_cast<std::int32_t>(frames > 0 ? frames : 0);
  }
}

std::int64_t TAudioFile::GetFileSize() {
  // Zero means the size was not read yet, so the file is asked on first use; an empty file is
  // asked each time.
  if (FileSize == 0)
    RefreshFileInfo();
  return FileSize;
}

FILETIME TAudioFile::GetFileTime() {
  if (FileSize == 0)
    RefreshFileInfo();
  return FileTime;
}

std::int64_t TAudioFile::GetLength() const {
  // A decoded file keeps its compressed header but counts its own frames.
  if (FrameCount != 0)
    return FrameCount;
  // Tag 85 is MP3, whose length is estimated from its average byte rate: 160000 bytes at 16000
  // bytes a second and 44100 Hz give 441000 frames.
  if (CompressedFormat != nullptr && CompressedFormat->wFormatTag == 85 &&
      CompressedFormat->nAvgBytesPerSec != 0)
    return std::int64_t(FileSize - DataOffset) * SampleRate / CompressedFormat->nAvgBytesPerSec;
  return FrameCount != 0 ? FrameCount : GetFrameCount();
}

void TAudioFile::OpenDataFile(int access, TFileName const& name, int openFlags, bool keepSize) {
  Access = access;
  // The smart pointer holds the file until its map exists, so a mapping that throws also closes
  // the file.
  std::unique_ptr<TFile> file(new TFile(name, openFlags));
  if (access == kAccessMapped || access == kAccessMappedBuffer)
    DataMap = new TMemoryMappedFile(*file, true, 0);
  DataFile = file.release();
  if (!keepSize)
    RefreshFileInfo();
}

void TAudioFile::CloseDataFiles(bool remove) {
  // As in the destructor, the hook comes first and each map goes before its file. The object lives
  // on with null pointers, so a later OpenDataFile can give it a new file.
  if (AudioFileHooks().ReleaseFile != nullptr)
    AudioFileHooks().ReleaseFile(this);
  delete DataMap;
  DataMap = nullptr;
  if (DataFile != nullptr && (Temporary || remove))
    DataFile->SetDeleteOnClose();
  delete DataFile;
  DataFile = nullptr;
  delete PeakMap;
  PeakMap = nullptr;
  PeakData = nullptr;
  if (PeakFile != nullptr && (Temporary || remove))
    PeakFile->SetDeleteOnClose();
  delete PeakFile;
  PeakFile = nullptr;
}

// Points the iterator at its position in the file and tells it how many frames it can use from
// there. The segment and position are checked, the iterator's buffer is registered on the map or
// the file, and the buffer then supplies the pointer and the window. A failed check raises the
// corrupt-file text.
void TAudioFile::PrepareAccess(TVirtualFileIterator& iterator, int bytesPerSample, bool write,
                               long frameLimit) {
  TAutoCriticalSection lock(GetCriticalSection());
  int const channels = Channels.Count > 0 ? Channels.Count : 1;
  int const bytes = bytesPerSample > 0 ? bytesPerSample : Format.GetBytesPerSample();
  // A caller's sample size replaces the file's own and always counts the channels as interleaved:
  // 2 bytes on a stereo file give 4-byte frames.
  int const frameSize = bytesPerSample > 0 ? bytesPerSample * channels : GetFrameSize();
  if (DataFile == nullptr || iterator.Buffer == nullptr || frameSize <= 0)
    RaiseAudioText(kTextAudioCorrupt);
  AFileSegment const& segment = *iterator.Segment;
  std::int64_t const inSegment = iterator.Position - iterator.SegmentFirst;
  std::int64_t const frames = GetLength() - segment.Start;
  // The position must lie inside both the segment and the file; frames is what the file holds from
  // the segment's start on.
  if (segment.Start < 0 || inSegment < 0 || inSegment >= segment.Length || frames <= inSegment)
    RaiseAudioText(kTextAudioCorrupt);
  long const dataStart = DataOffset + static_cast<long>(segment.Start * frameSize);
  long const dataLength = static_cast<long>(frames * frameSize);
  long bufferSize = iterator.Spec.Size;
  // A short read gets a smaller buffer, rounded up to 4096 bytes: 1000 frames of 4 bytes need
  // 4000, so 4096 are asked for.
  if ((iterator.Spec.Mode & 1) && frameLimit > 0 &&
      std::int64_t(frameLimit) * frameSize < bufferSize)
    bufferSize = (frameLimit * frameSize + 4095) & ~4095L;
  if ((Access == kAccessMapped || Access == kAccessMappedBuffer) && DataMap != nullptr)
    TMappedBufferedFile::Register(*iterator.Buffer, iterator.Slot, *DataMap, dataStart, dataLength,
                                  channels, bytes, bufferSize, false);
  else
    TClassicBufferedFile::Register(*iterator.Buffer, iterator.Slot, *DataFile, dataStart,
                                   dataLength, channels, bytes, bufferSize, false);
  long const offset = dataStart + static_cast<long>(inSegment * frameSize);
  // The offset is looked up through the slot registered above, so the registration has to come
  // first.
  void* const pointer = iterator.Buffer->GetVirtualPointer(offset, iterator.Slot);
  if (pointer == nullptr)
    RaiseAudioText(kTextAudioCorrupt);
  // The window is the smallest of three: frames left in the buffer, frames left in the segment,
  // and the caller's limit when it is positive.
  std::int64_t window =
      iterator.Buffer->GetAvailableBytesFromVirtualPointer(pointer, iterator.Slot) / frameSize;
  if (window > segment.Length - inSegment)
    window = segment.Length - inSegment;
  if (frameLimit > 0 && window > frameLimit)
    window = frameLimit;
  (void)write;
  iterator.Base =
      static_cast<std::uint8_t*>(iterator.Buffer->GetStartOfCurrentBuffer(iterator.Slot));
  iterator.Current = static_cast<std::uint8_t*>(pointer);
  iterator.Format = Format.Code;
  iterator.ChannelCount = channels;
  iterator.FrameBytes = frameSize;
  iterator.WindowFrames = static_cast<long>(window);
  int skip = iterator.SampleOffset;
  auto const* fileSegment = dynamic_cast<TAudioFileSegment const*>(&segment);
  // A segment with a channel flag on a stereo file starts one sample further on, so for 16-bit
  // data Current moves 2 bytes while FrameBytes stays 4. Stepping by FrameBytes then stays on the
  // second channel.
  if (fileSegment != nullptr && fileSegment->ChannelFlag != 0 && channels == 2)
    ++skip;
  if (skip > 0 && skip < channels)
    iterator.Current += skip * bytes;
}

// ---------------------------------------------------------------------------
// Uses, owner and the deferred close.

void TAudioFile::AddUse() {
  UseCount.fetch_add(1, std::memory_order_acq_rel);
}

void TAudioFile::MarkReleased() {
  // Nothing is deleted here, because the callers are still running inside the object;
  // CloseReleasedAudioFiles does it later. Released must be stored before PendingClose, or a pass
  // could take the flag back and miss this file.
  Released.store(true, std::memory_order_release);
  PendingClose.store(true, std::memory_order_release);
  PostThreadMessageA(GetCurrentThreadId(), 0x83ED, 0, 0);
}

bool TAudioFile::ReleaseUse() {
  // fetch_sub gives the count from before, so 1 means this was the last use. A file with an owner
  // stays open at zero uses until DetachOwner.
  if (UseCount.fetch_sub(1, std::memory_order_acq_rel) == 1 && Owner == nullptr) {
    MarkReleased();
    return false;
  }
  return true;
}

bool TAudioFile::DetachOwner() {
  // Owner is cleared first so that a later ReleaseUse of the last segment can mark the file; with
  // no uses left it is marked here.
  Owner = nullptr;
  if (GetUseCount() == 0) {
    MarkReleased();
    return false;
  }
  return true;
}

// Each segment built here holds one use of its file for as long as it lives; the copy constructor
// takes another and the destructor gives one back.
TAudioFileSegment::TAudioFileSegment(TAudioFile* file, std::int64_t start, std::int64_t length,
                                     int channel)
    : AFileSegment(file, start, length), ChannelFlag(channel) {
  file->AddUse();
}

TAudioFileSegment::TAudioFileSegment(TAudioFileSegment const& other)
    : AFileSegment(other), ChannelFlag(other.ChannelFlag) {
  GetAudioFile()->AddUse();
}

TAudioFileSegment::~TAudioFileSegment() {
  GetAudioFile()->ReleaseUse();
}

bool TAudioFileSegment::IsEqual(AFileSegment const& other) const {
  auto const* segment = dynamic_cast<TAudioFileSegment const*>(&other);
  return segment != nullptr && *this == *segment;
}

bool TAudioFileSegment::IsFollowedBy(AFileSegment const& other) const {
  // Segments that meet in the file still do not count as joined when they take different channels.
  auto const* segment = dynamic_cast<TAudioFileSegment const*>(&other);
  return segment != nullptr && segment->ChannelFlag == ChannelFlag &&
         AFileSegment::IsFollowedBy(other);
}

bool TAudioFileSegment::operator==(TAudioFileSegment const& other) const {
  return AFileSegment::operator==(other) && ChannelFlag == other.ChannelFlag;
}

// ---------------------------------------------------------------------------
// The open-file list.

void RegisterAudioFile(TAudioFile* file) {
  {
    TAutoCriticalSection lock(ListLock());
    if (file->Registered)
      return;
    OpenFiles().Append(file);
    file->Registered = 1;
  }
  ListPublisher().SendNotification(0, 0, 0, 0, nullptr, 0);
}

void UnregisterAudioFile(TAudioFile* file) {
  // A file that was never registered, such as one whose opening failed, comes through here from
  // its destructor and causes no notification.
  if (!file->Registered || ProgramEnding.load(std::memory_order_relaxed))
    return;
  {
    TAutoCriticalSection lock(ListLock());
    OpenFiles().Detach(file);
    file->Registered = 0;
  }
  ListPublisher().SendNotification(0, 0, 0, 0, nullptr, 0);
}

void CloseReleasedAudioFiles() {
  // Taken back before the pass, not after it: a file released while the
  // pass runs raises it again for the next pass instead of being forgotten.
  if (!PendingClose.exchange(false, std::memory_order_acq_rel))
    return;
  // Playback never reads a file being closed: its lock comes first.
  TCriticalSection const* const playback =
      AudioFileHooks().PlaybackFileLock != nullptr ? AudioFileHooks().PlaybackFileLock() : nullptr;
  // Deleting a file below calls UnregisterAudioFile, which takes the list lock again on this
  // thread, so that lock must be re-entrant.
  TAutoCriticalSection engine(playback);
  TAutoCriticalSection list(ListLock());
  // Deleting a file removes its element from the list, so the walk cannot go on from e. It starts
  // again at the head until a full walk finds nothing released.
  for (bool again = true; again;) {
    again = false;
    for (TListElement* e = OpenFiles().GetFirst(); e != nullptr; e = e->GetNext()) {
      auto* file = static_cast<TAudioFile*>(e);
      if (file->IsReleased()) {
        delete file;
        again = true;
        break;
      }
    }
  }
}

long CountOpenAudioFiles() {
  TAutoCriticalSection lock(ListLock());
  return static_cast<long>(OpenFiles().GetCount());
}

// The pointers are copied under the lock but add no use, so a later close pass can delete a file
// that is still in the vector.
void CollectOpenAudioFiles(std::vector<TAudioFile*>& files) {
  TAutoCriticalSection lock(ListLock());
  files.clear();
  for (TListElement* e = OpenFiles().GetFirst(); e != nullptr; e = e->GetNext())
    files.push_back(static_cast<TAudioFile*>(e));
}

bool IsAudioFileOpen(TFileName const& name) {
  TAutoCriticalSection lock(ListLock());
  for (TListElement* e = OpenFiles().GetFirst(); e != nullptr; e = e->GetNext()) {
    auto* file = static_cast<TAudioFile*>(e);
    if (file->DataFile != nullptr && file->DataFile->GetName().Compare(name, 0) == 0)
      return true;
  }
  return false;
}

// accept runs with the list lock held, so it must not wait for a thread that needs the list. The
// first name it accepts ends the search.
bool FindOpenAudioFile(bool (*accept)(TFileName const& name, void* data), void* data) {
  TAutoCriticalSection lock(ListLock());
  for (TListElement* e = OpenFiles().GetFirst(); e != nullptr; e = e->GetNext()) {
    auto* file = static_cast<TAudioFile*>(e);
    if (file->DataFile != nullptr && accept(file->DataFile->GetName(), data))
      return true;
  }
  return false;
}

void SubscribeAudioFileList(TEventSubscriber& subscriber) {
  ListPublisher().Subscribe(nullptr, 0, subscriber);
}

void UnsubscribeAudioFileList(TEventSubscriber& subscriber) {
  ListPublisher().Unsubscribe(0, subscriber);
}

// Null brings the default back. The previous function is returned so that the caller can restore
// it.
TAudioWarning SetAudioWarning(TAudioWarning warning) {
  TAudioWarning const previous = Warning;
  Warning = warning != nullptr ? warning : DefaultWarning;
  return previous;
}

void WarnAudioUser(char const* text) {
  Warning(text);
}

// ---------------------------------------------------------------------------
// Detection and opening.

int DetectAudioFileType(TFileName const& name, TFileInputOutputPlugin const** plugin,
                        TSamplePattern const* pattern) {
  TFile in(name, TFile::OF_Read | TFile::OF_ShareRead | TFile::OF_ShareWrite);
  TString<unsigned short> const extension = name.GetName().GetExtension();
  if (plugin != nullptr)
    *plugin = nullptr;
  std::uint8_t buffer[4096] = {};
  if (in.GetSize() >= 28) {
    long got = 0;
    in.ReadData(buffer, sizeof buffer, true, &got);
    char const* b = reinterpret_cast<char const*>(buffer);
    if (std::memcmp(b, ".snd", 4) == 0) {
      // The encoding is the fourth big-endian word of an AU header. A .snd file with another
      // encoding is not offered to the plug-ins; it ends as raw or unknown.
      std::uint32_t const encoding = ReadBE32(buffer + 12);
      if (encoding == 1 || encoding == 3 || encoding == 4)
        return kTypeAu;
    } else if (std::memcmp(b, "RIFF", 4) == 0) {
      return kTypeWave;
    } else if (std::memcmp(b, "FORM", 4) == 0 &&
               (std::memcmp(b + 8, "AIFF", 4) == 0 || std::memcmp(b + 8, "AIFC", 4) == 0)) {
      return kTypeAiff;
    } else if (TypeCodeFromExtension(extension.c_str(), false) == kTypeMp2 && buffer[0] == 0xFF &&
               (buffer[1] & 0xF0) == 0xF0) {
      // The twelve set sync bits can turn up in other data, so they count just together with an
      // MP2 extension.
      return kTypeMp2;
    } else {
      char narrow[16] = {};
      FastWideToAnsi(extension.c_str(), narrow, 15);
      // Plug-ins come last, so they cannot claim a file that a built-in signature matched.
      TFileInputOutputPlugin const* const found = ProbeFormatPlugins(in, name, buffer, got, narrow);
      if (found != nullptr) {
        if (plugin != nullptr)
          *plugin = found;
        return found->Descriptor.TypeCode;
      }
    }
  }
  if (pattern != nullptr || IsRawExtension(extension.c_str()))
    return kTypeRaw;
  return kTypeUnknown;
}

bool TAudioFile::OpenWithPluginInfo(TFileInputOutputPlugin const& plugin, TFileName const& name) {
  FileFormat = TAudioFileFormat(&plugin);
  TFormatParameterBlock& block = FileFormat.GetBlock();
  if (ReadPluginInfo(plugin, name, block) != 0)
    return false;
  TypeCode = plugin.Descriptor.TypeCode;
  FileFormat.TypeCode = TypeCode;
  // The plug-in's answers come from the file: only what the layer can hold.
  if (block.Channels < 1 || block.Channels > 2 || block.SampleRate <= 0 ||
      block.SampleRate > kHighestSampleRate || block.DataOffset < 0)
    return false;
  Channels.SetChannelCount(block.Channels);
  SampleRate = block.SampleRate;
  std::int64_t const frames = block.Frames != 0 ? block.Frames : block.Frames2;
  FrameCount = static_cast<std::int32_t>(frames < 0            ? 0
                                         : frames > 0x7FFFFFFF ? 0x7FFFFFFF
                                                               : frames);
  DataOffset = block.DataOffset;
  Interleaved = 1;
  int const depth = block.BitDepth;
  // In-place integer data keeps the file's byte order. The rest is described as the little-endian
  // WAV it will be decoded to, where a depth other than 8, 16 or 24 becomes 16.
  if (PluginReadsInPlace(&plugin, depth)) {
    bool const big = block.BigEndian != 0;
    if (block.Compressed != 0)
      Format.SetCode(kSfInt16LE);
    else if (depth == 8)
      Format.SetCode(big ? kSfSigned8 : kSfUnsigned8);
    else if (depth == 16 || depth == 24 || depth == -32)
      Format.SetCode(depth == -32 ? kSfFloat32LE : MakeSampleFormatCode(depth, big ? 2 : 1));
    else
      Format.SetCode(kSfInt16LE);
  } else {
    // Decoded to a WAV file of the plug-in's depth before use.
    Format.SetCode(MakeSampleFormatCode(depth == 8 || depth == 16 || depth == 24 ? depth : 16, 1));
  }
  return true;
}

// Returns the frame count for raw files and 0 for the others, whose readers fill in the object. A
// failure is thrown, not returned, so 0 does not mean an error.
long TAudioFile::Open(TFileName const& name, bool askRaw, bool report, WAVEFORMATEX** compressed,
                      TSamplePattern const* pattern) {
  TFileInputOutputPlugin const* plugin = nullptr;
  int const type = DetectAudioFileType(name, &plugin, pattern);
  switch (type) {
  case kTypeRaw: {
    bool known = true;
    // The raw format is taken from the caller's pattern, then from the thread's settings, then
    // from the user; with none of these the file cannot be opened.
    if (pattern != nullptr) {
      SetSamplePattern(*pattern);
    } else if (*GetThreadRawSampleRate() != 0) {
      // The thread's raw format answers instead of the user.
      int const depth = *GetThreadRawBitDepth();
      SetSamplePattern(TSamplePattern(MakeSampleFormatCode(depth > 0 ? depth : 16, 1),
                                      std::max(1, int(*GetThreadRawChannelCount())), true,
                                      *GetThreadRawSampleRate()));
    } else if (askRaw && report) {
      TSamplePattern asked;
      if (AudioFileHooks().AskRawPattern == nullptr || !AudioFileHooks().AskRawPattern(asked))
        RaiseSilent();
      SetSamplePattern(asked);
    } else {
      known = false;
    }
    if (!known)
      break;
    TypeCode = kTypeRaw;
    DataOffset = 0;
    std::int64_t const size = TFile::GetSize(name, true);
    int const frameSize = GetFrameSize();
    // Raw data starts at byte 0, and bytes that do not fill a frame are left out: 1003 bytes of
    // 4-byte frames give 250.
    FrameCount = static_cast<std::int32_t>(frameSize > 0 ? size / frameSize : 0);
    return FrameCount;
  }
  case kTypeWave:
    ReadRiffChunks(name, compressed);
    FileFormat.SetSampleLayout(*this, false);
    return 0;
  case kTypeAiff:
    ReadAiffHeader(*this, name);
    FileFormat.SetSampleLayout(*this, true);
    return 0;
  case kTypeAu:
    ReadAuHeader(*this, name, true);
    FileFormat.SetSampleLayout(*this, true);
    return 0;
  default:
    if (plugin != nullptr && OpenWithPluginInfo(*plugin, name))
      return 0;
    break;
  }
  if (!report)
    RaiseSilent();
  TString<char> text(ProgramText(kTextAudioCannotOpen));
  text += "\n(";
  TString<unsigned short> const& wide = name.GetName();
  for (unsigned long i = 0; i < wide.GetLength(); ++i)
    text += static_cast<char>(wide.c_str()[i] < 256 ? wide.c_str()[i] : '?');
  text += ")";
  throw TException(text.c_str());
}

namespace {
// The bytes of the data chunk that the file holds.
std::int64_t CompressedDataSize(TFileName const& name, TAudioFile const& file) {
  TFile in(name, TFile::OF_Read | TFile::OF_ShareRead | TFile::OF_ShareWrite);
  std::int64_t const available = in.GetSize() - file.DataOffset;
  std::uint8_t size[4] = {};
  in.Seek(file.SizeFieldPosition, TFile::SO_Begin, true);
  if (!in.ReadSecure(size, 4, false))
    return available;
  std::int64_t const stated = std::int64_t(size[0]) | std::int64_t(size[1]) << 8 |
                              std::int64_t(size[2]) << 16 | std::int64_t(size[3]) << 24;
  // The smaller of the stated and the present size counts, so a header that states 5000 bytes over
  // 4000 present gives 4000. An offset past the end gives 0.
  return std::max<std::int64_t>(0, std::min(stated, available));
}
} // namespace

// Returns a file or null: audio exceptions stop here and become a warning when request.Report is
// set and they carry a text. The result can be a decoded file instead of the one named.
TAudioFile* OpenAudioFile(TOpenAudioRequest const& request) {
  TSamplePattern const empty;
  std::unique_ptr<TAudioFile> file(
      new TAudioFile(request.Pattern != nullptr ? *request.Pattern : empty));
  try {
    WAVEFORMATEX* compressed = nullptr;
    file->Open(request.Name, request.AskRaw, request.Report, &compressed, request.Pattern);
    if (file->FileFormat.Plugin != nullptr &&
        !PluginReadsInPlace(file->FileFormat.Plugin, file->Format.BitDepth)) {
      // The format is copied out because it lives in the object that the next line deletes.
      TAudioFileFormat const format = file->FileFormat;
      file.reset();
      TAudioFile* const decoded = OpenWithFormatPlugin(request.Name, format, nullptr);
      if (decoded == nullptr)
        RaiseAudioTextWithName(kTextAudioCannotOpen, request.Name);
      return decoded;
    }
    if (compressed != nullptr) {
      // Plain data is PCM (tag 1) at 8, 16, 20 or 24 bits, or 32-bit float (tag 3); the rest needs
      // the decoder.
      bool const plain = (compressed->wFormatTag == 1 &&
                          (compressed->wBitsPerSample == 8 || compressed->wBitsPerSample == 16 ||
                           compressed->wBitsPerSample == 20 || compressed->wBitsPerSample == 24)) ||
                         (compressed->wFormatTag == 3 && compressed->wBitsPerSample == 32);
      int const tag = compressed->wFormatTag;
      // Frees the format block on each way out unless release hands it to the decoded file.
      std::unique_ptr<WAVEFORMATEX, void (*)(void*)> held(compressed, &std::free);
      if (!plain) {
        if (file->FrameCount == 0)
          RaiseAudioText(kTextAudioNoFrames);
        TAudioFileHooks const& hooks = AudioFileHooks();
        bool const decodable =
            hooks.CanDecode != nullptr && hooks.Decode != nullptr && hooks.CanDecode(compressed);
        if (decodable) {
          std::int64_t const size = CompressedDataSize(request.Name, *file);
          TAudioFile* const decoded =
              hooks.Decode(request.Name, file->DataOffset, size, *compressed, request.Report);
          if (decoded == nullptr)
            RaiseSilent(); // the decoder said why
          // The decoded file keeps the original's format block, so a block it already had is freed
          // first.
          std::free(decoded->CompressedFormat);
          decoded->CompressedFormat = held.release();
          return decoded;
        }
        if (!request.Report)
          RaiseSilent();
        if (tag == 80)
          RaiseAudioText(kTextAudioNoMpegDriver);
        if (tag == 85)
          RaiseAudioText(kTextAudioNoMp3Driver);
        RaiseAudioTextWithName(kTextAudioUnsupported, request.Name);
      }
    }
    file->OpenDataFile(request.Access < 0 ? kAccessBuffered : request.Access, request.Name,
                       AudioReadFlags | (request.Temporary ? TFile::OF_DeleteOnClose : 0), false);
    file->Temporary = request.Temporary ? 1 : 0;
    // A file shorter than one peak block has no peaks to map.
    if (!request.PeakName.IsEmpty() && request.PeakDataSize > 0) {
      try {
        file->PeakFile = new TFile(request.PeakName, request.Temporary ? 0x202 : 2);
        file->PeakMap = new TMemoryMappedFile(*file->PeakFile, true, 0);
        file->PeakData = reinterpret_cast<std::uint8_t*>(file->PeakMap->GetStart());
        // A peak file shorter than its caller says is not this file's: the
        // views would read past its end.
        if (file->PeakData == nullptr || file->PeakMap->GetSize() < unsigned(request.PeakDataSize))
          RaiseSilent();
        int const channels = file->Channels.Count > 0 ? file->Channels.Count : 1;
        // The peak bytes are shared out over the channels: 2000 bytes in stereo give blocks 0 to
        // 999.
        file->LastPeakBlock = request.PeakDataSize / channels - 1;
      } catch (AException const&) {
        // A peak file that cannot be opened leaves the file without peaks.
        delete file->PeakMap;
        file->PeakMap = nullptr;
        file->PeakData = nullptr;
        delete file->PeakFile;
        file->PeakFile = nullptr;
      }
    }
    // Registration comes last, so other threads cannot find a half-opened file and a failure above
    // leaves no entry for it in the list.
    RegisterAudioFile(file.get());
    return file.release();
  } catch (TException const& e) {
    if (request.Report && e.HasText())
      WarnAudioUser(e.GetText());
    return nullptr;
  } catch (AException const& e) {
    if (request.Report && !e.why().IsEmpty())
      WarnAudioUser(e.why().c_str());
    return nullptr;
  }
}

TAudioFile* OpenAudioFileWithPeakFile(TFileName const& name, TFileName const& peakName,
                                      TSamplePattern const* pattern, long peakDataSize,
                                      bool temporary) {
  if (name.IsEmpty())
    return nullptr;
  try {
    if (!peakName.IsEmpty())
      TFile::EnsureDateEqualOrNewer(peakName, name, 0);
  } catch (AException const&) {
    return nullptr; // The writer's caller falls back to a file of its own.
  }
  TOpenAudioRequest request;
  request.Name = name;
  request.PeakName = peakName;
  request.Pattern = pattern;
  request.PeakDataSize = peakDataSize;
  request.Temporary = temporary;
  return OpenAudioFile(request);
}

TAudioFile* FindOrOpenAudioFile(TFileName const& name, int access, bool* newlyOpened, bool report,
                                TFileName const* peakName, bool openAnew,
                                TSamplePattern const* pattern) {
  if (newlyOpened != nullptr)
    *newlyOpened = false;
  // This must run before the list lock is taken: it takes the playback lock first, and the
  // opposite order could deadlock with a close pass on another thread. It also removes files
  // already released, so the search below does not hand one back.
  CloseReleasedAudioFiles();
  // Held through search and opening, so two threads asking for one name here cannot both open it.
  TAutoCriticalSection lock(ListLock());
  if (!openAnew)
    for (TListElement* e = OpenFiles().GetFirst(); e != nullptr; e = e->GetNext()) {
      auto* file = static_cast<TAudioFile*>(e);
      // The file comes back without a use added, and with the access it was first opened with.
      if (file->DataFile != nullptr && file->DataFile->GetName().Compare(name, 0) == 0)
        return file;
    }
  TOpenAudioRequest request;
  request.Access = access;
  request.Name = name;
  if (peakName != nullptr)
    request.PeakName = *peakName;
  request.Report = report;
  request.AskRaw = report;
  request.Pattern = pattern;
  TAudioFile* const file = OpenAudioFile(request);
  if (file != nullptr && newlyOpened != nullptr)
    *newlyOpened = true;
  return file;
}

TAudioFile* NewAudioFileForWave(void* owner, int typeCode, TSamplePattern const& pattern) {
  auto* file = new TAudioFile(kAccessBuffered, owner, typeCode, pattern);
  RegisterAudioFile(file);
  return file;
}

TAudioFile* NewTempAudioFileForWave(int access, void* owner, TSamplePattern const& pattern,
                                    long size) {
  if (access < 0)
    access = kAccessBuffered;
  std::unique_ptr<TAudioFile> file(new TAudioFile(access, owner, kTypeWave, pattern));
  TFileName folder = AudioFileSettings().TempDir;
  if (folder.IsEmpty())
    folder = GetTempDirectory();
  try {
    file->Access = access;
    file->DataFile = new TFile(folder, 0x20002D00 & ~TFile::OF_Locked);
    // Windows cannot map an empty file, so the size is set before the map is made.
    file->DataFile->SetSize(size);
    if (access == kAccessMapped || access == kAccessMappedBuffer)
      file->DataMap = new TMemoryMappedFile(*file->DataFile, true, 0);
    file->Temporary = 1;
    file->RefreshFileInfo();
  } catch (...) {
    // The file is marked for deletion here because Temporary may not be set yet when a step
    // throws.
    delete file->DataMap;
    file->DataMap = nullptr;
    if (file->DataFile != nullptr)
      file->DataFile->SetDeleteOnClose();
    delete file->DataFile;
    file->DataFile = nullptr;
    throw;
  }
  RegisterAudioFile(file.get());
  return file.release();
}

TAudioFile* NewAudioFileFromOpenFile(int typeCode, TFile* dataFile, TSamplePattern const& pattern) {
  // Ownership of dataFile passes in at once, so it is closed even if the new object cannot be
  // made.
  std::unique_ptr<TFile> data(dataFile);
  std::unique_ptr<TAudioFile> file(new TAudioFile(kAccessBuffered, nullptr, typeCode, pattern));
  file->DataFile = data.release();
  file->FileSize = file->DataFile->GetSize();
  int const frameSize = file->GetFrameSize();
  std::int64_t const frames = frameSize > 0 ? file->FileSize / frameSize : 0;
  // The file's long size keeps the frames below 2^31.
  file->FrameCount = static_cast<std::int32_t>(frames);
  file->RefreshFileInfo();
  RegisterAudioFile(file.get());
  return file.release();
}

TAudioFile* CreateAudioFileWithHeader(TFileName const& name, int access, int typeCode, bool pad,
                                      TSamplePattern const& pattern, TDoubleList* chunks,
                                      std::int64_t* size, TInstrumentInfo* instrument) {
  TFile::EnsurePath(name.GetPath(), true);
  std::unique_ptr<TAudioFile> file(new TAudioFile(access, nullptr, typeCode, pattern));
  try {
    switch (typeCode) {
    case kTypeAu:
      file->DataFile = WriteAuHeader(name, pattern, size);
      ReadAuHeader(*file, *file->DataFile, false);
      break;
    case kTypeParis: {
      // The frame count is saved because WriteParisHeader gets the same pointer and can change the
      // value.
      std::int64_t const frames = *size;
      file->DataFile = WriteParisHeader(name, pattern, size);
      ReadParisHeader(*file, *file->DataFile, nullptr, frames);
      break;
    }
    case kTypeAiff: {
      TDoubleList none(true);
      TAudioFileSettings const& settings = AudioFileSettings();
      file->DataFile = CreateAiffFile(name, pattern, chunks != nullptr ? chunks : &none, size,
                                      instrument, pad && settings.Pad ? settings.AiffPad : 0);
      // Reading back fills the file's chunk list with the chunks written.
      ReadAiffHeader(*file, *file->DataFile, false);
      break;
    }
    case kTypeWave: {
      std::int32_t sizeField = 0;
      BuildWaveHeaderChunks(name, pattern, chunks, size, &sizeField, nullptr, instrument,
                            &file->FactFieldPosition);
      // The new file keeps the chunks written, for the next rewrite.
      file->ReadRiffChunks(name, nullptr, false, true);
      file->DataFile = new TFile(name, TFile::OF_ReadWrite | TFile::OF_ShareNone);
      file->TypeCode = kTypeWave;
      file->SizeFieldPosition = sizeField;
      // The samples start right after the four-byte size field, so a field at 40 puts them at 44.
      file->DataOffset = sizeField + 4;
      file->FrameCount = 0;
      break;
    }
    default:
      file->DataFile = new TFile(name, TFile::OF_ReadWrite | TFile::OF_Create);
      // size comes in as frames and goes out as bytes: 1000 frames of 4 bytes become 4000.
      file->FrameCount = static_cast<std::int32_t>(*size);
      file->TypeCode = typeCode;
      *size = *size * pattern.GetFrameSize();
      break;
    }
    file->Access = access < 0 ? kAccessBuffered : access;
    file->Flags |= TAudioFile::kCreated;
    file->RefreshFileInfo();
  } catch (...) {
    // The unfinished file is closed first and then deleted by name, and the caller still gets the
    // exception.
    delete file->DataFile;
    file->DataFile = nullptr;
    TFile::Delete(name, false, true);
    throw;
  }
  RegisterAudioFile(file.get());
  return file.release();
}

void TAudioFile::FinishHeader(std::int64_t dataBytes) {
  if (DataFile == nullptr)
    return;
  // dataBytes itself stays odd for the header functions: 1001 bytes from offset 44 put the pad
  // byte at 1045.
  if ((dataBytes & 1) && (TypeCode == kTypeWave || TypeCode == kTypeAiff)) {
    // Both forms count a pad byte after odd sample data in their sizes.
    DataFile->Seek(DataOffset + static_cast<long>(dataBytes), TFile::SO_Begin, true);
    DataFile->Write(static_cast<unsigned char>(0));
  }
  switch (TypeCode) {
  case kTypeWave:
    PatchRiffSize(dataBytes);
    break;
  case kTypeAiff:
    RewriteAiffHeader(*this, dataBytes, Instrument);
    break;
  case kTypeAu:
    RewriteAuDataSize(*this, dataBytes);
    break;
  default:
    break;
  }
  DataFile->WaitEndOfCacheWriting();
  RefreshFileInfo();
}

void DeletePeakFileOf(TFileName const& name) {
  TFile quiet;
  // The file is opened delete-on-close, so it goes when quiet is destroyed on return.
  quiet.Open(PeakFileNameOf(name), 0x40108 | TFile::OF_DeleteOnClose);
}

TFileName PeakFileNameOf(TFileName const& name) {
  static unsigned short const gpk[] = {'g', 'p', 'k', 0};
  TString<unsigned short> text = name.GetName();
  text.SetExtension(gpk, KnownAudioExtensions());
  return TFileName(text);
}

// ---------------------------------------------------------------------------
// Settings and small services.

int AudioReadFlags = 0x100A022;
int AudioReadFlagsShared = 0x100A302;

TAudioFileSettings& AudioFileSettings() {
  static TAudioFileSettings settings;
  return settings;
}

void LoadAudioFileSettings(TConfig& config) {
  TAudioFileSettings& s = AudioFileSettings();
  config.MoveDown("TAudioFile");
  TString<char> const dir = config.GetValue("", "TempDir");
  TFileName folder(dir);
  s.TempDir = !dir.IsEmpty() && folder.HasGoodFormat(false) ? folder : GetTempDirectory();
  s.Pad = config.GetValue(false, "Pad");
  s.AiffPad = config.GetValue(512, "AiffPad");
  int const res = config.GetValue(16, "TempFileRes");
  // Values other than 16, 24 and -32 (float) become 16.
  s.TempFileRes = (res == 16 || res == 24 || res == -32) ? res : 16;
  config.MoveUp();
  // Loading also puts both flag words back to their start values, undoing changes made before it.
  AudioReadFlags = 0x100A022;
  AudioReadFlagsShared = 0x100A302;
}

void SaveAudioFileSettings(TConfig& config) {
  TAudioFileSettings const& s = AudioFileSettings();
  // The keys must match those in LoadAudioFileSettings, which falls back to its defaults for a key
  // it cannot find.
  config.MoveDown("TAudioFile");
  TString<char> dir;
  for (unsigned long i = 0; i < s.TempDir.GetLength(); ++i)
    dir += static_cast<char>(s.TempDir.GetName().c_str()[i]);
  config.SetValue(dir, "TempDir");
  config.SetValue(s.Pad, "Pad");
  config.SetValue(s.AiffPad, "AiffPad");
  config.SetValue(s.TempFileRes, "TempFileRes");
  config.MoveUp();
}

std::uint32_t TempFileSampleFormat() {
  return AudioFileSettings().TempFileRes == -32 ? kSfFloat32LE : kSfInt16LE;
}

void InitFileBufferSpec(TFileBufferSpec& spec, std::uint32_t mode, long size, std::uint32_t access,
                        int cacheMode) {
  spec.Mode = mode;
  spec.Access = access;
  spec.CacheMode = cacheMode;
  // A positive size is used as given. Zero leaves the choice to the mode, and a negative size is a
  // hint that can shrink it, rounded up to a multiple of 32768: -20000 against a choice of 0x18000
  // gives (20000 + 32767) & ~32767 = 32768.
  if (size > 0) {
    spec.Size = size;
    return;
  }
  long chosen = 0x18000;
  // Modes with this bit, and mode 9, keep a fixed size and pass over the hint.
  if (mode & 2) {
    chosen = 0x18000;
  } else if (mode == 9) {
    chosen = 0x48000;
  } else {
    if ((mode & 5) == 5)
      chosen = (mode & 0x10) ? 0x6000 : (mode & 0x20) ? 0x9000 : (mode & 0x80) ? 0x48000 : 0x18000;
    if (size < 0 && chosen > -size)
      chosen = (-size + 0x7FFF) & ~0x7FFFL;
  }
  spec.Size = chosen;
}

// out comes without a length, so the caller must give room for the text. With digits 2, a gain of
// 0.5 first builds the format %.2lf dB and then gives -6.02 dB.
char* FormatGainAsDecibels(double gain, char* out, char const* negative, int digits) {
  if (gain < 0) {
    std::strcpy(out, negative);
  } else if (gain <= 1.0 / 8388608.0) {
    // This floor also catches 0, whose logarithm has no finite value.
    std::strcpy(out, "-144 dB");
  } else {
    char format[16];
    std::snprintf(format, sizeof format, "%%.%dlf dB", digits);
    std::sprintf(out, format, 20.0 * std::log10(gain));
  }
  return out;
}
