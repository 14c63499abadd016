// Every tag of the label file's tree, and of the options file (whose one
// group holds the label options alone), with the kind of value stored under
// it. The label's classes read and write their values by these names; a
// test holds the list to the golden files, both ways. One name may stand in
// several groups for different things ("txt" is a text style's group, its
// source text and a variable's text), so each use has its own entry.
#ifndef PROGRAM_LABEL_LABELFILETAGS_H
#define PROGRAM_LABEL_LABELFILETAGS_H

#include <cstdint>

enum class ELabelValue : std::uint8_t {
  Group,     // a group of further tags
  Flag,      // one byte, 0 or 1
  Integer,   // 32-bit signed
  Colour,    // 32-bit COLORREF
  Number,    // 64-bit float
  Text8,     // 8-bit text with its NUL
  Text16,    // UTF-16 text with its NUL
  Rect,      // four 32-bit numbers: left, top, right, bottom
  Size,      // two 32-bit numbers: width, height
  GroupIds,  // a 32-bit count, then as many 32-bit group ids
  Positions, // a 32-bit count, then as many pairs of 32-bit numbers
  Font,      // a LOGFONTA of 60 bytes
};

// Passes for its name wherever the tagged streams take one. An indexed tag
// (an entry of a list) is stored as the name alone for entry 0 and with the
// index appended after it ("E", "E1", "E2").
struct TLabelTag {
  char const* Name;
  ELabelValue Value;
  constexpr operator char const*() const { return Name; }
};

