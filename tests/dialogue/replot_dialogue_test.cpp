// The replot dialogue driven by key scripts over the headless display: axis choices, automatic
// and specified scaling, bars refused outside the range, curves added to one graph, help pages
// that replace the graph, codes with nothing stored, an empty store, and a golden picture.
#include "dialogue/replot_dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue_screen.h"
#include "graphics/startup.h"
#include "platform/png_writer.h"
#include "screen/screen_test_support.h"
#include "support/golden.h"
#include "support/golden_picture.h"

namespace hydral::testing {
namespace {

struct ReplotScreen : ScreenFixture {
    ColourRoles colours;
    LineHistory history;
    std::vector<InspectionPage> helpPages;
    bool helpClearsScreen = false;
    // The inspection pages behind the stored-results help: they clear the rows over the graph and
    // say so, or leave the graph alone.
    InfoPages pages{rows, colours, [this](InspectionPage page) {
                        helpPages.push_back(page);
                        if (!helpClearsScreen) return PageOutcome::ChartKept;
                        rows.clearRows(1, 17);
                        return PageOutcome::ChartDrawnOver;
                    }};
    AnswerReader input{rows, history, colours, pages};
    World world{kit};
    RunSettings settings;
    StoredSeries series;
    ChartFrame frame;
    ReplotDialogue dialogue{input, world, settings, series, frame};

    // The screen at the first key of every answer and at every press-any-key pause: the fresh
    // prompt field (or the one-character field, with rows 23 to 25 cleared) or the pause's text.
    std::vector<std::string> screens;
    std::vector<std::vector<std::set<int>>> pens;
    std::optional<Framebuffer> lastWait;

    ReplotScreen() : ScreenFixture(0x232) {  // 640x480, 16 colours
        world.area = plotAreaOf(kit);
        colours.plot1 = 2;
        colours.plot2 = 3;
        colours.plot3 = 4;
        colours.plot4 = 5;
        colours.plot5 = 6;
        settings.selectedCodes = {78, 77, 48, 32, 34, 59, 62, 35};
        kit.setKeyWaitObserver([this](const Framebuffer& f) {
            const std::string text = screenText(f);
            const std::string answerRow = row(text, 23);
            if (answerRow != " ->" && answerRow != "" &&
                row(text, 25) != " Press any key to continue")
                return;
            screens.push_back(text);
            std::vector<std::set<int>> rowPensNow(26);
            for (int r = 1; r <= 25; ++r) rowPensNow[static_cast<std::size_t>(r)] = rowPens(f, r);
            pens.push_back(std::move(rowPensNow));
            lastWait = f;
        });
    }

    // A day of hourly points from 06:00: mean pressure 80..104 mm Hg, systolic 120..125.
    void storeDay() {
        for (int i = 0; i <= 24; ++i) {
            SeriesPoint p;
            p.time = 6.0f + static_cast<float>(i);
            p.systolic = 120.0f + static_cast<float>(i % 6);
            p.diastolic = 80.0f;
            p.heartRate = 70.0f + static_cast<float>(i % 3);
            for (std::size_t k = 0; k < p.tabulated.size(); ++k)
                p.tabulated[k] = 1000.0f + static_cast<float>(k);
            p.tabulated[2] = 80.0f + static_cast<float>(i);  // code 48
            storePoint(series, p);
        }
    }

    void replot(const std::string& keys) {
        type(keys);
        replotStoredResults(dialogue);
    }

    static std::string row(const std::string& screen, int r) {
        std::istringstream all(screen);
        std::string text;
        for (int k = 1; k <= r; ++k) std::getline(all, text);
        return text;
    }

    std::string transcript() const {
        std::string all;
        for (std::size_t i = 0; i < screens.size(); ++i)
            all += "--- wait " + std::to_string(i + 1) + "\n" + screens[i];
        return all + "--- end\n" + screenText(kit.frame());
    }

