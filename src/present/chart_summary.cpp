#include "present/chart_summary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "model/unit_round_trip.h"
#include "model/variable_catalogue.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

constexpr std::size_t kLineLength = 79;

// Short names for the boxes of the standard set, as its heading groups them.
constexpr std::array<std::string_view, kSelectedCodeCount> kStandardCaptions{
    "Fluid in", "Fluid out", "Mean BP", "Plasma Na",
    "Plasma K", "Urine Na",  "Urine K", "Blood urea"};

std::string trimmed(std::string text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// A whole number as the chart plots it, or "unknown" for a pressure that could not be derived.
std::string wholeNumber(float value) {
    if (std::isnan(value)) return "unknown";
    std::string text = trimmed(formatF(value, 12, 0));
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string oneDecimal(float value) {
    return trimmed(formatF(value, 12, 1));
}

std::string clockText(float hours) {
    const long long minutes = std::llround(static_cast<double>(hours) * 60.0);
    return "Day " + std::to_string(minutes / 1440 + 1) + ", " + formatI(minutes / 60 % 24, 2, 2) +
           ":" + formatI(minutes % 60, 2, 2);
}

bool isCode(int code) {
    return code >= 1 && code <= kVariableCount;
}

std::string caption(const StoredSeries& series, const RunSettings& settings, std::size_t box) {
    if (!series.customSet) return std::string(kStandardCaptions[box]);
    return "V" + std::to_string(settings.selectedCodes[box]);
}

std::string_view unitOf(const ModelState& state, int code) {
    if (!isCode(code)) return {};
    const VariableUnits& units = variableInfo(code).units;
    return showsSi(state) ? units.siUnit : units.unit;
}

// A stored value (g and mg) as its box shows it.
float shownValue(const ModelState& state, int code, float stored) {
    if (!isCode(code) || !showsSi(state)) return stored;
    return stored * variableInfo(code).units.siFactor;
}

// The point the run is measured from: the newest at or before its start, else the oldest.
const SeriesPoint& runBaseline(const StoredSeries& series, float runStartHours) {
    const SeriesPoint* baseline = &series.point(series.oldest);
    for (const std::int16_t k : ringFrom(series, series.oldest)) {
        if (series.point(k).time <= runStartHours) baseline = &series.point(k);
    }
    return *baseline;
}

// Words of a text as lines of at most kLineLength characters, each starting with a blank.
void wrapInto(const std::string& text, std::vector<std::string>& lines) {
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > kLineLength) {
            lines.push_back(line);
            line.clear();
        }
        line += ' ' + word;
    }
    if (!line.empty()) lines.push_back(line.substr(0, kLineLength));
}

// The names of what rose and of what fell, each as a list "a, b, c"; a value that cannot be
// compared (no pressure) is in neither.
struct Change {
    std::string rose;
    std::string fell;
    void compare(const std::string& name, float before, float after) {
        if (after > before) add(rose, name);
        if (after < before) add(fell, name);
    }

  private:
    static void add(std::string& list, const std::string& name) {
        list += (list.empty() ? "" : ", ") + name;
    }
};

// Compared as the boxes show them, to one decimal.
float asShown(float value) {
    return std::round(value * 10.0f) / 10.0f;
}

}  // namespace

std::vector<std::string> chartSummary(const Patient& patient, const StoredSeries& series,
                                      float runStartHours) {
    std::vector<std::string> lines;
    if (!isRingIndex(series.oldest) || !isRingIndex(series.newest)) return lines;
    const ModelState& state = patient.state;
    const RunSettings& settings = patient.settings;
    const SeriesPoint& last = series.point(series.newest);

    wrapInto(clockText(last.time) + ": blood pressure " + wholeNumber(last.systolic) + "/" +
                 wholeNumber(last.diastolic) + " mm Hg, mean " +
                 oneDecimal(state.V(kMeanArterialPressure)) + ", heart rate " +
                 wholeNumber(last.heartRate) + "/min.",
             lines);

    std::string boxes;
    for (std::size_t k = 0; k < kSelectedCodeCount; ++k) {
        const int code = settings.selectedCodes[k];
        boxes += caption(series, settings, k) + " " +
                 oneDecimal(shownValue(state, code, last.tabulated[k]));
        const std::string_view unit = unitOf(state, code);
        if (!unit.empty()) boxes += " " + std::string(unit);
        boxes += k + 1 < kSelectedCodeCount ? "; " : ".";
    }
    wrapInto(boxes, lines);

    const SeriesPoint& first = runBaseline(series, runStartHours);
    Change change;
    change.compare("systolic", first.systolic, last.systolic);
    change.compare("diastolic", first.diastolic, last.diastolic);
    change.compare("heart rate", first.heartRate, last.heartRate);
    for (std::size_t k = 0; k < kSelectedCodeCount; ++k) {
        const int code = settings.selectedCodes[k];
        change.compare(caption(series, settings, k),
                       asShown(shownValue(state, code, first.tabulated[k])),
                       asShown(shownValue(state, code, last.tabulated[k])));
    }
    std::string trend;
    if (!change.rose.empty()) trend += "Rose during the run: " + change.rose + ".";
    if (!change.fell.empty())
        trend += std::string(trend.empty() ? "" : " ") + "Fell: " + change.fell + ".";
    if (trend.empty()) trend = "Nothing rose or fell during the run.";
    wrapInto(trend, lines);
    if (lines.size() > static_cast<std::size_t>(kChartSummaryRows)) lines.resize(kChartSummaryRows);
    return lines;
}

}  // namespace hydral
