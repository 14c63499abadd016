// Which channels a sample pattern, an audio file or a selection covers: a bit
// mask with its channel count and, for the standard layouts (mono, stereo,
// four and six channels), the layout mask; any other mask has layout 0.
#ifndef PROGRAM_AUDIO_FORMAT_TCHANNELSET_H
#define PROGRAM_AUDIO_FORMAT_TCHANNELSET_H

#include <cstdint>

class TTaggedOutputStream;
class TTaggedInputStream;

class TChannelSet {
public:
  // Mask and layout both become the mask (the standard layouts).
  void Init(std::uint32_t mask);
  void SetMask(std::uint32_t mask);
  // 1, 2, 4 and 6 channels have their layouts; any other count is empty.
  void SetChannelCount(int count);

  std::uint32_t GetMask() const { return Mask; }
  int GetChannelCount() const { return Count; }
  std::uint32_t GetLayout() const { return Layout; }

  // The count as the value "ch" under the tag.
  void WriteState(TTaggedOutputStream& out, char const* tag) const;
  // False (the set unchanged) without the tag; a tag without "ch" is stereo.
  bool RestoreState(TTaggedInputStream& in, char const* tag);

  std::uint32_t Mask = 0;
  std::int32_t Count = 0;
  std::uint32_t Layout = 0;
};

TChannelSet ChannelSetFromLayout(std::uint32_t mask);
TChannelSet ChannelSetFromMask(std::uint32_t mask);
TChannelSet ChannelSetFromCount(int count);
TChannelSet SingleChannelSet(int channel);

int CountBits(std::uint32_t value);
int CountSelectedChannels(std::uint32_t twoBitMask);
bool IsRightOnly(std::uint32_t mask);
std::uint32_t MonoOrStereoMask(int channelCount);

#endif
