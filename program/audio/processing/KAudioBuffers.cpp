/*
 * Manages the input and output channel pointers handed to audio processing, over memory that is
 * either owned here or lent by a caller. Create, Attach, AttachSeparate and CopyShape each drop
 * the former buffers through Release and set up new ones; Ownership then decides what Release may
 * free and whether the size can change. Owned channels lie one after another in a single block per
 * side. SaveCopies remembers the pointer values, and CheckPointers later compares against them and
 * puts back any that were altered.
 */
#include "program/audio/processing/KAudioBuffers.h"

#include <algorithm>
#include <new>

namespace {

// The entries start as null. A count of 0 still allocates one entry, so a null result means only
// that memory ran out.
float** NewPointers(int count) {
  return new (std::nothrow) float*[static_cast<std::size_t>(count > 0 ? count : 1)]();
}

float* NewBlock(int channels, int frames) {
  // Multiplied in 64 bits: 2 channels of 1,500,000,000 frames would overflow an int. The samples
  // start as silence.
  long long const size = static_cast<long long>(channels) * frames;
  return new (std::nothrow) float[static_cast<std::size_t>(size > 0 ? size : 1)]();
}

// The channel pointers over one block of channels x stride frames, all or
// nothing: on failure neither is left allocated.
bool NewChannels(int channels, int stride, float**& pointers, float*& block) {
  pointers = NewPointers(channels);
  block = NewBlock(channels, stride);
  if (pointers == nullptr || block == nullptr) {
    delete[] pointers;
    delete[] block;
    pointers = nullptr;
    block = nullptr;
    return false;
  }
  for (int c = 0; c < channels; ++c) {
    // With 2 channels and a stride of 512, channel 1 starts at block + 512.
    pointers[c] = block + static_cast<std::ptrdiff_t>(c) * stride;
  }
  return true;
}

// Inputs and, when asked, outputs of the same shape, all or nothing.
struct TNewChannels {
  // There is no destructor: after a successful Allocate, whoever takes the pointers must free
  // them.
  float** Inputs = nullptr;
  float* InputBlock = nullptr;
  float** Outputs = nullptr;
  float* OutputBlock = nullptr;

  bool Allocate(int channels, int stride, bool withOutputs) {
    if (!NewChannels(channels, stride, Inputs, InputBlock)) {
      return false;
    }
    if (withOutputs && !NewChannels(channels, stride, Outputs, OutputBlock)) {
      // NewChannels has already cleaned up the outputs it could not make, so only the inputs are
      // left to undo.
      delete[] Inputs;
      delete[] InputBlock;
      Inputs = nullptr;
      InputBlock = nullptr;
      return false;
    }
    return true;
  }
};

float** CopyPointers(float** from, int count) {
  if (from == nullptr) {
    return nullptr;
  }
  // Null comes back for a null source and for a failed allocation alike; CheckPointers skips a
  // side without a copy.
  float** copy = NewPointers(count);
  if (copy != nullptr) {
    std::copy(from, from + count, copy);
  }
  return copy;
}

} // namespace

KAudioBuffers::~KAudioBuffers() {
  Release();
}

void KAudioBuffers::Release() {
  // Blocks are freed through the private pointers and not through Inputs[0], which a user of the
  // arrays may have altered. Lent arrays are only forgotten.
  if (Ownership != kCallerMemory) {
    delete[] m_inputBlock;
    delete[] m_outputBlock;
    delete[] Inputs;
    delete[] Outputs;
  }
  m_inputBlock = m_outputBlock = nullptr;
  Inputs = Outputs = nullptr;
  // The saved copies are made here even for lent memory, so they are freed under every ownership.
  delete[] SavedInputs;
  delete[] SavedOutputs;
  SavedInputs = SavedOutputs = nullptr;
  // With all pointers null and nothing owned, a second Release, such as the destructor's, does no
  // harm.
  Ownership = kCallerMemory;
}

void KAudioBuffers::SaveCopies() {
  delete[] SavedInputs;
  delete[] SavedOutputs;
  SavedInputs = CopyPointers(Inputs, m_inputSlots);
  SavedOutputs = CopyPointers(Outputs, m_outputSlots);
}

bool KAudioBuffers::Create(std::int32_t tag, int frames, int channels, bool withOutputs) {
  // The old buffers go first, so after a failed Create the object holds none.
  Release();
  Tag = tag;
  TNewChannels made;
  if (!made.Allocate(channels, frames, withOutputs)) {
    return false;
  }
  Inputs = made.Inputs;
  Outputs = made.Outputs;
  m_inputBlock = made.InputBlock;
  m_outputBlock = made.OutputBlock;
  m_inputSlots = channels;
  m_outputSlots = withOutputs ? channels : 0;
  InputChannels = OutputChannels = channels;
  InputFrames = OutputFrames = Capacity = frames;
  // Without outputs the processing is in place: GetOutputs then answers the inputs.
  Ownership = withOutputs ? kOwnsBoth : kOwnsInputs;
  // Needs the pointers and slot counts set above, since it copies that many entries.
  SaveCopies();
  Status = 0;
  return true;
}

void KAudioBuffers::Attach(float** inputs, float** outputs, int frames, int channels,
                           std::int32_t tag) {
  // Release leaves no saved copies and none are made here, so CheckPointers returns 0 for buffers
  // attached this way.
  Release();
  Inputs = inputs;
  Outputs = outputs;
  m_inputSlots = channels;
  m_outputSlots = outputs != nullptr ? channels : 0;
  InputChannels = OutputChannels = channels;
  InputFrames = OutputFrames = Capacity = frames;
  Tag = tag;
  Status = 0;
}

