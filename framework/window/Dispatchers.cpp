/*
 * Turns the untyped wParam and lParam of a message into the arguments of a handler whose signature
 * the dispatcher knows. Each dispatcher casts the generic handler pointer back to the function
 * type of its own Sig, splits or converts the two parameters, makes the call and turns the outcome
 * into an LRESULT. Nothing is kept between calls. The caller must pair handler and dispatcher
 * correctly, since the cast cannot detect a mismatch.
 */
#include "framework/window/Dispatchers.h"

namespace {

// Calling through the result is defined only if Fn is the type the handler had before it was
// stored as a TAnyHandler.
template <class Sig> typename Sig::Fn As(TAnyHandler handler) {
  return reinterpret_cast<typename Sig::Fn>(handler);
}

// For 0x00030005 this gives 5 and High gives 3; bits above the lower 32 of a 64-bit parameter are
// dropped by both.
unsigned Low(std::uintptr_t value) {
  return static_cast<unsigned>(value & 0xFFFF);
}
unsigned High(std::uintptr_t value) {
  return static_cast<unsigned>((value >> 16) & 0xFFFF);
}

// x and y are the low and high 16 bits of lParam, each a signed number.
TPoint PointOf(LPARAM lParam) {
  // The cast to 16 bits keeps the sign: 0xFFF6 becomes -10, where a plain mask would give 65526.
  // Such coordinates occur on monitors left of or above the primary one.
  return TPoint(static_cast<std::int16_t>(lParam & 0xFFFF),
                static_cast<std::int16_t>((lParam >> 16) & 0xFFFF));
}

} // namespace

// Several names with one behaviour are distinct exported functions: tables and
// callers name whichever fits the handler's declared types.
#define UVELLE_SAME(code, body)                                                                    \
  LRESULT code##_Dispatch(GENERIC& object, TAnyHandler handler, WPARAM wParam, LPARAM lParam) {    \
    auto const call = As<code##_Sig>(handler);                                                     \
    (void)wParam;                                                                                  \
    (void)lParam;                                                                                  \
    body                                                                                           \
  }

// A body must not hold a comma outside parentheses, which the preprocessor would take as a further
// macro argument. Points are named locals because the handlers take a TPoint&, which cannot bind
// to a temporary. v_MdiActivate swaps the parameters, so its handler receives lParam first.
UVELLE_SAME(v, call(object); return 0;)
UVELLE_SAME(v_WPARAM, call(object, wParam); return 0;)
UVELLE_SAME(v_U, call(object, lParam); return 0;)
UVELLE_SAME(v_LPARAM, call(object, lParam); return 0;)
UVELLE_SAME(v_POINTER, call(object, lParam); return 0;)
UVELLE_SAME(v_CCHARPTR, call(object, lParam); return 0;)
UVELLE_SAME(v_CDPTR, call(object, lParam); return 0;)
UVELLE_SAME(v_DPTR, call(object, lParam); return 0;)
UVELLE_SAME(v_I64PTR, call(object, lParam); return 0;)
UVELLE_SAME(v_B, call(object, wParam != 0); return 0;)
UVELLE_SAME(v_B_B, call(object, wParam != 0, lParam != 0); return 0;)
UVELLE_SAME(v_WPARAM_LPARAM, call(object, wParam, lParam); return 0;)
UVELLE_SAME(v_U_U, call(object, wParam, lParam); return 0;)
UVELLE_SAME(v_I_I, call(object, wParam, lParam); return 0;)
UVELLE_SAME(v_U_POINTER, call(object, wParam, lParam); return 0;)
UVELLE_SAME(v_U_B, call(object, wParam, lParam != 0); return 0;)
UVELLE_SAME(v_B_U, call(object, wParam != 0, lParam); return 0;)
UVELLE_SAME(v_POINT, TPoint point = PointOf(lParam); call(object, point); return 0;)
UVELLE_SAME(v_U_POINT, TPoint point = PointOf(lParam); call(object, wParam, point); return 0;)
UVELLE_SAME(v_U_U_U, call(object, wParam, Low(lParam), High(lParam)); return 0;)
UVELLE_SAME(v_B_U_U, call(object, wParam != 0, Low(lParam), High(lParam)); return 0;)
UVELLE_SAME(v_U_U_B, call(object, wParam, Low(lParam), High(lParam) != 0); return 0;)
UVELLE_SAME(v_U_U_W, call(object, Low(wParam), High(wParam), lParam); return 0;)
UVELLE_SAME(v_Activate, call(object, Low(wParam), High(wParam) != 0, lParam); return 0;)
UVELLE_SAME(v_MdiActivate, call(object, lParam, wParam); return 0;)
// A mouse event (low word 0x200 to 0x20A) carries the click point in lParam;
// the other events carry the child window and, in wParam's high word, its id.
LRESULT v_ParentNotify_Dispatch(GENERIC& object, TAnyHandler handler, WPARAM wParam,
                                LPARAM lParam) {
  auto const call = As<v_ParentNotify_Sig>(handler);
  unsigned const event = Low(wParam);
  if (event >= WM_MOUSEFIRST && event <= 0x20A) {
    // An lParam of 0x00140032 passes 0x32 = 50 as the second argument and 0x14 = 20 as the third,
    // both unsigned; wParam goes through whole.
    call(object, wParam, static_cast<LPARAM>(Low(lParam)), High(lParam));
  } else {
    // Only the low word goes out as the event, since the high word is passed separately: a wParam
    // of 0x00650001 gives event 1 and id 101.
    call(object, event, lParam, High(wParam));
  }
  return 0;
}
// The fixed 1 tells the sender of a WM_COPYDATA message that the data was processed, which a void
// handler cannot say itself. The 64-bit pair below takes lParam as the address of two adjacent
// numbers and passes a pointer to each. From U on, the handler's own result becomes the answer,
// reduced to 1 or 0 in the B forms, except in the last dispatcher.
UVELLE_SAME(v_HWND_PCOPYDATASTRUCT, call(object, wParam, lParam); return 1;)
UVELLE_SAME(v_I64PTR_I64PTR, auto* const first = reinterpret_cast<std::int64_t*>(lParam);
            call(object, first, first + 1); return 0;)
