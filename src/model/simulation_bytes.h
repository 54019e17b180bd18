#pragma once
// Saved simulations: loading with the reason a refused one gives, and the checksum that seals the
// bytes. Bytes that Simulation::save made always load; anything else is judged field by field,
// as a change of the same value would be judged, and refused with the first thing that is wrong.
#include <cstdint>
#include <optional>
#include <span>

#include "model/scenario.h"

namespace hydral {

// The format Simulation::save writes; load also reads format 1, the same fields without the
// checksum, and judges its values alike.
inline constexpr std::uint16_t kSavedFormat = 2;

// Why `bytes` do not load (empty when they do): not a saved simulation, a format this version
// does not read, a wrong length or checksum, or a value that no run can reach.
Refusal checkSavedSimulation(std::span<const std::uint8_t> bytes);

// A simulation from the bytes of Simulation::save, or the refusal that says why not.
struct LoadedSimulation {
    std::optional<Simulation> simulation;
    Refusal refusal;
};
LoadedSimulation loadSimulation(std::span<const std::uint8_t> bytes);

// The CRC-32 of the bytes, as zlib computes it (polynomial 0xEDB88320, reflected): the last four
// bytes of a saved simulation, little-endian, over all the bytes before them.
std::uint32_t savedBytesChecksum(std::span<const std::uint8_t> bytes);

}  // namespace hydral
