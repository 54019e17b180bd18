// Display modes 3 and 4: the selected-values pages with their headings and key waits, and the
// listing of every variable on the listing stream.
#include "present/tabulated_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "chart_fixture.h"
#include "platform/key_script.h"
#include "screen/screen_test_support.h"
#include "stored_points.h"

namespace hydral::testing {
namespace {

struct TableFixture : ScreenFixture {
    ColourRoles colours;
    Patient patient;
    StoredSeries series;
    std::ostringstream listing;
    TableScreen table{rows, colours, patient, series, listing};
    std::vector<std::string> screensAtWaits;

    TableFixture() {
        kit.setKeyWaitObserver(
            [this](const Framebuffer& frame) { screensAtWaits.push_back(screenText(frame)); });
        patient.settings.selectedCodes = {78, 77, 48, 32, 34, 59, 62, 35};
        patient.settings.day = 2;
        patient.settings.hour = 7;
        patient.settings.minute = 5;
        // Values that show the field's rounding (exact ties go to even), overflow, a negative
        // value and a value that is not a number.
        patient.state.V(78) = 2250.25f;
        patient.state.V(77) = 123456789.0f;
        patient.state.V(48) = -3.04f;
        patient.state.V(32) = 140.0f;
        patient.state.V(34) = 4.25f;
        patient.state.V(59) = 0.05f;
        patient.state.V(62) = std::numeric_limits<float>::quiet_NaN();
        patient.state.V(35) = 29.768f;
    }

    // Every row holds a marker over all 80 columns, so what a page clears shows.
    void markEveryRow() {
        for (int r = 1; r <= 25; ++r) {
            std::string text = "row " + std::to_string(r) + " ";
            text.resize(80, '.');
            rows.setTextCursor(1, r);
            rows.drawChars(text.c_str(), 80);
        }
    }

    // Row r (1..25) of a screen text as the screen log writes it.
    static std::string row(const std::string& screen, int r) {
        std::istringstream all(screen);
        std::string line;
        for (int k = 1; k <= r; ++k) std::getline(all, line);
        return line;
    }
};

constexpr char kValues[] = "  2250.2********    -3.0   140.0     4.2     0.1     NaN    29.8";

std::string valueLine(int minute) {
    std::string time = "   2. 7.";
    time += minute < 10 ? " " + std::to_string(minute) : std::to_string(minute);
    return time + kValues;
}

TEST(SelectedValuesPage, TwelveLinesUnderTheStandardHeadingThenAKeyWaitAndANewPage) {
    TableFixture f;
    f.type("  ");
    for (int minute = 0; minute < 12; ++minute) {
        f.patient.settings.minute = static_cast<std::int16_t>(minute);
        showSelectedValues(f.table);
        EXPECT_EQ(f.patient.settings.tableLineCount, (minute + 1) % 12);
    }
    ASSERT_EQ(f.screensAtWaits.size(), 1u);
    const std::string& page = f.screensAtWaits[0];
    EXPECT_EQ(TableFixture::row(page, 1),
              "            In -Fluid- Out  Mean BP (Na)-Plasma-(K)  (Na)-Urine-(K)   Urea");
    for (int minute = 0; minute < 12; ++minute)
        EXPECT_EQ(TableFixture::row(page, minute + 2), valueLine(minute)) << "line " << minute + 1;
    EXPECT_EQ(TableFixture::row(page, 14), "");
    EXPECT_EQ(TableFixture::row(page, 23), " Press any key to continue");
    // The value lines are ordinary text, in the foreground colour.
    EXPECT_EQ(f.kit.frame().cell(4, 1).pen, f.colours.foreground);

    // The next line starts a fresh page: the screen is cleared and the heading comes again.
    f.patient.settings.minute = 30;
    showSelectedValues(f.table);
    EXPECT_EQ(f.rowText(1),
              "            In -Fluid- Out  Mean BP (Na)-Plasma-(K)  (Na)-Urine-(K)   Urea");
    EXPECT_EQ(f.rowText(2), valueLine(30));
    EXPECT_EQ(f.rowText(3), "");
    EXPECT_EQ(f.rowText(23), "");
    EXPECT_EQ(f.screensAtWaits.size(), 1u);
}

// After the user typed a set of codes the heading names them, even when the set typed is the
// standard one.
TEST(SelectedValuesPage, TypedSetsHaveTheirCodesAsHeading) {
    struct Case {
        std::array<std::int16_t, 8> codes;
        const char* codeLine;
    };
    const Case cases[] = {
        {{78, 77, 48, 32, 34, 59, 62, 35},
         "              78      77      48      32      34      59      62      35"},
        {{1, 120, 56, 2, 100, 7, 48, 9},
         "               1     120      56       2     100       7      48       9"},
    };
    for (const Case& c : cases) {
        TableFixture f;
        f.markEveryRow();
        f.series.customSet = true;
        f.patient.settings.selectedCodes = c.codes;
        showSelectedValues(f.table);
        EXPECT_EQ(f.rowText(1), " Model Variables");
        EXPECT_EQ(f.rowText(2), c.codeLine);
        EXPECT_EQ(f.rowText(3).substr(0, 10), "   2. 7. 5");
        EXPECT_EQ(f.rowText(3).size(), 74u);
        EXPECT_EQ(f.rowText(4), "");  // the page cleared what was there
        EXPECT_EQ(f.patient.settings.tableLineCount, 1);
    }
}

TEST(VariableListing, AllVariablesOnTheListingStreamThenAKeyWaitOnAClearedScreen) {
    TableFixture f;
    f.markEveryRow();
    for (int k = 1; k <= 120; ++k) f.patient.state.V(k) = static_cast<float>(k);
    f.patient.state.V(1) = 1000000.0f;  // too wide for its field
    f.patient.state.V(2) = -12.35f;     // just below the tie: rounds away
    f.patient.state.V(3) = 0.25f;       // a tie: to even
    f.patient.settings.day = 12;
    f.patient.settings.hour = 0;
    f.patient.settings.minute = 45;
    f.type(" ");
    listAllVariables(f.table);

    std::istringstream out(f.listing.str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], " Model Variables 1-120,     Day  12     0:45 hr:min");
    EXPECT_EQ(lines[1], " *******  -12.4    0.2    4.0    5.0    6.0    7.0    8.0    9.0   10.0");
    EXPECT_EQ(lines[6], "    51.0   52.0   53.0   54.0   55.0   56.0   57.0   58.0   59.0   60.0");
    EXPECT_EQ(lines[12], "   111.0  112.0  113.0  114.0  115.0  116.0  117.0  118.0  119.0  120.0");
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 71u);  // one blank and ten fields of 7

