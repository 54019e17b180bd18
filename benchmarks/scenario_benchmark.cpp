// The scenario engine over the longest run the dialogue allows, 240 hours at 5-minute
// iterations: with a row of all 120 values kept after every iteration (what the Python package's
// run does) and with none, to set beside BM_RunModel240HoursAt5Minutes, the model alone. Then
// one patient of a population: 240 hours at 60 minutes, the end state only.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/scenario.h"

namespace {

using namespace hydral;

class KeptRows final : public RunRecorder {
  public:
    void record(const Simulation& s) override {
        values.insert(values.end(), s.state().values.begin(), s.state().values.end());
    }
    std::vector<float> values;
};

void BM_Simulation240HoursAt5Minutes(benchmark::State& state) {
    const bool keepRows = state.range(0) == 1;
    const Simulation start(SubjectChoice{});
    for (auto _ : state) {
        state.PauseTiming();
        Simulation patient = start;
        KeptRows rows;
        rows.values.reserve(2881 * kVariableCount);
        state.ResumeTiming();
        patient.run({240, 5, 1}, keepRows ? &rows : nullptr);
        benchmark::DoNotOptimize(rows.values.data());
    }
    state.SetItemsProcessed(state.iterations() * 2880);
}
// 1: a row after every iteration; 0: none.
BENCHMARK(BM_Simulation240HoursAt5Minutes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_PopulationPatient240HoursAt60Minutes(benchmark::State& state) {
    const Simulation start(SubjectChoice{});
    for (auto _ : state) {
        Simulation patient = start;
        patient.setVariable(kContractilityFactor, 80.0);
        patient.run({240, 60, kMostIterationsPerRow}, nullptr);
        benchmark::DoNotOptimize(patient.state().values.data());
    }
}
BENCHMARK(BM_PopulationPatient240HoursAt60Minutes)->Unit(benchmark::kMicrosecond);

}  // namespace
