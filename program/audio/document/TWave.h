// The audio document: a document of the document/view shell whose one or two
// channels are chains of segments over one or two audio files, with the
// selection, cursor and play state of its audio object. So far the least
// form the audio files need: a wave over one opened file (both channels of a
// stereo file, or two mono files), its file-name list and its save commands.
#ifndef PROGRAM_AUDIO_DOCUMENT_TWAVE_H
#define PROGRAM_AUDIO_DOCUMENT_TWAVE_H

#include "foundation/undo/TUndoable.h"
#include "framework/docview/TDocTemplate.h"
#include "framework/docview/TDocument.h"
#include "program/audio/document/VirtualFile.h"
#include "program/audio/files/TAudioFileFormat.h"
#include "program/audio/files/TAudioObject.h"

#include <windows.h>

#include <cstdint>

class TAudioFile;

class TWave : public TDocument, public TUndoable, public TAudioObject {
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
  };
  static Factory& GetFactory();

  // Over an opened file: an empty name takes the file's; with owner the
  // file names this wave as its owner and stays open while the wave lives.
  TWave(TAudioFile* file, TFileName const& name, bool owner, ViewMemento const* memento);
  // A new untitled wave over new file objects of its own (without data yet):
  // with split a stereo pattern gets a mono file per channel.
  TWave(TSamplePattern const& pattern, bool split);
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
  // With two channel files the list holds each channel file that has data;
  // otherwise a count of 0 or less makes it the given name alone.
  bool UpdateFileNameList(TFileName name, int count) override;

  bool HasSelectionOnChannel(bool second) const override;
  std::uint32_t GetChannelMask() const override { return Channels.Count == 1 ? 1u : 3u; }
  bool IsTemporary() const override;
  std::int64_t GetLength() const override;
  void* GetFileFormatRecord() override { return &FileFormat; }

  TAudioFile* GetAudioFile(int channel) const;
  int GetAudioFileCount() const { return FileCount; }
  TVirtualWave& GetChannel(int channel) { return ChannelList[channel]; }
  TVirtualWave const& GetSavedChannel(int channel) const { return SavedChannels[channel]; }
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
  // The documents that refer to this one learn its new name.
  void ReportSaved();
  // The frames start to end (inclusive) of both channels summed (left minus
  // right with difference) into a new temporary one-channel file at the
  // document's rate, scaled down only as far as the sum exceeds full scale;
  // null when it could not be written (after saying why).
  static TAudioFile* MixRangeToMono(TWave& document, std::int64_t start, std::int64_t end,
                                    int difference);

  std::int32_t DocumentState = 0;
  std::uint32_t ActiveChannels = 3;
  std::int32_t LevelMark = 32767;
  std::int32_t FileType = 0;
  bool Clipboard = false;
  WAVEFORMATEX* WaveFormat = nullptr;
  TAudioFileFormat FileFormat{kTypeWave};

protected:
  TUndoMemento* RestoreMemento(TUndoMemento* memento, bool redo) override;

private:
  friend class TWaveSaver;
  // The name already chosen: the base document needs it at construction.
  TWave(TAudioFile* file, bool owner, ViewMemento const* memento, TFileName name);
  void Initialize();
  void ReleaseResources();

  int FileCount = 0;
  TAudioFile* Files[2] = {nullptr, nullptr};
  TVirtualWave ChannelList[2];
  TVirtualWave SavedChannels[2];
};

// A new untitled wave; a non-interleaved stereo pattern keeps its channels
// in two mono files.
TWave* NewEmptyWave(TSamplePattern const& pattern);

// A wave over the file; asUntitled: a new untitled wave (of the pattern, or
// the file's) that takes a copy of the file's content instead.
TWave* OpenWaveDocument(TAudioFile* file, TFileName const& name, bool owner,
                        ViewMemento const* memento, bool asUntitled = false,
                        TSamplePattern const* pattern = nullptr);

// Save as (filter index 1) and save a copy (index 2), both in save mode 1.
bool SaveWaveAs(TWave& wave);
bool SaveWaveAsCopy(TWave& wave);

#endif
