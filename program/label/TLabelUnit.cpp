/*
 * Keeps the objects of one label in drawing order and does the selecting, storing, drawing and
 * snapping on that list. The frame is derived from Kind and PageLayout, so RebuildFrame has to run
 * after either the objects or the layout were replaced. The selection is spread over the objects'
 * Selected flags, CurrentObjectId and the cached SelectedCount, which the selecting methods bring
 * back in step by ending with CountSelected. Object rectangles have y growing upwards, so a frame
 * reaches from 0 down to a negative bottom, while SnapRect takes a rectangle with y growing
 * downwards and converts the objects to match.
 */
#include "program/label/TLabelUnit.h"

#include "foundation/persistence/TTaggedStream.h"
#include "framework/graphics/TDC.h"
#include "program/label/LabelFileTags.h"
#include "program/label/LabelLimits.h"
#include "program/label/LabelObjectFactory.h"
#include "program/label/TLabelFrame.h"
#include "program/label/TLabelOptions.h"
#include "program/label/TUserVariableSet.h"

#include <cstdlib>

namespace {

// No log file, no limit on the number of operations or their age.
constexpr long kUnlimitedOperations = -1;
constexpr int kSubscriberTableSize = 20;

// Every object of the list has its class id "ID"i and its group "E"i. A count
// beyond the entries the group holds, or an entry missing before the count is
// reached, means that part of the list was lost: the list reader would keep
// what comes before it, and the label would open with objects silently
// missing. Such a list is damage. (An entry of a class no kind answers to
// still ends the list quietly, as it always did.)
void CheckObjectList(TTaggedInputStream& in) {
  TGroupVisit const visit(in);
  // A label without an object group passes; only a list that is present is checked.
  if (!in.MoveDown(LabelTag::Objects)) {
    return;
  }
  long const count = in.GetValue(0L, LabelTag::Count);
  // Each object needs two entries, so 3 objects need at least 6: with 5 entries 5 / 2 is 2 and a
  // count of 3 is damage. The negative test comes first because the cast would turn -1 into a huge
  // number.
  if (count < 0 || static_cast<unsigned long>(count) > in.CountEntries() / 2) {
    ThrowDamagedLabel();
  }
  for (long i = 0; i < count; ++i) {
    int const n = static_cast<int>(i);
    if (in.FindNode(LabelTag::ObjectClass, n, 1) == 0 ||
        in.FindNode(LabelTag::ObjectEntry, n, 1) == 0) {
      ThrowDamagedLabel();
    }
  }
}

} // namespace

TLabelUnit::TLabelUnit(int kind)
    : TFlexList<TLabelObject>(true, CreateLabelObjectForList),
      TChiefOperator("LabelUnit", nullptr, kUnlimitedOperations, TTimeSpan()),
      TEventPublisher("LabelUnit", kSubscriberTableSize, false), PageLayout(kind), Kind(kind) {
  // The list is still empty, so this makes a new frame; a Kind that RebuildFrame doesn't know
  // leaves the unit without one.
  RebuildFrame();
}

TLabelUnit::TLabelUnit(TLabelUnit const& source)
    : TFlexList<TLabelObject>(source, nullptr),
      TChiefOperator("LabelUnit", nullptr, kUnlimitedOperations, TTimeSpan()),
      TEventPublisher("LabelUnit", kSubscriberTableSize, false), PageLayout(source.PageLayout),
      Kind(source.Kind) {
  // The copied list brings the source's frame along, so this refits that frame and puts it first.
  RebuildFrame();
  // NextGroupId starts at 0 in the copy, not at the source's value. This lifts it past the group
  // ids the copied objects carry, so that a new group can't join an old one.
  UpdateNextGroupId();
}

TLabelUnit::~TLabelUnit() {
  // The history first: an undone insertion's objects belong to its
  // operation, which must not outlive the unit it points to.
  CleanupHistory(false);
}

void TLabelUnit::Clear() {
  DeleteAll();
  // DeleteAll took the frame along with the other objects.
  RebuildFrame();
}

void TLabelUnit::NotifyChanged() {
  SendNotification(0, 0, 0, 0, nullptr, 0);
}

// --- Storage -----------------------------------------------------------------

void TLabelUnit::WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  TDoubleList::WriteState(out, data, LabelTag::Objects, 0);
  out.SetValue(NextGroupId, LabelTag::NextGroupId);
  PageLayout.WriteState(out, data, LabelTag::PageLayout, 0);
}

