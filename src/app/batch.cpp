#include "app/batch.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/csv_rows.h"
#include "model/death_check.h"
#include "model/parenteral_fluids.h"
#include "model/scenario.h"
#include "model/subject.h"
#include "model/variable_catalogue.h"
#include "model/variable_keys.h"
#include "model/variable_kind_letter.h"
#include "platform/file_replacement.h"
#include "platform/quoted_argument.h"

namespace hydral {

namespace {

// The "C" locale: a number reads the same whatever locale the process runs in.
locale_t classicLocale() {
    // Made on the first call and kept for the life of the process, so parsing many numbers creates
    // one locale object.
    static const locale_t classic = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return classic;
}

// A decimal number as typed: an optional sign, digits with an optional point (at least one
// digit), an optional exponent. Its value is 0.digits x 10^point.
struct DecimalText {
    std::string digits;  // the mantissa's digits, the point left out
    std::int64_t point = 0;
};

// Beyond this an exponent only says "too large" or "too small" for any option.
constexpr std::int64_t kLargestExponent = 100000;

std::optional<DecimalText> readDecimal(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    DecimalText decimal;
    const auto isDigit = [&](std::size_t i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    for (; isDigit(at); ++at) decimal.digits += text[at];
    decimal.point = static_cast<std::int64_t>(decimal.digits.size());
    if (at < text.size() && text[at] == '.')
        for (++at; isDigit(at); ++at) decimal.digits += text[at];
    if (decimal.digits.empty()) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        const bool negative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (!isDigit(at)) return std::nullopt;
        std::int64_t exponent = 0;
        for (; isDigit(at); ++at)
            exponent = std::min(kLargestExponent, exponent * 10 + (text[at] - '0'));
        decimal.point += negative ? -exponent : exponent;
    }
    if (at != text.size()) return std::nullopt;
    return decimal;
}

// Whether the number has no digit other than 0 after its point: judged on the digits as typed,
// so 100.000001 is not whole although the float nearest to it is.
bool isWholeDecimal(const DecimalText& decimal) {
    const std::size_t firstFraction = static_cast<std::size_t>(std::clamp<std::int64_t>(
        decimal.point, 0, static_cast<std::int64_t>(decimal.digits.size())));
    return decimal.digits.find_first_not_of('0', firstFraction) == std::string::npos;
}

// A number of an option that takes any value: the nearest float. Nullopt for what is not a
// decimal number (blanks, hexadecimal, inf, nan) and for a number beyond float, too large or so
// small that only zero would stand for it.
std::optional<float> parseNumber(std::string_view text) {
    const std::optional<DecimalText> decimal = readDecimal(text);
    if (!decimal) return std::nullopt;
    const std::string number(text);
    const float value = ::strtof_l(number.c_str(), nullptr, classicLocale());
    if (!std::isfinite(value)) return std::nullopt;
    if (value == 0.0f && decimal->digits.find_first_not_of('0') != std::string::npos)
        return std::nullopt;
    return value;
}

// What is not a number is judged as NaN, which no bounds hold: the refusal names the bounds.
double numberOrNan(std::string_view text) {
    const auto value = parseNumber(text);
    return value ? static_cast<double>(*value) : std::nan("");
}

// A number of an option that takes a whole number (a count, a code, hours, minutes): its exact
// value when the text is a whole decimal number, else NaN.
double wholeOrNan(std::string_view text) {
    const std::optional<DecimalText> decimal = readDecimal(text);
    if (!decimal || !isWholeDecimal(*decimal)) return std::nan("");
    const std::string number(text);
    return ::strtod_l(number.c_str(), nullptr, classicLocale());
}

// A whole number within low..high, as an int; nullopt for anything else.
std::optional<int> wholeWithin(std::string_view text, int low, int high) {
    const double value = wholeOrNan(text);
    if (!(value >= low && value <= high)) return std::nullopt;
    return static_cast<int>(value);
}

std::string refusal(const std::string& option, std::string_view value, const std::string& reason) {
    return "hydral: " + option + " " + quotedArgument(value) + ": " + reason;
}

// A whole number within the bounds `check` judges, never truncated.
template <class Whole>
std::string parseWholeNumber(const std::string& option, const std::string& value,
                             Refusal (*check)(double), Whole& number) {
    const double parsed = wholeOrNan(value);
    if (const Refusal r = check(parsed)) return refusal(option, value, r.reason);
    number = static_cast<Whole>(parsed);
    return {};
}

// The time of the actions that follow an --at. Its upper bound, the run's length, is judged once
// all options are read.
Refusal checkActionTime(double hours) {
    // Written as a negated "is good" test so that NaN is refused: each comparison with NaN is
    // false, which makes the whole test true. 2.5 fails as well, since its floor is 2.
    if (!(std::floor(hours) == hours && hours >= 0.0 && hours <= kLongestScenarioHours))
        return {"an action's time must be a whole number of hours between 0 and " +
                std::to_string(kLongestScenarioHours)};
    return {};
}

// Actions are appended in the order of the command line and are not sorted by time here.
void addAction(std::vector<TimedAction>& actions, int at, Action action) {
    TimedAction& timed = actions.emplace_back();
    timed.atHours = at;
    timed.action = std::move(action);
}

// A variable as a script names it: its code, "V" and its code, or its key.
std::optional<int> variableNamed(std::string_view name) {
    if (readDecimal(name)) return wholeWithin(name, 1, kVariableCount);
    return findVariable(name);
}

// VARIABLE=VALUE, the value within the bounds the change option allows for that code.
std::string parseChange(std::string_view text, int at, std::vector<TimedAction>& actions) {
    const std::size_t equals = text.find('=');
    const auto code =
        equals == std::string_view::npos ? std::nullopt : variableNamed(text.substr(0, equals));
    if (!code) {
        return refusal("--set", text,
                       "VARIABLE=VALUE with a code between 1 and " +
                           std::to_string(kVariableCount) +
                           ", V and a code, or a key such as diet_sodium (hydral --variables)");
    }
    const VariableChange change{*code, numberOrNan(text.substr(equals + 1))};
    if (const Refusal r = checkAction(change)) return refusal("--set", text, r.reason);
    addAction(actions, at, change);
    return {};
}

std::optional<int> fluidNamed(std::string_view name) {
    if (readDecimal(name)) return wholeWithin(name, 1, kFluidCount);
    return findFluid(name);
}

std::string fluidKeys() {
    std::string keys;
    for (const StandardFluid& fluid : kFluidTable) {
        if (!keys.empty()) keys += ", ";
        keys += fluid.key;
    }
    return keys;
}

// The order given at `at`, if there is one yet.
FluidOrder* orderAt(int at, std::vector<TimedAction>& actions) {
    // The pointer leads into the vector itself, so it holds only until the next addAction, which
    // may move the elements. There is at most one match, because parseFluid merges later fluids
    // for the same hour into the first order.
    for (TimedAction& timed : actions)
        if (auto* order = std::get_if<FluidOrder>(&timed.action); order && timed.atHours == at)
            return order;
    return nullptr;
}

// NAME:ML:HOURS. The fluids given at one time make one order over one period, as the dialogue
// writes an order.
std::string parseFluid(std::string_view text, int at, std::vector<TimedAction>& actions) {
    // Splits from the right. In "isotonic_saline:1000:4" the period colon is at 20 and the volume
    // colon at 15, so the volume is the 4 characters from 16, "1000", and the period is "4".
    const std::size_t periodColon = text.rfind(':');
    // With the only colon at position 0, periodColon - 1 would wrap round to the largest size and
    // find the same colon again, so that case is cut off first.
    const std::size_t volumeColon = periodColon == std::string_view::npos || periodColon == 0
                                        ? std::string_view::npos
                                        : text.rfind(':', periodColon - 1);
    if (volumeColon == std::string_view::npos)
        return refusal("--fluid", text, "NAME:ML:HOURS, as isotonic_saline:1000:4");
    const std::optional<int> code = fluidNamed(text.substr(0, volumeColon));
    if (!code)
        return refusal("--fluid", text,
                       "the fluid must be a code between 1 and " + std::to_string(kFluidCount) +
                           " or one of " + fluidKeys());
    const FluidVolume fluid{
        *code, numberOrNan(text.substr(volumeColon + 1, periodColon - volumeColon - 1))};
    const double period = numberOrNan(text.substr(periodColon + 1));

    FluidOrder* given = orderAt(at, actions);
    // The new fluid is tried on a copy, so a refusal leaves the order already in the list as it
    // was.
    FluidOrder order = given ? *given : FluidOrder{{}, period};
    // Both periods came through the same float parsing, so "4" and "4.0" compare equal here.
    if (given && given->periodHours != period)
        return refusal("--fluid", text, "the fluids given at one time share one period");
    // A fluid named twice becomes two entries; the volumes are not added together here.
    order.volumes.push_back(fluid);
    // The whole order is judged again with each added fluid, not just the newcomer.
    if (const Refusal r = checkAction(order)) return refusal("--fluid", text, r.reason);
    // `given` still points at a live element, as nothing has been added to the vector since
    // orderAt.
    if (given)
        *given = order;
    else
        addAction(actions, at, std::move(order));
    return {};
}

// Each option listed here needs its own branch in parseBatchOptions; one without a branch would
// fall through to the last one and be taken as the CSV target.
bool takesValue(const std::string& arg) {
    return arg == "--preset" || arg == "--set" || arg == "--fluid" || arg == "--at" ||
           arg == "--interval" || arg == "--hours" || arg == "--every" || arg == "--csv";
}

// The actions that take no value: one each, at the time of the --at before them.
std::optional<Action> plainAction(const std::string& arg) {
    if (arg == "--store") return StoreState{};
    if (arg == "--restore") return RestoreState{};
    if (arg == "--cancel-fluids") return CancelFluids{};
    return std::nullopt;
}

}  // namespace

BatchParse parseBatchOptions(const std::vector<std::string>& args) {
    BatchParse outcome;
    BatchOptions& opt = outcome.options;
    Scenario& scenario = opt.scenario;
    int at = 0;
    std::vector<std::pair<int, std::string>> times;  // each --at, judged against the run's length
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--batch") continue;
        if (arg == "--help" || arg == "-h") {
            opt.help = true;
            continue;
        }
        if (arg == "--variables") {
            opt.variables = true;
            continue;
        }
        if (arg == "--steady") {
            scenario.subject.diurnal = false;
            continue;
        }
        if (const auto action = plainAction(arg)) {
            addAction(scenario.actions, at, *action);
            continue;
        }
        if (!takesValue(arg)) {
            outcome.error = "hydral: unknown batch option " + quotedArgument(arg) + " (try --help)";
            return outcome;
        }
        if (i + 1 >= args.size()) {
            outcome.error = "hydral: " + arg + " needs a value (try --help)";
            return outcome;
        }
        const std::string& value = args[++i];
        if (arg == "--preset") {
            const auto n = wholeWithin(value, 1, kPresetCount);
            if (!n) {
                outcome.error = refusal(
                    arg, value, "a whole number between 1 and " + std::to_string(kPresetCount));
                return outcome;
            }
            scenario.subject.preset = *n;
        } else if (arg == "--set") {
            outcome.error = parseChange(value, at, scenario.actions);
        } else if (arg == "--fluid") {
            outcome.error = parseFluid(value, at, scenario.actions);
        } else if (arg == "--at") {
            outcome.error = parseWholeNumber(arg, value, checkActionTime, at);
            times.emplace_back(at, value);
        } else if (arg == "--interval") {
            outcome.error =
                parseWholeNumber(arg, value, checkIntervalMinutes, scenario.run.minutes);
        } else if (arg == "--hours") {
            outcome.error = parseWholeNumber(arg, value, checkRunHours, scenario.run.hours);
        } else if (arg == "--every") {
            outcome.error = parseWholeNumber(arg, value, checkEvery, scenario.run.every);
        } else if (value.empty()) {
            outcome.error = "hydral: --csv needs a file name or - (try --help)";
        } else {
            opt.csv = value;
        }
        if (!outcome.error.empty()) return outcome;
    }
    for (const auto& [hours, text] : times) {
        if (hours <= scenario.run.hours) continue;
        outcome.error = refusal("--at", text,
                                "an action's time must be a whole number of hours between 0 and " +
                                    std::to_string(scenario.run.hours) + ", the run's length");
        return outcome;
    }
    if (const Refusal r = checkScenario(scenario)) outcome.error = "hydral: " + r.reason;
    return outcome;
}

