// The audio document: a document of the document/view shell whose one or two
// channels are chains of segments over one or two audio files, with the
// selection, cursor, active channels and play state of its audio object, a
// level mark, eight view bookmarks and a one-step undo history. Views learn
// of every change through the numbered view messages below.
#ifndef PROGRAM_AUDIO_DOCUMENT_TWAVE_H
#define PROGRAM_AUDIO_DOCUMENT_TWAVE_H

#include "foundation/undo/TUndoable.h"
#include "framework/docview/TDocTemplate.h"
#include "framework/docview/TDocument.h"
#include "framework/docview/TMemento.h"
#include "program/audio/document/SampleSource.h"
#include "program/audio/format/FileBuffers.h"
#include "program/audio/format/TAudioFileFormat.h"
#include "program/audio/format/TAudioObject.h"
#include "program/audio/format/VirtualFile.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TAudioFile;
class TFile;
class TConfig;
class TWaveMemento;
struct TBlockSet;
struct RenderRequest;
struct TPlaybackSettings;

// The messages a wave sends its views (TDocument::NotifyViews: id, then two
// 32-bit arguments). Id 1008 belongs to the views.
enum EWaveViewMessage : int {
  kWvRedrawAll = 0,
  kWvRedrawLeft = 1000,
  kWvRedrawRight = 1001,
  kWvRedrawBoth = 1002,
  kWvHideCursor = 1003,
  kWvShowCursor = 1004,
  kWvShowPlayPosition = 1005,
  kWvHidePlayPosition = 1006,
  kWvCursorMoved = 1007,
  kWvChannelMarks = 1009,
};

// What a limited-life wave posts the main frame to be closed there (the
// document, then its everlasting id).
constexpr unsigned kMsgDeleteWaveDocument = 35769;

// A zoom memory of the views: four numbers, in use when the second is not 0.
struct TWaveBookmark {
  std::int32_t Values[4] = {0, 0, 0, 0};
  bool IsUsed() const { return Values[1] != 0; }
};
using TWaveBookmarks = std::array<TWaveBookmark, 8>;

// The time ruler's unit record as the snapping needs it: a negative validity
// leaves positions alone; unit 0 seconds, 2 timecode frames, 3 beats.
struct TTimeGrid {
  std::int64_t Offset = 0;
  std::int32_t Validity = 0;
  std::int32_t Unit = 0;
  double FrameRate = 25.0;
  double Tempo = 120.0;
};

// What the cursor moves need of the wave view that received the command.
class TWaveNavigationView {
public:
  virtual ~TWaveNavigationView() = default;
  virtual std::int64_t FramesForPixels(int pixels) const = 0;
  virtual std::int64_t GetVisibleFrames() const = 0;
  // Scrolls the position into view: mode 0 from the left, 1 from the right,
  // -1 centred when it is out of view.
  virtual void ScrollToShow(std::int64_t position, int mode) = 0;
  // The view's time unit for the length texts (0 or 1 are shown).
  virtual int GetTimeUnit() const { return 0; }
};

class TWave : public TDocument, public TUndoable, public TAudioObject, public TSampleSource {
public:
  // The audio document template "Wave"; built before the program's main and
  // then left out of the template list, so nothing opens audio through it
  // but the audio layer itself.
  class Factory : public TDocTemplate {
  public:
    Factory();
    ~Factory() override;
    TDocument* OpenDoc(TFileName const& name, DocMemento const* memento, bool withView,
                       bool openFlag, bool asTemplate, bool forceNew, void* extra) override;
    // Null for a null block; fields the block lacks keep their defaults.
    DocMemento* CreateUnpackedDocMemento(TPackedMemento const* packed) override;
    // The wave window's memento, through the views' hook; null for a null
    // block.
    ViewMemento* CreateUnpackedViewMemento(TPackedMemento const* packed) override;
    // While the pairing option is on, opening two files at once joins
    // them: the first, mono, waits as the pending wave; the second, mono
    // with the same sample format and rate, becomes its right channel (a
    // two-file wave). Anything else opens alone, and so does every
    // multi-open without the option (two files chosen in an open dialog
    // are two documents).
    bool OnBeginMultiOpen(int kind) override;
    // Holds the pairing option on for its life: the opening of a document's
    // left and right files.
    class TPairingScope {
    public:
      TPairingScope() { GetFactory().PairingOption = true; }
      ~TPairingScope() { GetFactory().PairingOption = false; }
      TPairingScope(TPairingScope const&) = delete;
      TPairingScope& operator=(TPairingScope const&) = delete;
    };
    void OnEndMultiOpen() override;
    // The wave window of the document, through the views' hook; null when
    // none was made.
    TView* CreateView(TDocument& document, ViewMemento const* memento) override;
    // Three information lines in context 1; null when the file cannot be read.
    TDocumentInfo* QueryInfo(TFileName const& name,
                             EDocumentQueryInfoContext context) const override;

