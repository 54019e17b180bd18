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
        bool found;
        float value;
        std::int16_t whole;
        std::int16_t next;  // 0: the line is used up
    };
    const Case cases[] = {
        {"12", 1, true, 12.0f, 12, 0},
        {"abc12", 1, true, 12.0f, 12, 0},  // anything in front of a number is skipped
        {".5", 1, true, 0.5f, 0, 0},
        {"-", 1, true, 0.0f, 0, 0},  // a lone minus is a number: zero, without a sign
        {"-0", 1, true, 0.0f, 0, 0},
        {"-0.0", 1, true, 0.0f, 0, 0},
        {"-.", 1, true, 0.0f, 0, 0},
        {"-.000", 1, true, 0.0f, 0, 0},
        {"- 5", 1, true, 0.0f, 0, 3},  // a blank ends the lone minus
        // too small for a float: it becomes zero, and zero has no sign
        {"-.00000000000000000000000000000000000000000000000001", 1, true, 0.0f, 0, 0},
        {"5-3", 1, true, 5.0f, 5, 2},    // the minus starts the next number
        {"1.2.3", 1, true, 1.2f, 1, 4},  // a second point ends the number
        {"--5", 1, true, 0.0f, 0, 2},
        {"-2.5", 1, true, -2.5f, -2, 0},      // whole truncates toward zero
        {"1;4;24", 1, true, 1.0f, 1, 2},      // the ";" is left for the caller
        {"12 ,, 13", 1, true, 12.0f, 12, 7},  // blanks and commas between numbers
        {"12 ,, 13", 7, true, 13.0f, 13, 0},
        {"40000", 1, true, 40000.0f, 32000, 0},
        {"-40000", 1, true, -40000.0f, 32000, 0},  // the magnitude, whatever the sign
        {"", 1, false, 0.0f, 0, 0},
        {"abc", 1, false, 0.0f, 0, 0},
        {"12", 0, false, 0.0f, 0, 0},  // nothing pending
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "] from " + std::to_string(c.from));
        const ResponseLine line = lineOf(c.text);
        std::int16_t position = c.from;
        float value = 99.0f;
        std::int16_t whole = 99;
        EXPECT_EQ(parseNumber(line, position, value, whole), c.found);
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
    EXPECT_TRUE(parseNumber(line, position, value, whole));
    EXPECT_EQ(whole, 0);  // no undefined conversion whatever the value became
}

struct AnswerFixture : ScreenFixture {
    LineHistory history;
    ColourRoles colours;
    std::vector<HelpPage> inspectionsShown;
    // The stored-results page (36) leads into the inspection tables, which draw over the chart.
    InfoPages pages{rows, colours, [this](InspectionPage page) {
                        inspectionsShown.push_back(HelpPage{static_cast<std::int16_t>(page)});
                        return page == InspectionPage::StoredResultsHelp
                                   ? PageOutcome::ChartDrawnOver
                                   : PageOutcome::ChartKept;
                    }};
    AnswerReader reader{rows, history, colours, pages};
    std::vector<std::string> row24AtWaits;  // what row 24 showed each time a key was awaited

    AnswerFixture() {
        kit.setKeyWaitObserver([this](const Framebuffer&) { row24AtWaits.push_back(rowText(24)); });
    }
    bool row24Showed(const std::string& text) const {
        return std::find(row24AtWaits.begin(), row24AtWaits.end(), text) != row24AtWaits.end();
    }
    // Nothing typed ahead is left: the questions are shown, and the next answer is a line typed
    // afresh.
    bool nothingPending() {
        if (!reader.questionsShown()) return false;
        type("77\n");
        return reader.askResponse(HelpPage::Menus, 0, 100).whole == 77;
    }
};

constexpr AnswerKind kNumber = AnswerKind::Number;

