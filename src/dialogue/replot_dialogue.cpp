#include "dialogue/replot_dialogue.h"

#include <cmath>
#include <string_view>

#include "dialogue/questions.h"
#include "model/numeric.h"
#include "screen/line_editor.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

constexpr int kVariableRow = 20;  // the variable and scaling questions take rows 20 to 22
constexpr int kWarningKeyRow = 25;
constexpr int kSymbolRow = 22;  // the one-character field under its question
constexpr int kClosingRow = 1;

constexpr std::int16_t kRangeLimit = 10000;

constexpr std::int16_t kAutomaticScaling = 1;
constexpr std::int16_t kSpecifiedScaling = 2;

// The choices after a curve.
constexpr std::int16_t kAddVariable = 1;
constexpr std::int16_t kFreshGraph = 2;
constexpr std::int16_t kReturnToModel = 3;

constexpr char kBlankSymbol = 'X';

constexpr char kSelectStart[] = " Select ";
constexpr char kSelectEnd[] = " variable using numeric code () from:     (<ENTER> alone = time)";
constexpr char kFixedVariables[] = " Time in hr( 0),  Syst.BP(1), Diast.BP(2),  Heart Rate(56) ";
constexpr char kTabularVariables[] = " or the tabular variables  ";
constexpr char kChooseScaling[] = " Choose scaling :";
constexpr char kAutomatic[] = "  1. automatic  (range of values is ";
constexpr char kToBeSpecified[] = "  2. to be specified";
constexpr char kAsPreviously[] = "  3. as specified previously (";
constexpr char kLowBoundStart[] = " Specify low bound of ";
constexpr char kLowBoundEnter[] =
    "(<ENTER> alone specifies this as the minimum value in the data to be plotted)";
constexpr char kHighBoundStart[] = " Specify high bound of ";
constexpr char kHighBoundEnter[] = " (<ENTER> alone specifies maximum value in data to be plotted)";
constexpr char kBoundEnd[] = " on the graph";
constexpr char kBarStart[] = " Specify (next) ";
constexpr char kBarEnd[] = " value at which bar to be plotted";
constexpr char kBarRangeStart[] = " (Allowed range is ";
constexpr char kBarRangeEnd[] = "  ;   <ENTER> alone to terminate list)";
constexpr char kStyleLine1[] =
    " 1. Scatter diagram,   2. Solid connecting line, 3. Dashed connecting line";
constexpr char kStyleLine2[] = " 4. Dot-dash line,     5,..,10  Other distinctive patterns";
constexpr char kSymbolQuestion[] = " Specify plotting symbol (any character)";
constexpr char kOptionsLine1[] = " Options now are:";
constexpr char kOptionsLine2[] =
    " 1.Add variable to graph,  2.Start fresh graph,  3.Return to model";

// The graph's labels hang from their point (left, top); the text rows draw from the bottom pixel
// of a cell with the kit's default alignment (left, baseline). Text rows drawn with the graph's
// alignment would land one row lower, and row 25 below the screen; so the questions go back to the
// default after every piece of the graph.
void alignForGraph(World& world) {
    setLabelAlign(world, kLabelLeft, kLabelTop);
}
void alignForText(World& world) {
    setLabelAlign(world, kLabelLeft, kLabelBaseline);
}

std::string_view axisName(std::int16_t axis) {
    return axis == kXAxis ? "X-axis" : "Y-axis";
}

// A question written into MessageLines by `writer`, shown from `row` in the prompt colour, unless
// a type-ahead line is answering the questions.
void showQuestion(AnswerReader& input, int row, const RecordWriter& writer) {
    if (input.questionsShown()) hydral::showQuestion(input, writer.records(), row);
}

// A refusal on row 24 in the warning colour, held until a key is pressed.
void showWarning(AnswerReader& input, std::string_view text) {
    RecordWriter(input.rows().lines()).text(text);
    showNotice(input, kMessageRow, input.colours().warning, 1);
    input.rows().pressAnyKey(kWarningKeyRow);
}

// Step 1 of an axis: the code of a stored quantity, until one names something stored. False when
// the user typed "*".
bool askVariable(ReplotDialogue& d, const PlotWindow& window, std::int16_t axis,
                 AxisChoice& choice) {
    AnswerReader& input = d.answers;
    for (;;) {
        RecordWriter question(input.rows().lines());
        question.text(kSelectStart).text(axisName(axis)).text(kSelectEnd).next();
        question.text(kFixedVariables).next();
        question.text(kTabularVariables);
        for (std::size_t i = 0; i < d.settings.selectedCodes.size(); ++i) {
            if (i > 0) question.text(",");
            question.text("(").i(3, d.settings.selectedCodes[i]).text(")");
        }
        question.text(".");
        showQuestion(input, kVariableRow, question);

        const Answer answer = input.askResponse(HelpPage::StoredResults, 0, kVariableCount);
        // The stored-results help leads into the inspection tables, which draw over the graph.
        if (answer.chartReplaced) choice.pageLost = true;
        if (answer.isMenu()) return false;
        const std::int16_t code = answer.isBlank() ? std::int16_t{0} : answer.whole;

        const std::int16_t slot = slotOfCode(window, d.settings, code);
        if (slot != kNoSlot) {
            choice.slot = slot;
            return true;
        }
        showWarning(input, kReplotNoData);
    }
}

