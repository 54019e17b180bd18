#include "screen/record_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace hydral {

namespace {

// Fields and decimals are 16-bit in the program; clamping keeps an absurd request from asking
// for gigabytes of digits.
constexpr int kMaxField = std::numeric_limits<std::int16_t>::max();

int fieldOf(int n) {
    return std::clamp(n, 0, kMaxField);
}

void appendAsterisks(std::string& out, int width) {
    out.append(static_cast<std::size_t>(width), '*');
}

// Appends the sign, leading zeros and text right-aligned in width columns, or asterisks when
// they do not fit; width 0 keeps them as they are.
void appendFitted(std::string& out, bool negative, std::string_view text, int width,
                  std::size_t zeros = 0) {
    const std::size_t length = (negative ? 1u : 0u) + zeros + text.size();
    if (width != 0) {
        const auto w = static_cast<std::size_t>(width);
        if (length > w) return appendAsterisks(out, width);
        out.append(w - length, ' ');
    }
    if (negative) out += '-';
    out.append(zeros, '0');
    out.append(text);
}

void appendNonFinite(std::string& out, double value, int width) {
    if (std::isnan(value)) {
        if (width != 0 && width < 3) return appendAsterisks(out, width);
        return appendFitted(out, false, "NaN", width);
    }
    const bool negative = value < 0;
    const int signWidth = negative ? 1 : 0;
    if (width == 0) return appendFitted(out, negative, "Inf", width);
    if (width >= 8 + signWidth) return appendFitted(out, negative, "Infinity", width);
    if (width >= 3 + signWidth) return appendFitted(out, negative, "Inf", width);
    appendAsterisks(out, width);
}

using Wide = unsigned __int128;

// 10^0 to 10^19, the largest power of ten below 2^64.
constexpr int kLargestPowerOfTen = 19;
constexpr std::array<std::uint64_t, kLargestPowerOfTen + 1> kPowersOfTen = [] {
    std::array<std::uint64_t, kLargestPowerOfTen + 1> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

// magnitude x 10^decimals rounded to a whole number, ties to even, from the exact binary value;
// nothing when that is 10^19 or more. A double is significand x 2^exponent with a significand
// below 2^53, so significand x 10^decimals stays below 2^117.
std::optional<std::uint64_t> scaledAndRounded(double magnitude, int decimals) {
    if (decimals > kLargestPowerOfTen) return std::nullopt;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);  // std::bit_cast, which the web edition lacks
    const auto biased = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t significand = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
    const int exponent = (biased == 0 ? 1 : biased) - 1075;
    const Wide product =
        static_cast<Wide>(significand) * kPowersOfTen[static_cast<std::size_t>(decimals)];
    Wide rounded = 0;
    if (exponent >= 0) {
        if (exponent >= 64 || (product >> (127 - exponent)) != 0) return std::nullopt;
        rounded = product << exponent;
    } else if (-exponent < 128) {
        const int cut = -exponent;
        const Wide kept = product >> cut;
        const Wide rest = product - (kept << cut);
        const Wide half = Wide{1} << (cut - 1);
        rounded = kept + (rest > half || (rest == half && (kept & 1) != 0) ? 1 : 0);
    }  // else below a half
    if (rounded >= kPowersOfTen[kLargestPowerOfTen]) return std::nullopt;
    return static_cast<std::uint64_t>(rounded);
}

// The magnitude rounded to the given decimals, always with its decimal point: "140.", "0.12".
// Rounding goes by the exact binary value, ties to even, just as the Fortran run-time does: in
// integers for the usual numbers, through printf (which rounds the same way) for huge values and
// long decimals.
class RoundedDigits {
  public:
    RoundedDigits(double magnitude, int decimals) {
        if (const auto scaled = scaledAndRounded(magnitude, decimals))
            writeDigits(*scaled, decimals);
        else
            printDigits(magnitude, decimals);
    }

    std::string_view text() const {
        return printed_.empty() ? std::string_view(buffer_.data(), size_) : printed_;
    }

  private:
    void writeDigits(std::uint64_t scaled, int decimals) {
        const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(decimals)];
        std::uint64_t whole = scaled / unit;
        std::uint64_t fraction = scaled % unit;
        // At most 19 digits in all, one of them perhaps the zero before the point.
        std::array<char, kLargestPowerOfTen + 2> wholeDigits{};
        std::size_t count = 0;
        do {
            wholeDigits[count++] = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole != 0);
        while (count > 0) buffer_[size_++] = wholeDigits[--count];
        buffer_[size_++] = '.';
        size_ += static_cast<std::size_t>(decimals);
        for (std::size_t i = size_; i > size_ - static_cast<std::size_t>(decimals); --i) {
            buffer_[i - 1] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
    }

