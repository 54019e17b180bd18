#pragma once
// The scenario engine: a patient driven without the dialogue, the way the dialogue drives one.
// The patient is built as the dialogue builds it (the normal subject with or without the diurnal
// rhythm, or a preset patient after its history), changed by the interventions the dialogue
// offers (a variable within its limits, a parenteral order, store and restore) and run for any
// number of hours in the runs the dialogue would make. The batch mode and the Python package both
// drive the model through it, so their tables agree to the bit.
//
// Bad input is refused before anything changes: every operation that takes values checks them all
// first and returns a Refusal that names the bounds, leaving the patient as it was.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "model/death_check.h"
#include "model/run_length.h"
#include "model/run_model.h"
#include "model/stored_patient.h"

namespace hydral {

// Why input was refused: one line naming the bounds. Empty when the input is accepted.
struct Refusal {
    std::string reason;

    explicit operator bool() const { return !reason.empty(); }
};

// Who the patient is at the start.
struct SubjectChoice {
    bool diurnal = true;  // false: the rhythm suppressed (V101 = 2), built from SteadyReference
    int preset = 0;       // 0: the normal subject; 1..4: a preset patient after its history
};

// A run of the engine may be longer than the dialogue's longest run (kLongestRunHours): it is then
// several of them back to back. The clock counts days in 16 bits, which bounds it.
inline constexpr int kLongestScenarioHours = 24 * 32767;
// A row after every K-th iteration: K as large as this gives only the last row of a run.
inline constexpr std::int64_t kMostIterationsPerRow = 2147483647;

// The checks behind every operation, for callers that must judge all their input before they run
// anything. Values are judged as the dialogue judges a typed answer: as 32-bit floats, finite and
// within inclusive bounds.
Refusal checkSubject(const SubjectChoice& subject);
Refusal checkCode(int code);                    // 1..120
Refusal checkVariable(int code, double value);  // the change limits of the code
Refusal checkRunHours(double hours);            // whole, 1..kLongestScenarioHours
Refusal checkIntervalMinutes(double minutes);   // whole, 5..120
Refusal checkFluid(int code);                   // 1..11
Refusal checkFluidVolume(double ml);            // -32000..32000; negative withdraws
Refusal checkOrderPeriod(double hours);         // 0..48, not necessarily whole
Refusal checkEvery(double every);               // whole, 1..kMostIterationsPerRow

// How a run is made: its length, the iteration interval, and which iterations give a row.
struct RunPlan {
    int hours = 24;
    int minutes = 60;
    std::int64_t every = 1;  // a row after every K-th iteration, and after the last
};
Refusal checkRunPlan(const RunPlan& plan);

// The iterations the dialogue's runs make for `hours` at `minutes`: a run of at most 240 hours
// has as many as the run-length rule gives; a longer run adds up its runs of 240 hours and the
// rest.
std::int64_t iterationsInRun(int hours, int minutes);

// One fluid of an order; a negative volume withdraws.
struct FluidVolume {
    int code;  // 1..11, the row of kFluidTable
    double ml;
};

class Simulation;
struct Scenario;

// The actions of a scripted run, each at a number of hours from the start of the run.
struct VariableChange {
    int code;
    double value;
};
struct FluidOrder {
    std::vector<FluidVolume> volumes;
    double periodHours = 0.0;
};
struct CancelFluids {};
struct StoreState {};
struct RestoreState {};
using Action = std::variant<VariableChange, FluidOrder, CancelFluids, StoreState, RestoreState>;

Refusal checkAction(const Action& action);

// Receives the rows of a table: called with the patient as it stands at each row.
class RunRecorder {
  public:
    virtual ~RunRecorder() = default;
    virtual void record(const Simulation& simulation) = 0;
    // True once the recorder can take no more rows (its table can no longer be written): the run
    // then stops after the row just recorded, the patient as it stood at that row.
    virtual bool stopped() const { return false; }
};

class Simulation {
  public:
    // Builds the subject and stores it (as its settling iteration will leave it), then runs that
    // iteration; for a preset, also its history with the clock set back to day 1, 06:00, after
    // which the preset patient is stored. So a restore before any store returns to the patient
    // as it started. The choice must pass checkSubject.
    explicit Simulation(const SubjectChoice& subject);

