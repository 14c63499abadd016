// The base of every element of a label unit: the frame and the objects drawn
// on it. An object has a process-wide id (never stored: undo operations and the
// unit's current object find objects by it), a rectangle in hundredths of a
// millimetre with y pointing up (top > bottom), a show condition, a lock and
// the ids of the groups it belongs to, outermost first. Kinds are told apart by
// their class id, which the label file stores and the factory turns back into
// an object. UI thread only.
#ifndef PROGRAM_LABEL_TLABELOBJECT_H
#define PROGRAM_LABEL_TLABELOBJECT_H

#include "foundation/core/Geometry.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"

#include <cstdint>
#include <vector>

class TDC;
class TFileName;
class TUserVariableSet;
struct TLabelDrawContext;

// Stored as the 32-bit "ID"i of each entry of a unit's object list.
enum ELabelClassId : long {
  kLabelNoClass = 0,
  kLabelCaseFrontFrameClass = 1,
  kLabelCaseBackFrameClass = 2,
  kLabelDiskFrameClass = 3,
  kLabelBoxTextClass = 100,
  kLabelImageClass = 101,
  kLabelCircleClass = 102,
  kLabelLineClass = 103,
  kLabelListClass = 104
};

// What label drawing needs of the window it draws for: turning label units
// (MM_HIMETRIC logical units) into the window's pixels and back, its logical
// units per pixel, and the grid each frame lets it paint over its background.
// The label view's pane implements it; a null pane in a draw context stands
// for the screen's own MM_HIMETRIC scale and no grid.
class TLabelPaneServices {
public:
  virtual ~TLabelPaneServices();
  virtual void LogicalUnitsToPixels(TPoint* points, int count) = 0;
  virtual void PixelsToLogicalUnits(TPoint* points, int count) = 0;
  virtual TSize GetUnitsPerPixel() const = 0;
  // Called by a frame right after its background, before any other object.
  virtual void DrawGrid(TDC& dc, TLabelDrawContext const& context) = 0;
};

// The record every label drawing call takes, filled by the pane or the
// printout. Lives in memory only; its pointers are plain pointer-sized ones.
struct TLabelDrawContext {
  // Label coordinates to the device's logical units: scaled, truncated
  // toward zero, then moved by the origin.
  float Scale = 1.0f;
  TPoint Origin = TPoint(0, 0);
  // For the printer or its preview: no placeholders, no selection, no
  // shadow, frame lines in the frame's colour unless PrintFrameLines.
  bool Printing = false;
  bool PrintCropMarks = false;
  bool PrintFrameLines = false;
  bool HideSelection = false;
  // The device is a print preview: clip corners go through the device
  // context's own LPtoDP instead of the pane.
  bool PreviewMapping = false;
  bool GridShown = false;
  bool DrawSelection = true;
  std::int32_t HandleSize = 0;
  std::int32_t ShadowOffset = 0;
  std::int32_t UnitsPerPixelX = 1;
  std::int32_t UnitsPerPixelY = 1;
  TLabelPaneServices* Pane = nullptr;
  TLabelPaneServices* GridPainter = nullptr;
  TUserVariableSet const* Variables = nullptr;
  std::int32_t TrackCount = 0;
  // Scratch space texts are copied into before they are drawn.
  enum { kTextBufferSize = 4000 };
  char TextBuffer[kTextBufferSize] = {};

  // The rectangle in the device's logical units. Coordinates beyond what a
  // label can hold are clamped first, so that none overflows on its way to
  // GDI.
  TRect ScaleRect(TRect const& r) const;
  int ScaleLength(int n) const;
  // Logical points to device pixels: the device's own mapping for a printer
  // or a preview, else the pane's (the screen's without a pane).
  void ToDevicePixels(TDC& dc, TPoint* points, int count) const;
  // Device pixels to label units by the pane (the screen without one).
  void PixelsToLabelUnits(TPoint* points, int count) const;
};