  private:
    // Joins the file to the pending wave as its second file; false when it
    // does not fit (then it opens alone).
    bool JoinPending(TAudioFile* file, TFileName const& name);

    bool PairingOption = false;
    bool Pairing = false;
    bool PairPending = false;
    TWave* PendingWave = nullptr;
  };
  static Factory& GetFactory();

  // Over an opened file: an empty name takes the file's; with owner the
  // file names this wave as its owner and stays open while the wave lives.
  TWave(TAudioFile* file, TFileName const& name, bool owner, TMemento const* memento);
  // A new untitled wave over new file objects of its own (without data yet):
  // with split a stereo pattern gets a mono file per channel.
  TWave(TSamplePattern const& pattern, bool split);
  // A "$temp" wave over a new temporary file sized for the frames.
  TWave(TFileName const& name, int fileType, std::int64_t frames, int channels, int rate,
        int depth);
  // A copy of a source's range (see CreateWaveDocument).
  TWave(TWave& source, TFileName const& name, bool stereoFromOne, std::int64_t from,
        std::int64_t to, bool explicitRange);
  ~TWave() override;
  TWave(TWave const&) = delete;
  TWave& operator=(TWave const&) = delete;

  // The document and the audio object both have these.
  void Delete() override;
  using TDocument::GetFileName;
  TFileName GetFileName() const override;

  bool IsChanged() const override;
  bool IsAttachedTo(TFileName const& name) const override;
  bool IsInUse(bool warn) const override;
  bool IsClipboard() const override { return Clipboard; }
  bool CanBeDeletedOnLastClosedView() const override { return !Clipboard; }
  TPackedMemento* CreatePackedMemento() override;
  void ApplyMemento(DocMemento const* memento) override;
  TDocument* FindParentDocument() const override { return nullptr; }
  // View message 1004.
  virtual void RefreshCaret();
  // With two channel files the list holds each channel file that has data;
  // otherwise a count of 0 or less makes it the given name alone.
  bool UpdateFileNameList(TFileName name, int count) override;

  bool HasSelectionOnChannel(bool second) const override;
  std::uint32_t GetChannelMask() const override { return Channels.Layout == 1 ? 1u : 3u; }
  bool IsTemporary() const override;
  std::int64_t GetLength() const override;
  void* GetFileFormatRecord() override { return &FileFormat; }
  HWND GetRequesterWindow() const override;
  TString<char> GetInfoText(int mode, int flag) const override;
  void SetPlaying(bool playing) override;
  // After the base: a closing preview stops there; keep leaves the display;
  // otherwise the play position goes and the cursor returns home.
  void SetPlayRange(std::int64_t origin, std::int64_t position, bool keep, int reserved,
                    bool clamp) override;
  void SetCursorPosition(std::int64_t position) override;
  // Playing: a request from the play type and the document's play modes.
  bool Play(int flag, int type, std::int64_t start, std::int64_t length, TView* requester,
            int readerFlags) override;
  // The play modes with the whole length, for a restart with new modes.
  void FillPlayRequest(TPlaybackSettings& settings);
  void ShowPlayPosition(std::int64_t position, int rangeEnd) override;
  bool RepositionPlayback(std::int64_t position) override;
  void ScrollView(int pixels) override;
  void ScrollToShow(std::int64_t position, int alignment) override;
  // What the status bar shows: a forced position while the mouse drags,
  // else the placed cursor, else the shown play position.
  std::int64_t GetStatusPosition() const;
  // The last view went: playback of the wave stops, and unless the wave or
  // the program is closing every step is undone and the history cleared.
  void OnLastClosedView() override;
  void SetSelectionStart(std::int64_t position) override;
  void SetSelectionEnd(std::int64_t position) override;
  bool IsBusySaving() const override { return IsBusy() && UndoMode == 1; }
  long ReadSamples(TReadAgent* agent, float* const* blocks, long offset, std::int64_t start,
                   long count, int flag, TFileBufferSpec const* spec, int) override;
  TReadAgent* CreateReader(TChannelSet const& channels, TFileBufferSpec const& spec) override;