bool TLabelUnit::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  // Checked before DeleteAll, so a damaged list is refused while the present objects are still in
  // place.
  CheckObjectList(in);
  DeleteAll();
  CurrentObjectId = 0;
  TDoubleList::RestoreState(in, data, LabelTag::Objects, 0);
  // The stored objects may come with Selected set, so the cached count has to be taken anew.
  CountSelected();
  NextGroupId = in.GetValue(NextGroupId, LabelTag::NextGroupId);
  // The stored id is only a lower bound: a stored 3 with an object in group 7 becomes 8.
  UpdateNextGroupId();
  PageLayout.RestoreState(in, data, LabelTag::PageLayout, 0);
  // Has to follow the restored layout, from which the frame takes its size.
  RebuildFrame();
  return true;
}

// --- Frame -------------------------------------------------------------------

void TLabelUnit::RebuildFrame() {
  // The old frame is taken out and, if its class fits the Kind, given new measures rather than
  // replaced, so that its other attributes, such as colour and picture, survive a change of
  // layout.
  TLabelObject* taken = nullptr;
  for (TLabelObject* o : *this) {
    if (o->IsFrame) {
      taken = Detach(o);
      break;
    }
  }
  // The factor 10 below turns layout measures into label units: a width of 1200 becomes 12000.
  // Bottoms are negative because y grows upwards from the frame's top at 0.
  int const w = PageLayout.Label.cx;
  int const h = PageLayout.Label.cy;
  int const s = PageLayout.Second.cx;
  TLabelFrame* frame = nullptr;
  switch (Kind) {
  case kCaseFront: {
    TRect const r(0, 0, PageLayout.TwoPageFront ? 20 * w : 10 * w, -10 * h);
    if (auto* front = dynamic_cast<TLabelCaseFrontFrame*>(taken)) {
      front->Rect = r;
      front->TwoPages = PageLayout.TwoPageFront;
      frame = front;
    } else {
      frame = new TLabelCaseFrontFrame(r, PageLayout.TwoPageFront);
    }
    break;
  }
  case kCaseBack: {
    // The back has a spine at both sides, hence 20 * s: a width of 1370 and a spine of 65 give
    // 13700 + 1300 = 15000.
    TRect const r(0, 0, 10 * w + 20 * s, -10 * h);
    if (auto* back = dynamic_cast<TLabelCaseBackFrame*>(taken)) {
      back->Rect = r;
      back->SpineWidth = 10 * s;
      frame = back;
    } else {
      frame = new TLabelCaseBackFrame(r, 10 * s);
    }
    break;
  }
  case kDisc: {
    // A disc is as high as it is wide; the layout's height serves as the inset of the hole
    // instead.
    TRect const r(0, 0, 10 * w, -10 * w);
    if (auto* disc = dynamic_cast<TLabelDiskFrame*>(taken)) {
      disc->Rect = r;
      disc->HoleInset = 10 * h;
      frame = disc;
    } else {
      frame = new TLabelDiskFrame(r, 10 * h);
    }
    break;
  }
  default:
    break;
  }
  // A detached frame that wasn't reused belongs to nobody any more and has to be deleted here.
  if (taken != nullptr && taken != frame) {
    taken->Delete();
  }
  if (frame != nullptr) {
    Prepend(frame);
  }
}

TLabelFrame* TLabelUnit::GetFrame() const {
  TLabelObject* const first = GetFirst();
  return first != nullptr && first->IsFrame ? dynamic_cast<TLabelFrame*>(first) : nullptr;
}

// --- Selection ---------------------------------------------------------------

TLabelObject* TLabelUnit::FindSelectedObject() const {
  // The id 0 stands for no current object and is not looked up.
  return CurrentObjectId == 0 ? nullptr : FindById(CurrentObjectId);
}

TLabelObject* TLabelUnit::FindById(std::uint32_t id) const {
  for (TLabelObject* o : *this) {
    if (o->Id == id) {
      return o;
    }
  }
  return nullptr;
}

TLabelObject* TLabelUnit::FindByRect(TRect const& rect) const {
  for (TLabelObject* o : *this) {
    if (o->Rect == rect) {
      return o;
    }
  }
  return nullptr;
}