void KAudioBuffers::AttachSeparate(float** inputs, int inputFrames, int inputChannels,
                                   float** outputs, int outputFrames, int outputChannels,
                                   std::int32_t tag) {
  Release();
  Inputs = inputs;
  Outputs = outputs;
  m_inputSlots = inputChannels;
  m_outputSlots = outputs != nullptr ? outputChannels : 0;
  InputChannels = inputChannels;
  OutputChannels = outputChannels;
  InputFrames = inputFrames;
  OutputFrames = outputFrames;
  // The smaller side limits both: 1024 input frames and 512 output frames give a capacity of 512.
  Capacity = std::min(inputFrames, outputFrames);
  Tag = tag;
  SaveCopies();
  Status = 0;
}

bool KAudioBuffers::CopyShape(KAudioBuffers const& other) {
  // An owning source gives this object zeroed buffers of its own; the samples are not copied. A
  // lending source is shared, down to the same pointer arrays.
  if (other.Ownership != kCallerMemory) {
    if (!Create(other.Tag, other.InputFrames, other.InputChannels, false)) {
      return false;
    }
    if (other.Outputs != nullptr) {
      float** outputs = nullptr;
      float* block = nullptr;
      // The outputs are made apart from Create because their frame count can differ from the
      // inputs'. If this fails, the inputs just made stay and are freed by the next Release.
      if (!NewChannels(other.InputChannels, other.OutputFrames, outputs, block)) {
        return false;
      }
      Outputs = outputs;
      m_outputBlock = block;
      m_outputSlots = other.InputChannels;
      OutputFrames = other.OutputFrames;
    }
    Ownership = other.Ownership;
  } else {
    Release();
    Inputs = other.Inputs;
    Outputs = other.Outputs;
    m_inputSlots = other.m_inputSlots;
    m_outputSlots = other.m_outputSlots;
    InputChannels = other.InputChannels;
    OutputChannels = other.OutputChannels;
    InputFrames = other.InputFrames;
    OutputFrames = other.OutputFrames;
    Capacity = std::min(other.InputFrames, other.OutputFrames);
    Tag = other.Tag;
  }
  // Taken again after Create, whose copies did not include the outputs added since.
  SaveCopies();
  Status = 0;
  return true;
}

float** KAudioBuffers::GetOutputs() const {
  // Owned memory without outputs is processed in place. For lent memory the null is passed on.
  if (Outputs == nullptr && Ownership != kCallerMemory) {
    return Inputs;
  }
  return Outputs;
}

bool KAudioBuffers::SetFrameCount(int frames) {
  if (frames > Capacity || Ownership == kCallerMemory) {
    return false;
  }
  // With separate buffers only the output length changes and the input keeps its own count; in
  // place, both are the same memory and move together. Beyond the capacity nothing changes: 600
  // frames in a capacity of 512 returns false.
  if (Ownership == kOwnsBoth) {
    OutputFrames = frames;
  } else {
    InputFrames = OutputFrames = frames;
  }
  return true;
}

bool KAudioBuffers::Resize(int frames, int channels) {
  if (Ownership == kCallerMemory) {
    return false;
  }
  // Channels are never dropped: asking for 1 when there are 2 input channels keeps 2.
  int const n = std::max(channels, InputChannels);
  bool const withOutputs = Outputs != nullptr;
  TNewChannels made;
  if (!made.Allocate(n, frames, withOutputs)) {
    return false;
  }
  // From 256 to 1024 frames, 256 are kept and the rest is silence; from 512 to 256, the first 256
  // survive.
  int const keep = std::min(frames, Capacity);
  for (int c = 0; c < n; ++c) {
    // Both limits are needed: the channel count can differ from the number of entries in the
    // array. Added channels stay silent.
    if (c < InputChannels && c < m_inputSlots) {
      std::copy(Inputs[c], Inputs[c] + keep, made.Inputs[c]);
    }
    if (withOutputs && c < OutputChannels && c < m_outputSlots) {
      std::copy(Outputs[c], Outputs[c] + keep, made.Outputs[c]);
    }
  }
  // Freed only once the new buffers exist and are filled, so a failed Resize leaves the old ones
  // in use.
  delete[] m_inputBlock;
  delete[] m_outputBlock;
  delete[] Inputs;
  delete[] Outputs;
  Inputs = made.Inputs;
  Outputs = made.Outputs;
  m_inputBlock = made.InputBlock;
  m_outputBlock = made.OutputBlock;
  m_inputSlots = n;
  m_outputSlots = withOutputs ? n : 0;
  Capacity = frames;
  // The old copies point into freed memory; without new ones CheckPointers would put those
  // pointers back.
  SaveCopies();
  return true;
}

std::uint32_t KAudioBuffers::CheckPointers() {
  if (SavedInputs != nullptr && Inputs != nullptr &&
      !std::equal(Inputs, Inputs + m_inputSlots, SavedInputs)) {
    // The saved values are put back, so later code works on the proper buffers again; swapping
    // Inputs[0] and Inputs[1] is enough to get here. Inputs come first, and an altered output is
    // then found only by the next call.
    std::copy(SavedInputs, SavedInputs + m_inputSlots, Inputs);
    return Status = kInputPointerChanged;
  }
  if (SavedOutputs != nullptr && Outputs != nullptr &&
      !std::equal(Outputs, Outputs + m_outputSlots, SavedOutputs)) {
    std::copy(SavedOutputs, SavedOutputs + m_outputSlots, Outputs);
    return Status = kOutputPointerChanged;
  }
  // Status is not cleared here, so an earlier finding stays until the buffers are set up anew.
  return 0;
}
