// The registry of the built-in offline processors: one ProcessorClass per
// processor, registered once at the application's start in a fixed order,
// each with its id, localized name, optional preset file and current
// parameter block, which its dialog edits in place. The views run a
// processor by id through RunProcessor. UI thread only.
#ifndef PROGRAM_AUDIO_PROCESSING_PROCESSORREGISTRY_H
#define PROGRAM_AUDIO_PROCESSING_PROCESSORREGISTRY_H

#include "foundation/core/TDoubleList.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"

#include <cstdint>

class Dialog;
class TConfig;
class TWindowPlacement;

// The processors' ids.
enum EProcessorId : std::int32_t {
  kNormalizeProcessor = 1,
  kTimeInverterProcessor = 2,
  kSwapChannelsProcessor = 3,
  kPhaseInverterProcessor = 4,
  kDCOffsetProcessor = 5,
  kEqProcessor = 6,
  kGainProcessor = 14,
  kFadeProcessor = 15,
  kXFadeProcessor = 16,
};

// The processors' names and the texts of the gain and normalize processors.
enum EProcessorText : int {
  kTextProcessorSwapChannels = 1400,
  kTextProcessorEq = 1401,
  kTextProcessorDCOffset = 1402,
  kTextProcessorPhaseInverter = 1403,
  kTextProcessorTimeInverter = 1404,
  kTextProcessorNormalize = 1405,
  kTextProcessorGain = 1406,
  kTextProcessorFade = 1407,
  kTextProcessorXFade = 1408,
  kTextProcessorKind = 1409,        // the common second text of every processor
  kTextGainCaption = 1410,          // the gain's render caption
  kTextNormalizeCaption = 1411,     // the normalize render caption
  kTextSelectionPeak = 1412,        // %s the level text
  kTextProgressDialogCaption = 1413 // the default caption of a progress dialog
};
extern EProcessorText const kNamedProcessorTexts[];
extern int const kNamedProcessorTextCount;

// The base of every parameter block.
class Opcodes {
public:
  virtual ~Opcodes() = default;
  // A new block with the same values.
  virtual Opcodes* Clone() const = 0;
  // The values of another block of the same kind.
  virtual void Assign(Opcodes const& other) = 0;
  virtual bool IsValid() const { return true; }
};

class ProcessorItem : public TListElement {
public:
  ProcessorItem() = default;
  ~ProcessorItem() override;
  ProcessorItem(ProcessorItem const&) = delete;
  ProcessorItem& operator=(ProcessorItem const&) = delete;

  std::int32_t Id = 0;
  TString<char> Name;
  TString<char> Kind;
  bool Enabled = false;
  // Owned; null for a processor without parameters.
  Opcodes* Current = nullptr;
};

class ProcessorClass {
public:
  // Appends the class to the registry (made when there is none); a preset
  // file name becomes "system\" and the name, relative to the program.
  ProcessorClass(std::int32_t id, TString<char> const& name, char const* presetFile);
  virtual ~ProcessorClass() = default;
  ProcessorClass(ProcessorClass const&) = delete;
  ProcessorClass& operator=(ProcessorClass const&) = delete;

  // The block (made when null) with the section's values; missing or
  // unusable keys give the defaults. The base has no block.
  virtual Opcodes* LoadParameters(TConfig& section, Opcodes* block);
  virtual void SaveParameters(Opcodes const& block, TConfig& section);
  // Opens the processor's dialog; modal: true on OK; modeless: true when
  // the dialog is shown (*shown receives it when given).
  virtual bool Run(Opcodes* block, bool modal, bool show, TWindowPlacement const* position,
                   Dialog** shown);
  virtual bool CanRunInBackground() const { return true; }

  TString<char> const& GetName() const { return Name; }
  TFileName const& GetPresetFile() const { return PresetFile; }
  std::int32_t GetId() const { return Id; }
  ProcessorItem& GetItem() { return Item; }

private:
  TString<char> Name;
  TFileName PresetFile;
  std::int32_t Id;
  ProcessorItem Item;
};

// Creates the registry and registers the nine processors.
void RegisterBuiltinProcessors();
// Deletes every class and the registry.
void DeleteProcessorRegistry();
bool IsProcessorRegistryUp();
int GetProcessorCount();
// In registration order; null past the end.
ProcessorClass* GetProcessorClass(int index);
ProcessorClass* FindProcessorClass(std::int32_t id);
// The current block of a registered processor; null for any other id.
Opcodes* GetProcessorSettings(std::int32_t id);
// False (and nothing opened) for an unknown id or a processor without
// parameters; a modal run that ends without OK restores the block.
bool RunProcessor(std::int32_t id, Opcodes* block, bool modal, bool show,
                  TWindowPlacement const* position, Dialog** shown);

#endif