namespace LabelTag {

// The label file's root group and the options file's.
constexpr TLabelTag Label{"cda", ELabelValue::Group};
constexpr TLabelTag OptionsFileOptions{"sta", ELabelValue::Group};

// The groups of "cda".
constexpr TLabelTag FrontUnit{"cdf", ELabelValue::Group};
constexpr TLabelTag BackUnit{"cdb", ELabelValue::Group};
constexpr TLabelTag DiscUnit{"cdd", ELabelValue::Group};
constexpr TLabelTag Options{"opt", ELabelValue::Group};
constexpr TLabelTag Variables{"uva", ELabelValue::Group};

// A unit: its object list (a count, each object's class id and group,
// indexed), the next free group id and its page layout.
constexpr TLabelTag Objects{"obj", ELabelValue::Group};
constexpr TLabelTag Count{"Siz", ELabelValue::Integer};
constexpr TLabelTag ObjectClass{"ID", ELabelValue::Integer};
constexpr TLabelTag ObjectEntry{"E", ELabelValue::Group};
constexpr TLabelTag NextGroupId{"gid", ELabelValue::Integer};
constexpr TLabelTag PageLayout{"pla", ELabelValue::Group};

// A page layout (also a layout preset's group): the preset's base group
// with its original file name, written by the preset object itself, then
// the sizes, the label positions and the flags.
constexpr TLabelTag PresetBase{"bas", ELabelValue::Group};
constexpr TLabelTag PresetFileName{"ofn", ELabelValue::Text16};
constexpr TLabelTag Paper{"pap", ELabelValue::Size};
constexpr TLabelTag LabelSize{"p1", ELabelValue::Size};
constexpr TLabelTag SecondSize{"p2", ELabelValue::Size};
constexpr TLabelTag LabelPositions{"off", ELabelValue::Positions};
constexpr TLabelTag LayoutKind{"tlb", ELabelValue::Integer};
constexpr TLabelTag Landscape{"lsm", ELabelValue::Flag};
constexpr TLabelTag TwoPageLayout{"dsd", ELabelValue::Flag};

// Every object's base values.
constexpr TLabelTag Rect{"rec", ELabelValue::Rect};
constexpr TLabelTag ClassId{"id", ELabelValue::Integer};
constexpr TLabelTag ShowCondition{"scn", ELabelValue::Flag};
constexpr TLabelTag ConditionVariable{"cva", ELabelValue::Text8};
constexpr TLabelTag IsFrame{"fra", ELabelValue::Flag};
constexpr TLabelTag Locked{"lck", ELabelValue::Flag};
constexpr TLabelTag ObjectGroups{"grp", ELabelValue::GroupIds};

// Borders and backgrounds of the text box and the circle; a line's
// thickness and colour.
constexpr TLabelTag DrawBorder{"dbr", ELabelValue::Flag};
constexpr TLabelTag RoundCorners{"rco", ELabelValue::Flag};
constexpr TLabelTag BorderThickness{"bth", ELabelValue::Integer};
constexpr TLabelTag BorderColour{"bco", ELabelValue::Colour};
constexpr TLabelTag CornerSize{"csi", ELabelValue::Integer};
constexpr TLabelTag DrawBackground{"dbk", ELabelValue::Flag};
constexpr TLabelTag BackgroundColour{"bac", ELabelValue::Colour};

// The frames of the units and the image: the picture's group, the frames'
// background colour, the front's two pages and the back's spine.
constexpr TLabelTag Picture{"pic", ELabelValue::Group};
constexpr TLabelTag PictureFile{"ifn", ELabelValue::Text16};
constexpr TLabelTag Tiled{"til", ELabelValue::Flag};
constexpr TLabelTag FrameColour{"bco", ELabelValue::Colour};
constexpr TLabelTag TwoPages{"ds", ELabelValue::Flag};
constexpr TLabelTag SpineWidth{"siz", ELabelValue::Integer};

// The text styles of the text box and the track list, and the list's range.
constexpr TLabelTag BoxTextStyle{"txt", ELabelValue::Group};
constexpr TLabelTag ListLineStyle{"txt", ELabelValue::Group};
constexpr TLabelTag ListExtraStyle{"txx", ELabelValue::Group};
constexpr TLabelTag FirstTrack{"ftr", ELabelValue::Integer};
constexpr TLabelTag LastTrack{"ltr", ELabelValue::Integer};

// A text style.
constexpr TLabelTag SourceText{"txt", ELabelValue::Text8};
constexpr TLabelTag HorizontalJustification{"hj", ELabelValue::Integer};
constexpr TLabelTag VerticalJustification{"vj", ELabelValue::Integer};
constexpr TLabelTag WordWrap{"ww", ELabelValue::Flag};
constexpr TLabelTag DottedLeader{"dl", ELabelValue::Flag};
constexpr TLabelTag TextColour{"col", ELabelValue::Colour};
constexpr TLabelTag Margin{"mar", ELabelValue::Integer};
constexpr TLabelTag Font{"fnt", ELabelValue::Font};
constexpr TLabelTag Angle{"ang", ELabelValue::Integer};

// The options ("opt", and "sta" of the options file).
constexpr TLabelTag GridShown{"gri", ELabelValue::Flag};
constexpr TLabelTag GridSize{"gsg", ELabelValue::Size};
constexpr TLabelTag RulersShown{"sru", ELabelValue::Flag};
constexpr TLabelTag SnapToGrid{"sgr", ELabelValue::Flag};
constexpr TLabelTag SnapToObjects{"sob", ELabelValue::Flag};
constexpr TLabelTag SnapToFrameLines{"mfr", ELabelValue::Flag};
constexpr TLabelTag PrintCropMarks{"pmr", ELabelValue::Flag};
constexpr TLabelTag PrintFrameLines{"pfr", ELabelValue::Flag};
constexpr TLabelTag ShowCodes{"cod", ELabelValue::Flag};
constexpr TLabelTag SerialNumber{"snr", ELabelValue::Integer};

// The variables ("uva"): the preset's base group, the variables (a count
// and the entries, indexed), the formats and the group names (a count and
// the entries, indexed).
constexpr TLabelTag VariableItems{"itm", ELabelValue::Group};
constexpr TLabelTag VariableEntry{"E", ELabelValue::Group};
constexpr TLabelTag VariableFormats{"sty", ELabelValue::Group};
constexpr TLabelTag VariableGroups{"grp", ELabelValue::Group};
constexpr TLabelTag GroupEntry{"E", ELabelValue::Group};

// A variable.
constexpr TLabelTag FixedId{"fvi", ELabelValue::Integer};
constexpr TLabelTag VariableGroup{"grp", ELabelValue::Integer};
constexpr TLabelTag Code{"cod", ELabelValue::Text16};
constexpr TLabelTag Description{"des", ELabelValue::Text16};
constexpr TLabelTag VariableText{"txt", ELabelValue::Text16};
constexpr TLabelTag Format{"sty", ELabelValue::Integer};
constexpr TLabelTag Number{"dat", ELabelValue::Number};
constexpr TLabelTag Type{"typ", ELabelValue::Integer};
constexpr TLabelTag Index1{"i1", ELabelValue::Integer};
constexpr TLabelTag Index2{"i2", ELabelValue::Integer};
constexpr TLabelTag Index3{"i3", ELabelValue::Integer};

// The formats of the variables.
constexpr TLabelTag DateFormat{"dat", ELabelValue::Integer};
constexpr TLabelTag TimeFormat{"tim", ELabelValue::Integer};
constexpr TLabelTag TrackNumberFormat{"tid", ELabelValue::Integer};
constexpr TLabelTag TrackSizeFormat{"tsi", ELabelValue::Integer};
constexpr TLabelTag TrackTimeFormat{"trt", ELabelValue::Integer};
constexpr TLabelTag SerialNumberFormat{"snr", ELabelValue::Integer};

// A group name.
constexpr TLabelTag GroupName{"nam", ELabelValue::Text16};
constexpr TLabelTag GroupId{"id", ELabelValue::Integer};

} // namespace LabelTag

