#include "app/batch.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "app/csv_rows.h"
#include "model/clock.h"
#include "model/death_check.h"
#include "model/limits.h"
#include "model/run_length.h"
#include "model/run_model.h"
#include "model/subject.h"
#include "platform/file_replacement.h"

namespace hydral {

namespace {

// A preset is one of four.
constexpr int kPresetCount = static_cast<int>(kPresetPatients.size());
constexpr long kHighestEvery = 32767;

struct Change {
    int code;
    float value;
};

struct BatchOptions {
    bool steady = false;
    int preset = 0;  // 0: the normal subject
    std::vector<Change> changes;
    float minutes = 60.0f;
    float hours = 24.0f;
    long every = 1;
    std::string csv = "-";
    bool help = false;
};

struct ParseOutcome {
    BatchOptions options;
    std::string error;  // one line, empty when the options are good
};

std::string boundsText(float low, float high) {
    char text[64];
    std::snprintf(text, sizeof text, "%g and %g", static_cast<double>(low),
                  static_cast<double>(high));
    return text;
}

// The "C" locale: a number reads the same whatever locale the process runs in.
locale_t classicLocale() {
    static const locale_t classic = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return classic;
}

// A decimal number, all of the text, after an optional plus: the nearest float. Nullopt for
// anything else (blanks, hexadecimal, inf, nan) and for a number beyond float, too large or so
// small that only zero would stand for it.
std::optional<float> parseNumber(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty() || text[0] == '+' ||
        text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string number(text);
    char* end = nullptr;
    const float value = ::strtof_l(number.c_str(), &end, classicLocale());
    if (end != number.c_str() + number.size() || !std::isfinite(value)) return std::nullopt;
    const std::string mantissa = number.substr(0, number.find_first_of("eE"));
    if (value == 0.0f && mantissa.find_first_of("123456789") != std::string::npos) {
        return std::nullopt;
    }
    return value;
}

std::optional<long> parseWhole(std::string_view text) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// CODE=VALUE, the value within the bounds the change option allows for that code.
std::string parseChange(std::string_view text, std::vector<Change>& changes) {
    const std::string shown(text);
    const std::size_t equals = text.find('=');
    const auto code =
        equals == std::string_view::npos ? std::nullopt : parseWhole(text.substr(0, equals));
    if (!code || *code < 1 || *code > kVariableCount) {
        return "hydral: --set '" + shown + "': CODE=VALUE with a code between 1 and 120";
    }
    const FactorLimit limit = factorLimits(static_cast<int>(*code));
    const float low = limit.lowest;
    const float high = limit.highest;
    const auto value = parseNumber(text.substr(equals + 1));
    if (!value || *value < low || *value > high) {
        return "hydral: --set '" + shown + "': V" + std::to_string(*code) +
               " must be a number between " + boundsText(low, high);
    }
    changes.push_back({static_cast<int>(*code), *value});
    return {};
}

ParseOutcome parseBatchOptions(const std::vector<std::string>& args) {
    ParseOutcome outcome;
    BatchOptions& opt = outcome.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--batch") continue;
        if (arg == "--help" || arg == "-h") {
            opt.help = true;
            continue;
        }
        if (arg == "--steady") {
            opt.steady = true;
            continue;
        }
        const bool takesValue = arg == "--preset" || arg == "--set" || arg == "--interval" ||
                                arg == "--hours" || arg == "--every" || arg == "--csv";
        if (!takesValue) {
            outcome.error = "hydral: unknown batch option '" + arg + "' (try --help)";
            return outcome;
        }
        if (i + 1 >= args.size()) {
            outcome.error = "hydral: " + arg + " needs a value (try --help)";
            return outcome;
        }
        const std::string& value = args[++i];
        if (arg == "--preset") {
            const auto n = parseWhole(value);
            if (!n || *n < 1 || *n > kPresetCount) {
                outcome.error = "hydral: --preset '" + value + "': a whole number between 1 and " +
                                std::to_string(kPresetCount);
                return outcome;
            }
            opt.preset = static_cast<int>(*n);
        } else if (arg == "--set") {
            outcome.error = parseChange(value, opt.changes);
            if (!outcome.error.empty()) return outcome;
        } else if (arg == "--interval") {
            const auto minutes = parseNumber(value);
            if (!minutes || *minutes < kShortestIntervalMinutes ||
                *minutes > kLongestIntervalMinutes) {
                outcome.error = "hydral: --interval '" + value + "': minutes between " +
                                boundsText(kShortestIntervalMinutes, kLongestIntervalMinutes);
                return outcome;
            }
            opt.minutes = *minutes;
        } else if (arg == "--hours") {
            const auto hours = parseNumber(value);
            if (!hours || *hours < kShortestRunHours || *hours > kLongestRunHours) {
                outcome.error = "hydral: --hours '" + value + "': hours between " +
                                boundsText(kShortestRunHours, kLongestRunHours);
                return outcome;
            }
            opt.hours = *hours;
        } else if (arg == "--every") {
            const auto every = parseWhole(value);
            if (!every || *every < 1 || *every > kHighestEvery) {
                outcome.error = "hydral: --every '" + value + "': a whole number between 1 and " +
                                std::to_string(kHighestEvery);
                return outcome;
            }
            opt.every = *every;
        } else {
            if (value.empty()) {
                outcome.error = "hydral: --csv needs a file name or - (try --help)";
                return outcome;
            }
            opt.csv = value;
        }
    }
    return outcome;
}

// Remembers the findings of a death; nothing else of a run is shown in batch mode.
class BatchObserver final : public ModelObserver {
  public:
    void displayIteration() override {}
    void parenteralCompleted(bool) override {}
    void patientDied(const DeathFindings& findings) override { findings_ = findings; }
    const DeathFindings& findings() const { return findings_; }

