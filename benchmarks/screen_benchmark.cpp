// The cost of the text rows: one full 80 x 25 screen of text drawn through showLines and
// writeText, as a page of the dialogue or an inspection table is drawn.
#include <benchmark/benchmark.h>

#include <string>

#include "graphics/kit.h"
#include "model/run_records.h"
#include "platform/headless_display.h"
#include "screen/line_editor.h"
#include "screen/message_lines.h"
#include "screen/record_format.h"
#include "screen/text_screen.h"

namespace hydral {
namespace {

void fullScreen(benchmark::State& state) {
    HeadlessDisplay display;
    KeyChain keyChain(display);
    Kit kit(display, keyChain);
    kit.initDisplay(-static_cast<int>(state.range(0)));
    TextScreen screen;
    MessageLines lines;
    RunControl control;
    TextRows rows(kit, screen, lines, control);
    rows.initTextScreen();
    rows.setTextColour(15);
    rows.setBackgroundColour(1);

    RecordWriter w(lines);
    for (int k = 1; k <= MessageLines::kRecords; ++k) {
        w.x(1).text("V").i(3, k).text(" plasma sodium").t(30).f(8, 2, 142.0f + 0.01f * float(k));
        w.t(58).text("reference").f(10, 3, 140.0f);
        if (k < MessageLines::kRecords) w.next();
    }
    const std::string row(80, 'x');

    for (auto _ : state) {
        rows.openTextWindow(1);
        rows.showLines(1, 20);  // rows 1..20 from the records
        for (int r = 21; r <= 25; ++r) rows.writeText(row.data(), 80, true);
        benchmark::DoNotOptimize(kit.frame().pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 80 * 25);
}
// 640 x 350 (8 x 14 cells) and 640 x 480 (8 x 19 cells).
BENCHMARK(fullScreen)->Arg(0x230)->Arg(0x232)->Unit(benchmark::kMicrosecond);

void formatRecords(benchmark::State& state) {
    MessageLines lines;
    for (auto _ : state) {
        RecordWriter w(lines);
        w.text(" Creatinine  =").f(5, 2, 1.0436f).t(30).text("Haemoglobin    = ").f(4, 1, 14.85f);
        w.text(" g/dl").t(58).text("PCV         =").f(5, 0, 45.5f).text("  %");
        benchmark::DoNotOptimize(lines.records.data());
    }
}
BENCHMARK(formatRecords);

}  // namespace
}  // namespace hydral
