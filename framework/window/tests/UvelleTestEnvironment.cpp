#include "framework/window/tests/UvelleTestEnvironment.h"

#include <psapi.h>

#include "framework/base/CallbackGuard.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/window/ControlKits.h"

#include <gtest/gtest.h>

namespace UvelleTest {
namespace {

TApplication* gApp = nullptr;

class TEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    ASSERT_TRUE(VeryFirstInit(nullptr));
    gApp = new TApplication("UvelleTests");
    WNDCLASSA wc{};
    wc.lpfnWndProc = &TWindow::InitWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<char const*>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kWindowClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override {
    // Its end takes the graphics state and the thread's record with it.
    delete gApp;
    gApp = nullptr;
  }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TEnvironment);

// The system's file and folder dialogs leave the current folder where the user
// chose; without the source tree named in the environment the tests find their
// data relative to the folder they started in.
class TCurrentFolderKeeper : public ::testing::EmptyTestEventListener {
public:
  TCurrentFolderKeeper() { ::GetCurrentDirectoryA(sizeof m_folder, m_folder); }
  void OnTestEnd(::testing::TestInfo const&) override { ::SetCurrentDirectoryA(m_folder); }

private:
  char m_folder[MAX_PATH] = {};
};

bool const gFolderKept =
    (::testing::UnitTest::GetInstance()->listeners().Append(new TCurrentFolderKeeper), true);

} // namespace

TApplication& App() {
  return *gApp;
}

HWND CreateBound(TWindow& window, char const* title, HWND parent, int id) {
  TWindow::SetCreationWindow(&window);
  DWORD const style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
  HWND const handle = UvelleCreateWindowEx(0, kWindowClass, title, style, 10, 10, 200, 150, parent,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                           GetModuleHandleA(nullptr), nullptr);
  TWindow::SetCreationWindow(nullptr);
  return handle;
}

UINT WindowPtrMessage() {
  return GetMainThreadData()->WindowPtrMessage;
}

std::size_t CommittedMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    return 0;
  }
  return counters.PagefileUsage;
}

void RestoreApp() {
  GetUIThreadData()->Application = gApp;
  gModule = gApp;
  // An application that goes lets the tab and tree kits' classes go.
  RegisterControlKits(gApp->GetHandle());
}

} // namespace UvelleTest
