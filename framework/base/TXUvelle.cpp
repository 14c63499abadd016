/*
 * Builds, copies and throws the framework's exceptions and shows the last one to the user. Each
 * Raise constructs a temporary and calls its Throw, which throws a copy of the object's own class.
 * The texts are looked up while the exception is constructed, so a later change of gModule does
 * not alter them. HandleGlobalException turns a caught exception into a message box and the user's
 * answer into a result code.
 */
#include "framework/base/TXUvelle.h"

#include "foundation/system/TModule.h"
#include "foundation/system/TSystem.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/base/UvelleStrings.h"

int TXBase::InstanceCount = 0;

TXBase::TXBase(TString<char> const& message) : AException(message) {
  ++InstanceCount;
}

// Throw and Clone make copies, and each copy is destroyed on its own; without counting here the
// destructor would take InstanceCount below zero.
TXBase::TXBase(TXBase const& other) : AException(other) {
  ++InstanceCount;
}

TXBase& TXBase::operator=(TXBase const& other) {
  AException::operator=(other);
  return *this;
}

TXBase::~TXBase() {
  --InstanceCount;
}

TXBase* TXBase::Clone() {
  return new TXBase(*this);
}

// A throw expression uses the static type, so a derived class must override Throw, and Clone
// likewise; otherwise the copy is cut down to the base and handlers for the derived class miss it.
void TXBase::Throw() {
  throw TXBase(*this);
}

void TXBase::Raise(TString<char> const& message) {
  TXBase(message).Throw();
}

TXUvelle::TXUvelle(TString<char> const& message, unsigned resId) : TXBase(message), ResId(resId) {}

TXUvelle::TXUvelle(unsigned resId, TModule* module)
    : TXBase(ResourceIdToString(nullptr, resId, module)), ResId(resId) {}

TXUvelle::~TXUvelle() = default;

TXUvelle* TXUvelle::Clone() {
  return new TXUvelle(*this);
}

void TXUvelle::Throw() {
  throw TXUvelle(*this);
}

int TXUvelle::Unhandled(TModule* app, unsigned promptResId) {
  return app->Error(*this, kUvelleExceptionText, promptResId);
}

void TXUvelle::Raise(TString<char> const& message, unsigned resId) {
  TXUvelle(message, resId).Throw();
}

void TXUvelle::Raise(unsigned resId, TModule* module) {
  TXUvelle(resId, module).Throw();
}

TString<char> TXUvelle::ResourceIdToString(bool* found, unsigned resId, TModule* module) {
  char buffer[128];
  // A null module goes straight to the fallback, and a load result of 0 counts as not found. For
  // id 7 the fallback then begins "TException #7".
  bool const loaded = module && module->LoadStringA(resId, buffer, sizeof buffer) != 0;
  if (found) {
    *found = loaded;
  }
  if (loaded) {
    return TString<char>(buffer);
  }
  TString<char> fallback;
  fallback.Format("TException #%u (Could not load description string; <except.rc> not bound?).",
                  resId);
  return fallback;
}

// The text must hold a conversion that fits the argument: a string here, an unsigned number in the
// other overload. The fallback has its number already filled in and no conversion left, so with it
// the argument does not appear.
TString<char> TXUvelle::MakeMessage(unsigned resId, char const* arg, TModule* module) {
  TString<char> const format = ResourceIdToString(nullptr, resId, module);
  TString<char> text;
  text.Format(format.c_str(), arg);
  return text;
}

TString<char> TXUvelle::MakeMessage(unsigned resId, unsigned arg, TModule* module) {
  TString<char> const format = ResourceIdToString(nullptr, resId, module);
  TString<char> text;
  text.Format(format.c_str(), arg);
  return text;
}

TString<char> TXUvelle::FrameworkText(unsigned resId) {
  bool found = false;
  // While gModule is still null this lookup fails at once and the library's own table answers.
  TString<char> text = ResourceIdToString(&found, resId, gModule);
  return found ? text : ResourceIdToString(nullptr, resId, GetUvelleModule());
}

TString<char> TXUvelle::MakeFrameworkMessage(unsigned resId, char const* arg) {
  TString<char> const format = FrameworkText(resId);
  TString<char> text;
  text.Format(format.c_str(), arg);
  return text;
}

TXOutOfMemory::TXOutOfMemory() : TXUvelle(FrameworkText(kOutOfMemoryText), kOutOfMemoryText) {}
TXOutOfMemory* TXOutOfMemory::Clone() {
  return new TXOutOfMemory(*this);
}
void TXOutOfMemory::Throw() {
  throw TXOutOfMemory(*this);
}
void TXOutOfMemory::Raise() {
  TXOutOfMemory().Throw();
}

TXInvalidMainWindow::TXInvalidMainWindow()
    : TXUvelle(FrameworkText(kInvalidMainWindowText), kInvalidMainWindowText) {}
TXInvalidMainWindow* TXInvalidMainWindow::Clone() {
  return new TXInvalidMainWindow(*this);
}
void TXInvalidMainWindow::Throw() {
  throw TXInvalidMainWindow(*this);
}
void TXInvalidMainWindow::Raise() {
  TXInvalidMainWindow().Throw();
}

TXCommCtrl::TXCommCtrl() : TXUvelle(FrameworkText(kCommCtrlText), kCommCtrlText) {}
TXCommCtrl* TXCommCtrl::Clone() {
  return new TXCommCtrl(*this);
}
void TXCommCtrl::Throw() {
  throw TXCommCtrl(*this);
}
void TXCommCtrl::Raise() {
  TXCommCtrl().Throw();
}

namespace {

BOOL CALLBACK CountThreadWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  // Stops at the first window, as the caller only asks whether there is one; the count ends as 0
  // or 1.
  return FALSE;
}

} // namespace

int HandleGlobalException(AException& exception, char const* caption, char const* extra) {
  TString<char> text =
      exception.why().IsEmpty() ? TString<char>("Unknown TException") : exception.why();
  unsigned type = MB_ICONSTOP;
  if (extra) {
    // "Disk full" with the extra "Resume?" shows as two lines and gets Yes and No buttons.
    text += "\n";
    text += extra;
    type |= MB_YESNO;
  } else {
    type |= MB_OK;
  }
  if (TSystem::GetPlatformId() == VER_PLATFORM_WIN32_NT) {
    type |= MB_TASKMODAL;
  } else {
    // A system-modal box is the only one that shows when the thread has no
    // window to be modal to.
    int windows = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountThreadWindow, reinterpret_cast<LPARAM>(&windows));
    type |= windows > 0 ? MB_TASKMODAL : MB_SYSTEMMODAL;
  }
  int const answer =
      UvelleMessageBox(nullptr, text.c_str(), caption ? caption : "Unhandled TException", type);
  // The system's box without extra has only OK, so it gives -1, as does a box that could not be
  // shown (answer 0).
  return answer == IDYES ? 0 : -1;
}
