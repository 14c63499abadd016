/*
 * Sets and copies the mode words and positions of a playback, fits the modes to an object's
 * selection, and lets an agent turn the settings into a sample collector whose ranges are set up.
 * A request owns its agent: copying clones it and the destructor deletes it, while the object and
 * requester pointers are merely shared. Copy construction goes through Assign, so a field added to
 * the request must be added there too.
 */
#include "program/audio/document/PlaybackRequest.h"

#include "program/audio/document/SampleCollector.h"
#include "program/audio/format/TAudioObject.h"
#include "program/audio/format/VirtualFile.h"

#include <memory>

void TPlaybackSettings::Reset() {
  Mode = 1;
  SubMode = 1;
  Switch = 0;
  Reference = 0;
  Start = 0;
  End = 0;
}

void TPlaybackSettings::InitWithPositions(TPlaybackSettings const& modes, std::int64_t start,
                                          std::int64_t end, std::int64_t reference) {
  CopyModes(modes);
  Start = start;
  End = end;
  Reference = reference;
}

void TPlaybackSettings::InitRange(std::int64_t start, std::int64_t end, std::int64_t reference) {
  Mode = 1;
  SubMode = 1;
  Switch = 0;
  Start = start;
  End = end;
  Reference = reference;
}

void TPlaybackSettings::Assign(TPlaybackSettings const& other) {
  if (&other != this)
    *this = other;
}

void TPlaybackSettings::CopyModes(TPlaybackSettings const& other) {
  Mode = other.Mode;
  SubMode = other.SubMode;
  Switch = other.Switch;
}

void TPlaybackSettings::AssignModes(TPlaybackSettings const& other) {
  if (&other != this)
    CopyModes(other);
}

bool TPlaybackSettings::AdjustToSelection(TAudioObject const& object) {
  bool const selected = object.SelectionStart >= 0 && object.SelectionStart <= object.SelectionEnd;
  bool changed = false;
  // Repeats until a pass changes nothing. Without a selection, sub-mode 5 with switch 1 becomes
  // sub-mode 4 with switch 0 in the first pass, so a loop stays a loop; the second pass finds
  // nothing and ends the search.
  for (bool again = true; again;) {
    again = false;
    if (Mode == 3 || Mode == 4) {
      Mode = 1;
      again = true;
    }
    if (!selected && (SubMode == 2 || SubMode == 3)) {
      SubMode = 1;
      again = true;
    }
    if (!selected && SubMode == 5) {
      SubMode = 4;
      again = true;
    }
    if (!selected && Switch == 1) {
      Switch = 0;
      again = true;
    }
    changed = changed || again;
  }
  return changed;
}

TPlaybackAgent::~TPlaybackAgent() = default;

TSampleCollector* TPlaybackAgent::CreateReader(TAudioObject&, std::uint32_t,
                                               TPlaybackSettings const&, std::int64_t, std::int64_t,
                                               std::int64_t&, bool, int) {
  return nullptr;
}

TObject* TWavePlaybackAgent::CreateClone(void*) const {
  // The agent holds no state of its own, so a fresh one is a complete clone.
  return new TWavePlaybackAgent;
}

TSampleCollector* TWavePlaybackAgent::CreateReader(TAudioObject& object, std::uint32_t channelMask,
                                                   TPlaybackSettings const& settings,
                                                   std::int64_t anchor, std::int64_t current,
                                                   std::int64_t& alternative, bool useAlternative,
                                                   int) {
  TFileBufferSpec spec;
  InitFileBufferSpec(spec, 6, 0, 3, 2);
  // Held by a smart pointer so that an exception while the ranges are set up does not leak the
  // collector; release then hands it to the caller.
  auto reader = std::make_unique<TSampleCollector>(1, object, kSfFloat32LE, channelMask, spec);
  // alternative goes in as the caller's proposal and is overwritten with the position reading
  // starts at.
  alternative =
      reader->SetupRanges(settings, anchor, current, alternative, useAlternative, 0, true, true);
  return reader.release();
}

TPlaybackRequest::TPlaybackRequest() {
  Settings.Reset();
}

// Assign begins by deleting the agent, so the pointer has to be null before it runs.
TPlaybackRequest::TPlaybackRequest(TPlaybackRequest const& other) : Agent(nullptr) {
  Assign(other);
}

TPlaybackRequest::~TPlaybackRequest() {
  DeleteAgent();
}

void TPlaybackRequest::Assign(TPlaybackRequest const& other) {
  // Without this test a self-assignment would delete the agent and then try to clone it.
  if (&other == this)
    return;
  DeleteAgent();
  Object = other.Object;
  Agent = other.Agent != nullptr ? static_cast<TPlaybackAgent*>(other.Agent->CreateClone(nullptr))
                                 : nullptr;
  ChannelMask = other.ChannelMask;
  ReaderPattern = other.ReaderPattern;
  ReaderFormat = other.ReaderFormat;
  Resolution = other.Resolution;
  Flag = other.Flag;
  Settings = other.Settings;
  EngineMode = other.EngineMode;
  Start = other.Start;
  Requester = other.Requester;
  BufferCount = other.BufferCount;
  BufferSize = other.BufferSize;
  ReaderFlags = other.ReaderFlags;
  FadeIn = other.FadeIn;
}

void TPlaybackRequest::DeleteAgent() {
  delete Agent;
  Agent = nullptr;
}