  private:
    DeathFindings findings_;
};

void appendRow(std::string& csv, const Patient& patient, PatientStatus status) {
    appendCsvRow(csv, patient.settings, static_cast<int>(status), patient.state);
}

// The patient the dialogue starts a user from: the start-up records, a new subject from the
// reference table of the diurnal choice, its settling iteration and, for a preset, the history
// run with the clock set back to day 1, 06:00 afterwards. Returns false on a death.
bool prepareSubject(Patient& patient, const BatchOptions& opt, PatientStatus& status,
                    std::int16_t& linesSinceOutput, ModelObserver& observer) {
    patient.state.V(kIterationInterval) = kOneHourInDays;
    patient.state.V(kUnitSet) = 0.0f;  // the model's own g and mg units
    patient.state.V(kDiurnalRhythm) = opt.steady ? 2.0f : 1.0f;
    std::int16_t iterationsThisRun = 0;
    buildSubject(patient, linesSinceOutput, iterationsThisRun);
    status = PatientStatus::Alive;

    if (opt.preset == 0) {
        runModel(patient, status, linesSinceOutput, iterationsThisRun, &observer);
        return status == PatientStatus::Alive;
    }
    patient.control.silentRun = true;
    runModel(patient, status, linesSinceOutput, iterationsThisRun, &observer);
    patient.control.silentRun = false;
    if (status != PatientStatus::Alive) return false;

    startPresetHistory(patient, kPresetPatients[static_cast<std::size_t>(opt.preset - 1)]);
    runModel(patient, status, linesSinceOutput, patient.settings.iterationsPerRun, &observer);
    if (status != PatientStatus::Alive) return false;
    completePresetHistory(patient.settings);
    return true;
}

void reportDeath(const DeathFindings& findings, std::ostream& err) {
    for (const DeathCause cause : findings) err << deathCauseLine(cause) << '\n';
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

    // One patient of ~1 kB of records: kept off the stack of callers that may be small.
    auto patient = std::make_unique<Patient>();
    BatchObserver observer;
    PatientStatus status = PatientStatus::Alive;
    std::int16_t linesSinceOutput = 0;
    std::string csv;
    appendCsvHeader(csv);

    bool alive = prepareSubject(*patient, opt, status, linesSinceOutput, observer);
    appendRow(csv, *patient, status);
    if (alive) {
        for (const Change& change : opt.changes) patient->state.V(change.code) = change.value;
        const std::int32_t iterations = setRunLength(patient->state, opt.hours, opt.minutes);
        for (std::int32_t i = 1; i <= iterations && alive; ++i) {
            runModel(*patient, status, linesSinceOutput, 1, &observer);
            alive = status == PatientStatus::Alive;
            if (!alive || i % opt.every == 0 || i == iterations) appendRow(csv, *patient, status);
        }
    }

    if (opt.csv == "-") {
        out << csv;
        out.flush();
        // A full disk or a closed pipe must not pass for a complete table.
        if (!out) {
            err << "hydral: cannot write the CSV to standard output\n";
            return 1;
        }
    } else if (!replaceFile(opt.csv, csv)) {
        err << "hydral: cannot write '" << opt.csv << "'\n";
        return 1;
    }
    if (!alive) reportDeath(observer.findings(), err);
    return 0;
}

}  // namespace hydral
