#include "dialogue/help_texts.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "dialogue/ask_response.h"
#include "dialogue/dialogue_screen.h"
#include "model/parenteral_fluids.h"

namespace hydral::testing {
namespace {

// A row as markEveryRow leaves it.
std::string marked(int row) {
    std::string text = "row " + std::to_string(row) + " ";
    text.resize(80, '.');
    return text;
}

struct PageScreen : DialogueScreen {
    std::vector<std::int16_t> inspected;  // codes handed to the inspection hook
    bool withInspection = false;
    PageOutcome outcome = PageOutcome::ChartKept;  // what the hook says of the chart

    PageOutcome show(std::int16_t number) {
        InfoPages pages{rows, colours, {}};
        if (withInspection)
            pages.inspection = [this](InspectionPage page) {
                inspected.push_back(static_cast<std::int16_t>(page));
                return outcome;
            };
        return showInfoPage(pages, HelpPage{number});
    }
};

// Every page the operation knows, drawn over a screen whose rows are all marked, so the log shows
// which rows each page clears as well as its text.
TEST(HelpPages, EveryPageByItsCode) {
    const std::int16_t codes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                  14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 35, 36};
    std::string all;
    for (std::int16_t code : codes) {
        SCOPED_TRACE(code);
        PageScreen screen;
        screen.markEveryRow();
        if (code == 2 || code == 15) screen.type("k");
        EXPECT_EQ(screen.show(code), PageOutcome::ChartKept);
        all += "=== page " + std::to_string(code) + "\n" + screen.transcript();
    }
    EXPECT_TRUE(matchesGolden(goldenPath("help_pages.txt"), all));
}

// The first and last line of each page on its row, as the help texts give them.
TEST(HelpPages, LinesOnTheirRows) {
    struct Case {
        std::int16_t code;
        int row;
        std::string text;
    };
    const Case cases[] = {
        {1, 4, ""},
        {1, 5, " If anything goes wrong, note what you did and inform your tutor."},
        {1, 8, " To return to the main menu of options at any point, type * then <ENTER>"},
        {1, 9, ""},
        {3, 18, " 1 allows changes to model or run details, 2 continues the simulation,"},
        {3, 19, " 3 gets a new subject, 4 prints a table of most interesting values"},
        {3, 20, " (refer to handbook for interpretation), 5 allows replotting of results"},
        {3, 21, marked(21)},
        {5, 18, " 1 gives same as at start,i.e. graphs of BP and heart rate, and then at"},
        {5, 22, " columns"},
        {5, 23, marked(23)},
        {6, 19, " computations themselves are unaffected"},
        {7, 18, " 1 covers most variables, 2 allows changes in parenteral and oral fluids"},
        {7, 20, " state, 4 allows changes in display, 5 gives preset subjects"},
        {8, 20, " Then press <ENTER>."},
        {9, 18, " Use usual clinical units,eg. g/day for protein intake, or percentages"},
        {10, 18, " No help message available here; consult the handbook"},
        {10, 19, ""},
        {11, 20, " short run times are being used"},
        {12, 19, " and time scale,"},
        {13, 19, " 2 will ensure a minimum daily oral fluid intake which you can specify,"},
        {13, 21, " 4 cancels any previous fluid instructions"},
        {13, 22, ""},
        {17, 20, marked(20)},
        {17, 21, " To proceed type 1 then press the <ENTER> key"},
        {17, 22, " To get brief description type 2 and then <ENTER>"},
        {17, 23, ""},
        {20, 18, " 1.allows virtually any amount of blood, saline or other standard fluid"},
        {20, 21, " 3.cancels all previous instructions about fluids"},
        {21, 1, " Fluids which may be prescribed are:"},
        {21, 13, " 11.Concentrated albumin (salt-poor, 25 g/100 ml)"},
        {21, 17, " Type one or more option numbers, separated by spaces"},
        {21, 18, " Then press <ENTER>"},
        {21, 19, ""},
        {22, 18, " No help available here; see manual for instructions"},
        // Only 80 of the line's 81 characters fit on the row.
        {4, 12, " Factors/variables may be viewed in numerical order or in physiological grouping"},
        {4, 14, " After any inspection, to proceed, first choose the RETURN option."},
        {23, 1, " Principal Changeable Factors in the Model:"},
        {23, 16, " 10.                  VASOPRESSIN FUNCTION, % average normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " row " + std::to_string(c.row));
        PageScreen screen;
        screen.markEveryRow();
        screen.show(c.code);
        EXPECT_EQ(screen.rowText(c.row), c.text);
    }
}

// Help pages are drawn in the help colour, the introduction question in the prompt colour, and
// what comes after any page in the foreground colour.
TEST(HelpPages, ColourRoles) {
    struct Case {
        std::int16_t code;
        int row;
        bool prompt;
    };
    const Case cases[] = {{1, 5, false},  {3, 18, false},  {5, 22, false}, {17, 21, true},
                          {21, 1, false}, {22, 18, false}, {23, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PageScreen screen;
        screen.show(c.code);
        const int role = c.prompt ? screen.colours.prompt : screen.colours.help;
        EXPECT_EQ(screen.pens(c.row), std::set<int>{role});
        EXPECT_EQ(screen.nextTextColour(), screen.colours.foreground);
    }
}

// Codes that name no page of their own: outside 1..36 the change-menu page, and the numbers no
// question asks with (14, 16, 18, 19) the no-help line.
TEST(HelpPages, CodesWithoutAPageOfTheirOwn) {
    auto screenOf = [](std::int16_t code) {
        PageScreen screen;
        screen.markEveryRow();
        screen.show(code);
        return screenText(screen.kit.frame());
    };
    const std::string changeMenu = screenOf(7);
    for (std::int16_t code : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{37},
                              std::int16_t{-32768}, std::int16_t{32767}}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(screenOf(code), changeMenu);
    }
    const std::string noHelp = screenOf(10);
    for (int code : {14, 16, 18, 19}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(screenOf(static_cast<std::int16_t>(code)), noHelp);
    }
}

// The description waits on row 23 with all 16 lines from row 4 in view, then the usage notes
// replace it from row 4 down.
TEST(HelpPages, DescriptionPausesThenShowsTheUsageNotes) {
    PageScreen screen;
    screen.markEveryRow();
    screen.type("k");
    screen.show(2);
    ASSERT_EQ(screen.waits, 1);
    const auto& atWait = screen.pensAtWaits[0];
    EXPECT_EQ(atWait[4], std::set<int>{screen.colours.help});
    EXPECT_EQ(atWait[19], std::set<int>{screen.colours.help});
    EXPECT_TRUE(atWait[20].empty());
    EXPECT_EQ(atWait[23], std::set<int>{screen.colours.foreground});  // the pause
    EXPECT_EQ(screen.rowText(3), marked(3));                          // above the page: kept
    EXPECT_EQ(screen.rowText(5),
              " If anything goes wrong, note what you did and inform your tutor.");
    for (int r = 9; r <= 25; ++r) EXPECT_EQ(screen.rowText(r), "") << r;
}

// The inspection tables are reached through the hook, after the page entry; what it says of the
// chart comes back to the caller. Without the hook the pages that lead there say so, and nothing
// else goes wrong.
TEST(HelpPages, InspectionCodesGoThroughTheHook) {
    for (std::int16_t code = 1; code <= 36; ++code) {
        SCOPED_TRACE(code);
        const bool inspection = code == 4 || code >= 23;
        PageScreen screen;
        screen.withInspection = true;
        screen.outcome = PageOutcome::ChartDrawnOver;
        screen.markEveryRow();
        if (code == 2 || code == 15) screen.type("k");
        const PageOutcome after = screen.show(code);
        EXPECT_EQ(screen.inspected.size(), inspection ? 1u : 0u);
        EXPECT_EQ(after, inspection ? PageOutcome::ChartDrawnOver : PageOutcome::ChartKept);
        if (inspection) {
            EXPECT_EQ(screen.inspected[0], code);
            for (int r = 18; r <= 20; ++r) EXPECT_EQ(screen.rowText(r), "") << r;
            EXPECT_EQ(screen.rowText(21), marked(21));
        }
    }
    for (int code : {4, 23, 24, 30, 36}) {
        SCOPED_TRACE(code);
        PageScreen screen;
        EXPECT_EQ(screen.show(static_cast<std::int16_t>(code)), PageOutcome::ChartKept);
        EXPECT_EQ(screen.rowText(18), std::string(kInspectionNotAvailable));
    }
}

TEST(HelpPages, FactorDescriptionPages) {
    EXPECT_EQ(kFactorDescriptionsPage2.front(),
              " 11.KIDNEYS:          AVERAGE DAILY LOSS OF PROTEIN, g");
    EXPECT_EQ(kFactorDescriptionsPage2[4],
              " 13.INTRATHORACIC PRESSURE, mm Hg, (average) - relative to atmospheric pressure");
    EXPECT_EQ(kFactorDescriptionsPage3[5],
              "    changes with sustained hypo-or, hypertension at an appropriate rate)");
    EXPECT_EQ(kFactorDescriptionsPage3.back(),
              "    (above that normally determined solely by thirst");
    EXPECT_EQ(kSelectedValuesHelp[kSelectedValuesHelpShortLines - 1],
              " () indicates the code number of the variable.");
}

// Q at a question: the page of its help code, " Enter response" on row 24, and the question
// asked again on row 23.
TEST(HelpPages, ShownForQAtAQuestion) {
    struct Case {
        HelpPage helpCode;
        std::int16_t low;
        std::int16_t high;
        int firstRow;
        int lastRow;
        const char* lastLine;
    };
    const Case cases[] = {
        {HelpPage::Menus, 0, 8, 18, 20,
         " (refer to handbook for interpretation), 5 allows replotting of results"},
        // The display-mode page takes five rows, over the question on row 21.
        {HelpPage::DisplayMode, 1, 4, 18, 22, " columns"},
        {HelpPage::NoHelpAvailable, 1, 240, 18, 18,
         " No help available here; see manual for instructions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.helpCode));
        DialogueScreen screen;
        screen.markEveryRow();
        LineHistory history;
        InfoPages pages{screen.rows, screen.colours, {}};
        AnswerReader reader{screen.rows, history, screen.colours, pages};
        std::vector<std::string> rowsAtSecondPrompt;
        screen.kit.setKeyWaitObserver([&](const Framebuffer&) {
            if (!rowsAtSecondPrompt.empty()) return;
            if (screen.rowText(24) != " Enter response") return;
            for (int r = 1; r <= 25; ++r) rowsAtSecondPrompt.push_back(screen.rowText(r));
        });
        screen.type("q\n2\n");
        EXPECT_EQ(reader.askResponse(c.helpCode, c.low, c.high).whole, 2);
        ASSERT_EQ(rowsAtSecondPrompt.size(), 25u);
        EXPECT_EQ(rowsAtSecondPrompt[static_cast<std::size_t>(c.lastRow - 1)], c.lastLine);
        EXPECT_NE(rowsAtSecondPrompt[static_cast<std::size_t>(c.firstRow - 1)], "");
        EXPECT_EQ(rowsAtSecondPrompt[22].substr(1), "->");  // asked again on row 23
    }
}

}  // namespace
}  // namespace hydral::testing

namespace hydral::testing {
namespace {

// The fluid list offers every fluid of the table by its code, in order, and no other: a fluid
// added to the table without its line here (or a line without its fluid) is caught.
TEST(HelpPages, TheFluidListNamesEveryFluidOfTheTable) {
    const std::regex numbered(R"(^ (\d+)\.)");
    std::vector<int> codes;
    for (const std::string_view line : kFluidList) {
        const std::string text(line);
        std::smatch match;
        if (std::regex_search(text, match, numbered)) codes.push_back(std::stoi(match[1]));
    }
    std::vector<int> expected;
    for (int code = 1; code <= kFluidCount; ++code) expected.push_back(code);
    EXPECT_EQ(codes, expected);
}

// Q at the factor-number question with the inspection pages in place: the three pages of factor
// descriptions, moved through with <ENTER> alone, and the return.
TEST(HelpPages, FactorDescriptionsThroughTheInspectionPages) {
    DialogueScreen screen;
    LineHistory history;
    Patient patient;
    InspectionScreen inspection{screen.rows, history, screen.colours, patient, inspectionTexts()};
    InfoPages pages{screen.rows, screen.colours, [&inspection](InspectionPage page) {
                        return showInspectionPages(inspection, page);
                    }};
    screen.type("\n\nR\n");
    EXPECT_EQ(showInfoPage(pages, HelpPage::FactorList), PageOutcome::ChartKept);
    EXPECT_EQ(screen.waits, 4);  // one for each key
    EXPECT_TRUE(matchesGolden(goldenPath("factor_descriptions.txt"), screen.transcript()));
}

}  // namespace
}  // namespace hydral::testing
