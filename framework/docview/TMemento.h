// Saved states. Views keep a memento of their window in the layout records;
// an MDI child's memento is its frame's placement, which the child applies
// when it is created again. A document's memento carries the options text of
// a document string and its view's memento to the template that opens it.
#ifndef FRAMEWORK_DOCVIEW_TMEMENTO_H
#define FRAMEWORK_DOCVIEW_TMEMENTO_H

#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"

#include <windows.h>

#include <cstdint>

class TWindow;

class UVELLE_API TMemento {
public:
  TMemento() = default;
  TMemento(TMemento const&) = default;
  TMemento& operator=(TMemento const&) = default;
  virtual ~TMemento();
};

class UVELLE_API ViewMemento : public TMemento {
public:
  ViewMemento() = default;
  ViewMemento(ViewMemento const&) = default;
  ViewMemento& operator=(ViewMemento const&) = default;
  ~ViewMemento() override;
};

class UVELLE_API MDIChildMemento : public ViewMemento {
public:
  // The window's current placement; all zero for no window.
  explicit MDIChildMemento(TWindow const* window = nullptr);
  explicit MDIChildMemento(WINDOWPLACEMENT const& placement);
  MDIChildMemento(MDIChildMemento const& other) = default;
  MDIChildMemento& operator=(MDIChildMemento const& other) = default;
  ~MDIChildMemento() override;

  WINDOWPLACEMENT const& GetPlacement() const { return Placement; }

private:
  WINDOWPLACEMENT Placement;
};

// Owns its options text and its view memento.
class UVELLE_API DocMemento : public TMemento {
public:
  DocMemento() = default;
  DocMemento(DocMemento const&) = delete;
  DocMemento& operator=(DocMemento const&) = delete;
  ~DocMemento() override;

  // Null when there is none.
  TString<char> const* GetOptions() const { return Options; }
  void SetOptions(TString<char> const& options);
  ViewMemento* GetViewMemento() const { return View; }
  // Takes the memento over (null drops the one held).
  void AdoptViewMemento(ViewMemento* view);

private:
  TString<char>* Options = nullptr;
  ViewMemento* View = nullptr;
};

// A flat block made by the program's documents and views; its first 32-bit
// value is its total size in bytes, the rest is the program's. The program
// allocates it from the foundation's default heap (GetDefaultHeap) and the
// framework frees it with NH_Heap::FreeMem once it is stored; a template
// that unpacks one only reads it during the call.
struct TPackedMemento {
  std::uint32_t Size;
};

#endif
