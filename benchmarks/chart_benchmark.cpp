// Drawing one displayed iteration of the run chart in 640x480: the time, the pressure bar, the
// heart-rate line and marker, the eight value boxes and the store of the point; and the same with
// a replay of a full ring of 100 stored points first. Counts heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "allocation_counter.h"
#include "graphics/colour_roles.h"
#include "graphics/kit.h"
#include "graphics/startup.h"
#include "graphics/world.h"
#include "model/clock.h"
#include "model/run_model.h"
#include "model/subject.h"
#include "platform/headless_display.h"
#include "present/run_chart.h"
#include "present/stored_series.h"
#include "screen/message_lines.h"
#include "screen/text_screen.h"

using hydral::bench::allocationCount;

namespace {

using namespace hydral;

// The chart on a headless 640x480 screen with a settled normal subject on its first page.
struct ChartBench {
    HeadlessDisplay display;
    KeyChain keyChain{display};
    Kit kit{display, keyChain};
    TextScreen screen;
    MessageLines lines;
    RunControl control;
    TextRows rows{kit, screen, lines, control};
    ColourRoles colours;
    World world{kit};
    Patient patient;
    StoredSeries series;
    ChartFrame frame;
    ChartScale scale;
    RunChart chart{world, rows, colours, patient, series, frame, scale};

    explicit ChartBench(float timescale = kAutomaticTimescale) {
        kit.initDisplay(-0x232);
        screen.screenMaxX = kit.screenMaxX();
        screen.screenMaxY = kit.screenMaxY();
        screen.cellWidth = static_cast<std::int16_t>((screen.screenMaxX + 1) / kScreenColumns);
        screen.cellHeight = static_cast<std::int16_t>((screen.screenMaxY + 1) / kScreenRows);
        world.area = plotAreaOf(kit);
        rows.setTextColour(colours.foreground);
        rows.setBackgroundColour(colours.background);
        rows.openTextWindow(1);
        patient.state.V(81) = kOneHourInDays;
        patient.state.V(101) = 1.0f;
        std::int16_t linesSinceOutput = 0;
        std::int16_t iterations = 0;
        buildSubject(patient, linesSinceOutput, iterations);
        emptyStoredSeries(series);
        scale.requestedTimescale = timescale;
        newChartPage(chart);
        prepareRunChart(chart);
        PatientStatus status = PatientStatus::Alive;
        runModel(patient, status, linesSinceOutput, iterations, nullptr);
    }

    // The clock k hours after day 1 06:00.
    void setHour(std::int64_t k) {
        const auto hours = static_cast<int>(6 + k);
        patient.settings.day = static_cast<std::int16_t>(1 + hours / 24);
        patient.settings.hour = static_cast<std::int16_t>(hours % 24);
    }
};

void reportAllocations(benchmark::State& state, std::int64_t allocated) {
    state.counters["allocations_per_iteration"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}

void BM_DisplayIteration(benchmark::State& state) {
    ChartBench bench;
    std::int64_t k = 0;
    const std::int64_t before = allocationCount();
    for (auto _ : state) {
        bench.setHour(k++ % 72);  // along the 3-day page, again and again
        displayIteration(bench.chart);
        benchmark::DoNotOptimize(bench.kit.frame().pixels.data());
    }
    reportAllocations(state, allocationCount() - before);
}
BENCHMARK(BM_DisplayIteration);

void BM_DisplayIterationAfterReplayRequest(benchmark::State& state) {
    // A 12-day page holding a full ring of hourly points; the clock stays at the newest, so every
    // request replays all 100.
    ChartBench bench(kTimescaleRequests[5]);
    for (std::int64_t k = 0; k < kSeriesRingSize; ++k) {
        bench.setHour(k);
        displayIteration(bench.chart);
    }
    const std::int64_t before = allocationCount();
    for (auto _ : state) {
        requestChartReplay(bench.chart);
        displayIteration(bench.chart);
        benchmark::DoNotOptimize(bench.kit.frame().pixels.data());
    }
    reportAllocations(state, allocationCount() - before);
}
BENCHMARK(BM_DisplayIterationAfterReplayRequest);

}  // namespace
