/*
 * Keeps a channel mask, its bit count and its layout in step, and builds sets from a mask, a count
 * or a single channel. Init takes the mask as the layout unchecked, while SetMask works out
 * whether it is a standard one. Saved state holds only the count, and restoring rebuilds the mask
 * from it.
 */
#include "program/audio/format/TChannelSet.h"

#include "foundation/persistence/TTaggedStream.h"

void TChannelSet::Init(std::uint32_t mask) {
  Mask = mask;
  Layout = mask;
  Count = CountBits(mask);
}

void TChannelSet::SetMask(std::uint32_t mask) {
  Mask = mask;
  Count = CountBits(mask);
  // Mask 2, the second channel alone, has count 1 but layout 0.
  Layout = (mask == 1 || mask == 3 || mask == 15 || mask == 63) ? mask : 0;
}

void TChannelSet::SetChannelCount(int count) {
  switch (count) {
  case 1:
    Init(1);
    break;
  case 2:
    Init(3);
    break;
  case 4:
    Init(15);
    break;
  case 6:
    Init(63);
    break;
  default:
    SetMask(0);
    break;
  }
}

void TChannelSet::WriteState(TTaggedOutputStream& out, char const* tag) const {
  out.MoveDown(tag);
  out.SetValue(static_cast<int>(Count), "ch");
  out.MoveUp();
}

bool TChannelSet::RestoreState(TTaggedInputStream& in, char const* tag) {
  if (!in.MoveDown(tag))
    return false;
  SetChannelCount(in.GetValue(2, "ch"));
  in.MoveUp();
  return true;
}

TChannelSet ChannelSetFromLayout(std::uint32_t mask) {
  TChannelSet set;
  set.Init(mask);
  return set;
}

TChannelSet ChannelSetFromMask(std::uint32_t mask) {
  TChannelSet set;
  set.SetMask(mask);
  return set;
}

TChannelSet ChannelSetFromCount(int count) {
  TChannelSet set;
  set.SetChannelCount(count);
  return set;
}

TChannelSet SingleChannelSet(int channel) {
  // The channel counts from 0 and must stay below 32, the width of the mask.
  return ChannelSetFromMask(1u << channel);
}

int CountBits(std::uint32_t value) {
  int n = 0;
  // Each round clears the lowest set bit: 11 becomes 10, 8, then 0, giving 3.
  for (; value != 0; value &= value - 1)
    ++n;
  return n;
}

int CountSelectedChannels(std::uint32_t twoBitMask) {
  return static_cast<int>((twoBitMask & 1) + ((twoBitMask >> 1) & 1));
}

bool IsRightOnly(std::uint32_t mask) {
  return mask == 2;
}

std::uint32_t MonoOrStereoMask(int channelCount) {
  return channelCount == 1 ? 1 : 3;
}
