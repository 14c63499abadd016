// The fade, crossfade and quick-fade processors: their parameter blocks and
// settings keys, the fade of a range along a curve of the fade-curve table,
// the crossfade paste of another wave over the end of a selection, the
// straight quick fade through the offline rendering, and the two view
// commands that start a fade. Each change of samples is one undo step; the
// document is unchanged when one fails. UI thread only.
#ifndef PROGRAM_AUDIO_PROCESSING_FADEPROCESSORS_H
#define PROGRAM_AUDIO_PROCESSING_FADEPROCESSORS_H

#include "program/audio/document/FadeCurves.h"
#include "program/audio/processing/ProcessorRegistry.h"

#include <cstdint>

class TConfig;
class TVirtualFileIterator;
class TWave;

enum : int {
  kFadeProcessorId = 15,
  kXFadeProcessorId = 16,
  // Curve "-6 dB" at "50 %": the straight line.
  kDefaultFadeCurve = 6,
  kDefaultFadeTime = 4,
  kFadeCurveCount = 15,
  kFadeTimeCount = 9,
};

// The processors' texts (positions of the string file).
enum EFadeText : int {
  kTextFadeIn = 1520,
  kTextFadeOut = 1521,
  kTextCrossfade = 1522,
  kTextQuickFadeStop = 1523,
  kTextFadePage = 1524,
  kTextXFadePage = 1525,
  kTextXFadeClipboardShort = 1526,
  kTextQuickFadeIn = 1527,
  kTextQuickFadeOut = 1528,
};

// dB is the curve index (0..14), Time the reference point (0..8).
class FadeOpcodes : public Opcodes {
public:
  FadeOpcodes* Clone() const override { return new FadeOpcodes(*this); }
  void Assign(Opcodes const& other) override { *this = static_cast<FadeOpcodes const&>(other); }
  TFadeCurveSettings Curve() const;

  std::int32_t dB = kDefaultFadeCurve;
  std::int32_t Time = kDefaultFadeTime;
  bool FadeIn = true;
  bool Inv = false;
};

// Side 0 is the incoming material (faded in), side 1 the outgoing one.
class XFadeOpcodes : public Opcodes {
public:
  XFadeOpcodes* Clone() const override { return new XFadeOpcodes(*this); }
  void Assign(Opcodes const& other) override { *this = static_cast<XFadeOpcodes const&>(other); }

  std::int32_t dB[2] = {kDefaultFadeCurve, kDefaultFadeCurve};
  std::int32_t Time[2] = {kDefaultFadeTime, kDefaultFadeTime};
  bool Inv[2] = {false, false};
  bool NoFade[2] = {false, false};
};

// The processors' parameter operations (the registry's FadeProcessor and
// XFadeProcessor call them): a null block is made; the keys come from the
// settings file, so a curve outside 0..14 or a time outside 0..8 takes its
// default. Side 1's keys carry the index 1 ("dB1").
FadeOpcodes* LoadFadeParameters(TConfig const& section, FadeOpcodes* block);
void SaveFadeParameters(FadeOpcodes const& block, TConfig& section);
XFadeOpcodes* LoadXFadeParameters(TConfig const& section, XFadeOpcodes* block);
void SaveXFadeParameters(XFadeOpcodes const& block, TConfig& section);

// Frames start..end of the channels (bits 0 and 1) faded along the block's
// curve, frame i at position i / (end - start); a range of one frame is
// left alone. Written at the larger of the temporary-file resolution and
// the document's depth.
void ProcessFade(TWave& wave, std::uint32_t channels, std::int32_t start, std::int32_t end,
                 FadeOpcodes const& block, bool notify, bool record);
// The crossfade paste: frames otherStart..otherEnd of the other wave laid
// over start..end of this one, the outgoing part faded out and the incoming
// part faded in (unless a side has NoFade), the rest of the other range
// inserted after end. One undo step.
void ApplyFade(TWave& wave, std::uint32_t channels, std::int32_t start, std::int32_t end,
               XFadeOpcodes const& block, TWave& other, std::int32_t otherStart,
               std::int32_t otherEnd, bool record);
struct TFadeRange {
  std::int64_t Start;
  std::int64_t End;
};
// The straight fade of the range: frame k of n gets k / n (in) or 1 - k / n
// (out). What the rendering engine answers.
bool QuickFade(TWave& wave, std::uint32_t channels, TFadeRange range, bool fadeIn);

// View command 482: a selection from frame 0 fades in, one to the last
// frame fades out (frame 0 wins when both hold); then the fade dialog opens
// modeless on the current block.
void SetFadeDirectionFromSelection(TWave const& wave, FadeOpcodes& block);
void FadeCommand(TWave& wave, FadeOpcodes& current);
// View command 1970: a selection that touches exactly one end of the
// document fades towards that end; anything else gets the stop message.
void QuickFadeCommand(TWave& wave);

// Moves the iterator on by n frames, binding the next segment when the
// bound one ends; false past the iterator's range.
bool AdvanceWaveIterator(TVirtualFileIterator& iterator, int n);

#endif
