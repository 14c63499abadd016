/*
 * Checks the handle list of an envelope editor against a real window, because dragging captures
 * the mouse. A simple value stands for a point, and a recording observer creates values on request
 * and logs the change notices. The fixture starts with three handles out of a maximum of four, so
 * one click on a line can add a handle and the next is refused. Screen positions are values
 * shifted by the origin (10, 20).
 */
#include "program/audio/processing/EnvPointList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A value is its point; handles are ordered by x.
class PointValue : public TEnvPointValue {
public:
  PointValue(int x, int y) : X(x), Y(y) {}
  bool IsEqual(TEnvPointValue const& other) const override {
    auto const& o = static_cast<PointValue const&>(other);
    return X == o.X && Y == o.Y;
  }
  int Compare(TEnvPointValue const& other) const override {
    return X - static_cast<PointValue const&>(other).X;
  }
  // One unit of x is the smallest gap, so a handle pushed against its neighbours at 0 and 100 ends
  // at 1 or 99.
  void PlaceAfter(TEnvPointValue const& other) override {
    X = static_cast<PointValue const&>(other).X + 1;
  }
  void PlaceBefore(TEnvPointValue const& other) override {
    X = static_cast<PointValue const&>(other).X - 1;
  }
  void KeepPosition(TEnvPointValue const& other) override {
    X = static_cast<PointValue const&>(other).X;
  }
  void KeepLevel(TEnvPointValue const& other) override {
    Y = static_cast<PointValue const&>(other).Y;
  }
  void ToScreen(TPoint& point, TEnvPointList const&) const override { point = TPoint(X, Y); }
  int X;
  int Y;
};

class Observer : public TEnvPointObserver {
public:
  TEnvPointValue* CreateValue(TEnvPointList&, TPoint const& point) override {
    ++Created;
    return new PointValue(point.x, point.y);
  }
  // A null handle is logged when the list itself changed, by creation or deletion; a drag logs the
  // handle that moved.
  void Changed(EnvPoint* handle) override { Changes.push_back(handle); }
  int Created = 0;
  std::vector<EnvPoint*> Changes;
};

class HandleList : public ::testing::Test {
protected:
  void SetUp() override {
    Window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    // Origin (10, 20), 200 x 100; handles of 5 pixels; at most 4 handles.
    List.Init(Window, TSize(200, 100), TPoint(10, 20), &Watcher, TEnvPointList::kCreateOnLine, 4,
              5);
    // The order 0, 100, 50 makes the list do the sorting. These additions send no change notice,
    // which the later check for a single null entry relies on.
    List.AddHandle(new PointValue(0, 50), 0);
    List.AddHandle(new PointValue(100, 50), 0);
    List.AddHandle(new PointValue(50, 0), 0);
  }
  void TearDown() override {
    // Ends a drag that a failed assertion may have left open, so the capture is released before
    // its window goes.
    List.OnButtonUp();
    DestroyWindow(Window);
  }
  std::vector<int> Xs() const {
    std::vector<int> xs;
    for (EnvPoint* p = List.First(); p != nullptr; p = TEnvPointList::Next(p)) {
      xs.push_back(static_cast<PointValue*>(p->Value)->X);
    }
    return xs;
  }
  HWND Window = nullptr;
  Observer Watcher;
  TEnvPointList List;
};

TEST_F(HandleList, HitsHandlesByTheirRectanglesOnly) {
  EXPECT_EQ((std::vector<int>{0, 50, 100}), Xs());
  EnvPoint* const middle = TEnvPointList::Next(List.First());
  EXPECT_EQ(TPoint(60, 20), middle->Position);
  // Five pixels around (60, 20) run from 58 to 62 across and 18 to 22 down; the right and bottom
  // edges lie outside.
  EXPECT_EQ(TRect(58, 18, 63, 23), middle->Rect);
  EXPECT_EQ(middle, List.FindOrCreate(TPoint(58, 18), false));
  EXPECT_EQ(middle, List.FindOrCreate(TPoint(62, 22), false));
  EXPECT_EQ(nullptr, List.FindOrCreate(TPoint(63, 20), false)) << "the right edge misses";
  EXPECT_EQ(nullptr, List.FindOrCreate(TPoint(60, 23), false)) << "the bottom edge misses";
  EXPECT_EQ(nullptr, List.FindOrCreate(TPoint(200, 150), true)) << "outside the bounds";
}

TEST_F(HandleList, ClicksOnLinesCreateHandlesBelowTheMaximum) {
  // The line from (10, 70) to (60, 20): y = 45 at x = 35.
  EXPECT_EQ(nullptr, List.FindOrCreate(TPoint(35, 60), true)) << "too far from the line";
  // A click one pixel below the line still hits, and the new handle lands on the line at y = 45,
  // not at the click.
  EnvPoint* const created = List.OnButtonDown(TPoint(35, 46));
  ASSERT_NE(nullptr, created);
  EXPECT_EQ(TPoint(35, 45), created->Position);
  EXPECT_EQ((std::vector<int>{0, 25, 50, 100}), Xs());
  EXPECT_EQ((std::vector<EnvPoint*>{nullptr}), Watcher.Changes);
  EXPECT_TRUE(List.IsCaptured());
  EXPECT_EQ(Window, GetCapture());
  List.OnButtonUp();
  EXPECT_FALSE(List.IsCaptured());
  EXPECT_EQ(nullptr, List.FindOrCreate(TPoint(85, 45), true)) << "four handles are the maximum";
  // CanInsert judges the position alone: x = 25 is taken, while 26 is free even with four handles
  // in the list.
  EXPECT_FALSE(List.CanInsert(PointValue(25, 3)));
  EXPECT_TRUE(List.CanInsert(PointValue(26, 3)));
}

TEST_F(HandleList, FirstAndLastStayAndDragsKeepTheOrder) {
  EXPECT_FALSE(List.DeleteAt(TPoint(10, 70)));
  EXPECT_FALSE(List.DeleteAt(TPoint(110, 70)));
  ASSERT_NE(nullptr, List.OnButtonDown(TPoint(60, 20)));
  List.OnMouseMove(TPoint(5, 60));
  EXPECT_EQ((std::vector<int>{0, 1, 100}), Xs()) << "placed after the previous handle";
  List.OnMouseMove(TPoint(500, 60));
  EXPECT_EQ((std::vector<int>{0, 99, 100}), Xs()) << "placed before the next handle";
  EnvPoint* const dragged = List.GetDragged();
  dragged->Flags = EnvPoint::kKeepLevel;
  // The mouse asks for level 90 - 20 = 70, yet the 40 from the previous move stays; x follows to
  // 40 - 10 = 30.
  List.OnMouseMove(TPoint(40, 90));
  EXPECT_EQ(30, static_cast<PointValue*>(dragged->Value)->X);
  EXPECT_EQ(40, static_cast<PointValue*>(dragged->Value)->Y) << "the level is kept";
  EXPECT_EQ(dragged, Watcher.Changes.back());
  List.OnButtonUp();
  EXPECT_TRUE(List.DeleteAt(TPoint(40, 60)));
  EXPECT_EQ((std::vector<int>{0, 100}), Xs());
  EXPECT_EQ(nullptr, Watcher.Changes.back());
}

} // namespace