    int pixelAt(const Framebuffer& f, float x, float y) const {
        return f.pixel(screenX(world, x), screenY(world, y));
    }
};

std::filesystem::path golden(const std::string& name) {
    return std::filesystem::path(HYDRAL_TEST_DIR) / "golden" / name;
}

void expectGoldenPicture(const Framebuffer& frame, const std::string& name) {
    testing::expectGoldenPicture(frame, golden(name));
}

constexpr char kKeysTwoCurves[] =
    "\n"           // horizontal: time
    "\n"           // automatic scaling: 6 to 30 hours
    "40\n "        // a bar outside the range, refused; a key after the message
    "18\n\n"       // a bar at 18 hours, and the end of the list
    "48\n"         // vertical: mean pressure, one of the tabulated codes
    "\n"           // automatic: 80 to 104
    "104\n90\n\n"  // a bar on the top edge (solid) and one inside (dashed)
    "2\n"          // solid connecting line
    "1\n"          // add a variable
    "1\n"          // systolic pressure
    "2\n100\n\n"   // specified: from 100, ENTER alone for the highest value
    "\n"           // no bars
    "1\n\n"        // scatter diagram, nothing typed for the symbol: X
    "3\n";         // back to the model

TEST(ReplotDialogue, TimeAgainstMeanPressureThenSystolicOnOneGraph) {
    ReplotScreen f;
    f.storeDay();
    const StoredSeries before = f.series;
    f.replot(kKeysTwoCurves);

    EXPECT_TRUE(matchesGolden(golden("replot_two_curves.txt"), f.transcript()));
    ASSERT_TRUE(f.lastWait.has_value());
    expectGoldenPicture(*f.lastWait, "replot_two_curves_640x480");

    // The refused bar: the warning on row 24 until a key is pressed.
    const auto refused = std::find_if(f.screens.begin(), f.screens.end(), [](const std::string& s) {
        return ReplotScreen::row(s, 24) ==
               " This value is outside the range specified for the graph axis.  Try again";
    });
    ASSERT_NE(refused, f.screens.end());
    EXPECT_EQ(ReplotScreen::row(*refused, 25), " Press any key to continue");
    const std::size_t refusedAt = static_cast<std::size_t>(refused - f.screens.begin());
    EXPECT_EQ(f.pens[refusedAt][24], std::set<int>{f.colours.warning});

    // The questions are drawn in the prompt colour.
    EXPECT_EQ(f.pens[0][21], std::set<int>{f.colours.prompt});
    EXPECT_EQ(ReplotScreen::row(f.screens[0], 20),
              " Select X-axis variable using numeric code () from:     (<ENTER> alone = time)");
    EXPECT_EQ(ReplotScreen::row(f.screens[0], 22),
              " or the tabular variables  ( 78),( 77),( 48),( 32),( 34),( 59),( 62),( 35).");
    EXPECT_EQ(ReplotScreen::row(f.screens[1], 21),
              " Choose scaling :  1. automatic  (range of values is      6.000 to    30.000)");
    EXPECT_EQ(ReplotScreen::row(f.screens[1], 22),
              "  2. to be specified  3. as specified previously (     0.000 to   100.000)");

    // Curve 1 passes through (10 h, 84 mm Hg) in the first plot colour; curve 2's symbols (one
    // per point and one in its legend line) are drawn in the second.
    const Framebuffer& picture = *f.lastWait;
    EXPECT_EQ(f.pixelAt(picture, (10.0f - 6.0f) * 300.0f / 24.0f + 100.0f,
                        (84.0f - 80.0f) * 280.0f / 24.0f + 185.0f),
              f.colours.plot1);
    int symbols = 0;
    for (const TextCell& cell : picture.cells)
        symbols += cell.ch == 'X' && cell.pen == f.colours.plot2;
    EXPECT_EQ(symbols, 25 + 1);

    // The end: the screen cleared, the store untouched, the graph's origin in the frame.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(f.rowText(r), "") << "row " << r;
    EXPECT_EQ(f.series, before);
    EXPECT_EQ(f.frame.xOrigin, 100.0f);
    EXPECT_EQ(f.frame.yOrigin, 185.0f);
}

TEST(ReplotDialogue, StarLeavesAtOnceFromAnyQuestion) {
    struct Case {
        const char* name;
        const char* keys;
        int waits;
    };
    const Case cases[] = {
        {"variable", "*\n", 1},
        {"scaling", "\n*\n", 2},
        {"low bound", "\n2\n*\n", 3},
        {"bars", "\n\n*\n", 3},
        {"vertical variable", "\n\n\n*\n", 4},
        {"style", "\n\n\n48\n\n\n*\n", 7},
        {"options", "\n\n\n48\n\n\n2\n*\n", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplotScreen f;
        f.storeDay();
        f.replot(c.keys);
        EXPECT_EQ(static_cast<int>(f.screens.size()), c.waits);
        for (int r = 1; r <= 25; ++r) EXPECT_EQ(f.rowText(r), "") << "row " << r;
    }
}

// A high bound below the low one leaves no value for a reference bar: it is refused as a number
// out of its bounds is, and asked again. A range of zero width is a range.
TEST(ReplotDialogue, AHighBoundBelowTheLowOneIsAskedAgain) {
    struct Case {
        const char* name;
        const char* highBounds;  // the answers to the high-bound question, the last accepted
        const char* refusal;     // row 24 after the first answer, or "" when it is accepted
        const char* barRange;    // the bar question's second line (its ")" falls past column 80)
    };
    const Case cases[] = {
        {"typed below", "3\n60\n", " It has to be between    58  and 10000 . Try again",
         " (Allowed range is     58.000 to     60.000  ;   <ENTER> alone to terminate list"},
        {"ENTER alone, the data ending below", "\n58\n",
         " It has to be between    58  and 10000 . Try again",
         " (Allowed range is     58.000 to     58.000  ;   <ENTER> alone to terminate list"},
        {"equal", "58\n", "",
         " (Allowed range is     58.000 to     58.000  ;   <ENTER> alone to terminate list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplotScreen f;
        f.storeDay();  // times 6 to 30 hours
        f.replot(std::string("\n2\n58\n") + c.highBounds + "58\n\n*\n");
        // The screens: variable, scaling, low bound, high bound(s), bar, next bar, Y variable.
        const bool refused = !std::string(c.refusal).empty();
        const std::size_t highAnswers = refused ? 2u : 1u;
        ASSERT_EQ(f.screens.size(), 6u + highAnswers);
        const std::size_t lastHigh = 3 + highAnswers - 1;
        EXPECT_EQ(ReplotScreen::row(f.screens[lastHigh], 21),
                  " Specify high bound of X-axis on the graph");
        EXPECT_EQ(ReplotScreen::row(f.screens[lastHigh], 24), c.refusal);
        EXPECT_EQ(f.pens[lastHigh][24],
                  refused ? std::set<int>{f.colours.warning} : std::set<int>{});
        // A bar at the low bound is accepted: the next bar is asked with no warning.
        const std::string& bar = f.screens[3 + highAnswers];
        EXPECT_EQ(ReplotScreen::row(bar, 22), c.barRange);
        EXPECT_EQ(ReplotScreen::row(f.screens[4 + highAnswers], 24), "");
        EXPECT_EQ(ReplotScreen::row(f.screens[4 + highAnswers], 21),
                  " Specify (next) X-axis value at which bar to be plotted");
    }
}

TEST(ReplotDialogue, CodesWithNothingStoredAreAskedAgain) {
    ReplotScreen f;
    f.storeDay();
    f.replot("99\n *\n");
    ASSERT_EQ(f.screens.size(), 3u);
    EXPECT_EQ(ReplotScreen::row(f.screens[1], 24), " No data stored for this variable, try again");
    EXPECT_EQ(ReplotScreen::row(f.screens[1], 25), " Press any key to continue");
    EXPECT_EQ(f.pens[1][24], std::set<int>{f.colours.warning});
    // The question again, from row 20.
    EXPECT_EQ(ReplotScreen::row(f.screens[2], 20), ReplotScreen::row(f.screens[0], 20));
    EXPECT_EQ(ReplotScreen::row(f.screens[2], 24), "");
}

// The help page of the variable question leads into the inspection tables, which draw over the
// graph: the empty graph is drawn again with the horizontal caption, and the earlier curves are
// gone. A help page that left the graph alone leaves the curves too.
TEST(ReplotDialogue, AHelpPageOverTheGraphBringsTheEmptyGraphBack) {
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "graph replaced" : "graph kept");
        ReplotScreen f;
        f.storeDay();
        f.helpClearsScreen = replaced;
        f.replot(
            "\n\n\n48\n\n\n2\n"   // curve 1: mean pressure against time
            "1\nQ\n1\n\n\n*\n");  // add; help at the vertical question; systolic
        EXPECT_EQ(f.helpPages, std::vector<InspectionPage>{InspectionPage::StoredResultsHelp});
        const std::string& style = f.screens.back();
        EXPECT_NE(style.find("Hydral stored results"), std::string::npos);
        EXPECT_NE(style.find("T(hr)  -->      6.000    30.000"), std::string::npos);
        EXPECT_EQ(style.find("( 48)") == std::string::npos, replaced);
        EXPECT_EQ(ReplotScreen::row(style, 21),
                  " 1. Scatter diagram,   2. Solid connecting line, 3. Dashed connecting line");
    }
}

// A fresh graph starts again from the ranges 0 to 100 and the first colour; "add a variable"
// keeps the horizontal axis and asks only for the vertical one.
TEST(ReplotDialogue, FreshGraphAndAddedVariable) {
    ReplotScreen f;
    f.storeDay();
    f.replot(
        "\n\n\n48\n\n\n2\n"  // curve 1: mean pressure against time
        "1\n56\n"            // add: heart rate (the vertical question comes straight away)
        "\n\n2\n"            // automatic, no bars, solid
        "2\n"                // a fresh graph
        "\n*\n");            // time again; leave at the scaling question
    ASSERT_EQ(f.screens.size(), 15u);
    const std::string& added = f.screens[8];
    EXPECT_EQ(ReplotScreen::row(added, 20),
              " Select Y-axis variable using numeric code () from:     (<ENTER> alone = time)");
    const std::string& fresh = f.screens[14];
    EXPECT_EQ(ReplotScreen::row(fresh, 22),
              "  2. to be specified  3. as specified previously (     0.000 to   100.000)");
    EXPECT_EQ(fresh.find("( 48)"), std::string::npos);  // the old graph is gone
    const std::string& before = f.screens[12];
    EXPECT_NE(before.find("( 48)"), std::string::npos);
    EXPECT_NE(before.find("( 56)          70.000    72.000"), std::string::npos);
}

// ENTER alone at the plotting-style question is the solid line, as the question says: the graph
// is the one that the answer 2 draws.
TEST(ReplotDialogue, EnterAloneAtTheStyleQuestionIsASolidLine) {
    const std::string curve = "\n\n\n48\n\n\n";  // mean pressure against time, no bars
    ReplotScreen solid;
    solid.storeDay();
    solid.replot(curve + "2\n*\n");
    ReplotScreen enter;
    enter.storeDay();
    enter.replot(curve + "\n*\n");
    ASSERT_EQ(enter.screens.size(), solid.screens.size());
    EXPECT_EQ(ReplotScreen::row(enter.screens.back(), 21), " Options now are:");
    ASSERT_TRUE(enter.lastWait.has_value() && solid.lastWait.has_value());
    EXPECT_TRUE(enter.lastWait->pixels == solid.lastWait->pixels);
}

// The symbol of a scatter diagram is the one character typed; nothing typed gives "X".
TEST(ReplotDialogue, ScatterSymbolIsTheCharacterTyped) {
    struct Case {
        const char* typed;
        char symbol;
    };
    for (const Case& c : {Case{"o\n", 'o'}, Case{"\n", 'X'}, Case{" \n", 'X'}}) {
        SCOPED_TRACE(c.typed);
        ReplotScreen f;
        f.storeDay();
        f.replot(std::string("\n\n\n48\n\n\n1\n") + c.typed + "*\n");
        const std::string& options = f.screens.back();
        EXPECT_EQ(ReplotScreen::row(options, 21), " Options now are:");
        EXPECT_NE(options.find(std::string("( 48)") + c.symbol), std::string::npos);
        int symbols = 0;
        for (const TextCell& cell : f.lastWait->cells)
            symbols += cell.ch == c.symbol && cell.pen == f.colours.plot1;
        EXPECT_EQ(symbols, 25 + 1);
    }
}

TEST(ReplotDialogue, NothingStoredIsSaidInsteadOfAsking) {
    ReplotScreen f;
    f.replot(" ");
    ASSERT_EQ(f.screens.size(), 1u);
    EXPECT_EQ(ReplotScreen::row(f.screens[0], 24),
              " No results have been stored yet: run the model before plotting them");
    EXPECT_EQ(ReplotScreen::row(f.screens[0], 25), " Press any key to continue");
    EXPECT_EQ(f.pens[0][24], std::set<int>{f.colours.warning});
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(f.rowText(r), "") << "row " << r;
}

}  // namespace
}  // namespace hydral::testing