void TLabelUnit::SetObjectSelected(TLabelObject* object, bool value) {
  if (object == nullptr || object->IsFrame) {
    return;
  }
  object->Selected = value;
  // Members of a group are selected and deselected together, so one object passes its new state to
  // all that share its first group id.
  if (object->IsInGroup()) {
    SetGroupSelected(object->GetFirstGroupId(), value);
  }
  CountSelected();
}

void TLabelUnit::SetGroupSelected(int groupId, bool value) {
  for (TLabelObject* o : *this) {
    if (o->IsInGroup() && o->GetFirstGroupId() == groupId && !o->IsFrame) {
      o->Selected = value;
    }
  }
  CountSelected();
}

// With null the objects keep their Selected flags. Otherwise the current object changes, but
// others stay selected; a caller wanting a single selection clears them first.
void TLabelUnit::SelectObject(TLabelObject* object, bool toggle) {
  if (object == nullptr) {
    CurrentObjectId = 0;
    CountSelected();
    return;
  }
  if (toggle && object->Id == CurrentObjectId) {
    CurrentObjectId = 0;
    SetObjectSelected(object, false);
  } else {
    // A frame can't become current: it sets the id to 0, and SetObjectSelected then leaves it
    // alone.
    CurrentObjectId = object->IsFrame ? 0 : object->Id;
    SetObjectSelected(object, true);
  }
  CountSelected();
}

// Repairs the selection after flags were set singly, as SelectInRect does. A current object that
// is still selected stays; otherwise the topmost selected one takes over, or none.
void TLabelUnit::NormalizeSelection() {
  TLabelObject const* current = FindSelectedObject();
  if (current == nullptr || !current->Selected) {
    CurrentObjectId = 0;
    for (TLabelObject* o = GetLast(); o != nullptr; o = GetPrev(o)) {
      if (o->Selected) {
        CurrentObjectId = o->Id;
        break;
      }
    }
  }
  // Widens the selection to whole groups. This changes flags, not the list, so the loop's position
  // holds.
  for (TLabelObject* o : *this) {
    if (o->Selected && o->IsInGroup()) {
      SetGroupSelected(o->GetFirstGroupId(), true);
    }
  }
  CountSelected();
}

void TLabelUnit::SelectAll(bool value, TLabelObject const* except, TSize const* size) {
  for (TLabelObject* o : *this) {
    if (o == except || o->IsFrame) {
      continue;
    }
    // The height is top minus bottom since y grows upwards. Width and height must match exactly.
    if (size != nullptr &&
        (o->Rect.right - o->Rect.left != size->cx || o->Rect.top - o->Rect.bottom != size->cy)) {
      continue;
    }
    SetObjectSelected(o, value);
  }
  CountSelected();
}

void TLabelUnit::SelectInRect(TRect const& rect, bool deselectOthers) {
  TRect const area = rect.Normalized();
  for (TLabelObject* o : *this) {
    if (o->IsFrame) {
      continue;
    }
    // Both sides are normalized first, because label rectangles have their top above their bottom
    // and the overlap test needs them ordered alike.
    TRect const r = o->Rect.Normalized();
    if (r.OverlapsWith(area)) {
      o->Selected = true;
    } else if (deselectOthers) {
      o->Selected = false;
    }
  }
  CountSelected();
}

void TLabelUnit::CountSelected() {
  std::int32_t count = 0;
  for (TLabelObject const* o : *this) {
    if (o->Selected) {
      ++count;
    }
  }
  SelectedCount = count;
}

// True only if something is selected and all of it is locked; an empty selection counts as not
// locked.
bool TLabelUnit::IsSelectionLocked() const {
  bool any = false;
  for (TLabelObject const* o : *this) {
    if (o->Selected) {
      if (!o->Locked) {
        return false;
      }
      any = true;
    }
  }
  return any;
}

void TLabelUnit::CollectSelected(TLabelObjectList& destination, bool keepIds,
                                 TLabelObject const* except, bool detach, bool skipLocked,
                                 long classId) {
  for (TLabelObject* o : *this) {
    if (!o->Selected || o == except || (skipLocked && o->Locked) ||
        (classId != 0 && o->ClassId != classId)) {
      continue;
    }
    if (detach) {
      Detach(o);
      if (!keepIds) {
        o->RenewId();
      }
      destination.Append(o);
    } else {
      destination.Append(o->Clone(keepIds));
    }
  }
  // Detached objects have left the list, so the count has to drop.
  CountSelected();
}

