// Frames, shapes and pictures drawn into a memory DC in MM_HIMETRIC, checked
// by the pixels under label points.
#include "foundation/tests/TestData.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"
#include "program/label/LabelTexts.h"
#include "program/label/TLabelBoxText.h"
#include "program/label/TLabelFrame.h"
#include "program/label/TLabelShapes.h"
#include "program/label/tests/LabelTestSupport.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using LabelTest::TCanvas;

COLORREF const kBlack = RGB(0, 0, 0);
COLORREF const kWhite = RGB(255, 255, 255);
COLORREF const kRed = RGB(255, 0, 0);
COLORREF const kBlue = RGB(0, 0, 255);
COLORREF const kSky = RGB(0, 128, 255);

// The frame's clip, its drawing, and the clip removed, as the unit does.
void DrawFrame(TCanvas& canvas, TLabelFrame& frame, TLabelDrawContext& context) {
  // The region belongs to the caller, which deletes it after use. The clip is lifted as well, or
  // later drawing on the same canvas would still be cut to this frame.
  HRGN const clip = frame.ClipToFrame(canvas.Gdi(), context);
  frame.Draw(canvas.Gdi(), context);
  ::SelectClipRgn(canvas.Handle(), nullptr);
  ::DeleteObject(clip);
}

TEST(LabelFrameDrawing, FrontFillsItsBackgroundAndCastsAShadowOnlyOnScreen) {
  for (bool printing : {false, true}) {
    TCanvas canvas(560, 560);
    // Units are hundredths of a millimetre and y grows upwards, so this front is 120.5 mm wide,
    // 119.5 mm high, and points further down have more negative y.
    TLabelCaseFrontFrame front(TRect(0, 0, 12050, -11950));
    front.BackgroundColor = kSky;
    TLabelDrawContext context = LabelTest::ScreenContext();
    context.Printing = printing;
    DrawFrame(canvas, front, context);
    EXPECT_EQ(kSky, canvas.At(6000, -6000));
    // The samples lie 0.6 mm outside the right and lower edges, where the shadow falls on screen;
    // printed, they stay paper white.
    EXPECT_EQ(printing ? kWhite : kBlack, canvas.At(12050 + 60, -6000)) << printing;
    EXPECT_EQ(printing ? kWhite : kBlack, canvas.At(6000, -11950 - 60)) << printing;
    EXPECT_EQ(kWhite, canvas.At(-60, 60)) << "the shadow lies right and below only";
    // Just 0.05 mm inside the top edge: on screen the outline covers this point, in print the
    // background reaches it.
    EXPECT_EQ(printing ? kSky : kBlack, canvas.At(6000, -5)) << "outline: black on screen";
  }
}

TEST(LabelFrameDrawing, TwoPageFrontShowsItsFoldInTheMiddle) {
  TCanvas canvas(1000, 560);
  TLabelCaseFrontFrame front(TRect(0, 0, 24100, -11950), true);
  TLabelDrawContext context = LabelTest::ScreenContext();
  DrawFrame(canvas, front, context);
  // The fold lies at 24100 / 2 = 12050. The neighbours are taken three pixels away, not in label
  // units, because the line is thin and its width is a matter of pixels.
  POINT const fold = canvas.ToPixel(12050, -6000);
  EXPECT_EQ(kBlack, canvas.AtPixel(fold.x, fold.y));
  EXPECT_EQ(kWhite, canvas.AtPixel(fold.x + 3, fold.y));
  EXPECT_EQ(kWhite, canvas.AtPixel(fold.x - 3, fold.y));
}

TEST(LabelFrameDrawing, BackShowsBothSpinesUnlessPrintingWithoutFrameLines) {
  for (bool printing : {false, true}) {
    TCanvas canvas(700, 560);
    TLabelCaseBackFrame back(TRect(0, 0, 15100, -11780), 650);
    TLabelDrawContext context = LabelTest::ScreenContext();
    context.Printing = printing;
    DrawFrame(canvas, back, context);
    // The spines are 650 wide, so their lines stand at 650 and at 15100 - 650 = 14450.
    for (int x : {650, 14450}) {
      POINT const p = canvas.ToPixel(x, -6000);
      EXPECT_EQ(printing ? kWhite : kBlack, canvas.AtPixel(p.x, p.y)) << x;
    }
    // Drawn again on the same canvas. In the printing round the spine line was still white, so the
    // black found below can come only from this second drawing.
    context.PrintFrameLines = true;
    DrawFrame(canvas, back, context);
    POINT const p = canvas.ToPixel(650, -6000);
    EXPECT_EQ(kBlack, canvas.AtPixel(p.x, p.y)) << "print frame lines draws them";
  }
}