  // The sample-source side.
  TSampleSource& GetSampleSource() { return *this; }
  void GetFileNames(TFileName& first, TFileName& second) const override;
  using TDocument::GetTitle;
  TString<char> GetTitle() const override;
  bool IsUntitled() const override { return TDocument::IsUntitled(); }
  bool IsModified() const override { return IsChanged(); }
  void AddReferent(TDocument& document) override { TDocument::AddReferent(document); }
  void RemoveReferent(TDocument& document) override;
  bool HasReferent(TDocument const& document) const override {
    return TDocument::HasReferent(document);
  }
  bool HasReferents() const override { return TDocument::HasReferents(); }
  void DeleteIfUnreferenced() override;
  void ReleaseReader(void const* key) override;
  void ShowRange(std::int64_t start, std::int64_t end) override;
  long ReadSamples(float* const* blocks, long first, long count, std::uint32_t mask,
                   TFileBufferSpec const& spec) override;
  long ReadSamplesCached(TFileReadBuffer* buffer, void const* key, std::int64_t start, long count,
                         std::uint32_t mask, float* const* blocks, long offset,
                         TFileBufferSpec const& spec) override;
  std::int64_t GetFileSize() const override;
  FILETIME GetFileTime() const override;
  void ClearMarkerFileFlag() override { MarkerFileFlag = false; }
  std::int32_t GetEverlastingId() const override { return TDocument::GetEverlastingId(); }
  using TSamplePattern::GetSamplePattern;
  void GetSamplePattern(TSamplePattern& out) const override { out = *this; }
  std::int64_t SetSelectionRange(std::int64_t start, std::int64_t end) override;

  TAudioFile* GetAudioFile(int channel) const;
  int GetAudioFileCount() const { return FileCount; }
  TVirtualWave& GetChannel(int channel) { return ChannelList[std::size_t(channel)]; }
  TVirtualWave const& GetChannel(int channel) const { return ChannelList[std::size_t(channel)]; }
  TVirtualWave const& GetSavedChannel(int channel) const {
    return SavedChannels[std::size_t(channel)];
  }
  TVirtualWaveList& GetChannels() { return ChannelList; }
  // The channel bit to copy the channel's data from: its own, unless it is
  // empty while the other channel has content.
  std::uint32_t GetSourceChannelMask(int channel) const;
  // Pads the shorter channel with silence; a failure is swallowed unless
  // rethrow is asked.
  void EqualizeChannelLengths(bool rethrow);
  // Channel bits 1 and 2: the rendered wave's channels overwrite this one's
  // at the position; the rendered wave is emptied afterwards.
  void OverwriteFromWave(std::int64_t position, std::uint32_t channels, TWave& rendered,
                         std::int64_t limit);
  void ReplaceRangeFromWave(std::int64_t from, std::int64_t to, std::uint32_t channels,
                            TWave& other, std::int64_t limit);
  void ClearAllChannels();
  // Rebuilds channel 0, 1 or both (-1) as one segment over its file; with
  // record the result is also the saved state.
  void ResetToFiles(bool record, int channel);
  // Out of the recent-file list, without a saved state.
  void MarkAsTemporary();

