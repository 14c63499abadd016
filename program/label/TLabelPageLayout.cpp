#include "program/label/TLabelPageLayout.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TTaggedStream.h"
#include "program/label/LabelFileTags.h"
#include "program/label/LabelLimits.h"

#include <cstdint>
#include <cstring>

TSize const TLabelPageLayout::kDefaultPaper(2100, 2970);
TSize const TLabelPageLayout::kDefaultPosition(200, 200);

namespace {

TLabelSizes SizesOf(int kind) {
  TLabelSizes sizes{};
  // A number that is no kind still needs sane sizes: the front's.
  if (!GetDefaultLabelSizes(kind, &sizes)) {
    GetDefaultLabelSizes(kCaseFront, &sizes);
  }
  return sizes;
}

void WriteSize(TTaggedOutputStream& out, TSize const& size, char const* tag) {
  TTaggedOutputStream::TAutoTag const value(out, tag);
  size.Write(out.Stream);
}

// Only a value of exactly two 32-bit numbers is a size.
bool ReadSize(TTaggedInputStream& in, char const* tag, TSize* size) {
  if (in.GetBinarySize(tag) != 8) {
    return false;
  }
  std::int32_t values[2];
  in.GetBinary(values, nullptr, 0, tag);
  *size = TSize(values[0], values[1]);
  return true;
}

// Both sides from low up to a metre, as far as any sheet reaches.
bool Holds(TSize const& size, std::int32_t low) {
  return LabelLimits::Within(size.cx, low, LabelLimits::kSheet) &&
         LabelLimits::Within(size.cy, low, LabelLimits::kSheet);
}

bool IsKind(std::int32_t kind) {
  return kind == kCaseFront || kind == kCaseBack || kind == kDisc;
}

// The count, then that many pairs: a value whose size says otherwise was not
// written by a layout and is left alone, so that no count read from a file
// sizes anything beyond the data that is really there.
bool ReadPositions(TTaggedInputStream& in, std::vector<TSize>* positions) {
  long const size = in.GetBinarySize(LabelTag::LabelPositions);
  if (size < 4 || (size - 4) % 8 != 0) {
    return false;
  }
  std::vector<std::int32_t> data(static_cast<std::size_t>(size) / 4);
  in.GetBinary(data.data(), nullptr, 0, LabelTag::LabelPositions);
  std::uint32_t const count = static_cast<std::uint32_t>(data[0]);
  if (static_cast<unsigned long long>(count) * 8 + 4 != static_cast<unsigned long long>(size)) {
    return false;
  }
  // A position beyond a sheet's reach would place labels where no printer
  // goes: the whole list is then left out.
  for (std::uint32_t i = 0; i < 2 * count; ++i) {
    if (!LabelLimits::Within(data[1 + i], -LabelLimits::kSheet, LabelLimits::kSheet)) {
      return false;
    }
  }
  positions->clear();
  positions->reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    positions->push_back(TSize(data[1 + 2 * i], data[2 + 2 * i]));
  }
  return true;
}

} // namespace

TLabelPageLayout::TLabelPageLayout(int kind)
    : TPresetObject(kKindName, TFileName(PageLayoutPresetFolder(kind)),
                    reinterpret_cast<unsigned short const*>(u"lpl")),
      Kind(kind), Paper(kDefaultPaper), Label(SizesOf(kind).Label), Second(SizesOf(kind).Second) {
  if (!LoadLast()) {
    Paper = kDefaultPaper;
    SetDefaultLabelSize();
    Positions.assign(1, kDefaultPosition);
  }
}

TLabelPageLayout::TLabelPageLayout(TLabelPageLayout const& other)
    : TPresetObject(), Kind(other.Kind) {
  *this = other;
}

TLabelPageLayout& TLabelPageLayout::operator=(TLabelPageLayout const& other) {
  if (this != &other) {
    TPresetObject::operator=(other);
    Kind = other.Kind;
    Paper = other.Paper;
    Label = other.Label;
    Second = other.Second;
    Positions = other.Positions;
    Landscape = other.Landscape;
    TwoPageFront = other.TwoPageFront;
  }
  DiscardFileCopy();
  return *this;
}

