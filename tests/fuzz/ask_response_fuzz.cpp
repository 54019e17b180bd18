// askResponse and askList on arbitrary typed lines: a question's help code and bounds from the
// first bytes, then the keys. Questions are asked one after another (so type-ahead carries over)
// until the keys are used up. Every accepted answer lies within its bounds or is one of the
// escapes the question allows.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "dialogue/ask_response.h"
#include "dialogue/help_texts.h"
#include "fuzz_support.h"
#include "graphics/colour_roles.h"

namespace {

using hydral::fuzz::require;

// Help codes as the dialogue uses them: the ENTER-alone list, the two with their own help
// (8 and 21), and some ordinary ones.
constexpr std::int16_t kHelpCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 21, 22, 35, 36, 40};

std::int16_t expectedWhole(float value) {
    if (std::fabs(value) > hydral::kWholeLimit) return 32000;
    return static_cast<std::int16_t>(std::trunc(value));
}

void checkNumber(hydral::HelpPage helpCode, float value, std::int16_t whole, std::int16_t low,
                 std::int16_t high) {
    if (!(std::isfinite(value) && value >= low && value <= high))
        std::fprintf(stderr, "help code %d, bounds %d..%d: value %g, whole %d\n",
                     static_cast<int>(helpCode), low, high, static_cast<double>(value), whole);
    require(std::isfinite(value), "an accepted number is finite");
    require(value >= low && value <= high, "an accepted number lies within the bounds");
    require(whole == expectedWhole(value), "whole is the accepted value truncated");
}

// An answer other than a number: the menu escape, ENTER alone where the question allows it, or Q
// at the two questions that show their own help. It carries no number.
void checkSpecial(hydral::HelpPage helpCode, const hydral::Answer& answer) {
    require(answer.value == 0.0f && answer.whole == 0, "a special answer carries no number");
    if (answer.isHelp())
        require(
            helpCode == hydral::HelpPage::FactorNumbers || helpCode == hydral::HelpPage::FluidList,
            "Q ends the question only where it shows its own help");
    if (answer.isBlank())
        require(hydral::blankIsAnswer(helpCode), "ENTER alone only where it is an answer");
}

void checkAnswer(hydral::HelpPage helpCode, const hydral::Answer& answer, std::int16_t low,
                 std::int16_t high) {
    if (answer.isNumber())
        checkNumber(helpCode, answer.value, answer.whole, low, high);
    else
        checkSpecial(helpCode, answer);
    require(answer.helpShown || !answer.chartReplaced, "only a help page replaces the chart");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hydral::fuzz::ByteReader in(data, size);
    const hydral::HelpPage helpCode{kHelpCodes[in.byte() % std::size(kHelpCodes)]};
    auto low = static_cast<std::int16_t>(in.inRange(-300, 16000));
    auto high = static_cast<std::int16_t>(in.inRange(-300, 16000));
    if (low > high) std::swap(low, high);
    const std::uint8_t shape = in.byte();

    hydral::fuzz::Screen s(0x13);
    hydral::LineHistory history;
    hydral::ColourRoles colours;
    hydral::InfoPages pages{s.rows, colours, {}};
    hydral::AnswerReader reader{s.rows, history, colours, pages};
    s.kit.keys().setScript(hydral::fuzz::keysOf(in.rest(), in.left()));
    try {
        for (;;) {
            if (shape % 3 == 0) {
                // As the list questions do: a fresh line unless type-ahead hides the question.
                if (reader.questionsShown()) reader.promptNextAnswer();
                const auto budget = static_cast<std::int16_t>(shape % 2 == 0 ? 10 : 9);
                const hydral::AnswerList list = reader.askList(helpCode, budget, low, high);
                require(list.count >= 0 && list.count <= budget, "a list keeps its budget");
                for (int i = 0; i < list.count; ++i)
                    checkAnswer(helpCode, list.numbers[static_cast<std::size_t>(i)], low, high);
                checkAnswer(helpCode, list.last, low, high);
                // A list that ends on a number keeps it, unless that number was one too many.
                const bool lastKept =
                    list.count > 0 &&
                    list.numbers[static_cast<std::size_t>(list.count - 1)].value == list.last.value;
                require(list.special() || lastKept || list.count == budget - 1,
                        "a number that ends a list is kept or lies past the budget");
            } else {
                checkAnswer(helpCode, reader.askResponse(helpCode, low, high), low, high);
            }
        }
    } catch (const hydral::fuzz::KeysUsedUp&) {
    }
    return 0;
}