  // Modes 0 to 2 write the document's samples (index: 0 every channel, 1
  // the left, 2 the right), 5 compressed with the options' format, 6
  // converted to the options' pattern. refuseReload keeps the question
  // after a save in a plug-in's format from being asked.
  bool OnSave(TFileFormat const& format, TFileName const& name, ESaveMode mode, bool* updateName,
              int index, TFileWritingOptions const* options, bool refuseReload,
              bool second) override;
  // After a save under a new name: the documents that refer to this one
  // learn it, and a linked requester hears "old|SAVED=new".
  void ReportSaved(TFileName const& oldName, TFileName const& newName);
  // A linked requester hears "name|CRS=cursor".
  void ReportCursor();
  // Option texts of another program (WaveOptions.h), ignored while a reply
  // is being sent; notify: the views redraw what changed.
  void ExecuteOpenOptions(TString<char> const& options, bool notify) override;
  // Saving names: index 1 and 2 are the left and right file of a wave over
  // two files.
  TString<char> GetSaveQueryMessage() const override;
  TString<char> GetFileSelectorCaptionForSaveAs(int index) const override;
  int GetFileSaveFilterIndex(TFileNameFilterSet const& set, TString<char> const& title,
                             ESaveMode mode, TFileWritingOptions const* options) override;
  TString<char> GetFileTitleForSaving(ESaveMode mode, TFileNameFilterSet const& set,
                                      TFileWritingOptions const* options, int index) const override;
  bool AdjustFileNameForSaving(TFileName& name, ESaveMode mode, TFileNameFilter const& filter,
                               int index) override;
  bool IsNewFileName(TFileName const& name) const override;
  TString<char> GetTitle(bool withExtension, bool markChanged) const override;
  void ComplementSelectSaveFile(TFileSelector& selector) override;
  bool HasCompressedFormat() const;
  // Asks first (unless quiet) when the document has changes.
  void RevertToSaved(bool quiet) override;
  // The document over the file alone, as saved; nothing while in use.
  void ReloadFromFile(TAudioFile& file);
  bool CanBeMemorizedInLayout() const override;
  void OnUserOpeningAlreadyOpenedDocument() override;
  // A save that changed the channel layout (stereo or not) rebuilds the
  // window, which was laid out for the old one.
  void OnSaved() override;
  TFileFormat const* GetFileFormat() const override;
  // The saving transaction writes beside the target and swaps it in.
  bool KeepsPreviousFile() const override { return true; }
  // The base list and each file's existing marker file.
  bool GetBackupFileList(TFlexList<TFileName>& list, bool warn, bool flag) const override;
  // The base text, then the file type, the sample format and rate (and an
  // MPEG Layer-3 file's bit rate).
  TString<char> GetInfo(int mode) const override;
  // The frames start to end (inclusive) of both channels summed (left minus
  // right with difference) into a new temporary one-channel file at the
  // document's rate, scaled down only as far as the sum exceeds full scale;
  // null when it could not be written (after saying why).
  static TAudioFile* MixRangeToMono(TWave& document, std::int64_t start, std::int64_t end,
                                    int difference);
  void SetHasLimitedLife(bool on);
  // The requesting program's window class (the "SYNC" option); empty drops it.
  void SetLink(TString<char> const& windowClass) { Link = windowClass; }
  void DropLink() { Link = TString<char>(); }
  TString<char> const& GetLink() const { return Link; }
  // Hooks of the saver and of the marker chunk: nothing to add or apply.
  void* GetExtraChunk() const { return nullptr; }
  void* GetSaveMetaData() const { return nullptr; }
  void ApplyMarkers(TConfig const*) {}
  // When wanted: the first file's chunks are read again and its "pgmk"
  // chunk, taken out of them, reaches ApplyMarkers as "Markers". A file
  // that no longer reads raises and keeps the chunks it had.
  void ReadMarkersChunk(bool wanted);

  // Selection, channels and level mark.
  std::uint32_t GetActiveChannels();
  bool IsChannelActive(int channel) { return (GetActiveChannels() >> channel) & 1u; }
  bool HasSelectionOnChannels(std::uint32_t mask);
  bool IsStereoSelection();
  bool HasSingleChannelSelection();
  std::uint32_t GetSelectedChannels() const;
  bool IsNotInUse() const { return !IsBusy(); }
  void SetActiveChannels(std::uint32_t mask, bool redraw);
  void SetSelection(std::int64_t start, std::int64_t end, std::uint32_t mask, bool notify);
  int ClearSelection(bool notify);
  void SetLevelMark(std::int32_t level, bool redraw);
  // 1000, 1001 or 1002 by the active channels, with the two positions.
  void NotifyRangeRedraw(std::int64_t from, std::int64_t to);
  void NotifyAllViews();
  void NotifyViewsHideCaret();
  void ApplyViewMemento(TWaveMemento const& memento);
  void MarkBuilt() { DocumentState = 1; }
  void SetDocumentState(std::int32_t state);
  bool HasBookmarks() const { return Bookmarks != nullptr; }
  TWaveBookmarks& GetBookmarks();
  TWaveBookmarks const* FindBookmarks() const { return Bookmarks.get(); }

