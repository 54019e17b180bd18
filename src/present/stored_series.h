#pragma once
// The presentation store: the latest plotted point, the log of the last ten interventions and a
// ring of the last 100 displayed points. The run chart fills it, the replot dialogue reads it, and
// the store/backtrack snapshot copies it whole. Ring and log indices count from 1, as the user and
// the change panel see them; index 0 in `oldest` means nothing is stored.
#include <array>
#include <cstdint>

#include "model/run_records.h"

namespace hydral {

inline constexpr int kSeriesRingSize = 100;
inline constexpr int kChangeLogSize = 10;
inline constexpr int kSelectedCodeCount = 8;

// One displayed iteration as it was plotted: time in hours since 00:00 of day 1, the whole
// numbers drawn for systolic and diastolic pressure (mm Hg) and heart rate (per minute), and the
// eight selected variables in the model's own g/mg units (never SI, whatever the boxes showed).
struct SeriesPoint {
    float time = 0.0f;
    float systolic = 0.0f;
    float diastolic = 0.0f;
    float heartRate = 0.0f;
    std::array<float, kSelectedCodeCount> tabulated{};

    friend bool operator==(const SeriesPoint&, const SeriesPoint&) = default;
};

struct StoredSeries {
    float lastHeartRate = 0.0f;  // the next heart-rate line starts here
    float lastTime = 0.0f;       // -1: the next heart-rate point is not joined
    std::int16_t changeCount = 0;
    // 0 = a fluid instruction; otherwise the code number of the changed variable.
    std::array<std::int16_t, kChangeLogSize> changeFactor{};
    // The new value, or for a fluid instruction 2 (completed) or 1 (all therapy cancelled).
    std::array<float, kChangeLogSize> changeValue{};
    std::array<float, kChangeLogSize> changeTime{};
    std::int16_t presetSubject = 0;  // 0 = the normal subject
    std::int16_t customSet = 0;      // 1 once the user typed a set of codes of their own
    std::int16_t oldest = 0;         // 0 = nothing stored
    std::int16_t newest = 0;
    std::int16_t replayStart = 0;
    std::int16_t replayPending = 0;
    std::array<SeriesPoint, kSeriesRingSize> points{};

    // Ring entry k, 1..100.
    SeriesPoint& point(int k) { return points[static_cast<std::size_t>(k - 1)]; }
    const SeriesPoint& point(int k) const { return points[static_cast<std::size_t>(k - 1)]; }

    friend bool operator==(const StoredSeries&, const StoredSeries&) = default;
};

// True for a ring index that names an entry (1..100).
constexpr bool isRingIndex(int k) {
    return k >= 1 && k <= kSeriesRingSize;
}

// The ring index after k: 100 is followed by 1 (and so is anything that is not an index, so a
// walk of the ring never leaves it).
constexpr std::int16_t nextRingIndex(int k) {
    return static_cast<std::int16_t>(k >= 1 && k < kSeriesRingSize ? k + 1 : 1);
}

// A new subject: no preset, no changes, no points, no replay. The selection flag and the ring's
// old contents stay; nothing of them is reachable once oldest is 0.
void emptyStoredSeries(StoredSeries& series);

// Appends the point after the newest; a full ring drops its oldest point. The point becomes the
// newest, the start of the next replay, and the start of the next heart-rate line.
void storePoint(StoredSeries& series, const SeriesPoint& point);

// How many points the ring holds (0..100).
int storedPointCount(const StoredSeries& series);

// Appends an intervention to the change log; with ten entries present the oldest is dropped and
// the others move down by one.
void appendChange(StoredSeries& series, std::int16_t factor, float value, float time);

// The run clock as hours since 00:00 of day 1: (day - 1) x 24 + hour + minute / 60. The
// simulation starts at day 1 06:00, t = 6.
float chartHours(const RunSettings& settings);

}  // namespace hydral
