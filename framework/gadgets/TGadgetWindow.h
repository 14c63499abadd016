// The window that owns, lays out and paints gadgets. So far only its list of
// gadgets, the insertion bracket and the shared glyph strip that button
// gadgets draw their cells from.
#ifndef FRAMEWORK_GADGETS_TGADGETWINDOW_H
#define FRAMEWORK_GADGETS_TGADGETWINDOW_H

#include "framework/UvelleApi.h"
#include "framework/gadgets/TGadget.h"
#include "framework/graphics/TFont.h"
#include "framework/window/TWindow.h"

class TCelArray;
class TModule;

// The gadget windows' font: the interface's default font, whatever size is
// asked for.
class UVELLE_API TGadgetWindowFont : public TFont {
public:
  explicit TGadgetWindowFont(int pointSize = 10, bool bold = false, bool italic = false);
};

// The owned, singly linked list of a window's gadgets.
class UVELLE_API TGadgetList {
public:
  enum TPlacement { Before, After };

  TGadgetList() = default;
  virtual ~TGadgetList();
  TGadgetList(TGadgetList const&) = delete;
  TGadgetList& operator=(TGadgetList const&) = delete;

  // Before or after the sibling; without one, at the front or the end.
  virtual void InsertGadget(TGadget& gadget, TPlacement placement = After,
                            TGadget* sibling = nullptr);
  TGadget* FirstGadget() const { return Gadgets; }
  int GadgetCount() const { return NumGadgets; }

protected:
  virtual TGadgetWindow* Owner() { return nullptr; }

private:
  TGadget* Gadgets = nullptr;
  int NumGadgets = 0;
};

class UVELLE_API TGadgetWindow : public TGadgetList, public TWindow {
public:
  explicit TGadgetWindow(TWindow* parent = nullptr, TModule* module = nullptr);
  ~TGadgetWindow() override;

  void StartInserting() { ++Inserting; }
  void StopInserting() {
    if (Inserting > 0) {
      --Inserting;
    }
  }
  int GetInserting() const { return Inserting; }
  // Takes the strip and deletes the previous one.
  virtual void SetCelArray(TCelArray* cells);
  TCelArray* GetSharedCelArray() const { return CelArray; }
  // The gadget at a point of the client area; null on none.
  TGadget* GadgetFromPoint(TPoint const& point) const;

protected:
  TGadgetWindow* Owner() override { return this; }

private:
  int Inserting = 0;
  TCelArray* CelArray = nullptr;
};

#endif
