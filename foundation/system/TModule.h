// One executable module of the process: a library loaded by name (and freed
// again when it was loaded here) or a handle given by the caller, with its
// name, and the resource and procedure look-ups forwarded to the system.
#ifndef FOUNDATION_SYSTEM_TMODULE_H
#define FOUNDATION_SYSTEM_TMODULE_H

#include "foundation/BascorApi.h"
#include "foundation/text/TString.h"

#include <windows.h>

#include <cstdint>

class AException;

// A resource named by text or by a number (as the system's MAKEINTRESOURCE).
class TResId {
public:
  TResId(char const* name) : m_id(name) {}
  TResId(int id) : m_id(reinterpret_cast<char const*>(static_cast<std::uintptr_t>(id & 0xFFFF))) {}
  operator char const*() const { return m_id; }

private:
  char const* m_id;
};

class BASCOR_API TModule {
public:
  // With load the library is loaded by name; a failure with mustLoad throws
  // an int 0.
  TModule(char const* name, bool load, bool mustLoad);
  TModule(unsigned short const* name, bool load, bool mustLoad);
  TModule(char const* name, HINSTANCE handle);
  TModule(char const* name, HINSTANCE handle, char const* commandLine);
  TModule(TModule const&) = delete;
  TModule& operator=(TModule const&) = delete;
  virtual ~TModule();

  // Asks whether to resume after the exception: 0 for Yes, -1 otherwise.
  virtual int Error(AException& exception, unsigned captionId, unsigned promptId);

  void InitModule(HINSTANCE handle, char const* commandLine);
  void SetName(char const* name);
  char const* GetName() const { return m_name; }
  HINSTANCE GetHandle() const { return m_handle; }
  operator HINSTANCE() const { return m_handle; }
  bool operator==(TModule const& other) const { return m_handle == other.m_handle; }
  // The loader reports failures as handles up to 32.
  bool IsLoaded() const { return reinterpret_cast<std::uintptr_t>(m_handle) > 32; }

  int GetModuleFileNameA(char* buffer, int size) const;
  FARPROC GetProcAddress(char const* name) const;
  HRSRC FindResourceA(TResId id, char const* type) const;
  HGLOBAL LoadResource(HRSRC resource) const;
  unsigned long SizeofResource(HRSRC resource) const;
  HBITMAP LoadBitmapA(TResId id) const;
  bool GetClassInfoA(char const* name, WNDCLASSA* info) const;
  HACCEL LoadAcceleratorsA(TResId id) const;
  HMENU LoadMenuA(TResId id) const;
  HCURSOR LoadCursorA(TResId id) const;
  HICON LoadIconA(char const* name) const;
  static HICON CopyIcon(HICON icon);

  // The string of the module's string table in the library's code page, cut
  // to size - 1 bytes; returns the byte count, 0 for a missing or empty one.
  int LoadStringA(unsigned id, char* buffer, int size) const;
  TString<char> LoadStringA(unsigned id) const;

protected:
  void SetHandle(HINSTANCE handle) { m_handle = handle; }

private:
  void Load(char const* name, bool mustLoad);
  void LoadOrRelease(char const* name, bool mustLoad);
  // The counted UTF-16 string of the string table, or null.
  unsigned short const* FindString(unsigned id, unsigned& length) const;

  char* m_name;
  HINSTANCE m_handle;
  bool m_loadedHere;
};

// One procedure of a module, looked up by name; null when not found.
class BASCOR_API TModuleProc {
public:
  TModuleProc(TModule const& module, char const* name) : m_proc(module.GetProcAddress(name)) {}
  TModuleProc& operator=(TModuleProc const& other) {
    m_proc = other.m_proc;
    return *this;
  }
  FARPROC GetProc() const { return m_proc; }
  operator FARPROC() const { return m_proc; }

private:
  FARPROC m_proc;
};

#endif
