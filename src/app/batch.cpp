/*
 * Turns a list of arguments into one unattended model run, or into a dump of the variable
 * catalogue, and writes the result as CSV. The arguments are read left to right into a Scenario
 * while a running action time is stamped on the actions that follow it, and the first error ends
 * the reading. Checks that need the whole command line, such as an action's time against the run's
 * length, wait until the last argument is read. The rows gather in one string while the scenario
 * runs and are written only after it ends, so a refused command line produces no CSV at all.
 */
#include "app/batch.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstdint>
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
#include "model/variable_kind_letter.h"
#include "platform/file_replacement.h"

namespace hydral {

namespace {

// The highest value --every takes, itself included: 32767 passes and 32768 is refused.
constexpr long kHighestEvery = 32767;

struct BatchOptions {
    Scenario scenario;
    // "-" means standard output; writeCsv tests for exactly this text.
    std::string csv = "-";
    bool help = false;
    bool variables = false;
};

struct ParseOutcome {
    BatchOptions options;
    std::string error;  // one line, empty when the options are good
};

// The "C" locale: a number reads the same whatever locale the process runs in.
locale_t classicLocale() {
    // Made on the first call and kept for the life of the process, so parsing many numbers creates
    // one locale object.
    static const locale_t classic = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return classic;
}

// A decimal number, all of the text, after an optional plus: the nearest float. Nullopt for
// anything else (blanks, hexadecimal, inf, nan) and for a number beyond float, too large or so
// small that only zero would stand for it.
std::optional<float> parseNumber(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    // One plus is already gone, so a second one is refused here; strtof_l would accept "+5" and so
    // let "++5" through. The character set keeps out blanks, "0x10", "inf" and "nan", which
    // strtof_l would also read.
    if (text.empty() || text[0] == '+' ||
        text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
        return std::nullopt;
    }
    // strtof_l needs text that ends in a null, which a string_view does not promise, hence the
    // copy.
    const std::string number(text);
    char* end = nullptr;
    const float value = ::strtof_l(number.c_str(), &end, classicLocale());
    // "1.2.3" stops at the second point and "1e" after the 1, so end falls short of the text;
    // "1e39" overflows to infinity. All three are refused.
    if (end != number.c_str() + number.size() || !std::isfinite(value)) return std::nullopt;
    // Only the digits before the exponent tell a true zero from an underflow: "1e-60" reads as 0
    // but has the mantissa "1" and is refused, while "0e5" has the mantissa "0" and stands.
    const std::string mantissa = number.substr(0, number.find_first_of("eE"));
    if (value == 0.0f && mantissa.find_first_of("123456789") != std::string::npos) {
        return std::nullopt;
    }
    return value;
}

// A whole number that must use up the entire text. from_chars takes a minus but no plus and no
// leading blanks, so "+3", " 3" and "3.0" give nullopt, as does a number too large for long.
std::optional<long> parseWhole(std::string_view text) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// What is not a number is judged as NaN, which no bounds hold: the refusal names the bounds.
double numberOrNan(std::string_view text) {
    const auto value = parseNumber(text);
    return value ? static_cast<double>(*value) : std::nan("");
}

// Builds the one-line message shared by the option checks: option "--hours" with value "x" gives
// "hydral: --hours 'x': " and then the reason.
std::string refusal(const std::string& option, std::string_view value, const std::string& reason) {
    return "hydral: " + option + " '" + std::string(value) + "': " + reason;
}

// A number of hours or minutes: whole and within the bounds `check` judges, never truncated.
std::string parseWholeNumber(const std::string& option, const std::string& value,
                             Refusal (*check)(double), int& number) {
    const double parsed = numberOrNan(value);
    // On a refusal `number` keeps its old value. The cast below is exact only because the check
    // has already turned away fractions and values out of range, so a new check function must do
    // both.
    if (const Refusal r = check(parsed)) return refusal(option, value, r.reason);
    number = static_cast<int>(parsed);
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

// CODE=VALUE, the value within the bounds the change option allows for that code.
std::string parseChange(std::string_view text, int at, std::vector<TimedAction>& actions) {
    const std::size_t equals = text.find('=');
    // Splits at the first '=', so "12=0.5" gives code 12 and value 0.5. Without an '=' there is no
    // code, and the test below refuses the text.
    const auto code =
        equals == std::string_view::npos ? std::nullopt : parseWhole(text.substr(0, equals));
    // The range is tested while the code is still a long, so the later cast to int cannot change
    // it.
    if (!code || *code < 1 || *code > kVariableCount) {
        return refusal("--set", text,
                       "CODE=VALUE with a code between 1 and " + std::to_string(kVariableCount));
    }
    // A value that is not a number travels on as NaN and is left for checkAction to refuse.
    const VariableChange change{static_cast<int>(*code), numberOrNan(text.substr(equals + 1))};
    if (const Refusal r = checkAction(change)) return refusal("--set", text, r.reason);
    addAction(actions, at, change);
    return {};
}

// Takes a fluid by code or by key. Text that reads as a whole number is judged as a code alone:
// one out of range gives nullopt and is not tried as a key.
std::optional<int> fluidNamed(std::string_view name) {
    if (const auto code = parseWhole(name)) {
        if (*code < 1 || *code > kFluidCount) return std::nullopt;
        return static_cast<int>(*code);
    }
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

ParseOutcome parseBatchOptions(const std::vector<std::string>& args) {
    ParseOutcome outcome;
    BatchOptions& opt = outcome.options;
    Scenario& scenario = opt.scenario;
    // Actions before the first --at happen at hour 0: "--set 12=1 --at 3 --store" puts the change
    // at 0 and the store at 3.
    int at = 0;
    std::vector<std::pair<int, std::string>> times;  // each --at, judged against the run's length
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--batch") continue;
        if (arg == "--help" || arg == "-h") {
            // Reading goes on after --help, so a bad option later in the list still wins: runBatch
            // looks at the error before the help flag.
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
            outcome.error = "hydral: unknown batch option '" + arg + "' (try --help)";
            return outcome;
        }
        if (i + 1 >= args.size()) {
            outcome.error = "hydral: " + arg + " needs a value (try --help)";
            return outcome;
        }
        // The next argument is taken as the value whatever it looks like, even when it starts with
        // a dash.
        const std::string& value = args[++i];
        if (arg == "--preset") {
            const auto n = parseWhole(value);
            if (!n || *n < 1 || *n > kPresetCount) {
                outcome.error = refusal(
                    arg, value, "a whole number between 1 and " + std::to_string(kPresetCount));
                return outcome;
            }
            scenario.subject.preset = static_cast<int>(*n);
        } else if (arg == "--set") {
            outcome.error = parseChange(value, at, scenario.actions);
        } else if (arg == "--fluid") {
            outcome.error = parseFluid(value, at, scenario.actions);
        } else if (arg == "--at") {
            outcome.error = parseWholeNumber(arg, value, checkActionTime, at);
            // After a refusal this records the previous time, which has no effect because the
            // error test at the end of the loop returns.
            times.emplace_back(at, value);
        } else if (arg == "--interval") {
            outcome.error =
                parseWholeNumber(arg, value, checkIntervalMinutes, scenario.run.minutes);
        } else if (arg == "--hours") {
            outcome.error = parseWholeNumber(arg, value, checkRunHours, scenario.run.hours);
        } else if (arg == "--every") {
            const auto every = parseWhole(value);
            if (!every || *every < 1 || *every > kHighestEvery)
                outcome.error = refusal(
                    arg, value, "a whole number between 1 and " + std::to_string(kHighestEvery));
            else
                scenario.run.every = *every;
        } else if (value.empty()) {
            outcome.error = "hydral: --csv needs a file name or - (try --help)";
        } else {
            opt.csv = value;
        }
        // One exit for the branches above that only set the error, so nothing is parsed after a
        // refusal.
        if (!outcome.error.empty()) return outcome;
    }
    // --hours may come after --at, so the comparison waits until here: "--at 30 --hours 48"
    // passes, "--at 30 --hours 24" does not. A time equal to the run's length is allowed, and an
    // --at with no action after it is judged too.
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

// Every row the scenario hands over, as CSV: the clock, the status and V1..V120.
class CsvRows final : public RunRecorder {
  public:
    // Keeps a reference, so the string must outlive the recorder.
    explicit CsvRows(std::string& csv) : csv_(csv) {}

    void record(const Simulation& simulation) override {
        appendCsvRow(csv_, simulation.clock(), static_cast<int>(simulation.status()),
                     simulation.state());
    }

  private:
    std::string& csv_;
};

// A field that holds a comma or a quote is quoted, its quotes doubled.
std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    // The text a "b" comes out as "a ""b""", with the outer quotes added around it.
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The fields in the loop must stay in the order of the header's columns. Names and units pass
// through csvField because they are free text.
std::string catalogueCsv() {
    std::string csv =
        "code,name,unit,si_unit,si_factor,kind,lowest,highest,diurnal_reference,"
        "steady_reference\n";
    for (const VariableInfo& v : kVariableCatalogue) {
        csv += std::to_string(v.code) + "," + csvField(v.name) + "," + csvField(v.units.unit) +
               "," + csvField(v.units.siUnit) + "," + shortestFloatText(v.units.siFactor) + "," +
               std::string(kindLetter(v.kind)) + "," + std::to_string(v.limits.lowest) + "," +
               std::to_string(v.limits.highest) + "," + shortestFloatText(v.diurnalReference) +
               "," + shortestFloatText(v.steadyReference) + "\n";
    }
    return csv;
}

// Goes to the error stream, one line per cause, so that standard output carries the CSV alone.
void reportDeath(const DeathFindings& findings, std::ostream& err) {
    for (const DeathCause cause : findings) err << deathCauseLine(cause) << '\n';
}

// Standard output or the file; a table that cannot be written whole is a failure.
int writeCsv(const std::string& target, const std::string& csv, std::ostream& out,
             std::ostream& err) {
    if (target == "-") {
        out << csv;
        // Buffered output may fail only when it is pushed out, so the flush has to come before the
        // stream is tested.
        out.flush();
        // A full disk or a closed pipe must not pass for a complete table.
        if (!out) {
            err << "hydral: cannot write the CSV to standard output\n";
            return 1;
        }
    } else if (!replaceFile(target, csv)) {
        err << "hydral: cannot write '" << target << "'\n";
        return 1;
    }
    return 0;
}

}  // namespace

int runBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParseOutcome parsed = parseBatchOptions(args);
    if (!parsed.error.empty()) {
        err << parsed.error << '\n';
        return 2;
    }
    const BatchOptions& opt = parsed.options;
    if (opt.help) {
        out << kUsage;
        return 0;
    }
    // The scenario options have been parsed and checked by now, but with --variables nothing is
    // simulated.
    if (opt.variables) return writeCsv(opt.csv, catalogueCsv(), out, err);

    std::string csv;
    appendCsvHeader(csv);
    CsvRows rows(csv);
    // Fills `csv` through `rows` as it goes and returns the simulation in its final state, which
    // is asked about a death below.
    const Simulation end = runScenario(opt.scenario, rows);

    // The table comes first: if it cannot be written, the status is 1 and the causes of death are
    // not printed.
    if (const int failed = writeCsv(opt.csv, csv, out, err)) return failed;
    if (!end.alive()) reportDeath(end.findings(), err);
    return 0;
}

}  // namespace hydral
