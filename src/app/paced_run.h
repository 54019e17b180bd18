#pragma once
// --pace SECONDS_PER_DAY: a run draws its points at that many real seconds per simulated day, so a
// class can watch the chart build. Each point of a run is held until its simulated time is due,
// counted from the run's first point (which is held for its own step); a point drawn later than
// its time is not held, and the next counts from it. A replayed session runs at full speed. While
// a point is held, keys and the interrupt are heard.
//
// A front may also change the pace as the session runs, and hold a run at a point until it is let
// go (the page's speed control, its Pause, Step and Resume).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "dialogue/run_listener.h"

namespace hydral {

// What the pace needs of the program: the time, ways to wait that keep the screen alive, and
// whether it runs at full speed just now.
class PaceClock {
  public:
    virtual ~PaceClock() = default;
    virtual std::chrono::steady_clock::time_point now() const = 0;
    // Waits that long, or less once cutShort says so (it is asked every so often).
    virtual void wait(std::chrono::milliseconds duration,
                      const std::function<bool()>& cutShort) = 0;
    // Keeps the screen as it is until letGo says so (it is asked every so often).
    virtual void hold(const std::function<bool()>& letGo) = 0;
    virtual bool fullSpeed() const = 0;
};

class PacedRun final : public RunListener {
  public:
    PacedRun(PaceClock& clock, double secondsPerDay)
        : clock_(clock), secondsPerDay_(secondsPerDay) {}

    // 0 draws as fast as the program can. A page's speed control may change it at any time; a
    // point waiting for its time is then due at the new pace.
    void setSecondsPerDay(double secondsPerDay) { secondsPerDay_ = secondsPerDay; }
    // Holding: the run stops at its next point (at once, if a point waits for its time) and keeps
    // the screen as it is until it is let go: by a step, or by holding no more.
    void setHolding(bool holding);
    // While a point is held: the run goes on to its next point and holds there. Else nothing.
    void step();
    // The number of the hold the run is in (1 for the session's first), 0 while it is not held.
    int heldPoint() const { return heldPoint_; }

    // The program waits for a key: the next run counts from its own start.
    void keyWait();

    void iterationShown(const Patient& patient, PatientStatus status) override;
    void timelineRestored(const Patient& patient) override;

  private:
    void waitUntilDue(std::int64_t stepMinutes);
    void holdHere();

    PaceClock& clock_;
    double secondsPerDay_;
    std::optional<std::int64_t> lastMinutes_;  // simulated time of the point shown last
    std::optional<std::chrono::steady_clock::time_point> due_;
    bool holding_ = false;
    bool stepAsked_ = false;
    int holds_ = 0;
    int heldPoint_ = 0;
};

// A front's hold on a session's pace, for a front that changes it as the session goes (the page's
// speed control, Pause and Step). What it asks before the session's runs are attached (at a title
// page) is theirs from the start; the session's end forgets it.
class PaceRequests {
  public:
    void setSecondsPerDay(double secondsPerDay);
    void setHolding(bool holding);
    void step();
    int heldPoint() const { return run_ != nullptr ? run_->heldPoint() : 0; }
    // The session's runs are paced by run from now on; nullptr: the session has ended.
    void attach(PacedRun* run);

  private:
    PacedRun* run_ = nullptr;
    std::optional<double> secondsPerDay_;
    bool holding_ = false;
};

}  // namespace hydral
