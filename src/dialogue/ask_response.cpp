/*
 * Turns a typed line into one answer or a list of answers, keeping the unread rest of the line for
 * later calls. The escapes are tested on the first character of a freshly read line; otherwise the
 * number parser runs from the pending position and the bounds are checked last. The line, its
 * position, the hold and the list state persist between calls. Reading a list means asking
 * repeatedly with the hold raised, so that each further number comes from the same line without a
 * prompt.
 */
#include "dialogue/ask_response.h"

#include <cmath>
#include <cstring>

#include "model/numeric.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

constexpr int kAnswerColumn = 5;
constexpr std::int16_t kAnswerLength = 76;  // columns 5..80
constexpr std::int16_t kQuestionsHidden = 20;
// A hold of 1, left by a list, skips the prompt but still lets questions be displayed; a ";" sets
// 20, which hides them too.
constexpr std::int16_t kLastQuestionShownHold = kQuestionsHidden - 1;

// "->" and 38 blanks: drawn opaque, it also wipes the previous answer.
constexpr char kPromptField[] = "->                                      ";
static_assert(sizeof kPromptField - 1 == 40);

// position must be at least 1: 0 means nothing is pending and would wrap to a huge index.
char at(const ResponseLine& line, int position) {
    return line[static_cast<std::size_t>(position - 1)];
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The limit is tested before the conversion, since a float beyond the 16-bit range has no valid
// whole result.
std::int16_t wholeOf(float value) {
    if (std::fabs(value) > kWholeLimit) return static_cast<std::int16_t>(kWholeLimit);
    return toInt16(value);
}

// From `from`, past blanks and commas: the next character's position, or 0 at the line's end.
std::int16_t nextItem(const ResponseLine& line, int from) {
    // A ";" is not skipped: askResponse must find it at the returned position to end the answer
    // there.
    for (int i = from; i <= kLineLength; ++i) {
        const char c = at(line, i);
        if (c != ' ' && c != ',') return static_cast<std::int16_t>(i);
    }
    return 0;
}

// The two questions that answer Q with their own help pages.
bool showsOwnHelp(HelpPage help) {
    return help == HelpPage::FactorNumbers || help == HelpPage::FluidList;
}

Answer special(AnswerKind kind, bool helpShown, bool chartReplaced) {
    return {kind, 0.0f, 0, helpShown, chartReplaced};
}

}  // namespace

AnswerReader::AnswerReader(TextRows& rows, LineHistory& history, const ColourRoles& colours,
                           InfoPages& help)
    : rows_(rows), history_(history), colours_(colours), help_(help) {
    line_.fill(' ');
}

bool AnswerReader::questionsShown() const {
    return questionHold_ <= kLastQuestionShownHold;
}

// Dropping the hold is enough: the next askResponse then prompts, and the new line replaces the
// old one and its position.
void AnswerReader::promptNextAnswer() {
    questionHold_ = 0;
}

void AnswerReader::forgetTypeAhead() {
    position_ = 0;
    questionHold_ = 0;
    listMode_ = false;
    listBudget_ = 0;
}

// The message stays visible while the next answer is typed, because readLine clears these rows
// only after editing. The colour is put back so later drawing does not inherit it.
void AnswerReader::showMessage(const RecordWriter& writer, int colour) {
    rows_.setTextCursor(1, kMessageRow);
    rows_.setTextColour(colour);
    rows_.showLines(1, writer.records());
    rows_.setTextColour(colours_.foreground);
}

void AnswerReader::showEnterResponse() {
    RecordWriter writer(rows_.lines());
    writer.text(kEnterResponse);
    showMessage(writer, colours_.foreground);
}

void AnswerReader::showBounds(std::int16_t low, std::int16_t high) {
    RecordWriter writer(rows_.lines());
    writer.text(" It has to be between ").i(5, low).text("  and ").i(5, high).text(" . Try again");
    showMessage(writer, colours_.warning);
}

