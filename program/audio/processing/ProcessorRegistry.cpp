/*
 * Keeps the built-in processors in a heap-allocated list and runs them by id. Constructing a
 * ProcessorClass appends it to the list, after which CompleteRegistration fills its item and asks
 * it for a default parameter block. Lookups go through the list, and RunProcessor opens the dialog
 * on a block and rolls a modal edit back if it fails. The list owns the processors and each item
 * owns its block, so pointers handed out end with DeleteProcessorRegistry.
 */
#include "program/audio/processing/ProcessorRegistry.h"

#include "foundation/persistence/TAutoConfig.h"
#include "foundation/persistence/TConfig.h"
#include "program/audio/processing/EqProcessor.h"
#include "program/audio/processing/FadeProcessor.h"
#include "program/audio/processing/GainProcessor.h"
#include "program/audio/processing/NormalizeProcessor.h"
#include "program/audio/processing/OfflinePreferences.h"
#include "program/shell/LocalizedTexts.h"

#include <memory>
#include <string>
#include <vector>

EProcessorText const kNamedProcessorTexts[] = {
    kTextProcessorSwapChannels,  kTextProcessorEq,           kTextProcessorDCOffset,
    kTextProcessorPhaseInverter, kTextProcessorTimeInverter, kTextProcessorNormalize,
    kTextProcessorGain,          kTextProcessorFade,         kTextProcessorXFade,
    kTextProcessorKind,          kTextGainCaption,           kTextNormalizeCaption,
    kTextSelectionPeak,          kTextProgressDialogCaption,
};
int const kNamedProcessorTextCount =
    static_cast<int>(sizeof kNamedProcessorTexts / sizeof kNamedProcessorTexts[0]);

namespace {

// Null until the application's start and after its close.
std::vector<ProcessorClass*>* g_registry = nullptr;

// Made on first use, so a constructor can register without any setup. The room for 20 holds the
// nine built-in processors without a reallocation.
std::vector<ProcessorClass*>& Registry() {
  if (g_registry == nullptr) {
    g_registry = new std::vector<ProcessorClass*>;
    g_registry->reserve(20);
  }
  return *g_registry;
}

// The four edits that have a name in the registry and nothing to set.
class SwapChannelsProcessor : public ProcessorClass {
public:
  // No preset file and no own LoadParameters: the base gives a null block, and RunProcessor
  // answers false for this id.
  SwapChannelsProcessor()
      : ProcessorClass(kSwapChannelsProcessor, ProgramText(kTextProcessorSwapChannels), nullptr) {}
};
class DCOffsetProcessor : public ProcessorClass {
public:
  DCOffsetProcessor()
      : ProcessorClass(kDCOffsetProcessor, ProgramText(kTextProcessorDCOffset), nullptr) {}
};
class PhaseInverterProcessor : public ProcessorClass {
public:
  PhaseInverterProcessor()
      : ProcessorClass(kPhaseInverterProcessor, ProgramText(kTextProcessorPhaseInverter), nullptr) {
  }
};
class TimeInverterProcessor : public ProcessorClass {
public:
  TimeInverterProcessor()
      : ProcessorClass(kTimeInverterProcessor, ProgramText(kTextProcessorTimeInverter), nullptr) {}
};

// The item and the default block of a class just made.
void CompleteRegistration(ProcessorClass& processor) {
  ProcessorItem& item = processor.GetItem();
  item.Id = processor.GetId();
  item.Name = processor.GetName();
  item.Kind = ProgramText(kTextProcessorKind);
  item.Enabled = true;
  TConfig dummy("dummy", TConfig::M_None);
  // LoadParameters is virtual, so this has to wait until the object is complete; called from the
  // base constructor it would reach the base version and give null. The null argument asks for a
  // new block, which the item then owns.
  item.Current = processor.LoadParameters(dummy, nullptr);
}

// The pointer is not lost: the constructor has put it into the registry, which deletes it at the
// close.
template <class TProcessor> void Register() {
  CompleteRegistration(*new TProcessor);
}

void LoadOfflineEntry(TConfig& config, void*) {
  LoadOfflinePreferences(config);
}

void SaveOfflineEntry(TConfig& config, int, void*) {
  SaveOfflinePreferences(config);
}

// The "OfflinePref" settings are registered here, in the file the
// application always links (it registers the processors): a static library
// leaves out an object file that nobody calls, and its registration with it.
TAutoConfig const g_offlineEntry("OfflinePref", LoadOfflineEntry, SaveOfflineEntry, 0, nullptr);

} // namespace

