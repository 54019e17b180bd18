#include "dialogue/ask_response.h"

#include <cmath>
#include <cstring>

#include "model/numeric.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

constexpr int kPromptRow = 23;
constexpr int kMessageRow = 24;
constexpr int kAnswerColumn = 5;
constexpr std::int16_t kAnswerLength = 76;  // columns 5..80
constexpr std::int16_t kQuestionsHidden = 20;

// "->" and 38 blanks: drawn opaque, it also wipes the previous answer.
constexpr char kPromptField[] = "->                                      ";
static_assert(sizeof kPromptField - 1 == 40);

char at(const ResponseLine& line, int position) {
    return line[static_cast<std::size_t>(position - 1)];
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::int16_t wholeOf(float value) {
    if (std::fabs(value) > kWholeLimit) return static_cast<std::int16_t>(kWholeLimit);
    return toInt16(value);
}

// From `from`, past blanks and commas: the next character's position, or 0 at the line's end.
std::int16_t nextItem(const ResponseLine& line, int from) {
    for (int i = from; i <= kLineLength; ++i) {
        const char c = at(line, i);
        if (c != ' ' && c != ',') return static_cast<std::int16_t>(i);
    }
    return 0;
}

void showMessage(AnswerInput& input, RecordWriter& writer, int colour) {
    TextRows& rows = input.rows;
    rows.setTextCursor(1, kMessageRow);
    rows.setTextColour(colour);
    rows.showLines(1, writer.records());
    rows.setTextColour(input.colours.foreground);
}

void showEnterResponse(AnswerInput& input) {
    RecordWriter writer(input.rows.lines());
    writer.text(kEnterResponse);
    showMessage(input, writer, input.colours.foreground);
}

void showBounds(AnswerInput& input, std::int16_t low, std::int16_t high) {
    RecordWriter writer(input.rows.lines());
    writer.text(" It has to be between ").i(5, low).text("  and ").i(5, high).text(" . Try again");
    showMessage(input, writer, input.colours.warning);
}

// The prompt field on row 23 and one edited line of at most 76 characters; rows 24 and 25 are
// cleared afterwards.
void readAnswerLine(AnswerInput& input) {
    TextRows& rows = input.rows;
    rows.setTextCursor(2, kPromptRow);
    rows.drawChars(kPromptField, 40);
    rows.setTextCursor(kAnswerColumn, kPromptRow);
    std::int16_t length = 0;
    std::int16_t position = 1;
    LineBuffer saveArea{};
    editLine(rows, input.history, input.line, kAnswerLength, length, position, saveArea);
    // Whatever the editor leaves past the typed length is not part of the answer.
    for (std::size_t i = static_cast<std::size_t>(length < 0 ? 0 : length); i < input.line.size();
         ++i)
        input.line[i] = ' ';
    rows.clearRows(kMessageRow, 25);
}

}  // namespace

bool blankIsAnswer(std::int16_t helpCode) {
    switch (helpCode) {
        case 4:
        case 5:
        case 8:
        case 9:
        case 10:
        case 11:
        case 21:
        case 22:
        case 35:
        case 36:
            return true;
        default:
            return false;
    }
}

void parseNumber(const ResponseLine& line, std::int16_t& position, float& value,
                 std::int16_t& whole, std::int16_t& status) {
    float sign = 1.0f;
    float fraction = 1.0f;
    float step = 1.0f;
    float digits = 0.0f;
    status = -1;
    if (position > 0) {
        int end = 0;
        for (int i = position; i <= kLineLength && end == 0; ++i) {
            const char c = at(line, i);
            if (isDigit(c)) {
                digits = static_cast<float>(c - '0') + digits * 10.0f;
                fraction = fraction * step;
                status = 0;
            } else if (c == '.') {
                if (step < 1.0f)
                    end = i;
                else
                    step = 0.1f;
            } else if (c == '-') {
                if (status >= 0)
                    end = i;
                else {
                    status = 0;
                    sign = -1.0f;
                }
            } else if (status >= 0) {
                end = i;
            }
        }
        position = end == 0 ? std::int16_t{0} : nextItem(line, end);
    }
    value = digits * fraction * sign;
    whole = wholeOf(value);
}

