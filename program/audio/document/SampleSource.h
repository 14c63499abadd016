// What an audio document offers other objects (the drag-and-drop code of the
// views, the processors): its identity, file names, referents and samples.
// Subscribers hear event 0 whenever the document's content may have changed.
#ifndef PROGRAM_AUDIO_DOCUMENT_SAMPLESOURCE_H
#define PROGRAM_AUDIO_DOCUMENT_SAMPLESOURCE_H

#include "foundation/files/TFileName.h"
#include "foundation/sync/TEventPublisher.h"

#include <windows.h>

#include <cstdint>

class TDocument;
class TFileReadBuffer;
class TSamplePattern;
struct TFileBufferSpec;

class TSampleSource : public TEventPublisher {
public:
  TSampleSource();
  ~TSampleSource() override;
  TSampleSource(TSampleSource const&) = delete;
  TSampleSource& operator=(TSampleSource const&) = delete;

  virtual void GetFileNames(TFileName& first, TFileName& second) const = 0;
  virtual TString<char> GetTitle() const = 0;
  virtual bool IsUntitled() const = 0;
  virtual bool IsModified() const = 0;
  virtual void AddReferent(TDocument& document) = 0;
  virtual void RemoveReferent(TDocument& document) = 0;
  virtual bool HasReferent(TDocument const& document) const = 0;
  virtual bool HasReferents() const = 0;
  virtual void DeleteIfUnreferenced() = 0;
  virtual std::int64_t GetLength() const = 0;
  virtual void ReleaseReader(void const*) {}
  virtual void ShowRange(std::int64_t, std::int64_t) {}
  // The frames read into one block per channel of the mask, in order.
  virtual long ReadSamples(float* const*, long, long, std::uint32_t, TFileBufferSpec const&) {
    return 0;
  }
  virtual long ReadSamplesCached(TFileReadBuffer*, void const*, std::int64_t, long, std::uint32_t,
                                 float* const*, long, TFileBufferSpec const&) {
    return 0;
  }
  virtual std::int64_t GetFileSize() const { return 0; }
  virtual FILETIME GetFileTime() const { return FILETIME{0, 0}; }
  virtual void ClearMarkerFileFlag() {}
  virtual std::int32_t GetEverlastingId() const = 0;
  virtual void GetSamplePattern(TSamplePattern& out) const = 0;
  // Stores the selection without telling anyone; returns the end.
  virtual std::int64_t SetSelectionRange(std::int64_t start, std::int64_t end) = 0;
};

#endif
