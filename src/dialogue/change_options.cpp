#include "dialogue/change_options.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "model/limits.h"
#include "model/numeric.h"
#include "model/run_length.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

constexpr int kQuestionRow = 21;
constexpr int kConfirmationRow = 18;
constexpr int kFactorHelpRow = 17;
constexpr int kWarningRow = 24;
constexpr std::int16_t kLastQuestionShownHold = 19;

// Help codes: each question names the page Q shows.
constexpr std::int16_t kSelectedValuesHelpCode = 4;
constexpr std::int16_t kDisplayModeHelpCode = 5;
constexpr std::int16_t kPrintCodeHelpCode = 6;
constexpr std::int16_t kFactorNumbersHelpCode = 8;
constexpr std::int16_t kFactorValueHelpCode = 9;
constexpr std::int16_t kNoHelpPage = 10;
constexpr std::int16_t kIntervalHelpCode = 11;
constexpr std::int16_t kHoursHelpCode = 22;
constexpr std::int16_t kFactorListPage = 23;

constexpr std::int16_t kFactorListBudget = 10;
constexpr std::int16_t kSelectedListBudget = 9;
constexpr std::int16_t kHighestCode = 120;

// While the selected-values question runs, notes whether its help page (which clears the rows
// over the chart and leads into the inspection tables) was shown; the hook is put back however
// the question ends.
class SelectedHelpWatch {
  public:
    explicit SelectedHelpWatch(AnswerInput& input)
        : input_(input), saved_(std::move(input.showHelpPage)) {
        input_.showHelpPage = [this](auto&& code) {
            if (code == kSelectedValuesHelpCode) shown_ = true;
            if (saved_) saved_(code);
        };
    }
    ~SelectedHelpWatch() { input_.showHelpPage = std::move(saved_); }
    SelectedHelpWatch(const SelectedHelpWatch&) = delete;
    SelectedHelpWatch& operator=(const SelectedHelpWatch&) = delete;
    bool shown() const { return shown_; }

  private:
    AnswerInput& input_;
    decltype(AnswerInput::showHelpPage) saved_;
    bool shown_ = false;
};

void replayChart(ChangeRecords& records) {
    requestChartReplay(records.patient.settings, records.frame, records.series);
}

// The factor list over the screen, then how to type the list of numbers.
void showFactorHelp(ChangeRecords& records) {
    std::int16_t page = kFactorListPage;
    showInfoPage(records.pages, page);
    records.input.rows.openTextWindow(kFactorHelpRow);
    page = kFactorNumbersHelpCode;
    showInfoPage(records.pages, page);
}

// One factor of the list: its value question, the new value, the log entry and the
// confirmation. Returns false on the menu escape.
bool changeOneValue(ChangeRecords& records, std::int16_t code) {
    AnswerInput& input = records.input;
    RunControl& control = input.control;
    ModelState& state = records.patient.state;
    MessageLines& lines = input.rows.lines();

    if (questionsShown(input)) {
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
    if (code > kFactorCount && control.questionHold < 20) {
        // Only the factors are left alone by the model; anything else may be overwritten by the
        // next iteration's own calculation.
        RecordWriter(lines)
            .text(" Variable ")
            .i(4, code)
            .text(" may be recalculated in the next run");
        showNotice(input, kWarningRow, input.colours.warning, 1);
    }

    float value = 0.0f;
    std::int16_t whole = 0;
    askResponse(input, kFactorValueHelpCode, value, whole, bounds.lowest, bounds.highest);
    if (whole == kMenuAnswer) return false;
    if (whole == kBlankAnswer) return true;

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
    showNotice(input, kConfirmationRow, input.colours.help, 1);
    if (control.questionHold < 19 && code == kRenalArteryPressureDrop) {
        RecordWriter(lines).text(kRenalArteryNotice1).next().text(kRenalArteryNotice2);
        showNotice(input, kConfirmationRow, input.colours.warning, 2);
    }
    state.V(code) = value;
    return true;
}

}  // namespace

bool questionsShown(const AnswerInput& input) {
    return input.control.questionHold <= kLastQuestionShownHold;
}

void showQuestion(AnswerInput& input, int count) {
    TextRows& rows = input.rows;
    rows.openTextWindow(kQuestionRow);
    rows.setTextColour(input.colours.prompt);
    rows.showLines(1, count);
    rows.setTextColour(input.colours.foreground);
    input.control.questionHold = 0;
}

void showNotice(AnswerInput& input, int row, int colour, int count) {
    TextRows& rows = input.rows;
    rows.openTextWindow(row);
    rows.setTextColour(colour);
    rows.showLines(1, count);
    rows.setTextColour(input.colours.foreground);
}

void logChange(ChangeRecords& records, std::int16_t factor, float value) {
    appendChange(records.series, factor, value, chartHours(records.patient.settings));
}

