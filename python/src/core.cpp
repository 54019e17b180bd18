// hydral._core: the scenario engine for Python. Thin on purpose: the engine judges every value and
// runs the model; this file only moves numbers between it and NumPy, turns refusals into
// ValueError, and lets go of the interpreter lock while the model runs. The friendly surface
// (names, DataFrames, pickling, populations) is the pure Python package around it.
#include <locale.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bindings.h"
#include "model/parenteral_fluids.h"
#include "model/scenario.h"
#include "model/simulation_bytes.h"
#include "model/variable_catalogue.h"
#include "model/variable_keys.h"
#include "model/variable_kind_letter.h"

namespace hydral {

namespace {

using namespace python;

// The float nearest to decimal text, read as the batch reads its options' numbers: the C
// library's own reading in the "C" locale, whatever locale the process runs in.
double nearestFloat(const std::string& text) {
    static const locale_t classic = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return ::strtof_l(text.c_str(), nullptr, classic);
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
    // Fluid codes count from 1, and the last one is included.
    for (int code = 1; code <= kFluidCount; ++code) {
        const StandardFluid& f = standardFluid(code);
        rows.append(py::make_tuple(code, std::string(f.key), std::string(f.name), f.sodium,
                                   f.potassium, f.albumin, f.redCells));
    }
    return rows;
}

// How often a run looks for a Control-C: every so many iterations it asks its watch, which reads
// the clock.
constexpr std::int64_t kIterationsBetweenClockReads = 1024;

// Thrown out of a run when a signal handler raised (the Python error is set): the patient stands
// at the last iteration it completed.
struct RunInterrupted {};

// The rows of one run, kept as NumPy will hold them: clock hours, status (1 alive, 2 died), and
// the 120 values of each row side by side.
class Rows {
  public:
    explicit Rows(std::size_t reserve) {
        hours_.reserve(reserve);
        status_.reserve(reserve);
        values_.reserve(reserve * kVariableCount);
    }
    void keep(const Simulation& s) {
        hours_.push_back(s.clockHours());
        status_.push_back(static_cast<std::int8_t>(s.status()));
        values_.insert(values_.end(), s.state().values.begin(), s.state().values.end());
    }
    py::tuple release() {
        const auto count = static_cast<py::ssize_t>(hours_.size());
        return py::make_tuple(adopt(std::move(hours_), {count}), adopt(std::move(status_), {count}),
                              adopt(std::move(values_), {count, kVariableCount}));
    }

  private:
    std::vector<double> hours_;
    std::vector<std::int8_t> status_;
    std::vector<float> values_;
};

// The rows of a plain run. The engine hands it the patient after every iteration (so that it can
// look for a Control-C however far apart the rows are); it keeps the rows the engine keeps for
// `every`: after every `every`-th iteration, after the last, and the row of a death, which ends
// the run.
class TableRecorder final : public RunRecorder {
  public:
    TableRecorder(std::int64_t iterations, std::int64_t every, py::object progress)
        : rows(static_cast<std::size_t>(iterations / every + 2)),
          iterations_(iterations),
          every_(every),
          progress_(std::move(progress)),
          lastReport_(std::chrono::steady_clock::now()) {}
    void record(const Simulation& s) override {
        ++iteration_;
        if (iteration_ % every_ == 0 || iteration_ == iterations_ || !s.alive()) rows.keep(s);
        if (iteration_ % kIterationsBetweenClockReads != 0) return;
        if (watch_.interrupted()) throw RunInterrupted{};
        report();
    }
    Rows rows;

    // The iterations done when the run has ended, for the progress callback's last word.
    void reportEnd() {
        if (!progress_.is_none()) progress_(iteration_, iterations_);
    }

  private:
    // Tells the progress callback (done, total) iterations now and then; an exception it raises
    // stops the run as a Control-C does.
    void report() {
        if (progress_.is_none()) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport_ < kTimeBetweenProgressReports) return;
        lastReport_ = now;
        py::gil_scoped_acquire locked;
        try {
            progress_(iteration_, iterations_);
        } catch (py::error_already_set& raised) {
            raised.restore();
            throw RunInterrupted{};
        }
    }
    static constexpr std::chrono::milliseconds kTimeBetweenProgressReports{100};

    std::int64_t iterations_;
    std::int64_t every_;
    std::int64_t iteration_ = 0;
    SignalWatch watch_;
    py::object progress_;
    std::chrono::steady_clock::time_point lastReport_;
};

// The rows of a scenario as the engine hands them over. A Control-C stops the scenario after the
// row at hand, the patient as it stood there.
class ScenarioRecorder final : public RunRecorder {
  public:
    void record(const Simulation& s) override {
        rows.keep(s);
        interrupted_ = watch_.interrupted();
    }
    bool stopped() const override { return interrupted_; }
    Rows rows{64};

