// The dispatching base of every class that reacts to messages, commands,
// notifications and command-enable requests. A class declares a static
// response table; Find searches it, then the tables of the class's bases, and
// Dispatch calls the found entry's dispatcher, which unpacks the message
// parameters for the handler's signature.
//
// Handlers are plain functions made per (class, member) by the entry macros:
// each casts the object part that Find recorded back to the class and calls
// the member, so members of virtual bases work and one set of dispatchers
// serves every class.
#ifndef FRAMEWORK_WINDOW_TEVENTHANDLER_H
#define FRAMEWORK_WINDOW_TEVENTHANDLER_H

#include "framework/UvelleApi.h"

#include <windows.h>

#include <cstdint>
#include <type_traits>

// Opaque: every table is read as entries for GENERIC and every handler gets
// its object as a GENERIC reference.
class GENERIC;

// A handler as stored in an entry; each dispatcher turns it back into the
// function type that its entry macro made.
using TAnyHandler = void (*)();
using TAnyDispatcher = LRESULT (*)(GENERIC& object, TAnyHandler handler, WPARAM wParam,
                                   LPARAM lParam);

struct TGenericTableEntry {
  std::uint32_t Msg;
  std::uint32_t Id;
  TAnyDispatcher Dispatcher; // null in the end entry
  std::uint32_t IdUpper;     // last id of a range that starts at Id, 0 for one id
  TAnyHandler Handler;
};

// The entries of class T's table; all tables share one layout.
template <class T> using TResponseTableEntry = TGenericTableEntry;

class UVELLE_API TEventHandler {
public:
  struct TEventInfo {
    TEventInfo(std::uint32_t msg, std::uint32_t id = 0)
        : Msg(msg), Id(id), Object(nullptr), Entry(nullptr) {}
    std::uint32_t const Msg;
    std::uint32_t const Id;
    GENERIC* Object;
    TGenericTableEntry const* Entry;
  };
  // Null means exact comparison of Msg and Id.
  using TEqualOperator = bool (*)(TGenericTableEntry const& entry, TEventInfo const& info);

  virtual bool Find(TEventInfo& info, TEqualOperator equal = nullptr);
  // A menu command or an enable request: an entry of the id itself or a
  // range that holds it, where an exact search would take a range's first
  // id alone.
  bool FindCommand(TEventInfo& info);

  LRESULT Dispatch(TEventInfo& info, WPARAM wParam, LPARAM lParam) {
    return info.Entry->Dispatcher(*info.Object, info.Entry->Handler, wParam, lParam);
  }
  LRESULT DispatchMsg(unsigned msg, unsigned id, WPARAM wParam, LPARAM lParam);

protected:
  TEventHandler() = default;
  TEventHandler(TEventHandler const&) = default;
  TEventHandler& operator=(TEventHandler const&) = default;
  // Objects are deleted through their own classes, never as event handlers;
  // virtual so that every class with a table has a virtual destructor.
  virtual ~TEventHandler() = default;

  static bool SearchEntries(TGenericTableEntry const* entries, TEventInfo& info,
                            TEqualOperator equal);
};

// In a control's own table, the id of its own notifications: a framework
// control hears what it notifies before its parent does (TWindow::EvCommand).
inline constexpr std::uint32_t kOwnNotificationId = 0xFFFFFFFFu;
// A notification entry's code that takes every code of its ids, under
// MatchCommandEntry only (an exact search takes it for this code alone).
inline constexpr std::uint32_t kAnyNotificationCode = 0xFFFFFFFFu;
// Command notification codes from here up are what the framework's controls
// tell their parent (typed characters, auto-repeat, value changes...): they
// go straight to the parent, since the control's own table, searched first
// for lower codes, would take back what the control means to hand on.
inline constexpr std::uint32_t kFirstParentNotificationCode = 0x87D0;

// Ids in [Id, IdUpper] (or Id alone), and the entry's code or
// kAnyNotificationCode: for commands and notifications addressed to a parent.
UVELLE_API bool MatchCommandEntry(TGenericTableEntry const& entry,
                                  TEventHandler::TEventInfo const& info);
// The exact code and the id test above: for command-enable requests passed on.
UVELLE_API bool MatchRangeEntry(TGenericTableEntry const& entry,
                                TEventHandler::TEventInfo const& info);