// The prompt field on row 23 and one edited line of at most 76 characters; rows 24 and 25 are
// cleared afterwards.
void AnswerReader::readLine() {
    rows_.kit().showing(ScreenKind::Question);
    rows_.setTextCursor(2, kAnswerRow);
    rows_.drawChars(kPromptField, 40);
    rows_.setTextCursor(kAnswerColumn, kAnswerRow);
    std::int16_t length = 0;
    std::int16_t position = 1;
    LineBuffer saveArea{};
    editLine(rows_, history_, line_, kAnswerLength, length, position, saveArea);
    // Whatever the editor leaves past the typed length is not part of the answer.
    for (std::size_t i = static_cast<std::size_t>(length < 0 ? 0 : length); i < line_.size(); ++i)
        line_[i] = ' ';
    rows_.clearRows(kMessageRow, kScreenRows);
}

// The question's help page; true when it drew over the chart.
bool AnswerReader::showHelpPage(HelpPage help) {
    return showInfoPage(help_, help) == PageOutcome::ChartDrawnOver;
}

// A page not listed here refuses a blank, so a new page needs a case if ENTER alone is to answer
// it.
bool blankIsAnswer(HelpPage help) {
    switch (help) {
        case HelpPage::SelectedValues:
        case HelpPage::DisplayMode:
        case HelpPage::FactorNumbers:
        case HelpPage::FactorValue:
        case HelpPage::NoHelpMessage:
        case HelpPage::Interval:
        case HelpPage::FluidList:
        case HelpPage::NoHelpAvailable:
        case HelpPage::Inspect:
        case HelpPage::StoredResults:
            return true;
        default:
            return false;
    }
}

// Digits are gathered as one integer and scaled afterwards: "12.5" gives digits 125 and fraction
// 0.1, hence 12.5. Characters before the number that cannot belong to it are skipped, so "abc12"
// reads as 12.
bool parseNumber(const ResponseLine& line, std::int16_t& position, float& value,
                 std::int16_t& whole) {
    float sign = 1.0f;
    float fraction = 1.0f;
    float step = 1.0f;
    float digits = 0.0f;
    bool found = false;  // a digit or a leading minus has been read
    if (position > 0) {
        int end = 0;
        for (int i = position; i <= kLineLength && end == 0; ++i) {
            const char c = at(line, i);
            if (isDigit(c)) {
                digits = static_cast<float>(c - '0') + digits * 10.0f;
                fraction = fraction * step;
                found = true;
            } else if (c == '.') {
                // A second point ends the number: "1.2.3" yields 1.2, and the next call starts at
                // ".3".
                if (step < 1.0f)
                    end = i;
                else
                    step = 0.1f;
            } else if (c == '-') {
                // A minus after a digit or another minus starts the next number, so "5-3" yields 5
                // and then -3.
                if (found)
                    end = i;
                else {
                    found = true;
                    sign = -1.0f;
                }
            } else if (found) {
                end = i;
            }
        }
        // end stays 0 when the number runs to the last column, which counts as a line used up. In
        // "12, 7" end is 3 and position becomes 5, the start of the 7.
        position = end == 0 ? std::int16_t{0} : nextItem(line, end);
    }
    value = digits * fraction * sign;
    // A minus with nothing but zeros after it (or nothing at all) reads as zero, never as a
    // negative zero that the confirmations would echo as "-0.00".
    if (value == 0.0f) value = 0.0f;
    whole = wholeOf(value);
    return found;
}

