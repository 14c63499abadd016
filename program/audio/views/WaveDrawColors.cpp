/*
 * Gives a wave drawing its default colours and carries them to and from a tagged stream as nested
 * groups: the drawing holds two channels, and each channel holds three colour triples. Each
 * WriteState and its RestoreState share the same short tags, so a tag has to change on both sides
 * together. Colours and pen styles read back are checked before use, and colour words in the title
 * pass through a replaceable localizer.
 */
#include "program/audio/views/WaveDrawColors.h"

#include "foundation/persistence/TTaggedStream.h"

#include <cstring>
#include <string>

char const* const kTitleColorWords[9] = {"Yellow", "Red",   "Purple", "Pink", "Green",
                                         "Grey",   "Brown", "Orange", "Blue"};

namespace {

constexpr std::int16_t kDefaultPenStyle = PS_INSIDEFRAME;
constexpr std::int16_t kDefaultTitleSize = 66;
// A title longer than this did not come from the drawing's owner.
constexpr unsigned long kMaxTitleLength = 1024;

// Null means "leave the word alone". As the stand-by localizer it keeps gLocalizer callable at all
// times.
char const* KeepWord(char const*) {
  return nullptr;
}
TColorWordLocalizer gLocalizer = &KeepWord;

// Plain, palette, system, transparent and no colour are what a writer puts.
bool IsStoredColor(std::uint32_t value) {
  // The top byte tells the kind of colour. For 0x80 the low 16 bits are a system colour index, so
  // 0x8000000F passes, while 0x80000064, index 100, lies beyond COLOR_MENUBAR and is refused.
  std::uint32_t const flags = value >> 24;
  return flags == 0 || flags == 1 || flags == 2 ||
         (flags == 0x80 && (value & 0xFFFFu) <= COLOR_MENUBAR) ||
         value == TColor::Transparent.GetStoredValue() || value == TColor::None.GetStoredValue();
}

void WriteColor(TTaggedOutputStream& out, TColor const& color, char const* tag) {
  out.SetValue(static_cast<unsigned int>(color.GetStoredValue()), tag);
}

void ReadColor(TTaggedInputStream& in, TColor& color, TColor const& fallback, char const* tag) {
  std::uint32_t const value = in.GetValue(static_cast<unsigned int>(color.GetStoredValue()), tag);
  color = IsStoredColor(value) ? TColor(static_cast<COLORREF>(value)) : fallback;
}

// Accepts the pen styles from PS_SOLID (0) to PS_INSIDEFRAME (6); a stored 9 becomes
// PS_INSIDEFRAME.
void ReadStyle(TTaggedInputStream& in, std::int16_t& style, char const* tag) {
  short const value = in.GetValue(static_cast<short>(style), tag);
  style = value >= PS_SOLID && value <= PS_INSIDEFRAME ? value : kDefaultPenStyle;
}

} // namespace

void ColorTriple::WriteState(TTaggedOutputStream& out, long, char const* name, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(name, index);
  WriteColor(out, Normal, "nor");
  WriteColor(out, Selected, "sel");
  WriteColor(out, Highlighted, "hil");
}

bool ColorTriple::RestoreState(TTaggedInputStream& in, long, char const* name, int index) {
  TGroupVisit const visit(in);
  // Without the group the triple stays untouched and the caller gets false.
  if (!in.MoveDown(name, index)) {
    return false;
  }
  // A refused colour goes back to what this triple held before the read, unlike the single colours
  // of a channel, which go to the built-in defaults.
  ColorTriple const before = *this;
  ReadColor(in, Normal, before.Normal, "nor");
  ReadColor(in, Selected, before.Selected, "sel");
  ReadColor(in, Highlighted, before.Highlighted, "hil");
  return true;
}

// A COLORREF holds blue, green, red from high to low byte, so 0xF0CAA6 is RGB(166, 202, 240) and
// 0x0000FF is red.
void InitWaveDrawChannelColors(WaveDrawChannelColors& c) {
  c.Axis = TColor(static_cast<COLORREF>(0xF0CAA6));
  c.AxisStyle = kDefaultPenStyle;
  c.HalfLevel = TColor(static_cast<COLORREF>(0xC0C0C0));
  c.HalfLevelStyle = kDefaultPenStyle;
  c.Background = {TColor::White, TColor::Black, TColor::Sys3dLight};
  TColor const red(static_cast<COLORREF>(0x0000FF));
  c.Wave = {red, red, red};
  c.Edges = {TColor::Black, TColor::Sys3dFace, TColor::Black};
}

