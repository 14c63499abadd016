/*
 * Runs work inside a thread's message loop and answers the error box that such work can bring up.
 * The work travels as a heap-allocated function in the LPARAM of a posted message and is freed by
 * the handler that runs it. A thread timer looks for the box among the windows of its own thread
 * and clicks a button in it; its procedure receives no object, so the button and the tally are
 * kept per thread.
 */
#include "framework/window/tests/LoopTestSupport.h"

#include "foundation/errors/TException.h"
#include "framework/base/CallbackGuard.h"

#include <memory>
#include <string>

namespace UvelleTest {
namespace {

constexpr UINT kRunMessage = WM_APP + 40;

// One answerer per thread at a time.
thread_local int tButton = 0;
thread_local int tAnswered = 0;

BOOL CALLBACK FindErrorBox(HWND window, LPARAM found) {
  char className[16] = {};
  char title[16] = {};
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, title, sizeof title);
  if (std::string(className) == "#32770" && std::string(title) == "Error") {
    *reinterpret_cast<HWND*>(found) = window;
    // FALSE ends the enumeration, so the first match is the one kept.
    return FALSE;
  }
  return TRUE;
}

void CALLBACK AnswerBox(HWND, UINT, UINT_PTR, DWORD) {
  GuardCallback<int>(0, [] {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindErrorBox, reinterpret_cast<LPARAM>(&box));
    if (box && IsWindowVisible(box)) {
      // Counted before the click, since SendMessageA returns only after the button has handled it.
      ++tAnswered;
      SendMessageA(GetDlgItem(box, tButton), BM_CLICK, 0, 0);
    }
    return 0;
  });
}

} // namespace

DEFINE_RESPONSE_TABLE1(TRunner, TWindow)
EV_MESSAGE(kRunMessage, EvRun, v_WPARAM_LPARAM), END_RESPONSE_TABLE;

TRunner::TRunner() : TWindow(static_cast<TWindow*>(nullptr), "runner") {
  Attr.Style = WS_POPUP;
}

void TRunner::Post(std::function<void()> work) {
  ::PostMessageA(Handle, kRunMessage, 0,
                 reinterpret_cast<LPARAM>(new std::function<void()>(std::move(work))));
}

void TRunner::EvRun(WPARAM, LPARAM work) {
  // Owned before the call, so the function is freed even when it throws.
  std::unique_ptr<std::function<void()>> const owned(
      reinterpret_cast<std::function<void()>*>(work));
  (*owned)();
}

TBoxAnswerer::TBoxAnswerer(int button) : m_timer(SetTimer(nullptr, 0, 50, AnswerBox)) {
  // The timer is already set, but its procedure runs only when this thread dispatches messages, so
  // both values are in place before the first tick.
  tButton = button;
  tAnswered = 0;
}

TBoxAnswerer::~TBoxAnswerer() {
  KillTimer(nullptr, m_timer);
}

int TBoxAnswerer::Count() const {
  return tAnswered;
}

TModule* TQuestionApp::s_module = nullptr;

TQuestionApp::TQuestionApp() : TApplication("questions", s_module, false) {}

int TQuestionApp::Error(AException& failure, unsigned caption, unsigned prompt) {
  // The foundation's exception keeps a text of its own apart from why().
  auto const* const own = dynamic_cast<TException const*>(&failure);
  Asked.emplace_back(own && own->HasText() ? own->GetText() : failure.why().c_str());
  return TApplication::Error(failure, caption, prompt);
}

} // namespace UvelleTest