void changeValues(ChangeRecords& records, RunChoice& choice) {
    AnswerInput& input = records.input;
    RunControl& control = input.control;
    bool helpShown = false;

    if (questionsShown(input)) {
        RecordWriter(input.rows.lines()).x(1).text(kFactorCountQuestion);
        showQuestion(input, 1);
    }
    AnswerList codes;
    for (;;) {
        control.questionHold = 0;
        askList(input, kFactorNumbersHelpCode, kFactorListBudget, 1, kHighestCode, codes);
        if (!codes.special) break;
        if (*codes.special == 0) {
            // Q: the factor list has cleared the rows over the chart.
            showFactorHelp(records);
            helpShown = true;
            choice = RunChoice::ContinueFreshPage;
            replayChart(records);
            continue;
        }
        // Menu escape or ENTER alone.
        if (helpShown) input.rows.openTextWindow(kConfirmationRow);
        return;
    }

    if (questionsShown(input)) control.questionHold = 0;
    for (int i = 0; i < codes.count; ++i) {
        if (!changeOneValue(records, codes.wholes[static_cast<std::size_t>(i)])) return;
    }
}

void runChange(ChangeRecords& records, RunChoice& choice) {
    AnswerInput& input = records.input;
    RunSettings& settings = records.patient.settings;
    ModelState& state = records.patient.state;
    MessageLines& lines = input.rows.lines();
    float value = 0.0f;
    std::int16_t whole = 0;

    const std::int16_t currentHours = toInt16(runLengthHours(state, settings.iterationsPerRun));
    if (questionsShown(input)) {
        RecordWriter(lines)
            .text(kHoursQuestion)
            .next()
            .text(" (240 max.-currently=")
            .i(4, currentHours)
            .text(kNoChangeTail);
        showQuestion(input, 2);
    }
    askResponse(input, kHoursHelpCode, value, whole, kShortestRunHours, kLongestRunHours);
    if (whole == kMenuAnswer) return;
    // Whole hours: the run length is counted in them, as the current length is shown.
    const std::int16_t hours = whole == kBlankAnswer ? currentHours : whole;

    const float currentMinutes = intervalMinutes(state);
    if (questionsShown(input)) {
        RecordWriter(lines)
            .text(kIntervalQuestion)
            .next()
            .text(" (120 max.-currently=")
            .f(4, 0, currentMinutes)
            .text(kNoChangeTail);
        showQuestion(input, 2);
    }
    askResponse(input, kIntervalHelpCode, value, whole, kShortestIntervalMinutes,
                kLongestIntervalMinutes);
    if (whole == kMenuAnswer) return;
    const float minutes = whole == kBlankAnswer ? currentMinutes : value;

    settings.iterationsPerRun = setRunLength(state, static_cast<float>(hours), minutes);

    if (questionsShown(input)) {
        RecordWriter(lines).text(kPrintCodeQuestion);
        showQuestion(input, 1);
    }
    askResponse(input, kPrintCodeHelpCode, value, whole, 1, 3);
    if (whole == kMenuAnswer) return;
    settings.printCode = whole;

    if (questionsShown(input)) {
        RecordWriter(lines).text(kDisplayQuestionStart).text(kDisplayQuestionEnd);
        showQuestion(input, 1);
    }
    askResponse(input, kDisplayModeHelpCode, value, whole, 1, 4);
    // Leaving the table of selected values: the chart's points must be drawn again.
    if (whole < kSelectedValuesOnly && settings.displayMode == kSelectedValuesOnly)
        replayChart(records);
    if (whole == kMenuAnswer) return;
    if (whole != kBlankAnswer) settings.displayMode = whole;
    // The full listing is not offered in the question; it takes no further settings.
    if (whole == kFullListing) return;

    if (settings.displayMode <= kGraphsOnly) {
        if (questionsShown(input)) {
            RecordWriter(lines).text(kTimescaleQuestion1).next().text(kTimescaleQuestion2);
            showQuestion(input, 2);
        }
        askResponse(input, kNoHelpPage, value, whole, 1, 7);
        if (whole == kMenuAnswer) return;
        if (whole != kBlankAnswer)
            records.scale.requestedTimescale =
                kTimescaleRequests[static_cast<std::size_t>(whole - 1)];
    }

    if (questionsShown(input)) {
        RecordWriter writer(lines);
        writer.text(kSelectedQuestionStart);
        for (const std::int16_t code : settings.selectedCodes) writer.i(4, code);
        writer.text(")").next().text(kSelectedQuestion2);
        showQuestion(input, 2);
    }
    AnswerList list;
    {
        SelectedHelpWatch help(input);
        askList(input, kSelectedValuesHelpCode, kSelectedListBudget, 1, kHighestCode, list);
        if (help.shown()) {
            // The help page and its inspection tables have been drawn over the chart.
            choice = RunChoice::ContinueFreshPage;
            replayChart(records);
        }
    }
    const int replaced = std::min<int>(list.count, kSelectedCodeCount);
    for (int i = 0; i < replaced; ++i)
        settings.selectedCodes[static_cast<std::size_t>(i)] =
            list.wholes[static_cast<std::size_t>(i)];
    if (list.special) return;
    if (list.count == 1 && list.wholes[0] == kStandardSetAnswer) {
        settings.selectedCodes = kStandardSelectedCodes;
        records.series.customSet = 0;
    } else {
        records.series.customSet = 1;
    }
}

}  // namespace hydral