// Every entry above.
constexpr TLabelTag kLabelFileTags[] = {
    LabelTag::Label,
    LabelTag::OptionsFileOptions,
    LabelTag::FrontUnit,
    LabelTag::BackUnit,
    LabelTag::DiscUnit,
    LabelTag::Options,
    LabelTag::Variables,
    LabelTag::Objects,
    LabelTag::Count,
    LabelTag::ObjectClass,
    LabelTag::ObjectEntry,
    LabelTag::NextGroupId,
    LabelTag::PageLayout,
    LabelTag::PresetBase,
    LabelTag::PresetFileName,
    LabelTag::Paper,
    LabelTag::LabelSize,
    LabelTag::SecondSize,
    LabelTag::LabelPositions,
    LabelTag::LayoutKind,
    LabelTag::Landscape,
    LabelTag::TwoPageLayout,
    LabelTag::Rect,
    LabelTag::ClassId,
    LabelTag::ShowCondition,
    LabelTag::ConditionVariable,
    LabelTag::IsFrame,
    LabelTag::Locked,
    LabelTag::ObjectGroups,
    LabelTag::DrawBorder,
    LabelTag::RoundCorners,
    LabelTag::BorderThickness,
    LabelTag::BorderColour,
    LabelTag::CornerSize,
    LabelTag::DrawBackground,
    LabelTag::BackgroundColour,
    LabelTag::Picture,
    LabelTag::PictureFile,
    LabelTag::Tiled,
    LabelTag::FrameColour,
    LabelTag::TwoPages,
    LabelTag::SpineWidth,
    LabelTag::BoxTextStyle,
    LabelTag::ListLineStyle,
    LabelTag::ListExtraStyle,
    LabelTag::FirstTrack,
    LabelTag::LastTrack,
    LabelTag::SourceText,
    LabelTag::HorizontalJustification,
    LabelTag::VerticalJustification,
    LabelTag::WordWrap,
    LabelTag::DottedLeader,
    LabelTag::TextColour,
    LabelTag::Margin,
    LabelTag::Font,
    LabelTag::Angle,
    LabelTag::GridShown,
    LabelTag::GridSize,
    LabelTag::RulersShown,
    LabelTag::SnapToGrid,
    LabelTag::SnapToObjects,
    LabelTag::SnapToFrameLines,
    LabelTag::PrintCropMarks,
    LabelTag::PrintFrameLines,
    LabelTag::ShowCodes,
    LabelTag::SerialNumber,
    LabelTag::VariableItems,
    LabelTag::VariableEntry,
    LabelTag::VariableFormats,
    LabelTag::VariableGroups,
    LabelTag::GroupEntry,
    LabelTag::FixedId,
    LabelTag::VariableGroup,
    LabelTag::Code,
    LabelTag::Description,
    LabelTag::VariableText,
    LabelTag::Format,
    LabelTag::Number,
    LabelTag::Type,
    LabelTag::Index1,
    LabelTag::Index2,
    LabelTag::Index3,
    LabelTag::DateFormat,
    LabelTag::TimeFormat,
    LabelTag::TrackNumberFormat,
    LabelTag::TrackSizeFormat,
    LabelTag::TrackTimeFormat,
    LabelTag::SerialNumberFormat,
    LabelTag::GroupName,
    LabelTag::GroupId,
};

#endif
