/*
 * Points a fixed array of slots at the texts inside a mapped string file, without copying them.
 * BindStringFile finds the file's size, has the table checked and only then binds it; lookups
 * afterwards just index the array. The mapping must therefore stay in place for as long as the
 * slots are bound.
 */
#include "program/shell/LocalizedTexts.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TMemoryMappedFile.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"
#include "framework/window/TUIThreadData.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

EProgramText const kNamedProgramTexts[] = {
    kTextPresetFilter,       kTextPresetOutsideFolder,
    kTextPresetLoadFailed,   kTextPresetNoFileForSlot,
    kTextPresetNoName,       kTextPresetUntitled,
    kTextChooseBackupPlan,   kTextChooseCdProject,
    kTextChooseAudioMontage, kTextModalOk,
    kTextModalCancel,        kTextFeedbackNotSent,
    kTextFeedbackSent,       kTextFeedbackNote,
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
    // Entries of 8 bytes follow the 8-byte head, with the offset in an entry's second half:
    // position 2 has its offset at byte 8 + 16 + 4 = 28. The offset is used unchecked, so
    // CheckProgramStringFile has to come first.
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

bool CheckProgramStringFile(char const* fileStart, unsigned long size) {
  if (fileStart == nullptr || size < 8) {
    return false;
  }
  std::uint32_t const count = ReadU32(fileStart + 4);
  // Dividing the size avoids multiplying a count that could overflow. For 2483 entries 19872 bytes
  // are just enough; with 19871 the division gives 2482 and the file is refused.
  if (count < static_cast<std::uint32_t>(kProgramTextCount) || (size - 8) / 8 < count) {
    return false;
  }
  for (int position = 0; position < kProgramTextCount; ++position) {
    std::uint32_t const offset = ReadU32(fileStart + 8 + 8 * position + 4);
    // The offset is compared first, so that the subtraction cannot wrap and memchr stays within
    // the file.
    if (offset >= size || std::memchr(fileStart + offset, 0, size - offset) == nullptr) {
      return false;
    }
  }
  return true;
}

void BindStringFile(void const* fileStart) {
  auto const* const start = static_cast<char const*>(fileStart);
  unsigned long size = 0;
  TUIThreadData const* const data = GetUIThreadData();
  if (data && data->StringFileMapping && data->StringFileMapping->GetStart() == start) {
    size = data->StringFileMapping->GetSize();
  } else if (start) {
    // Not the framework's mapping: the readable region is the bound.
    MEMORY_BASIC_INFORMATION region{};
    if (::VirtualQuery(start, &region, sizeof region) == sizeof region) {
      // The region begins at the page that holds start, so the bytes before start are taken off.
      // If the query fails, the size stays 0 and the check refuses the file.
      size = static_cast<unsigned long>(static_cast<char const*>(region.BaseAddress) +
                                        region.RegionSize - start);
    }
  }
  if (!CheckProgramStringFile(start, size)) {
    // Slots from an earlier binding are cleared before the exception leaves.
    BindLocalizedTexts(nullptr);
    throw TException(GetStaticString(kMsgDamagedFile), "string file");
  }
  BindLocalizedTexts(start);
}
