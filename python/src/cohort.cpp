// Cohorts: many patients, each a start patient with its own start values and its own scenario, run
// through the scenario engine and summed up as they run, so that a cohort of any size keeps only
// what was asked of it: the end values, the first death, the minimum, maximum and mean of chosen
// variables over the rows of the run, the first hour a condition holds, and the rows themselves of
// chosen variables.
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bindings.h"
#include "model/variable_catalogue.h"

namespace hydral::python {

namespace {

constexpr double kNever = std::numeric_limits<double>::quiet_NaN();

// A condition on one variable: V(code) compared with a threshold, as "<", "<=", ">" or ">=".
struct Condition {
    int code;
    std::string comparison;
    double threshold;

    bool holds(const Simulation& s) const {
        const double v = s.state().V(code);
        if (comparison == "<") return v < threshold;
        if (comparison == "<=") return v <= threshold;
        if (comparison == ">") return v > threshold;
        return v >= threshold;
    }
};

// What is asked of every patient.
struct Questions {
    std::vector<int> ends;    // values at the end
    std::vector<int> summed;  // minimum, maximum and mean over the rows of the run
    std::vector<Condition> conditions;
    std::vector<int> courses;  // the rows themselves
    bool courseStart = false;  // the patient at the start as the first row of a course
};

// The answers of a chunk of patients, side by side as NumPy will hold them.
struct Answers {
    std::vector<float> ends;
    std::vector<std::int8_t> status;
    std::vector<double> hours;
    std::vector<double> diedAt;
    std::vector<std::string> causes;
    std::vector<float> lowest;
    std::vector<float> highest;
    std::vector<double> mean;
    std::vector<double> firstHour;
    std::vector<std::int64_t> courseRows;
    std::vector<double> courseHours;
    std::vector<std::int8_t> courseStatus;
    std::vector<float> courseValues;
};

// One patient's rows as the engine hands them over: the start first, then the rows of the run.
class Summary final : public RunRecorder {
  public:
    Summary(const Questions& asked, Answers& answers) : asked_(asked), answers_(answers) {
        const std::size_t n = asked.summed.size();
        lowest_.assign(n, std::numeric_limits<float>::infinity());
        highest_.assign(n, -std::numeric_limits<float>::infinity());
        sum_.assign(n, 0.0);
        firstHour_.assign(asked.conditions.size(), kNever);
    }

    void record(const Simulation& s) override {
        const bool start = rows_ < 0;
        ++rows_;
        if (!start || asked_.courseStart) keepCourse(s);
        if (start) return;
        for (std::size_t k = 0; k < asked_.summed.size(); ++k) {
            const float v = s.state().V(asked_.summed[k]);
            lowest_[k] = std::min(lowest_[k], v);
            highest_[k] = std::max(highest_[k], v);
            sum_[k] += v;
        }
        for (std::size_t k = 0; k < asked_.conditions.size(); ++k)
            if (std::isnan(firstHour_[k]) && asked_.conditions[k].holds(s))
                firstHour_[k] = s.clockHours();
        if (!s.alive() && std::isnan(diedAt_)) {
            diedAt_ = s.clockHours();
            for (const std::string& line : causeLines(s))
                causes_ += (causes_.empty() ? "" : "; ") + line;
        }
    }

    // The answers once the patient `end` has run.
    void finish(const Simulation& end) {
        for (const int code : asked_.ends) answers_.ends.push_back(end.state().V(code));
        answers_.status.push_back(static_cast<std::int8_t>(end.status()));
        answers_.hours.push_back(end.clockHours());
        answers_.diedAt.push_back(diedAt_);
        answers_.causes.push_back(causes_);
        const bool none = rows_ <= 0;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (std::size_t k = 0; k < asked_.summed.size(); ++k) {
            answers_.lowest.push_back(none ? nan : lowest_[k]);
            answers_.highest.push_back(none ? nan : highest_[k]);
            answers_.mean.push_back(none ? kNever : sum_[k] / static_cast<double>(rows_));
        }
        answers_.firstHour.insert(answers_.firstHour.end(), firstHour_.begin(), firstHour_.end());
        answers_.courseRows.push_back(courseRows_);
    }

  private:
    void keepCourse(const Simulation& s) {
        if (asked_.courses.empty()) return;
        ++courseRows_;
        answers_.courseHours.push_back(s.clockHours());
        answers_.courseStatus.push_back(static_cast<std::int8_t>(s.status()));
        for (const int code : asked_.courses) answers_.courseValues.push_back(s.state().V(code));
    }

