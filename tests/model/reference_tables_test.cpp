/*
 * Checks the two built-in patient states by arithmetic, since many of their variables can be
 * derived from others in the same state. Two tests recompute such values; the other two cover
 * which table goes with a value of V101 and which bounds go with a variable code. No iteration of
 * the model is run, so a failure points at a stored number, a relation or a lookup.
 */
#include "model/reference_tables.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/limits.h"

namespace hydral {
namespace {

// The reference states are printed to four decimals or so; the relations between their variables
// must hold to that precision. A mistyped digit in either table breaks one of these.
TEST(ReferenceTables, VariablesAreConsistentWithEachOther) {
    struct Relation {
        const char* what;
        int code;
        // A plain function pointer, so the lambdas below must not capture.
        float (*value)(const ModelState&);
    };
    // Each relation reads its operands from the table, not from an earlier row's result, so
    // rounding does not pile up. One wrong value can fail several rows: V30 enters those for V49,
    // V38 and V39.
    const Relation relations[] = {
        {"V83 = 0.3 x V33", 83, [](const ModelState& s) { return 0.3f * s.V(33); }},
        {"V84 = 0.001 x V17", 84, [](const ModelState& s) { return 0.001f * s.V(17); }},
        {"V35 = 0.1 x V17 / V21", 35, [](const ModelState& s) { return 0.1f * s.V(17) / s.V(21); }},
        {"V65 = V20 + V21", 65, [](const ModelState& s) { return s.V(20) + s.V(21); }},
        {"V68 = V46 + V19", 68, [](const ModelState& s) { return s.V(46) + s.V(19); }},
        {"V49 = W - V30", 49, [](const ModelState& s) { return 1000.0f * s.V(21) - s.V(30); }},
        {"V46 = V49 - V89", 46, [](const ModelState& s) { return s.V(49) - s.V(89); }},
        {"V27 = V16 - V26", 27, [](const ModelState& s) { return s.V(16) - s.V(26); }},
        {"V37 = V15 - V36", 37, [](const ModelState& s) { return s.V(15) - s.V(36); }},
        {"V38 = 1000 V36 / V30", 38, [](const ModelState& s) { return 1000 * s.V(36) / s.V(30); }},
        {"V39 = 1000 V26 / V30", 39, [](const ModelState& s) { return 1000 * s.V(26) / s.V(30); }},
        {"V34 = 1000 V27 / V49", 34, [](const ModelState& s) { return 1000 * s.V(27) / s.V(49); }},
        {"V32 = 1000 V37 / V49", 32, [](const ModelState& s) { return 1000 * s.V(37) / s.V(49); }},
        {"V87 = 0.33 x V55", 87, [](const ModelState& s) { return 0.33f * s.V(55); }},
        {"V55 = 100 V19 / V68", 55, [](const ModelState& s) { return 100 * s.V(19) / s.V(68); }},
        {"V97 = V96 / (10 V21)", 97, [](const ModelState& s) { return s.V(96) / (10 * s.V(21)); }},
        {"V94 osmolality", 94,
         [](const ModelState& s) { return 1.86f * (s.V(32) + s.V(34)) + 0.2f * s.V(35) + 5.0f; }},
        {"V59 = 1000 V67 / V60", 59, [](const ModelState& s) { return 1000 * s.V(67) / s.V(60); }},
        {"V62 = 1000 V61 / V60", 62, [](const ModelState& s) { return 1000 * s.V(61) / s.V(60); }},
    };
    for (const ModelState* table : {&kDiurnalReference, &kSteadyReference}) {
        const char* name = table == &kDiurnalReference ? "diurnal" : "steady";
        for (const Relation& r : relations) {
            const float expected = r.value(*table);
            // The margin is 0.2 % of the expected value plus 0.002: for 140 it is 0.282. The fixed
            // part keeps the check usable near 0.
            EXPECT_NEAR(table->V(r.code), expected, 2e-3f * std::fabs(expected) + 2e-3f)
                << name << ": " << r.what;
        }
    }
}

// Urine osmolality of the steady state follows from its urine concentrations. (The diurnal table
// holds 611.6 although its capped urine urea of 5.8 g/dl alone would give 1044; that table is a
// snapshot of the periodic regime and is kept as it stands.)
TEST(ReferenceTables, SteadyUrineOsmolalityMatchesItsConcentrations) {
    const ModelState& s = kSteadyReference;
    EXPECT_NEAR(s.V(88), 1.95f * (s.V(59) + s.V(62)) + 180.0f * s.V(57), 0.05f);
}

TEST(ReferenceTables, TableInUseFollowsDiurnalSetting) {
    ReferenceTables tables;
    // Addresses are compared, so the lookup has to return a reference into the object passed in,
    // not a copy. Of the settings tried, 2.0 alone picks the steady table.
    EXPECT_EQ(&referenceTableInUse(tables, 2.0f), &tables.steady);
    for (float v101 : {1.0f, 0.0f, 3.0f, -2.0f, 1.5f}) {
        EXPECT_EQ(&referenceTableInUse(tables, v101), &tables.diurnal) << v101;
    }
    // Fresh tables start equal to the constants, and V101 inside each agrees with the setting that
    // selects it.
    EXPECT_EQ(tables.diurnal, kDiurnalReference);
    EXPECT_EQ(tables.steady, kSteadyReference);
    EXPECT_EQ(tables.diurnal.V(101), 1.0f);
    EXPECT_EQ(tables.steady.V(101), 2.0f);
}

TEST(FactorLimits, FactorsHaveTheirOwnBoundsAndAllOthersShareOne) {
    struct Case {
        int code;
        int lowest;
        int highest;
    };
    // Codes 26, 81 and 120 show the shared range of -100 to 16000. Code 25 has the same upper
    // bound but starts at 0, so it needs its own entry.
    for (const Case& c : {Case{1, 0, 2000}, Case{3, -300, 1000}, Case{6, 0, 30}, Case{10, 0, 10000},
                          Case{11, 0, 100}, Case{13, -50, 300}, Case{14, 0, 50}, Case{23, -50, 200},
                          Case{25, 0, 16000}, Case{26, -100, 16000}, Case{81, -100, 16000},
                          Case{120, -100, 16000}}) {
        EXPECT_EQ(factorLimits(c.code).lowest, c.lowest) << c.code;
        EXPECT_EQ(factorLimits(c.code).highest, c.highest) << c.code;
    }
}

}  // namespace
}  // namespace hydral
