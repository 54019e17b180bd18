#pragma once
// hydral --batch: the model alone, driven as the dialogue drives it, written as CSV.
#include <iosfwd>
#include <string>
#include <vector>

namespace hydral {

// args are the command-line arguments after the program name (including "--batch").
// Returns the exit status: 0 on success (a death included), 1 when the CSV cannot be written,
// 2 for bad options or values.
int runBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace hydral
