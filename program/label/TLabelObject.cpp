/*
 * Gives label objects their identity, stored form, comparison and selection drawing, and turns
 * label coordinates into device units. Ids come from one process-wide counter, and the folders
 * used while writing or reading files stand in a process-wide table looked up by token; neither
 * has a lock. Derived kinds call the base's WriteState, RestoreState and EvaluateVariables and add
 * their own values. Rectangles pass through ScaleRect before they reach GDI, which keeps far-off
 * coordinates within limits.
 */
#include "program/label/TLabelObject.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFileName.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "program/label/LabelDrawing.h"
#include "program/label/LabelFileTags.h"
#include "program/label/LabelLimits.h"
#include "program/label/TUserVariableSet.h"

#include <string>
#include <utility>

namespace {

std::uint32_t s_lastId = 0;
// Only the address of this variable matters; its value is not read.
char s_keepIds = 0;

// Registered folders of the label files being written or read, by token.
std::vector<std::pair<long, TFileName const*>> s_folders;
// Raised before use, so the first token is 1 and 0 stays free to mean no folder.
long s_lastToken = 0;

// The screen stands in for a pane: its own MM_HIMETRIC scale.
void ScreenPixelsToHimetric(TPoint* points, int count) {
  // Without a screen context the points are left unconverted.
  HDC const screen = ::GetDC(nullptr);
  if (screen == nullptr) {
    return;
  }
  ::SetMapMode(screen, MM_HIMETRIC);
  ::DPtoLP(screen, points, count);
  ::ReleaseDC(nullptr, screen);
}

} // namespace

TLabelPaneServices::~TLabelPaneServices() {}

void ThrowDamagedLabel() {
  throw TException(GetStaticString(kMsgDamagedFile));
}

TRect TLabelDrawContext::ScaleRect(TRect const& r) const {
  using LabelLimits::Clamp;
  using LabelLimits::kDrawReach;
  // Each side is held by itself, so a rectangle that reaches too far is cut at the limit, not
  // moved, and one within the limits is unchanged.
  TRect const held(Clamp(r.left, -kDrawReach, kDrawReach), Clamp(r.top, -kDrawReach, kDrawReach),
                   Clamp(r.right, -kDrawReach, kDrawReach),
                   Clamp(r.bottom, -kDrawReach, kDrawReach));
  return TRect(held, Origin, Scale);
}

int TLabelDrawContext::ScaleLength(int n) const {
  // The cast drops the fraction toward zero: 15 at scale 0.5 gives 7, and -15 gives -7. The origin
  // is not added, since this is a length and not a position.
  return static_cast<int>(static_cast<double>(LabelLimits::Clamp(n, -LabelLimits::kDrawReach,
                                                                 LabelLimits::kDrawReach)) *
                          static_cast<double>(Scale));
}

void TLabelDrawContext::ToDevicePixels(TDC& dc, TPoint* points, int count) const {
  // The pane converts at the screen's resolution: a printer has its own.
  if (Printing || PreviewMapping || Pane == nullptr) {
    ::LPtoDP(dc.GetHDC(), points, count);
  } else {
    Pane->LogicalUnitsToPixels(points, count);
  }
}

void TLabelDrawContext::PixelsToLabelUnits(TPoint* points, int count) const {
  if (Pane != nullptr) {
    Pane->PixelsToLogicalUnits(points, count);
  } else {
    ScreenPixelsToHimetric(points, count);
  }
}

// --- TLabelObject ------------------------------------------------------------

std::uint32_t TLabelObject::NextId() {
  return ++s_lastId;
}

std::uint32_t TLabelObject::GetLastId() {
  return s_lastId;
}

// The address can equal neither null nor another object's address, so KeepsIds can tell this
// request from any other value passed to CreateClone.
void* TLabelObject::KeepIdsData() {
  return &s_keepIds;
}

TLabelObject::TLabelObject(long classId, TRect const& rect)
    : Id(NextId()), Rect(rect), ClassId(classId) {}

// The group ids come along even when the copy gets a new id, so it belongs to the same groups as
// its source until they are changed.
TLabelObject::TLabelObject(TLabelObject const& source, bool keepIds)
    : TListElement(source), Id(keepIds ? source.Id : NextId()), Rect(source.Rect),
      ClassId(source.ClassId), GroupIds(source.GroupIds),
      ConditionVariable(source.ConditionVariable), ShowCondition(source.ShowCondition),
      IsFrame(source.IsFrame), SnapMark(source.SnapMark), Locked(source.Locked),
      Selected(source.Selected) {}

TLabelObject::~TLabelObject() {}

