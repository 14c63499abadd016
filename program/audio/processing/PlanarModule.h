// The second interface to outside processing modules: samples cross it as one
// float buffer per channel. A module is fed block by block from a sample
// collector through three process-wide entries (begin, process, end), and a
// mixing writer adds processed samples into existing 32-bit integer data with
// per-channel gains. The records are in-memory interfaces to code of the same
// bitness; nothing stores them.
#ifndef PROGRAM_AUDIO_PROCESSING_PLANARMODULE_H
#define PROGRAM_AUDIO_PROCESSING_PLANARMODULE_H

#include "program/audio/processing/ProcessingBridges.h"

#include <cstddef>
#include <cstdint>

class TAudioObject;

struct PlanarModuleRecord {
  void* (*Alloc)(std::uint32_t size);
  void (*Free)(void* block);
  std::int16_t (*Progress)(float fraction);
  std::int32_t (*Read)(void* user, float** channels, std::int32_t frames);
  std::int32_t (*Write)(void* user, float** channels, std::int32_t frames);
  void* InputUser;
  void* OutputUser;
  std::int32_t TotalFrames;
  std::int32_t Channels;
  std::int32_t Parameters[3];
  std::int32_t FramesDone;
  std::int32_t IntParameter52;
  std::int32_t IntParameter56;
  std::uint8_t Flag60;
  std::uint8_t Flag61;
  std::uint8_t Spare[2];
};

#if defined(__i386__)
static_assert(offsetof(PlanarModuleRecord, InputUser) == 20, "the record's offsets are fixed");
static_assert(offsetof(PlanarModuleRecord, Parameters) == 36, "the record's offsets are fixed");
static_assert(offsetof(PlanarModuleRecord, FramesDone) == 48, "the record's offsets are fixed");
static_assert(offsetof(PlanarModuleRecord, Flag60) == 60, "the record's offsets are fixed");
static_assert(sizeof(PlanarModuleRecord) == 64, "the record is 64 bytes");
#endif

// The record handed to the module's entries.
struct ModuleRunRecord {
  std::int32_t (*Sink)(ModuleRunRecord* run, float** channels, std::int32_t frames);
  std::int32_t Channels;
  double Parameter36;
  std::int32_t Unset[2];
  std::int32_t Four;
  std::int32_t Parameter40;
  std::int32_t Parameter44;
  float Values[4];
  float One;
  std::int32_t Zeros[4];
  PlanarModuleRecord* Record;
};

// The source that RunModuleOverCollector feeds: frames Start..End of the
// channels in Mask.
struct PlanarSource {
  TAudioObject* Wave;
  std::uint32_t Mask;
  std::int64_t Start;
  std::int64_t End;
};

struct MixWriteContext {
  TWaveOutIterator* Out[2] = {nullptr, nullptr};
  TWaveInIterator* In[2] = {nullptr, nullptr};
  std::uint32_t SourceMask = 0;
  std::uint32_t OutputMask = 0;
  bool MonoSource = false;
  std::int32_t Peak = 0;
  bool Swap = false;
  std::int32_t Gain[2] = {100, 100};
  std::int64_t Written[2] = {0, 0};
  std::int64_t Existing[2] = {0, 0};
};

using PlanarBeginEntry = void (*)(ModuleRunRecord* run);
using PlanarProcessEntry = std::int32_t (*)(ModuleRunRecord* run, float** channels,
                                            std::int32_t frames, std::int32_t extra);
using PlanarEndEntry = void (*)(ModuleRunRecord* run);

// Nothing in the program binds a module.
extern PlanarBeginEntry PlanarModuleBegin;
extern PlanarProcessEntry PlanarModuleProcess;
extern PlanarEndEntry PlanarModuleEnd;

void InitPlanarModuleRecord(PlanarModuleRecord& record, void* user);
std::int32_t BridgeReadPlanar(void* context, float** channels, std::int32_t frames);
std::int32_t BridgeWritePlanar(void* context, float** channels, std::int32_t frames);
std::int32_t BridgeMixWritePlanar(void* context, float** channels, std::int32_t frames);
void BridgeCopyThrough(PlanarModuleRecord& record);
std::int32_t ModuleSinkCallback(ModuleRunRecord* run, float** channels, std::int32_t frames);
// The record's input user is a PlanarSource. An unbound entry or a failing
// process raises the system's exception; the module's end runs in every case.
void RunModuleOverCollector(PlanarModuleRecord& record, float* peak);

#endif