void WaveDrawChannelColors::WriteState(TTaggedOutputStream& out, long version, char const* name,
                                       int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(name, index);
  WriteColor(out, Axis, "cax");
  out.SetValue(static_cast<short>(AxisStyle), "sax");
  WriteColor(out, HalfLevel, "chx");
  out.SetValue(static_cast<short>(HalfLevelStyle), "shx");
  Background.WriteState(out, version, "bac", 0);
  Wave.WriteState(out, version, "wav", 0);
  Edges.WriteState(out, version, "edg", 0);
}

bool WaveDrawChannelColors::RestoreState(TTaggedInputStream& in, long version, char const* name,
                                         int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(name, index)) {
    return false;
  }
  // Built afresh as the source for refused single colours; the object's own values may already
  // differ from the defaults.
  WaveDrawChannelColors defaults;
  InitWaveDrawChannelColors(defaults);
  ReadColor(in, Axis, defaults.Axis, "cax");
  ReadStyle(in, AxisStyle, "sax");
  ReadColor(in, HalfLevel, defaults.HalfLevel, "chx");
  ReadStyle(in, HalfLevelStyle, "shx");
  // The results of the three triples are ignored: a missing one keeps its colours and the channel
  // still counts as restored.
  Background.RestoreState(in, version, "bac", 0);
  Wave.RestoreState(in, version, "wav", 0);
  Edges.RestoreState(in, version, "edg", 0);
  return true;
}

void InitWaveDrawColors(WaveDrawColors& c) {
  InitWaveDrawChannelColors(c.Channels[0]);
  InitWaveDrawChannelColors(c.Channels[1]);
  c.Common = TColor::Sys3dFace;
  c.Title = "";
  c.TitleSize = kDefaultTitleSize;
  c.TitleBackground = TColor::Transparent;
  c.TitleText = TColor::Black;
  c.Extra1 = TColor(static_cast<COLORREF>(0x808000));
  c.Extra2 = TColor::White;
  TColor const blue(static_cast<COLORREF>(0xFF0000));
  // Must follow the two channel calls, which set both waves to red. Only the normal and selected
  // colours of the second channel turn blue; its highlighted colour stays red.
  c.Channels[1].Wave.Normal = blue;
  c.Channels[1].Wave.Selected = blue;
}

// The two channels share the tag "cha" and are told apart by index. Extra1 and Extra2 are not
// written, and RestoreState leaves them as they are.
void WaveDrawColors::WriteState(TTaggedOutputStream& out, long version, char const* name,
                                int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(name, index);
  Channels[0].WriteState(out, version, "cha", 0);
  Channels[1].WriteState(out, version, "cha", 1);
  WriteColor(out, Common, "ccs");
  out.SetValue(Title.c_str(), "nam");
  out.SetValue(static_cast<short>(TitleSize), "npo");
  WriteColor(out, TitleBackground, "cnb");
  WriteColor(out, TitleText, "cna");
}

bool WaveDrawColors::RestoreState(TTaggedInputStream& in, long version, char const* name,
                                  int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(name, index)) {
    return false;
  }
  WaveDrawColors defaults;
  InitWaveDrawColors(defaults);
  Channels[0].RestoreState(in, version, "cha", 0);
  Channels[1].RestoreState(in, version, "cha", 1);
  ReadColor(in, Common, defaults.Common, "ccs");
  TString<char> const title = in.GetValue(Title.c_str(), "nam");
  // A longer title is ignored and the present one stays, while the remaining values are still
  // read.
  if (title.GetLength() <= kMaxTitleLength) {
    // Translation happens on reading only; WriteState puts out the title as it stands.
    Title = LocalizeTitleColorWords(title);
  }
  short const size = in.GetValue(static_cast<short>(TitleSize), "npo");
  // Sizes from 1 to 1000 are kept; 0, -5 or 1001 become 66.
  TitleSize = size > 0 && size <= 1000 ? size : kDefaultTitleSize;
  ReadColor(in, TitleBackground, defaults.TitleBackground, "cnb");
  ReadColor(in, TitleText, defaults.TitleText, "cna");
  return true;
}

// The setting is shared by the whole program and affects titles translated afterwards; null brings
// back KeepWord.
void SetColorWordLocalizer(TColorWordLocalizer localizer) {
  gLocalizer = localizer != nullptr ? localizer : &KeepWord;
}

// Replaces the first occurrence of each listed word the localizer translates, matching case
// exactly: if it gives "Blau" for "Blue", "Blue 2" becomes "Blau 2". Words are tried in table
// order on the text as already changed, and a match inside a longer word counts too.
TString<char> LocalizeTitleColorWords(TString<char> const& title) {
  std::string text = title.c_str();
  for (char const* word : kTitleColorWords) {
    char const* const local = gLocalizer(word);
    std::size_t const at = text.find(word);
    if (local != nullptr && at != std::string::npos) {
      text.replace(at, std::strlen(word), local);
    }
  }
  return TString<char>(text.c_str());
}
