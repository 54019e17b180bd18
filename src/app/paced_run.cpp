#include "app/paced_run.h"

#include <utility>

namespace hydral {

namespace {

constexpr double kMinutesPerDay = 1440.0;

// Minutes since 00:00 of day 1.
std::int64_t simulatedMinutes(const RunSettings& clock) {
    return ((std::int64_t{clock.day} - 1) * 24 + clock.hour) * 60 + clock.minute;
}

}  // namespace

void PacedRun::setHolding(bool holding) {
    holding_ = holding;
    stepAsked_ = false;
}

void PacedRun::step() {
    if (heldPoint_ != 0) stepAsked_ = true;
}

void PacedRun::keyWait() {
    due_.reset();
}

void PacedRun::iterationShown(const Patient& patient, PatientStatus) {
    const std::int64_t minutes = simulatedMinutes(patient.settings);
    const bool later = lastMinutes_ && minutes > *lastMinutes_;
    const std::int64_t step = later ? minutes - *lastMinutes_ : 0;
    lastMinutes_ = minutes;
    if (clock_.fullSpeed()) return;
    // A point reached while the run is held is not paced: a step shows the next one at once.
    if (later && !holding_) waitUntilDue(step);
    if (holding_) holdHere();
}

// The point waits until its step is due, counted from the point before at the pace; when the pace
// changes meanwhile, the step is counted again at the new one.
void PacedRun::waitUntilDue(std::int64_t stepMinutes) {
    const auto from = due_.value_or(clock_.now());
    for (;;) {
        const double pace = secondsPerDay_;
        if (pace <= 0.0) {
            due_.reset();  // as fast as it can: a pace chosen later counts afresh
            return;
        }
        const auto due = from + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(static_cast<double>(stepMinutes) /
                                                                  kMinutesPerDay * pace));
        const auto now = clock_.now();
        if (due <= now) {
            due_ = now;  // behind the pace already: the next point counts from here
            return;
        }
        due_ = due;
        clock_.wait(std::chrono::ceil<std::chrono::milliseconds>(due - now),
                    [this, pace] { return holding_ || secondsPerDay_ != pace; });
        if (holding_ || (secondsPerDay_ == pace && clock_.now() >= due)) return;
    }
}

void PacedRun::holdHere() {
    heldPoint_ = ++holds_;
    // The interrupt leaves the hold as an exception: the run is then held no more either.
    struct Released {
        int& heldPoint;
        ~Released() { heldPoint = 0; }
    } released{heldPoint_};
    clock_.hold([this] { return !holding_ || std::exchange(stepAsked_, false); });
    due_.reset();  // the pace counts from the moment the run goes on
}

// The clock has gone back: the next point counts from the restored time.
void PacedRun::timelineRestored(const Patient& patient) {
    lastMinutes_ = simulatedMinutes(patient.settings);
}

void PaceRequests::setSecondsPerDay(double secondsPerDay) {
    secondsPerDay_ = secondsPerDay;
    if (run_ != nullptr) run_->setSecondsPerDay(secondsPerDay);
}

void PaceRequests::setHolding(bool holding) {
    holding_ = holding;
    if (run_ != nullptr) run_->setHolding(holding);
}

void PaceRequests::step() {
    if (run_ != nullptr) run_->step();
}

void PaceRequests::attach(PacedRun* run) {
    run_ = run;
    if (run_ == nullptr) {
        secondsPerDay_.reset();
        holding_ = false;
        return;
    }
    if (secondsPerDay_) run_->setSecondsPerDay(*secondsPerDay_);
    run_->setHolding(holding_);
}

}  // namespace hydral
