// Saved simulations from arbitrary bytes: as found on a damaged disk (the first input byte even),
// or as a careless writer would make them, the fuzzer's fields under the present header and a
// checksum made to fit (odd). Whatever loads saves back to the very bytes it came from, runs a
// little, and what it then saves loads again and saves the same. Whatever is refused says why.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz_support.h"
#include "model/simulation_bytes.h"

namespace {

using hydral::fuzz::require;
using Bytes = std::vector<std::uint8_t>;

Bytes sealed(const std::uint8_t* fields, std::size_t size) {
    Bytes bytes{'H', 'Y', 'D', 'S', static_cast<std::uint8_t>(hydral::kSavedFormat), 0};
    bytes.insert(bytes.end(), fields, fields + size);
    const std::uint32_t sum = hydral::savedBytesChecksum(bytes);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
    return bytes;
}

// What save made loads, and loads as itself.
void requireLoadsAsItself(const Bytes& saved, const char* what) {
    const hydral::LoadedSimulation again = hydral::loadSimulation(saved);
    if (!again.simulation) std::fprintf(stderr, "%s: %s\n", what, again.refusal.reason.c_str());
    require(again.simulation.has_value(), "what save made loads");
    require(again.simulation->save() == saved, "what save made loads as itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const Bytes bytes = mode % 2 == 0 ? Bytes(data + 1, data + size) : sealed(data + 1, size - 1);

    hydral::LoadedSimulation loaded = hydral::loadSimulation(bytes);
    require(loaded.simulation.has_value() != static_cast<bool>(loaded.refusal),
            "a simulation or a refusal, never both");
    require(hydral::Simulation::load(bytes).has_value() == loaded.simulation.has_value(),
            "load and loadSimulation agree");
    if (!loaded.simulation) return 0;

    hydral::Simulation& simulation = *loaded.simulation;
    const Bytes saved = simulation.save();
    // Bytes of the first format are saved in the present one.
    if (bytes[4] == hydral::kSavedFormat)
        require(saved == bytes, "it saves as the bytes it came from");
    requireLoadsAsItself(saved, "as loaded");

    const int minutes = 5 + (mode >> 1) % 116;
    require(!simulation.run({1 + (mode >> 4), minutes, 1}, nullptr), "a loaded simulation runs");
    requireLoadsAsItself(simulation.save(), "after a run");
    simulation.restore();
    requireLoadsAsItself(simulation.save(), "after a restore");
    return 0;
}