namespace {

// A field that holds a comma or a quote is quoted, its quotes doubled.
std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    // The text a "b" comes out as "a ""b""", with the outer quotes added around it.
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Rows are gathered to about this many bytes before they are written.
constexpr std::size_t kCsvBufferBytes = 1 << 16;

// Where the table goes, as it is made: standard output, or a file that takes the place of the
// old one only once the whole table is in it. The first failure is kept, and nothing more is
// written after it.
class CsvOutput {
  public:
    CsvOutput(const std::string& target, std::ostream& out) : target_(target), out_(out) {}

    bool open() {
        if (toStandardOutput()) return true;
        return file_.open(target_) || fail(file_.error());
    }
    // The text is written once the buffer is full; false once writing has failed.
    bool add(std::string_view text) {
        buffer_ += text;
        return buffer_.size() < kCsvBufferBytes || writeBuffer();
    }
    std::string& buffer() { return buffer_; }
    bool full() const { return buffer_.size() >= kCsvBufferBytes; }
    bool writeBuffer() {
        if (failed()) {
            buffer_.clear();
            return false;
        }
        const bool written = toStandardOutput() ? writeToStandardOutput() : file_.write(buffer_);
        buffer_.clear();
        return written || fail(file_.error());
    }
    bool finish() {
        if (!writeBuffer()) return false;
        return toStandardOutput() || file_.finish() || fail(file_.error());
    }
    bool failed() const { return !failure_.empty(); }
    // One line: what could not be written, and why.
    const std::string& failure() const { return failure_; }

