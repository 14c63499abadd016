// Gadgets: small window-less elements of a gadget window (tool bar buttons,
// separators). Only what the toolbar builder needs is here so far: identity,
// the owning window and list link, separators and button gadgets that name
// a cell of the window's shared glyph strip. Every gadget lives on the heap
// and is deleted by its gadget window.
#ifndef FRAMEWORK_GADGETS_TGADGET_H
#define FRAMEWORK_GADGETS_TGADGET_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"

class TGadgetWindow;

class UVELLE_API TGadget {
public:
  // The border painter's numbering.
  enum TBorderStyle { None = 0, Plain = 1, Raised = 2, Recessed = 3, Embossed = 4 };

  explicit TGadget(int id = 0);
  virtual ~TGadget();
  TGadget(TGadget const&) = delete;
  TGadget& operator=(TGadget const&) = delete;

  int GetId() const { return Id; }
  TGadgetWindow* GetGadgetWindow() const { return Window; }
  TGadget* NextGadget() const { return Next; }
  // The gadget's rectangle in the window's client coordinates.
  TRect const& GetBounds() const { return Bounds; }
  void SetBounds(TRect const& bounds) { Bounds = bounds; }
  bool PtIn(TPoint const& point) const { return Bounds.Contains(point); }

protected:
  friend class TGadgetList;
  TGadgetWindow* Window = nullptr;
  TGadget* Next = nullptr;
  int Id;
  TRect Bounds{0, 0, 0, 0};
};

class UVELLE_API TSeparatorGadget : public TGadget {
public:
  explicit TSeparatorGadget(bool invisible = false, int size = 6, int id = 0);
  int GetSize() const { return Size; }
  bool IsInvisible() const { return Invisible; }

private:
  int Size;
  bool Invisible;
};

class UVELLE_API TButtonGadget : public TGadget {
public:
  enum TType { Command, MenuButton, Exclusive, NonExclusive, SemiExclusive };
  enum TState { Up, Down, Indeterminate };

  // With sharedGlyph, glyph is the cell of the window's shared strip;
  // otherwise it is a glyph resource id and the cell is not yet known (-1).
  TButtonGadget(int glyph, int id, TType type = Command, bool enabled = false, TState state = Up,
                bool sharedGlyph = false);

  int GetGlyphIndex() const { return GlyphIndex; }
  int GetResId() const { return ResId; }
  bool IsSharedGlyph() const { return SharedGlyph; }
  TType GetButtonType() const { return Type; }
  TState GetButtonState() const { return State; }
  bool GetEnabled() const { return Enabled; }

private:
  int ResId;
  int GlyphIndex;
  TType Type;
  TState State;
  bool Enabled;
  bool SharedGlyph;
};

#endif
