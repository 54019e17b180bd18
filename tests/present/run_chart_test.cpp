// The run chart driven as the main program drives it: pages and timescales across runs, the
// points and their joining lines, the value boxes in the unit set shown, the table modes, the
// change panel and its marks.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "chart_fixture.h"
#include "screen/record_format.h"
#include "stored_points.h"

namespace hydral {
namespace {

using testing::ChartFixture;
using testing::pointsStored;

// Text rows of the chart on the 640x480 screen (19-pixel cells).
constexpr int kPresetRow = 14;
constexpr int kTimeLabelRow = 16;
constexpr int kTimeCaptionRow = 17;
constexpr int kBoxValueRow = 20;
constexpr int kHeadingRow = 22;

// Splitting on white space lets a test compare the words of a row without its column padding; a
// blank row gives an empty vector.
std::vector<std::string> tokensOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    return tokens;
}

// Both corners are counted, and a range whose end lies before its start counts 0.
int pixelsIn(const Framebuffer& frame, std::uint8_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += frame.pixel(x, y) == colour;
    return n;
}

// Whether any heart-rate (plot2) pixel lies strictly between the markers of two times on the
// page, at least 4 pixels clear of each marker's 3-pixel arms.
bool heartRateJoined(const ChartFixture& f, float t1, float t2) {
    // Hours since the page start times the scale give the world x: t = 7 on a page from 6 at 9
    // units an hour lies at 9. When two markers stand fewer than 8 pixels apart, the range x1 + 4
    // to x2 - 4 is empty and even joined points report false, so the tests that call this first
    // ask for the 12-hour scale.
    const int x1 =
        screenX(f.world, (t1 - static_cast<float>(f.frame.pageStartHour)) * f.frame.hoursScale);
    const int x2 =
        screenX(f.world, (t2 - static_cast<float>(f.frame.pageStartHour)) * f.frame.hoursScale);
    const int top = screenY(f.world, 330.0f);
    // Screen rows grow downward, so taking 1 off keeps the row of y = 30 itself out of the count.
    const int bottom = screenY(f.world, 30.0f) - 1;
    return pixelsIn(f.frameBuffer(), static_cast<std::uint8_t>(f.colours.plot2), x1 + 4, top,
                    x2 - 4, bottom) > 0;
}

// The pixels above the text rows the chart clears before every run.
std::vector<std::uint8_t> pagePixels(const ChartFixture& f) {
    const Framebuffer& frame = f.frameBuffer();
    // The pixels are stored row by row, so the top 17 text rows, 17 * 19 = 323 pixel rows, are
    // simply the first rows * width entries.
    const auto rows = static_cast<std::size_t>(17 * frame.cellHeight);
    return {frame.pixels.begin(),
            frame.pixels.begin() + static_cast<std::ptrdiff_t>(rows * frame.width)};
}

// Settling shows the point at t = 6 and each run adds 24 hours, so the first three runs end at 30,
// 54 and 78, all on the page 6..78. The fourth would end at 102, so a new page starts at 78 and
// ends at 78 + 72 = 150.
TEST(PrepareRunChart, AutomaticRunsStayOnTheThreeDayPageUntilTheFourthBreaks) {
    ChartFixture f;
    EXPECT_EQ(f.scale.requestedTimescale, kNoTimescaleRequest);
    f.settle();
    struct Page {
        int start, end;
    };
    const Page pages[] = {{6, 78}, {6, 78}, {6, 78}, {78, 150}};
    for (const Page& page : pages) {
        // The page is chosen before the run is computed, from the clock and the length of the run
        // to come, so the checks stand between this call and the iterations.
        prepareRunChart(f.chart);
        EXPECT_EQ(f.frame.pageStartHour, page.start);
        EXPECT_EQ(f.frame.pageEndHour, page.end);
        EXPECT_EQ(f.frame.hoursScale, 1.5f);
        f.runIterations(f.patient.settings.iterationsPerRun);
    }
    // The 72-hour page has a label every 12 hours, both ends included, which makes seven.
    EXPECT_EQ(
        tokensOf(f.rowText(kTimeLabelRow)),
        (std::vector<std::string>{"78.0", "90.0", "102.0", "114.0", "126.0", "138.0", "150.0"}));
    EXPECT_EQ(tokensOf(f.rowText(kTimeCaptionRow)), std::vector<std::string>{"Hours"});
}

TEST(PrepareRunChart, ThePageBreakReplaysThePointAtItsStart) {
    ChartFixture f;
    f.settle();
    for (int run = 1; run <= 3; ++run) f.continueRun();
    prepareRunChart(f.chart);
    EXPECT_TRUE(f.series.replayPending);
    // The third run ended at t = 78, which is also the first hour of the new page, so that stored
    // point belongs on both pages and is the one to replay.
    EXPECT_EQ(f.series.point(f.series.replayStart).time, 78.0f);
    // A point drawn leaves its own time in lastTime; the page break puts it back to -1, so no line
    // is drawn from the old page.
    EXPECT_EQ(f.series.lastTime, -1.0f);
}

// A run may end up to an hour past the page and still be drawn on it; one more hour breaks.
TEST(PrepareRunChart, APageBreaksOnlyForARunEndingMoreThanAnHourPastIt) {
    struct Case {
        std::int16_t iterations;  // hourly, from day 2 07:00 (t = 31) on the page 6..78
        int start, end;
    };
    // From t = 31, 48 iterations end at 79, exactly one hour past 78, and stay; 49 end at 80 and
    // break. The new page starts at 30, which is 06:00 of the clock's day and not the clock's own
    // hour, and ends at 30 + 72 = 102.
    const Case cases[] = {{48, 6, 78}, {49, 30, 102}};
    for (const Case& c : cases) {
        ChartFixture f;
        f.settle();
        f.setClock(2, 7, 0);
        f.patient.settings.iterationsPerRun = c.iterations;
        prepareRunChart(f.chart);
        EXPECT_EQ(f.frame.pageStartHour, c.start) << c.iterations;
        EXPECT_EQ(f.frame.pageEndHour, c.end) << c.iterations;
    }
}

TEST(PrepareRunChart, APageBreakBeforeSixInTheMorningReplaysNothing) {
    ChartFixture f;
    f.settle();
    // From t = 6, 45 hourly iterations reach t = 51, which is (3 - 1) * 24 + 3.
    f.patient.settings.iterationsPerRun = 45;
    f.continueRun();  // to day 3 03:00
    ASSERT_EQ(chartHours(f.patient.settings), 51.0f);
    f.patient.settings.iterationsPerRun = 30;  // would end at 81, past the page's 78
    prepareRunChart(f.chart);
    EXPECT_EQ(f.frame.pageStartHour, 54);  // 06:00 of day 3
    EXPECT_EQ(f.frame.pageEndHour, 126);
    EXPECT_FALSE(f.series.replayPending);
    EXPECT_EQ(f.series.lastTime, -1.0f);
    // One point from settling and 45 from the run: the newest, at 51, lies before the page start
    // at 54, so none is replayed, yet none is dropped from the ring.
    EXPECT_EQ(pointsStored(f.series), 46);
}

TEST(PrepareRunChart, ARestartShowsNothingOfThePreviousSubject) {
    ChartFixture f;
    f.settle();
    f.continueRun();
    appendChange(f.series, 4, 80.0f, 30.0f);
    // The run has left 25 points and one change behind. If the restart kept them, the replay
    // request below would find the old point at t = 6 on the page and mark it for drawing.
    f.startSubject();
    requestChartReplay(f.chart);
    EXPECT_FALSE(f.series.replayPending);
    EXPECT_EQ(f.frame.pageStartHour, 6);
    EXPECT_EQ(f.frame.pageEndHour, 78);
    f.settle();
    EXPECT_EQ(f.series.oldest, 1);
    EXPECT_EQ(f.series.newest, 1);
    EXPECT_EQ(f.series.point(1).time, 6.0f);
    EXPECT_EQ(f.rowText(kTimeCaptionRow).find("Tabulated"), std::string::npos);
}

TEST(PrepareRunChart, SixDayTimescaleLabelsDays) {
    ChartFixture f;
    f.settle();
    // A request only takes effect at the next page preparation, here the one inside continueRun.
    // This row of the table spans 144 hours at 0.75 units an hour, so the page is 6..150 with a
    // label for each 24 hours, numbered as days.
    f.scale.requestedTimescale = kTimescaleRequests[4];  // "6 day"
    f.continueRun();
    EXPECT_EQ(f.frame.hoursScale, 0.75f);
    EXPECT_EQ(f.frame.pageStartHour, 6);
    EXPECT_EQ(f.frame.pageEndHour, 150);
    EXPECT_EQ(tokensOf(f.rowText(kTimeLabelRow)),
              (std::vector<std::string>{"1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0"}));
    EXPECT_EQ(tokensOf(f.rowText(kTimeCaptionRow)), std::vector<std::string>{"Days"});
}

TEST(PrepareRunChart, ATimescaleChangeRedrawsThePageAndTheSameOneTwiceDoesNot) {
    ChartFixture f;
    f.settle();
    f.continueRun();                                     // day 2 06:00, 3-day page
    f.scale.requestedTimescale = kTimescaleRequests[5];  // "12 day"
    prepareRunChart(f.chart);
    EXPECT_EQ(f.frame.hoursScale, 0.375f);
    // The clock is at 30, but the rest of the run still fits the longer page, so the start stays
    // at 6 and the end becomes 6 + 288 = 294.
    EXPECT_EQ(f.frame.pageStartHour, 6);  // the page keeps its start
    EXPECT_EQ(f.frame.pageEndHour, 294);
    EXPECT_TRUE(f.series.replayPending);
    EXPECT_EQ(f.series.point(f.series.replayStart).time, 6.0f);
    // These iterations draw the replay and clear replayPending, so a true value after the second
    // request could only come from that request.
    f.runIterations(24);

    const std::vector<std::uint8_t> before = pagePixels(f);
    const float lastTime = f.series.lastTime;
    f.scale.requestedTimescale = kTimescaleRequests[5];
    prepareRunChart(f.chart);
    // The repeated request is used up although it changes nothing; left standing, it would be
    // looked at again before every run.
    EXPECT_EQ(f.scale.requestedTimescale, kNoTimescaleRequest);
    EXPECT_FALSE(f.series.replayPending);
    EXPECT_EQ(f.series.lastTime, lastTime);
    EXPECT_TRUE(pagePixels(f) == before) << "the page was drawn again";
}

TEST(PrepareRunChart, TableModesDrawNoChart) {
    for (std::int16_t mode : {kSelectedValuesOnly, kFullListing}) {
        ChartFixture f;
        f.settle();
        f.patient.settings.displayMode = mode;
        f.patient.settings.tableLineCount = 5;
        const std::vector<std::uint8_t> before = f.frameBuffer().pixels;
        newChartPage(f.chart);
        EXPECT_EQ(f.patient.settings.tableLineCount, 0) << mode;
        // The count is set again so that prepareRunChart has to clear it by itself and cannot pass
        // on the work of newChartPage.
        f.patient.settings.tableLineCount = 5;
        prepareRunChart(f.chart);
        EXPECT_EQ(f.patient.settings.tableLineCount, 0) << mode;
        EXPECT_TRUE(f.frameBuffer().pixels == before) << mode;
    }
}

TEST(PrepareRunChart, APresetHistoryIsAnnouncedAndThePageCarriesThePresetNumber) {
    ChartFixture f;
    f.settle();
    f.series.presetSubject = 2;
    f.patient.settings.presetHistory = kPresetHistoryRunning;
    f.continueOnFreshPage();
    EXPECT_EQ(f.rowText(18), kCalculatingPreset);
    EXPECT_NE(f.rowText(kPresetRow).find("Preset Subject  2"), std::string::npos)
        << screenText(f.frameBuffer());
}

TEST(PrepareRunChart, HeadingsNameTheCodesOfATypedSet) {
    ChartFixture f;
    f.settle();
    f.series.customSet = true;
    f.patient.settings.selectedCodes = {1, 2, 45, 56, 100, 101, 119, 120};
    prepareRunChart(f.chart);
    // Each code ends 9 columns after the one before it, so searching for the whole string checks
    // the spacing too, which tokensOf would lose.
    const std::string heading =
        "    1        2       45       56      100      101      119      120";
    EXPECT_NE(f.rowText(kHeadingRow).find(heading), std::string::npos) << f.rowText(kHeadingRow);
}

TEST(DisplayIteration, TheFirstPointStandsAloneAndTheNextIsJoinedToIt) {
    ChartFixture f;
    f.scale.requestedTimescale = kTimescaleRequests[1];  // 12 hr: 9 units an hour
    // The page is prepared before the first point is shown, so that the point is already drawn at
    // 9 units an hour.
    prepareRunChart(f.chart);
    ASSERT_EQ(f.frame.hoursScale, 9.0f);
    f.settle();
    f.runIterations(1);
    // Time 5 is before the page start, at x = -9, so this looks to the left of the first marker,
    // where a line leading into it would show.
    EXPECT_FALSE(heartRateJoined(f, 5.0f, 6.0f));
    EXPECT_TRUE(heartRateJoined(f, 6.0f, 7.0f));
    EXPECT_EQ(f.series.lastTime, 7.0f);
}

TEST(DisplayIteration, ReplayedPointsStandAloneAndTheNewPointJoinsTheNewest) {
    ChartFixture f;
    f.scale.requestedTimescale = kTimescaleRequests[1];
    prepareRunChart(f.chart);
    f.settle();
    f.runIterations(2);                       // points at 6, 7, 8, joined
    // A run of 1 from t = 8 ends at 9, well inside the page 6..18, so the preparations below ask
    // for no replay of their own.
    f.patient.settings.iterationsPerRun = 1;  // short runs: no page break

    newChartPage(f.chart);  // a fresh page without a replay: the new point stands alone
    prepareRunChart(f.chart);
    f.runIterations(1);
    EXPECT_FALSE(heartRateJoined(f, 8.0f, 9.0f));

    newChartPage(f.chart);  // and with one, as after an inspection
    prepareRunChart(f.chart);
    requestChartReplay(f.chart);
    // This single iteration draws the stored points at 6, 7, 8 and 9 as separate markers, then the
    // new one at 10 with a line from 9, and clears the pending replay.
    f.runIterations(1);
    EXPECT_FALSE(heartRateJoined(f, 6.0f, 7.0f));
    EXPECT_FALSE(heartRateJoined(f, 8.0f, 9.0f));
    EXPECT_TRUE(heartRateJoined(f, 9.0f, 10.0f));
    EXPECT_FALSE(f.series.replayPending);
}

TEST(DisplayIteration, BoxesShowSiUnitsWhileTheStoreKeepsGramsAndMilligrams) {
    ChartFixture f;
    f.settle();
    // With V(100) at 1 the values are shown in SI units. The urea is read before the display call,
    // as the reference for both the box and the store.
    f.patient.state.V(100) = 1.0f;
    const float urea = f.patient.state.V(35);  // blood urea, mg/dl; the eighth box
    displayIteration(f.chart);
    const std::vector<std::string> boxes = tokensOf(f.rowText(kBoxValueRow));
    ASSERT_EQ(boxes.size(), 8u);
    EXPECT_EQ(boxes[7], tokensOf(formatF(urea * 0.16667f, 8, 1))[0]);
    // Without this check a value that reads the same in both unit sets would let the test pass
    // with no conversion at all.
    EXPECT_NE(boxes[7], tokensOf(formatF(urea, 8, 1))[0]);
    // The tolerance leaves room for rounding against the value read earlier, while the store and
    // the state must hold the very same number after the display.
    EXPECT_NEAR(f.series.point(f.series.newest).tabulated[7], urea, urea * 1e-6f);
    EXPECT_EQ(f.series.point(f.series.newest).tabulated[7], f.patient.state.V(35));
}

TEST(DisplayIteration, TableModesStoreThePointAndLeaveTheReplayPending) {
    ChartFixture f;
    testing::CountingTables tables(f.patient.state);
    f.chart.tables = &tables;
    f.settle();
    f.runIterations(3);
    requestChartReplay(f.chart);
    ASSERT_TRUE(f.series.replayPending);
    f.patient.settings.displayMode = kSelectedValuesOnly;
    f.patient.state.V(100) = 1.0f;
    const float urea = f.patient.state.V(35);
    const std::vector<std::uint8_t> before = f.frameBuffer().pixels;
    displayIteration(f.chart);
    f.patient.settings.displayMode = kFullListing;
    displayIteration(f.chart);
    EXPECT_EQ(tables.lines, 1);
    EXPECT_EQ(tables.listings, 1);
    EXPECT_FLOAT_EQ(tables.shownV35, urea * 0.16667f);
    EXPECT_TRUE(f.frameBuffer().pixels == before);
    // One point from settling, three from the run and one from each table-mode call make six; the
    // two calls share one clock time and are still stored separately.
    EXPECT_EQ(pointsStored(f.series), 6);
    EXPECT_TRUE(f.series.replayPending);
    // The request had put replayStart at the point at t = 6; storing in a table mode keeps the
    // replay pending but moves its start to the point just stored.
    EXPECT_EQ(f.series.replayStart, f.series.newest);
}

TEST(DisplayIteration, AStoppedHeartStoresNoPressuresAndDrawsNoBar) {
    ChartFixture f;
    f.scale.requestedTimescale = kTimescaleRequests[1];
    prepareRunChart(f.chart);
    f.settle();
    // The clock is moved by hand instead of running the model, so the zero heart rate set next is
    // still there when the point is shown.
    f.patient.settings.hour = 7;
    f.patient.state.V(56) = 0.0f;
    displayIteration(f.chart);
    const SeriesPoint& p = f.series.point(f.series.newest);
    // The missing pressures are stored as NaN, which compares unequal even to itself, so the check
    // needs isnan.
    EXPECT_TRUE(std::isnan(p.systolic));
    EXPECT_TRUE(std::isnan(p.diastolic));
    EXPECT_EQ(p.heartRate, 0.0f);
    // The point at t = 7 is one hour into the page, at x = 9; the strip searched reaches 6 pixels
    // to either side and stops short of the foot of the chart.
    const int x = screenX(f.world, 9.0f);
    EXPECT_EQ(pixelsIn(f.frameBuffer(), static_cast<std::uint8_t>(f.colours.plot1), x - 6,
                       screenY(f.world, 330.0f), x + 6, screenY(f.world, 30.0f) - 6),
              0);
}

// At a death the clock has moved on past the last point shown: the time box follows it, and no
// point is drawn or stored. In the table modes there is no time box.
TEST(ShowChartTime, TheTimeBoxTellsTheClockAndNothingElseChanges) {
    for (std::int16_t mode : {kGraphsAndText, kGraphsOnly, kSelectedValuesOnly, kFullListing}) {
        SCOPED_TRACE(mode);
        ChartFixture f;
        f.settle();  // the chart page with day 1 06:00 in its time box
        // The mode changes only after the chart page is drawn, so all four cases start with the
        // same time box on the screen.
        f.patient.settings.displayMode = mode;
        int row = 1;
        while (row < 25 && f.rowText(row).find("hr:min") == std::string::npos) ++row;
        ASSERT_EQ(f.rowText(row).substr(0, 20), " Day 1   6: 0 hr:min");
        const StoredSeries before = f.series;
        const std::vector<std::uint8_t> pixels = f.frameBuffer().pixels;

        f.setClock(1, 9, 0);
        showChartTime(f.chart);
        const bool chart = mode == kGraphsAndText || mode == kGraphsOnly;
        EXPECT_EQ(f.rowText(row).substr(0, 20),
                  chart ? " Day 1   9: 0 hr:min" : " Day 1   6: 0 hr:min");
        EXPECT_EQ(f.series, before);
        // In the chart modes the box itself alters pixels, so only the table modes can demand an
        // unchanged screen.
        EXPECT_TRUE(chart || f.frameBuffer().pixels == pixels);
    }
}

TEST(ChangePanel, TheTenthChangeIsMarkedWithAnAsterisk) {
    ChartFixture f;
    f.scale.requestedTimescale = kTimescaleRequests[1];  // 12 hr from 6: 9 units an hour
    prepareRunChart(f.chart);
    f.settle();
    // The ten changes fall at t = 6 to 15, all on the page 6..18. The clock then goes to 16, later
    // than the last of them, because a replay request drops changes later than the clock.
    for (int i = 1; i <= 10; ++i) appendChange(f.series, 4, 100.0f, static_cast<float>(5 + i));
    f.setClock(1, 16, 0);
    prepareRunChart(f.chart);
    // Marks are a single character, so the digits run out at 9 and the tenth change gets the
    // asterisk.
    EXPECT_EQ(tokensOf(f.rowText(kTimeCaptionRow)),
              (std::vector<std::string>{"Tabulated", "changes", "--->", "1", "2", "3", "4", "5",
                                        "6", "7", "8", "9", "*", "Hours"}));
}

}  // namespace
}  // namespace hydral
