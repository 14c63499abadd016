// A window that places its children by constraints: each child's edges are
// given relative to the window or to siblings (below, same width, centred, a
// percentage, an absolute value; in pixels or in eighths of the font height).
// The constraints become linear equations in 16.16 fixed point, ordered once
// into a plan that computes every edge after those it depends on; each size
// change runs the plan and moves all children in one deferred batch.
#ifndef FRAMEWORK_WINDOW_TLAYOUTWINDOW_H
#define FRAMEWORK_WINDOW_TLAYOUTWINDOW_H

#include "framework/UvelleApi.h"
#include "framework/window/TWindow.h"

#include <windows.h>

#include <cstdint>

// Pixels (0) or layout units, an eighth of the font height (any other value).
using TMeasurementUnits = std::uint8_t;
constexpr TMeasurementUnits kLayoutPixels = 0;
constexpr TMeasurementUnits kLayoutUnits = 1;

enum TEdge : std::uint8_t {
  EdgeLeft = 0,
  EdgeTop = 1,
  EdgeRight = 2,  // inclusive: the last column
  EdgeBottom = 3, // inclusive
  EdgeCenter = 4,
  EdgeWidth = 5,
  EdgeHeight = 6,
};

enum TRelationship : std::int8_t {
  RelAsIs = 0, // the creation position or size
  RelPercentOf = 1,
  RelBefore = 2, // left of or above, with a margin
  RelAfter = 3,  // right of or below, with a margin
  RelSameAs = 4, // plus the value
  RelAbsolute = 5,
};

struct UVELLE_API TLayoutConstraint {
  // Null: the layout window itself.
  TWindow* RelWin;
  std::uint8_t MyEdge;
  std::int8_t Relationship;
  TMeasurementUnits Units;
  std::uint8_t OtherEdge;
  // A margin, a percentage or an absolute value, by relationship.
  int Value;

  void Set(TEdge myEdge, TRelationship relationship, TWindow* other, TEdge otherEdge,
           int value = 0) {
    MyEdge = myEdge;
    Relationship = relationship;
    RelWin = other;
    OtherEdge = otherEdge;
    Value = value;
  }
  void Absolute(TEdge myEdge, int value) { Set(myEdge, RelAbsolute, nullptr, myEdge, value); }
  void AsIs(TEdge myEdge) { Set(myEdge, RelAsIs, nullptr, myEdge); }
};

class UVELLE_API TLayoutMetrics {
public:
  // Everything as-is, relative to the layout window.
  explicit TLayoutMetrics(TMeasurementUnits units = kLayoutUnits);
  void SetMeasurementUnits(TMeasurementUnits units);

  TLayoutConstraint X;      // left, right or centre
  TLayoutConstraint Y;      // top, bottom or centre
  TLayoutConstraint Width;  // width, right or centre
  TLayoutConstraint Height; // height, bottom or centre
};

class UVELLE_API TLayoutWindow : public virtual TWindow {
public:
  enum TWhichConstraint {
    XConstraint = 0,
    YConstraint = 1,
    WidthConstraint = 2,
    HeightConstraint = 3
  };

  explicit TLayoutWindow(TWindow* parent, char const* title = nullptr, TModule* module = nullptr);
  ~TLayoutWindow() override;

  void SetChildLayoutMetrics(TWindow& child, TLayoutMetrics& metrics);
  bool GetChildLayoutMetrics(TWindow& child, TLayoutMetrics& metrics);
  // Siblings that referred to the child then follow what it followed.
  bool RemoveChildLayoutMetrics(TWindow& child);

  // Recomputes the edges and moves the children. Raises TXWindow when a
  // constraint names a window without metrics or the constraints form a cycle.
  virtual void Layout();

  void RemoveChild(TWindow* child) override;
  void EvSize(unsigned sizeType, TSize& size);

  struct TVariable;
  struct TEquation;
  struct TChildMetrics;

protected:
  TLayoutWindow();

private:
  TChildMetrics* GetChildMetrics(TWindow& child);
  void BuildConstraints(TChildMetrics& metrics);
  void AddConstraint(TChildMetrics& metrics, TLayoutConstraint* constraint, TWhichConstraint which);
  void RemoveConstraints(TChildMetrics& metrics);
  void BuildPlan();
  void ExecutePlan();
  void ClearPlan();
  void GetFontHeight();
  int LayoutUnitsToPixels(int value) const;
  int ToPixels(TLayoutConstraint const& constraint, int value) const;
  void UnlinkPending(TEquation* equation);
  void InitLayout();

  TSize ClientSize;
  TChildMetrics* ChildMetrics;
  TEquation* Pending;
  TEquation* Plan;
  TVariable* Variables; // own left, top, right, bottom
  bool PlanIsDirty;
  int NumChildMetrics;
  int FontHeight;

  DECLARE_RESPONSE_TABLE(TLayoutWindow);
};

#endif
