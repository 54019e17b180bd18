/*
 * Turns a run described by Python tuples into a checked Scenario, turns the findings of a death
 * into plain lines, and lets a long run notice Control-C. Bad input surfaces as a ValueError,
 * either from the conversion of a single action or from the check of the finished scenario. The
 * signal watch is built while the interpreter lock is held and then polled from code that runs
 * without it.
 */
#include "bindings.h"

namespace hydral::python {

namespace {

// How long a run goes between two looks for a Control-C. Taking the interpreter lock more often
// would slow a run on one thread while other threads hold it.
constexpr auto kTimeBetweenSignalChecks = std::chrono::milliseconds(50);

// The kind decides which fields count: period is read only for "fluid", and codes and values are
// ignored for "cancel", "store" and "restore", though their lengths must still match.
Action actionFrom(const ActionTuple& tuple) {
    const auto& [at, kind, codes, values, period] = tuple;
    if (codes.size() != values.size()) throw py::value_error("one value for each code");
    if (kind == "set") {
        if (codes.size() != 1) throw py::value_error("a change sets one variable");
        return VariableChange{codes[0], values[0]};
    }
    if (kind == "fluid") {
        FluidOrder order{{}, period};
        for (std::size_t i = 0; i < codes.size(); ++i)
            order.volumes.push_back({codes[i], values[i]});
        return order;
    }
    if (kind == "cancel") return CancelFluids{};
    if (kind == "store") return StoreState{};
    if (kind == "restore") return RestoreState{};
    throw py::value_error("no action " + kind);
}

}  // namespace

Scenario scenarioFrom(int hours, int minutes, std::int64_t every,
                      const std::vector<ActionTuple>& actions) {
    Scenario scenario;
    scenario.run = {hours, minutes, every};
    for (const ActionTuple& tuple : actions) {
        TimedAction& timed = scenario.actions.emplace_back();
        timed.atHours = std::get<0>(tuple);
        timed.action = actionFrom(tuple);
    }
    // Checked once all actions are in place, so the check sees the run and its actions together.
    raiseIf(checkScenario(scenario));
    return scenario;
}

std::vector<std::string> causeLines(const Simulation& s) {
    std::vector<std::string> lines;
    for (const DeathCause cause : s.findings()) {
        const std::string_view line = deathCauseLine(cause);
        // Each line needs a character other than a blank: with none, find_first_not_of gives npos
        // and substr throws std::out_of_range.
        lines.emplace_back(line.substr(line.find_first_not_of(' ')));
    }
    return lines;
}

// Calls into Python, so the caller must hold the interpreter lock. On any thread but Python's main
// one the watch stays inactive and interrupted() returns false without taking the lock.
SignalWatch::SignalWatch() : lastLook_(std::chrono::steady_clock::now()) {
    const py::module_ threading = py::module_::import("threading");
    active_ = threading.attr("current_thread")().is(threading.attr("main_thread")());
}

bool SignalWatch::interrupted() {
    // Once raised, the answer stays true without another look, so the Python error already set is
    // left for the caller.
    if (!active_ || raised_) return raised_;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ < kTimeBetweenSignalChecks) return false;
    lastLook_ = now;
    py::gil_scoped_acquire locked;
    raised_ = PyErr_CheckSignals() != 0;
    return raised_;
}

}  // namespace hydral::python
