// What the tests of windows' lives and of the message loop share: a hidden
// framework window that runs posted work inside the loop, and an answerer of
// the resume question that presses a button of the box the way a person would.
#ifndef FRAMEWORK_WINDOW_TESTS_LOOPTESTSUPPORT_H
#define FRAMEWORK_WINDOW_TESTS_LOOPTESTSUPPORT_H

#include "framework/window/TApplication.h"
#include "framework/window/TWindow.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace UvelleTest {

// A hidden top-level framework window: Post runs the function when the loop
// dispatches the posted message, so the work happens inside a handler.
class TRunner : public TWindow {
public:
  TRunner();
  void Post(std::function<void()> work);

protected:
  void EvRun(WPARAM, LPARAM work);
  DECLARE_RESPONSE_TABLE(TRunner);
};

// While it lives, a thread timer of the calling thread looks for the
// library's "Error" box of that thread and presses the button (IDYES or
// IDNO). Count tells how many boxes it answered.
class TBoxAnswerer {
public:
  explicit TBoxAnswerer(int button);
  ~TBoxAnswerer();
  TBoxAnswerer(TBoxAnswerer const&) = delete;
  TBoxAnswerer& operator=(TBoxAnswerer const&) = delete;
  int Count() const;

private:
  UINT_PTR m_timer;
};

// An application of a thread of its own (see OnAppThread) that notes the text
// of every failure that reaches the resume question; the question itself is
// the library's box, to be answered by a TBoxAnswerer.
class TQuestionApp : public TApplication {
public:
  TQuestionApp();
  int Error(AException& failure, unsigned caption, unsigned prompt) override;
  std::vector<std::string> Asked;

private:
  static TModule* s_module;
};

} // namespace UvelleTest

#endif