TEST(LabelFrameDrawing, DiscClipsToItsRingAndItsShadowKeepsTheHole) {
  TCanvas canvas(560, 560);
  TLabelDiskFrame disc(TRect(0, 0, 11700, -11700), 3800);
  disc.BackgroundColor = kSky;
  TLabelDrawContext context = LabelTest::ScreenContext();
  // DrawFrame is not used here, because the clip has to stay in place for the red fill that
  // follows.
  HRGN const clip = disc.ClipToFrame(canvas.Gdi(), context);
  disc.Draw(canvas.Gdi(), context);
  // Anything drawn over the whole canvas lands on the ring only.
  HBRUSH const red = ::CreateSolidBrush(kRed);
  RECT const all = {-2000, 2000, 14000, -14000};
  ::FillRect(canvas.Handle(), &all, red);
  ::DeleteObject(red);
  ::SelectClipRgn(canvas.Handle(), nullptr);
  ::DeleteObject(clip);
  // The centre is at 5850, the outer radius 5850 and the hole's radius 1900. This point is 3950
  // from the centre and so on the ring; (300, -300) is about 7850 away and outside.
  EXPECT_EQ(kRed, canvas.At(1900, -5850)) << "on the ring";
  EXPECT_EQ(kWhite, canvas.At(5850, -5850)) << "the hole is outside the clip";
  EXPECT_EQ(kWhite, canvas.At(300, -300)) << "outside the disc";
  EXPECT_EQ(kBlack, canvas.At(11700 + 50, -5850)) << "the shadow right of the disc";
  EXPECT_EQ(kWhite, canvas.At(5850 + 80, -5850 - 80)) << "the shadow keeps its hole";
}

TEST(LabelFrameDrawing, CropMarksRunFromEightToThreeMillimetresOutside) {
  TCanvas canvas(560, 560, 60);
  TLabelCaseFrontFrame front(TRect(0, 0, 12050, -11950));
  TLabelDrawContext context;
  context.Printing = true;
  front.DrawCropMarks(canvas.Gdi(), context);
  // The marks run from 800 to 300 outside the corner. The samples lie 10 inside both ends and in
  // the middle; the point at 150, checked below, falls in the gap that keeps marks off the label.
  for (int x : {-790, -550, -310}) {
    EXPECT_EQ(kBlack, canvas.At(x, 0)) << x;
  }
  for (int y : {790, 550, 310}) {
    EXPECT_EQ(kBlack, canvas.At(0, y)) << y;
  }
  EXPECT_EQ(kWhite, canvas.At(-150, 0));
  EXPECT_EQ(kWhite, canvas.At(0, 150));
  EXPECT_EQ(kBlack, canvas.At(12050 + 550, -11950)) << "bottom-right to the right";
  EXPECT_EQ(kBlack, canvas.At(12050, -11950 - 550)) << "bottom-right downwards";
}

TEST(LabelFrameGeometry, BackPanelsSplitAtTheSpines) {
  TLabelCaseBackFrame back(TRect(0, 0, 15100, -11780), 650);
  struct Case {
    int x;
    TRect panel;
  };
  // A dividing line belongs to the panel on its right: 649 is still the left spine, 650 already
  // the middle, and 14450 the right spine.
  Case const cases[] = {
      {0, TRect(0, 0, 650, -11780)},           {649, TRect(0, 0, 650, -11780)},
      {650, TRect(650, 0, 14450, -11780)},     {14449, TRect(650, 0, 14450, -11780)},
      {14450, TRect(14450, 0, 15100, -11780)},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(c.panel, back.GetPanelRect(TPoint(c.x, -100))) << c.x;
  }
  TRect line;
  // Indexes 4 and 5 give the two spines as rectangles without width; 6 is refused, so a caller
  // counting upwards knows where to stop.
  ASSERT_TRUE(back.GetSnapLine(4, &line));
  EXPECT_EQ(TRect(650, 0, 650, -11780), line);
  ASSERT_TRUE(back.GetSnapLine(5, &line));
  EXPECT_EQ(TRect(14450, 0, 14450, -11780), line);
  EXPECT_FALSE(back.GetSnapLine(6, &line));
}

