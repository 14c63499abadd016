#include "framework/menus/TMenuDescr.h"

#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"

TMenuDescr::TMenuDescr(TResId id, TModule* module)
    : TMenu((module ? module : GetUvelleModule())->LoadMenuA(id), AutoDelete),
      Module(module ? module : GetUvelleModule()), Id(id), GroupCount{} {}

TMenuDescr::~TMenuDescr() = default;

TMenuDescr* TMenuDescr::GetInstance(TApplication& application, TResId id, TModule* module) {
  TArray<TApplication::TMenuDescrEntry>& cache = application.GetMenuDescrCache();
  char const* const key = id;
  for (int i = 0; i < cache.GetCount(); ++i) {
    if (cache[i].Id == key) {
      return cache[i].Descr;
    }
  }
  auto* const descr = new TMenuDescr(id, module);
  cache.Append(TApplication::TMenuDescrEntry{key, descr});
  return descr;
}