UVELLE_SAME(v_NMHDRCode, call(object, reinterpret_cast<NMHDR*>(lParam)->code); return 0;)
UVELLE_SAME(U, return call(object);)
UVELLE_SAME(U32, return call(object);)
UVELLE_SAME(I32, return call(object);)
UVELLE_SAME(i_WPARAM, return call(object, wParam);)
UVELLE_SAME(U_U, return call(object, wParam);)
UVELLE_SAME(i_LPARAM, return call(object, lParam);)
UVELLE_SAME(I32_LPARAM, return call(object, lParam);)
UVELLE_SAME(I32_U, return call(object, lParam);)
UVELLE_SAME(U_LPARAM, return call(object, lParam);)
UVELLE_SAME(U_POINTER, return call(object, lParam);)
UVELLE_SAME(U_B, return call(object, wParam != 0);)
UVELLE_SAME(U_POINT, TPoint point = PointOf(lParam); return call(object, point);)
UVELLE_SAME(U_WPARAM_LPARAM, return call(object, wParam, lParam);)
UVELLE_SAME(I32_WPARAM_LPARAM, return call(object, wParam, lParam);)
UVELLE_SAME(U_U_U, return call(object, wParam, lParam);)
UVELLE_SAME(U_U_RECT, return call(object, wParam, lParam);)
UVELLE_SAME(U_B_U, return call(object, wParam != 0, lParam);)
UVELLE_SAME(U_B_LPARAM, return call(object, wParam != 0, lParam);)
UVELLE_SAME(U_U_U_U, return call(object, wParam, Low(lParam), High(lParam));)
UVELLE_SAME(i_U_W_U, return call(object, Low(wParam), lParam, High(wParam));)
UVELLE_SAME(I32_MenuChar, return call(object, Low(wParam), High(wParam), lParam);)
UVELLE_SAME(B, return call(object) ? 1 : 0;)
UVELLE_SAME(B_WPARAM, return call(object, wParam) ? 1 : 0;)
UVELLE_SAME(B_B, return call(object, wParam != 0) ? 1 : 0;)
UVELLE_SAME(B_LPARAM, return call(object, lParam) ? 1 : 0;)
UVELLE_SAME(B_POINTER, return call(object, lParam) ? 1 : 0;)
UVELLE_SAME(B_I2, return call(object, lParam) ? 1 : 0;)
UVELLE_SAME(B_B_U, return call(object, wParam != 0, lParam) ? 1 : 0;)
UVELLE_SAME(B_WPARAM_LPARAM, return call(object, wParam, lParam) ? 1 : 0;)
UVELLE_SAME(B_U_U, return call(object, wParam, lParam) ? 1 : 0;)
UVELLE_SAME(B_U_RECT, return call(object, wParam, lParam) ? 1 : 0;)
UVELLE_SAME(B_U_U_U, return call(object, wParam, Low(lParam), High(lParam)) ? 1 : 0;)
// The handler's answer is not the message's: the system expects 0.
UVELLE_SAME(B_U_i_POINT, TPoint point = PointOf(lParam);
            call(object, Low(wParam), static_cast<std::int16_t>(High(wParam)), point); return 0;)
