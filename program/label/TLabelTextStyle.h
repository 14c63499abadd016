// The formatting of one text of a label: its source text with %code%
// variables and the text shown for it, justifications, wrapping, the dotted
// leader, colour, margin, font and rotation. Text boxes hold one, track lists
// two. The stored font is a LOGFONTA of exactly 60 bytes, on both targets.
#ifndef PROGRAM_LABEL_TLABELTEXTSTYLE_H
#define PROGRAM_LABEL_TLABELTEXTSTYLE_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"

#include <windows.h>

#include <cstdint>

class TDC;
class TTaggedInputStream;
class TTaggedOutputStream;
class TUserVariableSet;
struct TLabelDrawContext;

static_assert(sizeof(LOGFONTA) == 60, "label files store a LOGFONTA of 60 bytes");

// The interface language whose texts default to the Japanese system font.
enum : int { kJapaneseLanguage = 17 };

// Where a style's text is drawn and the device's measures it needs.
struct TTextDrawTarget {
  float Scale;
  int UnitsPerPixelX;
  // Scratch space that DrawText may rewrite (an ellipsis); at least 5 bytes.
  char* Buffer;
  int BufferSize;
};

class TLabelTextStyle {
public:
  // The defaults of the interface language (TDocManager::GetLanguage).
  TLabelTextStyle();

  // Source texts compare exactly, the fonts byte by byte.
  bool IsEqual(TLabelTextStyle const& other) const;
  // The format without the texts.
  void CopyFormat(TLabelTextStyle const& other);
  // The shown text: the source, or with codes hidden its expansion.
  void Evaluate(bool showCodes, TUserVariableSet const& variables);
  // False, drawing nothing, when the shown text is empty; r is scaled.
  bool Draw(TDC& dc, TRect const& r, TLabelDrawContext& context) const;
  bool Draw(TDC& dc, TRect const& r, TTextDrawTarget const& target) const;

  // The style group tag/index; reading keeps the current value of every tag
  // that is missing or, for the font, not exactly 60 bytes.
  void WriteState(TTaggedOutputStream& out, char const* tag, int index) const;
  bool RestoreState(TTaggedInputStream& in, char const* tag, int index);

  // The font at a scale; rotated gives it the style's angle.
  LOGFONTA MakeFont(float scale, bool rotated) const;

  TString<char> ShownText;
  TString<char> SourceText;
  std::int32_t HorizontalJustification;
  std::int32_t VerticalJustification;
  bool WordWrap;
  bool DottedLeader;
  std::uint32_t Color;
  std::int32_t Margin;
  LOGFONTA Font;
  std::int32_t Angle;
};

// A style's draw target over a label draw context's scale and buffer.
TTextDrawTarget MakeTextDrawTarget(TLabelDrawContext& context);

// The default face and character set of texts for an interface language.
void SetDefaultLabelFace(LOGFONTA& font, int language);
// A face name read from outside ends within its 32 bytes.
void TerminateFaceName(LOGFONTA& font);

// Copies text into the scratch buffer, cut where DrawText's rewriting still
// has room (DT_MODIFYSTRING may add up to four characters); the length copied.
int CopyToTextBuffer(char const* text, char* buffer, int bufferSize);

#endif
