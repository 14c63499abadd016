// The framework's self-drawn scroll bar for contents measured in 64-bit
// units: two arrow buttons, a corridor and a proportional thumb laid out in
// its window, repeating presses, a dragged thumb with an optional grab icon
// and menu icon, right-button jumps, a tracking text beside the thumb, and
// automatic scrolling while the user drags near the edge of another window.
#ifndef FRAMEWORK_CONTROLS_TSCROLLERBAR_H
#define FRAMEWORK_CONTROLS_TSCROLLERBAR_H

#include "foundation/text/TString.h"
#include "framework/controls/AutoScroll.h"
#include "framework/controls/TControl.h"

#include <cstdint>

// Declares a scroll bar whose state is four 64-bit numbers, Position, Scope, PageSize and
// LineSize, alongside pixel rectangles for its parts. The inline scrolling helpers turn their
// request into an absolute position and hand it to ScrollTo together with the notify flag. Window
// messages reach the Ev handlers through the response table, and results go out through virtual On
// methods a subclass can override or through the function pointers in Settings. Auto-scrolling
// keeps its own state in Auto, where a nonzero TimerId means it is running.
class TIcon;

class UVELLE_API TScrollerBar : public TControl {
public:
  // The values are single bits, so several regions can travel in one int mask, as DrawRegion and
  // DrawRegions take them. rgCorridor is the union of the thumb and the corridor on both sides of
  // it: 4 + 8 + 16 = 28. A new region needs an unused bit, the next being 32.
  enum ERegion {
    rgNone = 0,
    rgPrevButton = 1,
    rgNextButton = 2,
    rgThumb = 4,
    rgCorridorBefore = 8,
    rgCorridorAfter = 16,
    rgCorridor = 28,
  };
  // The sign gives the direction and the magnitude the unit, 1 for a line and 2 for a page. Zero
  // is left out, so no enumerator stands for "no step".
  enum EStep { stPrevPage = -2, stPrevLine = -1, stNextLine = 1, stNextPage = 2 };
  // Where the two arrow buttons sit.
  enum EButtonLayout : std::int32_t {
    blBothEnds = 0,
    blLeft = 1,
    blRight = 2,
    blTop = 3,
    blBottom = 4,
    blNone = 5,
  };
  // Both timers belong to the same window, so their ids must differ for EvTimer to tell them apart
  // by id.
  enum : UINT_PTR { kRepeatTimer = 1, kAutoScrollTimer = 2 };
  // The notification code of the command a bar without callbacks sends.
  enum : WORD { kNotifyCode = 0x87D9 };
  // The thumb's start while it follows the mouse, or this for none.
  enum : std::int32_t { kNoThumbPixel = 0x7FFFFFFF };

  // Positions travel to callbacks in 32-bit halves, the bar last.
  using TMenuCallback = void(__cdecl*)(TRect const& rect, TScrollerBar* bar);
  using TNewPositionCallback = void(__cdecl*)(std::uint32_t low, std::int32_t high,
                                              TScrollerBar* bar);
  using TNewPositionAndOffsetCallback = void(__cdecl*)(std::uint32_t low, std::int32_t high,
                                                       int offset, TScrollerBar* bar);
  using TTrackingTextCallback = TString<char>(__cdecl*)(std::uint32_t low, std::int32_t high,
                                                        TScrollerBar* bar);

  // Filled by the owner.
  struct TSettings {
    // Holds an EButtonLayout value in a plain 32-bit integer; the enum is declared with the same
    // underlying type, so the sizes match.
    std::int32_t ButtonLayout;
    // The callbacks are plain function pointers and carry no user data. The bar passed as the last
    // argument is what lets one function serve several bars.
    TMenuCallback MenuCallback;
    // The low half is unsigned and the high half signed, so a receiver must widen both to 64 bits
    // and compute high * 2^32 + low. Position -1 arrives as low 0xFFFFFFFF and high -1.
    TNewPositionCallback NewPositionCallback;
    TNewPositionAndOffsetCallback NewPositionAndOffsetCallback;
    TTrackingTextCallback TrackingTextCallback;
    std::int32_t GrabIconId;
    std::int32_t DragIconId;
    std::int32_t MenuIconId;
    bool ThumbSnaps;
    bool ThumbHasGrabIcon;
    bool ShowTrackingText;
    bool ThumbHasMenuIcon;
  };