class TLabelObject : public TListElement {
public:
  TLabelObject(long classId, TRect const& rect);
  // With keepIds false the copy gets a new id. Hidden and the stacking mark
  // start false; the selection is copied.
  TLabelObject(TLabelObject const& source, bool keepIds);
  ~TLabelObject() override;

  // The id comes along too: undo operations write a snapshot back into the
  // object that has its id.
  TLabelObject& Assign(TLabelObject const& source);

  // --- The foundation's virtual operations ------------------------------
  // This id minus the other's: lists of objects sort by creation.
  int Compare(TObject const& other, int mode) const override;
  // data is KeepIdsData() to keep the id, null for a new one.
  TObject* CreateClone(void* data) const override = 0;
  bool GetClassId(long* id) const override;
  // data is the token of the label file's folder (TLabelFolderScope).
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const override;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) override;

  // --- The label object's own virtual operations, in this order ---------
  virtual void Draw(TDC& dc, TLabelDrawContext& context) = 0;
  // Every stored attribute and the base's.
  virtual bool IsEqual(TLabelObject const& other) const = 0;
  // The height wanted for a width when sized in proportion.
  virtual int AdjustSize(int width, int height);
  // Sets hidden; text kinds also expand their texts.
  virtual void EvaluateVariables(bool showCodes, TUserVariableSet const& variables);
  // The TRect::EHandleMode of the selection handles.
  virtual int GetLineFlags() const;
  // Style attributes of another object of the same class (not its text,
  // rectangle or identity).
  virtual void CopyStyle(TLabelObject const& other);

  // --- Shared behaviour --------------------------------------------------
  static void* KeepIdsData();
  static bool KeepsIds(void const* data) { return data == KeepIdsData(); }
  TLabelObject* Clone(bool keepIds) const {
    return static_cast<TLabelObject*>(CreateClone(keepIds ? KeepIdsData() : nullptr));
  }
  // Class id, id, rectangle, show condition, condition variable (exact),
  // frame flag, lock and groups.
  bool IsEqualBase(TLabelObject const& other) const;
  void DrawPlaceholder(TDC& dc, TLabelDrawContext const& context) const;
  void DrawSelection(TDC& dc, long classId, bool current, TLabelDrawContext const& context) const;

  // A new id from the counter, as a new object would get.
  void RenewId() { Id = NextId(); }
  // The value the next new object's id will be taken after; 0 in a new
  // process, so the first object gets 1.
  static std::uint32_t GetLastId();

  long GetClassIdValue() const { return ClassId; }
  std::uint32_t GetId() const { return Id; }
  int GetFirstGroupId() const { return GroupIds.empty() ? -1 : GroupIds.front(); }
  bool IsInGroup() const { return !GroupIds.empty(); }

  std::uint32_t Id;
  TRect Rect;
  long ClassId;
  std::vector<std::int32_t> GroupIds;
  TString<char> ConditionVariable;
  bool ShowCondition = false;
  bool IsFrame = false;
  bool SnapMark = false;
  bool Locked = false;
  bool Hidden = false;
  bool StackMark = false;
  bool Selected = false;

protected:
  // Assignment goes through Assign, which keeps list links apart.
  TLabelObject& operator=(TLabelObject const&) = delete;

private:
  static std::uint32_t NextId();
};

// Gives the label file's folder to the objects written or read through the
// tagged streams, whose context is a 32-bit long on both targets and so
// cannot carry a pointer: a scope registers the folder and hands out a small
// token, and the objects look it up. Scopes nest; UI thread only.
class TLabelFolderScope {
public:
  explicit TLabelFolderScope(TFileName const& folder);
  ~TLabelFolderScope();
  TLabelFolderScope(TLabelFolderScope const&) = delete;
  TLabelFolderScope& operator=(TLabelFolderScope const&) = delete;

  long GetToken() const { return Token; }
  // The folder of a live scope's token; null for 0 or an unknown token.
  static TFileName const* FindFolder(long token);

private:
  long Token;
};

#endif
