#include "program/audio/processing/KAudioBuffers.h"

#include <algorithm>
#include <new>

namespace {

float** NewPointers(int count) {
  return new (std::nothrow) float*[static_cast<std::size_t>(count > 0 ? count : 1)]();
}

float* NewBlock(int channels, int frames) {
  long long const size = static_cast<long long>(channels) * frames;
  return new (std::nothrow) float[static_cast<std::size_t>(size > 0 ? size : 1)]();
}

float** CopyPointers(float** from, int count) {
  if (from == nullptr) {
    return nullptr;
  }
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
  if (Ownership != kCallerMemory) {
    delete[] m_inputBlock;
    delete[] m_outputBlock;
    delete[] Inputs;
    delete[] Outputs;
  }
  m_inputBlock = m_outputBlock = nullptr;
  Inputs = Outputs = nullptr;
  delete[] SavedInputs;
  delete[] SavedOutputs;
  SavedInputs = SavedOutputs = nullptr;
  Ownership = kCallerMemory;
}

void KAudioBuffers::SaveCopies() {
  delete[] SavedInputs;
  delete[] SavedOutputs;
  SavedInputs = CopyPointers(Inputs, m_inputSlots);
  SavedOutputs = CopyPointers(Outputs, m_outputSlots);
}

bool KAudioBuffers::Create(std::int32_t tag, int frames, int channels, bool withOutputs) {
  Release();
  Tag = tag;
  float** inputs = NewPointers(channels);
  float* inputBlock = NewBlock(channels, frames);
  float** outputs = withOutputs ? NewPointers(channels) : nullptr;
  float* outputBlock = withOutputs ? NewBlock(channels, frames) : nullptr;
  if (inputs == nullptr || inputBlock == nullptr ||
      (withOutputs && (outputs == nullptr || outputBlock == nullptr))) {
    delete[] inputs;
    delete[] inputBlock;
    delete[] outputs;
    delete[] outputBlock;
    return false;
  }
  for (int c = 0; c < channels; ++c) {
    inputs[c] = inputBlock + static_cast<std::ptrdiff_t>(c) * frames;
    if (withOutputs) {
      outputs[c] = outputBlock + static_cast<std::ptrdiff_t>(c) * frames;
    }
  }
  Inputs = inputs;
  Outputs = outputs;
  m_inputBlock = inputBlock;
  m_outputBlock = outputBlock;
  m_inputSlots = channels;
  m_outputSlots = withOutputs ? channels : 0;
  InputChannels = OutputChannels = channels;
  InputFrames = OutputFrames = Capacity = frames;
  Ownership = withOutputs ? kOwnsBoth : kOwnsInputs;
  SaveCopies();
  Status = 0;
  return true;
}

void KAudioBuffers::Attach(float** inputs, float** outputs, int frames, int channels,
                           std::int32_t tag) {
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
  Capacity = std::min(inputFrames, outputFrames);
  Tag = tag;
  SaveCopies();
  Status = 0;
}

bool KAudioBuffers::CopyShape(KAudioBuffers const& other) {
  if (other.Ownership != kCallerMemory) {
    if (!Create(other.Tag, other.InputFrames, other.InputChannels, false)) {
      return false;
    }
    if (other.Outputs != nullptr) {
      float** outputs = NewPointers(other.InputChannels);
      float* block = NewBlock(other.InputChannels, other.OutputFrames);
      if (outputs == nullptr || block == nullptr) {
        delete[] outputs;
        delete[] block;
        return false;
      }
      for (int c = 0; c < other.InputChannels; ++c) {
        outputs[c] = block + static_cast<std::ptrdiff_t>(c) * other.OutputFrames;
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
  SaveCopies();
  Status = 0;
  return true;
}

float** KAudioBuffers::GetOutputs() const {
  if (Outputs == nullptr && Ownership != kCallerMemory) {
    return Inputs;
  }
  return Outputs;
}

bool KAudioBuffers::SetFrameCount(int frames) {
  if (frames > Capacity || Ownership == kCallerMemory) {
    return false;
  }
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
  int const n = std::max(channels, InputChannels);
  bool const withOutputs = Outputs != nullptr;
  float** inputs = NewPointers(n);
  float* inputBlock = NewBlock(n, frames);
  float** outputs = withOutputs ? NewPointers(n) : nullptr;
  float* outputBlock = withOutputs ? NewBlock(n, frames) : nullptr;
  if (inputs == nullptr || inputBlock == nullptr ||
      (withOutputs && (outputs == nullptr || outputBlock == nullptr))) {
    delete[] inputs;
    delete[] inputBlock;
    delete[] outputs;
    delete[] outputBlock;
    return false;
  }
  int const keep = std::min(frames, Capacity);
  for (int c = 0; c < n; ++c) {
    inputs[c] = inputBlock + static_cast<std::ptrdiff_t>(c) * frames;
    if (c < InputChannels && c < m_inputSlots) {
      std::copy(Inputs[c], Inputs[c] + keep, inputs[c]);
    }
    if (withOutputs) {
      outputs[c] = outputBlock + static_cast<std::ptrdiff_t>(c) * frames;
      if (c < OutputChannels && c < m_outputSlots) {
        std::copy(Outputs[c], Outputs[c] + keep, outputs[c]);
      }
    }
  }
  delete[] m_inputBlock;
  delete[] m_outputBlock;
  delete[] Inputs;
  delete[] Outputs;
  Inputs = inputs;
  Outputs = outputs;
  m_inputBlock = inputBlock;
  m_outputBlock = outputBlock;
  m_inputSlots = n;
  m_outputSlots = withOutputs ? n : 0;
  Capacity = frames;
  SaveCopies();
  return true;
}

std::uint32_t KAudioBuffers::CheckPointers() {
  if (SavedInputs != nullptr && Inputs != nullptr &&
      !std::equal(Inputs, Inputs + m_inputSlots, SavedInputs)) {
    std::copy(SavedInputs, SavedInputs + m_inputSlots, Inputs);
    return Status = kInputPointerChanged;
  }
  if (SavedOutputs != nullptr && Outputs != nullptr &&
      !std::equal(Outputs, Outputs + m_outputSlots, SavedOutputs)) {
    std::copy(SavedOutputs, SavedOutputs + m_outputSlots, Outputs);
    return Status = kOutputPointerChanged;
  }
  return 0;
}
