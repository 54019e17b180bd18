// The longest run the dialogue allows, as a student would start it: 240 hours at 5-minute
// iterations (2880 iterations in one model call), print code 1, the run chart drawn at every
// iteration, headless in 640x480. Reports the peak resident memory of the process as a counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <sstream>

#include "dialogue/main_program.h"
#include "dialogue/session.h"
#include "dialogue/subject_setup.h"
#include "graphics/kit.h"
#include "graphics/startup.h"
#include "platform/headless_display.h"

namespace {

using namespace hydral;

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kB on Linux
}

// A settled normal subject on its first chart page, the run set to 240 hours at 5 minutes.
struct LongRun {
    HeadlessDisplay display;
    KeyChain keyChain{display};
    Kit kit{display, keyChain};
    GraphicsStartup startup;
    std::ostringstream listing;
    std::unique_ptr<Session> session;

    LongRun() {
        kit.initDisplay(-0x232);
        kit.displayPage(kGraphicsPage);
        startup.plotArea = plotAreaOf(kit);
        session = std::make_unique<Session>(kit, startup, listing);
        session->rows.initTextScreen();
        session->rows.setBackgroundColour(session->colours.background);
        session->rows.openTextWindow(1);
        session->patient.settings = RunSettings{};
        session->V(81) = 1.0f / 24.0f;
        session->subjectStartMode = startSubject(*session, SubjectStart::First);
        newChartPage(session->chart);
        prepareRunChart(session->chart);
        runPatient(*session);  // the settling iteration
        session->V(81) = 5.0f / 1440.0f;
        session->patient.settings.iterationsPerRun = 2880;
        session->iterationsThisRun = 2880;
        prepareRunChart(session->chart);
    }
};

void BM_TenDaysAtFiveMinutesWithTheChart(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        LongRun run;
        state.ResumeTiming();
        runPatient(*run.session);
        benchmark::DoNotOptimize(run.session->patient.state);
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_TenDaysAtFiveMinutesWithTheChart)->Unit(benchmark::kMillisecond);

}  // namespace
