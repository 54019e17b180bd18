// The body-compartment balance display: the normal subject in both unit sets and with no urine
// counted, the cumulative urine worked out per litre, the unit words, the pressures, the write of
// V49 and the colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/blood_pressure.h"
#include "present/variable_tables_fixture.h"
#include "screen/record_format.h"
#include "support/golden.h"

namespace hydral::testing {
namespace {

const std::filesystem::path kGoldenDir = std::filesystem::path(HYDRAL_TEST_DIR) / "golden";

// The screen while the display waits for its key.
std::string balanceScreen(InspectionFixture& f) {
    // An empty key script makes the display's wait for a key throw KeysUsedUp, which leaves the
    // finished screen in the frame to be read. A normal return means that it never waited, and the
    // test fails.
    f.type("");
    try {
        showBalances(f.rows, f.colours, f.patient.state, f.patient.settings);
    } catch (const KeysUsedUp&) {
        return screenText(f.kit.frame());
    }
    ADD_FAILURE() << "the balance display did not wait for a key";
    return {};
}

TEST(Balances, NormalSubjectInGramsAndMilligrams) {
    InspectionFixture f;
    EXPECT_TRUE(matchesGolden(kGoldenDir / "balances_grams.txt", balanceScreen(f)));
}

TEST(Balances, NormalSubjectInSi) {
    InspectionFixture f(true);
    EXPECT_TRUE(matchesGolden(kGoldenDir / "balances_si.txt", balanceScreen(f)));
}

TEST(Balances, NoUrineCountedShowsAsterisksForTheUrineConcentrations) {
    InspectionFixture f;
    // V77 is the urine volume in ml. At zero there is no concentration to work out, so those
    // fields fill with asterisks while the volume itself still prints as 0.
    f.patient.state.V(77) = 0.0f;
    const std::string screen = balanceScreen(f);
    EXPECT_TRUE(matchesGolden(kGoldenDir / "balances_no_urine.txt", screen));
    // Rows count from 1, but the substr columns below count from 0.
    const std::string urine = rowOf(screen, 11);
    EXPECT_EQ(urine.substr(14, 6), "    0.");
    EXPECT_EQ(urine.substr(27, 6), "******");   // sodium
    EXPECT_EQ(urine.substr(40, 5), "*****");    // potassium
    EXPECT_EQ(urine.substr(52, 7), "*******");  // urea
    EXPECT_EQ(urine.substr(60, 6), "******");   // osmolality
}

TEST(Balances, TheCumulativeUrineLinePerLitre) {
    // 1000 ml holding 140 mmol sodium, 60 mmol potassium and 25 g (or mmol) of urea, columns
    // worked out by hand. g/mg: urea 25 g/l = 2500 mg/dl, osmolality 200 x 1.95 + 2500 x 0.18.
    // SI: urea 25 mmol/l, which is 150 mg/dl for the osmolality: 390 + 27.
    struct Case {
        bool si;
        const char* ureaAndOsmolality;
    };
    for (const Case c : {Case{false, "  2500.   840."}, Case{true, "    25.   417."}}) {
        InspectionFixture f(c.si);
        ModelState& s = f.patient.state;
        // With exactly one litre each concentration equals its amount, which is why 140. and 60.
        // appear twice. The 200 in the osmolality is sodium plus potassium, 140 + 60: 390 + 450 =
        // 840 in g/mg and 390 + 27 = 417 in SI.
        s.V(77) = 1000.0f;
        s.V(74) = 140.0f;
        s.V(71) = 60.0f;
        s.V(76) = 25.0f;
        s.V(75) = 0.5f;
        const std::string expected =
            std::string(" CUM.URINE     1000.   140.  140.    60.  60.    25.") +
            c.ureaAndOsmolality + "     0.5";
        EXPECT_EQ(rowOf(balanceScreen(f), 11), expected) << (c.si ? "SI" : "g/mg");
    }
}

TEST(Balances, TheSameUrineHasTheSameOsmolalityInBothUnitSets) {
    InspectionFixture grams;
    InspectionFixture si(true);
    const std::string g = rowOf(balanceScreen(grams), 11).substr(60, 6);
    const std::string s = rowOf(balanceScreen(si), 11).substr(60, 6);
    // atoi stops at the decimal point, so a field such as "  840." reads as 840. One unit of
    // difference is allowed because both figures are rounded to whole numbers and the SI urea
    // passes through a conversion.
    EXPECT_LE(std::abs(std::atoi(g.c_str()) - std::atoi(s.c_str())), 1) << g << " vs " << s;
}

TEST(Balances, UnitWordsAndTheBunRemarkFollowTheUnitSet) {
    const std::string units = std::string(16, ' ') + "ml.   mmol mmol/l  mmol mmol/l  ";
    struct Case {
        // V100 selects the unit set: 0 is g/mg and 1 is SI. Out-of-range values go to the nearer
        // end, so -3 shows g/mg and 7 shows SI.
        float v100;
        std::string row2;
        std::string row12;
        std::string creatinine;
    };
    const Case cases[] = {
        {0.0f, units + "g    mg  /dl  mOsm/l   g.  g/dl",
         " (since 6 a.m.)                        (for BUN divide urea by 2)", "mg  /dl"},
        {1.0f, units + "mmol mmol/l   mOsm/l   g.  g/l", " (since 6 a.m.)", "mmol/l"},
        // Other settings count as the nearer unit set.
        {-3.0f, units + "g    mg  /dl  mOsm/l   g.  g/dl",
         " (since 6 a.m.)                        (for BUN divide urea by 2)", "mg  /dl"},
        {7.0f, units + "mmol mmol/l   mOsm/l   g.  g/l", " (since 6 a.m.)", "mmol/l"},
    };
    for (const Case& c : cases) {
        InspectionFixture f;
        // V100 is overwritten after the fixture has been built in its default units, so the checks
        // below look at the wording and not at the figures.
        f.patient.state.V(100) = c.v100;
        const std::string screen = balanceScreen(f);
        EXPECT_EQ(rowOf(screen, 2), c.row2) << "V100 " << c.v100;
        EXPECT_EQ(rowOf(screen, 12), c.row12) << "V100 " << c.v100;
        EXPECT_EQ(rowOf(screen, 17).substr(72), c.creatinine) << "V100 " << c.v100;
    }
}

TEST(Balances, PressuresAreTheChartsAndAsterisksWithoutAHeartRate) {
    InspectionFixture f;
    const ModelState& s = f.patient.state;
    const std::optional<BloodPressures> pressures = bloodPressures(s.V(48), s.V(54), s.V(56));
    // bloodPressures can return no value, so the test has to stop here before the result is
    // dereferenced.
    ASSERT_TRUE(pressures);
    const std::string shown = rowOf(balanceScreen(f), 14).substr(12, 8);
    // The field is 4 + 1 + 3 = 8 columns wide, the same width that the asterisks fill when there
    // is no heart rate.
    EXPECT_EQ(shown, formatI(pressures->systolic, 4) + "/" + formatI(pressures->diastolic, 3));

    InspectionFixture stopped;
    // V56 is the heart rate; at zero no pressures can be given.
    stopped.patient.state.V(56) = 0.0f;
    EXPECT_EQ(rowOf(balanceScreen(stopped), 14).substr(12, 8), "****/***");
}

TEST(Balances, ExtracellularVolumeIsWrittenAsInterstitialPlusPlasma) {
    InspectionFixture f;
    ModelState& s = f.patient.state;
    s.V(89) = 10000.0f;
    s.V(46) = 3000.25f;
    // A wrong starting value, so the check on V49 passes only if the display itself writes the sum
    // back into the state.
    s.V(49) = 1.0f;
    const std::string screen = balanceScreen(f);
    // The sum 13000.25 is exact in a float, so plain equality holds; the screen shows it without
    // the fraction.
    EXPECT_EQ(s.V(49), 10000.0f + 3000.25f);
    EXPECT_EQ(rowOf(screen, 5).substr(8, 12), "      13000.");
}

TEST(Balances, HelpColourThenTheKeyPromptInTheForegroundColour) {
    InspectionFixture f;
    const std::string screen = balanceScreen(f);
    for (int row = 1; row <= 21; ++row) {
        // A blank row has no pens at all, and its empty set would not equal the set holding the
        // help colour.
        if (rowOf(screen, row).empty()) continue;
        // Comparing whole sets means that a single character in another colour fails the row.
        EXPECT_EQ(f.pensOfRow(row), std::set<int>{f.colours.help}) << "row " << row;
    }
    EXPECT_EQ(rowOf(screen, 24), " Press any key to continue");
    // The prompt is drawn by the wait for a key, after the table, and must not inherit the help
    // colour.
    EXPECT_EQ(f.pensOfRow(24), std::set<int>{f.colours.foreground});
}

}  // namespace
}  // namespace hydral::testing