  private:
    bool toStandardOutput() const { return target_ == "-"; }
    // A full disk or a closed pipe must not pass for a complete table.
    bool writeToStandardOutput() {
        errno = 0;
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        out_.flush();
        if (out_) return true;
        const int cause = errno;
        failure_ = "hydral: cannot write the CSV to standard output";
        if (cause != 0) failure_ += std::string(": ") + std::strerror(cause);
        return false;
    }
    bool fail(const std::string& reason) {
        if (failure_.empty())
            failure_ = "hydral: cannot write " + quotedArgument(target_) + ": " + reason;
        return false;
    }

    std::string target_;
    std::ostream& out_;
    ReplacementFile file_;
    std::string buffer_;
    std::string failure_;
};

// Goes to the error stream, one line per cause, so that standard output carries the CSV alone.
void reportDeath(const DeathFindings& findings, std::ostream& err) {
    for (const DeathCause cause : findings) err << deathCauseLine(cause) << '\n';
}

// Every row the scenario hands over, as CSV written as it is made: the clock, the status and
// V1..V120. A death's findings go to standard error as its row is made.
class CsvRows final : public RunRecorder {
  public:
    CsvRows(CsvOutput& output, std::ostream& err) : output_(output), err_(err) {}

    void record(const Simulation& simulation) override {
        appendCsvRow(output_.buffer(), simulation.clock(), static_cast<int>(simulation.status()),
                     simulation.state());
        if (output_.full()) output_.writeBuffer();
        if (!simulation.alive()) reportDeath(simulation.findings(), err_);
    }
    bool stopped() const override { return output_.failed(); }

