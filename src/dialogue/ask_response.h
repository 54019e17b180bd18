#pragma once
// Every answer is a number, read by askResponse: the answer prompt on row 23, the escapes (Q for
// help, * for the option menu, ENTER alone for "no change"), whole-number bounds, and type-ahead
// (";" between answers to successive questions, blanks or commas between the numbers of a list).
#include <array>
#include <cstdint>

#include "dialogue/help_texts.h"
#include "graphics/colour_roles.h"
#include "screen/line_editor.h"
#include "screen/record_format.h"
#include "screen/text_screen.h"

namespace hydral {

// Beyond this magnitude the whole-number result is 32000, whatever the sign.
inline constexpr float kWholeLimit = 32000.0f;

inline constexpr char kEnterResponse[] = " Enter response";

// The last line typed, 80 characters padded with blanks; positions count from 1.
using ResponseLine = LineBuffer;

// Reads the next number of line from position (1..80; 0 means nothing is pending). position
// becomes the start of what follows the number (after blanks and commas), or 0 when the line is
// used up. False when no number was found (value and whole are then 0). A lone "-" is a number
// (0).
bool parseNumber(const ResponseLine& line, std::int16_t& position, float& value,
                 std::int16_t& whole);

enum class AnswerKind : std::uint8_t {
    Number,  // a number within the question's bounds
    Help,    // Q at one of the two questions that show their own help (HelpPage::FactorNumbers and
             // HelpPage::FluidList); every other question shows its page and asks again
    Menu,    // "*": back to the option menu
    Blank,   // ENTER alone (or a leading blank), where the question takes it for "no change"
};

struct Answer {
    AnswerKind kind = AnswerKind::Number;
    float value = 0.0f;          // the number; 0 for the other kinds
    std::int16_t whole = 0;      // value truncated toward zero, 32000 beyond that magnitude
    bool helpShown = false;      // Q showed the question's help page before this answer
    bool chartReplaced = false;  // ... and that page drew over the chart

    bool isNumber() const { return kind == AnswerKind::Number; }
    bool isHelp() const { return kind == AnswerKind::Help; }
    bool isMenu() const { return kind == AnswerKind::Menu; }
    bool isBlank() const { return kind == AnswerKind::Blank; }
};

// Several numbers from one line, as the factor, code and fluid questions take them.
struct AnswerList {
    static constexpr int kMostNumbers = 10;
    std::array<Answer, kMostNumbers> numbers{};  // the numbers kept, count of them
    int count = 0;
    // What ended the list: a special answer (the list ends at once), the number that used up the
    // line or came before a ";", or a number read past the budget, which is not kept.
    Answer last;
    bool helpShown = false;  // a help page was shown on Q while the list was read

    bool special() const { return !last.isNumber(); }
};

// The one reader of answers: it shows the prompt, reads the line and keeps what is typed ahead
// between questions (the pending rest of the line, where it starts, whether the next questions are
// held back, and how many more numbers a list may take).
class AnswerReader {
  public:
    // Q shows the question's help page through `help`.
    AnswerReader(TextRows& rows, LineHistory& history, const ColourRoles& colours, InfoPages& help);

    TextRows& rows() const { return rows_; }
    LineHistory& history() const { return history_; }
    const ColourRoles& colours() const { return colours_; }

    // Repeats the prompt until it has an answer: a number within [low, high], or the escapes the
    // help page allows. blankAnswers makes ENTER alone an answer whatever the help page, for a
    // question that shares its help page with questions where it means nothing.
    Answer askResponse(HelpPage help, std::int16_t low, std::int16_t high,
                       bool blankAnswers = false);

    // The refusal of a number outside low..high as askResponse shows it (row 24, warning colour),
    // for a caller that refuses an accepted answer by a rule of its own and asks again: like
    // askResponse's own refusal, it drops the rest of a type-ahead line, so the next question
    // prompts.
    void refuseOutOfBounds(std::int16_t low, std::int16_t high);

    // A list of numbers from one line (blanks or commas between them); the caller has shown its
    // question. At most `budget` numbers: a line with more keeps budget - 1 of them and leaves the
    // rest pending. A ";" ends the list and leaves the rest for the questions that follow.
    AnswerList askList(HelpPage help, std::int16_t budget, std::int16_t low, std::int16_t high);

    // Questions are shown unless a line typed ahead (past a ";") is answering them.
    bool questionsShown() const;
    // The next answer is typed afresh: whatever is left of the line is dropped.
    void promptNextAnswer();
    // Nothing typed ahead, as at the program's start.
    void forgetTypeAhead();

  private:
    void readLine();
    bool showHelpPage(HelpPage help);
    void showMessage(const RecordWriter& writer, int colour);
    void showEnterResponse();
    void showBounds(std::int16_t low, std::int16_t high);

    TextRows& rows_;
    LineHistory& history_;
    const ColourRoles& colours_;
    InfoPages& help_;

    ResponseLine line_{};
    std::int16_t position_ = 0;  // typeAheadPos
    // Above 0: the next answer continues on the pending line without a prompt; from 20 the
    // questions are not even displayed.
    std::int16_t questionHold_ = 0;
    bool listMode_ = false;        // a list is being read; cleared when the line is used up
    std::int16_t listBudget_ = 0;  // numbers the list may still take; less one per number
                                   // followed by more text
};

// The help pages whose questions take ENTER alone as an answer.
bool blankIsAnswer(HelpPage help);

}  // namespace hydral