  // Cursor, navigation and snapping.
  bool SetCursor(std::uint32_t mask, std::int64_t position, bool hideFirst, bool user);
  void MoveCursorLeft(TWaveNavigationView& view, int pixels);
  void MoveCursorRight(TWaveNavigationView& view, int pixels);
  void PageCursorLeft(TWaveNavigationView& view);
  void PageCursorRight(TWaveNavigationView& view);
  void MoveCursorToStart(TWaveNavigationView& view);
  void MoveCursorToEnd(TWaveNavigationView& view);
  void SelectAll(std::uint32_t mask, bool notify);
  void SelectToStart(TWaveNavigationView& view);
  void SelectToEnd(TWaveNavigationView& view);
  void ExtendSelectionLeft(TWaveNavigationView& view, int pixels);
  void ExtendSelectionRight(TWaveNavigationView& view, int pixels);
  void CycleActiveChannels();
  void SetLevelMarkToSelectionPeak();
  std::int64_t SnapToTimeGrid(std::int64_t position, TTimeGrid const& grid, bool oneEarlier) const;
  void SnapSelectionToGrid(bool snapStart, bool snapEnd, TTimeGrid const& grid);
  void SnapSelectionToZeroCrossings(bool snapStart, bool snapEnd);
  // slope 0 falling, 1 rising, 2 any; from the position towards the other.
  std::int64_t FindZeroCrossing(int slope, std::uint32_t channels, std::int64_t from,
                                std::int64_t towards);
  // The loudest 16-bit level of the range on the channels.
  std::int32_t FindPeakLevel(std::int64_t from, std::int64_t to, std::uint32_t channels);

  // Edits. Channel masks: bit 0 the left (or mono) channel, bit 1 the right;
  // ranges include both ends; record asks for an undo step. Each edit is
  // refused (with the busy message) while the wave is in use, runs as one
  // transaction and flushes playback.
  // Peaks at 24-bit scale; the scan ends once every channel is at full scale.
  void FindPeakLevel(std::uint32_t channels, std::int64_t start, std::int64_t end,
                     std::int32_t* peak0, std::int32_t* peak1);
  // The frame of the first largest magnitude; channels receives 1 or 2.
  std::int32_t FindPeakPosition(std::uint32_t& channels, std::int64_t start, std::int64_t end,
                                std::int16_t* peak);
  void CopyRangeToClipboard(std::int32_t const* range, std::uint32_t channels, bool unused,
                            bool join);
  void CopyToClipboard(bool join);
  void Cut(bool record);
  // Frames sourceStart..sourceEnd of the source's channels inserted (or,
  // with mode 2, overwritten) at the position into the target channels, as
  // one edit. Modes: 1 replace the selection, 2 overwrite, 4 at the end, 8
  // at the start. A source channel taken alone serves both target channels.
  void InsertWave(std::int64_t position, std::uint32_t channels, std::uint32_t mode, TWave& source,
                  std::int64_t sourceStart, std::int64_t sourceEnd, std::uint32_t sourceChannels,
                  bool notify, bool select, bool record, bool check,
                  TString<char> const& description);
  void Paste(std::uint32_t mode, int copies);
  void MoveRange(std::uint32_t channels, std::int64_t destination, std::uint32_t sourceChannels,
                 std::int64_t start, std::int64_t end, bool record);
  void MoveRangeOverwriting(std::uint32_t channels, std::int64_t destination, std::int64_t start,
                            std::int64_t end, bool record);
  void ReverseRange(std::uint32_t channels, std::int64_t start, std::int64_t end, bool record);
  void DeleteRange(std::uint32_t channels, std::int64_t start, std::int64_t end, bool record);
  void SilenceRange(std::uint32_t channels, std::int64_t start, std::int64_t end, bool record);
  void InsertSilence(std::uint32_t channels, std::int64_t start, std::int64_t end, bool record,
                     bool skipEqualizing);
  struct TSwapArgs {
    std::int64_t Start;
    std::int64_t End;
    bool Record;
  };
  void SwapChannels(TSwapArgs const& args);
  // Inversion and DC removal render the range; the result replaces it when
  // the main thread takes the writer's result (ApplyProcessedWave).
  bool InvertPhase(std::uint32_t channels, std::int64_t start, std::int64_t end);
  void MeasureDcOffset(std::uint32_t channels, std::int64_t start, std::int64_t end, float* mean0,
                       float* mean1);
  bool RemoveDcOffset(std::uint32_t channels, std::int64_t start, std::int64_t end, float offset0,
                      float offset1);
  // Source mapping bit 0: output channel 0 reads source channel 0 (else 1);
  // bit 1: output channel 1 reads source channel 1 (else 0).
  void MixFrom(std::uint32_t channels, std::int64_t position, float gain, TWave& source,
               std::uint32_t mapping, std::int64_t sourceStart, std::int64_t sourceEnd,
               float sourceGain, bool select, bool record);
  void PadChannelsWithSilence(std::uint32_t channels, std::int64_t frames);
  // Frames of silence after the end of every channel, as one edit.
  void AppendSilence(std::int64_t frames, bool record);
  // Block callback: (user data, input block, mode 0 or 2) -> 0, 3, 4 or 5.
  using TMeasureCallback = int (*)(void* user, TBlockSet& in, int mode);
  bool MeasureWaveRange(std::uint32_t channels, std::int64_t const* range,
                        TMeasureCallback callback, void* user, char const* caption);
  bool RenderWaveRange(RenderRequest request);

