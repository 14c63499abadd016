// The dispatchers of the response tables: exported functions that unpack a
// message's wParam and lParam for one handler signature, call the handler and
// answer the message's result. A name spells the signature: the result (v
// none, B bool, U unsigned, i int, I32 long, U32 unsigned long), then the
// arguments. Each has a companion <name>_Sig whose Fn is the handler's function
// type as the entry macros make it.
#ifndef FRAMEWORK_WINDOW_DISPATCHERS_H
#define FRAMEWORK_WINDOW_DISPATCHERS_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/window/TEventHandler.h"

#include <windows.h>

#include <cstdint>

// (signature code, handler's result type, handler's raw argument types...)
#define UVELLE_DISPATCHER(code, R, ...)                                                            \
  struct code##_Sig {                                                                              \
    using Fn = R (*)(GENERIC & __VA_OPT__(, ) __VA_ARGS__);                                        \
  };                                                                                               \
  UVELLE_API LRESULT code##_Dispatch(GENERIC& object, TAnyHandler handler, WPARAM wParam,          \
                                     LPARAM lParam);

// Results: void (the dispatcher answers 0 or a fixed value), LRESULT (the
// handler's result) or bool (answered as 0 or 1).
UVELLE_DISPATCHER(v, void)
UVELLE_DISPATCHER(v_WPARAM, void, WPARAM)
UVELLE_DISPATCHER(v_U, void, LPARAM)
UVELLE_DISPATCHER(v_LPARAM, void, LPARAM)
UVELLE_DISPATCHER(v_POINTER, void, LPARAM)
UVELLE_DISPATCHER(v_CCHARPTR, void, LPARAM)
UVELLE_DISPATCHER(v_CDPTR, void, LPARAM)
UVELLE_DISPATCHER(v_DPTR, void, LPARAM)
UVELLE_DISPATCHER(v_I64PTR, void, LPARAM)
UVELLE_DISPATCHER(v_B, void, bool)
UVELLE_DISPATCHER(v_B_B, void, bool, bool)
UVELLE_DISPATCHER(v_WPARAM_LPARAM, void, WPARAM, LPARAM)
UVELLE_DISPATCHER(v_U_U, void, WPARAM, LPARAM)
UVELLE_DISPATCHER(v_I_I, void, WPARAM, LPARAM)
UVELLE_DISPATCHER(v_U_POINTER, void, WPARAM, LPARAM)
UVELLE_DISPATCHER(v_U_B, void, WPARAM, bool)
UVELLE_DISPATCHER(v_B_U, void, bool, LPARAM)
UVELLE_DISPATCHER(v_POINT, void, TPoint&)
UVELLE_DISPATCHER(v_U_POINT, void, WPARAM, TPoint&)
UVELLE_DISPATCHER(v_U_U_U, void, WPARAM, unsigned, unsigned)
UVELLE_DISPATCHER(v_B_U_U, void, bool, unsigned, unsigned)
UVELLE_DISPATCHER(v_U_U_B, void, WPARAM, unsigned, bool)
UVELLE_DISPATCHER(v_U_U_W, void, unsigned, unsigned, LPARAM)
UVELLE_DISPATCHER(v_Activate, void, unsigned, bool, LPARAM)
UVELLE_DISPATCHER(v_MdiActivate, void, LPARAM, WPARAM)
UVELLE_DISPATCHER(v_ParentNotify, void, WPARAM, LPARAM, unsigned)
UVELLE_DISPATCHER(v_HWND_PCOPYDATASTRUCT, void, WPARAM, LPARAM)
UVELLE_DISPATCHER(v_I64PTR_I64PTR, void, std::int64_t*, std::int64_t*)
UVELLE_DISPATCHER(v_NMHDRCode, void, unsigned)
UVELLE_DISPATCHER(U, LRESULT)
UVELLE_DISPATCHER(U32, LRESULT)
UVELLE_DISPATCHER(I32, LRESULT)
UVELLE_DISPATCHER(i_WPARAM, LRESULT, WPARAM)
UVELLE_DISPATCHER(U_U, LRESULT, WPARAM)
UVELLE_DISPATCHER(i_LPARAM, LRESULT, LPARAM)
UVELLE_DISPATCHER(I32_LPARAM, LRESULT, LPARAM)
UVELLE_DISPATCHER(I32_U, LRESULT, LPARAM)
UVELLE_DISPATCHER(U_LPARAM, LRESULT, LPARAM)
UVELLE_DISPATCHER(U_POINTER, LRESULT, LPARAM)
UVELLE_DISPATCHER(U_B, LRESULT, bool)
UVELLE_DISPATCHER(U_POINT, LRESULT, TPoint&)
UVELLE_DISPATCHER(U_WPARAM_LPARAM, LRESULT, WPARAM, LPARAM)
UVELLE_DISPATCHER(I32_WPARAM_LPARAM, LRESULT, WPARAM, LPARAM)
UVELLE_DISPATCHER(U_U_U, LRESULT, WPARAM, LPARAM)
UVELLE_DISPATCHER(U_U_RECT, LRESULT, WPARAM, LPARAM)
UVELLE_DISPATCHER(U_B_U, LRESULT, bool, LPARAM)
UVELLE_DISPATCHER(U_B_LPARAM, LRESULT, bool, LPARAM)
UVELLE_DISPATCHER(U_U_U_U, LRESULT, WPARAM, unsigned, unsigned)
UVELLE_DISPATCHER(i_U_W_U, LRESULT, unsigned, LPARAM, unsigned)
UVELLE_DISPATCHER(I32_MenuChar, LRESULT, unsigned, unsigned, LPARAM)
UVELLE_DISPATCHER(B, bool)
UVELLE_DISPATCHER(B_WPARAM, bool, WPARAM)
UVELLE_DISPATCHER(B_B, bool, bool)
UVELLE_DISPATCHER(B_LPARAM, bool, LPARAM)
UVELLE_DISPATCHER(B_POINTER, bool, LPARAM)
UVELLE_DISPATCHER(B_I2, bool, LPARAM)
UVELLE_DISPATCHER(B_B_U, bool, bool, LPARAM)
UVELLE_DISPATCHER(B_WPARAM_LPARAM, bool, WPARAM, LPARAM)
UVELLE_DISPATCHER(B_U_U, bool, WPARAM, LPARAM)
UVELLE_DISPATCHER(B_U_RECT, bool, WPARAM, LPARAM)
UVELLE_DISPATCHER(B_U_U_U, bool, WPARAM, unsigned, unsigned)
UVELLE_DISPATCHER(B_U_i_POINT, bool, unsigned, int, TPoint&)

#undef UVELLE_DISPATCHER

#endif
