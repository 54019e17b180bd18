#pragma once
// The text of a model value in the CSV: the fewest significant digits, from 6 up to 9 (9 always
// do), that read back to the very same float, written as printf's %g writes them, so 0.1f is
// "0.1", not "0.100000001".
#include <string>

namespace hydral {

// Worked out in exact integer arithmetic, without printf or a read-back: a value is turned into
// decimal digits once, and each candidate precision is checked against the interval of decimals
// that a correctly rounding strtof takes back to the same float.
std::string shortestFloatText(float value);

}  // namespace hydral