TEST(LabelFrameGeometry, TwoPageFrontHasTwoPagesAndFourEdges) {
  TLabelCaseFrontFrame front(TRect(0, 0, 24100, -11950), true);
  // The middle, 12050, already belongs to the right page. With TwoPages off the whole rectangle is
  // the one panel.
  EXPECT_EQ(TRect(0, 0, 12050, -11950), front.GetPanelRect(TPoint(12049, -10)));
  EXPECT_EQ(TRect(12050, 0, 24100, -11950), front.GetPanelRect(TPoint(12050, -10)));
  front.TwoPages = false;
  EXPECT_EQ(front.Rect, front.GetPanelRect(TPoint(100, -10)));
  TRect line;
  ASSERT_TRUE(front.GetSnapLine(3, &line));
  EXPECT_EQ(TRect(0, 0, 0, -11950), line);
  EXPECT_FALSE(front.GetSnapLine(4, &line));
  TLabelDiskFrame disc(TRect(0, 0, 11700, -11700), 3800);
  // A disc offers no straight edge to snap to, so even index 0 is refused.
  EXPECT_FALSE(disc.GetSnapLine(0, &line));
}

// Pictures: the left half red, the right half blue.
class LabelPictures : public ProgramTest::TLanguageFilesTest {
protected:
  // EXPECT is used because a googletest ASSERT returns without a value, which a function returning
  // a string cannot do.
  std::string Picture(char const* name, int width, int height) {
    std::string const file = Folder / name;
    EXPECT_TRUE(LabelTest::WriteBmp(file, width, height,
                                    [width](int x, int) { return x < width / 2 ? kRed : kBlue; }));
    return file;
  }
  ProgramTest::TScratchFolder Folder{"labelpictures"};
  // Collects the message boxes, so the tests can count the reports and compare their texts.
  ProgramTest::TBoxRecorder Boxes;
};

TEST_F(LabelPictures, OnePageFrontShowsTheLeftHalfOfAWidePicture) {
  struct Case {
    int width, height;
    COLORREF right;
  };
  // 700 × 1.5 is below 1200: a booklet's picture; 900 × 1.5 is not.
  Case const cases[] = {{1200, 700, kRed}, {1200, 900, kBlue}};
  for (Case const& c : cases) {
    TCanvas canvas(560, 560);
    TLabelCaseFrontFrame front(TRect(0, 0, 12050, -11950));
    front.Picture.SetFileName(TFileName(Picture("wide.bmp", c.width, c.height).c_str()), false);
    TLabelDrawContext context = LabelTest::ScreenContext();
    DrawFrame(canvas, front, context);
    EXPECT_EQ(kRed, canvas.At(1000, -6000));
    // The point lies at about 91 % of the width. Across the whole picture that is column 1095, in
    // the blue half; across the left half alone it is column 547, which is red.
    EXPECT_EQ(c.right, canvas.At(11000, -6000)) << c.height;
  }
}

