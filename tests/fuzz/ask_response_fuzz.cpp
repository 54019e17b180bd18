// askResponse and askList on arbitrary typed lines: a question's help code and bounds from the
// first bytes, then the keys. Questions are asked one after another (so type-ahead carries over)
// until the keys are used up. Every accepted answer lies within its bounds or is one of the
// answer codes the question allows.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "dialogue/ask_response.h"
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

void checkNumber(std::int16_t helpCode, float value, std::int16_t whole, std::int16_t low,
                 std::int16_t high) {
    if (!(std::isfinite(value) && value >= low && value <= high))
        std::fprintf(stderr, "help code %d, bounds %d..%d: value %g, whole %d\n", helpCode, low,
                     high, static_cast<double>(value), whole);
    require(std::isfinite(value), "an accepted number is finite");
    require(value >= low && value <= high, "an accepted number lies within the bounds");
    require(whole == expectedWhole(value), "whole is the accepted value truncated");
}

// A special answer: the menu escape, ENTER alone where the question allows it, or Q at the two
// questions that show their own help.
bool isSpecial(const hydral::AnswerInput& input, std::int16_t helpCode, float value,
               std::int16_t whole) {
    if (whole == hydral::kMenuAnswer) return true;
    if (input.helpRequested) {
        require(whole == 0 && (helpCode == 8 || helpCode == 21), "Q returns 0 only at 8 and 21");
        return true;
    }
    return whole == hydral::kBlankAnswer && value == hydral::kBlankValue &&
           hydral::blankIsAnswer(helpCode);
}

void checkControl(const hydral::RunControl& control) {
    require(control.typeAheadPos >= 0 && control.typeAheadPos <= 81,
            "the type-ahead position stays on the line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hydral::fuzz::ByteReader in(data, size);
    const std::int16_t helpCode = kHelpCodes[in.byte() % std::size(kHelpCodes)];
    auto low = static_cast<std::int16_t>(in.inRange(-300, 16000));
    auto high = static_cast<std::int16_t>(in.inRange(-300, 16000));
    if (low > high) std::swap(low, high);
    const std::uint8_t shape = in.byte();

    hydral::fuzz::Screen s;
    hydral::LineHistory history;
    hydral::ColourRoles colours;
    hydral::ResponseLine line;
    line.fill(' ');
    hydral::AnswerInput input{s.rows, history, s.control, colours, line, [](std::int16_t) {}};
    s.kit.setKeyScript(hydral::fuzz::keysOf(in.rest(), in.left()));
    s.kit.setInterruptHandler([] { throw hydral::fuzz::KeysUsedUp{}; });
    try {
        for (;;) {
            if (shape % 3 == 0) {
                // As the list questions do: a fresh line unless type-ahead hides the question.
                if (s.control.questionHold <= 19) s.control.questionHold = 0;
                hydral::AnswerList list;
                const auto budget = static_cast<std::int16_t>(shape % 2 == 0 ? 10 : 9);
                hydral::askList(input, helpCode, budget, low, high, list);
                require(list.count >= 0 && list.count <= budget, "a list keeps its budget");
                for (int i = 0; i < list.count; ++i)
                    checkNumber(helpCode, list.values[static_cast<std::size_t>(i)],
                                list.wholes[static_cast<std::size_t>(i)], low, high);
                if (list.special) {
                    const std::int16_t special = *list.special;
                    require(
                        special == hydral::kMenuAnswer || input.helpRequested ||
                            (special == hydral::kBlankAnswer && hydral::blankIsAnswer(helpCode)),
                        "a list ends early only on a special answer");
                }
            } else {
                float value = 12345.0f;
                std::int16_t whole = 0;
                hydral::askResponse(input, helpCode, value, whole, low, high);
                if (!isSpecial(input, helpCode, value, whole))
                    checkNumber(helpCode, value, whole, low, high);
            }
            checkControl(s.control);
        }
    } catch (const hydral::fuzz::KeysUsedUp&) {
    }
    return 0;
}