TEST(AskResponse, AnswersEscapesAndRepeats) {
    struct Case {
        const char* name;
        const char* keys;
        HelpPage helpCode;
        std::int16_t low;
        std::int16_t high;
        AnswerKind kind;
        float value;
        std::int16_t whole;
        const char* row24;  // what a failed attempt showed on row 24 while the next line was typed
        bool blankAnswers = false;  // the question takes ENTER alone whatever its help code
    };
    const std::string bounds08 = " It has to be between     0  and     8 . Try again";
    const Case cases[] = {
        {"number", "2\n", HelpPage::Menus, 0, 8, kNumber, 2.0f, 2, ""},
        {"fraction within whole bounds", "2.5\n", HelpPage::Menus, 1, 3, kNumber, 2.5f, 2, ""},
        {"negative fraction", "-2.5\n", HelpPage::Menus, -3, 3, kNumber, -2.5f, -2, ""},
        {"beyond 32000 the whole part saturates", "32500\n", HelpPage::NoHelpMessage, 0, 32767,
         kNumber, 32500.0f, 32000, ""},
        {"above the bounds", "9\n3\n", HelpPage::Menus, 0, 8, kNumber, 3.0f, 3, bounds08.c_str()},
        {"below the bounds", "-1\n0\n", HelpPage::Menus, 0, 8, kNumber, 0.0f, 0, bounds08.c_str()},
        {"too long for a float", "999999999999999999999999999999999999999999\n1\n", HelpPage::Menus,
         0, 8, kNumber, 1.0f, 1, bounds08.c_str()},
        {"menu escape", "*\n", HelpPage::Menus, 0, 8, AnswerKind::Menu, 0.0f, 0, ""},
        {"menu escape after a refusal", "9\n*5\n", HelpPage::NoHelpMessage, 0, 8, AnswerKind::Menu,
         0.0f, 0, bounds08.c_str()},
        {"ENTER alone where allowed", "\n", HelpPage::NoHelpMessage, 0, 3, AnswerKind::Blank, 0.0f,
         0, ""},
        {"a leading blank is ENTER alone", " 5\n", HelpPage::NoHelpMessage, 0, 3, AnswerKind::Blank,
         0.0f, 0, ""},
        {"ENTER alone elsewhere is no answer", "\n1\n", HelpPage::Menus, 0, 8, kNumber, 1.0f, 1,
         " Enter response"},
        {"ENTER alone where the question takes it", "\n", HelpPage::Parenteral, 1, 10,
         AnswerKind::Blank, 0.0f, 0, "", true},
        {"a leading blank elsewhere is parsed", " 5\n", HelpPage::Menus, 0, 8, kNumber, 5.0f, 5,
         ""},
        {"q after a blank is no help", " q\n4\n", HelpPage::Menus, 0, 8, kNumber, 4.0f, 4,
         " Enter response"},
        {"Q at the factor question", "Q\n", HelpPage::FactorNumbers, 0, 25, AnswerKind::Help, 0.0f,
         0, ""},
        {"q at the therapy question", "q\n", HelpPage::FluidList, 0, 11, AnswerKind::Help, 0.0f, 0,
         ""},
        {"no number", "abc\n6\n", HelpPage::Menus, 0, 8, kNumber, 6.0f, 6, " Enter response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerFixture f;
        f.type(c.keys);
        const Answer a = f.reader.askResponse(c.helpCode, c.low, c.high, c.blankAnswers);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.value, c.value);
        EXPECT_EQ(a.whole, c.whole);
        EXPECT_FALSE(a.helpShown);
        if (*c.row24 != '\0') {
            EXPECT_TRUE(f.row24Showed(c.row24));
        }
        EXPECT_EQ(f.rowText(24), "");  // cleared once a line is typed
        EXPECT_TRUE(f.nothingPending());
    }
}

TEST(AskResponse, PromptFieldWipesThePreviousAnswer) {
    AnswerFixture f;
    f.type("123456789012345\n3\n");
    f.reader.askResponse(HelpPage::Menus, 0, 8);
    EXPECT_EQ(f.rowText(23), " -> 3");
}

