// The longest run the dialogue allows: 240 hours at 5-minute iterations, 2880 iterations in one
// call of runModel. Reports the time per iteration and counts heap allocations inside the run.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "allocation_counter.h"
#include "model/clock.h"
#include "model/run_model.h"
#include "model/subject.h"

using hydral::bench::allocationCount;

namespace {

constexpr std::int16_t kIterations = 2880;

// A normal subject after its settling iteration, set to 5-minute iterations.
hydral::Patient settledSubject(float diurnalChoice) {
    hydral::Patient patient;
    patient.state.V(81) = hydral::kOneHourInDays;
    patient.state.V(101) = diurnalChoice;
    std::int16_t lines = 0;
    std::int16_t iterations = 0;
    hydral::buildSubject(patient, lines, iterations);
    hydral::PatientStatus status = hydral::PatientStatus::Alive;
    hydral::runModel(patient, status, lines, iterations, nullptr);
    patient.state.V(81) = 5.0f / 1440.0f;
    return patient;
}

void BM_RunModel240HoursAt5Minutes(benchmark::State& state) {
    const hydral::Patient start = settledSubject(static_cast<float>(state.range(0)));
    hydral::Patient patient = start;
    std::int64_t allocated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        patient = start;
        std::int16_t lines = 0;
        hydral::PatientStatus status = hydral::PatientStatus::Alive;
        const std::int64_t before = allocationCount();
        state.ResumeTiming();

        hydral::runModel(patient, status, lines, kIterations, nullptr);
        benchmark::DoNotOptimize(patient.state.values.data());

        state.PauseTiming();
        allocated += allocationCount() - before;
        if (status != hydral::PatientStatus::Alive) {
            state.SkipWithError("the patient died during the run");
            break;
        }
        state.ResumeTiming();
    }
    const double iterations =
        static_cast<double>(kIterations) * static_cast<double>(state.iterations());
    state.counters["per_iteration"] =
        benchmark::Counter(iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = static_cast<double>(allocated);
    state.SetItemsProcessed(static_cast<std::int64_t>(iterations));
}

// 1: diurnal rhythm, 2: suppressed.
BENCHMARK(BM_RunModel240HoursAt5Minutes)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
