// The envelope curve control: the selected stretch of the active audio
// document with the envelopes of one envelope set drawn over it, edited with
// the mouse, its context menu and the envelope menu bar, with an undo list of
// its own. It redraws whenever the active document, its selection, channels
// or content change; the attached level ruler follows its middle line. Hit
// tests read what the last paint drew, so nothing is hit before a paint.
#ifndef PROGRAM_AUDIO_VIEWS_TCURVECONTROL_H
#define PROGRAM_AUDIO_VIEWS_TCURVECONTROL_H

#include "foundation/text/TString.h"
#include "foundation/undo/TUndoable.h"
#include "framework/controls/TControl.h"
#include "framework/menus/TSpeedMenu.h"
#include "program/audio/processing/EnvelopeSet.h"
#include "program/audio/views/PixelPeakCache.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/WaveDrawColors.h"
#include "program/audio/views/WaveDrawLayout.h"
#include "program/audio/views/WaveformWithEnvelopes.h"

#include <cstdint>

class TCommandEnabler;
class TVerticalRulerControl;
class TWave;

// The control's commands, shared by its context menu and the menu bar.
enum ECurveCommand : int {
  kCmEnvDeselectAll = 1984,
  kCmEnvDeleteSelected = 1985,
  kCmEnvResetSelected = 1986,
  kCmEnvInvert = 1987,
  kCmEnvReverse = 1988,
  kCmEnvResetAll = 1989,
  kCmEnvSpline = 1990,
  kCmEnvUndo = 1991,
  kCmEnvRedo = 1992,
};

// Resource cursors of the control.
enum : int {
  kCurveCursorArrow = 32000,
  kCurveCursorRubber = 17000,
  kCurveCursorLine = 17030,
  kCurveCursorVertical = 17032,
  kCurveCursorMove = 17034,
  kCurveCursorHorizontal = 17036,
};

// A cursor of the common resource library, or of the system above 32000.
HCURSOR LoadCurveCursor(int id);

enum ECurveHitKind : int { kCurveHitNothing = 0, kCurveHitHandle = 1, kCurveHitLine = 2 };

struct TCurveHit {
  int Kind = kCurveHitNothing;
  TRect Box;
  int Cursor = kCurveCursorArrow;
  std::int64_t Sample = 0;
  int Point = -1;
  int Envelope = -1;
  TPoint Projected;
  double LevelOffset = 0;
  bool UpperLane = true;
};

class TCurveControl : public TControl, public TUndoable {
public:
  // The set belongs to the caller and outlives the control.
  TCurveControl(TWindow* parent, int id, TVerticalRulerControl* ruler, TEnvelopeSet& envelopes);
  ~TCurveControl() override;

  char const* GetClassName() override { return "CurveControl"; }
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  TMouseAction* OnStartMouseAction(EMouseButton button, unsigned modKeys,
                                   TPoint const& point) override;
  void EvSize(unsigned sizeType, TSize& size);
  bool EvSetCursor(HWND window, unsigned hitTest, unsigned mouseMsg);

  // Compares the active document's state with the last seen one; outside a
  // paint a change invalidates the control. True when something changed.
  bool CheckDocument(bool painting = false);
  TCurveHit HitTest(TPoint const& point) const;
  void UpdateStatusText(TCurveHit const& hit);
  void ExecuteCommand(int command);
  void EnableCommand(TCommandEnabler& enabler);
  // Offers a memento of before, kept only when after differs from it.
  bool RecordUndo(TEnvelopeSet const& before, TEnvelopeSet const& after);
  bool IsSplineOn() const;
  // The context menu's items, in order (the menu bar's drop-down too).
  static TSpeedMenuGerm const* GetCommandGerms();
  static bool MenuCallback(LONG_PTR cookie, int index, EMenuOpcode opcode, void* menu,
                           TSpeedMenuEnabler* enabler, TSpeedMenu* speedMenu);

  // What the mouse actions work with.
  TEnvelopeSet& GetEnvelopes() { return Envelopes; }
  TEnvelopeDrawCaches const& GetDrawCaches() const { return Caches; }
  TWaveZoom const& GetZoom() const { return Zoom; }
  TRect const& GetArea() const { return Area; }
  WaveDrawLayout const& GetLayout() const { return Layout; }
  bool HasContent() const { return ContentDrawn; }
  bool IsTwoLanes() const { return TwoLanes; }
  int GetLaneHeight() const { return LaneHeight; }
  int GetUsableHeight() const { return LaneHeight - 2; }
  int GetHalfHeight() const { return (LaneHeight - 2) / 2; }
  TWave* GetShownDocument() const { return Shown; }
  std::int64_t GetSelectionLength() const { return SeenEnd - SeenStart + 1; }
  void MarkEnvelopesChanged();
  void RedrawNow();
  TString<char> const& GetStatusText() const { return StatusText; }
  void SetLevelFactor(float factor) { LevelFactor = factor; }
  TVerticalRulerControl* GetRuler() const { return Ruler; }

  // Where the active document comes from: the wave views' active one unless
  // a harness names another source.
  using TDocumentSource = TWave* (*)();
  static void SetDocumentSource(TDocumentSource source);

protected:
  TUndoMemento* RestoreMemento(TUndoMemento* memento, bool redo) override;

private:
  void LayOut(TRect const& client);
  void DrawContent(HDC dc, TRect const& client);
  int CursorFor(TCurveHit const& hit) const;
  double LevelAt(int y) const;

  TVerticalRulerControl* Ruler;
  TString<char> StatusText;
  float LevelFactor = 0.0f;
  TEnvelopeSet& Envelopes;
  TEnvelopeDrawCaches Caches;
  PixelPeakCache Peaks;
  WaveDrawColors Colors;
  TWaveZoom Zoom;
  TWaveDrawDCs Glyphs;
  // The last seen document state.
  TWave* Seen = nullptr;
  std::int64_t SeenStart = -1;
  std::int64_t SeenEnd = -2;
  std::uint32_t SeenChannels = 0;
  std::uint32_t SeenChanges = 0;
  TWave* Shown = nullptr;
  WaveDrawLayout Layout;
  TRect Area;
  TRect TitleRect;
  int LaneHeight = 0;
  int Ticks[2][5] = {};
  TString<char> Title;
  bool ContentDrawn = false;
  bool TwoLanes = false;
  bool EnvelopesChanged = false;

  DECLARE_RESPONSE_TABLE(TCurveControl);
};

#endif