// The page stays while the user types again and goes with the answer it helped to give.
TEST(AskResponse, QShowsTheHelpPageUntilAnAnswerIsAccepted) {
    const std::string firstLine =
        " 1 allows changes to model or run details, 2 continues the simulation,";
    AnswerFixture f;
    std::vector<std::string> rowsWhileTyping;
    f.kit.setKeyWaitObserver([&](const Framebuffer&) {
        if (rowsWhileTyping.empty() && f.rowText(24) == " Enter response")
            rowsWhileTyping = {f.rowText(18), f.rowText(23)};
    });
    f.type("Q\n4\n");
    const Answer a = f.reader.askResponse(HelpPage::Menus, 0, 8);
    EXPECT_EQ(a.kind, kNumber);
    EXPECT_EQ(a.whole, 4);
    EXPECT_TRUE(a.helpShown);
    EXPECT_FALSE(a.chartReplaced);
    EXPECT_EQ(rowsWhileTyping, (std::vector<std::string>{firstLine, " ->"}));
    for (int row = 18; row <= 20; ++row) EXPECT_EQ(f.rowText(row), "") << row;

    // An escape leaves the page on the screen.
    AnswerFixture g;
    g.type("q\n*\n");
    EXPECT_TRUE(g.reader.askResponse(HelpPage::Menus, 0, 8).isMenu());
    EXPECT_EQ(g.rowText(18), firstLine);
}

// What a help page did to the chart holds for the question it was shown for only.
TEST(AskResponse, TellsWhenAHelpPageReplacedTheChart) {
    struct Case {
        const char* keys;
        HelpPage helpCode;
        AnswerKind kind;
        bool chartReplaced;
    };
    const Case cases[] = {
        {"q\n5\n", HelpPage::StoredResults, kNumber, true},
        {"q\n\n", HelpPage::StoredResults, AnswerKind::Blank, true},
        {"q\n*\n", HelpPage::StoredResults, AnswerKind::Menu, true},  // the escape still says so
        {"q\n5\n", HelpPage::SelectedValues, kNumber, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " at " + std::to_string(static_cast<int>(c.helpCode)));
        AnswerFixture f;
        f.type(c.keys);
        const Answer a = f.reader.askResponse(c.helpCode, 0, 120);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_TRUE(a.helpShown);
        EXPECT_EQ(a.chartReplaced, c.chartReplaced);
        EXPECT_EQ(f.inspectionsShown, std::vector<HelpPage>{c.helpCode});
        f.type("5\n");
        EXPECT_FALSE(f.reader.askResponse(HelpPage::StoredResults, 0, 120).chartReplaced);
    }
}

// Only one line is typed: a question that prompted again would find no keys.
TEST(AskResponse, TypeAheadAnswersSuccessiveQuestionsFromOneLine) {
    AnswerFixture f;
    f.type("1;4.5;24\n");
    EXPECT_EQ(f.reader.askResponse(HelpPage::Menus, 0, 8).whole, 1);
    EXPECT_FALSE(f.reader.questionsShown());  // the next question is not even displayed
    const Answer second = f.reader.askResponse(HelpPage::ChangeMenu, 1, 5);
    EXPECT_EQ(second.value, 4.5f);
    EXPECT_EQ(second.whole, 4);
    EXPECT_FALSE(f.reader.questionsShown());
    EXPECT_EQ(f.reader.askResponse(HelpPage::NoHelpAvailable, 1, 240).whole, 24);
    EXPECT_TRUE(f.nothingPending());
}

