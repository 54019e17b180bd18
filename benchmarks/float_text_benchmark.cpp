// The CSV's number text, ns per float: shortestFloatText against the printf and strtof rule it
// replaced, over the 120 values of a settled normal subject (the batch's and the results file's
// numbers) and over random bit patterns of every magnitude.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/shortest_float_text.h"
#include "model/clock.h"
#include "model/run_model.h"
#include "model/subject.h"
#include "support/printf_float_text.h"

namespace {

// Builds the subject and runs the model once with an iteration of one hour, V(81) being its length
// in days. Variable codes start at 1, hence the loop from 1 up to and including kVariableCount.
std::vector<float> settledSubjectValues() {
    hydral::Patient patient;
    patient.state.V(81) = hydral::kOneHourInDays;
    patient.state.V(101) = 1.0f;
    std::int16_t lines = 0;
    std::int16_t iterations = 0;
    hydral::buildSubject(patient, lines, iterations);
    hydral::PatientStatus status = hydral::PatientStatus::Alive;
    hydral::runModel(patient, status, lines, iterations, nullptr);
    std::vector<float> values;
    for (int code = 1; code <= hydral::kVariableCount; ++code)
        values.push_back(patient.state.V(code));
    return values;
}

// Draws bit patterns rather than values, so that small and large exponents are equally likely. The
// fixed seed gives both writers the same 4096 floats.
std::vector<float> randomFiniteFloats() {
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<std::uint32_t> bits(0, 0xFF7FFFFFu);
    std::vector<float> values;
    while (values.size() < 4096) {
        const float value = std::bit_cast<float>(bits(random));
        // A NaN is the one value unequal to itself; it is dropped and another pattern drawn.
        if (value == value) values.push_back(value);
    }
    return values;
}

// The writer is a template argument, so the loop calls it directly and not through a pointer read
// at run time. Building and freeing the returned string is part of the time measured.
template <std::string (*Write)(float)>
void writeAll(benchmark::State& state, const std::vector<float>& values) {
    for (auto _ : state) {
        for (float value : values) {
            std::string text = Write(value);
            benchmark::DoNotOptimize(text.data());
        }
    }
    // The rate is floats per second and kInvert turns it into seconds per float: a pass over 120
    // values that takes 12 us shows as 100 ns.
    state.counters["per_float"] = benchmark::Counter(
        static_cast<double>(values.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <std::string (*Write)(float)>
void BM_SubjectValues(benchmark::State& state) {
    // The values are built as the argument, before the timed loop in writeAll starts.
    writeAll<Write>(state, settledSubjectValues());
}

template <std::string (*Write)(float)>
void BM_RandomFloats(benchmark::State& state) {
    writeAll<Write>(state, randomFiniteFloats());
}

BENCHMARK(BM_SubjectValues<hydral::shortestFloatText>);
BENCHMARK(BM_SubjectValues<hydral::testing::printfFloatText>);
BENCHMARK(BM_RandomFloats<hydral::shortestFloatText>);
BENCHMARK(BM_RandomFloats<hydral::testing::printfFloatText>);

}  // namespace
