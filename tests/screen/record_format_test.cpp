// The edit descriptors against a table written by gfortran (make_format_table.f90 beside this
// file), and the record rules of a formatted statement into MessageLines.
#include "screen/record_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace hydral {
namespace {

// One line of the fixture, split so that each test can pick its lines by the descriptor's first
// letter. The argument stays as text because its meaning depends on that letter, and it stays
// empty for R lines.
struct TableLine {
    int lineNumber = 0;
    std::string descriptor;  // "F5.0", "I3", "A8", "R2.1"
    std::string argument;    // hexadecimal bits, a decimal integer, or [text]
    std::string expected;
};

// The text between the first '[' after pos and the last ']' of the line (or the next "] [").
std::string bracketed(const std::string& line, std::size_t& pos) {
    const std::size_t open = line.find('[', pos);
    std::size_t close = line.find("] [", open);
    if (close == std::string::npos) close = line.rfind(']');
    // Leaves pos just behind the closing bracket, so a second call finds the next pair. In "A3
    // [ab] [ab ]" the first call returns "ab" and sets pos to 7, and the second returns "ab ".
    pos = close + 1;
    return line.substr(open + 1, close - open - 1);
}

// Reads the fixture in file order, numbering lines from 1 for the failure messages. A file that
// can't be opened gives an empty vector, not an error.
std::vector<TableLine> readTable() {
    std::ifstream in(std::string(HYDRAL_TEST_DIR) + "/format_table.txt");
    std::vector<TableLine> lines;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        TableLine entry;
        entry.lineNumber = number;
        const std::size_t blank = line.find(' ');
        entry.descriptor = line.substr(0, blank);
        std::size_t pos = blank + 1;
        if (entry.descriptor[0] == 'A') {
            entry.argument = bracketed(line, pos);
        } else if (entry.descriptor[0] != 'R') {
            const std::size_t end = line.find(' ', pos);
            entry.argument = line.substr(pos, end - pos);
            pos = end;
        }
        entry.expected = bracketed(line, pos);
        lines.push_back(entry);
    }
    return lines;
}

// The file is read on the first call only, and the tests share that one vector.
const std::vector<TableLine>& table() {
    static const std::vector<TableLine> lines = readTable();
    return lines;
}

// Skips the descriptor's letter and splits at the dot: "F10.3" gives width 10 and decimals 3.
// Without a dot the decimals are 0, so a caller can't tell "I3" from "I3.0" by them.
void widthAndDecimals(const std::string& descriptor, int& width, int& decimals) {
    const std::size_t dot = descriptor.find('.');
    width = std::stoi(descriptor.substr(1, dot == std::string::npos ? std::string::npos : dot - 1));
    decimals = dot == std::string::npos ? 0 : std::stoi(descriptor.substr(dot + 1));
}

TEST(RecordFormatTable, HoldsEveryKindOfLine) {
    // A truncated or missing fixture would let the table tests pass on nothing.
    int counts[4] = {};
    for (const TableLine& line : table()) {
        const std::string kinds = "FIAR";
        const auto kind = kinds.find(line.descriptor[0]);
        // Has to stop the test here: npos would index far outside counts.
        ASSERT_NE(kind, std::string::npos) << "line " << line.lineNumber;
        ++counts[kind];
    }
    EXPECT_GT(counts[0], 4000);
    EXPECT_GT(counts[1], 300);
    // The A and R counts are exact, so adding such lines to the table means changing these numbers
    // too.
    EXPECT_EQ(counts[2], 32);
    EXPECT_EQ(counts[3], 30);
}

TEST(RecordFormatTable, FloatsAsGfortranWritesThem) {
    for (const TableLine& line : table()) {
        if (line.descriptor[0] != 'F') continue;
        int width = 0;
        int decimals = 0;
        widthAndDecimals(line.descriptor, width, decimals);
        // The value travels as its 32 bits in hexadecimal, so the float tested is exactly the one
        // in the table, with no rounding from reading a decimal number.
        const auto bits = static_cast<std::uint32_t>(std::stoul(line.argument, nullptr, 16));
        const float value = std::bit_cast<float>(bits);
        EXPECT_EQ(formatF(value, width, decimals), line.expected)
            << line.descriptor << " of " << value << " (bits " << line.argument << "), line "
            << line.lineNumber;
    }
}

