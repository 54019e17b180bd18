#pragma once
// The patient: 120 numbered model variables, 32-bit floats, in one contiguous array in code order.
// Code numbers are part of the user interface (the user changes and selects variables by them), so
// every caller addresses the record as V(n) with the catalogue's code n = 1..120.
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace hydral {

inline constexpr int kVariableCount = 120;
inline constexpr int kFactorCount = 25;  // V1..V25 are the factors the user is meant to set

struct ModelState {
    std::array<float, kVariableCount> values{};

    constexpr float& V(int code) {
        assert(code >= 1 && code <= kVariableCount);
        return values[static_cast<std::size_t>(code - 1)];
    }
    constexpr float V(int code) const {
        assert(code >= 1 && code <= kVariableCount);
        return values[static_cast<std::size_t>(code - 1)];
    }
    friend constexpr bool operator==(const ModelState&, const ModelState&) = default;
};

static_assert(sizeof(ModelState) == kVariableCount * sizeof(float),
              "the snapshot and the reference tables copy the record as one block");

// How the model treats each variable: what a user-typed value means and how long it survives.
enum class VariableKind : std::uint8_t {
    Factor,           // F: set by the user, never changed by the model
    ClampedFactor,    // F*: set by the user, only clamped by the model (V8, V12, V13)
    FactorState,      // FS: a factor the model also advances from its own previous value
    State,            // S: advanced every iteration from its own previous value
    Derived,          // D: recomputed every iteration
    DailyTotal,       // T: summed every iteration, cleared after 06:00
    ParenteralOrder,  // P: written by the fluid dialogue, consumed by the model
    Setting,          // C: setting or clock value
    FixedParameter,   // K: only ever loaded from a reference table
    Spare,            // X: carried, never read or written by the model
};

VariableKind variableKind(int code);

}  // namespace hydral