TEST(AskResponse, TheRestOfALineIsLostWithoutASemicolon) {
    struct Case {
        const char* name;
        const char* keys;
        std::int16_t next;  // what the second question reads
    };
    const Case cases[] = {
        {"an out-of-bounds answer loses the rest", "1;99;5\n2\n", 2},
        {"blanks between single answers", "1 5\n3\n", 3},
        {"nothing after the semicolon", "1;\n3\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerFixture f;
        f.type(c.keys);
        EXPECT_EQ(f.reader.askResponse(HelpPage::Menus, 0, 8).whole, 1);
        EXPECT_EQ(f.reader.askResponse(HelpPage::ChangeMenu, 1, 5).whole, c.next);
        EXPECT_TRUE(f.nothingPending());
    }
}

TEST(AskResponse, PromptNextAnswerDropsWhatWasTypedAhead) {
    AnswerFixture f;
    f.type("1;4\n3\n");
    EXPECT_EQ(f.reader.askResponse(HelpPage::Menus, 0, 8).whole, 1);
    f.reader.promptNextAnswer();
    EXPECT_TRUE(f.reader.questionsShown());
    EXPECT_EQ(f.reader.askResponse(HelpPage::ChangeMenu, 1, 5).whole, 3);
}

TEST(AskList, TakesAtMostTheBudgetFromOneLine) {
    struct Case {
        const char* keys;
        std::int16_t budget;
        std::vector<float> kept;
        float last;  // the number that ended the list, kept or not
    };
    const std::vector<Case> cases = {
        {"4\n", 10, {4}, 4},
        {"1 2 3 4 5 6 7 8 9 10\n", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10},
        {"1 2 3 4 5 6 7 8 9 10 11\n", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
        {"1,2,,3\n", 9, {1, 2, 3}, 3},
        {"1 2 3 4 5 6 7 8 9\n", 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9},
        {"1 2 3 4 5 6 7 8 9 10\n", 9, {1, 2, 3, 4, 5, 6, 7, 8}, 9},
        // A refused number costs the rest of the line; the list goes on from the next line.
        {"1 200 3\n4 5\n", 10, {1, 4, 5}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        AnswerFixture f;
        f.type(c.keys);
        const AnswerList list = f.reader.askList(HelpPage::SelectedValues, c.budget, 0, 120);
        EXPECT_FALSE(list.special());
        std::vector<float> kept;
        for (int i = 0; i < list.count; ++i)
            kept.push_back(list.numbers[static_cast<std::size_t>(i)].value);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(list.last.value, c.last);
        EXPECT_FALSE(list.helpShown);
    }
}

TEST(AskList, SemicolonEndsTheListAndCarriesTheRestOver) {
    AnswerFixture f;
    f.type("4 6;60;20\n");
    const AnswerList list = f.reader.askList(HelpPage::SelectedValues, 10, 1, 25);
    EXPECT_EQ(list.count, 2);
    EXPECT_FALSE(f.reader.questionsShown());
    EXPECT_EQ(f.reader.askResponse(HelpPage::DisplayMode, 0, 100).whole, 60);
    EXPECT_EQ(f.reader.askResponse(HelpPage::DisplayMode, 0, 100).whole, 20);
    EXPECT_TRUE(f.nothingPending());
}

TEST(AskList, SpecialAnswersEndTheListAtOnce) {
    struct Case {
        const char* keys;
        HelpPage helpCode;
        AnswerKind special;
        int kept;
    };
    const Case cases[] = {
        {"*\n", HelpPage::SelectedValues, AnswerKind::Menu, 0},
        {"\n", HelpPage::SelectedValues, AnswerKind::Blank, 0},
        {"q\n", HelpPage::FactorNumbers, AnswerKind::Help, 0},
        // After a line that ran into a refusal, the numbers before it stay kept.
        {"3 x\n*\n", HelpPage::FluidList, AnswerKind::Menu, 1},
        {"3 x\n\n", HelpPage::FluidList, AnswerKind::Blank, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        AnswerFixture f;
        f.type(c.keys);
        const AnswerList list = f.reader.askList(c.helpCode, 10, 0, 120);
        ASSERT_TRUE(list.special());
        EXPECT_EQ(list.last.kind, c.special);
        EXPECT_EQ(list.count, c.kept);
    }
}

TEST(AskList, SaysWhenAHelpPageWasShownOnTheWay) {
    AnswerFixture f;
    f.type("q\n5 6\n");
    const AnswerList list = f.reader.askList(HelpPage::SelectedValues, 9, 1, 120);
    EXPECT_TRUE(list.helpShown);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(f.inspectionsShown, std::vector<HelpPage>{HelpPage::SelectedValues});
}

}  // namespace
}  // namespace hydral::testing