  // What a bar without the offset callback points its command at.
  struct TPositionAndOffset {
    std::int64_t Position;
    std::int32_t Offset;
  };

  // The constructors are protected, so code outside the class hierarchy creates a bar through New.
  static TScrollerBar* New(TWindow* parent, int id, bool horizontal);
  static TScrollerBar* New(TWindow* parent, int id, TRect const& rect, bool horizontal);
  ~TScrollerBar() override;

  TSettings Settings;

  std::int64_t GetPosition() const { return Position; }
  std::int64_t GetScope() const { return Scope; }
  std::int64_t GetPageSize() const { return PageSize; }
  std::int64_t GetLineSize() const { return LineSize; }
  bool IsHorizontal() const { return Horizontal; }
  bool IsPrevEnabled() const { return PrevEnabled; }
  bool IsNextEnabled() const { return NextEnabled; }
  // A negative position keeps the visible place when the scope changes.
  void SetMetrics(std::int64_t position, std::int64_t scope, std::int64_t page, std::int64_t line,
                  bool notify);
  void SetScope(std::int64_t scope, bool notify);
  void SetRange(std::int64_t position, std::int64_t page, bool notify);
  void ScrollTo(std::int64_t position, bool notify);
  // The sum is passed on without limiting it here: from position 50, a delta of -100 asks ScrollTo
  // for -50.
  void ScrollBy(std::int64_t delta, bool notify) { ScrollTo(Position + delta, notify); }
  void ScrollToStart(bool notify) { ScrollTo(0, notify); }
  // Position marks the start of the visible part, so the last full page begins one page before the
  // end of the scope. With scope 1000 and page 100 the target is 900; a page larger than the scope
  // gives a negative target.
  void ScrollToEnd(bool notify) { ScrollTo(Scope - PageSize, notify); }
  void ScrollToNextPage(bool notify) { ScrollBy(PageSize, notify); }
  void ScrollToPrevPage(bool notify) { ScrollBy(-PageSize, notify); }
  // The centre of the visible part as a share of the scope.
  double GetLogicalPosition() const;
  void ScrollToLogicalPosition(double x, bool notify);

  void UseDefaultIcons();
  ERegion FindRegion(TPoint const& point) const;
  TRect GetRect(ERegion region) const;
  TRect GetEnlargedIconRect() const;
  TRect GetIconRect() const { return IconRect; }
  // Relies on TimerId being zero whenever no auto-scroll timer is running, so code that stops the
  // timer must also clear the id.
  bool IsAutoScrolling() const { return Auto.TimerId != 0; }
  UINT_PTR GetRepeatTimerId() const { return RepeatTimerId; }

  void EnableAutoScroll(TWindow& window, TWindow& area, bool fast);
  void EnableAutoScroll(TWindow& window, TRect const& area, bool fast);
  void EnableAutoScroll(TWindow& window, TPoint const& reference, bool fast);
  void DisableAutoScroll();
  void SetModeRefPoint(TPoint const* point) { Auto.SetModeRefPoint(point); }
  TPoint GetModeRefPoint() const { return Auto.RefPoint; }
  std::int32_t GetAutoScrollCountdown() const { return Countdown; }

  virtual void OnLeftButtonDown(ERegion) {}
  virtual void OnLeftButtonUp(ERegion) {}
  virtual void OnStartThumbTracking() {}
  virtual void OnEndThumbTracking() {}
  virtual void OnStepChange(EStep step);
  virtual void OnNewPosition(std::int64_t position);
  virtual void OnNewPositionAndOffset(std::int64_t position, int offset);
  virtual void OnMenu(TRect const& rect);
  virtual TString<char> QueryTrackingText(std::int64_t position) const;
  // Receives the position by pointer so that an override can change it in place; the base version
  // leaves it as it is.
  virtual void ValidatePosition(std::int64_t*) const {}
  // By default one pixel counts as one scroll unit. A subclass whose units are lines or bytes, for
  // example, overrides this to supply its own ratio.
  virtual std::int64_t ConvertPixelsToScrollUnits(int pixels) const { return pixels; }

