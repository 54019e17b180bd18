#include "model/scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "model/clock.h"
#include "model/limits.h"
#include "model/parenteral_fluids.h"
#include "model/subject.h"

namespace hydral {

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// As the clock reads in a message: day 1, 06:00.
std::string clockText(const RunSettings& clock) {
    char text[48];
    std::snprintf(text, sizeof text, "day %d, %02d:%02d", clock.day, clock.hour, clock.minute);
    return text;
}

std::string between(double low, double high) {
    return "between " + number(low) + " and " + number(high);
}

bool isWhole(double value) {
    return std::isfinite(value) && std::floor(value) == value;
}

// A value as the dialogue reads an answer: a finite 32-bit float, compared with the bounds as one.
bool withinAsFloat(double value, double low, double high) {
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
    const float f = static_cast<float>(value);
    return f >= static_cast<float>(low) && f <= static_cast<float>(high);
}

bool wholeWithin(double value, double low, double high) {
    return isWhole(value) && value >= low && value <= high;
}

// 1..10 fluids, each a standard fluid with a volume within the bounds, and the period.
Refusal checkOrder(std::span<const FluidVolume> volumes, double periodHours) {
    if (volumes.empty() || volumes.size() > static_cast<std::size_t>(kMostFluidsInOrder))
        return {"an order holds " + between(1, kMostFluidsInOrder) + " fluids"};
    for (const FluidVolume& fluid : volumes) {
        if (Refusal r = checkFluid(fluid.code)) return r;
        if (Refusal r = checkFluidVolume(fluid.ml)) return r;
    }
    return checkOrderPeriod(periodHours);
}

// Sets the interval V81 of `state` for iterations of `minutes` and returns how many of them the
// dialogue's runs make in `hours`: runs of 240 hours back to back, then the rest, each counted by
// the run-length rule.
std::int64_t setDialogueRuns(ModelState& state, int hours, int minutes) {
    const std::int64_t fullRuns = hours / kLongestRunHours;
    const int rest = hours % kLongestRunHours;
    const auto m = static_cast<float>(minutes);
    std::int64_t count = 0;
    if (fullRuns > 0) count += fullRuns * setRunLength(state, kLongestRunHours, m);
    if (rest > 0) count += setRunLength(state, static_cast<float>(rest), m);
    return count;
}

// Hands the findings of a death to the simulation; nothing of a run is shown.
class DeathWatch final : public ModelObserver {
  public:
    void displayIteration() override {}
    void parenteralCompleted(bool) override {}
    void patientDied(const DeathFindings& findings) override { findings_ = findings; }
    const DeathFindings& findings() const { return findings_; }

  private:
    DeathFindings findings_;
};

}  // namespace

Refusal checkSubject(const SubjectChoice& subject) {
    if (subject.preset < 0 || subject.preset > kPresetCount)
        return {"the preset must be a whole number " + between(1, kPresetCount)};
    return {};
}

Refusal checkCode(int code) {
    if (code < 1 || code > kVariableCount)
        return {"the code must be a whole number " + between(1, kVariableCount)};
    return {};
}

Refusal checkVariable(int code, double value) {
    if (Refusal r = checkCode(code)) return r;
    const FactorLimit limit = factorLimits(code);
    if (!withinAsFloat(value, limit.lowest, limit.highest))
        return {"V" + std::to_string(code) + " must be a number " +
                between(limit.lowest, limit.highest)};
    return {};
}

Refusal checkRunHours(double hours) {
    if (!wholeWithin(hours, kShortestRunHours, kLongestScenarioHours))
        return {"the run must be a whole number of hours " +
                between(kShortestRunHours, kLongestScenarioHours)};
    return {};
}

Refusal checkIntervalMinutes(double minutes) {
    if (!wholeWithin(minutes, kShortestIntervalMinutes, kLongestIntervalMinutes))
        return {"the interval must be a whole number of minutes " +
                between(kShortestIntervalMinutes, kLongestIntervalMinutes)};
    return {};
}

Refusal checkFluid(int code) {
    if (code < 1 || code > kFluidCount)
        return {"the fluid must be a code " + between(1, kFluidCount)};
    return {};
}

Refusal checkFluidVolume(double ml) {
    if (!withinAsFloat(ml, -kLargestFluidVolume, kLargestFluidVolume))
        return {"a volume must be a number of ml " +
                between(-kLargestFluidVolume, kLargestFluidVolume)};
    return {};
}