void askResponse(AnswerInput& input, std::int16_t helpCode, float& value, std::int16_t& whole,
                 std::int16_t low, std::int16_t high, bool blankAnswers) {
    RunControl& control = input.control;
    TextRows& rows = input.rows;
    bool helpShown = false;
    input.helpRequested = false;
    input.helpReplacedChart = false;
    const float lowBound = low;
    const float highBound = high;
    bool prompt = control.questionHold <= 0;

    for (;;) {
        if (prompt) {
            readAnswerLine(input);
            const char first = input.line[0];
            if (first == 'q' || first == 'Q') {
                if (helpCode == 8 || helpCode == 21) {
                    whole = 0;
                    input.helpRequested = true;
                    return;
                }
                helpShown = true;
                input.showHelpPage(helpCode);
                showEnterResponse(input);
                control.questionHold = 0;
                continue;
            }
            if (first == '*') {
                whole = kMenuAnswer;
                return;
            }
            if (first == ' ' && (blankAnswers || blankIsAnswer(helpCode))) {
                value = kBlankValue;
                whole = kBlankAnswer;
                control.questionHold = 0;
                control.listMode = 0;
                if (helpShown) rows.clearRows(18, 20);
                return;
            }
            control.typeAheadPos = 1;
        }
        prompt = true;

        control.questionHold = 0;
        if (control.typeAheadPos == 0) {
            if (control.listBudget <= 0) continue;
            // A list has taken all the numbers it may: the answer stays as it was.
            control.listBudget = 0;
        } else {
            float number = 0.0f;
            std::int16_t numberWhole = 0;
            std::int16_t status = -1;
            parseNumber(input.line, control.typeAheadPos, number, numberWhole, status);
            if (status < 0) {
                showEnterResponse(input);
                control.questionHold = 0;
                continue;
            }
            // A number too long for a float is not a number within any bounds.
            if (!std::isfinite(number) || number < lowBound || number > highBound) {
                showBounds(input, low, high);
                control.questionHold = 0;
                continue;
            }
            value = number;
            whole = numberWhole;
            if (control.typeAheadPos > 0) {
                if (at(input.line, control.typeAheadPos) == ';') {
                    control.questionHold = kQuestionsHidden;
                    control.listMode = 0;
                    control.typeAheadPos = static_cast<std::int16_t>(control.typeAheadPos + 1);
                    control.listBudget = 0;
                } else {
                    control.listBudget = static_cast<std::int16_t>(control.listBudget - 1);
                }
            }
        }
        if (control.typeAheadPos == 0) {
            control.questionHold = 0;
            control.listBudget = 0;
            control.listMode = 0;
        }
        if (helpShown) rows.clearRows(18, 20);
        return;
    }
}

void refuseOutOfBounds(AnswerInput& input, std::int16_t low, std::int16_t high) {
    showBounds(input, low, high);
    input.control.questionHold = 0;
}

void askList(AnswerInput& input, std::int16_t helpCode, std::int16_t budget, std::int16_t low,
             std::int16_t high, AnswerList& list) {
    RunControl& control = input.control;
    list = AnswerList{};
    const int most = budget < AnswerList::kMostNumbers ? budget : AnswerList::kMostNumbers;
    control.listBudget = static_cast<std::int16_t>(most);
    control.listMode = 1;
    for (;;) {
        float value = 0.0f;
        std::int16_t whole = 0;
        askResponse(input, helpCode, value, whole, low, high);
        if (whole == kMenuAnswer || whole == kBlankAnswer || input.helpRequested) {
            list.special = whole;
            return;
        }
        control.questionHold = static_cast<std::int16_t>(control.questionHold + 1);
        const bool lineUsedUp = control.listMode == 0;
        if (!lineUsedUp && control.listBudget == 0) return;
        if (list.count < AnswerList::kMostNumbers) {
            list.values[static_cast<std::size_t>(list.count)] = value;
            list.wholes[static_cast<std::size_t>(list.count)] = whole;
            ++list.count;
        }
        if (lineUsedUp || list.count == most) return;
    }
}

}  // namespace hydral
