#pragma once
// Every answer is a number, read by askResponse: the answer prompt on row 23, the escapes (Q for
// help, * for the option menu, ENTER alone for "no change"), whole-number bounds, and type-ahead
// (";" between answers to successive questions, blanks or commas between the numbers of a list).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "graphics/colour_roles.h"
#include "model/run_records.h"
#include "screen/line_editor.h"
#include "screen/text_screen.h"

namespace hydral {

inline constexpr std::int16_t kMenuAnswer = -998;
inline constexpr std::int16_t kBlankAnswer = -999;
inline constexpr float kBlankValue = -999.0f;

// Beyond this magnitude the whole-number result is 32000, whatever the sign.
inline constexpr float kWholeLimit = 32000.0f;

inline constexpr char kEnterResponse[] = " Enter response";

// The last line typed, 80 characters padded with blanks; positions count from 1.
using ResponseLine = LineBuffer;

// Reads the next number of line from position (1..80; 0 means nothing is pending). position
// becomes the start of what follows the number (after blanks and commas), or 0 when the line is
// used up. status is 0 when a number was found, else -1. A lone "-" is a number (0).
void parseNumber(const ResponseLine& line, std::int16_t& position, float& value,
                 std::int16_t& whole, std::int16_t& status);

// What askResponse works with: the text rows, the editor's history, the type-ahead state in
// RunControl, the colours, the response line, and the help pages shown on Q.
struct AnswerInput {
    TextRows& rows;
    LineHistory& history;
    RunControl& control;
    const ColourRoles& colours;
    ResponseLine& line;
    // Shows the help page of the code. A page that replaces the chart (an inspection page) says so
    // by setting helpReplacedChart below.
    std::function<void(std::int16_t helpCode)> showHelpPage;
    // Set by askResponse when it returned 0 for Q at help code 8 or 21 (the caller's own help).
    bool helpRequested = false;
    // Cleared by askResponse on entry, set by showHelpPage when the page it showed for this
    // question replaced the chart.
    bool helpReplacedChart = false;
};

// Repeats the prompt until it has an answer. On return either value lies in [low, high] and whole
// is value truncated toward zero (32000 beyond that magnitude), or whole is kMenuAnswer ("*"),
// kBlankAnswer (ENTER alone, for the help codes that allow it; value is then -999), or 0 for Q at
// the two questions that show their own help (help codes 8 and 21). value is written only when a
// number is accepted or for ENTER alone. blankAnswers makes ENTER alone an answer whatever the help
// code, for a question that shares its help page with questions where it means nothing.
void askResponse(AnswerInput& input, std::int16_t helpCode, float& value, std::int16_t& whole,
                 std::int16_t low, std::int16_t high, bool blankAnswers = false);

// The refusal of a number outside low..high as askResponse shows it (row 24, warning colour), for
// a caller that refuses an accepted answer by a rule of its own and asks again: like askResponse's
// own refusal, it drops the rest of a type-ahead line, so the next question prompts.
void refuseOutOfBounds(AnswerInput& input, std::int16_t low, std::int16_t high);

// Several numbers from one line (blanks or commas between them), as the factor, code and fluid
// questions take them; the caller has shown its question. At most `budget` numbers: a line with
// more keeps budget - 1 of them and leaves the rest pending. A special answer (kMenuAnswer,
// kBlankAnswer, or 0 for Q at help codes 8 and 21) ends the list at once and is in `special`.
struct AnswerList {
    static constexpr int kMostNumbers = 10;
    std::array<float, kMostNumbers> values{};
    std::array<std::int16_t, kMostNumbers> wholes{};
    int count = 0;
    std::optional<std::int16_t> special;
};
void askList(AnswerInput& input, std::int16_t helpCode, std::int16_t budget, std::int16_t low,
             std::int16_t high, AnswerList& list);

// The help codes for which ENTER alone is an answer.
bool blankIsAnswer(std::int16_t helpCode);

}  // namespace hydral