  std::int32_t DocumentState = 0;
  std::uint32_t ActiveChannels = 3;
  std::int32_t LevelMark = 32767;
  std::int32_t FileType = 0;
  bool Clipboard = false;
  bool LimitedLife = false;
  // A preview whose playback ended: it is about to close.
  bool Closing = false;
  bool MarkerFileFlag = false;
  TWave* ReferenceWave = nullptr;
  std::int32_t UndoMode = 0;
  std::int64_t PreviousSelectionStart = -1;
  std::int64_t PreviousSelectionEnd = -2;
  // Counts the edits and undo steps of the content: what a picture of the
  // samples compares to know it is out of date.
  std::uint32_t ChangeCounter = 0;
  WAVEFORMATEX* WaveFormat = nullptr;
  TAudioFileFormat FileFormat{kTypeWave};
  // The type the save dialog's filter (or, with "all files", the typed
  // extension) chose; the shell hands the save a plain format record.
  int ChosenSaveType = kTypeUnknown;

  // 2147483647 until the "Wave" settings are read, then 1.
  static int s_undoLimit;
  // Set by every change of a wave; nothing reads it.
  static bool s_changeFlag;

protected:
  TUndoMemento* RestoreMemento(TUndoMemento* memento, bool redo) override;

private:
  friend class TWaveSaver;
  friend class WaveUndoMemento;
  // The name already chosen: the base document needs it at construction.
  TWave(TAudioFile* file, bool owner, TMemento const* memento, TFileName name);
  void Initialize(TWaveMemento const* memento = nullptr);
  void ReleaseResources();
  void NotifyWaveViews(int message, std::int64_t a, std::int64_t b);
  void ReportChange();
  // Moves the cursor for a navigation command and scrolls it into view.
  void MoveCursorTo(TWaveNavigationView& view, std::int64_t position, int scrollMode);
  std::vector<std::unique_ptr<ExWaveInIterator>>& CachedIterators(void const* key,
                                                                  TFileBufferSpec const& spec);

  int FileCount = 0;
  TAudioFile* Files[2] = {nullptr, nullptr};
  TVirtualWaveList ChannelList;
  TVirtualWaveList SavedChannels;
  TString<char> Link;
  std::unique_ptr<TWaveBookmarks> Bookmarks;
  struct TReaderEntry {
    void const* Key;
    std::vector<std::unique_ptr<ExWaveInIterator>> Iterators;
  };
  std::vector<TReaderEntry> Readers;
};

// Holds the wave's re-entrant lock for a scope, against the other threads
// that read or change the wave while it runs.
struct TWaveLock {
  explicit TWaveLock(TWave const& wave) : Wave(wave) { Wave.LockAccess(); }
  ~TWaveLock() { Wave.UnlockAccess(); }
  TWaveLock(TWaveLock const&) = delete;
  TWaveLock& operator=(TWaveLock const&) = delete;
  TWave const& Wave;
};

