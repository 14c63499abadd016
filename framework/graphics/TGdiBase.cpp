/*
 * Counts references to graphics handles in a table reached through a pointer that is separate for
 * each thread, and builds and throws the graphics exception. An owning wrapper's destructor ends
 * in RefDec, which deletes the system object when the last reference goes. Without a state or
 * table the counting calls do nothing, so the table must be in place before handles are counted
 * and until they are released.
 */
#include "framework/graphics/TGdiBase.h"

#include "framework/base/TUIThreadCore.h"
#include "framework/base/UvelleStrings.h"
#include "framework/graphics/GdiThreadState.h"

#include <string>

namespace {

using THandleTable =
    std::unordered_map<std::uintptr_t, TGdiObject::TObjInfo, TGdiThreadState::THandleHash>;

THandleTable* Table() {
  TGdiThreadState* const state = GetGdiThreadState();
  return state ? state->HandleTable : nullptr;
}

std::uintptr_t Key(HANDLE handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}

} // namespace

namespace {
thread_local TGdiThreadState* tGdiState = nullptr;
} // namespace

TGdiThreadState* GetGdiThreadState() {
  return tGdiState;
}

void SetGdiThreadState(TGdiThreadState* state) {
  tGdiState = state;
}

TGdiObject::~TGdiObject() {
  if (OwnsHandle) {
    RefDec(Handle, true);
  }
}

int TGdiObject::GetObjectA(int count, void* buffer) const {
  return ::GetObjectA(GetGdiHandle(), count, buffer);
}

DWORD TGdiObject::GetObjectType() const {
  return ::GetObjectType(GetGdiHandle());
}

// The type is recorded with the first reference only; later calls just raise the count.
void TGdiObject::RefAdd(HANDLE handle, TType type) {
  THandleTable* const table = Table();
  if (handle == nullptr || table == nullptr) {
    return;
  }
  auto const found = table->find(Key(handle));
  if (found != table->end()) {
    ++found->second.Count;
  } else {
    table->emplace(Key(handle), TObjInfo{handle, type, 1});
  }
}

void TGdiObject::RefInc(HANDLE handle) {
  if (TObjInfo* const info = RefFind(handle)) {
    ++info->Count;
  }
}

// The flag is ignored, the count alone decides. A font and its copy take a handle from 2 to 1 to
// 0, and only then is it deleted; a handle missing from the table is left alone.
void TGdiObject::RefDec(HANDLE handle, bool) {
  THandleTable* const table = Table();
  if (handle == nullptr || table == nullptr) {
    return;
  }
  auto const found = table->find(Key(handle));
  if (found == table->end()) {
    return;
  }
  if (--found->second.Count <= 0) {
    table->erase(found);
    ::DeleteObject(static_cast<HGDIOBJ>(handle));
  }
}

TGdiObject::TObjInfo* TGdiObject::RefFind(HANDLE handle) {
  THandleTable* const table = Table();
  if (handle == nullptr || table == nullptr) {
    return nullptr;
  }
  auto const found = table->find(Key(handle));
  return found == table->end() ? nullptr : &found->second;
}

int TGdiObject::RefCount(HANDLE handle) {
  TObjInfo const* const info = RefFind(handle);
  return info ? info->Count : -1;
}

// Drops the entry whatever its count and leaves the system object alive; a later RefDec then finds
// nothing to delete.
void TGdiObject::RefRemove(HANDLE handle) {
  if (THandleTable* const table = Table()) {
    table->erase(Key(handle));
  }
}

TXGdi::TXGdi(unsigned resId, HANDLE handle) : TXUvelle(Msg(resId, handle), resId) {}

TXGdi* TXGdi::Clone() {
  return new TXGdi(*this);
}

void TXGdi::Throw() {
  throw TXGdi(*this);
}

void TXGdi::Raise(unsigned resId, HANDLE handle) {
  TXGdi(resId, handle).Throw();
}

TString<char> TXGdi::Msg(unsigned resId, HANDLE handle) {
  std::string text = TXUvelle::ResourceIdToString(nullptr, resId, GetUvelleModule()).c_str();
  // Only the first %X is replaced, and the resource text is not itself used as a format, so other
  // percent signs stay as they are.
  std::size_t const at = text.find("%X");
  if (at != std::string::npos) {
    char hex[24];
    wsprintfA(hex, "%I64X", static_cast<unsigned long long>(Key(handle)));
    text.replace(at, 2, hex);
  }
  return TString<char>(text.c_str());
}