  private:
    CsvOutput& output_;
    std::ostream& err_;
};

int failedOutput(const CsvOutput& output, std::ostream& err) {
    err << output.failure() << '\n';
    return 1;
}

}  // namespace

std::string catalogueCsv() {
    std::string csv =
        "code,key,name,unit,si_unit,si_factor,kind,lowest,highest,diurnal_reference,"
        "steady_reference\n";
    for (const VariableInfo& v : kVariableCatalogue) {
        csv += std::to_string(v.code) + "," + std::string(variableKey(v.code)) + "," +
               csvField(v.name) + "," + csvField(v.units.unit) + "," + csvField(v.units.siUnit) +
               "," + shortestFloatText(v.units.siFactor) + "," + std::string(kindLetter(v.kind)) +
               "," + std::to_string(v.limits.lowest) + "," + std::to_string(v.limits.highest) +
               "," + shortestFloatText(v.diurnalReference) + "," +
               shortestFloatText(v.steadyReference) + "\n";
    }
    return csv;
}

int runBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const BatchParse parsed = parseBatchOptions(args);
    if (!parsed.error.empty()) {
        err << parsed.error << '\n';
        return 2;
    }
    const BatchOptions& opt = parsed.options;
    if (opt.help) {
        out << kUsage;
        return 0;
    }
    CsvOutput output(opt.csv, out);
    if (opt.variables) {
        if (!output.open() || !output.add(catalogueCsv()) || !output.finish())
            return failedOutput(output, err);
        return 0;
    }

    const Simulation start(opt.scenario.subject);
    if (const Refusal r = checkScenarioClock(opt.scenario, start)) {
        err << "hydral: " << r.reason << '\n';
        return 2;
    }
    if (!output.open()) return failedOutput(output, err);
    appendCsvHeader(output.buffer());
    CsvRows rows(output, err);
    runScenario(opt.scenario, start, rows);
    if (!output.finish()) return failedOutput(output, err);
    return 0;
}

}  // namespace hydral