// Bytes of the frames: channels x bytes per sample x frames, in 64 bits.
std::int64_t FramesToBytes64(int channels, TSamplePattern const& pattern, std::int64_t frames);
// Sets the process-wide change flag.
void FlagWaveChange();
// The process-wide clipboard wave (none until the first copy).
TWave* GetClipboardWaveDocument();
void SetClipboardWaveDocument(TWave* wave);

// A new untitled wave; a non-interleaved stereo pattern keeps its channels
// in two mono files.
// The position the wave pane's mouse actions and the scrubbing force on the
// status bar while they drag (-1: none).
void SetForcedStatusPosition(std::int64_t position);
std::int64_t GetForcedStatusPosition();

TWave* NewEmptyWave(TSamplePattern const& pattern);
// NewEmptyWave with the other wave's pattern, in two files when it has two.
TWave* NewWaveLike(TWave const& wave);
// A copy of the source: with explicitRange frames from..to (from < 0: all)
// of its channels; otherwise its selection on the active channels.
TWave* CreateWaveDocument(TWave& source, TFileName const& name, bool stereoFromOne,
                          std::int64_t from, std::int64_t to, bool explicitRange);
// A "$temp" wave over a new temporary file of frames x channels at the depth.
TWave* CreateTempWave(int fileType, std::int64_t frames, int channels, int rate, int depth);
// A "$temp" wave over the samples of an open headerless file of the
// pattern; it owns the data file. A failure deletes the audio file and the
// data file object and rethrows.
TWave* CreateTempWaveFromFile(TFile* dataFile, int fileType, TSamplePattern const& pattern);
// The whole open file, read as samples of the pattern, inserted into the
// wave's channels at the position as one edit; an empty file is only
// deleted. The data file object is deleted in every case.
void InsertRawFileAsWave(TWave& wave, std::uint32_t channels, TFile* dataFile, int fileType,
                         TSamplePattern const& pattern, std::int64_t position, bool notify,
                         bool select, bool record);

// A wave over the file; asUntitled: a new untitled wave (of the pattern, or
// the file's) that takes a copy of the file's content instead.
TWave* OpenWaveDocument(TAudioFile* file, TFileName const& name, bool owner,
                        TMemento const* memento, bool asUntitled = false,
                        TSamplePattern const* pattern = nullptr);

// The pattern, length (64-bit), file type, a heap copy of the wave-format
// record (free it) and file format of an audio file: an open document's
// when one has it (its length may differ from the file's after edits),
// else the file's. Every output may be null; false, with empty outputs,
// when the file cannot be read.
bool GetAudioFileInfo(TFileName const& name, TSamplePattern* pattern, std::int64_t* length,
                      int* fileType, WAVEFORMATEX** compressed, TAudioFileFormat* format,
                      TWave** document, int openFlags);

// The settings text of a "pgmk" chunk, read within the chunk's size; false
// (with what could be read) when the text is damaged or empty.
struct TAudioChunk;
bool BuildMarkersConfig(TAudioChunk const& chunk, TConfig& markers);
// A file of the lossless plug-in whose kept chunks hold markers.
bool CarriesMarkersChunk(TAudioFile& file);

// Every file of the list opened as an audio document, in order; the first
// that does not open as a wave empties the list. The number in the list.
struct TOpenDocumentOptions;
int OpenWaveDocuments(TFlexList<TFileName> const& files, std::vector<TWave*>& documents,
                      TOpenDocumentOptions const& options);

// The audio of a document another refers to, over its files: names[0] and,
// for a two-file document, names[1] (else empty). A relative name is taken
// from the folder of base; a file not there is looked for by its title in
// each folder of the search list, and then, when the user agrees, chosen
// with the file selector (whose folder goes to the front of the list). Null
// when a file stays missing or the document does not open; also when its
// channel count is not channels (told; closed unless it was open before).
TSampleSource* LocateSourceFiles(TFileName const& base, TFileName const* names,
                                 TFlexList<TFileName>& searchList, int channels);

// Save as (filter index 1) and save a copy (index 2), both in save mode 1.
bool SaveWaveAs(TWave& wave);
bool SaveWaveAsCopy(TWave& wave);

#endif