Refusal checkOrderPeriod(double hours) {
    if (!withinAsFloat(hours, 0, kLongestOrderPeriod))
        return {"the period must be a number of hours " + between(0, kLongestOrderPeriod)};
    return {};
}

Refusal checkEvery(double every) {
    if (!wholeWithin(every, 1, static_cast<double>(kMostIterationsPerRow)))
        return {"every must be a whole number of iterations " +
                between(1, static_cast<double>(kMostIterationsPerRow))};
    return {};
}

Refusal checkRunPlan(const RunPlan& plan) {
    if (Refusal r = checkRunHours(plan.hours)) return r;
    if (Refusal r = checkIntervalMinutes(plan.minutes)) return r;
    return checkEvery(static_cast<double>(plan.every));
}

std::int64_t iterationsInRun(int hours, int minutes) {
    ModelState scratch;  // takes the interval; only the count is wanted here
    return setDialogueRuns(scratch, hours, minutes);
}

Refusal checkAction(const Action& action) {
    if (const auto* change = std::get_if<VariableChange>(&action))
        return checkVariable(change->code, change->value);
    if (const auto* order = std::get_if<FluidOrder>(&action))
        return checkOrder(order->volumes, order->periodHours);
    return {};
}

Simulation::Simulation(const SubjectChoice& subject) {
    start(subject);
}

// As the dialogue puts a patient in front of the user: the start-up records, a new subject from
// the reference table of the diurnal choice, stored, and its settling iteration; for a preset the
// settling iteration unseen, then the history, after which the clock reads day 1, 06:00 and the
// preset patient is stored.
void Simulation::start(const SubjectChoice& subject) {
    ModelState& s = patient_.state;
    s.V(kIterationInterval) = kOneHourInDays;
    s.V(kUnitSet) = 0.0f;  // the model's own g and mg units
    s.V(kDiurnalRhythm) = subject.diurnal ? 1.0f : kRhythmSuppressed;
    std::int16_t iterationsThisRun = 0;
    buildSubject(patient_, linesSinceOutput_, iterationsThisRun);
    status_ = PatientStatus::Alive;
    store();

    DeathWatch watch;
    if (subject.preset == 0) {
        runModel(patient_, status_, linesSinceOutput_, iterationsThisRun, &watch);
        findings_ = watch.findings();
        return;
    }
    settleSilently(patient_, status_, linesSinceOutput_, iterationsThisRun, &watch);
    if (alive()) {
        startPresetHistory(patient_, kPresetPatients[static_cast<std::size_t>(subject.preset - 1)]);
        runModel(patient_, status_, linesSinceOutput_, patient_.settings.iterationsPerRun, &watch);
        if (alive()) {
            completePresetHistory(patient_.settings);
            store();
        }
    }
    findings_ = watch.findings();
}

double Simulation::clockHours() const {
    const RunSettings& c = patient_.settings;
    return (c.day - 1) * 24.0 + c.hour + c.minute / 60.0;
}

Refusal Simulation::setVariable(int code, double value) {
    if (Refusal r = checkVariable(code, value)) return r;
    patient_.state.V(code) = static_cast<float>(value);
    return {};
}

Refusal Simulation::orderFluids(std::span<const FluidVolume> volumes, double periodHours) {
    if (Refusal r = checkOrder(volumes, periodHours)) return r;
    ModelState& s = patient_.state;
    cancelOrder(s);
    for (const FluidVolume& fluid : volumes)
        addToOrder(s, fluid.code, static_cast<float>(fluid.ml));
    s.V(kLastFluidTyped) = static_cast<float>(volumes.back().code);
    armOrderOver(s, static_cast<float>(periodHours));
    return {};
}

void Simulation::cancelFluids() {
    cancelOrder(patient_.state);
}

void Simulation::store() {
    stored_ = storePatient(patient_);
}

void Simulation::restore() {
    restorePatient(patient_, stored_, status_, linesSinceOutput_);
    findings_ = {};
}

// The actions that take values check them themselves.
Refusal Simulation::apply(const Action& action) {
    if (const auto* change = std::get_if<VariableChange>(&action))
        return setVariable(change->code, change->value);
    if (const auto* order = std::get_if<FluidOrder>(&action))
        return orderFluids(order->volumes, order->periodHours);
    if (std::holds_alternative<CancelFluids>(action)) cancelFluids();
    if (std::holds_alternative<StoreState>(action)) store();
    if (std::holds_alternative<RestoreState>(action)) restore();
    return {};
}

