#include "screen/record_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace hydral {

namespace {

// Fields and decimals are 16-bit in the program; clamping keeps an absurd request from asking
// for gigabytes of digits.
constexpr int kMaxField = std::numeric_limits<std::int16_t>::max();

int fieldOf(int n) {
    return std::clamp(n, 0, kMaxField);
}

std::string asterisks(int width) {
    return std::string(static_cast<std::size_t>(width), '*');
}

// Right-aligns text in width columns, or asterisks when it does not fit; width 0 keeps it as is.
std::string fitRight(std::string text, int width) {
    if (width == 0) return text;
    const auto w = static_cast<std::size_t>(width);
    if (text.size() > w) return asterisks(width);
    text.insert(0, w - text.size(), ' ');
    return text;
}

std::string nonFinite(double value, int width) {
    if (std::isnan(value)) {
        if (width != 0 && width < 3) return asterisks(width);
        return fitRight("NaN", width);
    }
    const bool negative = value < 0;
    const int signWidth = negative ? 1 : 0;
    const std::string sign = negative ? "-" : "";
    if (width == 0) return sign + "Inf";
    if (width >= 8 + signWidth) return fitRight(sign + "Infinity", width);
    if (width >= 3 + signWidth) return fitRight(sign + "Inf", width);
    return asterisks(width);
}

// The magnitude rounded to the given decimals, always with its decimal point: "140.", "0.12".
// printf rounds the exact binary value, ties to even, just as the Fortran run-time does.
std::string roundedDigits(double magnitude, int decimals) {
    const int needed = std::snprintf(nullptr, 0, "%#.*f", decimals, magnitude);
    if (needed <= 0) return {};
    std::string digits(static_cast<std::size_t>(needed) + 1, '\0');
    std::snprintf(digits.data(), digits.size(), "%#.*f", decimals, magnitude);
    digits.resize(static_cast<std::size_t>(needed));
    return digits;
}

}  // namespace

std::string formatI(long long value, int width, int minDigits) {
    minDigits = fieldOf(minDigits);
    // The magnitude as unsigned, so the most negative value has one too.
    const unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    std::string digits = magnitude == 0 && minDigits == 0 ? "" : std::to_string(magnitude);
    if (digits.size() < static_cast<std::size_t>(minDigits))
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return fitRight((value < 0 ? "-" : "") + digits, fieldOf(width));
}

std::string formatF(double value, int width, int decimals) {
    width = fieldOf(width);
    decimals = fieldOf(decimals);
    if (!std::isfinite(value)) return nonFinite(value, width);
    // The decimal point and the decimals alone need d + 1 columns.
    if (width != 0 && decimals + 1 > width) return asterisks(width);

    std::string digits = roundedDigits(std::fabs(value), decimals);
    // The sign of the value itself, not of the rounded result: -0.4 in F5.0 is "-0.".
    const std::string sign = std::signbit(value) ? "-" : "";
    const bool leadingZero = digits.size() >= 2 && digits[0] == '0' && digits[1] == '.';
    // The zero before the point is shown only when there is room for it (never with width 0),
    // and it is the only digit left when there are no decimals.
    if (leadingZero && decimals > 0 &&
        (width == 0 || sign.size() + digits.size() > static_cast<std::size_t>(width)))
        digits.erase(0, 1);
    return fitRight(sign + digits, width);
}

std::string formatA(std::string_view text, int width) {
    if (width <= 0) return std::string(text);
    width = fieldOf(width);
    const auto w = static_cast<std::size_t>(width);
    if (text.size() >= w) return std::string(text.substr(0, w));
    std::string out(w - text.size(), ' ');
    out.append(text);
    return out;
}

// --- RecordWriter --------------------------------------------------------------------------

RecordWriter::RecordWriter(MessageLines& lines)
    : RecordWriter(std::span<char>(lines.records.front().data(),
                                   static_cast<std::size_t>(MessageLines::kRecords) *
                                       MessageLines::kRecordLength),
                   MessageLines::kRecordLength) {
    static_assert(sizeof(lines.records) ==
                  static_cast<std::size_t>(MessageLines::kRecords) * MessageLines::kRecordLength);
}

RecordWriter::RecordWriter(std::span<char> storage, int recordLength)
    : storage_(storage), recordLength_(std::max(recordLength, 0)) {
    recordCount_ = recordLength_ > 0
                       ? static_cast<int>(storage_.size() / static_cast<std::size_t>(recordLength_))
                       : 0;
    startRecord();
}

void RecordWriter::startRecord() {
    position_ = 0;
    if (record_ > recordCount_) return;
    const auto start =
        static_cast<std::size_t>(record_ - 1) * static_cast<std::size_t>(recordLength_);
    std::fill_n(storage_.begin() + static_cast<std::ptrdiff_t>(start), recordLength_, ' ');
}

void RecordWriter::put(std::string_view characters) {
    for (char c : characters) {
        if (record_ > recordCount_ || position_ >= recordLength_) return;
        storage_[static_cast<std::size_t>(record_ - 1) * static_cast<std::size_t>(recordLength_) +
                 static_cast<std::size_t>(position_)] = c;
        ++position_;
    }
}

RecordWriter& RecordWriter::text(std::string_view literal) {
    put(literal);
    return *this;
}

RecordWriter& RecordWriter::i(int width, long long value, int minDigits) {
    put(formatI(value, width, minDigits));
    return *this;
}

RecordWriter& RecordWriter::f(int width, int decimals, double value) {
    put(formatF(value, width, decimals));
    return *this;
}

RecordWriter& RecordWriter::a(int width, std::string_view value) {
    put(formatA(value, width));
    return *this;
}

RecordWriter& RecordWriter::t(int column) {
    // Column 0 or less is not a column: the statement goes to column 1.
    position_ = std::clamp(column, 1, kMaxField) - 1;
    return *this;
}

RecordWriter& RecordWriter::x(int n) {
    position_ = std::min(position_ + fieldOf(n), kMaxField);
    return *this;
}

RecordWriter& RecordWriter::next() {
    if (record_ <= recordCount_) ++record_;
    startRecord();
    return *this;
}

int RecordWriter::records() const {
    return std::min(record_, recordCount_);
}

}  // namespace hydral