TEST_F(LabelPictures, ImageProposesItsPicturesProportionsOnceLoaded) {
  TLabelImage image(TRect(0, 0, 8000, -1000), TFileName(Picture("p.bmp", 400, 300).c_str()));
  // Before the first drawing the picture's size is unknown and the proposed height comes back
  // unchanged. Drawing loads the picture, and then the width of 8000 gives 8000 × 300 / 400 =
  // 6000.
  EXPECT_EQ(1234, image.AdjustSize(8000, 1234)) << "not loaded yet";
  TCanvas canvas(400, 400);
  TLabelDrawContext context = LabelTest::ScreenContext();
  image.Draw(canvas.Gdi(), context);
  EXPECT_EQ(6000, image.AdjustSize(8000, 1234));
  EXPECT_EQ(kRed, canvas.At(1000, -500));
  EXPECT_EQ(kBlue, canvas.At(7000, -500));
  // The clone does not take over the loaded picture, so it answers with the proposed height again
  // until it is drawn itself.
  std::unique_ptr<TLabelObject> copy(image.Clone(true));
  EXPECT_EQ(1234, copy->AdjustSize(8000, 1234)) << "a copy loads its own picture";
  EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(LabelPictures, UnreadablePictureIsReportedOnceAndDrawnAsACross) {
  // A damaged file is named as damaged; a file of a kind the image library
  // does not read (WBMP) gets the unreadable-picture text.
  struct Case {
    char const* name;
    std::string content;
    bool damaged;
  };
  // The second content is given with its length because it starts with a zero byte, at which a
  // plain C string would end.
  Case const cases[] = {
      {"broken.bmp", "BM not a picture", true},
      {"mono.wbmp", std::string("\0\0\x09\x02\xFF\x80\xFF\x80", 8), false},
  };
  for (Case const& c : cases) {
    // One recorder serves both cases, so the boxes of the case before must go or the count of one
    // would fail.
    Boxes.Boxes.clear();
    std::string const name = Folder / c.name;
    ASSERT_TRUE(ProgramTest::WriteWholeFile(name, c.content));
    TLabelImage image(TRect(0, 0, 8000, -8000), TFileName(name.c_str()));
    TLabelDrawContext context = LabelTest::ScreenContext();
    // The image outlives both rounds and remembers its failure: the second drawing shows the cross
    // again but raises no second box.
    for (int round = 0; round < 2; ++round) {
      TCanvas canvas(400, 400);
      image.Draw(canvas.Gdi(), context);
      EXPECT_EQ(kBlack, canvas.At(4000, -4000)) << "the diagonals cross in the middle";
      // At this height the diagonals pass x = 1000 and x = 7000, so the point between them must
      // stay empty.
      EXPECT_EQ(kWhite, canvas.At(4000, -1000));
    }
    // An ASSERT, since the lines after it read the first box and must not run when there is none.
    ASSERT_EQ(1u, Boxes.Boxes.size()) << c.name;
    std::string const expected =
        c.damaged ? std::string(::GetStaticString(kMsgDamagedFile)) + "\n\n" + name
                  : std::string(ProgramText(kTextPictureUnreadable));
    EXPECT_EQ(expected, Boxes.Boxes[0].Text) << c.name;
    EXPECT_TRUE(image.Picture.HasFailed()) << c.name;
  }
}

TEST_F(LabelPictures, AFramePictureOfDamagedMetafileRecordsIsReportedOnce) {
  // Metafiles whose records once crashed or froze the program inside GDI: an
  // object index far beyond the table, a bitmap claiming rows the record
  // lacks, a stock object deleted, a pen of 134 million units, an ellipse a
  // hundred million units away.
  char const* const files[] = {
      "program-image-wmf-selectobject-index.wmf", "program-image-wmf-stretchdib-height.wmf",
      "program-image-emf-deleteobject-index.emf", "program-image-emf-pen-width-hang.emf",
      "program-image-emf-ellipse-memory.emf",
  };
  for (char const* file : files) {
    Boxes.Boxes.clear();
    std::string const name =
        SourceTreePath(std::string("imaging/image/tests/data/damaged/") + file);
    TLabelCaseFrontFrame front(TRect(0, 0, 12050, -11950));
    front.Picture.SetFileName(TFileName(name.c_str()), false);
    TLabelDrawContext context = LabelTest::ScreenContext();
    // The frame is kept and the canvas is new in both rounds, so the single box must come from
    // what the frame's picture remembers.
    for (int round = 0; round < 2; ++round) {
      TCanvas canvas(560, 560);
      DrawFrame(canvas, front, context);
      // A frame without its picture shows its background.
      EXPECT_EQ(front.BackgroundColor, canvas.At(6025, -5975)) << file;
    }
    ASSERT_EQ(1u, Boxes.Boxes.size()) << file;
    // The message is the general text, an empty line and the full path, which tells the user which
    // file is meant.
    EXPECT_EQ(std::string(::GetStaticString(kMsgDamagedFile)) + "\n\n" + name, Boxes.Boxes[0].Text)
        << file;
    EXPECT_TRUE(front.Picture.HasFailed()) << file;
  }
}

TEST_F(LabelPictures, MissingPictureDrawsNothingAndSaysNothing) {
  TLabelImage image(TRect(0, 0, 8000, -8000), TFileName((Folder / "none.bmp").c_str()));
  TCanvas canvas(400, 400);
  TLabelDrawContext context = LabelTest::ScreenContext();
  image.Draw(canvas.Gdi(), context);
  // Counts over the whole rectangle, so a cross anywhere would show. Unlike a damaged file, a
  // missing one is not marked as failed either.
  EXPECT_EQ(0, canvas.Count(RECT{0, 0, 8000, -8000}, kBlack));
  EXPECT_TRUE(Boxes.Boxes.empty());
  EXPECT_FALSE(image.Picture.HasFailed());
}

TEST_F(LabelPictures, TiledPictureRepeatsAtItsOwnSize) {
  TCanvas canvas(560, 560);
  TLabelCaseFrontFrame front(TRect(0, 0, 12050, -11950));
  front.Picture.SetFileName(TFileName(Picture("tile.bmp", 40, 40).c_str()), true);
  TLabelDrawContext context = LabelTest::ScreenContext();
  DrawFrame(canvas, front, context);
  // Asked after drawing, when the picture is loaded. A size of zero would move the sample points
  // onto the origin, so the check below stops the test first.
  TPoint const size = front.Picture.GetSize();
  ASSERT_GT(size.x, 0);
  // Each tile starts red on its left; the second tile's left half is red too.
  EXPECT_EQ(kRed, canvas.At(size.x / 4, -size.y / 2));
  EXPECT_EQ(kBlue, canvas.At(size.x * 3 / 4, -size.y / 2));
  // A quarter into the second column and halfway down the second row, so this shows repetition
  // both across and downwards.
  EXPECT_EQ(kRed, canvas.At(size.x + size.x / 4, -size.y - size.y / 2));
}

TEST(LabelShapeDrawing, LineRunsThroughTheMiddleOfItsRectangle) {
  struct Case {
    TRect rect;
    int flags;
    TPoint on, off;
  };
  // The longer side gives the direction, and a square counts as horizontal. The off points lie
  // inside the rectangle but away from its middle, showing that the line does not fill its box.
  Case const cases[] = {
      {TRect(0, 0, 5000, -200), TRect::eLeftRightHandles, TPoint(2500, -100), TPoint(2500, -5)},
      {TRect(0, 0, 200, -5000), TRect::eTopBottomHandles, TPoint(100, -2500), TPoint(5, -2500)},
      {TRect(0, 0, 3000, -3000), TRect::eLeftRightHandles, TPoint(1500, -1500), TPoint(1500, -500)},
  };
  for (Case const& c : cases) {
    TCanvas canvas(300, 300);
    TLabelLine line(c.rect);
    EXPECT_EQ(c.flags, line.GetLineFlags());
    TLabelDrawContext context = LabelTest::ScreenContext();
    line.Draw(canvas.Gdi(), context);
    EXPECT_EQ(kBlack, canvas.At(c.on.x, c.on.y));
    EXPECT_EQ(kWhite, canvas.At(c.off.x, c.off.y));
  }
}

TEST(LabelShapeDrawing, CircleWithoutBorderAndBackgroundStillShowsItsSelection) {
  TCanvas canvas(300, 300);
  TLabelCircle circle(TRect(1000, -1000, 5000, -5000));
  circle.DrawBorder = circle.DrawBackground = false;
  circle.Selected = true;
  TLabelDrawContext context = LabelTest::ScreenContext();
  // Draw leaves the selection out even though Selected is set; the handles come from the separate
  // DrawSelection call, after which black pixels must appear.
  circle.Draw(canvas.Gdi(), context);
  EXPECT_EQ(0, canvas.Count(RECT{900, -900, 5100, -5100}, kBlack));
  circle.DrawSelection(canvas.Gdi(), circle.ClassId, false, context);
  EXPECT_GT(canvas.Count(RECT{900, -900, 5100, -5100}, kBlack), 0);
}

TEST(LabelShapeDrawing, CircleFillsWithItsColoursAndThickBorder) {
  TCanvas canvas(300, 300);
  TLabelCircle circle(TRect(1000, -1000, 5000, -5000));
  circle.BackgroundColor = kSky;
  circle.BorderColor = kRed;
  // Thickness counts tenths of a millimetre, so 5 is 50 units, and the sample 10 units inside the
  // left edge falls within the border.
  circle.BorderThickness = 5;
  TLabelDrawContext context = LabelTest::ScreenContext();
  circle.Draw(canvas.Gdi(), context);
  EXPECT_EQ(kSky, canvas.At(3000, -3000));
  EXPECT_EQ(kRed, canvas.At(1010, -3000)) << "a half-millimetre border";
  // From the centre at 3000 this corner point is about 2690 away, beyond the radius of 2000.
  EXPECT_EQ(kWhite, canvas.At(1100, -1100)) << "outside the ellipse";
}

// The reader refuses values no label holds; objects made in memory are still
// held to what a label can hold on their way to GDI: a border of 67,108,868
// tenths of a millimetre draws as one of 20 cm, a rectangle reaching two
// billion units is cut at the drawing's reach, and every drawing ends.
TEST(LabelShapeDrawing, ValuesNoLabelHoldsAreHeldBeforeTheyReachGdi) {
  TCanvas canvas(300, 300);
  TLabelDrawContext context = LabelTest::ScreenContext();
  TLabelCircle circle(TRect(1000, -1000, 5000, -5000));
  circle.BorderThickness = 67108868;
  circle.BorderColor = kRed;
  circle.Draw(canvas.Gdi(), context);
  // Held to 20 cm the border is still 20000 units against a radius of 2000, so it reaches over the
  // centre.
  EXPECT_EQ(kRed, canvas.At(3000, -3000)) << "the border covers the whole circle";

  // The far end is cut but the start is not: the line's visible part must still run through the
  // middle of its height, at -2050.
  TLabelLine line(TRect(0, -2000, 2080363084, -2100));
  line.Thickness = 0x7FFFFFFF;
  line.Color = kBlue;
  line.Draw(canvas.Gdi(), context);
  EXPECT_EQ(kBlue, canvas.At(6000, -2050));

  // Left and right are swapped here, and so are top and bottom, on top of the huge sizes. No pixel
  // is checked for the box; what counts is that Draw returns.
  TLabelBoxText box(TRect(0, 0, -2080363084, 2080363084));
  box.Frame.BorderThickness = 1761607700;
  box.Frame.RoundCorners = true;
  box.Frame.CornerSize = 0x7FFFFFFF;
  box.Style.Font.lfHeight = 0x40000000;
  box.Style.ShownText = "A";
  box.Style.Margin = -0x7FFFFFFF;
  box.Draw(canvas.Gdi(), context);
}

TEST(LabelObjectDrawing, PlaceholderAndSelectionHandles) {
  TCanvas canvas(300, 300);
  TLabelCircle circle(TRect(1000, -1000, 5000, -5000));
  TLabelDrawContext context = LabelTest::ScreenContext();
  circle.DrawPlaceholder(canvas.Gdi(), context);
  // The placeholder is a grey outline, sampled halfway down the left edge.
  EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), canvas.At(1000, -3000));
  EXPECT_EQ(kWhite, canvas.At(3000, -3000)) << "hollow";

  circle.Selected = true;
  for (bool current : {false, true}) {
    // A new canvas for both rounds, so red handles from one cannot show up in the other.
    TCanvas selection(300, 300);
    circle.DrawSelection(selection.Gdi(), circle.ClassId, current, context);
    // The top-left handle is 100 × 100 inside the corner.
    EXPECT_EQ(current ? kRed : kWhite, selection.At(1050, -1050)) << current;
    EXPECT_EQ(kBlack, selection.At(1000, -1050)) << "its black outline";
  }
  // Wins over both Selected and the current flag: with the two of them set, no black pixel may
  // appear.
  context.HideSelection = true;
  TCanvas hidden(300, 300);
  circle.DrawSelection(hidden.Gdi(), circle.ClassId, true, context);
  EXPECT_EQ(0, hidden.Count(RECT{900, -900, 5100, -5100}, kBlack));
}

} // namespace
