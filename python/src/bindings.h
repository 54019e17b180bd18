#pragma once
// What the files of hydral._core share: refusals as ValueError, arrays handed to NumPy, scripted
// runs as Python hands them over, and the Control-C watch of a run on the main thread.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/scenario.h"

namespace hydral::python {

namespace py = pybind11;

inline void raiseIf(const Refusal& refusal) {
    if (refusal) throw py::value_error(refusal.reason);
}

// A float array owned by NumPy from now on, without a copy.
template <typename T>
py::array_t<T> adopt(std::vector<T>&& values, std::vector<py::ssize_t> shape) {
    auto* owned = new std::vector<T>(std::move(values));
    py::capsule release(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
    return py::array_t<T>(shape, owned->data(), release);
}

// One timed action as the package writes it: (hours, kind, codes, values, period), kind one of
// "set" (one code and its value), "fluid" (fluid codes and their volumes in ml, over the period),
// "cancel", "store" and "restore".
using ActionTuple = std::tuple<int, std::string, std::vector<int>, std::vector<double>, double>;

// A scenario's run and actions; the subject is the caller's. Refused as checkScenario refuses.
Scenario scenarioFrom(int hours, int minutes, std::int64_t every,
                      const std::vector<ActionTuple>& actions);

// Looks for a Control-C now and then while the model runs without the interpreter lock: at most
// every so many milliseconds it takes the lock for the moment Python's signal handlers need.
// Only on the main thread, where Python runs them.
class SignalWatch {
  public:
    SignalWatch();
    // True once a handler has raised (the Python error is then set).
    bool interrupted();

  private:
    bool active_;
    bool raised_ = false;
    std::chrono::steady_clock::time_point lastLook_;
};

// Set by the thread that waits for a population when it is interrupted: the threads running its
// chunks stop after the patient they are running.
struct StopRequest {
    std::atomic<bool> requested{false};

    bool stopping() const { return requested.load(std::memory_order_relaxed); }
};

// The findings of the death that ended the last run, one line each, without the leading blanks.
std::vector<std::string> causeLines(const Simulation& s);

// The cohort runner and what it needs from Python: many patients, each a start patient with its
// values and its scenario, summed up as they run.
void defineCohorts(py::module_& m);

using Parameters = py::array_t<float, py::array::c_style | py::array::forcecast>;

}  // namespace hydral::python
