// The stored series: the 100-point ring, its emptying by a new subject, the change log, the
// chart's clock hours.
#include "present/stored_series.h"

#include <gtest/gtest.h>

#include <vector>

#include "stored_points.h"

namespace hydral {
namespace {

using testing::pointsStored;

// Every field but the two pressures depends on the time, so a point read back from the ring shows
// which store wrote it: hour 8 gives heart rate 78 and a first tabulated value of 80.
SeriesPoint pointAt(float time) {
    SeriesPoint p;
    p.time = time;
    p.systolic = 120.0f;
    p.diastolic = 80.0f;
    p.heartRate = 70.0f + time;
    p.tabulated[0] = time * 10.0f;
    return p;
}

// Stores one point per hour, from `from` to from + count - 1. Starting at hour 1 in an empty ring,
// hour and ring index agree up to 100, which the index checks below rely on.
void storeHours(StoredSeries& series, int from, int count) {
    for (int k = 0; k < count; ++k) storePoint(series, pointAt(static_cast<float>(from + k)));
}

TEST(StoredSeriesRing, FillsInOrderThenOverwritesTheOldest) {
    StoredSeries series;
    storeHours(series, 1, 100);
    EXPECT_EQ(series.oldest, 1);
    EXPECT_EQ(series.newest, 100);
    EXPECT_EQ(pointsStored(series), 100);
    EXPECT_EQ(series.point(100).time, 100.0f);

    storePoint(series, pointAt(101.0f));  // the 101st takes index 1, the oldest is index 2
    EXPECT_EQ(series.newest, 1);
    EXPECT_EQ(series.oldest, 2);
    EXPECT_EQ(series.point(1), pointAt(101.0f));
    EXPECT_EQ(series.point(2).time, 2.0f);
    EXPECT_EQ(pointsStored(series), 100);

    // Hours 102 to 200 go to indices 2 to 100, so index k now holds hour 100 + k and the oldest
    // wraps round to index 1.
    storeHours(series, 102, 99);  // round to index 100 again
    EXPECT_EQ(series.newest, 100);
    EXPECT_EQ(series.oldest, 1);
    EXPECT_EQ(series.point(1).time, 101.0f);
    EXPECT_EQ(series.point(100).time, 200.0f);
}

TEST(StoredSeriesRing, EveryStoreMakesTheNewPointTheReplayStartAndTheLineStart) {
    StoredSeries series;
    // A time that no stored point has, so the check below passes only if storing sets it.
    series.lastTime = -1.0f;
    storeHours(series, 6, 3);
    EXPECT_EQ(series.replayStart, series.newest);
    EXPECT_EQ(series.lastTime, 8.0f);
    EXPECT_EQ(series.lastHeartRate, 78.0f);
}

TEST(StoredSeriesRing, ANewSubjectLeavesOnlyItsFirstPoint) {
    StoredSeries series;
    // 130 points wrap the ring, leaving the newest at 30 and the oldest at 31. The emptying
    // therefore starts from indices that differ from those of a new series.
    storeHours(series, 1, 130);
    appendChange(series, 4, 60.0f, 30.0f);
    series.presetSubject = 3;
    series.replayPending = true;
    series.customSet = true;

    emptyStoredSeries(series);
    EXPECT_EQ(pointsStored(series), 0);
    EXPECT_EQ(series.changeCount, 0);
    EXPECT_EQ(series.presetSubject, 0);
    EXPECT_FALSE(series.replayPending);
    EXPECT_TRUE(series.customSet);  // the selection belongs to the run settings, not the subject

    // The first point after emptying must land at index 1, not at 31 where the old ring would have
    // gone on.
    storePoint(series, pointAt(6.0f));
    EXPECT_EQ(series.oldest, 1);
    EXPECT_EQ(series.newest, 1);
    EXPECT_EQ(series.replayStart, 1);
    EXPECT_EQ(pointsStored(series), 1);
}

TEST(StoredSeriesRing, AWalkGoesFromItsStartToTheNewestInStoringOrder) {
    struct Case {
        const char* what;
        int stored;  // hourly points stored
        int first;   // the walk's start; 0 = the oldest
        int newest;  // 0 = as stored
        std::vector<int> expected;
    };
    // Expected indices of a walk, with 100 followed by 1: run(95, 36) gives 95 to 100 and then 1
    // to 30.
    const auto run = [](int from, int count) {
        std::vector<int> indices;
        // The count ends the loop, not the index, because a full round such as run(31, 100) comes
        // back to its start.
        for (int k = from; static_cast<int>(indices.size()) < count; k = k % 100 + 1)
            indices.push_back(k);
        return indices;
    };
    const Case cases[] = {
        {"nothing stored", 0, 0, 0, {}},
        {"one point", 1, 0, 0, {1}},
        {"a ring not yet full", 5, 0, 0, {1, 2, 3, 4, 5}},
        {"a wrapped ring from its oldest", 130, 0, 0, run(31, 100)},
        {"a wrapped ring from a later start", 130, 95, 0, run(95, 36)},
        {"from the newest", 130, 30, 0, {30}},
        {"a newest that names no entry: one round", 5, 0, 101, run(1, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredSeries series;
        storeHours(series, 1, c.stored);
        // Index 101 is never reached, so this case shows that the walk stops after one round even
        // when it cannot meet its end.
        if (c.newest != 0) series.newest = static_cast<std::int16_t>(c.newest);
        std::vector<int> walked;
        for (const std::int16_t k : ringFrom(series, c.first == 0 ? series.oldest : c.first))
            walked.push_back(k);
        EXPECT_EQ(walked, c.expected);
    }
}

TEST(StoredSeriesChangeLog, AppendsUpToTenThenDropsTheOldest) {
    StoredSeries series;
    for (int i = 1; i <= 10; ++i)
        appendChange(series, static_cast<std::int16_t>(i), static_cast<float>(i) * 1.5f,
                     static_cast<float>(i));
    EXPECT_EQ(series.changeCount, 10);
    EXPECT_EQ(series.changes[9].factor, 10);

    appendChange(series, 0, 2.0f, 42.0f);  // a fluid instruction
    EXPECT_EQ(series.changeCount, 10);
    // The entries have moved down by one: the first is now the one appended with i = 2, whose
    // second value is 2 * 1.5 = 3.
    EXPECT_EQ(series.changes[0], (ChangeEntry{2, 3.0f, 2.0f}));
    EXPECT_EQ(series.changes[8].factor, 10);
    EXPECT_EQ(series.changes[9], (ChangeEntry{0, 2.0f, 42.0f}));
}

TEST(StoredSeriesClock, HoursSinceMidnightOfDayOne) {
    struct Case {
        std::int16_t day, hour, minute;
        float hours;
    };
    // Day 1 counts as zero whole days: day 2 at 13:30 is 24 + 13.5 = 37.5, and day 11 at 23:55 is
    // 240 + 23 + 55/60.
    for (const Case& c :
         {Case{1, 6, 0, 6.0f}, Case{2, 6, 0, 30.0f}, Case{2, 13, 30, 37.5f},
          Case{3, 0, 5, 48.0f + 5.0f / 60.0f}, Case{11, 23, 55, 263.0f + 55.0f / 60.0f}}) {
        RunSettings settings;
        settings.day = c.day;
        settings.hour = c.hour;
        settings.minute = c.minute;
        EXPECT_EQ(chartHours(settings), c.hours) << c.day << " " << c.hour << ":" << c.minute;
    }
}

}  // namespace
}  // namespace hydral