    void printDigits(double magnitude, int decimals) {
        const int needed =
            std::snprintf(buffer_.data(), buffer_.size(), "%#.*f", decimals, magnitude);
        if (needed <= 0) return;
        if (static_cast<std::size_t>(needed) < buffer_.size()) {
            size_ = static_cast<std::size_t>(needed);
            return;
        }
        printed_.resize(static_cast<std::size_t>(needed) + 1);
        std::snprintf(printed_.data(), printed_.size(), "%#.*f", decimals, magnitude);
        printed_.resize(static_cast<std::size_t>(needed));
    }

    std::array<char, 64> buffer_{};
    std::size_t size_ = 0;
    std::string printed_;  // what does not fit the buffer
};

void appendI(std::string& out, long long value, int width, int minDigits) {
    minDigits = fieldOf(minDigits);
    // The magnitude as unsigned, so the most negative value has one too.
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    std::array<char, 20> reversed{};
    std::size_t count = 0;
    if (magnitude != 0 || minDigits != 0) {
        do {
            reversed[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
    }
    const std::size_t zeros = static_cast<std::size_t>(minDigits) > count
                                  ? static_cast<std::size_t>(minDigits) - count
                                  : 0;
    std::array<char, 20> digits{};
    for (std::size_t i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
    appendFitted(out, value < 0, std::string_view(digits.data(), count), fieldOf(width), zeros);
}

void appendF(std::string& out, double value, int width, int decimals) {
    width = fieldOf(width);
    decimals = fieldOf(decimals);
    if (!std::isfinite(value)) return appendNonFinite(out, value, width);
    // The decimal point and the decimals alone need d + 1 columns.
    if (width != 0 && decimals + 1 > width) return appendAsterisks(out, width);

    const RoundedDigits rounded(std::fabs(value), decimals);
    std::string_view digits = rounded.text();
    // The sign of the value itself, not of the rounded result: -0.4 in F5.0 is "-0.".
    const bool negative = std::signbit(value);
    const bool leadingZero = digits.size() >= 2 && digits[0] == '0' && digits[1] == '.';
    // The zero before the point is shown only when there is room for it (never with width 0),
    // and it is the only digit left when there are no decimals.
    if (leadingZero && decimals > 0 &&
        (width == 0 || (negative ? 1u : 0u) + digits.size() > static_cast<std::size_t>(width)))
        digits.remove_prefix(1);
    appendFitted(out, negative, digits, width);
}

void appendA(std::string& out, std::string_view text, int width) {
    if (width <= 0) return out.append(text), void();
    width = fieldOf(width);
    const auto w = static_cast<std::size_t>(width);
    if (text.size() >= w) return out.append(text.substr(0, w)), void();
    out.append(w - text.size(), ' ');
    out.append(text);
}

}  // namespace

std::string formatI(long long value, int width, int minDigits) {
    std::string text;
    appendI(text, value, width, minDigits);
    return text;
}

std::string formatF(double value, int width, int decimals) {
    std::string text;
    appendF(text, value, width, decimals);
    return text;
}

std::string formatA(std::string_view text, int width) {
    std::string field;
    appendA(field, text, width);
    return field;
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
    if (record_ > recordCount_ || position_ >= recordLength_) return;
    const std::size_t room = static_cast<std::size_t>(recordLength_ - position_);
    const std::size_t count = std::min(characters.size(), room);
    const auto start =
        static_cast<std::size_t>(record_ - 1) * static_cast<std::size_t>(recordLength_) +
        static_cast<std::size_t>(position_);
    std::copy_n(characters.begin(), count, storage_.begin() + static_cast<std::ptrdiff_t>(start));
    position_ += static_cast<int>(count);
}

RecordWriter& RecordWriter::text(std::string_view literal) {
    put(literal);
    return *this;
}

RecordWriter& RecordWriter::i(int width, long long value, int minDigits) {
    field_.clear();
    appendI(field_, value, width, minDigits);
    put(field_);
    return *this;
}

RecordWriter& RecordWriter::f(int width, int decimals, double value) {
    field_.clear();
    appendF(field_, value, width, decimals);
    put(field_);
    return *this;
}

RecordWriter& RecordWriter::a(int width, std::string_view value) {
    field_.clear();
    appendA(field_, value, width);
    put(field_);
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