TLabelObject& TLabelObject::Assign(TLabelObject const& source) {
  // Without this test, assigning an object to itself would still clear Hidden and StackMark below.
  if (this == &source) {
    return *this;
  }
  Id = source.Id;
  Rect = source.Rect;
  ClassId = source.ClassId;
  GroupIds = source.GroupIds;
  ConditionVariable = source.ConditionVariable;
  ShowCondition = source.ShowCondition;
  IsFrame = source.IsFrame;
  SnapMark = source.SnapMark;
  Locked = source.Locked;
  Selected = source.Selected;
  // Not taken from the source: the object counts as visible until EvaluateVariables works it out
  // again.
  Hidden = false;
  StackMark = false;
  return *this;
}

int TLabelObject::Compare(TObject const& other, int) const {
  std::uint32_t const otherId = static_cast<TLabelObject const&>(other).Id;
  // The unsigned difference is read as a signed number: ids 7 and 9 give -2, so the older object
  // sorts first. The sign is right as long as the two ids lie less than 2^31 apart.
  return static_cast<int>(Id - otherId);
}

bool TLabelObject::GetClassId(long* id) const {
  *id = ClassId;
  return true;
}

// The folder token is ignored because the base has no file name to store.
void TLabelObject::WriteState(TTaggedOutputStream& out, long, char const* tag, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  {
    // The braces end this record before the next value is written.
    TTaggedOutputStream::TAutoTag const rec(out, LabelTag::Rect);
    Rect.Write(out.Stream);
  }
  out.SetValue(static_cast<std::int32_t>(ClassId), LabelTag::ClassId);
  out.SetValue(ShowCondition, LabelTag::ShowCondition);
  out.SetValue(ConditionVariable.c_str(), LabelTag::ConditionVariable);
  out.SetValue(IsFrame, LabelTag::IsFrame);
  out.SetValue(Locked, LabelTag::Locked);
  {
    // The count goes first, then the ids, 32 bits each: three groups take 4 + 3 * 4 = 16 bytes.
    // RestoreState checks the count against this layout.
    TTaggedOutputStream::TAutoTag const grp(out, LabelTag::ObjectGroups);
    out.Stream.Write(static_cast<std::int32_t>(GroupIds.size()));
    for (std::int32_t const g : GroupIds) {
      out.Stream.Write(g);
    }
  }
}

bool TLabelObject::RestoreState(TTaggedInputStream& in, long, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  // Raw values come from outside: only one of exactly the record's size is
  // read, anything else leaves the field as it was.
  if (in.GetBinarySize(LabelTag::Rect) == 16 && in.MoveToDataStart(LabelTag::Rect) != nullptr) {
    Rect.Read(in.Stream);
    // The test runs once Rect has been overwritten, so an object whose reading throws here must
    // not be kept.
    for (std::int32_t const c : {Rect.left, Rect.top, Rect.right, Rect.bottom}) {
      if (!LabelLimits::Within(c, -LabelLimits::kReach, LabelLimits::kReach)) {
        ThrowDamagedLabel();
      }
    }
  }
  // "id" is not taken: the kind the factory made fixes the class id. A
  // missing or foreign one would be written back as the list entry's class
  // id, and the next reading would end the list at this object; kinds also
  // rely on it to compare with objects of their own class only.
  ShowCondition = in.GetValue(ShowCondition, LabelTag::ShowCondition);
  ConditionVariable = in.GetValue(ConditionVariable.c_str(), LabelTag::ConditionVariable);
  IsFrame = in.GetValue(IsFrame, LabelTag::IsFrame);
  Locked = in.GetValue(Locked, LabelTag::Locked);
  // A value of 16 bytes has room for the count and (16 - 4) / 4 = 3 ids, so a count of 4 is
  // refused. The limit keeps a damaged count from sizing the vector or reading past the value.
  long const groupBytes = in.GetBinarySize(LabelTag::ObjectGroups);
  if (groupBytes >= 4 && in.MoveToDataStart(LabelTag::ObjectGroups) != nullptr) {
    std::int32_t count = 0;
    in.Stream.Read(&count);
    // A count must fit the value's own data, or the list stays as it was.
    if (count >= 0 && count <= (groupBytes - 4) / 4) {
      // The ids are collected apart and moved in at the end, so GroupIds changes only as a whole;
      // a count of 0 empties it.
      std::vector<std::int32_t> groups(static_cast<std::size_t>(count));
      for (std::int32_t& g : groups) {
        in.Stream.Read(&g);
      }
      GroupIds = std::move(groups);
    }
  }
  return true;
}

// The base has no proportions to keep, so the given height stands whatever the width.
int TLabelObject::AdjustSize(int, int height) {
  return height;
}

