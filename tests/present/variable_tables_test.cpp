// The inspection pages: every page reachable from the menu as golden screen text, the moves at
// the ends of the groups, the menu's full and short forms, the returns with their codes, the
// columns of the five value layouts and the reference column chosen by V101.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "present/variable_tables_fixture.h"
#include "screen/record_format.h"
#include "support/golden.h"

namespace hydral::testing {
namespace {

const std::filesystem::path kGoldenDir = std::filesystem::path(HYDRAL_TEST_DIR) / "golden";

struct PageCase {
    const char* golden;
    std::int16_t code;
    const char* keys;  // typed before the wait the golden shows
};

// The space after "I\n" is the key the balance display waits for.
const PageCase kPages[] = {
    {"tables_factor_list_1", 24, ""},
    {"tables_factor_list_2", 24, "\n"},
    {"tables_factor_list_3", 24, "\n\n"},
    {"tables_systemic_haemodynamics", 24, "2\n"},
    {"tables_renal_haemodynamics", 24, "3\n"},
    {"tables_fluid_balances", 24, "4\n"},
    {"tables_urine", 24, "5\n"},
    {"tables_blood", 24, "6\n"},
    {"tables_compartments", 24, "7\n"},
    {"tables_whole_body", 24, "8\n"},
    {"tables_variables_1", 24, "9\n"},
    {"tables_variables_2", 24, "9\n\n"},
    {"tables_variables_3", 24, "9\n\n\n"},
    {"tables_variables_4", 24, "9\n\n\n\n"},
    {"tables_variables_5", 24, "9\n\n\n\n\n"},
    {"tables_compartment_balances", 24, "I\n "},
    {"tables_selected_values_intro", 4, ""},
    {"tables_stored_results_intro", 36, ""},
    {"tables_factor_descriptions_1", 23, ""},
    {"tables_factor_descriptions_2", 23, "\n"},
    {"tables_factor_descriptions_3", 23, "\n\n"},
};

class InspectionPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(InspectionPages, MatchesGoldenScreen) {
    InspectionFixture f;
    const PageCase& page = GetParam();
    EXPECT_TRUE(matchesGolden(kGoldenDir / (std::string(page.golden) + ".txt"),
                              f.screenAfter(page.code, page.keys)));
}

INSTANTIATE_TEST_SUITE_P(EveryPage, InspectionPages, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.golden); });

// Two ways to one page: the page rows (1..17) are the same; `wholeScreen` also compares the menu
// rows, where the full menu and the short prompt differ.
struct SamePageCase {
    const char* name;
    std::int16_t code;
    const char* keys;
    std::int16_t expectedCode;
    const char* expectedKeys;
    bool wholeScreen;
};

const SamePageCase kSamePages[] = {
    {"PreviousOnFirstFactorPage", 24, "P\n", 24, "", false},
    {"PreviousBackToFirstFactorPage", 24, "\n\nP\nP\n", 24, "", false},
    {"NextIntoSecondFactorPage", 24, "\n", 24, "\n\nP\n", false},
    {"PreviousOnFirstTable", 24, "2\nP\n", 24, "2\n", false},
    {"NextAlongTheTables", 24, "2\n\n\n\n", 24, "5\n", false},
    {"PreviousAlongTheTables", 24, "8\nP\nP\n", 24, "6\n", false},
    {"TablesFromTheirOwnCode", 30, "", 24, "5\n", false},
    {"FactorListFromTheMenuStartsAtPageOne", 26, "1\n", 24, "", false},
    {"VariablesFromTheSelectedValuesIntro", 4, "\n", 34, "", false},
    {"VariablesFromTheStoredResultsIntro", 36, "\n", 34, "", false},
    {"PreviousOnTheSelectedValuesIntro", 4, "P\n", 4, "", false},
    {"PreviousOnTheFactorDescriptions", 23, "\nP\n", 23, "", false},
    // The variables list's first page shown again by PREVIOUS brings the full menu back.
    {"PreviousOnFirstVariablesPage", 34, "P\n", 34, "", true},
    {"PreviousBackToFirstVariablesPage", 34, "\n\nP\nP\n", 34, "", true},
    // The balance display again, with the full menu again.
    {"PreviousOnTheInspectDisplay", 35, " P\n ", 35, " ", true},
    {"InspectOnTheInspectDisplay", 35, " I\n ", 35, " ", true},
    {"InspectFromAPage", 24, "\n\nI\n ", 35, " ", true},
    {"LowerCaseLetters", 24, "i\n p\n ", 35, " ", true},
};