    ASSERT_EQ(f.screensAtWaits.size(), 1u);
    const std::string& screen = f.screensAtWaits[0];
    EXPECT_EQ(TableFixture::row(screen, 1), "");
    EXPECT_EQ(TableFixture::row(screen, 22), "");
    EXPECT_EQ(TableFixture::row(screen, 23), " Press any key to continue");
}

// Through the model run: with every iteration displayed, a run of 24 fills two pages, each ended
// by a key wait; the listing mode waits after every displayed iteration.
TEST(TabulatedOutputInRuns, PagesAndWaitsFollowTheDisplayedIterations) {
    ChartFixture f;
    std::ostringstream listing;
    TableScreen table{f.rows, f.colours, f.patient, f.series, listing};
    TabulatedDisplay display(table);
    f.chart.tables = &display;
    std::vector<std::string> screens;
    f.kit.setKeyWaitObserver(
        [&](const Framebuffer& frame) { screens.push_back(screenText(frame)); });
    std::deque<KeyInput> keys;
    KeyScriptError error;
    ASSERT_TRUE(parseKeyScript(std::string(40, ' '), keys, error));
    f.kit.keys().setScript(std::move(keys));

    f.settle();
    f.patient.settings.displayMode = kSelectedValuesOnly;
    f.continueRun();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(TableFixture::row(screens[0], 2).substr(0, 10), "   1. 7. 0");
    EXPECT_EQ(TableFixture::row(screens[0], 13).substr(0, 10), "   1.18. 0");
    EXPECT_EQ(TableFixture::row(screens[1], 2).substr(0, 10), "   1.19. 0");
    EXPECT_EQ(TableFixture::row(screens[1], 13).substr(0, 10), "   2. 6. 0");
    EXPECT_EQ(pointsStored(f.series), 25);

    f.patient.settings.displayMode = kFullListing;
    f.patient.settings.iterationsPerRun = 3;
    f.continueRun();
    EXPECT_EQ(screens.size(), 5u);
    const std::string listed = listing.str();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3 * 13);
}

}  // namespace
}  // namespace hydral::testing
