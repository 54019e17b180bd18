// A saved session's replay: the kept text read back key by key. One-byte keys are the worst case
// for the memory a key takes beside its text; the counter is the heap in use once the replay is
// set up, per byte of kept text (the text itself is one of them).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "platform/session_recording.h"

namespace {

void BM_SessionReplay(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string menu = "  1\n1\n1\n   ";
    const std::string kept = menu + std::string(size - menu.size(), 'x');
    double heapPerByte = 0.0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        hydral::SessionRecording recording(kept, nullptr);
        heapPerByte =
            static_cast<double>(mallinfo2().uordblks - before) / static_cast<double>(size);
        while (recording.replaying()) benchmark::DoNotOptimize(recording.nextReplayed());
    }
    state.counters["heap_bytes_per_kept_byte"] = heapPerByte;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_SessionReplay)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

}  // namespace
