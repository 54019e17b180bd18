/*
 * Checks the fluid, salt, tissue and solute steps of the model, which read and write a shared
 * ModelState through numbered V entries. The tests copy a reference state, change the entries that
 * matter, run a step and compare the result with figures or formulas written out here.
 * computeStepConstants derives its amounts from the state, so V81, the step as a fraction of a
 * day, is set before it is called. Some steps feed others: the intake step sets V79 before the
 * balances use it, and updateCellWater hands its CellPartition to distributeElectrolytes.
 */
#include "model/body_fluids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physiology_steps.h"

namespace hydral {
namespace {

using testing::steadyAfterOneIteration;

TEST(BodyFluids, SteadySubjectKeepsItsWaterAndSalts) {
    const ModelState s = steadyAfterOneIteration();
    // The tolerance is a fraction of the reference without fabs, so this list suits entries with
    // positive reference values; the next one can hold negative ones too.
    for (int code : {15, 16, 21, 30, 46, 89}) {
        EXPECT_NEAR(s.V(code), kSteadyReference.V(code), 1e-4f * kSteadyReference.V(code))
            << "V" << code;
    }
    for (int code : {17, 18, 19, 20, 26, 27, 32, 34, 35, 36, 37, 38, 39,
                     45, 49, 55, 65, 68, 79, 80, 87, 91, 94, 96, 97}) {
        EXPECT_NEAR(s.V(code), kSteadyReference.V(code),
                    1e-3f * std::fabs(kSteadyReference.V(code)))
            << "V" << code;
    }
}

// An order as the fluid dialogue leaves it: total volume, period, rate = volume / max(period,
// 0.00001), remaining = total, and the content of the whole order.
ModelState withOrder(float minutesPerIteration, float volume, float hours, float sodium) {
    ModelState s = kSteadyReference;
    s.V(81) = minutesPerIteration / 1440.0f;
    s.V(117) = volume;
    s.V(113) = hours;
    // The floor avoids a division by zero: 1000 ml over 4 hours is 250 ml/h, while 500 ml over 0
    // hours becomes 5e7 ml/h, far more than the order holds.
    s.V(114) = volume / std::max(hours, 0.00001f);
    s.V(115) = volume;
    s.V(42) = sodium;
    s.V(43) = 0.1f * sodium;
    s.V(44) = 0.01f * sodium;
    s.V(118) = 0.5f * sodium;
    return s;
}

struct Portion {
    float volume;
    float share;  // of the order's solutes
};

// Gives portions until the order is used up (and two more calls, as happen while the completion
// line waits for a display), checking each against the expected portions.
void expectPortions(ModelState s, const std::vector<Portion>& expected) {
    const ModelState start = s;
    for (std::size_t i = 0; i < expected.size() + 2; ++i) {
        const ModelState before = s;
        giveParenteralFluid(s);
        const Portion p = i < expected.size() ? expected[i] : Portion{0.0f, 0.0f};
        SCOPED_TRACE(::testing::Message() << "portion " << i + 1);
        EXPECT_FLOAT_EQ(s.V(78) - before.V(78), p.volume);
        // V21 is in litres and V78 in millilitres: a portion of 250 ml adds 0.25 here.
        EXPECT_NEAR(s.V(21) - before.V(21), 0.001f * p.volume, 2e-6f);
        EXPECT_NEAR(s.V(15) - before.V(15), p.share * start.V(42), 1e-3f);
        EXPECT_NEAR(s.V(72) - before.V(72), p.share * start.V(42), 1e-4f);
        EXPECT_NEAR(s.V(16) - before.V(16), p.share * start.V(43), 1e-3f);
        EXPECT_NEAR(s.V(73) - before.V(73), p.share * start.V(43), 1e-4f);
        EXPECT_NEAR(s.V(18) - before.V(18), p.share * start.V(44), 1e-4f);
        EXPECT_NEAR(s.V(19) - before.V(19), p.share * start.V(118), 1e-3f);
    }
    // Exactly zero, not nearly: a rounding remainder would still count as fluid to give.
    EXPECT_EQ(s.V(115), 0.0f);
    EXPECT_NEAR(s.V(78) - start.V(78), start.V(117), 1e-2f);
}

TEST(ParenteralFluid, SalineOverFourHoursGoesInQuarters) {
    ModelState s = withOrder(60.0f, 1000.0f, 4.0f, 154.0f);
    ModelState quarter = s;
    giveParenteralFluid(quarter);
    EXPECT_EQ(quarter.V(78) - s.V(78), 250.0f);
    EXPECT_EQ(quarter.V(72) - s.V(72), 154.0f * 0.25f);
    expectPortions(s, {{250, 0.25f}, {250, 0.25f}, {250, 0.25f}, {250, 0.25f}});
}

TEST(ParenteralFluid, LastPortionIsWhatRemainsWithItsShareOfTheSolutes) {
    // 1000 ml over 5 hours at 120-minute intervals: 400, 400 and the remaining 200 ml, whose
    // solutes are a fifth of the order (not the two fifths of a full portion).
    expectPortions(withOrder(120.0f, 1000.0f, 5.0f, 154.0f),
                   {{400, 0.4f}, {400, 0.4f}, {200, 0.2f}});
}

// The rate is -500 / 2.5 = -200 ml/h. After two portions -100 ml remains, and a plain minimum of
// -200 and -100 would pick -200 and take too much, so the sign matters.
TEST(ParenteralFluid, WithdrawalRemovesVolumeAndSolutes) {
    // Blood withdrawn: negative volume and negative content; the last portion is the remaining
    // (negative) volume.
    expectPortions(withOrder(60.0f, -500.0f, 2.5f, -70.0f),
                   {{-200, 0.4f}, {-200, 0.4f}, {-100, 0.2f}});
}

TEST(ParenteralFluid, PeriodOfZeroGivesTheWholeOrderAtOnce) {
    expectPortions(withOrder(60.0f, 500.0f, 0.0f, 77.0f), {{500, 1.0f}});
}

TEST(LeanTissue, SettlesWhereBreakdownMeetsSynthesis) {
    ModelState s = kSteadyReference;
    s.V(81) = 1.0f;
    s.V(2) = 120.0f;
    const StepConstants k = computeStepConstants(s);
    // Returns the lean mass from before the step, the form in which updateUreaAndCreatinine takes
    // its third argument.
    const float first = updateLeanTissue(s, k);
    EXPECT_EQ(first, kSteadyReference.V(20));
    for (int day = 0; day < 3000; ++day) updateLeanTissue(s, k);
    // Synthesis of 0.002702 x 120 = 0.32424 a day meets breakdown of 0.008288 x V20 at V20 =
    // 39.12.
    EXPECT_NEAR(s.V(20), 120.0f * 0.002702f / 0.008288f, 1e-3f);
}

TEST(OralIntake, ThirstLimitsAndTheHourlyPattern) {
    struct Case {
        const char* what;
        float drive;          // V40
        float weight;         // the hour's intake weight
        float maximum;        // V24, ml/day
        float minimum;        // V25, ml/day
        float drinking;       // expected drinking weight, or -1 for a limit
        float expectedDaily;  // when a limit applies: the daily rate it sets
    };
    // With a drive of 1.5 or 2 the drinking weight is 1.5 whatever the hour, even where the hour's
    // own weight is 3; at drive 1 the hour's weight counts.
    const Case cases[] = {
        {"hour with no drinking", 1.0f, 0.0f, 24000, 0, 0.0f, 0},
        {"a drinking hour", 1.0f, 3.0f, 24000, 0, 3.0f, 0},
        {"thirsty at night", 1.5f, 0.0f, 24000, 0, 1.5f, 0},
        {"thirsty in a drinking hour", 2.0f, 3.0f, 24000, 0, 1.5f, 0},
        {"obligatory minimum", 1.0f, 0.0f, 24000, 1200, -1.0f, 1200},
        {"maximum allowed", 3.0f, 1.0f, 500, 0, -1.0f, 500},
        {"maximum wins over the minimum", 1.0f, 1.0f, 1000, 3000, -1.0f, 1000},
    };
    for (const Case& c : cases) {
        ModelState s = kSteadyReference;
        s.V(81) = 0.041666668f;
        s.V(40) = c.drive;
        s.V(24) = c.maximum;
        s.V(25) = c.minimum;
        const StepConstants k = computeStepConstants(s);
        updateOralIntake(s, k, c.weight);
        // At drive 1 the bracket is 90 + 150 = 240, at drive 2 about 442. A limit sets a daily
        // rate times the step instead: 1200 ml/day over 1/24 day is 50 ml. The comparison is
        // exact, so the float operations here must match those of the step.
        const float expected = c.drinking >= 0.0f ? (90.0f * std::pow(c.drive, 1.7f) + 150.0f) *
                                                        k.thirstScale * c.drinking
                                                  : c.expectedDaily * s.V(81);
        EXPECT_EQ(s.V(79), expected) << c.what;
    }
}

TEST(Balances, WaterAndSaltsAndTheDailyTotals) {
    ModelState s = kSteadyReference;
    s.V(81) = 0.041666668f;
    s.V(40) = 2.0f;  // thirsty: drinks although the hour's weight is 0
    const StepConstants k = computeStepConstants(s);
    // Has to run before integrateBalances, which adds the V79 set here.
    updateOralIntake(s, k, 0.0f);
    ASSERT_GT(s.V(79), 0.0f);
    const ModelState before = s;
    integrateBalances(s, k, 0.0f, 0.004f);
    EXPECT_FLOAT_EQ(s.V(21),
                    before.V(21) + 0.001f * (before.V(79) - before.V(60) - k.insensibleLoss));
    EXPECT_EQ(s.V(70), before.V(70));  // protein is tallied by the hour's weight
    EXPECT_FLOAT_EQ(s.V(78), before.V(78) + before.V(79));
    EXPECT_FLOAT_EQ(s.V(77), before.V(77) + before.V(60));
    EXPECT_FLOAT_EQ(s.V(75), before.V(75) + 0.004f);
    // Salt intake is credited in full although the hour's weight is 0, unlike the protein tally.
    EXPECT_FLOAT_EQ(s.V(15), before.V(15) - before.V(67) + k.sodiumIntake);
    EXPECT_FLOAT_EQ(s.V(16), before.V(16) - before.V(61) + k.potassiumIntake);
    integrateBalances(s, k, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(s.V(70), before.V(70) + 2.0f * k.proteinTally);
}

TEST(CellWater, DiurnalReferenceReproducesItsCellVolume) {
    ModelState s = kDiurnalReference;
    const float root = cellWaterRoot(s);
    EXPECT_NEAR(root, 21790.0f, 10.0f);
    EXPECT_NEAR(1197.0f * s.V(20), 31700.0f, 10.0f);
    updateCellWater(s);
    // From the figures above: the gap is 31700 - 21790 = 9910, 9910^0.915 is about 4533, and 31700
    // - 4533 gives roughly 27167.
    EXPECT_NEAR(s.V(30), kDiurnalReference.V(30), 0.5f);
}

TEST(CellWater, RootAtTheBaseVolumeLeavesCellWaterUnchanged) {
    // Look for a lean mass whose base volume 1197 x V20 is exactly the root.
    ModelState s = kSteadyReference;
    s.V(30) = 12345.0f;
    bool found = false;
    // The float product 1197 x V20 can skip over the root, so neighbouring lean values are tried,
    // and if none hits it V21 moves by one float step to give another root. This relies on
    // cellWaterRoot not depending on V20, which is replaced after the search.
    for (int step = 0; step < 2000 && !found; ++step) {
        const float root = cellWaterRoot(s);
        float lean = root / 1197.0f;
        for (int nudge = 0; nudge < 4 && !found; ++nudge) {
            if (1197.0f * lean == root)
                found = true;
            else
                lean = std::nextafter(lean, 1197.0f * lean < root ? 1e9f : 0.0f);
        }
        if (found) {
            s.V(20) = lean;
        } else {
            s.V(21) = std::nextafter(s.V(21), 100.0f);
        }
    }
    ASSERT_TRUE(found);
    const CellPartition cells = updateCellWater(s);
    // With no gap between root and base the cell water keeps its old value, here the marker set
    // above.
    EXPECT_EQ(s.V(30), 12345.0f);
    EXPECT_EQ(cells.cellSodium, 0.3125f * s.V(15));
}

TEST(CellWater, RootOnEitherSideOfTheBaseIsPulledLessThanProportionally) {
    for (float lean : {10.0f, 40.0f}) {
        ModelState s = kSteadyReference;
        s.V(20) = lean;
        const float root = cellWaterRoot(s);
        const float base = 1197.0f * lean;
        updateCellWater(s);
        // A gap of 1000 moves the result by about 556. The power is taken of the absolute gap and
        // the sign applied afterwards, because pow of a negative base with this exponent is NaN.
        const float pull = std::pow(std::fabs(root - base), 0.915f);
        EXPECT_FLOAT_EQ(s.V(30), root < base ? base - pull : base + pull) << lean;
    }
}

TEST(Electrolytes, CellPotassiumIsCapped) {
    ModelState s = kSteadyReference;
    s.V(81) = 1.0f;
    s.V(26) = 9000.0f;  // far more cell potassium than the cells can hold
    s.V(16) = 9500.0f;
    const StepConstants k = computeStepConstants(s);
    const CellPartition cells = updateCellWater(s);
    distributeElectrolytes(s, k, cells);
    // Potassium above the cap does not vanish: V26 is cut to what V30 holds at the cap, and the
    // rest of V16 appears in V27 and raises V34.
    const float cap = 180.0f - 1000.0f * cells.ureaPotassium / s.V(30);
    EXPECT_EQ(s.V(39), cap);
    EXPECT_EQ(s.V(26), 0.001f * s.V(30) * cap);
    EXPECT_EQ(s.V(27), s.V(16) - s.V(26));
    EXPECT_EQ(s.V(34), 1000.0f * s.V(27) / s.V(49));
}

TEST(Creatinine, ProductionRisesOnlyAbove120gProtein) {
    struct Case {
        float protein;
        float production;
    };
    // Above 120 g production gains 1.5 per gram, so 200 g gives 214.5 + 1.5 x 80 = 334.5; 120 g
    // itself still gives the flat value.
    for (const Case& c : {Case{80.0f, 214.5f}, Case{120.0f, 214.5f}, Case{200.0f, 334.5f}}) {
        ModelState s = kSteadyReference;
        s.V(81) = 1.0f;
        s.V(2) = c.protein;
        const StepConstants k = computeStepConstants(s);
        updateUreaAndCreatinine(s, k, s.V(20));
        EXPECT_FLOAT_EQ(s.V(96), kSteadyReference.V(96) + c.production - s.V(98)) << c.protein;
        EXPECT_FLOAT_EQ(s.V(97), s.V(96) / (10.0f * s.V(21)));
    }
}

TEST(Urea, LeanTissueBrokenDownYieldsUrea) {
    ModelState s = kSteadyReference;
    s.V(81) = 0.041666668f;
    const StepConstants k = computeStepConstants(s);
    ModelState wasting = s;
    updateUreaAndCreatinine(s, k, s.V(20));
    // The third argument is the lean mass before the step, so this reads as a loss of 0.01 kg, and
    // at 32000 per kg that is 320. Passing V20 itself, as above, means no loss.
    updateUreaAndCreatinine(wasting, k, wasting.V(20) + 0.01f);  // 10 g of lean tissue lost
    EXPECT_NEAR(wasting.V(17) - s.V(17), 320.0f, 0.01f);
    EXPECT_EQ(s.V(84), 0.001f * s.V(17));
}

TEST(Plasma, StarlingBalanceKeepsAtLeast500ml) {
    struct Case {
        const char* what;
        float albumin;  // V18, g
    };
    // A small extracellular volume with little albumin, and one with nonsense negative albumin
    // that leaves the plasma quadratic without a real root.
    for (const Case& c : {Case{"no albumin", 0.0f}, Case{"negative albumin", -1000.0f}}) {
        ModelState s = kSteadyReference;
        s.V(81) = 0.041666668f;
        s.V(49) = 1000.0f;
        s.V(18) = c.albumin;
        const StepConstants k = computeStepConstants(s);
        updateInterstitialFluidAndPlasma(s, k);
        // V45 and V55 use the plasma volume of the balance.
        EXPECT_EQ(s.V(45), 100.0f * c.albumin / 500.0f) << c.what;
        EXPECT_EQ(s.V(55), 100.0f * kSteadyReference.V(19) / (500.0f + kSteadyReference.V(19)))
            << c.what;
        // V46 is what V89 leaves of V49, not the 500 ml used above, so the two plasma figures may
        // differ; V68 follows V46.
        EXPECT_EQ(s.V(46), s.V(49) - s.V(89)) << c.what;
        EXPECT_EQ(s.V(68), s.V(46) + s.V(19)) << c.what;
    }
}

TEST(Plasma, InterstitialOffsetIsClamped) {
    struct Case {
        float pressure;  // V80
        float offset;    // V91 before
        float expected;
    };
    // Both offsets start 100 inside a limit, and a one-day step at this pressure would carry them
    // past it; the range kept is -1000 to 4500.
    for (const Case& c : {Case{2000.0f, 4400.0f, 4500.0f}, Case{-2000.0f, -900.0f, -1000.0f}}) {
        ModelState s = kSteadyReference;
        s.V(81) = 1.0f;
        s.V(80) = c.pressure;
        s.V(91) = c.offset;
        const StepConstants k = computeStepConstants(s);
        updateInterstitialFluidAndPlasma(s, k);
        EXPECT_EQ(s.V(91), c.expected) << c.pressure;
    }
}

}  // namespace
}  // namespace hydral
