// The limits the handbook gives for what the user may type, held to the program's own catalogue
// as `hydral --variables` writes it: the "Allowed" column of the factor table (codes 1 to 25) and
// the sentence on the other variables (26 to 120).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/run_program.h"

namespace hydral::testing {
namespace {

namespace fs = std::filesystem;

// Two readings of the same limits are brought to one form, a map or pair of doubles, and compared
// exactly. One side runs the program and parses its CSV listing by column name; the other picks
// numbers out of the handbook's Markdown with regular expressions. The first test looks up each
// factor row's code in the listing, and the second holds a whole range of codes to the one pair of
// bounds its sentence gives.
const fs::path kHandbook = fs::path(HYDRAL_SOURCE_DIR) / "docs" / "handbook.md";

using Bounds = std::pair<double, double>;

// The fields of one CSV record: commas inside double quotes belong to the field, "" is a quote.
std::vector<std::string> csvFields(const std::string& line) {
    // Starting with one empty field keeps back() valid from the first character on.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // This case must come before the plain quote, or a doubled quote would close and reopen
        // the field and be lost: "a ""b"", c",5 gives the two fields a "b", c and 5.
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Each code's lowest and highest value as the program lists them.
std::map<int, Bounds> programBounds() {
    const ProgramResult listed = runProgram(hydralPath(), {"--variables"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    std::istringstream lines(listed.out);
    std::string line;
    std::getline(lines, line);
    const std::vector<std::string> header = csvFields(line);
    const auto column = [&](const std::string& name) {
        // A name that is not in the header gives header.size(), which the check below turns into a
        // failure.
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                        header.begin());
    };
    const std::size_t code = column("code");
    const std::size_t lowest = column("lowest");
    const std::size_t highest = column("highest");
    if (std::max({code, lowest, highest}) >= header.size()) {
        ADD_FAILURE() << "no code, lowest and highest columns: " << line;
        return {};
    }
    std::map<int, Bounds> bounds;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = csvFields(line);
        // Equal field counts make the three column indexes valid for this line too; a line that
        // differs is reported and the rest are still read.
        if (f.size() != header.size()) {
            ADD_FAILURE() << "a listing line of " << f.size() << " fields: " << line;
            continue;
        }
        bounds[std::stoi(f[code])] = {std::stod(f[lowest]), std::stod(f[highest])};
    }
    return bounds;
}

// The handbook writes its negative numbers with the minus sign U+2212.
double handbookNumber(std::string text) {
    const std::string minus = "\u2212";
    // std::stod does not know U+2212 and would throw, so "−40" becomes "-40" first. The sign is
    // several bytes long, hence minus.size() and not 1.
    if (text.rfind(minus, 0) == 0) text = "-" + text.substr(minus.size());
    return std::stod(text);
}

// The sign is an alternation because a bracket class would match its bytes singly. Only the outer
// parentheses capture, so each use adds exactly one group to a pattern.
const std::string kNumber = "((?:\u2212|-)?[0-9.]+)";

// The "Allowed" column of the factor table, by code.
std::map<int, Bounds> handbookFactorBounds(const std::string& handbook) {
    const std::regex header(R"(^\| Code \| Factor \| Unit \| Allowed \|)");
    const std::regex row("^\\| ([0-9]+) \\| [^|]* \\| [^|]* \\| " + kNumber + " to " + kNumber +
                         " \\|");
    std::map<int, Bounds> bounds;
    std::istringstream lines(handbook);
    std::string line;
    while (std::getline(lines, line) && !std::regex_search(line, header)) {
    }
    // Without the header the stream has already failed, so the reads below get nothing and the map
    // returned is empty.
    EXPECT_TRUE(lines) << "no factor table with an Allowed column in the handbook";
    std::getline(lines, line);  // the |---| line
    // The first line that does not begin with a bar ends the table.
    while (std::getline(lines, line) && line.rfind('|', 0) == 0) {
        std::smatch m;
        if (!std::regex_search(line, m, row)) {
            ADD_FAILURE() << "a factor row without its bounds: " << line;
            continue;
        }
        const int code = std::stoi(m[1]);
        EXPECT_EQ(bounds.count(code), 0u) << "factor " << code << " twice";
        bounds[code] = {handbookNumber(m[2]), handbookNumber(m[3])};
    }
    return bounds;
}

TEST(HandbookLimits, TheFactorTableAllowsWhatTheProgramAllows) {
    const std::map<int, Bounds> program = programBounds();
    const std::map<int, Bounds> handbook = handbookFactorBounds(readFile(kHandbook));
    // This also stops an empty map from passing the loop below unchecked.
    ASSERT_EQ(handbook.size(), 25u);
    for (const auto& [code, bounds] : handbook) {
        ASSERT_EQ(program.count(code), 1u) << "factor " << code << " is not in the listing";
        EXPECT_EQ(bounds, program.at(code)) << "factor " << code;
    }
}

TEST(HandbookLimits, TheOtherVariablesBoundsAreEachVariablesBounds) {
    const std::string handbook = readFile(kHandbook);
    // The whole file is searched at once, so \s+ lets the sentence wrap onto a new line at those
    // places.
    const std::regex sentence(
        "any code from ([0-9]+) to ([0-9]+) to set another variable\\s+"
        "\\(between\\s+" +
        kNumber + "\\s+and\\s+" + kNumber + "\\)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(handbook, m, sentence));
    const int first = std::stoi(m[1]);
    const int last = std::stoi(m[2]);
    const Bounds said{handbookNumber(m[3]), handbookNumber(m[4])};
    const std::map<int, Bounds> program = programBounds();
    EXPECT_EQ(first, 26);
    // With codes 26 to 120 checked below, a size of 120 leaves exactly 25 other entries.
    ASSERT_EQ(program.size(), static_cast<std::size_t>(last));
    for (int code = first; code <= last; ++code) {
        ASSERT_EQ(program.count(code), 1u) << "variable " << code << " is not in the listing";
        EXPECT_EQ(program.at(code), said) << "variable " << code;
    }
}

}  // namespace
}  // namespace hydral::testing