void TLabelUnit::ClearStackMarks() {
  for (TLabelObject* o : *this) {
    o->StackMark = false;
  }
}

// An empty list gives true.
bool TLabelUnit::HasIdenticalObjects(TLabelObjectList const& list) const {
  for (TLabelObject const* p : list) {
    TLabelObject const* e = FindById(p->Id);
    if (e == nullptr || !e->IsEqual(*p)) {
      return false;
    }
  }
  return true;
}

// --- Drawing and variables ---------------------------------------------------

void TLabelUnit::Draw(TDC& dc, TLabelDrawContext& context) {
  TLabelFrame* const frame = GetFrame();
  // The frame hands over a clip region that this method must delete after drawing; null means the
  // objects are drawn unclipped.
  HRGN const clip = frame != nullptr ? frame->ClipToFrame(dc, context) : nullptr;
  for (TLabelObject* o : *this) {
    // Hidden objects leave a placeholder on the screen, where they must stay reachable, and
    // nothing on paper.
    if (o->Hidden) {
      if (!context.Printing) {
        o->DrawPlaceholder(dc, context);
      }
    } else {
      o->Draw(dc, context);
    }
  }
  if (clip != nullptr) {
    ::SelectClipRgn(dc.GetHDC(), nullptr);
    ::DeleteObject(clip);
  }
  // Comes after the clipping is lifted and the objects are drawn, so the outline is neither cut
  // off nor covered.
  if (frame != nullptr) {
    frame->DrawOutline(dc, context);
  }
  if (context.Printing && context.PrintCropMarks && frame != nullptr) {
    frame->DrawCropMarks(dc, context);
  }
  if (context.DrawSelection) {
    for (TLabelObject const* o : *this) {
      if (o->Selected) {
        o->DrawSelection(dc, o->ClassId, o->Id == CurrentObjectId, context);
      }
    }
  }
}

void TLabelUnit::EvaluateVariables(bool showCodes, TUserVariableSet& variables, int serialNumber) {
  // The objects read the formatted values, so these are brought up to date first.
  variables.RefreshFormattedValues(serialNumber);
  for (TLabelObject* o : *this) {
    o->EvaluateVariables(showCodes, variables);
  }
}

// --- Snapping ----------------------------------------------------------------

void TLabelUnit::MarkSnapCandidates() {
  for (TLabelObject* o : *this) {
    o->SnapMark = !o->IsFrame && !o->Selected;
  }
}

// Only ever raises NextGroupId, and looks at every group id of an object, not just the first.
void TLabelUnit::UpdateNextGroupId() {
  for (TLabelObject const* o : *this) {
    for (std::int32_t const g : o->GroupIds) {
      if (g >= NextGroupId) {
        NextGroupId = g + 1;
      }
    }
  }
}

namespace {

// The candidates of one edge, in the order they win ties: the grid, an
// opposite edge, a same edge.
struct TEdgeCandidates {
  enum { kGrid, kOpposite, kSame, kKinds };
  bool Found[kKinds] = {};
  std::int32_t Distance[kKinds] = {};

  // The reach itself is excluded: with a reach of 78 a distance of 77 counts and 78 does not.
  void Offer(int kind, std::int32_t d, std::int32_t reach) {
    if (std::abs(d) < reach) {
      Found[kind] = true;
      Distance[kind] = d;
    }
  }
  bool Choose(std::int32_t* offset) const {
    bool any = false;
    for (int k = 0; k < kKinds; ++k) {
      // The strict comparison lets the earlier kind win a tie: a grid distance of 5 beats a same
      // edge at -5, but loses to one at -3.
      if (Found[k] && (!any || std::abs(Distance[k]) < std::abs(*offset))) {
        *offset = Distance[k];
        any = true;
      }
    }
    return any;
  }
};

// The distance from x to the nearest grid line, with C's remainder (the sign
// of the dividend) as the snapping always had it.
std::int32_t GridDistance(std::int32_t x, std::int32_t grid) {
  // With a grid of 500, an edge at 1030 gives 1280 % 500 - 250 = 30, and one at 970 gives 1220 %
  // 500 - 250 = -30. Subtracting either lands on 1000.
  return ((x + grid / 2) % grid) - grid / 2;
}

} // namespace

