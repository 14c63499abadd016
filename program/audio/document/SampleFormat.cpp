/*
 * Builds and changes the format code of samples and turns a pattern into display texts. The code
 * is the source of truth: BitDepth is derived from its depth flags by UpdateBitDepth, and
 * SetBitDepth refreshes it after replacing the code. The frame size follows from the format, the
 * channel count and the interleaving, and the longer texts are put together from the shorter ones.
 */
#include "program/audio/document/SampleFormat.h"

#include <cstdio>

// A negative depth means float: -64 gives 64-bit, any other 32-bit. A positive depth is rounded up
// to the next size, so 12 becomes 16-bit and 18 becomes 20-bit. Bit 0 of byteOrder picks the first
// code of each pair; for 8 bits that is unsigned instead of signed.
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
  // A byteOrder of 0 keeps the order held in the low byte of the present code.
  Code = MakeSampleFormatCode(depth, byteOrder != 0 ? byteOrder : (Code & 0xFF));
  return UpdateBitDepth();
}

std::uint32_t TSampleFormat::UpdateBitDepth() {
  static struct {
    std::uint32_t bit;
    int depth;
  } const depths[] = {{kSfDepth8, 8},   {kSfDepth12, 12}, {kSfDepth16, 16}, {kSfDepth20, 20},
                      {kSfDepth24, 24}, {kSfDepth32, 32}, {kSfDepth64, 64}};
  // The first depth flag found wins; a code without one leaves the depth at 0.
  BitDepth = 0;
  for (auto const& d : depths)
    if (Code & d.bit) {
      BitDepth = d.depth;
      break;
    }
  return Code;
}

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

// Separate channels count one sample only: 24-bit stereo gives 6 bytes interleaved and 3
// otherwise.
int TSamplePattern::GetFrameSize() const {
  int const bytes = Format.GetBytesPerSample();
  return Interleaved ? bytes * Channels.Count : bytes;
}

TString<char> TSamplePattern::GetFormatText() const {
  char text[48];
  std::snprintf(text, sizeof text, "%d-bit %s", static_cast<int>(Format.BitDepth),
                Channels.Count == 1 ? "mono" : "stereo");
  return TString<char>(text);
}

TString<char> TSamplePattern::GetChannelModeText() const {
  return TString<char>(Channels.Count == 1 ? "Mono" : "Stereo");
}

TString<char> TSamplePattern::GetBitDepthText() const {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(Format.BitDepth));
  return TString<char>(text);
}

// The remainder is padded to three digits: 22050 gives "22.050 kHz".
TString<char> TSamplePattern::GetSampleRateText(bool kilohertz) const {
  char text[32];
  if (kilohertz)
    std::snprintf(text, sizeof text, "%d.%03d kHz", static_cast<int>(SampleRate / 1000),
                  static_cast<int>(SampleRate % 1000));
  else
    std::snprintf(text, sizeof text, "%d Hz", static_cast<int>(SampleRate));
  return TString<char>(text);
}

TString<char> TSamplePattern::GetChannelText() const {
  TString<char> text = GetChannelModeText();
  text += ", ";
  text += GetBitDepthText();
  text += " bit, ";
  text += GetSampleRateText(true);
  return text;
}

// Compares channel masks, not counts, so a left-only and a right-only pattern differ.
bool IsSameSamplePattern(TSamplePattern const& a, TSamplePattern const& b) {
  return a.Interleaved == b.Interleaved && a.SampleRate == b.SampleRate &&
         a.Format.Code == b.Format.Code && a.Channels.Mask == b.Channels.Mask;
}