class SamePage : public ::testing::TestWithParam<SamePageCase> {};

TEST_P(SamePage, ShowsThePageReachedTheOtherWay) {
    const SamePageCase& c = GetParam();
    InspectionFixture moved;
    InspectionFixture direct;
    const std::string movedScreen = moved.screenAfter(c.code, c.keys);
    const std::string directScreen = direct.screenAfter(c.expectedCode, c.expectedKeys);
    if (c.wholeScreen)
        EXPECT_EQ(movedScreen, directScreen);
    else
        EXPECT_EQ(rowsOf(movedScreen, 1, 17), rowsOf(directScreen, 1, 17));
}

INSTANTIATE_TEST_SUITE_P(PageMoves, SamePage, ::testing::ValuesIn(kSamePages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InspectionMenu, FullMenuOnceThenTheShortPromptWithTheFullMenuLeftAbove) {
    InspectionFixture first;
    const std::string full = first.screenAfter(24, "");
    EXPECT_EQ(rowOf(full, 18), std::string(80, '_'));
    EXPECT_EQ(rowOf(full, 24), " ->");
    EXPECT_EQ(rowOf(full, 25), "");

    InspectionFixture later;
    const std::string shortPrompt = later.screenAfter(24, "2\n3\n");
    EXPECT_EQ(rowsOf(shortPrompt, 18, 23), rowsOf(full, 18, 23));
    EXPECT_EQ(rowOf(shortPrompt, 24), " ->");
    EXPECT_EQ(rowOf(shortPrompt, 25), " Enter response");
}

TEST(InspectionMenu, AnyOtherFirstCharacterAsksAgainOnThePage) {
    // A letter, a blank before a letter, and Page Up's answer word: asked again, page kept.
    InspectionFixture f;
    const std::string again = f.screenAfter(24, "2\nx\n");
    InspectionFixture g;
    const std::string twice = g.screenAfter(24, "2\nZ\n x\n<PgUp>0\n");
    InspectionFixture h;
    const std::string asked = h.screenAfter(24, "2\n");
    EXPECT_EQ(rowsOf(again, 1, 17), rowsOf(asked, 1, 17));
    EXPECT_EQ(rowOf(again, 24), " ->");
    EXPECT_EQ(rowOf(again, 25), " Enter response");
    // " x" starts with a blank: NEXT, to the renal table; then the others ask again.
    InspectionFixture renal;
    EXPECT_EQ(rowsOf(twice, 1, 17), rowsOf(renal.screenAfter(24, "3\n"), 1, 17));
    EXPECT_EQ(rowOf(twice, 25), " Enter response");
}

TEST(InspectionMenu, ResultsOfTheFirstCharacter) {
    using enum InspectionChoice;
    struct Case {
        const char* keys;
        InspectionAnswer answer;
    };
    const Case cases[] = {
        {"R\n", {Return}},     {"return\n", {Return}}, {"p\n", {Previous}},     {"\n", {Next}},
        {"*\n", {MenuEscape}}, {"I\n", {Balances}},    {"1\n", {FactorValues}}, {"2\n", {Table, 1}},
        {"8\n", {Table, 7}},   {"95\n", {Variables}},  {"?\n5\n", {Table, 4}},  {"<F1>", {Next}},
    };
    for (const Case& c : cases) {
        InspectionFixture f;
        f.type(c.keys);
        bool fullMenu = false;
        f.inspection.rows.setTextColour(f.colours.help);
        const InspectionAnswer answer = inspectionMenu(f.inspection, fullMenu);
        EXPECT_EQ(answer.choice, c.answer.choice) << c.keys;
        EXPECT_EQ(answer.table, c.answer.table) << c.keys;
    }
}

TEST(InspectionMenu, ColourRoles) {
    InspectionFixture f;
    const std::set<int> help{f.colours.help};
    const std::set<int> prompt{f.colours.prompt};
    const std::set<int> foreground{f.colours.foreground};
    f.screenAfter(24, "");
    for (int row : {1, 4, 14}) EXPECT_EQ(f.pensOfRow(row), help) << "row " << row;
    for (int row : {18, 20, 21, 22, 23}) EXPECT_EQ(f.pensOfRow(row), prompt) << "row " << row;
    EXPECT_EQ(f.pensOfRow(24), foreground);

    InspectionFixture g;
    g.screenAfter(24, "2\n");
    EXPECT_EQ(g.pensOfRow(4), help);
    EXPECT_EQ(g.pensOfRow(24), foreground);
    EXPECT_EQ(g.pensOfRow(25), foreground);
}

// --- leaving the pages -------------------------------------------------------------------------

struct ReturnCase {
    const char* name;
    std::int16_t code;
    const char* keys;
    PageOutcome outcome;
};

const ReturnCase kReturns[] = {
    {"ReturnFromFactorList", 24, "R\n", PageOutcome::ChartKept},
    {"EscapeFromATable", 24, "3\n*\n", PageOutcome::ChartKept},
    {"NextAfterLastFactorPage", 24, "\n\n\n", PageOutcome::ChartKept},
    {"NextAfterLastTable", 24, "8\n\n", PageOutcome::ChartKept},
    {"NextAfterLastVariablesPage", 34, "\n\n\n\n\n", PageOutcome::ChartKept},
    {"NextFromTheInspectDisplay", 35, " \n", PageOutcome::ChartKept},
    {"NextAfterLastFactorDescriptions", 23, "\n\n\n", PageOutcome::ChartKept},
    {"ReturnFromTheSelectedValuesIntro", 4, "R\n", PageOutcome::ChartKept},
    {"ReturnFromTheStoredResultsIntro", 36, "r\n", PageOutcome::ChartDrawnOver},
};

class LeavingPages : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(LeavingPages, OpensTheWindowAtRow19InTheForegroundColour) {
    const ReturnCase& c = GetParam();
    InspectionFixture f;
    EXPECT_EQ(f.outcomeAfter(c.code, c.keys), c.outcome);
    const std::string screen = screenText(f.kit.frame());
    EXPECT_EQ(rowsOf(screen, 19, 25), std::string(7, '\n'));
    EXPECT_NE(rowsOf(screen, 1, 17), std::string(17, '\n'));
    EXPECT_EQ(f.cursor(), std::make_pair(1, 19));
    f.rows.writeText("x", 1, false);
    EXPECT_EQ(f.pensOfRow(19), std::set<int>{f.colours.foreground});
}

INSTANTIATE_TEST_SUITE_P(Returns, LeavingPages, ::testing::ValuesIn(kReturns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeavingPages, FromTheTablesOfTheSelectedValuesHelpItsFirstTenLinesComeBack) {
    for (const char* keys : {"1\nR\n", "\n\n\n\n\n\n", "I\n *\n"}) {
        InspectionFixture f;
        EXPECT_EQ(f.outcomeAfter(4, keys), PageOutcome::ChartDrawnOver) << keys;
        const std::string screen = screenText(f.kit.frame());
        EXPECT_TRUE(matchesGolden(kGoldenDir / "tables_selected_values_return.txt", screen))
            << keys;
        EXPECT_EQ(rowOf(screen, 10), " selected 10");
        EXPECT_EQ(rowsOf(screen, 11, 25), std::string(15, '\n'));
    }
}

TEST(LeavingPages, FromTheTablesOfTheStoredResultsHelpItsElevenLinesComeBack) {
    InspectionFixture f;
    EXPECT_EQ(f.outcomeAfter(36, "7\nR\n"), PageOutcome::ChartDrawnOver);
    const std::string screen = screenText(f.kit.frame());
    EXPECT_TRUE(matchesGolden(kGoldenDir / "tables_stored_results_return.txt", screen));
    EXPECT_EQ(rowOf(screen, 11),
              " The stored variable to be plotted is indicated by its code number");
    EXPECT_EQ(rowsOf(screen, 12, 25), std::string(14, '\n'));
}

TEST(LeavingPages, OtherNumbersNameNoPageAndShowNothing) {
    for (std::int16_t number :
         {std::int16_t{0}, std::int16_t{3}, std::int16_t{22}, std::int16_t{37}}) {
        EXPECT_EQ(inspectionPageNumbered(number), std::nullopt) << number;
        InspectionFixture f;
        const std::string before = screenText(f.kit.frame());
        EXPECT_EQ(showInspectionPages(f.inspection, InspectionPage{number}),
                  PageOutcome::ChartKept);
        EXPECT_EQ(screenText(f.kit.frame()), before);
    }
    for (std::int16_t number :
         {std::int16_t{4}, std::int16_t{23}, std::int16_t{30}, std::int16_t{36}})
        EXPECT_EQ(inspectionPageNumbered(number), InspectionPage{number}) << number;
}

// --- value rows --------------------------------------------------------------------------------

// From column 61 on: "[", the reference, "]" and the current value, in the columns of each
// layout, worked out by hand.
struct LayoutCase {
    const char* name;
    const char* keys;  // to the page
    int row;
    int code;
    float reference;
    float current;
    const char* fromColumn61;
};

const LayoutCase kLayouts[] = {
    // A: "[" at 62, F5.0, 2 blanks, "]", current F5.0 at 73.
    {"A", "2\n", 6, 56, 74.71f, 140.4f, " [  75.  ]   140."},
    // B: "[" at 62, F6.1, 1 blank, "]", current F6.1 at 73.
    {"B", "2\n", 9, 53, 1.643f, -0.04f, " [   1.6 ]    -0.0"},
    // C: "[" at 61, F6.0, 2 blanks, "]", current F6.0 at 72.
    {"C", "7\n", 5, 30, 25123.4f, 9.6f, "[25123.  ]    10."},
    // D: "[" at 62, F7.2, "]", current F7.2 at 73.
    {"D", "6\n", 15, 97, 1.125f, 0.995f, " [   1.12]     1.00"},
    // E: "[" at 61, F6.0, 1 blank, "]", current F6.0 at 73.
    {"E", "3\n", 10, 90, 3.6f, 12.4f, "[    4. ]      12."},
    // Too wide for the field: asterisks.
    {"AOverflow", "2\n", 6, 56, 123456.0f, -99999.0f, " [*****  ]  *****"},
};

class ValueLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ValueLayout, PutsBothValuesInTheirColumns) {
    const LayoutCase& c = GetParam();
    InspectionFixture f;
    f.patient.references.diurnal.V(c.code) = c.reference;
    f.patient.state.V(c.code) = c.current;
    const std::string row = rowOf(f.screenAfter(24, c.keys), c.row);
    ASSERT_GE(row.size(), 60u);
    EXPECT_EQ(row.substr(60), c.fromColumn61) << row;
}

INSTANTIATE_TEST_SUITE_P(FiveLayouts, ValueLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// The reference column is the table a new subject is built from (the steady one only for
// V101 = 2), the same table the unit conversion keeps in the shown units.
TEST(ValueRows, TheReferenceColumnFollowsTheDiurnalSwitch) {
    // Heart rate differs between the two reference states.
    struct Case {
        float v101;
        bool diurnal;
    };
    for (const Case c : {Case{1.0f, true}, Case{2.0f, false}, Case{0.0f, true}, Case{3.0f, true}}) {
        InspectionFixture f(false, 2.0f);
        f.patient.state.V(101) = c.v101;
        const ModelState& expected =
            c.diurnal ? f.patient.references.diurnal : f.patient.references.steady;
        const std::string row = rowOf(f.screenAfter(24, "2\n"), 6);
        EXPECT_EQ(row.substr(62, 5), formatF(expected.V(56), 5, 0)) << "V101 " << c.v101;
        EXPECT_EQ(row.substr(72, 5), formatF(f.patient.state.V(56), 5, 0));
    }
    EXPECT_NE(formatF(kDiurnalReference.V(56), 5, 0), formatF(kSteadyReference.V(56), 5, 0));
}

}  // namespace
}  // namespace hydral::testing
