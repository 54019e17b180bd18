// The graph of stored results: the page, the axis caption, reference bars, legend lines, curves
// with clamping and zero-width axes, scatter symbols, curve colours, and the reading of stored
// values from the ring.
#include "present/replot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "graphics/startup.h"
#include "screen/screen_test_support.h"
#include "support/golden.h"

namespace hydral::testing {
namespace {

struct ReplotFixture : ScreenFixture {
    ColourRoles colours;
    World world{kit};
    ChartFrame frame;
    PlotWindow window;
    RunSettings settings;
    ReplotPage page{world, rows, colours, frame, window, settings};

    ReplotFixture() : ScreenFixture(0x232) {  // 640x480, 16 colours
        world.area = plotAreaOf(kit);
        colours.plot1 = 2;
        colours.plot2 = 3;
        colours.plot3 = 4;
        colours.plot4 = 5;
        colours.plot5 = 6;
        settings.selectedCodes = {78, 77, 48, 32, 34, 59, 62, 35};
        setReplotLayout(window, frame);
        drawReplotFrame(page);
    }

    int px(float x) const { return screenX(world, x); }
    int py(float y) const { return screenY(world, y); }
    int pixelAt(float x, float y) const { return kit.frame().pixel(px(x), py(y)); }

    // How many pixels of the horizontal run of `length` world units from (x, y) are in `colour`.
    int runPixels(float x, float y, float length, int colour) const {
        int n = 0;
        for (int p = px(x); p < px(x + length); ++p) n += kit.frame().pixel(p, py(y)) == colour;
        return n;
    }
    int columnPixels(float x, float y, float length, int colour) const {
        int n = 0;
        for (int p = py(y + length) + 1; p <= py(y); ++p)
            n += kit.frame().pixel(px(x), p) == colour;
        return n;
    }
};

// The line style in force is solid: a line drawn now has every pixel set.
void expectSolidPen(ReplotFixture& f) {
    f.rows.setTextColour(f.colours.plot4);
    moveToWorld(f.world, 10.0f, 100.0f);
    lineByWorld(f.world, 60.0f, 0.0f);
    EXPECT_EQ(f.runPixels(10.0f, 100.0f, 60.0f, f.colours.plot4), f.px(70.0f) - f.px(10.0f));
}

TEST(ReplotSlots, CodesFindTheirStoredQuantityTabulatedFirst) {
    PlotWindow window;
    ChartFrame frame;
    setReplotLayout(window, frame);
    struct Case {
        std::array<std::int16_t, 8> selected;
        int code;
        int slot;
    };
    const std::array<std::int16_t, 8> standard{78, 77, 48, 32, 34, 59, 62, 35};
    const std::array<std::int16_t, 8> withFixed{56, 1, 48, 32, 34, 59, 62, 35};
    const Case cases[] = {
        {standard, 0, 1},
        {standard, 1, 2},
        {standard, 2, 3},
        {standard, 56, 4},
        {standard, 78, 7},
        {standard, 48, 9},
        {standard, 35, 14},
        {standard, 99, kNoSlot},
        {standard, 3, kNoSlot},
        // A selected code that is also a fixed one plots the tabulated value.
        {withFixed, 56, 7},
        {withFixed, 1, 8},
        {withFixed, 2, 3},
    };
    for (const Case& c : cases) {
        RunSettings settings;
        settings.selectedCodes = c.selected;
        SCOPED_TRACE("code " + std::to_string(c.code));
        const std::int16_t slot = slotOfCode(window, settings, c.code);
        EXPECT_EQ(slot, c.slot);
        if (slot != kNoSlot) {
            EXPECT_EQ(codeOfSlot(window, settings, slot), c.code);
        }
    }
    RunSettings settings;
    EXPECT_EQ(codeOfSlot(window, settings, 5), 0);  // slots 5 and 6 hold nothing
    EXPECT_EQ(codeOfSlot(window, settings, 14), settings.selectedCodes[7]);
}

SeriesPoint pointAt(float t) {
    SeriesPoint p;
    p.time = t;
    p.systolic = 120.0f + t;
    p.diastolic = 80.0f;
    p.heartRate = 70.0f;
    for (std::size_t k = 0; k < p.tabulated.size(); ++k)
        p.tabulated[k] = t * static_cast<float>(k + 1);
    return p;
}

TEST(ReplotStoredValues, OldestFirstFromTheRingWithTheirRange) {
    StoredSeries series;
    StoredValues values;
    readStoredValues(series, kTimeSlot, values);
    EXPECT_EQ(values.count, 0);

    // 103 points: the ring has dropped the first three, and its oldest is index 4.
    for (int i = 1; i <= 103; ++i) storePoint(series, pointAt(static_cast<float>(i)));
    readStoredValues(series, kTimeSlot, values);
    ASSERT_EQ(values.count, 100);
    EXPECT_EQ(values.data[0], 4.0f);
    EXPECT_EQ(values.data[96], 100.0f);
    EXPECT_EQ(values.data[97], 101.0f);  // ring index 1 follows index 100
    EXPECT_EQ(values.data[99], 103.0f);
    EXPECT_EQ(values.minimum, 4.0f);
    EXPECT_EQ(values.maximum, 103.0f);

    readStoredValues(series, 14, values);  // the eighth tabulated variable
    EXPECT_EQ(values.data[0], 32.0f);
    EXPECT_EQ(values.maximum, 824.0f);

    // The range starts from 10000 and -10000: values beyond them leave those ends.
    emptyStoredSeries(series);
    for (int i = 0; i < 3; ++i) storePoint(series, pointAt(20000.0f));
    readStoredValues(series, kTimeSlot, values);
    EXPECT_EQ(values.count, 3);
    EXPECT_EQ(values.minimum, 10000.0f);
    EXPECT_EQ(values.maximum, 20000.0f);
}

TEST(ReplotPage, EmptyGraphPageAndHorizontalCaption) {
    ReplotFixture f;
    EXPECT_EQ(f.frame.xOrigin, 100.0f);
    EXPECT_EQ(f.frame.yOrigin, 185.0f);
    // The plot rectangle and the outer frame, in the colour in force.
    EXPECT_EQ(f.pixelAt(100.0f, 185.0f), f.colours.foreground);
    EXPECT_EQ(f.pixelAt(400.0f, 465.0f), f.colours.foreground);
    EXPECT_EQ(f.columnPixels(100.0f, 185.0f, 280.0f, f.colours.foreground),
              f.py(185.0f) - f.py(465.0f));
    EXPECT_EQ(f.pixelAt(0.1f, 160.0f), f.colours.foreground);
    EXPECT_EQ(f.pixelAt(719.9f, 479.9f), f.colours.foreground);

    f.window.xSlot = 9;  // the mean pressure among the standard codes
    f.window.xLow = 60.0f;
    f.window.xHigh = 123.4567f;
    drawXAxisCaption(f.page);
    const std::string first = screenText(f.kit.frame());
    f.window.xSlot = kTimeSlot;
    f.window.xLow = -2.5f;
    f.window.xHigh = 99999.0f;  // too wide for its field
    drawXAxisCaption(f.page);
    EXPECT_TRUE(matchesGolden(
        std::filesystem::path(HYDRAL_TEST_DIR) / "golden" / "replot_page_captions.txt",
        first + "--- time axis\n" + screenText(f.kit.frame())));
}

// Bars: dashed inside the range, solid on the far edge of the rectangle; each labelled F6.1.
TEST(ReplotPage, ReferenceBarsDashedInsideSolidOnTheFarEdge) {
    ReplotFixture f;
    const int fg = f.colours.foreground;
    f.window.yBars = {{50.0f, 100.0f}, 2};
    drawYAxisBars(f.page, 0.0f, 100.0f);
    const int width = f.px(399.0f) - f.px(100.0f);
    EXPECT_LT(f.runPixels(100.0f, 325.0f, 299.0f, fg), width);  // 50: dashed, at half height
    EXPECT_GT(f.runPixels(100.0f, 325.0f, 299.0f, fg), 0);

    f.window.xSlot = kTimeSlot;
    f.window.xLow = 6.0f;
    f.window.xHigh = 30.0f;
    f.window.xBars = {{18.0f, 30.0f}, 2};
    drawXAxisCaption(f.page);
    const int height = f.py(185.0f) - f.py(464.0f);
    EXPECT_LT(f.columnPixels(250.0f, 185.0f, 279.0f, fg), height);  // 18: dashed, halfway
    EXPECT_GT(f.columnPixels(250.0f, 185.0f, 279.0f, fg), 0);

    // The labels: F6.1 at (xOrigin - 60, y + 5) and at (x - 35, 180).
    const std::string screen = screenText(f.kit.frame());
    EXPECT_NE(screen.find("  50.0"), std::string::npos);
    EXPECT_NE(screen.find(" 100.0"), std::string::npos);
    EXPECT_NE(screen.find("  18.0"), std::string::npos);
    EXPECT_NE(screen.find("  30.0"), std::string::npos);

    // The solid ones, against a fresh page so that the frame's own edges do not count: a bar at
    // the top of the range lies on the rectangle's top edge, drawn there again in a plot colour.
    ReplotFixture g;
    g.rows.setTextColour(g.colours.plot3);
    g.window.yBars = {{50.0f, 100.0f}, 2};
    drawYAxisBars(g.page, 0.0f, 100.0f);
    EXPECT_EQ(g.runPixels(100.0f, 465.0f, 299.0f, g.colours.plot3), width);
    g.window.xLow = 6.0f;
    g.window.xHigh = 30.0f;
    g.window.xBars = {{18.0f, 30.0f}, 2};
    drawXAxisCaption(g.page);
    EXPECT_EQ(g.columnPixels(400.0f, 185.0f, 279.0f, g.colours.plot3), height);
    expectSolidPen(g);  // solid again after the bars
}

// An axis of zero width accepts one bar, at its only value; it goes where that axis's points go,
// to the rectangle's low edge, and keeps the line style in force (solid on a fresh page).
TEST(ReplotPage, ABarOnAnAxisOfZeroWidthStandsOnItsLowEdge) {
    ReplotFixture f;
    f.rows.setTextColour(f.colours.plot3);
    f.window.yBars = {{50.0f}, 1};
    drawYAxisBars(f.page, 50.0f, 50.0f);
    EXPECT_EQ(f.runPixels(100.0f, 185.0f, 299.0f, f.colours.plot3), f.px(399.0f) - f.px(100.0f));
    f.window.xLow = 7.0f;
    f.window.xHigh = 7.0f;
    f.window.xBars = {{7.0f}, 1};
    drawXAxisCaption(f.page);
    EXPECT_EQ(f.columnPixels(100.0f, 185.0f, 279.0f, f.colours.plot3), f.py(185.0f) - f.py(464.0f));
    const std::string screen = screenText(f.kit.frame());
    EXPECT_NE(screen.find("  50.0"), std::string::npos);
    EXPECT_NE(screen.find("   7.0"), std::string::npos);
}

TEST(ReplotCurves, ColoursOfTheCurves) {
    ColourRoles colours;
    colours.plot1 = 2;
    colours.plot2 = 3;
    colours.plot3 = 4;
    colours.plot4 = 5;
    colours.plot5 = 6;
    const int expected[] = {2, 3, 4, 5, 6, 2, 3, 4, 5, 6, 2};
    for (int curve = 1; curve <= 11; ++curve)
        EXPECT_EQ(curveColour(colours, curve), expected[curve - 1]) << "curve " << curve;
}

// Points outside the range are drawn on the rectangle's edge; an axis of zero width puts every
// point on its low edge; a value that is not a number goes to the low edge too.
TEST(ReplotCurves, LinesAreClampedIntoTheRectangle) {
    ReplotFixture f;
    const int colour = f.colours.plot2;
    f.rows.setTextColour(colour);
    f.window.lineStyle = kSolidStyle;
    f.window.xLow = 0.0f;
    f.window.xHigh = 10.0f;
    const std::vector<float> xs{0.0f, 5.0f, 10.0f, 20.0f};
    const std::vector<float> ys{50.0f, 500.0f, 50.0f, -100.0f};
    plotCurve(f.page, xs, ys, 4, 0.0f, 100.0f, 'X');
    EXPECT_EQ(f.pixelAt(100.0f, 325.0f), colour);  // (0, 50)
    EXPECT_EQ(f.pixelAt(250.0f, 465.0f), colour);  // (5, 500) on the top edge
    EXPECT_EQ(f.pixelAt(400.0f, 325.0f), colour);  // (10, 50)
    EXPECT_EQ(f.pixelAt(400.0f, 185.0f), colour);  // (20, -100) in the bottom right corner
    EXPECT_EQ(f.pixelAt(400.0f, 300.0f), colour);  // the last segment runs down the right edge

    ReplotFixture z;
    z.rows.setTextColour(colour);
    z.window.lineStyle = kSolidStyle;
    z.window.xLow = 7.0f;
    z.window.xHigh = 7.0f;
    const std::vector<float> nan{std::numeric_limits<float>::quiet_NaN(), 30.0f, 40.0f};
    plotCurve(z.page, std::vector<float>{1.0f, 2.0f, 3.0f}, nan, 3, 20.0f, 40.0f, 'X');
    // All on the left edge, from the bottom (the value that is not a number) to the top.
    EXPECT_EQ(z.columnPixels(100.0f, 185.0f, 280.0f, colour), z.py(185.0f) - z.py(465.0f));
    EXPECT_NE(z.pixelAt(101.0f, 300.0f), colour);

    // A vertical axis of zero width: every point on the bottom edge.
    ReplotFixture b;
    b.rows.setTextColour(colour);
    b.window.lineStyle = kSolidStyle;
    b.window.xLow = 0.0f;
    b.window.xHigh = 10.0f;
    plotCurve(b.page, std::vector<float>{0.0f, 10.0f}, std::vector<float>{3.0f, 9.0f}, 2, 5.0f,
              5.0f, 'X');
    EXPECT_EQ(b.runPixels(100.0f, 185.0f, 300.0f, colour), b.px(400.0f) - b.px(100.0f));
}

TEST(ReplotCurves, ScatterSymbolsAndLegendLines) {
    ReplotFixture f;
    f.window.xLow = 0.0f;
    f.window.xHigh = 10.0f;
    f.window.ySlot = 9;  // code 48
    f.window.lineStyle = kScatterStyle;
    f.window.curveNumber = 1;
    drawCurveLegend(f.page, 77.25f, 93.0f, 'o');
    plotCurve(f.page, std::vector<float>{0.0f, 5.0f}, std::vector<float>{80.0f, 90.0f}, 2, 77.25f,
              93.0f, 'o');
    // The second curve: a dashed line in the next colour, its legend line 20 units lower.
    f.rows.setTextColour(f.colours.foreground);
    f.window.curveNumber = 2;
    f.window.ySlot = 2;  // systolic, code 1
    f.window.lineStyle = 3;
    drawCurveLegend(f.page, 0.0f, 100.0f, 'o');
    EXPECT_GT(f.runPixels(480.0f, 330.0f, 40.0f, f.colours.plot2), 0);  // sample at yL - 10
    EXPECT_LT(f.runPixels(480.0f, 330.0f, 40.0f, f.colours.plot2),
              f.px(520.0f) - f.px(480.0f));  // dashed
    expectSolidPen(f);

    const Framebuffer& frame = f.kit.frame();
    // The scatter symbol is centred at (px + 2.4, py - 2), in the curve's colour.
    const float sx = 100.0f + 5.0f * 300.0f / 10.0f + 2.4f;
    const float sy = (90.0f - 77.25f) * 280.0f / (93.0f - 77.25f) + 185.0f - 2.0f;
    const TextCell& symbol = frame.cell(f.px(sx) / frame.cellWidth, f.py(sy) / frame.cellHeight);
    EXPECT_EQ(symbol.ch, 'o');
    EXPECT_EQ(symbol.pen, f.colours.plot1);
    EXPECT_TRUE(
        matchesGolden(std::filesystem::path(HYDRAL_TEST_DIR) / "golden" / "replot_legend_lines.txt",
                      screenText(frame)));
}

}  // namespace
}  // namespace hydral::testing
