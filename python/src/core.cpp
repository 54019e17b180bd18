// hydral._core: the scenario engine for Python. Thin on purpose: the engine judges every value and
// runs the model; this file only moves numbers between it and NumPy, turns refusals into
// ValueError, and lets go of the interpreter lock while the model runs. The friendly surface
// (names, DataFrames, pickling, populations) is the pure Python package around it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/parenteral_fluids.h"
#include "model/scenario.h"
#include "model/simulation_bytes.h"
#include "model/variable_catalogue.h"
#include "model/variable_keys.h"
#include "model/variable_kind_letter.h"

namespace py = pybind11;

namespace hydral {

namespace {

void raiseIf(const Refusal& refusal) {
    if (refusal) throw py::value_error(refusal.reason);
}

py::list catalogue() {
    py::list rows;
    for (const VariableInfo& v : kVariableCatalogue) {
        rows.append(py::make_tuple(v.code, std::string(variableKey(v.code)), std::string(v.name),
                                   std::string(v.units.unit), std::string(v.units.siUnit),
                                   v.units.siFactor, std::string(kindLetter(v.kind)),
                                   v.limits.lowest, v.limits.highest, v.diurnalReference,
                                   v.steadyReference));
    }
    return rows;
}

py::list fluids() {
    py::list rows;
    for (int code = 1; code <= kFluidCount; ++code) {
        const StandardFluid& f = standardFluid(code);
        rows.append(py::make_tuple(code, std::string(f.key), std::string(f.name), f.sodium,
                                   f.potassium, f.albumin, f.redCells));
    }
    return rows;
}

// A float array owned by NumPy from now on, without a copy.
template <typename T>
py::array_t<T> adopt(std::vector<T>&& values, std::vector<py::ssize_t> shape) {
    auto* owned = new std::vector<T>(std::move(values));
    py::capsule release(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
    return py::array_t<T>(shape, owned->data(), release);
}

// How often a run on the main thread looks for a Control-C: every so many iterations it reads
// the clock, and when enough time has passed it takes the interpreter lock for the moment it needs
// to run Python's signal handlers. Taking the lock more often would slow a run on one thread
// while other threads hold it.
constexpr std::int64_t kIterationsBetweenClockReads = 1024;
constexpr auto kTimeBetweenSignalChecks = std::chrono::milliseconds(50);

// Thrown out of a run when a signal handler raised (the Python error is set): the patient stands
// at the last iteration it completed.
struct RunInterrupted {};

// The rows of one run, kept as NumPy will hold them: clock hours, and the 120 values of each row
// side by side. The engine hands it the patient after every iteration (so that it can look for a
// Control-C however far apart the rows are); it keeps the rows the engine keeps for `every`:
// after every `every`-th iteration, after the last, and the row of a death, which ends the run.
class TableRecorder final : public RunRecorder {
  public:
    TableRecorder(std::int64_t iterations, std::int64_t every, bool watchSignals)
        : iterations_(iterations), every_(every), watchSignals_(watchSignals) {
        const auto rows = static_cast<std::size_t>(iterations / every + 2);
        hours.reserve(rows);
        values.reserve(rows * kVariableCount);
    }
    void record(const Simulation& s) override {
        ++iteration_;
        if (iteration_ % every_ == 0 || iteration_ == iterations_ || !s.alive()) keep(s);
        if (watchSignals_ && iteration_ % kIterationsBetweenClockReads == 0) lookForSignals();
    }
    void keep(const Simulation& s) {
        hours.push_back(s.clockHours());
        values.insert(values.end(), s.state().values.begin(), s.state().values.end());
    }
    std::vector<double> hours;
    std::vector<float> values;

  private:
    void lookForSignals() {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastLook_ < kTimeBetweenSignalChecks) return;
        lastLook_ = now;
        py::gil_scoped_acquire locked;
        if (PyErr_CheckSignals() != 0) throw RunInterrupted{};
    }

    std::int64_t iterations_;
    std::int64_t every_;
    bool watchSignals_;
    std::int64_t iteration_ = 0;
    std::chrono::steady_clock::time_point lastLook_ = std::chrono::steady_clock::now();
};

// Python runs signal handlers on its main thread only; elsewhere there is nothing to look for.
bool onMainThread() {
    const py::module_ threading = py::module_::import("threading");
    return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

py::tuple run(Simulation& simulation, int hours, int minutes, std::int64_t every,
              bool includeStart) {
    const RunPlan plan{hours, minutes, every};
    raiseIf(simulation.checkRun(plan));
    TableRecorder table(iterationsInRun(hours, minutes), every, onMainThread());
    if (includeStart) table.keep(simulation);
    bool interrupted = false;
    Refusal refused;
    {
        py::gil_scoped_release unlocked;
        try {
            refused = simulation.run({hours, minutes, 1}, &table);
        } catch (const RunInterrupted&) {
            interrupted = true;
        }
    }
    if (interrupted) throw py::error_already_set();
    raiseIf(refused);
    const auto count = static_cast<py::ssize_t>(table.hours.size());
    return py::make_tuple(adopt(std::move(table.hours), {count}),
                          adopt(std::move(table.values), {count, kVariableCount}));
}

using Parameters = py::array_t<float, py::array::c_style | py::array::forcecast>;

// Every value of a table of parameter sets, judged before any patient runs.
void checkPopulation(const std::vector<int>& codes, const Parameters& parameters,
                     const std::vector<std::string>& rowNames) {
    for (const int code : codes) raiseIf(checkCode(code));
    if (parameters.ndim() != 2 || parameters.shape(1) != static_cast<py::ssize_t>(codes.size()) ||
        parameters.shape(0) != static_cast<py::ssize_t>(rowNames.size()))
        throw py::value_error("one column of parameters for each code, one row for each patient");
    const float* values = parameters.data();
    for (std::size_t i = 0; i < rowNames.size(); ++i)
        for (std::size_t j = 0; j < codes.size(); ++j)
            if (const Refusal r = checkVariable(codes[j], values[i * codes.size() + j]))
                throw py::value_error("patient " + rowNames[i] + ": " + r.reason);
}

// Set by the thread that waits for a population when it is interrupted: the threads running its
// chunks stop after the patient they are running.
struct StopRequest {
    std::atomic<bool> requested{false};
};

// Each patient of a population: the start patient with its own values of the parameter codes,
// run for the plan, and the chosen outcomes at the end (or at death). A stop request ends the
// chunk early; its results are then incomplete and only fit to be thrown away.
py::tuple runPopulation(const Simulation& start, const std::vector<int>& codes,
                        const Parameters& parameters, int hours, int minutes,
                        const std::vector<int>& outcomes, const StopRequest* stop) {
    const RunPlan plan{hours, minutes, kMostIterationsPerRow};
    raiseIf(start.checkRun(plan));
    for (const int code : outcomes) raiseIf(checkCode(code));
    const auto patients =
        static_cast<std::size_t>(parameters.ndim() == 2 ? parameters.shape(0) : 0);
    checkPopulation(codes, parameters, std::vector<std::string>(patients, ""));
    const float* values = parameters.data();

    std::vector<float> outcome(patients * outcomes.size());
    std::vector<bool> alive(patients);
    std::vector<double> endHours(patients);
    Refusal refused;
    {
        py::gil_scoped_release unlocked;
        for (std::size_t i = 0; i < patients; ++i) {
            if (stop != nullptr && stop->requested.load(std::memory_order_relaxed)) break;
            Simulation patient = start;
            for (std::size_t j = 0; j < codes.size(); ++j)
                patient.setVariable(codes[j], values[i * codes.size() + j]);
            if (Refusal r = patient.run(plan, nullptr)) {
                refused = r;
                break;
            }
            for (std::size_t k = 0; k < outcomes.size(); ++k)
                outcome[i * outcomes.size() + k] = patient.state().V(outcomes[k]);
            alive[i] = patient.alive();
            endHours[i] = patient.clockHours();
        }
    }
    raiseIf(refused);
    const auto n = static_cast<py::ssize_t>(patients);
    py::array_t<bool> living(n);
    std::copy(alive.begin(), alive.end(), living.mutable_data());
    return py::make_tuple(adopt(std::move(outcome), {n, static_cast<py::ssize_t>(outcomes.size())}),
                          living, adopt(std::move(endHours), {n}));
}

py::bytes save(const Simulation& s) {
    const std::vector<std::uint8_t> bytes = s.save();
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Simulation load(const py::bytes& data) {
    const std::string text = data;
    const auto* first = reinterpret_cast<const std::uint8_t*>(text.data());
    LoadedSimulation loaded = loadSimulation({first, text.size()});
    raiseIf(loaded.refusal);
    return std::move(*loaded.simulation);
}

std::vector<std::string> causes(const Simulation& s) {
    std::vector<std::string> lines;
    for (const DeathCause cause : s.findings()) {
        const std::string_view line = deathCauseLine(cause);
        lines.emplace_back(line.substr(line.find_first_not_of(' ')));
    }
    return lines;
}

}  // namespace

}  // namespace hydral

PYBIND11_MODULE(_core, m) {
    using namespace hydral;
    m.doc() = "The scenario engine of hydral; use the package hydral, not this module.";
    m.attr("VARIABLE_COUNT") = kVariableCount;
    m.attr("FACTOR_COUNT") = kFactorCount;
    m.def("catalogue", &catalogue,
          "(code, key, name, unit, si_unit, si_factor, kind, lowest, highest, diurnal, steady) "
          "for every code");
    m.def("fluids", &fluids, "(code, key, name, sodium, potassium, albumin, red_cells) per fluid");
    m.def("find_fluid", [](const std::string& text) { return findFluid(text); });
    m.def("check_variable", [](int code, double value) { raiseIf(checkVariable(code, value)); });
    m.def("check_run", [](double hours, double minutes, double every) {
        raiseIf(checkRunHours(hours));
        raiseIf(checkIntervalMinutes(minutes));
        raiseIf(checkEvery(every));
    });

    py::class_<Simulation>(m, "Simulation")
        .def(py::init([](bool diurnal, int preset) {
                 const SubjectChoice subject{diurnal, preset};
                 raiseIf(checkSubject(subject));
                 return Simulation(subject);
             }),
             py::arg("diurnal"), py::arg("preset"))
        .def("copy", [](const Simulation& s) { return Simulation(s); })
        .def("value",
             [](const Simulation& s, int code) {
                 raiseIf(checkCode(code));
                 return s.state().V(code);
             })
        .def("state",
             [](const Simulation& s) {
                 std::vector<float> values(s.state().values.begin(), s.state().values.end());
                 return adopt(std::move(values), {kVariableCount});
             })
        .def("set",
             [](Simulation& s, const std::vector<int>& codes, const std::vector<double>& values) {
                 if (codes.size() != values.size())
                     throw py::value_error("one value for each code");
                 for (std::size_t i = 0; i < codes.size(); ++i)
                     raiseIf(checkVariable(codes[i], values[i]));
                 for (std::size_t i = 0; i < codes.size(); ++i) s.setVariable(codes[i], values[i]);
             })
        .def("order_fluids",
             [](Simulation& s, const std::vector<int>& codes, const std::vector<double>& mls,
                double period) {
                 if (codes.size() != mls.size()) throw py::value_error("one volume for each fluid");
                 std::vector<FluidVolume> volumes;
                 for (std::size_t i = 0; i < codes.size(); ++i)
                     volumes.push_back({codes[i], mls[i]});
                 raiseIf(s.orderFluids(volumes, period));
             })
        .def("cancel_fluids", &Simulation::cancelFluids)
        .def("store", &Simulation::store)
        .def("restore", &Simulation::restore)
        .def("run", &run, py::arg("hours"), py::arg("minutes"), py::arg("every"),
             py::arg("include_start"))
        .def_property_readonly("alive", &Simulation::alive)
        .def_property_readonly("causes", &causes)
        .def_property_readonly("hours", &Simulation::clockHours)
        .def_property_readonly("clock",
                               [](const Simulation& s) {
                                   return py::make_tuple(s.clock().day, s.clock().hour,
                                                         s.clock().minute);
                               })
        .def("save", &save)
        .def_static("load", &load);

    m.def("check_population", &checkPopulation, py::arg("codes"), py::arg("parameters"),
          py::arg("row_names"));
    py::class_<StopRequest>(m, "StopRequest").def(py::init<>()).def("set", [](StopRequest& r) {
        r.requested.store(true, std::memory_order_relaxed);
    });
    m.def("run_population", &runPopulation, py::arg("start"), py::arg("codes"),
          py::arg("parameters"), py::arg("hours"), py::arg("minutes"), py::arg("outcomes"),
          py::arg("stop") = nullptr);
}
