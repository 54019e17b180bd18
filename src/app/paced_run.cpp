#include "app/paced_run.h"

namespace hydral {

namespace {

constexpr double kMinutesPerDay = 1440.0;

// Minutes since 00:00 of day 1.
std::int64_t simulatedMinutes(const RunSettings& clock) {
    return ((std::int64_t{clock.day} - 1) * 24 + clock.hour) * 60 + clock.minute;
}

}  // namespace

void PacedRun::iterationShown(const Patient& patient, PatientStatus) {
    const std::int64_t minutes = simulatedMinutes(patient.settings);
    const bool later = lastMinutes_ && minutes > *lastMinutes_;
    const std::int64_t step = later ? minutes - *lastMinutes_ : 0;
    lastMinutes_ = minutes;
    if (secondsPerDay_ <= 0.0 || clock_.fullSpeed() || !later) return;

    const auto now = clock_.now();
    if (!due_) due_ = now;
    *due_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(step) / kMinutesPerDay * secondsPerDay_));
    if (*due_ <= now) {
        due_ = now;  // behind the pace already: the next point counts from here
        return;
    }
    clock_.wait(std::chrono::ceil<std::chrono::milliseconds>(*due_ - now));
}

// The clock has gone back: the next point counts from the restored time.
void PacedRun::timelineRestored(const Patient& patient) {
    lastMinutes_ = simulatedMinutes(patient.settings);
}

}  // namespace hydral
