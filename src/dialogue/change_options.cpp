#include "dialogue/change_options.h"

#include <algorithm>

#include "dialogue/questions.h"
#include "model/limits.h"
#include "model/numeric.h"
#include "model/run_length.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

constexpr int kFactorHelpRow = 17;

constexpr std::int16_t kFactorListBudget = 10;
constexpr std::int16_t kSelectedListBudget = 9;

void replayChart(ChangeRecords& records) {
    requestChartReplay(records.patient.settings, records.frame, records.series);
}

// The factor list over the screen, then how to type the list of numbers.
void showFactorHelp(ChangeRecords& records) {
    // Neither page reports the chart drawn over: the factor descriptions entered here do not.
    static_cast<void>(showInfoPage(records.pages, HelpPage::FactorList));
    records.input.rows().openTextWindow(kFactorHelpRow);
    static_cast<void>(showInfoPage(records.pages, HelpPage::FactorNumbers));
}

// One factor of the list: its value question, the new value, the log entry and the
// confirmation. Returns false on the menu escape.
bool changeOneValue(ChangeRecords& records, std::int16_t code) {
    AnswerReader& input = records.input;
    ModelState& state = records.patient.state;
    MessageLines& lines = input.rows().lines();

    if (input.questionsShown()) {
        RecordWriter(lines)
            .x(1)
            .text("Factor ")
            .i(3, code)
            .text(" (current value=")
            .f(8, 2, state.V(code))
            .text("), specify new value");
        showQuestion(input, 1);
    }
    const FactorLimit bounds = factorLimits(code);
    if (code > kFactorCount && input.questionsShown()) {
        // Only the factors are left alone by the model; anything else may be overwritten by the
        // next iteration's own calculation.
        RecordWriter(lines)
            .text(" Variable ")
            .i(4, code)
            .text(" may be recalculated in the next run");
        showNotice(input, kMessageRow, input.colours().warning, 1);
    }

    const Answer answer = input.askResponse(HelpPage::FactorValue, bounds.lowest, bounds.highest);
    if (answer.isMenu()) return false;
    if (answer.isBlank()) return true;
    const float value = answer.value;

    logChange(records, code, value);
    RecordWriter(lines)
        .x(1)
        .text("Factor ")
        .i(3, code)
        .text(" =")
        .f(8, 2, value)
        .text(" (previously =")
        .f(8, 2, state.V(code))
        .text(")");
    showNotice(input, kReportRow, input.colours().help, 1);
    if (input.questionsShown() && code == kRenalArteryPressureDrop) {
        RecordWriter(lines).text(kRenalArteryNotice1).next().text(kRenalArteryNotice2);
        showNotice(input, kReportRow, input.colours().warning, 2);
    }
    state.V(code) = value;
    return true;
}

}  // namespace

void logChange(ChangeRecords& records, std::int16_t factor, float value) {
    appendChange(records.series, factor, value, chartHours(records.patient.settings));
}

void changeValues(ChangeRecords& records, RunChoice& choice) {
    AnswerReader& input = records.input;
    bool helpShown = false;

    if (input.questionsShown()) {
        RecordWriter(input.rows().lines()).x(1).text(kFactorCountQuestion);
        showQuestion(input, 1);
    }
    AnswerList codes;
    for (;;) {
        // The factor numbers are always typed afresh.
        input.promptNextAnswer();
        codes = input.askList(HelpPage::FactorNumbers, kFactorListBudget, 1, kVariableCount);
        if (!codes.special()) break;
        if (codes.last.isHelp()) {
            // Q: the factor list has cleared the rows over the chart.
            showFactorHelp(records);
            helpShown = true;
            choice = RunChoice::ContinueFreshPage;
            replayChart(records);
            continue;
        }
        // Menu escape or ENTER alone.
        if (helpShown) input.rows().openTextWindow(kReportRow);
        return;
    }

    if (input.questionsShown()) input.promptNextAnswer();
    for (int i = 0; i < codes.count; ++i) {
        if (!changeOneValue(records, codes.numbers[static_cast<std::size_t>(i)].whole)) return;
    }
}

