/*
 * Fills the store's two bounded logs, the ring of plotted points and the change log, so that each
 * gives up its oldest entry when full. A new subject resets counts and indices and leaves the
 * arrays as they are. The clock conversion yields a time in hours.
 */
#include "present/stored_series.h"

#include <algorithm>

namespace hydral {

void emptyStoredSeries(StoredSeries& series) {
    series.presetSubject = 0;
    series.changeCount = 0;
    series.oldest = 0;
    series.replayPending = false;
}

void storePoint(StoredSeries& series, const SeriesPoint& point) {
    if (series.oldest == 0) {
        series.oldest = 1;
        series.newest = 1;
    } else {
        series.newest = nextRingIndex(series.newest);
        // The ring was full: the new point has taken the oldest one's place.
        if (series.newest == series.oldest) series.oldest = nextRingIndex(series.oldest);
    }
    series.replayStart = series.newest;
    series.point(series.newest) = point;
    series.lastHeartRate = point.heartRate;
    series.lastTime = point.time;
}

void appendChange(StoredSeries& series, std::int16_t factor, float value, float time) {
    // A count outside 0..10 is brought into range before it indexes the array. At 10, entries
    // 2..10 move down and the new one becomes the tenth.
    int count = std::clamp<int>(series.changeCount, 0, kChangeLogSize);
    if (count == kChangeLogSize) {
        std::copy(series.changes.begin() + 1, series.changes.end(), series.changes.begin());
        --count;
    }
    series.changes[static_cast<std::size_t>(count)] = {factor, value, time};
    series.changeCount = static_cast<std::int16_t>(count + 1);
}

float chartHours(const RunSettings& settings) {
    const float wholeHours = static_cast<float>((settings.day - 1) * 24 + settings.hour);
    return wholeHours + static_cast<float>(settings.minute) / 60.0f;
}

}  // namespace hydral
