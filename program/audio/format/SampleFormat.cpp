/*
 * Turns bit depths and byte orders into sample-format codes and carries those codes, with
 * channels, interleaving and rate, into texts, file formats, stored state and a packed layout
 * word. TSampleFormat derives BitDepth from Code, and TSamplePattern builds its frame size and
 * texts from that pair. Stored state holds the code without the depth, since SetCode works the
 * depth out again on reading. Code that assigns Code directly must call UpdateBitDepth afterwards,
 * or sizes and texts go by the old depth.
 */
#include "program/audio/format/SampleFormat.h"

#include "foundation/persistence/TTaggedStream.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/shell/LocalizedTexts.h"

#include <cstdio>

// A negative depth means float and ignores byteOrder, since both float codes are little-endian.
// Integer depths round up to the next width that has a code: 12 with byteOrder 1 fails the test
// for 8, passes the one for 16 and gives kSfInt16LE.
std::uint32_t MakeSampleFormatCode(int signedDepth, std::uint32_t byteOrder) {
  if (signedDepth < 0)
    return signedDepth == -64 ? kSfFloat64LE : kSfFloat32LE;
  bool const little = (byteOrder & 1) != 0;
  if (signedDepth <= 8)
    return little ? kSfUnsigned8 : kSfSigned8;
  if (signedDepth <= 16)
    return little ? kSfInt16LE : kSfInt16BE;
  if (signedDepth <= 20)
    return little ? kSfInt20LE : kSfInt20BE;
  if (signedDepth <= 24)
    return little ? kSfInt24LE : kSfInt24BE;
  return little ? kSfInt32LE : kSfInt24In32LE;
}

std::uint32_t TSampleFormat::SetBitDepth(int depth, std::uint32_t byteOrder) {
  // With byteOrder 0 the low byte of the current code stands in for it, as its bit 0 is
  // kSfLittleEndian. From kSfInt16BE (0x8106) that byte is 0x06, bit 0 is clear, and depth 24
  // becomes kSfInt24BE.
  Code = MakeSampleFormatCode(depth, byteOrder != 0 ? byteOrder : (Code & 0xFF));
  return UpdateBitDepth();
}

std::uint32_t TSampleFormat::UpdateBitDepth() {
  static struct {
    std::uint32_t bit;
    int depth;
  } const depths[] = {{kSfDepth8, 8},   {kSfDepth12, 12}, {kSfDepth16, 16}, {kSfDepth20, 20},
                      {kSfDepth24, 24}, {kSfDepth32, 32}, {kSfDepth64, 64}};
  // A code with no depth bit leaves 0 here, and GetBytesPerSample then gives 0 unless the code has
  // kSfContainer32.
  BitDepth = 0;
  for (auto const& d : depths)
    if (Code & d.bit) {
      BitDepth = d.depth;
      break;
    }
  return Code;
}

// Exactly one of the two order bits is set afterwards, so kSfInt16LE (0x8105) becomes 0x8106. The
// depth bits stay, so BitDepth needs no update.
void TSampleFormat::SetBigEndian(bool big) {
  Code = big ? ((Code | kSfBigEndian) & ~std::uint32_t(kSfLittleEndian))
             : ((Code | kSfLittleEndian) & ~std::uint32_t(kSfBigEndian));
}

TSamplePattern::TSamplePattern() = default;

TSamplePattern::TSamplePattern(std::uint32_t code, int channels, bool interleaved, int rate)
    : Interleaved(interleaved ? 1 : 0), SampleRate(rate) {
  Channels.SetChannelCount(channels);
  Format.SetCode(code);
}

TSamplePattern::~TSamplePattern() = default;

int TSamplePattern::GetFrameSize() const {
  // Separate channels count one channel's sample as a frame: 16-bit stereo gives 2 * 2 = 4 bytes
  // interleaved and 2 bytes separate. FramesToBytes and GetBytesPerSecond inherit this.
  int const bytes = Format.GetBytesPerSample();
  return Interleaved ? bytes * Channels.Count : bytes;
}

namespace {

// 0 to 4 for 8, 16 (any other depth), 20, 24 and 32 bits.
int DepthIndex(int depth) {
  switch (depth) {
  case 8:
    return 0;
  case 20:
    return 2;
  case 24:
    return 3;
  case 32:
    return 4;
  default:
    return 1;
  }
}

} // namespace

TString<char> TSamplePattern::GetFormatText() const {
  // The ten texts lie in two runs of five, mono first, and a channel count other than 1 uses the
  // stereo run. Stereo at 24 bits is 463 + 5 + 3 = 471.
  int const stereo = Channels.Count == 1 ? 0 : 5;
  return TString<char>(ProgramText(kTextFormat8Mono + stereo + DepthIndex(Format.BitDepth)));
}