// One bound of a specified range; ENTER alone takes the end of the data. A high bound below the
// low one would leave no value for a reference bar: it is refused with the bounds message, from
// the smallest whole number not below the low bound, and asked again. False on "*".
bool askBound(AnswerReader& input, std::int16_t axis, bool lowBound, float dataEnd, float low,
              float& bound) {
    RecordWriter question(input.rows().lines());
    question.text(lowBound ? kLowBoundStart : kHighBoundStart)
        .text(axisName(axis))
        .text(kBoundEnd)
        .next()
        .text(lowBound ? kLowBoundEnter : kHighBoundEnter);
    showQuestion(input, kQuestionRow, question);
    for (;;) {
        const Answer answer =
            input.askResponse(HelpPage::NoHelpAvailable, -kRangeLimit, kRangeLimit);
        if (answer.isMenu()) return false;
        const float typed = answer.isBlank() ? dataEnd : answer.value;
        if (lowBound || typed >= low) {
            bound = typed;
            return true;
        }
        input.refuseOutOfBounds(toInt16(std::ceil(low)), kRangeLimit);
    }
}

// Step 4 of an axis. False on "*".
bool askScaling(AnswerReader& input, std::int16_t axis, const StoredValues& values,
                AxisChoice& choice) {
    RecordWriter question(input.rows().lines());
    question.next();
    question.text(kChooseScaling)
        .text(kAutomatic)
        .f(10, 3, values.minimum)
        .text(" to")
        .f(10, 3, values.maximum)
        .text(")")
        .next();
    question.text(kToBeSpecified)
        .text(kAsPreviously)
        .f(10, 3, choice.low)
        .text(" to")
        .f(10, 3, choice.high)
        .text(")");
    showQuestion(input, kVariableRow, question);

    const Answer answer = input.askResponse(HelpPage::NoHelpAvailable, 1, 3);
    if (answer.isMenu()) return false;
    switch (answer.isBlank() ? kAutomaticScaling : answer.whole) {
        case kAutomaticScaling:
            choice.low = values.minimum;
            choice.high = values.maximum;
            return true;
        case kSpecifiedScaling:
            return askBound(input, axis, true, values.minimum, -kRangeLimit, choice.low) &&
                   askBound(input, axis, false, values.maximum, choice.low, choice.high);
        default:  // 3, "as specified previously": the range stays
            return true;
    }
}

// Step 5 of an axis: up to ten values inside the range. False on "*".
bool askBars(AnswerReader& input, std::int16_t axis, AxisChoice& choice) {
    ReferenceBars& bars = choice.bars;
    bars.count = 0;
    while (bars.count < kReplotBars) {
        RecordWriter question(input.rows().lines());
        question.text(kBarStart).text(axisName(axis)).text(kBarEnd).next();
        question.text(kBarRangeStart)
            .f(10, 3, choice.low)
            .text(" to ")
            .f(10, 3, choice.high)
            .text(kBarRangeEnd);
        showQuestion(input, kQuestionRow, question);

        const Answer answer =
            input.askResponse(HelpPage::NoHelpAvailable, -kRangeLimit, kRangeLimit);
        if (answer.isMenu()) return false;
        if (answer.isBlank()) return true;
        if (answer.value < choice.low || answer.value > choice.high) {
            showWarning(input, kReplotBarOutside);
            continue;
        }
        bars.values[static_cast<std::size_t>(bars.count)] = answer.value;
        bars.count = static_cast<std::int16_t>(bars.count + 1);
    }
    return true;
}