void TLabelObject::EvaluateVariables(bool showCodes, TUserVariableSet const& variables) {
  // Hiding needs all three: codes not shown, the condition switched on and its variable empty.
  // Showing codes therefore brings every such object back.
  Hidden = !showCodes && ShowCondition && variables.IsVariableEmpty(ConditionVariable.c_str());
}

int TLabelObject::GetLineFlags() const {
  return TRect::eEightHandles;
}

void TLabelObject::CopyStyle(TLabelObject const&) {}

// The id counts, so a clone with a new id differs from its source, while the selection, Hidden and
// the two marks do not. The length plus one takes in the closing zero: "ab" against "abc" compares
// three characters and differs at the third.
bool TLabelObject::IsEqualBase(TLabelObject const& other) const {
  return ClassId == other.ClassId && Id == other.Id && Rect == other.Rect &&
         ShowCondition == other.ShowCondition &&
         std::char_traits<char>::compare(ConditionVariable.c_str(), other.ConditionVariable.c_str(),
                                         ConditionVariable.GetLength() + 1) == 0 &&
         IsFrame == other.IsFrame && Locked == other.Locked && GroupIds == other.GroupIds;
}

void TLabelObject::DrawPlaceholder(TDC& dc, TLabelDrawContext const& context) const {
  HDC const hdc = dc.GetHDC();
  // Declared ahead of its selection so that it is destroyed after it: a GDI pen must not be
  // deleted while a device context still has it selected. The order in DrawSelection follows the
  // same rule.
  TLabelPen const pen(::CreatePen(PS_SOLID, 1, RGB(0xC0, 0xC0, 0xC0)));
  TLabelGdiSelect const selectPen(hdc, pen);
  TLabelGdiSelect const selectBrush(hdc, ::GetStockObject(HOLLOW_BRUSH));
  TRect const r = context.ScaleRect(Rect);
  ::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
}

void TLabelObject::DrawSelection(TDC& dc, long classId, bool current,
                                 TLabelDrawContext const& context) const {
  if (!Selected || context.HideSelection) {
    return;
  }
  HDC const hdc = dc.GetHDC();
  TRect const r = context.ScaleRect(Rect);
  {
    // This block releases the dotted pen and the hollow brush before the handles select their own.
    TLabelPen const dotted(::CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
    TLabelGdiSelect const selectPen(hdc, dotted);
    TLabelGdiSelect const selectBrush(hdc, ::GetStockObject(HOLLOW_BRUSH));
    // The mode decides what shows in the gaps of the dotted line: the picture itself for an image,
    // the background colour for other kinds.
    TLabelBkMode const mode(hdc, classId == kLabelImageClass ? TRANSPARENT : OPAQUE);
    ::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
  }
  // Red handles mark the current object among several selected ones, whose handles are white.
  TLabelBrush const fill(
      ::CreateSolidBrush(current ? COLORREF(TColor::LtRed) : RGB(255, 255, 255)));
  TLabelPen const solid(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  TLabelGdiSelect const selectPen(hdc, solid);
  TLabelGdiSelect const selectBrush(hdc, fill);
  // Handles are laid out with y growing downwards and turned back.
  TRect down = r;
  down.InverseY();
  // The base's mode asks for eight handles, which fills the array; a kind that overrides
  // GetLineFlags must not ask for more.
  TRect handles[8];
  int const count =
      down.GetHandles(handles, context.HandleSize, static_cast<TRect::EHandleMode>(GetLineFlags()));
  for (int i = 0; i < count; ++i) {
    TRect h = handles[i];
    h.InverseY();
    ::Rectangle(hdc, h.left, h.top, h.right, h.bottom);
  }
}

// --- TLabelFolderScope -------------------------------------------------------

TLabelFolderScope::TLabelFolderScope(TFileName const& folder) : Token(++s_lastToken) {
  // Only the address is kept, so the folder name has to outlive the scope.
  s_folders.emplace_back(Token, &folder);
}

TLabelFolderScope::~TLabelFolderScope() {
  // The entry is searched by token, so scopes need not end in reverse order. The loop must stop
  // after erase, which invalidates the iterator.
  for (auto i = s_folders.begin(); i != s_folders.end(); ++i) {
    if (i->first == Token) {
      s_folders.erase(i);
      break;
    }
  }
}

TFileName const* TLabelFolderScope::FindFolder(long token) {
  if (token == 0) {
    return nullptr;
  }
  // The pointer returned is the registered one, to be used only while its scope lives.
  for (auto const& entry : s_folders) {
    if (entry.first == token) {
      return entry.second;
    }
  }
  return nullptr;
}
