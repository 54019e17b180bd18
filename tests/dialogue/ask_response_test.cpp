#include "dialogue/ask_response.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "screen/line_editor.h"
#include "screen/screen_test_support.h"

namespace hydral::testing {
namespace {

ResponseLine lineOf(const std::string& text) {
    ResponseLine line;
    line.fill(' ');
    std::memcpy(line.data(), text.data(), std::min(text.size(), line.size()));
    return line;
}

TEST(ParseNumber, ReadsTheNextNumberAndWhereTheRestStarts) {
    struct Case {
        const char* text;
        std::int16_t from;
        std::int16_t status;
        float value;
        std::int16_t whole;
        std::int16_t next;  // 0: the line is used up
    };
    const Case cases[] = {
        {"12", 1, 0, 12.0f, 12, 0},
        {"abc12", 1, 0, 12.0f, 12, 0},  // anything in front of a number is skipped
        {".5", 1, 0, 0.5f, 0, 0},
        {"-", 1, 0, -0.0f, 0, 0},     // a lone minus is a number
        {"5-3", 1, 0, 5.0f, 5, 2},    // the minus starts the next number
        {"1.2.3", 1, 0, 1.2f, 1, 4},  // a second point ends the number
        {"--5", 1, 0, -0.0f, 0, 2},
        {"-2.5", 1, 0, -2.5f, -2, 0},      // whole truncates toward zero
        {"1;4;24", 1, 0, 1.0f, 1, 2},      // the ";" is left for the caller
        {"12 ,, 13", 1, 0, 12.0f, 12, 7},  // blanks and commas between numbers
        {"12 ,, 13", 7, 0, 13.0f, 13, 0},
        {"40000", 1, 0, 40000.0f, 32000, 0},
        {"-40000", 1, 0, -40000.0f, 32000, 0},  // the magnitude, whatever the sign
        {"", 1, -1, 0.0f, 0, 0},
        {"abc", 1, -1, 0.0f, 0, 0},
        {"12", 0, -1, 0.0f, 0, 0},  // nothing pending
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "] from " + std::to_string(c.from));
        const ResponseLine line = lineOf(c.text);
        std::int16_t position = c.from;
        float value = 99.0f;
        std::int16_t whole = 99;
        std::int16_t status = 99;
        parseNumber(line, position, value, whole, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(std::signbit(value), std::signbit(c.value));
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(position, c.next);
    }
}

// A number of 80 characters is too big for a float; it must never pass as within bounds.
TEST(ParseNumber, HugeNumbersAreNotNumbersWithinBounds) {
    const ResponseLine line = lineOf("." + std::string(79, '9'));
    std::int16_t position = 1;
    float value = 0.0f;
    std::int16_t whole = 0;
    std::int16_t status = -1;
    parseNumber(line, position, value, whole, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(whole, 0);  // no undefined conversion whatever the value became
}

struct AnswerFixture : ScreenFixture {
    LineHistory history;
    ColourRoles colours;
    ResponseLine line = lineOf("");
    std::vector<std::int16_t> helpPagesShown;
    std::vector<std::string> row24AtWaits;  // what row 24 showed each time a key was awaited
    AnswerInput input{rows,    history,
                      control, colours,
                      line,    [this](std::int16_t code) { helpPagesShown.push_back(code); }};

    AnswerFixture() {
        kit.setKeyWaitObserver([this](const Framebuffer&) { row24AtWaits.push_back(rowText(24)); });
    }
    bool row24Showed(const std::string& text) const {
        return std::find(row24AtWaits.begin(), row24AtWaits.end(), text) != row24AtWaits.end();
    }

    struct Answer {
        float value;
        std::int16_t whole;
    };
    Answer ask(std::int16_t helpCode, std::int16_t low, std::int16_t high, float start = 7.0f,
               bool blankAnswers = false) {
        Answer a{start, 12345};
        askResponse(input, helpCode, a.value, a.whole, low, high, blankAnswers);
        return a;
    }
};

TEST(AskResponse, AnswersEscapesAndRepeats) {
    struct Case {
        const char* name;
        const char* keys;
        std::int16_t helpCode;
        std::int16_t low;
        std::int16_t high;
        float value;
        std::int16_t whole;
        const char* row24;  // what a failed attempt showed on row 24 while the next line was typed
        bool blankAnswers = false;  // the question takes ENTER alone whatever its help code
    };
    const Case cases[] = {
        {"number", "2\n", 3, 0, 8, 2.0f, 2, ""},
        {"fraction within whole bounds", "2.5\n", 3, 1, 3, 2.5f, 2, ""},
        {"above the bounds", "9\n3\n", 3, 0, 8, 3.0f, 3,
         " It has to be between     0  and     8 . Try again"},
        {"below the bounds", "-1\n0\n", 3, 0, 8, 0.0f, 0,
         " It has to be between     0  and     8 . Try again"},
        {"too long for a float", "999999999999999999999999999999999999999999\n1\n", 3, 0, 8, 1.0f,
         1, " It has to be between     0  and     8 . Try again"},
        {"menu escape keeps the value", "*\n", 3, 0, 8, 7.0f, kMenuAnswer, ""},
        {"ENTER alone where allowed", "\n", 10, 0, 3, kBlankValue, kBlankAnswer, ""},
        {"a leading blank is ENTER alone", " 5\n", 10, 0, 3, kBlankValue, kBlankAnswer, ""},
        {"ENTER alone elsewhere is no answer", "\n1\n", 3, 0, 8, 1.0f, 1, " Enter response"},
        {"ENTER alone where the question takes it", "\n", 20, 1, 10, kBlankValue, kBlankAnswer, "",
         true},
        {"a leading blank elsewhere is parsed", " 5\n", 3, 0, 8, 5.0f, 5, ""},
        {"q after a blank is no help", " q\n4\n", 3, 0, 8, 4.0f, 4, " Enter response"},
        {"Q at the factor question", "Q\n", 8, 0, 25, 7.0f, 0, ""},
        {"q at the therapy question", "q\n", 21, 0, 11, 7.0f, 0, ""},
        {"no number", "abc\n6\n", 3, 0, 8, 6.0f, 6, " Enter response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerFixture f;
        f.type(c.keys);
        const AnswerFixture::Answer a = f.ask(c.helpCode, c.low, c.high, 7.0f, c.blankAnswers);
        EXPECT_EQ(a.value, c.value);
        EXPECT_EQ(a.whole, c.whole);
        if (*c.row24 != '\0') {
            EXPECT_TRUE(f.row24Showed(c.row24));
        }
        EXPECT_EQ(f.rowText(24), "");  // cleared once a line is typed
        EXPECT_TRUE(f.helpPagesShown.empty());
        EXPECT_EQ(f.control.questionHold, 0);
        EXPECT_EQ(f.control.typeAheadPos, 0);
    }
}

TEST(AskResponse, PromptFieldWipesThePreviousAnswer) {
    AnswerFixture f;
    f.type("123456789012345\n3\n");
    f.ask(3, 0, 8);
    EXPECT_EQ(f.rowText(23), " -> 3");
}

TEST(AskResponse, HelpPageStaysUntilAnAnswerIsAccepted) {
    AnswerFixture f;
    f.input.showHelpPage = [&f](std::int16_t code) {
        f.helpPagesShown.push_back(code);
        f.rows.setTextCursor(1, 18);
        f.rows.writeText(" help text", 10, true);
    };
    f.type("q\n");
    EXPECT_THROW(f.ask(3, 0, 8), KeysUsedUp);
    EXPECT_EQ(f.helpPagesShown, std::vector<std::int16_t>{3});
    EXPECT_EQ(f.rowText(18), " help text");
    EXPECT_EQ(f.rowText(24), " Enter response");  // shown while the user types again

    AnswerFixture g;
    g.input.showHelpPage = [&g](std::int16_t) {
        g.rows.setTextCursor(1, 18);
        g.rows.writeText(" help text", 10, true);
    };
    g.type("Q\n4\n");
    EXPECT_EQ(g.ask(3, 0, 8).whole, 4);
    EXPECT_EQ(g.rowText(18), "");  // cleared with the accepted answer
}

// What a help page said about the chart holds for the question it was shown for only.
TEST(AskResponse, TellsWhenAHelpPageReplacedTheChart) {
    AnswerFixture f;
    f.input.showHelpPage = [&f](std::int16_t code) {
        if (code == 36) f.input.helpReplacedChart = true;
    };
    f.type("q\n5\n");
    EXPECT_EQ(f.ask(36, 0, 120).whole, 5);
    EXPECT_TRUE(f.input.helpReplacedChart);
    f.type("q\n5\n");
    EXPECT_EQ(f.ask(3, 0, 8).whole, 5);
    EXPECT_FALSE(f.input.helpReplacedChart);
}

TEST(AskResponse, TypeAheadAnswersSuccessiveQuestionsFromOneLine) {
    AnswerFixture f;
    f.type("1;4;24\n");
    EXPECT_EQ(f.ask(3, 0, 8).whole, 1);
    EXPECT_EQ(f.control.questionHold, 20);  // the next question is not even displayed
    EXPECT_EQ(f.ask(7, 1, 5).whole, 4);
    EXPECT_EQ(f.control.questionHold, 20);
    EXPECT_EQ(f.ask(4, 1, 240).whole, 24);
    EXPECT_EQ(f.control.questionHold, 0);
    EXPECT_EQ(f.control.typeAheadPos, 0);
}

TEST(AskResponse, AnOutOfBoundsAnswerLosesTheTypeAheadRest) {
    AnswerFixture f;
    f.type("1;99;5\n2\n");
    EXPECT_EQ(f.ask(3, 0, 8).whole, 1);
    EXPECT_EQ(f.ask(7, 1, 5).whole, 2);  // 99 refused; the new line replaces the rest
    EXPECT_EQ(f.control.typeAheadPos, 0);
}

TEST(AskList, TakesAtMostTheBudgetFromOneLine) {
    struct Case {
        const char* keys;
        std::int16_t budget;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"4\n", 10, {4}},
        {"1 2 3 4 5 6 7 8 9 10\n", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"1 2 3 4 5 6 7 8 9 10 11\n", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"1,2,,3\n", 9, {1, 2, 3}},
        {"1 2 3 4 5 6 7 8 9\n", 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"1 2 3 4 5 6 7 8 9 10\n", 9, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        AnswerFixture f;
        f.type(c.keys);
        AnswerList list;
        askList(f.input, 4, c.budget, 0, 120, list);
        EXPECT_FALSE(list.special.has_value());
        EXPECT_EQ(std::vector<float>(list.values.begin(), list.values.begin() + list.count),
                  c.expected);
    }
}

TEST(AskList, SemicolonEndsTheListAndCarriesTheRestOver) {
    AnswerFixture f;
    f.type("4 6;60;20\n");
    AnswerList list;
    askList(f.input, 4, 10, 1, 25, list);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(f.ask(5, 0, 100).whole, 60);
    EXPECT_EQ(f.ask(5, 0, 100).whole, 20);
}

TEST(AskList, SpecialAnswersEndTheListAtOnce) {
    struct Case {
        const char* keys;
        std::int16_t helpCode;
        std::int16_t special;
    };
    const Case cases[] = {{"*\n", 4, kMenuAnswer}, {"\n", 4, kBlankAnswer}, {"q\n", 8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        AnswerFixture f;
        f.type(c.keys);
        AnswerList list;
        askList(f.input, c.helpCode, 10, 0, 120, list);
        ASSERT_TRUE(list.special.has_value());
        EXPECT_EQ(*list.special, c.special);
        EXPECT_EQ(list.count, 0);
    }
}

}  // namespace
}  // namespace hydral::testing