ProcessorItem::~ProcessorItem() {
  delete Current;
}

ProcessorClass::ProcessorClass(std::int32_t id, TString<char> const& name, char const* presetFile)
    : Name(name), Id(id) {
  if (presetFile != nullptr) {
    // "eq.set" becomes "system\eq.set". Without a name PresetFile stays as default-constructed.
    std::string const relative = std::string("system\\") + presetFile;
    PresetFile = TFileName::CreateApplicationRelative(relative.c_str());
  }
  // The derived part does not exist yet, so only the pointer is stored and nothing virtual is
  // called.
  Registry().push_back(this);
}

Opcodes* ProcessorClass::LoadParameters(TConfig&, Opcodes*) {
  return nullptr;
}

void ProcessorClass::SaveParameters(Opcodes const&, TConfig&) {}

bool ProcessorClass::Run(Opcodes*, bool, bool, TWindowPlacement const*, Dialog**) {
  return false;
}

// The order here is the index order of GetProcessorClass. To be called once per registry, since
// each call appends a full set.
void RegisterBuiltinProcessors() {
  Registry();
  Register<SwapChannelsProcessor>();
  Register<EqProcessor>();
  Register<DCOffsetProcessor>();
  Register<PhaseInverterProcessor>();
  Register<TimeInverterProcessor>();
  Register<NormalizeProcessor>();
  Register<GainProcessor>();
  Register<FadeProcessor>();
  Register<XFadeProcessor>();
}

void DeleteProcessorRegistry() {
  if (g_registry == nullptr)
    return;
  std::vector<ProcessorClass*>* const registry = g_registry;
  // Cleared before the deletions, so a lookup made from a destructor finds a closed registry with
  // a count of 0 and not half-deleted entries.
  g_registry = nullptr;
  for (ProcessorClass* processor : *registry)
    delete processor;
  delete registry;
}

bool IsProcessorRegistryUp() {
  return g_registry != nullptr;
}

int GetProcessorCount() {
  return g_registry != nullptr ? static_cast<int>(g_registry->size()) : 0;
}

ProcessorClass* GetProcessorClass(int index) {
  // The count is 0 without a registry, so this test also guards the dereference below.
  if (index < 0 || index >= GetProcessorCount())
    return nullptr;
  return (*g_registry)[std::size_t(index)];
}

ProcessorClass* FindProcessorClass(std::int32_t id) {
  for (int i = 0; i < GetProcessorCount(); ++i)
    if ((*g_registry)[std::size_t(i)]->GetId() == id)
      return (*g_registry)[std::size_t(i)];
  return nullptr;
}

// The item keeps ownership; callers may change the block but must not delete it.
Opcodes* GetProcessorSettings(std::int32_t id) {
  ProcessorClass* const processor = FindProcessorClass(id);
  return processor != nullptr ? processor->GetItem().Current : nullptr;
}

bool RunProcessor(std::int32_t id, Opcodes* block, bool modal, bool show,
                  TWindowPlacement const* position, Dialog** shown) {
  ProcessorClass* const processor = FindProcessorClass(id);
  if (processor == nullptr || processor->GetItem().Current == nullptr)
    return false;
  // Without a block from the caller the dialog edits the processor's own settings in place.
  Opcodes* const used = block != nullptr ? block : processor->GetItem().Current;
  // Only a modal run is finished when Run returns. A modeless dialog may still be open then, so
  // there is no result to roll back on and no copy is made.
  std::unique_ptr<Opcodes> const snapshot(modal ? used->Clone() : nullptr);
  bool const result = processor->Run(used, modal, show, position, shown);
  // Assign puts the old values back into the same object, so pointers held to the block stay
  // valid.
  if (!result && snapshot != nullptr)
    used->Assign(*snapshot);
  return result;
}
