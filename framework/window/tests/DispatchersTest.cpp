/*
 * Checks how wParam and lParam are unpacked for a handler's signature and how the handler's result
 * becomes the answer to the message. The recorder's response table pairs small message numbers
 * with a handler and a dispatcher. DispatchMsg is called directly, without a window, and the
 * handlers that receive arguments append them to Got. Each message goes to a fresh recorder, so
 * the record holds the arguments of that one call.
 */
#include "framework/window/Dispatchers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Each handler records what it received; the messages are numbered by the
// dispatcher under test.
class TRecorder : public virtual TEventHandler {
public:
  // The element type is wide enough for pointers and handles and has a sign, so coordinates such
  // as -1 fit into the same list.
  std::vector<std::intptr_t> Got;

  // The -1 shows that the handler ran although it has no arguments to record.
  void Nothing() { Got.push_back(-1); }
  void OneWParam(WPARAM w) { Got.push_back(static_cast<std::intptr_t>(w)); }
  void Point(unsigned keys, TPoint& p) {
    Got.insert(Got.end(), {static_cast<std::intptr_t>(keys), p.x, p.y});
    p.x = 999; // changes are discarded
  }
  // Message 4 uses the same v_U_POINT dispatcher as Point, so the size has to arrive in a point's
  // layout: cx from the low word of lParam, cy from the high word.
  void Size(unsigned type, TSize& s) {
    Got.insert(Got.end(), {static_cast<std::intptr_t>(type), s.cx, s.cy});
  }
  // The halves of wParam differ in sign: for message 5 the low word 3 arrives unsigned, while the
  // high word 0xFFFE arrives as -2.
  bool AnswerTrueWithPoint(unsigned low, int high, TPoint& p) {
    Got.insert(Got.end(), {static_cast<std::intptr_t>(low), high, p.x, p.y});
    return true;
  }
  void CopyData(HWND sender, COPYDATASTRUCT* data) {
    Got.insert(Got.end(),
               {reinterpret_cast<std::intptr_t>(sender), reinterpret_cast<std::intptr_t>(data)});
  }
  void ParentNotify(unsigned event, LPARAM second, unsigned third) {
    Got.insert(Got.end(),
               {static_cast<std::intptr_t>(event), second, static_cast<std::intptr_t>(third)});
  }
  unsigned Split(WPARAM w, unsigned low, unsigned high) {
    Got.insert(Got.end(), {static_cast<std::intptr_t>(w), static_cast<std::intptr_t>(low),
                           static_cast<std::intptr_t>(high)});
    // Wider than 16 bits, so an answer cut down to a word would show.
    return 0x12345;
  }
  HBRUSH Brush() { return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(0xABCD)); }
  bool False() { return false; }
  bool True() { return true; }
  LRESULT WordsAround(unsigned low, LPARAM l, unsigned high) {
    Got.insert(Got.end(), {static_cast<std::intptr_t>(low), l, static_cast<std::intptr_t>(high)});
    return -5;
  }
  void Pair(std::int64_t* first, std::int64_t* second) {
    // The expected values go through the same cast, so where the type has 32 bits, 1LL << 40
    // becomes 0 on both sides.
    Got.insert(Got.end(),
               {static_cast<std::intptr_t>(*first), static_cast<std::intptr_t>(*second)});
  }
  void Code(unsigned code) { Got.push_back(static_cast<std::intptr_t>(code)); }
  // Message 15 sends 2 in wParam and expects 1 and 0, so a value other than 1 still counts as
  // true.
  void Bools(bool a, bool b) { Got.insert(Got.end(), {a, b}); }
  bool Rect(WPARAM, RECT& r) {
    Got.insert(Got.end(), {r.left, r.bottom});
    return r.left == 3;
  }
  void Activate(unsigned state, bool minimized, HWND other) {
    Got.insert(Got.end(), {static_cast<std::intptr_t>(state), minimized,
                           reinterpret_cast<std::intptr_t>(other)});
  }

  DECLARE_RESPONSE_TABLE(TRecorder);
};