  private:
    SignalWatch watch_;
    bool interrupted_ = false;
};

py::tuple run(Simulation& simulation, int hours, int minutes, std::int64_t every, bool includeStart,
              py::object progress) {
    const RunPlan plan{hours, minutes, every};
    raiseIf(simulation.checkRun(plan));
    TableRecorder table(iterationsInRun(hours, minutes), every, std::move(progress));
    if (includeStart) table.rows.keep(simulation);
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
    table.reportEnd();
    return table.rows.release();
}

// A scenario from the patient as it stands: the rows as the batch writes them, the start first.
py::tuple runScenarioRows(Simulation& simulation, int hours, int minutes, std::int64_t every,
                          const std::vector<ActionTuple>& actions) {
    const Scenario scenario = scenarioFrom(hours, minutes, every, actions);
    raiseIf(checkScenarioClock(scenario, simulation));
    ScenarioRecorder rows;
    {
        py::gil_scoped_release unlocked;
        simulation = runScenario(scenario, simulation, rows);
    }
    if (rows.stopped()) throw py::error_already_set();
    return rows.rows.release();
}

// Every value of a table of parameter sets, judged before any patient runs.
void checkPopulation(const std::vector<int>& codes, const Parameters& parameters,
                     const std::vector<std::string>& rowNames) {
    for (const int code : codes) raiseIf(checkCode(code));
    // The number of dimensions is tested first, so that shape(1) is not asked of a table without a
    // second axis.
    if (parameters.ndim() != 2 || parameters.shape(1) != static_cast<py::ssize_t>(codes.size()) ||
        parameters.shape(0) != static_cast<py::ssize_t>(rowNames.size()))
        throw py::value_error("one column of parameters for each code, one row for each patient");
    // The Parameters type makes pybind11 convert the input to contiguous row-major floats where
    // needed, so flat indexing holds: with 3 codes, row 2 and column 1 is element 2 * 3 + 1 = 7.
    const float* values = parameters.data();
    for (std::size_t i = 0; i < rowNames.size(); ++i)
        for (std::size_t j = 0; j < codes.size(); ++j)
            if (const Refusal r = checkVariable(codes[j], values[i * codes.size() + j]))
                throw py::value_error("patient " + rowNames[i] + ": " + r.reason);
}

py::bytes save(const Simulation& s) {
    const std::vector<std::uint8_t> bytes = s.save();
    // The explicit length keeps zero bytes inside the saved data.
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Simulation load(const py::bytes& data) {
    const std::string text = data;
    const auto* first = reinterpret_cast<const std::uint8_t*>(text.data());
    LoadedSimulation loaded = loadSimulation({first, text.size()});
    raiseIf(loaded.refusal);
    return std::move(*loaded.simulation);
}

}  // namespace

}  // namespace hydral

PYBIND11_MODULE(_core, m) {
    using namespace hydral;
    m.doc() = "The scenario engine of hydral; use the package hydral, not this module.";
    m.attr("VARIABLE_COUNT") = kVariableCount;
    m.attr("FACTOR_COUNT") = kFactorCount;
    m.attr("LARGEST_FLUID_VOLUME") = static_cast<int>(kLargestFluidVolume);
    m.def("catalogue", &catalogue,
          "(code, key, name, unit, si_unit, si_factor, kind, lowest, highest, diurnal, steady) "
          "for every code");
    m.def("fluids", &fluids, "(code, key, name, sodium, potassium, albumin, red_cells) per fluid");
    m.def("find_fluid", [](const std::string& text) { return findFluid(text); });
    m.def("find_variable", [](const std::string& text) { return findVariable(text); });
    m.def("nearest_float", &nearestFloat,
          "the float nearest to a decimal number as the C library reads it in the C locale");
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
             py::arg("include_start"), py::arg("progress") = py::none())
        .def("run_scenario", &runScenarioRows, py::arg("hours"), py::arg("minutes"),
             py::arg("every"), py::arg("actions"))
        .def_property_readonly("alive", &Simulation::alive)
        .def_property_readonly("causes", &causeLines)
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
    m.def("check_scenario",
          [](int hours, int minutes, std::int64_t every, const std::vector<ActionTuple>& actions) {
              scenarioFrom(hours, minutes, every, actions);
          });
    m.def("check_scenario_clock", [](const Simulation& start, int hours, int minutes,
                                     std::int64_t every, const std::vector<ActionTuple>& actions) {
        raiseIf(checkScenarioClock(scenarioFrom(hours, minutes, every, actions), start));
    });
    defineCohorts(m);
}
