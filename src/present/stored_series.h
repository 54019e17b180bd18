#pragma once
// The presentation store: the latest plotted point, the log of the last ten interventions and a
// ring of the last 100 displayed points. The run chart fills it, the replot dialogue reads it, and
// the store/backtrack snapshot copies it whole. Ring and log indices count from 1, as the user and
// the change panel see them; index 0 in `oldest` means nothing is stored.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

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

// The factor of a change-log entry that records a fluid instruction, and what the fluids dialogue
// leaves to log: nothing, all therapy cancelled, or an instruction completed (the entry's value).
inline constexpr std::int16_t kFluidInstruction = 0;
inline constexpr std::int16_t kNoTherapyTyped = 0;
inline constexpr std::int16_t kTherapyCancelled = 1;
inline constexpr std::int16_t kTherapyGiven = 2;

// One intervention of the change log.
struct ChangeEntry {
    std::int16_t factor = 0;  // the changed variable's code, or kFluidInstruction
    float value = 0.0f;       // the new value; for a fluid instruction kTherapyGiven or
                              // kTherapyCancelled
    float time = 0.0f;        // hours since 00:00 of day 1

    friend bool operator==(const ChangeEntry&, const ChangeEntry&) = default;
};

struct StoredSeries {
    float lastHeartRate = 0.0f;  // the next heart-rate line starts here
    float lastTime = 0.0f;       // -1: the next heart-rate point is not joined
    std::int16_t changeCount = 0;
    std::array<ChangeEntry, kChangeLogSize> changes{};  // entries 1..changeCount in use
    std::int16_t presetSubject = 0;                     // 0 = the normal subject
    bool customSet = false;   // the user has typed a set of codes of their own
    std::int16_t oldest = 0;  // 0 = nothing stored
    std::int16_t newest = 0;
    std::int16_t replayStart = 0;
    bool replayPending = false;  // the next chart point first redraws replayStart..newest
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

// The ring indices of the stored points from `first` to the newest, in the order they were stored
// (after 100 comes 1): the walk of a replay, of a replay request and of the replot's data. At most
// one round of the ring whatever newest holds; nothing when `first` is not an index.
//
//     for (const std::int16_t k : ringFrom(series, series.oldest)) use(series.point(k));
class RingWalk {
  public:
    class Iterator {
      public:
        using value_type = std::int16_t;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(int first, std::int16_t newest)
            : k_(isRingIndex(first) ? static_cast<std::int16_t>(first) : kDone), newest_(newest) {}

        std::int16_t operator*() const { return k_; }
        Iterator& operator++() {
            ++visited_;
            k_ = k_ == newest_ || visited_ == kSeriesRingSize ? kDone : nextRingIndex(k_);
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(std::default_sentinel_t) const { return k_ == kDone; }

      private:
        static constexpr std::int16_t kDone = 0;
        std::int16_t k_ = kDone;
        std::int16_t newest_ = 0;
        int visited_ = 0;
    };

    RingWalk(const StoredSeries& series, int first) : first_(first), newest_(series.newest) {}
    Iterator begin() const { return {first_, newest_}; }
    std::default_sentinel_t end() const { return {}; }

  private:
    int first_;
    std::int16_t newest_;
};

inline RingWalk ringFrom(const StoredSeries& series, int first) {
    return {series, first};
}

// A new subject: no preset, no changes, no points, no replay. The selection flag and the ring's
// old contents stay; nothing of them is reachable once oldest is 0.
void emptyStoredSeries(StoredSeries& series);

// Appends the point after the newest; a full ring drops its oldest point. The point becomes the
// newest, the start of the next replay, and the start of the next heart-rate line.
void storePoint(StoredSeries& series, const SeriesPoint& point);

// Appends an intervention to the change log; with ten entries present the oldest is dropped and
// the others move down by one.
void appendChange(StoredSeries& series, std::int16_t factor, float value, float time);

// The run clock as hours since 00:00 of day 1: (day - 1) x 24 + hour + minute / 60. The
// simulation starts at day 1 06:00, t = 6.
float chartHours(const RunSettings& settings);

}  // namespace hydral
