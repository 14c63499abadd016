#include "program/shell/LocalizedTexts.h"

#include <cstdint>
#include <cstring>

EProgramText const kNamedProgramTexts[] = {
    kTextPresetFilter,        kTextPresetOutsideFolder, kTextPresetLoadFailed,
    kTextPresetNoFileForSlot, kTextPresetNoName,        kTextPresetUntitled,
};
int const kNamedProgramTextCount = sizeof kNamedProgramTexts / sizeof kNamedProgramTexts[0];

namespace {

// Written once on the UI thread before any other thread shows a text.
char const* g_texts[kProgramTextCount];

std::uint32_t ReadU32(char const* at) {
  // The table lies in a mapped file: no alignment is assumed.
  std::uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

} // namespace

void BindLocalizedTexts(char const* fileStart) {
  std::int32_t count = 0;
  if (fileStart) {
    count = static_cast<std::int32_t>(ReadU32(fileStart + 4));
  }
  for (int position = 0; position < kProgramTextCount; ++position) {
    g_texts[position] =
        position < count ? fileStart + ReadU32(fileStart + 8 + 8 * position + 4) : nullptr;
  }
}

char const** ProgramTextSlot(int position) {
  if (position < 0 || position >= kProgramTextCount) {
    return nullptr;
  }
  return &g_texts[position];
}

char const* ProgramText(int position) {
  if (position < 0 || position >= kProgramTextCount || !g_texts[position]) {
    return "";
  }
  return g_texts[position];
}
