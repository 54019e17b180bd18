// Drawing in the graphics kit: one full screen of the 25 text rows of 80 characters, as the
// dialogue redraws it, in the display modes of different cell sizes.
#include <benchmark/benchmark.h>

#include <string>

#include "graphics/kit.h"
#include "graphics/world.h"
#include "platform/headless_display.h"

namespace {

// 80 characters of dialogue-like text for row r.
std::string rowText(int row) {
    std::string text = " Row " + std::to_string(row) + ": systolic 120. diastolic 80. rate 72.";
    text.resize(80, '.');
    return text;
}

void BM_KitTextScreen(benchmark::State& state) {
    hydral::HeadlessDisplay display;
    hydral::KeyChain keyChain(display);
    hydral::Kit kit(display, keyChain);
    kit.initDisplay(static_cast<int>(state.range(0)));
    kit.setPenColour(15);
    kit.setBackgroundColour(1);
    const int cellHeight = kit.frame().cellHeight;
    std::string rows[25];
    for (int r = 0; r < 25; ++r) rows[r] = rowText(r + 1);
    for (auto _ : state) {
        for (int r = 0; r < 25; ++r) {
            // Baseline alignment: the pen on the bottom pixel row of the text row.
            kit.moveTo(0, (r + 1) * cellHeight - 1);
            kit.drawText(rows[r].c_str(), 0, 80);
        }
        benchmark::DoNotOptimize(kit.frame().pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 25 * 80);
}
BENCHMARK(BM_KitTextScreen)
    ->ArgName("mode")
    ->Arg(0x232)  // 640x480, 8x19 cells
    ->Arg(0x230)  // 640x350, 8x14 cells
    ->Arg(0x8)    // 720x348, 9x13 cells
    ->Arg(0x6);   // 640x200, 8x8 cells

// A day's chart: 24 hourly bars and a dash-dotted heart-rate line in world coordinates.
void BM_KitChartDay(benchmark::State& state) {
    hydral::HeadlessDisplay display;
    hydral::KeyChain keyChain(display);
    hydral::Kit kit(display, keyChain);
    kit.initDisplay(0x232);
    constexpr std::uint8_t kDashDot[] = {10, 4, 2, 4};
    kit.defineDashStyle(7, 4, kDashDot);
    hydral::World world{kit, hydral::PlotArea{639, 474}};
    hydral::setWorldWindow(world, 0.0f, 24.0f, 0.0f, 200.0f);
    for (auto _ : state) {
        hydral::clearGraphicsScreen(world);
        hydral::selectLineStyle(world, 1, 0, 0);
        for (int hour = 0; hour < 24; ++hour) {
            hydral::moveToWorld(world, static_cast<float>(hour), 80.0f);
            hydral::lineToWorld(world, static_cast<float>(hour), 120.0f);
        }
        hydral::selectLineStyle(world, 3, 0, 0);
        hydral::moveToWorld(world, 0.0f, 72.0f);
        for (int hour = 1; hour < 24; ++hour)
            hydral::lineToWorld(world, static_cast<float>(hour),
                                72.0f + static_cast<float>(hour % 5));
        benchmark::DoNotOptimize(kit.frame().pixels.data());
    }
}
BENCHMARK(BM_KitChartDay);

}  // namespace