Refusal Simulation::checkRun(const RunPlan& plan) const {
    if (Refusal r = checkRunPlan(plan)) return r;
    ModelState planned = patient_.state;  // takes the plan's interval; the patient stays as it is
    const std::int64_t count = setDialogueRuns(planned, plan.hours, plan.minutes);
    if (!clockStaysWithinLastDay(patient_.state, patient_.settings, intervalMinutes(planned),
                                 count)) {
        return {"a run of " + std::to_string(plan.hours) + " hours would take the clock past day " +
                std::to_string(kLastClockDay) + ", the last it counts (it stands at " +
                clockText(patient_.settings) + ")"};
    }
    return {};
}

Refusal Simulation::run(const RunPlan& plan, RunRecorder* recorder) {
    if (Refusal r = checkRun(plan)) return r;
    const std::int64_t count = setDialogueRuns(patient_.state, plan.hours, plan.minutes);
    runIterations(count, plan.every, recorder);
    return {};
}

void Simulation::moveClockAsRun(const RunPlan& plan) {
    const std::int64_t count = setDialogueRuns(patient_.state, plan.hours, plan.minutes);
    for (std::int64_t i = 0; i < count; ++i)
        advanceClock(patient_.state, patient_.settings, intervalMinutes(patient_.state));
}

// One iteration per model call, as the batch has always run them: a call of one iteration leaves
// the patient exactly as the dialogue's call of many leaves it after that iteration, since the
// step constants depend only on factors the model never changes.
void Simulation::runIterations(std::int64_t count, std::int64_t every, RunRecorder* recorder) {
    if (count > 0) findings_ = {};
    DeathWatch watch;
    for (std::int64_t i = 1; i <= count; ++i) {
        runModel(patient_, status_, linesSinceOutput_, 1, &watch);
        if (!alive()) {
            findings_ = watch.findings();
            if (recorder != nullptr) recorder->record(*this);
            return;
        }
        if (recorder != nullptr && (i % every == 0 || i == count)) {
            recorder->record(*this);
            if (recorder->stopped()) return;
        }
    }
}

Refusal checkScenario(const Scenario& scenario) {
    if (Refusal r = checkSubject(scenario.subject)) return r;
    if (Refusal r = checkRunPlan(scenario.run)) return r;
    for (const TimedAction& timed : scenario.actions) {
        if (timed.atHours < 0 || timed.atHours > scenario.run.hours)
            return {"an action's time must be a whole number of hours " +
                    between(0, scenario.run.hours)};
        if (Refusal r = checkAction(timed.action)) return r;
    }
    return {};
}

namespace {

// Works through the scenario's actions in time order from `simulation`: those due at the present
// time are applied, then `runStretch(plan)` runs on to the next time, until run.hours have been
// run and the actions at the end applied, or until runStretch gives false.
template <class RunStretch>
void walkScenario(const Scenario& scenario, Simulation& simulation, RunStretch runStretch) {
    std::vector<const TimedAction*> due;
    for (const TimedAction& timed : scenario.actions) due.push_back(&timed);
    std::stable_sort(due.begin(), due.end(), [](const TimedAction* a, const TimedAction* b) {
        return a->atHours < b->atHours;
    });
    int now = 0;
    std::size_t next = 0;
    for (;;) {
        while (next < due.size() && due[next]->atHours <= now)
            simulation.apply(due[next++]->action);
        const int until = next < due.size() ? due[next]->atHours : scenario.run.hours;
        if (until <= now) return;
        if (!runStretch(RunPlan{until - now, scenario.run.minutes, scenario.run.every})) return;
        now = until;
    }
}

}  // namespace

Refusal checkScenarioClock(const Scenario& scenario, const Simulation& start) {
    Simulation clock = start;
    Refusal refusal;
    walkScenario(scenario, clock, [&](const RunPlan& plan) {
        refusal = clock.checkRun(plan);
        if (!refusal) clock.moveClockAsRun(plan);
        return !refusal;
    });
    return refusal;
}

Simulation runScenario(const Scenario& scenario, Simulation start, RunRecorder& recorder) {
    Simulation simulation = std::move(start);
    recorder.record(simulation);
    walkScenario(scenario, simulation, [&](const RunPlan& plan) {
        if (recorder.stopped()) return false;
        simulation.run(plan, &recorder);
        return !recorder.stopped();
    });
    return simulation;
}

}  // namespace hydral