TLabelPageLayout::~TLabelPageLayout() = default;

bool TLabelPageLayout::IsEqual(TLabelPageLayout const& other) const {
  return Kind == other.Kind && Paper == other.Paper && Label == other.Label &&
         Second == other.Second && Positions == other.Positions && Landscape == other.Landscape &&
         TwoPageFront == other.TwoPageFront;
}

void TLabelPageLayout::SetDefaultLabelSize() {
  TLabelSizes sizes;
  if (GetDefaultLabelSizes(Kind, &sizes)) {
    Label = sizes.Label;
    Second = sizes.Second;
  }
}

bool TLabelPageLayout::IsModified() {
  if (!FileCopy && !CurrentFile.IsEmpty()) {
    try {
      auto copy = std::make_unique<TLabelPageLayout>(*this);
      copy->CurrentFile = TFileName();
      LoadCurrentFileInto(*copy);
      FileCopy = std::move(copy);
    } catch (AException const&) {
      // Without a copy of the file the layout counts as unchanged; the
      // load has told the user what was wrong with the file.
    }
  }
  return FileCopy && !FileCopy->CurrentFile.IsEmpty() && !IsEqual(*FileCopy);
}

void TLabelPageLayout::DiscardFileCopy() {
  FileCopy.reset();
}

void TLabelPageLayout::WriteState(TTaggedOutputStream& out, long, char const* group,
                                  int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(group, index);
  WriteFileName(out, kBaseGroup, index);
  WriteSize(out, Paper, LabelTag::Paper);
  WriteSize(out, Label, LabelTag::LabelSize);
  WriteSize(out, Second, LabelTag::SecondSize);
  {
    TTaggedOutputStream::TAutoTag const value(out, LabelTag::LabelPositions);
    out.Stream.Write(static_cast<std::int32_t>(Positions.size()));
    for (TSize const& position : Positions) {
      out.Stream.Write(static_cast<std::int32_t>(position.cx));
      out.Stream.Write(static_cast<std::int32_t>(position.cy));
    }
  }
  out.SetValue(static_cast<std::int32_t>(Kind), LabelTag::LayoutKind);
  out.SetValue(Landscape, LabelTag::Landscape);
  out.SetValue(TwoPageFront, LabelTag::TwoPageLayout);
}

bool TLabelPageLayout::RestoreState(TTaggedInputStream& in, long, char const* group, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(group, index)) {
    return false;
  }
  ReadFileName(in, kBaseGroup, index);
  ReadSize(in, LabelTag::Paper, &Paper);
  ReadSize(in, LabelTag::LabelSize, &Label);
  ReadSize(in, LabelTag::SecondSize, &Second);
  ReadPositions(in, &Positions);
  // A number that is no kind would pick no folder's defaults and no frame:
  // the layout keeps the kind it was made for.
  std::int32_t const kind = in.GetValue(static_cast<std::int32_t>(Kind), LabelTag::LayoutKind);
  if (IsKind(kind)) {
    Kind = kind;
  }
  Landscape = in.GetValue(Landscape, LabelTag::Landscape);
  TwoPageFront = in.GetValue(TwoPageFront, LabelTag::TwoPageLayout);
  // A sheet or a label without area cannot be printed on or drawn, and one
  // beyond a metre is no sheet (a frame ten times its size would leave what
  // drawing can hold): such sizes come from a damaged or foreign file and
  // give way to the kind's.
  if (!Holds(Paper, 1)) {
    Paper = kDefaultPaper;
  }
  TLabelSizes const defaults = SizesOf(Kind);
  if (!Holds(Label, 1)) {
    Label = defaults.Label;
  }
  if (!Holds(Second, 0)) {
    Second = defaults.Second;
  }
  return true;
}