DEFINE_RESPONSE_TABLE(TRecorder)
EV_MESSAGE(1, Nothing, v), EV_MESSAGE(2, OneWParam, v_WPARAM), EV_MESSAGE(3, Point, v_U_POINT),
    EV_MESSAGE(4, Size, v_U_POINT), EV_MESSAGE(5, AnswerTrueWithPoint, B_U_i_POINT),
    EV_MESSAGE(6, CopyData, v_HWND_PCOPYDATASTRUCT), EV_MESSAGE(7, ParentNotify, v_ParentNotify),
    EV_MESSAGE(8, Split, U_U_U_U), EV_MESSAGE(9, Brush, U), EV_MESSAGE(10, False, B),
    EV_MESSAGE(11, True, B), EV_MESSAGE(12, WordsAround, i_U_W_U),
    EV_MESSAGE(13, Pair, v_I64PTR_I64PTR), EV_MESSAGE(14, Code, v_NMHDRCode),
    EV_MESSAGE(15, Bools, v_B_B), EV_MESSAGE(16, Rect, B_U_RECT),
    EV_MESSAGE(17, Activate, v_Activate), END_RESPONSE_TABLE;

// The masks keep one half from spilling into the other: Words(3, 0xFFFE) gives 0xFFFE0003. The
// value is unsigned before the cast, so a 64-bit LPARAM has zeros in its upper half.
LPARAM Words(unsigned low, unsigned high) {
  return static_cast<LPARAM>((high & 0xFFFF) << 16 | (low & 0xFFFF));
}

TEST(DispatchersTest, AnswersAndArgumentsPerSignature) {
  std::int64_t pair[2] = {-7, 1LL << 40};
  // The code has its top bit set and must arrive as an unsigned number, without a sign spread into
  // a wider type.
  NMHDR header{nullptr, 0, 0xFFFFFD00u};
  RECT rect{3, 4, 5, 6};
  // Message 7 is not in this list, because the way its arguments are split depends on the event;
  // the next test covers it.
  struct {
    UINT msg;
    WPARAM w;
    LPARAM l;
    LRESULT answer;
    std::vector<std::intptr_t> got;
  } const cases[] = {
      {1, 5, 6, 0, {-1}},
      {2, 77, 0, 0, {77}},
      // x and y are signed 16-bit halves of lParam.
      {3, MK_LBUTTON, Words(0xFFFF, 20), 0, {MK_LBUTTON, -1, 20}},
      {4, SIZE_MAXIMIZED, Words(640, 480), 0, {SIZE_MAXIMIZED, 640, 480}},
      // The handler answers true, the message answers 0.
      {5, static_cast<WPARAM>(Words(3, 0xFFFE)), Words(10, 0x8000), 0, {3, -2, 10, -32768}},
      // The handler answers nothing, the message answers 1.
      {6, 0x1234, 0x5678, 1, {0x1234, 0x5678}},
      {8, 9, Words(0x10, 0x20), 0x12345, {9, 0x10, 0x20}},
      {9, 0, 0, 0xABCD, {}},
      {10, 0, 0, 0, {}},
      {11, 0, 0, 1, {}},
      {12, static_cast<WPARAM>(Words(0x11, 0x22)), 0x3333, -5, {0x11, 0x3333, 0x22}},
      {13, 0, reinterpret_cast<LPARAM>(pair), 0, {-7, static_cast<std::intptr_t>(1LL << 40)}},
      {14, 0, reinterpret_cast<LPARAM>(&header), 0, {static_cast<std::intptr_t>(0xFFFFFD00u)}},
      {15, 2, 0, 0, {1, 0}},
      {16, 0, reinterpret_cast<LPARAM>(&rect), 1, {3, 6}},
      {17, static_cast<WPARAM>(Words(WA_CLICKACTIVE, 1)), 0x4444, 0, {WA_CLICKACTIVE, 1, 0x4444}},
  };
  for (auto const& c : cases) {
    TRecorder recorder;
    EXPECT_EQ(recorder.DispatchMsg(c.msg, 0, c.w, c.l), c.answer) << "message " << c.msg;
    EXPECT_EQ(recorder.Got, c.got) << "message " << c.msg;
  }
}

TEST(DispatchersTest, ParentNotifyPassesClickPointOrChildAndId) {
  TRecorder click;
  // For a click wParam arrives whole, its high word 0x55 included, and lParam is split into the
  // point 30, 40.
  click.DispatchMsg(7, 0, Words(WM_LBUTTONDOWN, 0x55), Words(30, 40));
  EXPECT_EQ(click.Got, (std::vector<std::intptr_t>{Words(WM_LBUTTONDOWN, 0x55), 30, 40}));

  TRecorder created;
  LPARAM const child = 0x1234560;
  // For a creation it is the other way round: wParam is split into the event and the id 42, and
  // lParam arrives whole as the child.
  created.DispatchMsg(7, 0, Words(WM_CREATE, 42), child);
  EXPECT_EQ(created.Got, (std::vector<std::intptr_t>{WM_CREATE, child, 42}));
}

} // namespace
