#pragma once
// hydral --batch: the model alone, driven as the dialogue drives it, written as CSV.
#include <iosfwd>
#include <string>
#include <vector>

#include "model/scenario.h"

namespace hydral {

struct BatchOptions {
    Scenario scenario;
    std::string csv = "-";
    bool help = false;
    bool variables = false;
};

struct BatchParse {
    BatchOptions options;
    std::string error;  // one line, empty when the options are good
};

// The batch options (the arguments after the program name, "--batch" among them): either a
// scenario that passes checkScenario, or one line that says what is wrong, naming the bounds.
BatchParse parseBatchOptions(const std::vector<std::string>& args);

// The variable catalogue as `--variables` writes it: a header, then one row per code with its key,
// name, units, kind, bounds and the two reference states' values.
std::string catalogueCsv();

// args are the command-line arguments after the program name (including "--batch").
// Returns the exit status: 0 on success (a death included), 1 when the CSV cannot be written,
// 2 for bad options or values.
int runBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace hydral
