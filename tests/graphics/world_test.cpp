/*
 * Checks the layer that converts world units to pixels and draws through the kit. A DayChart pairs
 * a kit with a World whose window and plot area give 639 / 24 = 26.625 pixels per unit across and
 * 349 / 200 = 1.745 per unit up. The transform tests fix rounding, truncation and saturation; the
 * drawing tests build on those numbers and compare pen position and lit pixels. The pen position
 * carries over from one call to the next, so the order of moves and draws matters, and cases that
 * need a blank frame build a new DayChart.
 */
#include "graphics/world.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "graphics_test_support.h"

namespace hydral {
namespace {

using testing::boundsOf;
using testing::KitFixture;

constexpr std::uint8_t kPen = 15;

// The chart window of a day on the 640x350 screen: plotWidth 639, plotHeight 349.
struct DayChart : KitFixture {
    // The base class is constructed first, so kit exists by the time World takes it; the window is
    // set in the constructor body, once world exists.
    World world{kit, PlotArea{639, 349}};
    DayChart() : KitFixture(0x230) { setWorldWindow(world, 0.0f, 24.0f, 0.0f, 200.0f); }
};

enum class Transform { X, Y, DX, DY };

struct TransformCase {
    const char* what;
    Transform transform;
    float value;
    std::int16_t expected;
};

// Positions outside the window are not clipped to the plot area, just to the 16-bit range: y = -10
// lies 210 below yMax, 210 x 1.745 = 366.45, so row 366.
TEST(WorldTransforms, MapTheWindowOntoTheDrawingArea) {
    constexpr float kHuge = 3.0e38f;  // past the float range once scaled: saturates
    const TransformCase cases[] = {
        {"x at xMin", Transform::X, 0.0f, 0},
        {"x at xMax", Transform::X, 24.0f, 639},
        {"319.5 truncated", Transform::X, 12.0f, 319},
        {"left of xMin, -0.5 truncated toward zero", Transform::X, -12.0f / 639.0f, 0},
        {"further left", Transform::X, -1.0f, -26},
        // 2.99999994 in double, 3.0 once rounded to a float: the rounding comes first.
        {"rounded to float before truncation", Transform::X, 0.11267605423927307f, 3},
        {"far right saturates", Transform::X, kHuge, 32767},
        {"far left saturates", Transform::X, -kHuge, -32768},
        {"y at yMax", Transform::Y, 200.0f, 0},
        {"y at yMin", Transform::Y, 0.0f, 349},
        {"174.5 truncated", Transform::Y, 100.0f, 174},
        {"y rounded to float first", Transform::Y, 173.06590270996094f, 47},
        {"below yMin", Transform::Y, -10.0f, 366},
        {"dy of 2 goes up", Transform::DY, 2.0f, -3},
        {"dy of -2 goes down", Transform::DY, -2.0f, 3},
        {"dy rounded to float first", Transform::DY, 2.8653295040130615f, -5},
        {"dx of 1", Transform::DX, 1.0f, 26},
        {"dx of -1 truncated toward zero", Transform::DX, -1.0f, -26},
        {"dx rounded to float first", Transform::DX, 0.11267605423927307f, 3},
        {"NaN gives 0", Transform::X, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    DayChart chart;
    for (const TransformCase& c : cases) {
        std::int16_t got = 0;
        switch (c.transform) {
            case Transform::X:
                got = screenX(chart.world, c.value);
                break;
            case Transform::Y:
                got = screenY(chart.world, c.value);
                break;
            case Transform::DX:
                got = screenDX(chart.world, c.value);
                break;
            case Transform::DY:
                got = screenDY(chart.world, c.value);
                break;
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// A window without width or height would mean a division by zero; positions and distances alike
// come out as 0 instead.
TEST(WorldTransforms, AnEmptyWindowGivesPixelZero) {
    DayChart chart;
    setWorldWindow(chart.world, 5.0f, 5.0f, 7.0f, 7.0f);
    EXPECT_EQ(screenX(chart.world, 100.0f), 0);
    EXPECT_EQ(screenY(chart.world, -3.0f), 0);
    EXPECT_EQ(screenDX(chart.world, 1.0f), 0);
    EXPECT_EQ(screenDY(chart.world, 1.0f), 0);
}

TEST(WorldDrawing, MovesAndLinesGoThroughTheTransforms) {
    DayChart chart;
    moveToWorld(chart.world, 12.0f, 100.0f);
    std::int16_t x = 0;
    std::int16_t y = 0;
    chart.kit.penPosition(x, y);
    EXPECT_EQ(x, 319);
    EXPECT_EQ(y, 174);
    // The offset is truncated by itself and then added: 319 + 26 = 345, while mapping x = 13
    // directly gives 346.125 and so 346. Relative and absolute calls can differ by a pixel.
    moveByWorld(chart.world, 1.0f, 2.0f);
    chart.kit.penPosition(x, y);
    EXPECT_EQ(x, 345);
    EXPECT_EQ(y, 171);
    // Returns exactly to (319, 174), because truncation toward zero treats both signs alike: -26
    // and +3 undo +26 and -3.
    lineByWorld(chart.world, -1.0f, -2.0f);
    lineToWorld(chart.world, 24.0f, 100.0f);
    chart.kit.penPosition(x, y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 174);
    const testing::PixelBounds lit = boundsOf(chart.kit.frame(), kPen);
    EXPECT_EQ(lit.left, 319);
    EXPECT_EQ(lit.top, 171);
    EXPECT_EQ(lit.right, 639);
    EXPECT_EQ(lit.bottom, 174);
}

TEST(WorldDrawing, PolylineSkipsPointOneAndDrawsNothingForOnePoint) {
    // In pixels: (0, 349), (319, 174) and (639, 0).
    const std::vector<WorldPoint> points{{0.0f, 0.0f}, {12.0f, 100.0f}, {24.0f, 200.0f}};
    const std::span<const WorldPoint> all(points);
    for (std::size_t n : {0u, 1u}) {
        DayChart chart;
        moveToWorld(chart.world, points[0].x, points[0].y);
        polylineWorld(chart.world, all.first(n));
        EXPECT_EQ(testing::countPixels(chart.kit.frame(), kPen), 0) << "n = " << n;
    }
    DayChart chart;
    // The polyline starts at the pen and not at its first point, so the caller has to move there
    // beforehand.
    moveToWorld(chart.world, points[0].x, points[0].y);
    polylineWorld(chart.world, all.first(2));
    const testing::PixelBounds one = boundsOf(chart.kit.frame(), kPen);
    EXPECT_EQ(one.left, 0);
    EXPECT_EQ(one.bottom, 349);
    EXPECT_EQ(one.right, 319);
    EXPECT_EQ(one.top, 174);
    polylineWorld(chart.world, all);  // from the pen, now at point 2, to 2 and on to 3
    EXPECT_EQ(chart.kit.frame().pixel(639, 0), kPen);
}

TEST(WorldDrawing, FrameAndOutlineLeaveThePenAndNegativeOutlineMirrors) {
    DayChart chart;
    // 1 x 26.625 and (200 - 180) x 1.745 = 34.9 put the pen at (26, 34), one corner of the frame;
    // the opposite corner is (319, 174).
    moveToWorld(chart.world, 1.0f, 180.0f);
    frameToWorld(chart.world, 12.0f, 100.0f);
    std::int16_t x = 0;
    std::int16_t y = 0;
    chart.kit.penPosition(x, y);
    EXPECT_EQ(x, 26);
    EXPECT_EQ(y, 34);
    const testing::PixelBounds framed = boundsOf(chart.kit.frame(), kPen);
    EXPECT_EQ(framed.left, 26);
    EXPECT_EQ(framed.top, 34);
    EXPECT_EQ(framed.right, 319);
    EXPECT_EQ(framed.bottom, 174);
    EXPECT_EQ(chart.kit.frame().pixel(100, 100), 0) << "an outline, not a fill";

    // screenDX(2) = 53, screenDY(50) = -87: from (100, 200) and from the opposite corner with
    // the distances negated, the same outline.
    DayChart forward;
    forward.kit.moveTo(100, 200);
    outlineBy(forward.world, 2.0f, 50.0f);
    forward.kit.penPosition(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    DayChart backward;
    backward.kit.moveTo(153, 113);
    outlineBy(backward.world, -2.0f, -50.0f);
    backward.kit.penPosition(x, y);
    EXPECT_EQ(x, 153);
    EXPECT_EQ(y, 113);
    EXPECT_EQ(forward.kit.frame().pixels, backward.kit.frame().pixels);
    const testing::PixelBounds outline = boundsOf(forward.kit.frame(), kPen);
    EXPECT_EQ(outline.left, 100);
    EXPECT_EQ(outline.top, 113);
    EXPECT_EQ(outline.right, 153);
    EXPECT_EQ(outline.bottom, 200);
    // Two sides of 54 columns (100 to 153) and two of 88 rows (113 to 200) less the corners
    // already counted, so 86.
    EXPECT_EQ(outline.count, 2 * 54 + 2 * 86);
}

TEST(WorldDrawing, CrossMarkerIsTwoUnitsWideEightHighAndEndsAtItsCentre) {
    DayChart chart;
    chart.kit.moveTo(90, 110);
    // screenDX(1) = 26 and screenDY(4) = -6; the move (dx, dy) = (0.5, 5.8) is (13, -10).
    drawCrossMarker(chart.world, 0.5f, 5.8f);
    std::int16_t x = 0;
    std::int16_t y = 0;
    chart.kit.penPosition(x, y);
    EXPECT_EQ(x, 103);
    EXPECT_EQ(y, 100);
    const testing::PixelBounds cross = boundsOf(chart.kit.frame(), kPen);
    EXPECT_EQ(cross.left, 103 - 26);
    EXPECT_EQ(cross.right, 103 + 26);
    EXPECT_EQ(cross.top, 100 - 6);
    EXPECT_EQ(cross.bottom, 100 + 6);
    // 13 rows (94 to 106) plus 53 columns (77 to 129), with the shared centre pixel counted once.
    EXPECT_EQ(cross.count, 13 + 53 - 1);
    EXPECT_EQ(chart.kit.frame().pixel(103, 94), kPen);
    EXPECT_EQ(chart.kit.frame().pixel(77, 100), kPen);
}

TEST(WorldDrawing, LabelStandsTwoUnitsAboveThePenWhichStays) {
    DayChart chart;
    setLabelAlign(chart.world, 1, 4);  // left, baseline
    chart.kit.moveTo(80, 143);
    drawLabel(chart.world, "AB", 1);
    drawLabel(chart.world, "AB", 1);  // overprints: the pen did not move
    std::int16_t x = 0;
    std::int16_t y = 0;
    chart.kit.penPosition(x, y);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 143);
    // screenDY(2) = -3: the 8x14 character box ends on row 140, so it spans rows 127..140.
    const testing::PixelBounds text = boundsOf(chart.kit.frame(), kPen);
    EXPECT_GE(text.top, 127);
    EXPECT_LE(text.bottom, 140);
    EXPECT_GE(text.left, 80);
    EXPECT_LE(text.right, 87);
    // Pixel column 80 is text column 80 / 8 = 10, and the box top at 127 falls in text row 9,
    // which starts at 9 x 14 = 126: the label need not sit on the cell grid.
    EXPECT_EQ(chart.kit.frame().cell(10, 9).ch, 'A');
    EXPECT_EQ(chart.kit.frame().cell(11, 9).ch, 0) << "n = 1 draws one character";
}

TEST(WorldDrawing, LabelAlignAndLineStyleMapOntoTheKit) {
    struct AlignCase {
        int h, v;
        const char* text;
        int left, right;  // expected span of the text box across, for a pen at x = 160
    };
    // Two 8-pixel characters are 16 wide: the left-aligned box starts at the pen, the centred one
    // at 160 - 8 = 152, and the right-aligned one ends at 159, just before the pen.
    const AlignCase aligns[] = {
        {1, 4, "AB", 160, 175}, {2, 4, "AB", 152, 167}, {3, 4, "AB", 144, 159}};
    for (const AlignCase& c : aligns) {
        DayChart chart;
        // The background colour fills the character box, blank parts included, so its edges can be
        // measured; the glyph's own pixels need not reach them.
        chart.kit.setBackgroundColour(2);
        setLabelAlign(chart.world, c.h, c.v);
        chart.kit.moveTo(160, 100);
        drawLabel(chart.world, c.text, 2);
        const testing::PixelBounds box = boundsOf(chart.kit.frame(), 2);
        EXPECT_EQ(box.left, c.left) << "h = " << c.h;
        EXPECT_EQ(box.right, c.right) << "h = " << c.h;
    }
    struct VerticalCase {
        int v;
        int top;  // top of the 14-row box for a pen at y = 100 moved up to 97
    };
    // Value 2 raises the box by half its height, 97 - 7 = 90; 3 and 4 both put its last row on 97,
    // so the top is 97 - 13 = 84.
    for (const VerticalCase& c :
         {VerticalCase{1, 97}, VerticalCase{2, 90}, VerticalCase{3, 84}, VerticalCase{4, 84}}) {
        DayChart chart;
        chart.kit.setBackgroundColour(2);
        setLabelAlign(chart.world, 1, c.v);
        chart.kit.moveTo(160, 100);
        drawLabel(chart.world, "A", 1);
        EXPECT_EQ(boundsOf(chart.kit.frame(), 2).top, c.top) << "v = " << c.v;
    }

    const int expected[10] = {0, 0, 4, 7, 6, 5, 3, 2, 4, 4};
    for (int index = 0; index < 10; ++index)
        EXPECT_EQ(dashStyleForLineStyle(index), expected[index]) << "index " << index;
    // Indices just outside the table of ten give dash style 0.
    EXPECT_EQ(dashStyleForLineStyle(-1), 0);
    EXPECT_EQ(dashStyleForLineStyle(10), 0);

    // Style 3 selects the kit's style 7 (p and q are of no account).
    DayChart chart;
    constexpr std::uint8_t kDashDot[] = {10, 4, 2, 4};
    // Run lengths alternate on and off: 10 + 4 + 2 + 4 = 20 pixels, so the 40 pixels drawn below
    // show the pattern twice.
    chart.kit.defineDashStyle(7, 4, kDashDot);
    selectLineStyle(chart.world, 3, 99, -5);
    chart.kit.moveTo(0, 10);
    chart.kit.lineTo(39, 10);
    EXPECT_EQ(testing::rowPattern(chart.kit.frame(), 10, 0, 39, kPen),
              "##########....##....##########....##....");
}

TEST(WorldDrawing, ClearGraphicsScreenErasesOnlyTheTextArea) {
    KitFixture fixture(0x8);  // 720x348: the 25 rows end at 324
    // 25 text rows of 13 pixels cover rows 0 to 324, so plotHeight is the last of them and rows
    // 325 to 347 lie below the text area.
    World world{fixture.kit, PlotArea{719, 324}};
    fixture.kit.fillRect(fixture.kit.screenRect(), 1);  // all in the pen colour
    fixture.kit.setVirtualRect({0, 0, 640, 200});
    // The clear has to cover the full 720-pixel width even with a 640x200 virtual rectangle in
    // force.
    fixture.kit.setBackgroundColour(4);
    clearGraphicsScreen(world);
    const Framebuffer& frame = fixture.kit.frame();
    // Rows 324 and 325 bracket the edge: the last one erased and the first one kept.
    EXPECT_EQ(testing::countPixelsInRow(frame, 0, 4), 720);
    EXPECT_EQ(testing::countPixelsInRow(frame, 324, 4), 720);
    EXPECT_EQ(testing::countPixelsInRow(frame, 325, kPen), 720);
    EXPECT_EQ(testing::countPixelsInRow(frame, 347, kPen), 720);
    // Virtual coordinates are off afterwards: plain pixels again.
    fixture.kit.moveTo(700, 300);
    std::int16_t x = 0;
    std::int16_t y = 0;
    fixture.kit.penPosition(x, y);
    EXPECT_EQ(x, 700);
    EXPECT_EQ(y, 300);
}

}  // namespace
}  // namespace hydral