void TLabelUnit::SnapRect(TLabelPaneServices const& pane, TLabelOptions const& options,
                          TRect const& rect, std::int32_t edges[4], std::int32_t offsets[4]) {
  // Cleared before the first return, so the caller may subtract the offsets in every case.
  for (int i = 0; i < 4; ++i) {
    offsets[i] = 0;
  }
  // Holding Ctrl turns snapping off for this move; a negative key state means the key is down.
  if (::GetKeyState(VK_CONTROL) < 0) {
    for (int i = 0; i < 4; ++i) {
      edges[i] = 0;
    }
    return;
  }
  TSize const perPixel = pane.GetUnitsPerPixel();
  // An edge snaps within three screen pixels, whatever the zoom.
  std::int32_t const reach[4] = {3 * perPixel.cx, 3 * perPixel.cy, 3 * perPixel.cx,
                                 3 * perPixel.cy};
  std::int32_t const edge[4] = {rect.left, rect.top, rect.right, rect.bottom};
  TEdgeCandidates found[4];

  if (options.SnapToGrid && options.GridShown) {
    std::int32_t const grid[4] = {100 * options.GridSize.cx, 100 * options.GridSize.cy,
                                  100 * options.GridSize.cx, 100 * options.GridSize.cy};
    for (int i = 0; i < 4; ++i) {
      // A grid size of 0 or less from a damaged file has no lines to snap to.
      if (grid[i] > 0) {
        found[i].Offer(TEdgeCandidates::kGrid, GridDistance(edge[i], grid[i]), reach[i]);
      }
    }
  }
  if (options.SnapToObjects) {
    // Leaves out the frame and the selected objects, so that a moving selection doesn't snap to
    // its own old place.
    MarkSnapCandidates();
    for (TLabelObject const* o : *this) {
      if (!o->SnapMark) {
        continue;
      }
      std::int32_t const left = o->Rect.left;
      std::int32_t const right = o->Rect.right;
      // Turned over because rect counts y downwards and the objects count it upwards.
      std::int32_t const top = -o->Rect.top;
      std::int32_t const bottom = -o->Rect.bottom;
      // A left edge at 1010 beside an object ending at 1000 has the distance 10; taking that off
      // makes the two touch.
      found[kSnapLeft].Offer(TEdgeCandidates::kOpposite, edge[kSnapLeft] - right, reach[0]);
      found[kSnapLeft].Offer(TEdgeCandidates::kSame, edge[kSnapLeft] - left, reach[0]);
      found[kSnapRight].Offer(TEdgeCandidates::kOpposite, edge[kSnapRight] - left, reach[2]);
      found[kSnapRight].Offer(TEdgeCandidates::kSame, edge[kSnapRight] - right, reach[2]);
      found[kSnapTop].Offer(TEdgeCandidates::kOpposite, edge[kSnapTop] - bottom, reach[1]);
      found[kSnapTop].Offer(TEdgeCandidates::kSame, edge[kSnapTop] - top, reach[1]);
      found[kSnapBottom].Offer(TEdgeCandidates::kOpposite, edge[kSnapBottom] - top, reach[3]);
      found[kSnapBottom].Offer(TEdgeCandidates::kSame, edge[kSnapBottom] - bottom, reach[3]);
    }
  }
  TLabelFrame const* frame = GetFrame();
  if (options.SnapToFrameLines && frame != nullptr) {
    TRect line;
    for (int i = 0; frame->GetSnapLine(i, &line); ++i) {
      // Equal left and right mean a vertical line, which concerns only the left and right edges;
      // other lines concern top and bottom.
      if (line.left == line.right) {
        for (int e : {kSnapLeft, kSnapRight}) {
          found[e].Offer(TEdgeCandidates::kOpposite, edge[e] - line.left, reach[e]);
        }
      } else {
        for (int e : {kSnapTop, kSnapBottom}) {
          // Adding line.top is the same as subtracting its turned-over value.
          found[e].Offer(TEdgeCandidates::kOpposite, edge[e] + line.top, reach[e]);
        }
      }
    }
  }
  for (int i = 0; i < 4; ++i) {
    std::int32_t offset = 0;
    // An edge that isn't moving arrives as 0 and never snaps, even with a candidate in reach.
    bool const snapped = edges[i] != 0 && found[i].Choose(&offset);
    edges[i] = snapped ? 1 : 0;
    offsets[i] = snapped ? offset : 0;
  }
}
