// Another program steers a wave with option texts and hears of its saves
// and cursor moves: the requester here is a program of its own
// (WaveRequesterPeer.exe) with a window of the class the "SYNC" option names.
#include "foundation/tests/TestData.h"
#include "program/audio/document/WaveOptions.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/TAudioFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace AudioTest;

std::string Narrow(TFileName const& name) {
  return name.GetName().to_astr().c_str();
}

// The requester program, started with its class and its log file.
class TRequesterPeer {
public:
  TRequesterPeer(std::string const& windowClass, std::string const& log) : Log(log) {
    std::string command =
        "\"" + ProgramFolder() + "WaveRequesterPeer.exe\" \"" + windowClass + "\" \"" + log + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &Process))
      return;
    for (int i = 0; i < 200 && Window == nullptr; ++i) {
      Window = ::FindWindowA(windowClass.c_str(), nullptr);
      if (Window == nullptr)
        ::Sleep(50);
    }
  }
  ~TRequesterPeer() {
    Close();
    if (Process.hProcess != nullptr) {
      ::CloseHandle(Process.hProcess);
      ::CloseHandle(Process.hThread);
    }
  }
  TRequesterPeer(TRequesterPeer const&) = delete;
  TRequesterPeer& operator=(TRequesterPeer const&) = delete;

  // Its window closes and the program ends.
  void Close() {
    if (Process.hProcess == nullptr)
      return;
    if (Window != nullptr)
      ::PostMessageA(Window, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(Process.hProcess, 10000) != WAIT_OBJECT_0)
      ::TerminateProcess(Process.hProcess, 1);
    Window = nullptr;
  }
  // "data-value size bytes" per message received.
  std::vector<std::string> Received() const {
    std::vector<std::string> lines;
    std::ifstream in(Log, std::ios::binary);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  HWND Window = nullptr;

private:
  std::string Log;
  PROCESS_INFORMATION Process{};
};

std::string Line(std::string const& text) {
  return "0 " + std::to_string(text.size() + 1) + " " + text + "\\0";
}

class WaveRemoteControl : public TWaveTest {};

TEST_F(WaveRemoteControl, AnOptionTextSetsSelectionAndCursorOnlyWhereItsSelectionStands) {
  struct TCase {
    char const* Text;
    std::int64_t Start, End, Cursor;
    std::uint32_t Active;
  } const cases[] = {
      // A selection that does not stand leaves everything as it was.
      {"SL=100|SR=50", 10, 20, 0, 3},
      {"SL=0|SR=-1", -1, -2, 0, 3},
      // Without "SL" and "SR" the selection is cleared: requesters rely on it.
      {"CRS=5", -1, -2, 5, 3},
      {"SL=100|SR=199|CH=1", 100, 199, 100, 1},
      {"SL=100|SR=199|CRS=7|CH=2", 100, 199, 7, 2},
  };
  for (TCase const& c : cases) {
    TWave* const wave = OpenWave("steered.wav", 2, 1000, &Ramp);
    ASSERT_NE(wave, nullptr);
    wave->SetSelection(10, 20, 3, false);
    wave->ExecuteOpenOptions(TString<char>(c.Text), true);
    EXPECT_EQ(wave->SelectionStart, c.Start) << c.Text;
    EXPECT_EQ(wave->SelectionEnd, c.End) << c.Text;
    EXPECT_EQ(wave->Cursor, c.Cursor) << c.Text;
    EXPECT_EQ(wave->GetActiveChannels(), c.Active) << c.Text;
    for (TWave* each : Waves)
      each->Delete();
    Waves.clear();
    CloseReleasedAudioFiles();
  }
}

TEST_F(WaveRemoteControl, TheRequesterHearsOfCursorAndSaveUntilItsWindowCloses) {
  std::string const windowClass = "CarvossaRequester" + std::to_string(::GetCurrentProcessId());
  TRequesterPeer peer(windowClass, Path("requester.log"));
  ASSERT_NE(peer.Window, nullptr) << "the requester program did not start";
  TWave* const wave = OpenWave("linked.wav", 1, 1000, &Ramp);
  ASSERT_NE(wave, nullptr);
  std::string const name = Narrow(wave->GetFileName());

  wave->ExecuteOpenOptions(TString<char>(("SYNC=" + windowClass + "|CRS=10").c_str()), true);
  EXPECT_STREQ(wave->GetLink().c_str(), windowClass.c_str());
  EXPECT_EQ(wave->GetRequesterWindow(), peer.Window);
  wave->ReportSaved(TFileName("C:\\old.wav"), TFileName("C:\\new.wav"));
  EXPECT_FALSE(IsSendingToRequester());
  std::vector<std::string> const received = peer.Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], Line(name + "|CRS=10"));
  EXPECT_EQ(received[1], Line("C:\\old.wav|SAVED=C:\\new.wav"));

  // Gone before the next reply: the link is dropped and nothing is sent.
  peer.Close();
  EXPECT_TRUE(wave->SetCursor(1, 20, false, true));
  EXPECT_TRUE(wave->GetLink().IsEmpty());
  EXPECT_EQ(peer.Received().size(), 2u);
}

// A requester that answers a reply with an option text of its own at once
// finds the wave deaf to it while the reply is on its way.
TWave* g_answered = nullptr;
int g_replies = 0;
LRESULT CALLBACK AnsweringRequester(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COPYDATA)
    return ::DefWindowProcA(window, message, wParam, lParam);
  ++g_replies;
  EXPECT_TRUE(IsSendingToRequester());
  g_answered->ExecuteOpenOptions(TString<char>("SL=0|SR=9|CRS=3"), true);
  return 1;
}

TEST_F(WaveRemoteControl, AnOptionTextArrivingWhileAReplyIsSentIsIgnored) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &AnsweringRequester;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "CarvossaAnsweringRequester";
  ::RegisterClassA(&windowClass);
  HWND const requester = ::CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 10, 10,
                                           nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(requester, nullptr);
  TWave* const wave = OpenWave("answered.wav", 2, 1000, &Ramp);
  ASSERT_NE(wave, nullptr);
  g_answered = wave;
  g_replies = 0;
  wave->ExecuteOpenOptions(TString<char>("SYNC=CarvossaAnsweringRequester|SL=100|SR=199"), true);
  EXPECT_EQ(g_replies, 1) << "the cursor's move to the selection start is reported";
  EXPECT_EQ(wave->SelectionStart, 100);
  EXPECT_EQ(wave->SelectionEnd, 199);
  EXPECT_EQ(wave->Cursor, 100);
  EXPECT_FALSE(IsSendingToRequester());
  ::DestroyWindow(requester);
  ::UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
}

} // namespace
