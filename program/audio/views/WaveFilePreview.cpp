// The information lines of an audio file, from its header alone or from the
// document that has it open.
#include "program/audio/views/WaveFilePreview.h"

#include "foundation/files/TFileName.h"
#include "foundation/time/ValueFormatting.h"
#include "framework/docview/TDocument.h"
#include "program/audio/document/PeripheryTexts.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/TAudioFileFormat.h"
#include "program/audio/views/TimeUnits.h"
#include "program/shell/LocalizedTexts.h"

#include <msacm.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr WORD kTagPcm = 1;
constexpr WORD kTagFloat = 3;
constexpr WORD kTagMpegLayer3 = 85;
constexpr int kUnitBytes = 5;
constexpr long long kLineInterval = 1000;

// Gives 0 when the attributes cannot be read, so the size line still gets a text.
std::int64_t FileSize(TFileName const& name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(
          reinterpret_cast<wchar_t const*>(static_cast<unsigned short const*>(name)),
          GetFileExInfoStandard, &data))
    return 0;
  // The high half is widened before the shift, which keeps sizes from 4 GB up: a high part of 1
  // and a low part of 0 give 4294967296.
  return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

TString<char> PositionText(std::int64_t position, int unit, TSamplePattern const& pattern) {
  char buffer[80];
  FormatRulerLabel(buffer, position, unit, kLineInterval, pattern, nullptr);
  return TString<char>(buffer);
}

// The dialog shows the lines in the order they are appended, so callers add the type first, then
// length and size, then the format.
void AddLine(TDocumentInfo& info, TString<char> const& line) {
  info.Lines.Append(new LString<char>(line));
}

TString<char> SizeText(std::int64_t size) {
  return FileSizeToString(size, kSizeAdaptiveUnit);
}

// The description the compression manager gives the whole format ("" when
// no driver takes it).
TString<char> FormatDescription(WAVEFORMATEX const& format) {
  ACMFORMATDETAILSA details{};
  details.cbStruct = sizeof details;
  details.dwFormatTag = format.wFormatTag;
  details.pwfx = const_cast<WAVEFORMATEX*>(&format);
  // PCM records carry no extra bytes whatever cbSize says, so for them it is left out; for other
  // tags the driver needs the extra bytes counted in to recognize the format.
  details.cbwfx = sizeof(WAVEFORMATEX) + (format.wFormatTag == kTagPcm ? 0 : format.cbSize);
  if (acmFormatDetailsA(nullptr, &details, ACM_FORMATDETAILSF_FORMAT) != 0)
    return TString<char>();
  return TString<char>(details.szFormat);
}

// Empty when no installed driver knows the tag. The callers test for that and put the nameless
// text in its place.
TString<char> TagName(WORD tag) {
  ACMFORMATTAGDETAILSA details{};
  details.cbStruct = sizeof details;
  details.dwFormatTag = tag;
  if (acmFormatTagDetailsA(nullptr, &details, ACM_FORMATTAGDETAILSF_FORMATTAG) != 0)
    return TString<char>();
  return TString<char>(details.szFormatTag);
}

// Length in time and size, then the format and rate: the lines of the
// formats the player takes as they are.
void AddPlainLines(TDocumentInfo& info, TString<char> const& typeName,
                   TSamplePattern const& pattern, std::int64_t length, int unit) {
  AddLine(info, typeName);
  TString<char> second = PositionText(length, unit, pattern);
  second += " / ";
  second += PositionText(length, kUnitBytes, pattern);
  AddLine(info, second);
  TString<char> third = pattern.GetFormatText();
  third += " / ";
  third += pattern.GetSampleRateText(true);
  AddLine(info, third);
}

// The unit of the ruler's time dial, used only while it lies in 0 to 5; any other value falls back
// to unit 0.
int LineUnit() {
  int const unit = GetRulerTimeDialUnit();
  return unit >= 0 && unit <= kUnitBytes ? unit : 0;
}

} // namespace

TString<char> AudioTypeName(int fileType, WAVEFORMATEX const* format) {
  // The texts are found by offset, so their ids must run in the same order as the file types: the
  // type two after kTypeWave takes the text two after kTextTypeWave.
  if (fileType >= kTypeWave && fileType <= kTypeMp3)
    return TString<char>(ProgramText(kTextTypeWave + (fileType - kTypeWave)));
  if (format != nullptr) {
    TString<char> name = TagName(format->wFormatTag);
    if (!name.IsEmpty())
      return name;
  }
  return TString<char>(ProgramText(kTextNamelessFormat));
}