TEST(RecordFormatTable, IntegersAsGfortranWritesThem) {
    for (const TableLine& line : table()) {
        if (line.descriptor[0] != 'I') continue;
        int width = 0;
        int decimals = 0;
        widthAndDecimals(line.descriptor, width, decimals);
        const bool minimum = line.descriptor.find('.') != std::string::npos;
        EXPECT_EQ(formatI(std::stoll(line.argument), width, minimum ? decimals : 1), line.expected)
            << line.descriptor << " of " << line.argument << ", line " << line.lineNumber;
    }
}

TEST(RecordFormatTable, TextsAsGfortranWritesThem) {
    for (const TableLine& line : table()) {
        if (line.descriptor[0] != 'A') continue;
        const int width = std::stoi(line.descriptor.substr(1));
        EXPECT_EQ(formatA(line.argument, width), line.expected)
            << line.descriptor << " of '" << line.argument << "', line " << line.lineNumber;
    }
}

// The record cases of the generator, written the same way through RecordWriter into lines
// that first hold '#' everywhere, so untouched records show.
TEST(RecordFormatTable, RecordsAsGfortranWritesThem) {
    // Each case number c matches the table lines "Rc.k", where k is the record compared; the calls
    // below must stay in step with the generator's.
    for (int c = 1; c <= 6; ++c) {
        MessageLines lines;
        for (auto& record : lines.records) record.fill('#');
        RecordWriter w(lines);
        switch (c) {
            case 1:
                // The third argument of i is the minimum number of digits: 6 and 5 come out as
                // "06:05", while the plain i(3, 4) pads with blanks.
                w.x(1).text("Day").i(3, 4).x(2).i(2, 6, 2).text(":").i(2, 5, 2);
                break;
            case 2:
                w.text(" Creatinine  =").f(5, 2, 1.0436f).t(30).text("Haemoglobin    = ");
                w.f(4, 1, 14.85f).text(" g/dl").t(58).text("PCV         =").f(5, 0, 45.5f);
                w.text("  %");
                break;
            case 3:
                w.text(" B.P. ").i(3, 121).text("/").i(3, 79).text(" (mean=").f(4, 0, 93.4f);
                w.text(")").t(30).text("R.atrial press.= ").f(3, 0, 0.4f).text("  mm Hg");
                w.t(58).text("Heart rate  =").f(5, 0, 71.6f);
                break;
            case 4:
                // Two next() calls in a row leave record 3 reached but empty, so "fourth" lands in
                // record 4.
                w.text(" first").next().text(" second").next().next().text(" fourth");
                break;
            case 5:
                // Moving back and forth replaces only the columns written: x skips over text
                // without blanking it. The record ends up starting "zbXYefwhiv".
                w.text("abcdefghij").t(3).text("XY").t(1).text("z").x(5).text("w").x(2);
                w.text("v");
                break;
            case 6:
                // "123456" fills columns 75 to 80, and going back to column 1 afterwards must keep
                // it. "tail" is right-justified in its 9 columns, 6 to 14.
                w.t(75).text("123456").t(1).text("start").a(9, "tail");
                break;
        }
        for (const TableLine& line : table()) {
            // Searching from position 0 only makes this a prefix test, and the dot in the prefix
            // keeps case 1 from matching a two-digit case number.
            if (line.descriptor.rfind("R" + std::to_string(c) + ".", 0) != 0) continue;
            const int k = std::stoi(line.descriptor.substr(line.descriptor.find('.') + 1));
            const auto& record = lines.record(k);
            EXPECT_EQ(std::string(record.begin(), record.end()), line.expected)
                << "case " << c << ", record " << k;
        }
    }
}

TEST(RecordFormat, IgnoresWidthsThatAreNotWidths) {
    // Negative widths and decimals are taken as 0; gigantic ones do not allocate gigabytes.
    EXPECT_EQ(formatI(42, -3), "42");
    // With no decimals the point is still written, and 1.5 rounds to 2.
    EXPECT_EQ(formatF(1.5, 5, -1), "   2.");
    // Width and decimals are both far too large here; the result is cut to 32767 characters.
    EXPECT_EQ(formatF(1.5, 1000000000, 1000000000).size(), 32767u);
    EXPECT_EQ(formatA("abc", 0), "abc");
}