TString<char> TSamplePattern::GetChannelModeText() const {
  return TString<char>(ProgramText(Channels.Count == 1 ? kTextMono : kTextStereo));
}

TString<char> TSamplePattern::GetBitDepthText() const {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(Format.BitDepth));
  return TString<char>(text);
}

TString<char> TSamplePattern::GetSampleRateText(bool kilohertz) const {
  if (!kilohertz) {
    TString<char> hz;
    hz.Format("%d", static_cast<int>(SampleRate));
    hz.SetNiceInteger();
    hz += " Hz";
    return hz;
  }
  char text[32];
  // The remainder is padded to three digits, so 44100 gives 44.100 and 8000 gives 8.000.
  std::snprintf(text, sizeof text, "%d.%03d kHz", static_cast<int>(SampleRate / 1000),
                static_cast<int>(SampleRate % 1000));
  return TString<char>(text);
}

TString<char> TSamplePattern::GetChannelText(bool floatName) const {
  TString<char> text(ProgramText(Channels.Count == 1 ? kTextLayoutMono
                                 : Interleaved       ? kTextLayoutStereo
                                                     : kTextLayoutSeparate));
  text += ", ";
  int const depth = Format.BitDepth;
  // The caller's floatName, not the code, picks between float and integer names: depth 32 gives
  // text 481 with it and 476 + 4 = 480 without.
  text += ProgramText(depth == 32 && floatName ? kTextDepthFloat : kTextDepth8 + DepthIndex(depth));
  text += ", ";
  text += GetSampleRateText(true);
  return text;
}

// BitDepth is left out because it follows from Code.
bool IsSameSamplePattern(TSamplePattern const& a, TSamplePattern const& b) {
  return a.Interleaved == b.Interleaved && a.SampleRate == b.SampleRate &&
         a.Format.Code == b.Format.Code && a.Channels.Mask == b.Channels.Mask;
}

TString<char> SampleDepthName(int signedDepth) {
  if (signedDepth == -32)
    return TString<char>(ProgramText(kTextDepthFloat));
  return TString<char>(ProgramText(kTextDepth8 + DepthIndex(signedDepth == 32 ? 16 : signedDepth)));
}

TString<char> FileTypeExtension(int fileType) {
  static char const* const builtIn[] = {nullptr, "raw", nullptr, "wav", "aiff", "au",
                                        "paf",   "mp2", "mp3",   "ra",  "wma",  "avi"};
  // Null entries fall through to the plug-ins, as do numbers outside the table.
  if (fileType >= 0 && fileType < int(sizeof builtIn / sizeof builtIn[0]) && builtIn[fileType])
    return TString<char>(builtIn[fileType]);
  for (int i = 0; TFileInputOutputPlugin const* plugin = PluginAt(i); ++i)
    if (plugin->Descriptor.TypeCode == fileType)
      return TString<char>(plugin->Descriptor.DefaultExtension);
  return TString<char>();
}

std::uint32_t AdaptFormatToFileType(std::uint32_t code, int fileType, bool& exact) {
  // Rows by code, columns WAV, AIFF, AU, PAF; the high bit marks an inexact result.
  std::uint32_t const inexact = 0x80000000u;
  static struct {
    std::uint32_t code;
    std::uint32_t to[4];
  } const rows[] = {
      {kSfSigned8, {kSfUnsigned8, kSfSigned8, kSfMuLaw8, kSfInt16LE | inexact}},
      {kSfUnsigned8, {kSfUnsigned8, kSfSigned8, kSfMuLaw8, kSfInt16LE | inexact}},
      {kSfMuLaw8, {kSfUnsigned8, kSfSigned8, kSfMuLaw8, kSfInt16LE | inexact}},
      {kSfInt16LE, {kSfInt16LE, kSfInt16BE, kSfInt16BE, kSfInt16LE}},
      {kSfInt16BE, {kSfInt16LE, kSfInt16BE, kSfInt16BE, kSfInt16BE}},
      {kSfInt20LE, {kSfInt20LE, kSfInt20BE, kSfInt24BE | inexact, kSfInt16LE | inexact}},
      {kSfInt20BE, {kSfInt20LE, kSfInt20BE, kSfInt24BE | inexact, kSfInt16LE | inexact}},
      {kSfInt24LE, {kSfInt24LE, kSfInt24BE, kSfInt24BE, kSfInt16LE | inexact}},
      {kSfInt24BE, {kSfInt24LE, kSfInt24BE, kSfInt24BE, kSfInt16LE | inexact}},
      {kSfFloat32LE,
       {kSfFloat32LE, kSfInt24BE | inexact, kSfInt24BE | inexact, kSfInt16LE | inexact}},
  };
  exact = true;
  if (fileType < 3 || fileType > 6)
    return code;
  for (auto const& row : rows)
    if (row.code == code) {
      // Types 3 to 6 pick columns 0 to 3. kSfInt24LE for type 6 finds kSfInt16LE with the mark, so
      // exact becomes false and the mark is stripped from the result.
      std::uint32_t const to = row.to[fileType - 3];
      exact = (to & inexact) == 0;
      return to & ~inexact;
    }
  return code;
}