// Turns a raw message parameter into a handler's declared type: integers and
// enumerations by value, pointers and handles by their bits, references as the
// structure the parameter points at (or the point the dispatcher built).
namespace UvelleDispatch {

template <class P, class Raw> inline P ArgCast(Raw&& raw) {
  using Target = std::remove_cv_t<std::remove_reference_t<P>>;
  using Source = std::remove_cv_t<std::remove_reference_t<Raw>>;
  if constexpr (std::is_reference_v<P>) {
    if constexpr (std::is_pointer_v<Source> || std::is_integral_v<Source>) {
      return *reinterpret_cast<Target*>(raw);
    } else {
      return reinterpret_cast<P>(raw);
    }
  } else if constexpr (std::is_pointer_v<Target> && std::is_pointer_v<Source>) {
    return reinterpret_cast<Target>(raw);
  } else if constexpr (std::is_pointer_v<Target>) {
    return reinterpret_cast<Target>(static_cast<std::uintptr_t>(raw));
  } else if constexpr (std::is_pointer_v<Source>) {
    if constexpr (std::is_same_v<Target, bool>) {
      return raw != nullptr;
    } else {
      return static_cast<Target>(reinterpret_cast<std::uintptr_t>(raw));
    }
  } else if constexpr (std::is_same_v<Target, bool>) {
    return raw != 0;
  } else {
    return static_cast<Target>(raw);
  }
}

template <class R, class Result> inline R ResultCast(Result&& result) {
  using Source = std::remove_cv_t<std::remove_reference_t<Result>>;
  if constexpr (std::is_same_v<R, bool>) {
    if constexpr (std::is_pointer_v<Source>) {
      return result != nullptr;
    } else {
      return result != 0;
    }
  } else if constexpr (std::is_pointer_v<Source>) {
    return reinterpret_cast<R>(result);
  } else {
    return static_cast<R>(result);
  }
}

template <class Member> struct TMemberTraits;
template <class C, class MR, class... MA> struct TMemberTraits<MR (C::*)(MA...)> {
  template <class R, class X, class... Raw>
  static R Invoke(X& object, MR (C::*member)(MA...), Raw&&... raw) {
    if constexpr (std::is_void_v<R>) {
      (object.*member)(ArgCast<MA>(static_cast<Raw&&>(raw))...);
    } else if constexpr (std::is_void_v<MR>) {
      static_assert(!std::is_void_v<MR>,
                    "this dispatcher returns the handler's result: the handler must return one");
    } else {
      return ResultCast<R>((object.*member)(ArgCast<MA>(static_cast<Raw&&>(raw))...));
    }
  }
};
template <class C, class MR, class... MA> struct TMemberTraits<MR (C::*)(MA...) const> {
  template <class R, class X, class... Raw>
  static R Invoke(X& object, MR (C::*member)(MA...) const, Raw&&... raw) {
    if constexpr (std::is_void_v<R>) {
      (object.*member)(ArgCast<MA>(static_cast<Raw&&>(raw))...);
    } else {
      return ResultCast<R>((object.*member)(ArgCast<MA>(static_cast<Raw&&>(raw))...));
    }
  }
};

template <class X, auto Member, class Fn> struct THandlerThunk;
template <class X, auto Member, class R, class... Raw>
struct THandlerThunk<X, Member, R (*)(GENERIC&, Raw...)> {
  static R Call(GENERIC& object, Raw... raw) {
    return TMemberTraits<decltype(Member)>::template Invoke<R>(reinterpret_cast<X&>(object), Member,
                                                               static_cast<Raw>(raw)...);
  }
  static TAnyHandler Handler() { return reinterpret_cast<TAnyHandler>(&Call); }
};

} // namespace UvelleDispatch

// Inside a class with a table (the class's first base list must name its
// bases with tables in the order given to DEFINE_RESPONSE_TABLEn).
#define DECLARE_RESPONSE_TABLE(cls)                                                                \
private:                                                                                           \
  using TMyClass = cls;                                                                            \
  static TResponseTableEntry<cls> const __entries[];                                               \
                                                                                                   \
public:                                                                                            \
  bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override

#define UVELLE_FIND_BEGIN(cls)                                                                     \
  bool cls::Find(TEventInfo& info, TEqualOperator equal) {                                         \
    info.Object = reinterpret_cast<GENERIC*>(this);                                                \
    if (SearchEntries(__entries, info, equal)) {                                                   \
      return true;                                                                                 \
    }

#define DEFINE_RESPONSE_TABLE(cls)                                                                 \
  UVELLE_FIND_BEGIN(cls)                                                                           \
  return false;                                                                                    \
  }                                                                                                \
  TResponseTableEntry<cls> const cls::__entries[] = {
#define DEFINE_RESPONSE_TABLE1(cls, b1)                                                            \
  UVELLE_FIND_BEGIN(cls)                                                                           \
  return b1::Find(info, equal);                                                                    \
  }                                                                                                \
  TResponseTableEntry<cls> const cls::__entries[] = {
#define DEFINE_RESPONSE_TABLE2(cls, b1, b2)                                                        \
  UVELLE_FIND_BEGIN(cls)                                                                           \
  return b1::Find(info, equal) || b2::Find(info, equal);                                           \
  }                                                                                                \
  TResponseTableEntry<cls> const cls::__entries[] = {
#define DEFINE_RESPONSE_TABLE3(cls, b1, b2, b3)                                                    \
  UVELLE_FIND_BEGIN(cls)                                                                           \
  return b1::Find(info, equal) || b2::Find(info, equal) || b3::Find(info, equal);                  \
  }                                                                                                \
  TResponseTableEntry<cls> const cls::__entries[] = {

#define END_RESPONSE_TABLE                                                                         \
  { 0, 0, nullptr, 0, nullptr }                                                                    \
  }

// One entry: message or code, id, last id of a range (0 for one id), the
// dispatcher's signature code (v_U_POINT for v_U_POINT_Dispatch) and the
// member of the table's class.
#define UVELLE_ENTRY(msg, id, idUpper, sig, member)                                                \
  {                                                                                                \
    static_cast<std::uint32_t>(msg), static_cast<std::uint32_t>(id), &sig##_Dispatch,              \
        static_cast<std::uint32_t>(idUpper),                                                       \
        ::UvelleDispatch::THandlerThunk<TMyClass, &TMyClass::member, sig##_Sig::Fn>::Handler()     \
  }

#define EV_MESSAGE(msg, member, sig) UVELLE_ENTRY(msg, 0, 0, sig, member)
#define EV_COMMAND(id, member) UVELLE_ENTRY(0, id, 0, v, member)
#define EV_COMMAND_AND_ID(id, member) UVELLE_ENTRY(0, id, 0, v_WPARAM, member)
#define EV_COMMAND_RANGE(first, last, member) UVELLE_ENTRY(0, first, last, v_WPARAM, member)
#define EV_NOTIFY(code, id, member, sig) UVELLE_ENTRY(code, id, 0, sig, member)
#define EV_NOTIFY_RANGE(code, first, last, member, sig) UVELLE_ENTRY(code, first, last, sig, member)

#endif
