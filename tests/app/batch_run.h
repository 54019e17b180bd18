#pragma once
// The batch mode run in the test's own process, as main() runs it, and its output taken apart.
#include <sstream>
#include <string>
#include <vector>

#include "app/batch.h"

namespace hydral::testing {

struct BatchResult {
    int status;
    std::string out;
    std::string err;
};

// `hydral --batch args...`
inline BatchResult batch(std::vector<std::string> args) {
    args.insert(args.begin(), "--batch");
    std::ostringstream out;
    std::ostringstream err;
    const int status = runBatch(args, out, err);
    return {status, out.str(), err.str()};
}

inline std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

}  // namespace hydral::testing