Answer AnswerReader::askResponse(HelpPage help, std::int16_t low, std::int16_t high,
                                 bool blankAnswers) {
    bool helpShown = false;
    bool chartReplaced = false;
    const float lowBound = low;
    const float highBound = high;
    bool prompt = questionHold_ <= 0;

    for (;;) {
        if (prompt) {
            readLine();
            const char first = line_[0];
            // Escapes are not recognised in typed-ahead text: after "5;*" the next call finds no
            // number at the "*" and prompts again.
            if (first == 'q' || first == 'Q') {
                if (showsOwnHelp(help)) return special(AnswerKind::Help, helpShown, chartReplaced);
                helpShown = true;
                if (showHelpPage(help)) chartReplaced = true;
                showEnterResponse();
                questionHold_ = 0;
                continue;
            }
            if (first == '*') return special(AnswerKind::Menu, helpShown, chartReplaced);
            // Where a blank is an answer, " 5" counts as blank; elsewhere the parser skips the
            // blank and reads 5.
            if (first == ' ' && (blankAnswers || blankIsAnswer(help))) {
                questionHold_ = 0;
                listMode_ = false;
                if (helpShown) rows_.clearRows(kReportRow, kQuestionRow - 1);
                return special(AnswerKind::Blank, helpShown, chartReplaced);
            }
            position_ = 1;
        }
        // Only the first pass may use pending text; each retry reads a new line.
        prompt = true;

        questionHold_ = 0;
        // A hold with nothing left on the line: the next answer is typed afresh.
        if (position_ == 0) continue;
        Answer answer{AnswerKind::Number, 0.0f, 0, helpShown, chartReplaced};
        if (!parseNumber(line_, position_, answer.value, answer.whole)) {
            showEnterResponse();
            continue;
        }
        // A number too long for a float is not a number within any bounds.
        if (!std::isfinite(answer.value) || answer.value < lowBound || answer.value > highBound) {
            refuseOutOfBounds(low, high);
            continue;
        }
        if (position_ > 0) {
            if (at(line_, position_) == ';') {
                // The hold carries the rest of the line to the next question, and clearing
                // listMode_ tells askList that its list ends here. Without a ";" or a list the
                // hold stays 0, so the next prompt discards the rest.
                questionHold_ = kQuestionsHidden;
                listMode_ = false;
                position_ = static_cast<std::int16_t>(position_ + 1);
                listBudget_ = 0;
            } else {
                listBudget_ = static_cast<std::int16_t>(listBudget_ - 1);
            }
        }
        if (position_ == 0) {
            questionHold_ = 0;
            listBudget_ = 0;
            listMode_ = false;
        }
        if (helpShown) rows_.clearRows(kReportRow, kQuestionRow - 1);
        return answer;
    }
}

void AnswerReader::refuseOutOfBounds(std::int16_t low, std::int16_t high) {
    showBounds(low, high);
    questionHold_ = 0;
}

// With budget 3, "1 2 3 4" keeps 1 and 2: the 3 is followed by more text, so it brings listBudget_
// to 0 and is returned only in last, with 4 pending. "1 2 3" keeps all three, because the line is
// used up.
AnswerList AnswerReader::askList(HelpPage help, std::int16_t budget, std::int16_t low,
                                 std::int16_t high) {
    AnswerList list;
    const int most = budget < AnswerList::kMostNumbers ? budget : AnswerList::kMostNumbers;
    listBudget_ = static_cast<std::int16_t>(most);
    listMode_ = true;
    for (;;) {
        list.last = askResponse(help, low, high);
        if (list.last.helpShown) list.helpShown = true;
        // This comes before the hold is raised, so a special answer leaves the next question to
        // prompt.
        if (list.special()) return list;
        // The next number continues on the same line without a prompt.
        questionHold_ = static_cast<std::int16_t>(questionHold_ + 1);
        // askResponse clears listMode_ at the line's end or a ";". Both also zero listBudget_, so
        // this must be checked first or the final number would be taken for one past the budget.
        const bool lineUsedUp = !listMode_;
        if (!lineUsedUp && listBudget_ == 0) return list;
        if (list.count < AnswerList::kMostNumbers)
            list.numbers[static_cast<std::size_t>(list.count++)] = list.last;
        if (lineUsedUp || list.count == most) return list;
    }
}

}  // namespace hydral