  char const* GetClassName() override;
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

  void EvSize(unsigned sizeType, TSize& size);
  bool EvSetCursor(HWND window, unsigned hitTest, unsigned mouseMsg);
  void EvTimer(UINT_PTR id);
  void EvCaptureChanged(HWND capture);
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvRButtonDown(unsigned modKeys, TPoint& point);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvSetFocus(HWND lostFocus);
  void EvEnable(bool enabled);

protected:
  TScrollerBar(TWindow* parent, int id, bool horizontal);
  TScrollerBar(TWindow* parent, int id, TRect const& rect, bool horizontal);

  void SetupWindow() override;
  void CleanupWindow() override;

  void InitSizes();
  // thumbPixel takes a pixel start for the thumb, or kNoThumbPixel when it does not follow the
  // mouse. That marker is the largest 32-bit value, so zero and negative pixels remain usable.
  bool TryNewPosition(std::int64_t position, bool notify, std::int32_t thumbPixel);
  void DrawRegion(int mask);
  void ValidateActionPoint(TPoint const& point);
  void OnTimer(TPoint const& point);
  void JumpTo(TPoint const& point);
  void ShowPopupText(std::int64_t position, TRect const* bound, bool atOnce, bool keepWhilePressed);
  void OnNewTrackedPosition(std::int64_t position);
  void EndPopupText();
  bool SetDragCursor();
  TIcon* GetIcon();
  void RedrawThumbIcon();
  // Takes the area and the reference point by pointer, so either can be absent, whereas each
  // public overload takes just one of them by reference.
  void EnableAutoScroll(TWindow* window, TRect const* area, TPoint const* reference, bool fast);
  void OnAutoScrollTimer();

  TRect PrevRect;
  TRect NextRect;
  TRect ThumbRect;
  TRect BeforeRect;
  TRect AfterRect;
  TRect CorridorRect;
  TRect IconRect;
  std::int64_t Position;
  std::int64_t Scope;
  std::int64_t PageSize;
  std::int64_t LineSize;
  DWORD PressTime;
  std::int32_t RepeatCount;
  UINT_PTR RepeatTimerId;
  TAutoScrollState Auto;
  std::int32_t Countdown;
  TPoint LastCursor;
  std::int32_t MinThumbLength;
  std::int32_t GrabAnchor;
  TPoint LastMousePoint;
  std::int32_t DragOffset;
  TIcon* Icons[3];
  bool MenuRunning;
  bool IconGrabbed;
  bool MouseMoved;
  bool TrackingStarted;
  bool PrevEnabled;
  bool NextEnabled;
  bool Horizontal;
  bool WindowEnabled;
  ERegion PressedRegion;
  bool PressedInside;

private:
  void Init(bool horizontal);
  void InitButtonSizes();
  void InitCorridorSizes(std::int32_t thumbPixel);
  // True for an empty scope and for a page that covers the scope exactly, as with scope 100 and
  // page 100. The two values are compared for equality only.
  bool NothingToScroll() const { return Scope == 0 || Scope == PageSize; }
  bool UpdateButtonStates();
  // Along, Across, Start and End let the layout and mouse code be written once for both
  // orientations. For the point (30, 5), Along gives 30 on a horizontal bar and 5 on a vertical
  // one, and Across gives the other coordinate.
  int Along(TPoint const& point) const { return Horizontal ? point.x : point.y; }
  int Across(TPoint const& point) const { return Horizontal ? point.y : point.x; }
  int Start(TRect const& rect) const { return Horizontal ? rect.left : rect.top; }
  // Gives the right or bottom edge, so End minus Start is a rectangle's length along the bar.
  int End(TRect const& rect) const { return Horizontal ? rect.right : rect.bottom; }
  TRect Span(int from, int to) const;
  void DrawRegions(HDC dc, int mask);
  std::int64_t PositionForThumbStart(std::int64_t t) const;

  DECLARE_RESPONSE_TABLE(TScrollerBar);
};

#endif