void runChange(ChangeRecords& records, RunChoice& choice) {
    AnswerReader& input = records.input;
    RunSettings& settings = records.patient.settings;
    ModelState& state = records.patient.state;
    MessageLines& lines = input.rows().lines();

    const std::int16_t currentHours = toInt16(runLengthHours(state, settings.iterationsPerRun));
    if (input.questionsShown()) {
        RecordWriter(lines)
            .text(kHoursQuestion)
            .next()
            .text(" (240 max.-currently=")
            .i(4, currentHours)
            .text(kNoChangeTail);
        showQuestion(input, 2);
    }
    const Answer hoursAnswer =
        input.askResponse(HelpPage::NoHelpAvailable, kShortestRunHours, kLongestRunHours);
    if (hoursAnswer.isMenu()) return;
    // Whole hours: the run length is counted in them, as the current length is shown.
    const std::int16_t hours = hoursAnswer.isBlank() ? currentHours : hoursAnswer.whole;

    const float currentMinutes = intervalMinutes(state);
    if (input.questionsShown()) {
        RecordWriter(lines)
            .text(kIntervalQuestion)
            .next()
            .text(" (120 max.-currently=")
            .f(4, 0, currentMinutes)
            .text(kNoChangeTail);
        showQuestion(input, 2);
    }
    const Answer intervalAnswer =
        input.askResponse(HelpPage::Interval, kShortestIntervalMinutes, kLongestIntervalMinutes);
    if (intervalAnswer.isMenu()) return;
    const float minutes = intervalAnswer.isBlank() ? currentMinutes : intervalAnswer.value;

    settings.iterationsPerRun = setRunLength(state, static_cast<float>(hours), minutes);

    const Answer printCode = askQuestion(input, kPrintCodeQuestion, HelpPage::PrintCode, 1, 3);
    if (printCode.isMenu()) return;
    settings.printCode = printCode.whole;

    if (input.questionsShown()) {
        RecordWriter(lines).text(kDisplayQuestionStart).text(kDisplayQuestionEnd);
        showQuestion(input, 1);
    }
    const Answer display = input.askResponse(HelpPage::DisplayMode, 1, 4);
    // Leaving the table of selected values: the chart's points must be drawn again. Every answer
    // but 3 and 4 counts, ENTER alone and the escape included.
    if ((!display.isNumber() || display.whole < kSelectedValuesOnly) &&
        settings.displayMode == kSelectedValuesOnly)
        replayChart(records);
    if (display.isMenu()) return;
    if (display.isNumber()) settings.displayMode = display.whole;
    // The full listing is not offered in the question; it takes no further settings.
    if (display.isNumber() && display.whole == kFullListing) return;

    if (settings.displayMode <= kGraphsOnly) {
        if (input.questionsShown()) {
            RecordWriter(lines).text(kTimescaleQuestion1).next().text(kTimescaleQuestion2);
            showQuestion(input, 2);
        }
        const Answer timescale = input.askResponse(HelpPage::NoHelpMessage, 1, 7);
        if (timescale.isMenu()) return;
        if (timescale.isNumber())
            records.scale.requestedTimescale =
                kTimescaleRequests[static_cast<std::size_t>(timescale.whole - 1)];
    }

    if (input.questionsShown()) {
        RecordWriter writer(lines);
        writer.text(kSelectedQuestionStart);
        for (const std::int16_t code : settings.selectedCodes) writer.i(4, code);
        writer.text(")").next().text(kSelectedQuestion2);
        showQuestion(input, 2);
    }
    const AnswerList list =
        input.askList(HelpPage::SelectedValues, kSelectedListBudget, 1, kVariableCount);
    if (list.helpShown) {
        // The help page and its inspection tables have been drawn over the chart.
        choice = RunChoice::ContinueFreshPage;
        replayChart(records);
    }
    const int replaced = std::min<int>(list.count, kSelectedCodeCount);
    for (int i = 0; i < replaced; ++i)
        settings.selectedCodes[static_cast<std::size_t>(i)] =
            list.numbers[static_cast<std::size_t>(i)].whole;
    if (list.special()) return;
    if (list.count == 1 && list.numbers[0].whole == kStandardSetAnswer) {
        settings.selectedCodes = kStandardSelectedCodes;
        records.series.customSet = false;
    } else {
        records.series.customSet = true;
    }
}

}  // namespace hydral
