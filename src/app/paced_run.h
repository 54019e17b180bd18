#pragma once
// --pace SECONDS_PER_DAY: a run draws its points at that many real seconds per simulated day, so a
// class can watch the chart build. Each point of a run is held until its simulated time is due,
// counted from the run's first point (which is held for its own step); a point drawn later than
// its time is not held, and the next counts from it. A replayed session runs at full speed. While
// a point is held, keys and the interrupt are heard.
#include <chrono>
#include <cstdint>
#include <optional>

#include "dialogue/run_listener.h"

namespace hydral {

// What the pace needs of the program: the time, a way to wait that keeps the screen alive, and
// whether it runs at full speed just now.
class PaceClock {
  public:
    virtual ~PaceClock() = default;
    virtual std::chrono::steady_clock::time_point now() const = 0;
    virtual void wait(std::chrono::milliseconds duration) = 0;
    virtual bool fullSpeed() const = 0;
};

class PacedRun final : public RunListener {
  public:
    PacedRun(PaceClock& clock, double secondsPerDay)
        : clock_(clock), secondsPerDay_(secondsPerDay) {}

    // 0 draws as fast as the program can. A page's speed control may change it at any time.
    void setSecondsPerDay(double secondsPerDay) { secondsPerDay_ = secondsPerDay; }

    // The program waits for a key: the next run counts from its own start.
    void keyWait() { due_.reset(); }

    void iterationShown(const Patient& patient, PatientStatus status) override;
    void timelineRestored(const Patient& patient) override;

  private:
    PaceClock& clock_;
    double secondsPerDay_;
    std::optional<std::int64_t> lastMinutes_;  // simulated time of the point shown last
    std::optional<std::chrono::steady_clock::time_point> due_;
};

}  // namespace hydral