// The plotting style (and for a scatter diagram its symbol); false on "*".
bool askStyle(AnswerReader& input, PlotWindow& window, char& symbol) {
    RecordWriter question(input.rows().lines());
    question.text(kStyleLine1).next().text(kStyleLine2);
    showQuestion(input, kQuestionRow, question);
    // The style's help page is shared with questions at which ENTER alone means nothing; here it
    // is the solid line, as the question and its help say.
    const Answer answer = input.askResponse(HelpPage::Parenteral, kScatterStyle, kLastStyle, true);
    if (answer.isMenu()) return false;
    window.lineStyle = answer.isBlank() ? kSolidStyle : answer.whole;
    if (window.lineStyle != kScatterStyle) return true;

    // The symbol is one key typed into a field of one cell: always asked, type-ahead or not.
    TextRows& rows = input.rows();
    RecordWriter(rows.lines()).text(kSymbolQuestion);
    showNotice(input, kQuestionRow, input.colours().prompt, 1);
    rows.setTextCursor(1, kSymbolRow);
    LineBuffer typed;
    typed.fill(' ');
    LineBuffer saveArea{};
    std::int16_t length = 0;
    std::int16_t position = 1;
    editLine(rows, input.history(), typed, 1, length, position, saveArea);
    symbol = length >= 1 && typed[0] != ' ' ? typed[0] : kBlankSymbol;
    return true;
}

// What to do after a curve: 1 add a variable, 2 a fresh graph, 3 or "*" back to the model.
std::int16_t askNextStep(AnswerReader& input) {
    RecordWriter question(input.rows().lines());
    question.text(kOptionsLine1).next().text(kOptionsLine2);
    showQuestion(input, kQuestionRow, question);
    const Answer answer = input.askResponse(HelpPage::Parenteral, 1, 3);
    return answer.isMenu() ? kReturnToModel : answer.whole;
}

// The store is empty only before the first displayed iteration of a subject: say so instead of
// asking for variables that have no values.
void showNothingStored(AnswerReader& input) {
    showWarning(input, kReplotNothingStored);
}

}  // namespace

void chooseAxisVariable(ReplotDialogue& d, const PlotWindow& window, std::int16_t axis,
                        AxisChoice& choice) {
    AnswerReader& input = d.answers;
    choice.pageLost = false;
    choice.quit = false;

    if (!askVariable(d, window, axis, choice)) {
        choice.quit = true;
        return;
    }

    readStoredValues(d.series, choice.slot, choice.values);

    if (!askScaling(input, axis, choice.values, choice) || !askBars(input, axis, choice)) {
        choice.quit = true;
        return;
    }
    input.rows().openTextWindow(kQuestionRow);
}

void replotStoredResults(ReplotDialogue& d) {
    AnswerReader& input = d.answers;
    TextRows& rows = input.rows();

    PlotWindow window;
    setReplotLayout(window, d.frame);
    ReplotPage page{d.world, rows, input.colours(), d.frame, window, d.settings};

    World& w = d.world;
    if (!isRingIndex(d.series.oldest)) {
        alignForText(w);
        showNothingStored(input);
    } else {
        AxisChoice x;
        AxisChoice y;
        char symbol = kBlankSymbol;
        bool freshGraph = true;
        for (;;) {
            if (freshGraph) {
                drawReplotFrame(page);
                alignForText(w);
                window.curveNumber = 1;
                x.low = 0.0f;
                x.high = 100.0f;
                y.low = 0.0f;
                y.high = 100.0f;
                freshGraph = false;
            }
            if (window.curveNumber == 1) {
                chooseAxisVariable(d, window, kXAxis, x);
                if (x.quit) break;
                if (x.pageLost) {
                    drawReplotFrame(page);
                    alignForText(w);
                }
                window.xSlot = x.slot;
                window.xBars = x.bars;
            }
            window.xLow = x.low;
            window.xHigh = x.high;
            rows.openTextWindow(kQuestionRow);
            alignForGraph(w);
            drawXAxisCaption(page);
            alignForText(w);

            chooseAxisVariable(d, window, kYAxis, y);
            if (y.quit) break;
            window.ySlot = y.slot;
            window.yBars = y.bars;
            if (y.pageLost) {
                drawReplotFrame(page);
                drawXAxisCaption(page);
                window.curveNumber = 1;
            }
            rows.openTextWindow(kQuestionRow);
            alignForGraph(w);
            drawYAxisBars(page, y.low, y.high);
            alignForText(w);

            if (!askStyle(input, window, symbol)) break;
            alignForGraph(w);
            drawCurveLegend(page, y.low, y.high, symbol);
            plotCurve(page, x.values.data, y.values.data, y.values.count, y.low, y.high, symbol);
            alignForText(w);

            rows.setTextColour(input.colours().foreground);
            window.curveNumber = static_cast<std::int16_t>(window.curveNumber + 1);
            const std::int16_t next = askNextStep(input);
            if (next == kAddVariable) continue;
            if (next == kFreshGraph) {
                freshGraph = true;
                continue;
            }
            break;
        }
    }

    // The screen is cleared for the option menu, whose text rows need the default alignment.
    rows.openTextWindow(kClosingRow);
    alignForText(w);
}

}  // namespace hydral