void TSampleFormat::WriteState(TTaggedOutputStream& out, char const* tag, int index) const {
  out.MoveDown(tag, index);
  out.SetValue(static_cast<int>(Code), "for");
  out.MoveUp();
}

bool TSampleFormat::RestoreState(TTaggedInputStream& in, char const* tag, int index) {
  if (!in.MoveDown(tag, index))
    return false;
  SetCode(static_cast<std::uint32_t>(in.GetValue(static_cast<int>(kSfInt16LE), "for")));
  in.MoveUp();
  return true;
}

std::uint32_t TSamplePattern::GetLayoutFlags() const {
  // 0x6 is kLayoutStereo and kLayoutSeparate together. Mono is tested first, so a mono pattern
  // does not get the separate bit.
  std::uint32_t flags = Channels.Count == 1 ? kLayoutMono : Interleaved ? kLayoutStereo : 0x6u;
  std::uint32_t const code = Format.Code;
  // Depth 32 covers float and integer codes, so the chain tests kind and depth together: 0x40010
  // is kSfDepth32 with kSfFloat, 0x40004 is kSfDepth32 with kSfSigned.
  if (Format.BitDepth == 8)
    flags |= kLayout8;
  else if (Format.BitDepth == 16)
    flags |= kLayout16;
  else if ((code & 0x40010u) == 0x40010u)
    flags |= kLayoutFloat;
  else if ((code & 0x40004u) == 0x40004u)
    flags |= kLayout32;
  else if (Format.BitDepth == 20)
    flags |= kLayout20;
  else if (Format.BitDepth == 24)
    flags |= kLayout24;
  if (code & kSfBigEndian)
    flags |= kLayoutBigEndian;
  return flags;
}

void TSamplePattern::SetFromLayoutFlags(std::uint32_t flags) {
  Channels.SetChannelCount((flags & kLayoutMono) ? 1 : 2);
  Interleaved = (flags & kLayoutSeparate) ? 1 : 0;
  bool const big = (flags & kLayoutBigEndian) != 0;
  // Without a depth flag the code stays 16-bit little-endian. Single bytes have no order, so for
  // 8-bit data the big-endian flag picks signed samples, the AIFF convention, over unsigned ones.
  std::uint32_t code = kSfInt16LE;
  if (flags & kLayout8)
    code = big ? kSfSigned8 : kSfUnsigned8;
  else if (flags & kLayout16)
    code = big ? kSfInt16BE : kSfInt16LE;
  else if (flags & kLayout20)
    code = big ? kSfInt20BE : kSfInt20LE;
  else if (flags & kLayout24)
    code = big ? kSfInt24BE : kSfInt24LE;
  else if (flags & kLayout32)
    code = kSfInt24In32LE;
  else if (flags & kLayoutFloat)
    code = kSfFloat32LE;
  Format.SetCode(code);
}

void TSamplePattern::WriteState(TTaggedOutputStream& out, char const* tag, int index) const {
  out.MoveDown(tag, index);
  Channels.WriteState(out, "ch");
  Format.WriteState(out, "at");
  out.SetValue(static_cast<int>(Interleaved), "int");
  out.SetValue(static_cast<int>(SampleRate), "sr");
  out.MoveUp();
}

bool TSamplePattern::RestoreState(TTaggedInputStream& in, char const* tag, int index) {
  if (!in.MoveDown(tag, index))
    return false;
  // Each missing part gets its own default, together 16-bit interleaved stereo at 44100 Hz, while
  // a missing node returns before anything is changed.
  if (!Channels.RestoreState(in, "ch"))
    Channels.SetChannelCount(2);
  if (!Format.RestoreState(in, "at"))
    Format.SetCode(kSfInt16LE);
  Interleaved = in.GetValue(1, "int");
  SampleRate = in.GetValue(44100, "sr");
  in.MoveUp();
  return true;
}