// Reads the file's header once and then picks one of five layouts: MPEG Layer-3, PCM or float,
// another compressed format, a plugin's format, or a plain file. Each layout adds three lines and
// sets the flag by which the dialog enables its play button.
TDocumentInfo* QueryWaveFileInfo(TFileName const& name, int context) {
  TSamplePattern pattern;
  std::int64_t length = 0;
  int fileType = 0;
  WAVEFORMATEX* compressed = nullptr;
  TAudioFileFormat format;
  TWave* document = nullptr;
  if (!GetAudioFileInfo(name, &pattern, &length, &fileType, &compressed, &format, &document, 0))
    return nullptr;
  // The format record is released with std::free on every return from here on.
  std::unique_ptr<WAVEFORMATEX, void (*)(void*)> held(compressed, &std::free);
  auto info = std::make_unique<TDocumentInfo>();
  // Other contexts get a record without lines. They still learn from a null result that the file
  // cannot be read.
  if (context != kQueryInfoLines)
    return info.release();
  std::int64_t const size = FileSize(name);
  if (compressed != nullptr && compressed->wFormatTag == kTagMpegLayer3) {
    info->Flags[kInfoPlayable] = 0;
    AddLine(*info, TString<char>("MPEG Layer-3"));
    TString<char> second = PositionText(length, 0, pattern);
    second += " / ";
    second += SizeText(size);
    AddLine(*info, second);
    char rate[32];
    // Bytes per second times 8 over 1000 is the same as a division by 125: 16000 gives 128 kbps.
    // The mask drops the top three bits, those a 32-bit product with 8 would lose.
    std::snprintf(rate, sizeof rate, " / %d kbps",
                  static_cast<int>((compressed->nAvgBytesPerSec & 0x1FFFFFFFu) / 125));
    TString<char> third = pattern.GetFormatText();
    third += " / ";
    third += pattern.GetSampleRateText(true);
    third += rate;
    AddLine(*info, third);
  } else if (compressed != nullptr &&
             (compressed->wFormatTag == kTagPcm || compressed->wFormatTag == kTagFloat)) {
    info->Flags[kInfoPlayable] = 1;
    AddPlainLines(*info, AudioTypeName(fileType, compressed), pattern, length, LineUnit());
  } else if (compressed != nullptr) {
    info->Flags[kInfoPlayable] = 0;
    TString<char> const tag = TagName(compressed->wFormatTag);
    // Without a name for the tag there is nothing to describe either; the question marks keep the
    // count at three lines.
    if (tag.IsEmpty()) {
      AddLine(*info, TString<char>(ProgramText(kTextNamelessFormat)));
      AddLine(*info, TString<char>("?"));
      AddLine(*info, TString<char>("?"));
    } else {
      AddLine(*info, tag);
      AddLine(*info, SizeText(size));
      AddLine(*info, FormatDescription(*compressed));
    }
  } else if (format.Plugin != nullptr) {
    info->Flags[kInfoPlayable] = 0;
    AddLine(*info, TString<char>(format.Plugin->Descriptor.LongName));
    TString<char> second = PositionText(length, 0, pattern);
    second += " / ";
    second += SizeText(size);
    AddLine(*info, second);
    TString<char> third = pattern.GetChannelModeText();
    third += " / ";
    third += pattern.GetSampleRateText(true);
    // A sample rate of 0 gives 0 seconds instead of a division by zero, and the third line then
    // ends with the bit depth in place of the bit rate.
    double const seconds = pattern.SampleRate > 0 ? double(length) / pattern.SampleRate : 0.0;
    if (seconds > 0.0) {
      char rate[32];
      // The average over the whole file, headers included: 1440000 bytes in 60 seconds give 192
      // kbps.
      std::snprintf(rate, sizeof rate, " / %d kbps", static_cast<int>(size * 8 / seconds / 1000));
      third += rate;
    } else {
      third += " / ";
      third += pattern.GetBitDepthText();
    }
    AddLine(*info, third);
  } else {
    // A plain WAV file reaches here too (the reader gives a format record
    // only for compressed data), and the player takes it as it is.
    bool const openPlain = document != nullptr;
    // An open document makes the file playable whatever its type number is.
    info->Flags[kInfoPlayable] =
        (fileType >= kTypeWave && fileType <= kTypeParis) || openPlain ? 1 : 0;
    info->Flags[kInfoOpenDocument] = openPlain ? 1 : 0;
    AddPlainLines(*info, AudioTypeName(fileType, nullptr), pattern, length, LineUnit());
  }
  return info.release();
}

TDocumentInfo* TWave::Factory::QueryInfo(TFileName const& name,
                                         EDocumentQueryInfoContext context) const {
  // The context is passed on as a number, so the enumerator for the lines must equal
  // kQueryInfoLines.
  return QueryWaveFileInfo(name, static_cast<int>(context));
}
