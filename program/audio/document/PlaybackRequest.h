// What a playback is: the play modes of an audio object (also the record the
// object keeps for its user), the agent that makes a playback's reader, and
// one play request. Requests are built on the caller's stack and copied by
// value; a copy owns a clone of the agent.
#ifndef PROGRAM_AUDIO_DOCUMENT_PLAYBACKREQUEST_H
#define PROGRAM_AUDIO_DOCUMENT_PLAYBACKREQUEST_H

#include "foundation/core/TObject.h"
#include "program/audio/format/SampleFormat.h"

#include <cstdint>

class TAudioObject;
class TSampleCollector;

// Where playback starts (mode 0 the start word, 1 the cursor, 2 the
// beginning, 3 the selection start, 4 after the selection, 5 the reference),
// where it ends (sub-mode 0 the end word, 1 the end of the audio, 2 the
// selection start, 3 after the selection, 4 loop over everything, 5 loop over
// the selection), and whether the selection is skipped (switch 1). A positive
// end also limits the playable range to [0, end).
struct TPlaybackSettings {
  TPlaybackSettings() = default;
  TPlaybackSettings(TPlaybackSettings const& other) = default;
  TPlaybackSettings& operator=(TPlaybackSettings const& other) = default;

  void Reset();
  // The three mode words of modes; start, end and reference given.
  void InitWithPositions(TPlaybackSettings const& modes, std::int64_t start, std::int64_t end,
                         std::int64_t reference);
  void InitRange(std::int64_t start, std::int64_t end, std::int64_t reference);
  void Assign(TPlaybackSettings const& other);
  void CopyModes(TPlaybackSettings const& other);
  void AssignModes(TPlaybackSettings const& other);
  void SetMode(int mode) { Mode = mode; }
  void SetSubMode(int subMode) { SubMode = subMode; }
  void SetSwitch(int on) { Switch = on; }
  bool IsLooping() const { return SubMode == 4 || SubMode == 5; }
  // Drops what needs a selection the object does not have; whether
  // anything changed.
  bool AdjustToSelection(TAudioObject const& object);

  std::int32_t Mode = 1;
  std::int32_t SubMode = 1;
  std::int32_t Switch = 0;
  std::int64_t Reference = 0;
  std::int64_t Start = 0;
  std::int64_t End = 0;
};

// Makes the reader of a playback. The engine keeps a clone for as long as it
// plays.
class TPlaybackAgent : public TObject {
public:
  ~TPlaybackAgent() override;
  // The reader, its ranges set up; the position reading starts at goes
  // back through alternative. Null: nothing to read.
  virtual TSampleCollector* CreateReader(TAudioObject& object, std::uint32_t channelMask,
                                         TPlaybackSettings const& settings, std::int64_t anchor,
                                         std::int64_t current, std::int64_t& alternative,
                                         bool useAlternative, int readerFlags);
};

// The agent of an audio document: a sample collector over its channels.
class TWavePlaybackAgent : public TPlaybackAgent {
public:
  TObject* CreateClone(void* data) const override;
  TSampleCollector* CreateReader(TAudioObject& object, std::uint32_t channelMask,
                                 TPlaybackSettings const& settings, std::int64_t anchor,
                                 std::int64_t current, std::int64_t& alternative,
                                 bool useAlternative, int readerFlags) override;
};

// Engine modes of a request.
enum EPlaybackEngineMode : int {
  kEngineReadOrRecord = 0, // the reader; without one, the recorder
  kEngineRead = 1,
  kEngineMonitor = 2, // recorder input to the output
  kEngineOutputOnly = 3
};

struct TPlaybackRequest {
  TPlaybackRequest();
  // Clones the agent.
  TPlaybackRequest(TPlaybackRequest const& other);
  TPlaybackRequest& operator=(TPlaybackRequest const& other) = delete;
  ~TPlaybackRequest();
  void Assign(TPlaybackRequest const& other);
  void DeleteAgent();

  TAudioObject* Object = nullptr;
  TPlaybackAgent* Agent = nullptr;
  std::uint32_t ChannelMask = 3;
  TSamplePattern ReaderPattern;
  std::uint32_t ReaderFormat = kSfFloat32LE;
  int Resolution = 16;
  bool Flag = false;
  TPlaybackSettings Settings;
  int EngineMode = kEngineReadOrRecord;
  std::int64_t Start = -1;
  void const* Requester = nullptr;
  int BufferCount = 0;
  int BufferSize = 0;
  int ReaderFlags = 0;
  bool FadeIn = false;
};

#endif
