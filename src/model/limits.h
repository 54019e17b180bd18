#pragma once
// Bounds that a changed value must lie in (whole numbers, inclusive), by code number: the limits
// column of the variable catalogue.
#include "model/variable_catalogue.h"

namespace hydral {

// The (lowest, highest) pair for any code 1..120: the factors' own, kOtherVariableLimit for the
// rest.
constexpr FactorLimit factorLimits(int code) {
    return variableInfo(code).limits;
}

}  // namespace hydral
