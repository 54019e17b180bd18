#pragma once
// The patient: 120 numbered model variables, 32-bit floats, in one contiguous array in code order.
// Code numbers are part of the user interface (the user changes and selects variables by them), so
// every caller addresses the record as V(n) with the catalogue's code n = 1..120, by its name
// (V(kHeartRate)) wherever the code computes with it.
#include <array>
#include <cassert>
#include <cstddef>

#include "model/variable_catalogue.h"

namespace hydral {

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

}  // namespace hydral
