// The sample format of audio data as one code of flag bits (byte order,
// signedness, float, mu-law, justification, container and depth), kept with
// the depth derived from it; and the sample pattern every piece of audio
// carries: channel set, sample format, interleaving and sample rate.
#ifndef PROGRAM_AUDIO_FORMAT_SAMPLEFORMAT_H
#define PROGRAM_AUDIO_FORMAT_SAMPLEFORMAT_H

#include "foundation/text/TString.h"
#include "program/audio/format/TChannelSet.h"

#include <cstdint>

// Bits of a sample-format code.
enum ESampleFormatBit : std::uint32_t {
  kSfLittleEndian = 0x1,
  kSfBigEndian = 0x2,
  kSfSigned = 0x4,
  kSfUnsigned = 0x8,
  kSfFloat = 0x10,
  kSfMuLaw = 0x40,
  kSfLowJustified = 0x100,
  kSfHighJustified = 0x200,
  kSfContainer32 = 0x400,
  kSfDepth8 = 0x2000,
  kSfDepth12 = 0x4000,
  kSfDepth16 = 0x8000,
  kSfDepth20 = 0x10000,
  kSfDepth24 = 0x20000,
  kSfDepth32 = 0x40000,
  kSfDepth64 = 0x80000,
};

// The codes in use.
enum ESampleFormatCode : std::uint32_t {
  kSfUnsigned8 = 8456,     // 0x2108, the WAV convention
  kSfSigned8 = 8452,       // 0x2104, the AIFF convention
  kSfMuLaw8 = 8514,        // 0x2142, AU
  kSfInt16LE = 33029,      // 0x8105, the default
  kSfInt16BE = 33030,      // 0x8106
  kSfInt20LE = 66053,      // 0x10205, three bytes, high-justified
  kSfInt20BE = 66054,      // 0x10206
  kSfInt24LE = 131333,     // 0x20105
  kSfInt24BE = 131334,     // 0x20106
  kSfInt32LE = 262661,     // 0x40205, full range
  kSfInt24In32LE = 262405, // 0x40105, low 24 bits of a 32-bit word
  kSfFloat32LE = 262417,   // 0x40111, every float processing block
  kSfFloat64LE = 524561,   // 0x80111
};

class TTaggedOutputStream;
class TTaggedInputStream;

std::uint32_t MakeSampleFormatCode(int signedDepth, std::uint32_t byteOrder);
// The name of a signed depth: 8, 20, 24 bits or float; any other the 16-bit one.
TString<char> SampleDepthName(int signedDepth);

// The positions of the pattern's texts in the program's string file.
enum ESampleFormatText : int {
  kTextFormat8Mono = 463, // then 16, 20, 24 and 32 bits mono, the same stereo
  kTextLayoutMono = 473,
  kTextLayoutStereo = 474,
  kTextLayoutSeparate = 475,
  kTextDepth8 = 476, // then 16, 20, 24, 32 bits and 32-bit float
  kTextDepthFloat = 481,
};
// Extension of a file-type number (format plug-ins by their type); "" when none.
TString<char> FileTypeExtension(int fileType);
// The code to write a file of the type with; exact tells whether the data
// survives unchanged.
std::uint32_t AdaptFormatToFileType(std::uint32_t code, int fileType, bool& exact);

// Bits of the packed layout word.
enum ESampleLayoutFlag : std::uint32_t {
  kLayoutMono = 0x1,
  kLayoutStereo = 0x2,
  kLayoutSeparate = 0x4,
  kLayout8 = 0x8,
  kLayout16 = 0x10,
  kLayout32 = 0x20,
  kLayoutBigEndian = 0x40,
  kLayout20 = 0x100,
  kLayout24 = 0x200,
  kLayoutFloat = 0x400,
};

struct TSampleFormat {
  std::uint32_t Code = 0;
  std::int32_t BitDepth = 0;

  // byteOrder 1 little, 2 big; 0 keeps the low byte of the current code.
  std::uint32_t SetBitDepth(int depth, std::uint32_t byteOrder);
  std::uint32_t UpdateBitDepth();
  void SetBigEndian(bool big);
  void SetCode(std::uint32_t code) {
    Code = code;
    UpdateBitDepth();
  }
  int GetSignedBitDepth() const { return (Code & kSfFloat) ? -BitDepth : BitDepth; }
  int GetBytesPerSample() const { return (Code & kSfContainer32) ? 4 : (BitDepth + 7) / 8; }
  int GetContainerBits() const { return GetBytesPerSample() * 8; }
  TString<char> GetName() const { return SampleDepthName(GetSignedBitDepth()); }
  // Value "for" under a node of the tag; a missing node leaves the record.
  void WriteState(TTaggedOutputStream& out, char const* tag, int index = 0) const;
  bool RestoreState(TTaggedInputStream& in, char const* tag, int index = 0);
};

class TSamplePattern {
public:
  TSamplePattern();
  TSamplePattern(std::uint32_t code, int channels, bool interleaved, int rate);
  TSamplePattern(TSamplePattern const& other) = default;
  TSamplePattern& operator=(TSamplePattern const& other) = default;
  virtual ~TSamplePattern();

  virtual TString<char> GetFormatText() const;
  virtual TString<char> GetChannelModeText() const;
  virtual TString<char> GetBitDepthText() const;
  virtual TString<char> GetSampleRateText(bool kilohertz) const;
  // floatName chooses between the two names of 32-bit data.
  virtual TString<char> GetChannelText(bool floatName = false) const;

  int GetChannelCount() const { return Channels.Count; }
  int GetFrameSize() const;
  std::int32_t FramesToBytes(std::int32_t frames) const { return frames * GetFrameSize(); }
  int GetBytesPerSecond() const { return GetFrameSize() * SampleRate; }
  std::int32_t GetByteOffset(std::int32_t a, std::int32_t b) const {
    return Interleaved ? GetFrameSize() * (a + b) : GetFrameSize() * b;
  }
  std::uint32_t GetLayoutFlags() const;
  void SetFromLayoutFlags(std::uint32_t flags);
  // Under a node of the tag: "ch" (channel count), "at" ("for"), "int", "sr".
  void WriteState(TTaggedOutputStream& out, char const* tag, int index = 0) const;
  bool RestoreState(TTaggedInputStream& in, char const* tag, int index = 0);
  TSamplePattern const& GetSamplePattern() const { return *this; }
  void SetSamplePattern(TSamplePattern const& other) { TSamplePattern::operator=(other); }

  TChannelSet Channels;
  TSampleFormat Format;
  std::int32_t Interleaved = 1;
  std::int32_t SampleRate = 0;
};

bool IsSameSamplePattern(TSamplePattern const& a, TSamplePattern const& b);

#endif
