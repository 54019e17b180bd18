// The timescale table and the rules of a replay request, on the records alone.
#include <gtest/gtest.h>

#include "present/run_chart.h"
#include "present/stored_series.h"
#include "stored_points.h"

namespace hydral {
namespace {

using testing::pointsStored;

TEST(ChooseTimescale, EachRequestFallsInOneRowOfTheTable) {
    struct Case {
        float requested;
        float span;
        float hoursScale;
        float labelStep;
    };
    const Case cases[] = {
        {5.0f, 12.0f, 9.0f, 2.0f},       {6.0f, 12.0f, 9.0f, 2.0f},
        {6.5f, 24.0f, 4.5f, 4.0f},       {11.0f, 24.0f, 4.5f, 4.0f},
        {12.0f, 24.0f, 4.5f, 4.0f},      {24.0f, 72.0f, 1.5f, 12.0f},
        {35.0f, 72.0f, 1.5f, 12.0f},     {36.0f, 72.0f, 1.5f, 12.0f},
        {36.5f, 144.0f, 0.75f, 1.0f},    {71.0f, 144.0f, 0.75f, 1.0f},
        {72.0f, 144.0f, 0.75f, 1.0f},    {100.0f, 288.0f, 0.375f, 2.0f},
        {110.0f, 288.0f, 0.375f, 2.0f},  {110.5f, 576.0f, 0.1875f, 4.0f},
        {240.0f, 576.0f, 0.1875f, 4.0f}, {250.0f, 576.0f, 0.1875f, 4.0f},
    };
    for (const Case& c : cases) {
        ChartFrame frame;
        ChartScale scale;
        frame.pageStartHour = 30;
        EXPECT_EQ(chooseTimescale(frame, scale, c.requested), c.span) << c.requested;
        EXPECT_EQ(frame.hoursScale, c.hoursScale) << c.requested;
        EXPECT_EQ(scale.hoursScale, c.hoursScale) << c.requested;
        EXPECT_EQ(scale.labelStep, c.labelStep) << c.requested;
        EXPECT_EQ(scale.labelCount, 7) << c.requested;
        EXPECT_EQ(frame.pageEndHour, 30 + static_cast<int>(c.span)) << c.requested;
        EXPECT_EQ(c.span * c.hoursScale, 108.0f) << "the time axis is 108 units long";
    }
}

// A clock, a page and a ring of hourly points from `fromHour`.
struct ReplayCase {
    RunSettings settings;
    ChartFrame frame;
    StoredSeries series;

    ReplayCase(int day, int hour, int pageStartHour) {
        settings.day = static_cast<std::int16_t>(day);
        settings.hour = static_cast<std::int16_t>(hour);
        frame.pageStartHour = static_cast<std::int16_t>(pageStartHour);
    }
    void storeHours(int fromHour, int count) {
        for (int k = 0; k < count; ++k) {
            SeriesPoint p;
            p.time = static_cast<float>(fromHour + k);
            storePoint(series, p);
        }
    }
    void request() { requestChartReplay(settings, frame, series); }
};

TEST(RequestChartReplay, KeepsTheLeadingChangesUpToTheFirstOneLaterThanNow) {
    ReplayCase c(1, 12, 6);  // now = 12
    for (float time : {6.0f, 12.0f, 20.0f, 8.0f}) appendChange(c.series, 4, 1.0f, time);
    c.request();
    EXPECT_EQ(c.series.changeCount, 2);  // the change at 8 follows one at 20: dropped too
    EXPECT_FALSE(c.series.replayPending) << "nothing stored";
}

TEST(RequestChartReplay, AfterABacktrackDropsThePointsLaterThanNow) {
    ReplayCase c(1, 20, 6);  // back at t = 20 with points up to t = 30 stored
    c.storeHours(6, 25);
    c.request();
    EXPECT_TRUE(c.series.replayPending);
    EXPECT_EQ(c.series.oldest, 1);
    EXPECT_EQ(c.series.point(c.series.newest).time, 20.0f);
    EXPECT_EQ(c.series.point(c.series.replayStart).time, 6.0f);
    EXPECT_EQ(pointsStored(c.series), 15);
}

TEST(RequestChartReplay, StartsAtTheFirstPointOnThePageOfAWrappedRing) {
    ReplayCase c(6, 6, 78);  // t = 126; points from 7 to 126, the ring holding 27..126
    c.storeHours(7, 120);
    ASSERT_EQ(c.series.oldest, 21);
    c.request();
    EXPECT_TRUE(c.series.replayPending);
    EXPECT_EQ(c.series.point(c.series.replayStart).time, 78.0f);
    EXPECT_EQ(c.series.point(c.series.newest).time, 126.0f);
    EXPECT_EQ(pointsStored(c.series), 100);
}

TEST(RequestChartReplay, NothingOnThePageReplaysNothing) {
    // A page break made at 03:00 of day 3: the new page starts at 06:00 of that day, after the
    // newest point.
    ReplayCase c(3, 3, 54);
    c.storeHours(6, 46);  // up to t = 51
    c.request();
    EXPECT_FALSE(c.series.replayPending);
    EXPECT_EQ(c.series.point(c.series.newest).time, 51.0f);
}

TEST(RequestChartReplay, NoPointAtOrBeforeNowLeavesTheRingAlone) {
    ReplayCase c(1, 6, 6);  // t = 6, all points later
    c.storeHours(10, 5);
    const StoredSeries before = c.series;
    c.request();
    EXPECT_FALSE(c.series.replayPending);
    EXPECT_EQ(c.series.oldest, before.oldest);
    EXPECT_EQ(c.series.newest, before.newest);
    EXPECT_EQ(c.series.replayStart, before.replayStart);
}

}  // namespace
}  // namespace hydral
