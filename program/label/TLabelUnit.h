// One label of a label set: the case front, the case back or the disc. The
// unit is at once its ordered object list (the frame first, then the objects
// from bottom to top), the chief operator of its own undo history and the
// publisher that tells the view about changes. It keeps its frame in step with
// its page layout, holds the selection with a current object and nested
// groups, draws itself in layers, hides objects by their conditions and snaps
// moving rectangles. The editing commands that change objects are each one
// undo step. UI thread only.
#ifndef PROGRAM_LABEL_TLABELUNIT_H
#define PROGRAM_LABEL_TLABELUNIT_H

#include "foundation/core/TFlexList.h"
#include "foundation/sync/TEventPublisher.h"
#include "foundation/undo/TChiefOperator.h"
#include "program/label/TLabelObject.h"
#include "program/label/TLabelPageLayout.h"

#include <cstdint>

class TLabelFrame;
struct TLabelOptions;
class TUserVariableSet;

typedef TFlexList<TLabelObject> TLabelObjectList;

// The label clipboard: filled by cut, read by paste; not the system's.
TLabelObjectList& LabelClipboard();

class TLabelUnit : public TFlexList<TLabelObject>, public TChiefOperator, public TEventPublisher {
public:
  explicit TLabelUnit(int kind);
  // Objects cloned with new ids; a new, empty undo history; no selection
  // state of the unit (the objects keep their selected flags).
  TLabelUnit(TLabelUnit const& source);
  ~TLabelUnit() override;
  TLabelUnit& operator=(TLabelUnit const&) = delete;

  // Deletes every object; only a fresh frame stays.
  void Clear();
  // The unit's group: "obj" the object list, "gid" the next group id, "pla"
  // the page layout. data is the label file folder's token.
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  // A missing group leaves the unit as it is; otherwise the objects are
  // replaced by the stored ones (the list ends at the first entry no kind
  // knows) and the frame follows the stored layout.
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);

  // --- Frame and layout ---------------------------------------------------
  // Makes the frame match the page layout and puts it first.
  void RebuildFrame();
  // The first object when it is a frame, else null.
  TLabelFrame* GetFrame() const;

  // --- Selection ----------------------------------------------------------
  TLabelObject* FindSelectedObject() const;
  TLabelObject* FindById(std::uint32_t id) const;
  TLabelObject* FindByRect(TRect const& rect) const;
  void SetObjectSelected(TLabelObject* object, bool value);
  void SetGroupSelected(int groupId, bool value);
  // Null clears the current object only; toggling the current object
  // deselects it.
  void SelectObject(TLabelObject* object, bool toggle);
  void NormalizeSelection();
  // Every object but except and the frame; with a size only those of
  // exactly that width and height.
  void SelectAll(bool value, TLabelObject const* except = nullptr, TSize const* size = nullptr);
  void SelectInRect(TRect const& rect, bool deselectOthers);
  void CountSelected();
  bool IsSelectionLocked() const;
  // Appends the selected objects (but except, unlocked ones only with
  // skipLocked, of the class when not 0) to destination: clones, or the
  // objects themselves with detach.
  void CollectSelected(TLabelObjectList& destination, bool keepIds,
                       TLabelObject const* except = nullptr, bool detach = false,
                       bool skipLocked = false, long classId = 0);
  void ClearStackMarks();
  // Whether every object of list has one of the same id here, equal in all
  // attributes.
  bool HasIdenticalObjects(TLabelObjectList const& list) const;

  // --- Drawing, variables, snapping --------------------------------------
  void Draw(TDC& dc, TLabelDrawContext& context);
  void EvaluateVariables(bool showCodes, TUserVariableSet& variables, int serialNumber);
  void MarkSnapCandidates();
  // rect is the proposed place of a moving or sizing object with y growing
  // downwards; edges (left, top, right, bottom) are non-zero for the moving
  // ones. On return edges holds the edges that snapped and offsets what to
  // subtract from each.
  enum { kSnapLeft = 0, kSnapTop = 1, kSnapRight = 2, kSnapBottom = 3 };
  void SnapRect(TLabelPaneServices const& pane, TLabelOptions const& options, TRect const& rect,
                std::int32_t edges[4], std::int32_t offsets[4]);
  void UpdateNextGroupId();

  // Sends the change notification the view repaints on.
  void NotifyChanged();

  // --- Frame geometry -------------------------------------------------------
  // The frame's rectangle (the first object's).
  TRect GetFrameRect() const;
  // The frame's panel that holds the object's centre; the whole frame for
  // none.
  TRect GetFrameRegionAt(TLabelObject const* object) const;

  // --- Editing commands: each is one undo step, none when nothing changed --
  enum EAlignMode {
    kAlignLeft = 1,
    kAlignHorizontalCentre = 2,
    kAlignRight = 4,
    kAlignTop = 16,
    kAlignVerticalCentre = 32,
    kAlignBottom = 64
  };
  enum { kHorizontally = 1, kVertically = 2 };
  enum { kMatchWidth = 1, kMatchHeight = 2 };
  enum { kToFront = 16, kToBack = 32 };
  // By 10·dx and 10·dy label units; positive dy moves up.
  void MoveSelection(int dx, int dy);
  void AlignSelection(int mode);
  void CenterSelection(int direction);
  void DistributeSelection(int direction);
  void StackSelection();
  void MatchSize(int flags);
  void CopyStyleFromCurrent();
  // To the end of the list (kToFront), else right after the frame.
  void ReorderSelection(int mode);
  void CutOrDeleteSelection(bool cut);
  // Copies of source, shifted by the first multiple of step at which they do
  // not all cover identical objects; back at offset 0 when that would leave
  // the frame.
  void Paste(TLabelObjectList const& source, int step);
  void ToggleLockSelection();
  void GroupSelection();
  void UngroupSelection();
  // Not undoable: only the selection changes.
  void CycleSelection(int direction);

  TLabelPageLayout PageLayout;
  std::uint32_t CurrentObjectId = 0;
  std::int32_t Kind;
  std::int32_t NextGroupId = 0;
  std::int32_t SelectedCount = 0;
};

#endif