// Fw.d of width 0 is the sign and printf's %#.*f digits of the magnitude, without the zero
// before the point: printf rounds the exact binary value, ties to even, as the Fortran run-time
// does. Over floats and doubles of every magnitude, exact ties at the last decimal, and the
// decimals and values around 10^19 where whole-number rounding no longer fits 64 bits.
TEST(RecordFormat, RoundsAsPrintfRoundsTheExactValue) {
    const auto printfDigits = [](double value, int decimals) {
        char digits[400];
        std::snprintf(digits, sizeof digits, "%#.*f", decimals, std::fabs(value));
        std::string text = std::signbit(value) ? "-" : "";
        text += digits[0] == '0' && decimals > 0 ? digits + 1 : digits;
        return text;
    };
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  2.5,
                                  -3.5,
                                  0.125,
                                  0.375,
                                  1e-320,
                                  1e19,
                                  9999999999999999e3,
                                  18446744073709551616.0,
                                  1e38,
                                  1e300,
                                  -1e-300,
                                  std::numeric_limits<double>::max()};
    std::mt19937_64 random(20240612u);
    std::uniform_int_distribution<std::uint64_t> doubleBits(0, 0x7FEFFFFFFFFFFFFFull);
    std::uniform_int_distribution<std::uint32_t> floatBits(0x2F000000u,
                                                           0x5F000000u);  // 1e-10..1e19
    std::uniform_int_distribution<std::uint64_t> odd(0, 1u << 30);
    std::uniform_int_distribution<int> place(0, 8);
    for (int i = 0; i < 3000; ++i) {
        values.push_back(std::bit_cast<double>(doubleBits(random)));
        values.push_back(-static_cast<double>(std::bit_cast<float>(floatBits(random))));
        // (2k + 1) / 2^(d + 1): a tie at d decimals.
        values.push_back(
            std::ldexp(static_cast<double>(2 * odd(random) + 1), -(place(random) + 1)));
    }
    for (const double value : values) {
        for (const int decimals : {0, 1, 2, 3, 4, 6, 8, 12, 18, 19, 20, 25}) {
            ASSERT_EQ(formatF(value, 0, decimals), printfDigits(value, decimals))
                << "F0." << decimals << " of " << value;
        }
    }
}

TEST(RecordWriter, CountsTheRecordsItReached) {
    MessageLines lines;
    RecordWriter w(lines);
    EXPECT_EQ(w.records(), 1);
    w.text("a").next().text("b").next();
    // A record counts as soon as next() reaches it, even with nothing written into it.
    EXPECT_EQ(w.records(), 3);
    EXPECT_EQ(lines.record(2)[0], 'b');
}

// Overflow is our choice: Fortran stops with a run-time error. Nothing outside the records is
// touched.
TEST(RecordWriter, DropsWhatFallsOutsideTheRecords) {
    MessageLines lines;
    for (auto& record : lines.records) record.fill('#');
    RecordWriter w(lines);
    w.t(80).text("xyz");
    // A record has 81 columns, so from column 80 only "xy" fits and "z" is dropped, not carried
    // into record 2. The blank in column 79 shows that the '#' filling was cleared when the record
    // was begun.
    EXPECT_EQ(std::string(lines.record(1).end() - 3, lines.record(1).end()), " xy");
    EXPECT_EQ(lines.record(2)[0], '#');

    MessageLines more;
    RecordWriter many(more);
    for (int k = 1; k <= 25; ++k) many.text(std::to_string(k)).next();
    // After record 20 there is nowhere to go: the count stays at 20, and the texts "21" to "25"
    // must not overwrite the "20" already there.
    EXPECT_EQ(many.records(), 20);
    EXPECT_EQ(std::string(more.record(20).begin(), more.record(20).begin() + 3), "20 ");

    MessageLines fine;
    RecordWriter full(fine);
    full.t(81).text("z");
    // Column 81, index 80, is the last one that can be written.
    EXPECT_EQ(fine.record(1)[80], 'z');
}

TEST(RecordWriter, TabsBeforeColumnOneGoToColumnOne) {
    MessageLines lines;
    // Both tabs end at column 1, so Y replaces the X just written there and "bc" stays.
    RecordWriter(lines).text("abc").t(0).text("X").t(-3).text("Y");
    EXPECT_EQ(std::string(lines.record(1).begin(), lines.record(1).begin() + 4), "Ybc ");
}

}  // namespace
}  // namespace hydral
