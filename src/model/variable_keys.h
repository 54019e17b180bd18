#pragma once
// Each variable's key: the name the code computes with, in lower case with underscores
// (kMeanArterialPressure is "mean_arterial_pressure"). A script names a variable by its key where
// a code would be a number to look up; the batch options and the Python package read the same keys.
#include <optional>
#include <string_view>

namespace hydral {

// The key of code 1..120.
std::string_view variableKey(int code);

// The code of a variable named by its key or as "V48", letters in either case; nullopt for any
// other text.
std::optional<int> findVariable(std::string_view text);

}  // namespace hydral
