// Every one of the 2^32 float bit patterns through shortestFloatText and through the printf and
// strtof rule it replaces; prints each difference (the first few) and a summary, and exits 1 on
// any. A one-off proof by exhaustion, run by hand: a few minutes on a few cores.
//
//     float_text_exhaustive [THREADS]
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/shortest_float_text.h"
#include "support/printf_float_text.h"

namespace {

// 64-bit because 2^32 itself is one past the largest std::uint32_t; the pattern counters compare
// against it and would wrap to 0 in 32 bits.
constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
// Divides kPatterns exactly, into 4096 chunks, so the last one ends at pattern 0xFFFFFFFF and the
// cast to 32 bits below never wraps round to patterns already done.
constexpr std::uint64_t kChunk = std::uint64_t{1} << 20;
constexpr int kDifferencesShown = 20;

// Shared by all the workers. next is the first pattern not yet handed out; the mutex guards only
// the printing, as the counts are atomic.
struct Tally {
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> finite{0};
    std::atomic<std::uint64_t> nonFinite{0};
    std::atomic<std::uint64_t> differences{0};
    std::mutex printing;
};

// Run by each worker. fetch_add hands every chunk to just one thread, so a fast thread simply
// takes more of them. At the end next passes kPatterns by one chunk per thread, which 64 bits hold
// easily.
void compareChunks(Tally& tally) {
    for (;;) {
        const std::uint64_t start = tally.next.fetch_add(kChunk);
        if (start >= kPatterns) return;
        // Counted locally and added once per chunk, so that the threads don't contend for the
        // shared counters at every pattern.
        std::uint64_t finite = 0;
        std::uint64_t nonFinite = 0;
        for (std::uint64_t pattern = start; pattern < start + kChunk; ++pattern) {
            const float value = std::bit_cast<float>(static_cast<std::uint32_t>(pattern));
            ++(std::isfinite(value) ? finite : nonFinite);
            const std::string fast = hydral::shortestFloatText(value);
            const std::string slow = hydral::testing::printfFloatText(value);
            if (fast == slow) continue;
            // fetch_add returns the count before this difference, so the first 20 over all threads
            // are printed and the later ones only counted.
            if (tally.differences.fetch_add(1) < kDifferencesShown) {
                const std::lock_guard<std::mutex> lock(tally.printing);
                std::printf("%08llx: %s, printf %s\n", static_cast<unsigned long long>(pattern),
                            fast.c_str(), slow.c_str());
            }
        }
        tally.finite += finite;
        tally.nonFinite += nonFinite;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, which then ends in the usage message and exit code
    // 2.
    const int threads = argc > 1 ? std::atoi(argv[1]) : 6;
    if (threads < 1) {
        std::fprintf(stderr, "usage: float_text_exhaustive [THREADS]\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    Tally tally;
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) workers.emplace_back(compareChunks, std::ref(tally));
    // The totals are complete only after every worker has added its last chunk, so all are joined
    // before the time and the counts are read.
    for (std::thread& worker : workers) worker.join();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    std::printf(
        "%llu finite and %llu non-finite patterns, %llu differences, %.1f s on %d threads\n",
        static_cast<unsigned long long>(tally.finite.load()),
        static_cast<unsigned long long>(tally.nonFinite.load()),
        static_cast<unsigned long long>(tally.differences.load()), took.count(), threads);
    return tally.differences == 0 ? 0 : 1;
}