    const ModelState& state() const { return patient_.state; }
    const RunSettings& clock() const { return patient_.settings; }
    PatientStatus status() const { return status_; }
    bool alive() const { return status_ == PatientStatus::Alive; }
    // The causes found at the death that ended the last run; none while the patient lives.
    const DeathFindings& findings() const { return findings_; }
    // Hours since 00:00 of day 1, as the chart counts them: the clock's whole minutes.
    double clockHours() const;

    // A variable within its change limits (any code 1..120, as the dialogue's change option).
    Refusal setVariable(int code, double value);
    // A new parenteral order: the present one is cancelled, then 1..10 fluids, each with its
    // volume, over one period in hours. V116 keeps the last fluid's code, as the dialogue does.
    Refusal orderFluids(std::span<const FluidVolume> volumes, double periodHours);
    void cancelFluids();
    // One stored state, as the dialogue keeps it: storing replaces it; restoring brings back the
    // stored clock, settings and variables and revives the patient.
    void store();
    void restore();
    // Any of the above, as a scripted run names it.
    Refusal apply(const Action& action);

    // Whether the plan is good and its run would keep the clock within the last day it counts
    // (kLastClockDay), from where the clock stands now.
    Refusal checkRun(const RunPlan& plan) const;
    // Runs `plan.hours` at `plan.minutes` (the interval V81 is set for the run), handing the
    // recorder the patient after every `plan.every`-th iteration and after the last. A death ends
    // the run after that iteration's row. A dead patient may be run on: the death check judges
    // every iteration afresh, as after the dialogue's Continue. Refused as checkRun refuses.
    Refusal run(const RunPlan& plan, RunRecorder* recorder);

    // The whole simulation as bytes (little-endian, versioned), and back. load gives nothing for
    // bytes that save did not make.
    std::vector<std::uint8_t> save() const;
    static std::optional<Simulation> load(std::span<const std::uint8_t> bytes);

  private:
    friend Refusal checkScenarioClock(const Scenario& scenario, const Simulation& start);

    Simulation() = default;
    void start(const SubjectChoice& subject);
    // The clock moved on as the run of `plan` would move it; nothing else changes.
    void moveClockAsRun(const RunPlan& plan);
    void runIterations(std::int64_t count, std::int64_t every, RunRecorder* recorder);

    Patient patient_;
    PatientStatus status_ = PatientStatus::Alive;
    std::int16_t linesSinceOutput_ = 0;
    DeathFindings findings_;
    StoredPatient stored_;
};

struct TimedAction {
    int atHours = 0;
    Action action;
};

struct Scenario {
    SubjectChoice subject;
    RunPlan run;
    std::vector<TimedAction> actions;  // applied in time order; those at one time in this order
};

// Every value of the scenario, and every action's time within 0..run.hours.
Refusal checkScenario(const Scenario& scenario);

// Whether every stretch of the scenario, from the patient `start` and with the actions applied
// as they fall due, keeps the clock within the last day it counts. A death, which would end a
// stretch sooner, is not foreseen: the check takes every stretch to run its full length.
Refusal checkScenarioClock(const Scenario& scenario, const Simulation& start);

// Records the patient `start`, then works through the actions: those due at the present time are
// applied, and the run goes on to the next time (a stretch of its own: rows after every K-th of
// its iterations and after its last), until run.hours have been run. A death ends the stretch it
// happens in; the actions at the next times still apply and the run goes on from there, as the
// dialogue's Backtrack (a restore revives the patient) and Continue (a dead patient is judged
// afresh at every iteration) go on after a death. A recorder that has stopped ends the scenario.
// The scenario must pass checkScenario and checkScenarioClock. Returns the patient at the end.
Simulation runScenario(const Scenario& scenario, Simulation start, RunRecorder& recorder);

}  // namespace hydral
