// The framework's exceptions. TXBase can copy itself to the heap and rethrow
// itself as its own class; TXUvelle carries a string-resource id whose text
// comes from a module's string table or, failing that, a fallback that names
// the id. HandleGlobalException is the last handler of the program's entry.
#ifndef FRAMEWORK_BASE_TXUVELLE_H
#define FRAMEWORK_BASE_TXUVELLE_H

#include "foundation/errors/TException.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"

#include <windows.h>

class TModule;

class UVELLE_API TXBase : public AException {
public:
  explicit TXBase(TString<char> const& message);
  TXBase(TXBase const& other);
  TXBase& operator=(TXBase const& other);
  ~TXBase() override;

  virtual TXBase* Clone();
  [[noreturn]] virtual void Throw();
  [[noreturn]] static void Raise(TString<char> const& message);

  // Live objects of the family; changed without a lock (main thread only).
  static int InstanceCount;
};

class UVELLE_API TXUvelle : public TXBase {
public:
  TXUvelle(TString<char> const& message, unsigned resId);
  // The text is ResourceIdToString(nullptr, resId, module).
  TXUvelle(unsigned resId, TModule* module);
  TXUvelle(TXUvelle const& other) = default;
  TXUvelle& operator=(TXUvelle const& other) = default;
  ~TXUvelle() override;

  TXUvelle* Clone() override;
  [[noreturn]] void Throw() override;
  // The module's resume question (caption 32766): 0 means resume.
  virtual int Unhandled(TModule* app, unsigned promptResId);

  unsigned GetErrorCode() const { return ResId; }

  [[noreturn]] static void Raise(TString<char> const& message, unsigned resId);
  [[noreturn]] static void Raise(unsigned resId, TModule* module = nullptr);

  // The module's text of the id (a 128-character buffer), else
  // "TException #<id> (Could not load description string; <except.rc> not
  // bound?)."; found tells which.
  static TString<char> ResourceIdToString(bool* found, unsigned resId, TModule* module);
  // The id's text used as a format for the one argument.
  static TString<char> MakeMessage(unsigned resId, char const* arg, TModule* module);
  static TString<char> MakeMessage(unsigned resId, unsigned arg, TModule* module);

  // The text of the kinds that name the global application module: the
  // program's table when it holds the id, else this library's own, and only
  // then the fallback. The program rarely carries the framework's texts.
  static TString<char> FrameworkText(unsigned resId);
  // FrameworkText of the id used as a format for the one argument.
  static TString<char> MakeFrameworkMessage(unsigned resId, char const* arg);

protected:
  unsigned ResId;
};

class UVELLE_API TXOutOfMemory : public TXUvelle {
public:
  TXOutOfMemory();
  TXOutOfMemory* Clone() override;
  [[noreturn]] void Throw() override;
  [[noreturn]] static void Raise();
};

class UVELLE_API TXInvalidMainWindow : public TXUvelle {
public:
  TXInvalidMainWindow();
  TXInvalidMainWindow* Clone() override;
  [[noreturn]] void Throw() override;
  [[noreturn]] static void Raise();
};

class UVELLE_API TXCommCtrl : public TXUvelle {
public:
  TXCommCtrl();
  TXCommCtrl* Clone() override;
  [[noreturn]] void Throw() override;
  [[noreturn]] static void Raise();
};

// Shows the exception's text (or "Unknown TException") in a stop box titled
// caption (or "Unhandled TException"); with extra, a line break and extra are
// added and the box asks Yes or No. 0 for Yes, else -1.
UVELLE_API int HandleGlobalException(AException& exception, char const* caption, char const* extra);

#endif