    const Questions& asked_;
    Answers& answers_;
    std::int64_t rows_ = -1;  // the rows of the run recorded so far; the start is none of them
    std::vector<float> lowest_;
    std::vector<float> highest_;
    std::vector<double> sum_;
    std::vector<double> firstHour_;
    double diedAt_ = kNever;
    std::string causes_;
    std::int64_t courseRows_ = 0;
};

using ScenarioTuple = std::tuple<int, int, std::int64_t, std::vector<ActionTuple>>;
using Indices = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;

// Each patient i: the start patient starts[startOf[i]], the values of row i of `parameters` set
// at hour 0 before the actions of its scenario scenarios[scenarioOf[i]], and run. The caller has
// judged every value and every scenario's clock from its start. A stop request ends the chunk
// early, between two patients: the answers are then those of the patients before it.
py::dict runCohort(const std::vector<Simulation>& starts, const Indices& startOf,
                   const std::vector<ScenarioTuple>& scenarioTuples, const Indices& scenarioOf,
                   const std::vector<int>& codes, const Parameters& parameters,
                   const Questions& asked, const StopRequest* stop) {
    std::vector<Scenario> scenarios;
    for (const auto& [hours, minutes, every, actions] : scenarioTuples)
        scenarios.push_back(scenarioFrom(hours, minutes, every, actions));
    // Plain copies, read while the interpreter lock is let go.
    const std::vector<std::int64_t> startAt(startOf.data(), startOf.data() + startOf.size());
    const std::vector<std::int64_t> scenarioAt(scenarioOf.data(),
                                               scenarioOf.data() + scenarioOf.size());
    const auto patients = startAt.size();
    if (scenarioAt.size() != patients || (parameters.ndim() != 2 && !codes.empty()) ||
        (parameters.ndim() == 2 && (static_cast<std::size_t>(parameters.shape(0)) != patients ||
                                    static_cast<std::size_t>(parameters.shape(1)) != codes.size())))
        throw py::value_error("one start, one scenario and one row of values for each patient");
    for (std::size_t i = 0; i < patients; ++i)
        if (startAt[i] < 0 || static_cast<std::size_t>(startAt[i]) >= starts.size() ||
            scenarioAt[i] < 0 || static_cast<std::size_t>(scenarioAt[i]) >= scenarios.size())
            throw py::value_error("a patient's start or scenario is not in the lists");
    for (const int code : asked.ends) raiseIf(checkCode(code));
    for (const int code : asked.summed) raiseIf(checkCode(code));
    for (const int code : asked.courses) raiseIf(checkCode(code));
    for (const Condition& c : asked.conditions) {
        raiseIf(checkCode(c.code));
        if (c.comparison != "<" && c.comparison != "<=" && c.comparison != ">" &&
            c.comparison != ">=")
            throw py::value_error("a condition compares with <, <=, > or >=");
    }
    const float* values = codes.empty() ? nullptr : parameters.data();

    Answers answers;
    {
        py::gil_scoped_release unlocked;
        for (std::size_t i = 0; i < patients; ++i) {
            if (stop != nullptr && stop->stopping()) break;
            Scenario scenario = scenarios[static_cast<std::size_t>(scenarioAt[i])];
            std::vector<TimedAction> starting;
            for (std::size_t j = 0; j < codes.size(); ++j)
                starting.push_back({0, VariableChange{codes[j], values[i * codes.size() + j]}});
            scenario.actions.insert(scenario.actions.begin(), starting.begin(), starting.end());
            Summary summary(asked, answers);
            const Simulation end =
                runScenario(scenario, starts[static_cast<std::size_t>(startAt[i])], summary);
            summary.finish(end);
        }
    }

    const auto n = static_cast<py::ssize_t>(answers.status.size());
    const auto width = [](const auto& list) { return static_cast<py::ssize_t>(list.size()); };
    py::dict out;
    out["ends"] = adopt(std::move(answers.ends), {n, width(asked.ends)});
    out["status"] = adopt(std::move(answers.status), {n});
    out["hours"] = adopt(std::move(answers.hours), {n});
    out["died_at"] = adopt(std::move(answers.diedAt), {n});
    out["causes"] = answers.causes;
    out["lowest"] = adopt(std::move(answers.lowest), {n, width(asked.summed)});
    out["highest"] = adopt(std::move(answers.highest), {n, width(asked.summed)});
    out["mean"] = adopt(std::move(answers.mean), {n, width(asked.summed)});
    out["first_hour"] = adopt(std::move(answers.firstHour), {n, width(asked.conditions)});
    const auto rows = static_cast<py::ssize_t>(answers.courseHours.size());
    out["course_rows"] = adopt(std::move(answers.courseRows), {n});
    out["course_hours"] = adopt(std::move(answers.courseHours), {rows});
    out["course_status"] = adopt(std::move(answers.courseStatus), {rows});
    out["course_values"] = adopt(std::move(answers.courseValues), {rows, width(asked.courses)});
    return out;
}

}  // namespace

void defineCohorts(py::module_& m) {
    py::class_<StopRequest>(m, "StopRequest").def(py::init<>()).def("set", [](StopRequest& r) {
        r.requested.store(true, std::memory_order_relaxed);
    });
    m.def(
        "run_cohort",
        [](const std::vector<Simulation>& starts, const Indices& startOf,
           const std::vector<ScenarioTuple>& scenarios, const Indices& scenarioOf,
           const std::vector<int>& codes, const Parameters& parameters,
           const std::vector<int>& ends, const std::vector<int>& summed,
           const std::vector<std::tuple<int, std::string, double>>& conditions,
           const std::vector<int>& courses, bool courseStart, const StopRequest* stop) {
            Questions asked{ends, summed, {}, courses, courseStart};
            for (const auto& [code, comparison, threshold] : conditions)
                asked.conditions.push_back({code, comparison, threshold});
            return runCohort(starts, startOf, scenarios, scenarioOf, codes, parameters, asked,
                             stop);
        },
        py::arg("starts"), py::arg("start_of"), py::arg("scenarios"), py::arg("scenario_of"),
        py::arg("codes"), py::arg("parameters"), py::arg("ends"), py::arg("summed"),
        py::arg("conditions"), py::arg("courses"), py::arg("course_start"),
        py::arg("stop") = nullptr);
}

}  // namespace hydral::python
