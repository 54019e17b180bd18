/*
 * Checks the circulation code against the steady subject and against states pushed past each of
 * its limits. The SolveCirculation tests change a copy of the reference state, call the solver
 * once and compare pressures and output with the equations they must satisfy. The Circulation
 * tests go through the longer sequence, where step constants come first, then venous resistance,
 * the passes and the final pass that sets the heart rate. The remaining tests call the baroreflex
 * and the resetting step alone.
 */
#include "model/circulation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "physiology_steps.h"

namespace hydral {
namespace {

using testing::steadyAfterOneIteration;
using testing::steadySubject;

TEST(Circulation, SteadySubjectKeepsItsPressureOutputAndRate) {
    const ModelState s = steadyAfterOneIteration();
    EXPECT_NEAR(s.V(48), 93.04f, 0.005f);
    EXPECT_NEAR(s.V(54), 4.994f, 0.0005f);
    EXPECT_NEAR(s.V(56), 74.71f, 0.005f);
    EXPECT_NEAR(s.V(53), 1.643f, 0.0005f);
    // The remaining outputs of the circulation stay at the steady state too.
    for (int code : {28, 29, 31, 52, 63, 64, 69, 86, 109}) {
        // The tolerance is relative, 0.05 % of the reference; fabs keeps it positive when the
        // reference value is negative.
        EXPECT_NEAR(s.V(code), kSteadyReference.V(code),
                    5e-4f * std::fabs(kSteadyReference.V(code)))
            << "V" << code;
    }
}

// A state in which solveCirculation finds a working heart: the steady subject's own values.
ModelState workingHeart() {
    return kSteadyReference;
}

// A contractility of 0.1 already counts as stopped, not just zero or below. With no flow the
// venous and arterial pressures settle at one value, and damage V66 goes to 0 with the output.
TEST(SolveCirculation, StoppedHeartFallsToHalfTheFillingPressure) {
    for (float contractility : {0.1f, 0.0f, -1.0f}) {
        ModelState s = workingHeart();
        s.V(63) = contractility;
        // Taken before the call, so the expected value rests on the inputs and not on anything the
        // solver may write.
        const float filling = (s.V(68) - 2400.0f) / s.V(29);
        solveCirculation(s);
        EXPECT_EQ(s.V(53), 0.5f * filling) << contractility;
        EXPECT_EQ(s.V(52), s.V(53));
        EXPECT_EQ(s.V(48), s.V(53));
        EXPECT_EQ(s.V(54), 0.0f);
        EXPECT_EQ(s.V(66), 0.0f);
    }
}

TEST(SolveCirculation, NoFillingAboveIntrathoracicPressureStopsTheHeart) {
    ModelState s = workingHeart();
    // Inverts (V68 - 2400) / V29, so the filling pressure comes out at -3. The pressures must then
    // end at -2, not at half of -3 as in the stopped heart above.
    s.V(68) = 2400.0f + s.V(29) * -3.0f;  // filling pressure -3 mm Hg, below V13 = -2
    solveCirculation(s);
    EXPECT_EQ(s.V(66), 0.0f);
    EXPECT_EQ(s.V(53), -2.0f);
    EXPECT_EQ(s.V(52), -2.0f);
    EXPECT_EQ(s.V(48), -2.0f);
    EXPECT_EQ(s.V(54), 0.0f);
}

TEST(SolveCirculation, OutputMatchesVenousReturnBelowTheFillingLimit) {
    ModelState s = workingHeart();
    solveCirculation(s);
    const float filling = (s.V(68) - 2400.0f) / s.V(29);
    // Cardiac output V63 x (V53 - V13) equals venous return (V52 - V53) / V28.
    EXPECT_NEAR(s.V(54), (s.V(52) - s.V(53)) / s.V(28), 1e-4f);
    // V52 and V53 add up to the filling pressure, which is why a stopped heart, where they are
    // equal, shows half of it.
    EXPECT_FLOAT_EQ(s.V(52), filling - s.V(53));
    EXPECT_FLOAT_EQ(s.V(48), s.V(54) * s.V(69) + s.V(52) + s.V(13));
    // Confirms that the atrium is below its limit V14 + V13, so the balance checked above applies.
    EXPECT_LT(s.V(53), s.V(14) + s.V(13));
    EXPECT_EQ(s.V(66), kSteadyReference.V(66));
}

// At the limit the output is V63 x V14, here V63 x 1, whatever the veins offer. Putting that flow
// into (V52 - V53) / V28 with V52 = filling - V53 gives V53 = half of (filling - V28 x V63).
TEST(SolveCirculation, VenousReturnBeyondTheLimitLeavesTheHeartAtItsMaximum) {
    ModelState s = workingHeart();
    s.V(14) = 1.0f;     // the atrium can fill by only 1 mm Hg
    s.V(68) = 6000.0f;  // overfilled veins
    const float filling = (s.V(68) - 2400.0f) / s.V(29);
    solveCirculation(s);
    EXPECT_EQ(s.V(54), s.V(63) * 1.0f);
    EXPECT_EQ(s.V(53), 0.5f * (filling - 1.0f * (s.V(28) * s.V(63))));
    EXPECT_EQ(s.V(52), filling - s.V(53));
}

// The output is the same as with -2, so the flow is solved with the raised value, but V13 enters
// V48 as -5 before it is stored as -2. That makes the pressure 3 lower in this call alone.
TEST(SolveCirculation, LowIntrathoracicPressureCountsOnceThenIsRaised) {
    ModelState low = workingHeart();
    low.V(13) = -5.0f;
    ModelState normal = workingHeart();
    solveCirculation(low);
    solveCirculation(normal);
    EXPECT_EQ(low.V(13), -2.0f);
    EXPECT_EQ(low.V(54), normal.V(54));
    EXPECT_NEAR(low.V(48), normal.V(48) - 3.0f, 1e-4f);
}

// The steady heart pumping against a raised arterial resistance.
ModelState hypertensive(float resistance) {
    ModelState s = workingHeart();
    s.V(69) = resistance;
    return s;
}

TEST(SolveCirculation, PressureOf160OrMoreDamagesTheHeartAndCutsOutput) {
    for (float resistance : {32.0f, 39.0f, 45.0f}) {
        ModelState s = hypertensive(resistance);
        solveCirculation(s);
        // The damage formula below holds from 160 up to the cap at 250, so the test must stop if a
        // resistance lands outside that range.
        ASSERT_GE(s.V(48), 160.0f);
        ASSERT_LT(s.V(48), 250.0f);
        const float p = s.V(48);
        // h falls as pressure rises: at 160 it is 0.0194 x 160 - 2.11 = 0.994, which leaves V66
        // and the output almost whole.
        const float h = (0.0386f - 0.00012f * p) * p - 2.11f;
        EXPECT_FLOAT_EQ(s.V(66), (h + 99.0f) * kSteadyReference.V(66) * 0.01f) << resistance;
        // V48 is the pressure before the cut in output, so the uncut output follows from it.
        const float uncut = (p - s.V(52) - s.V(13)) / s.V(69);
        EXPECT_NEAR(s.V(54), (h + 0.1f) * uncut / 1.1f, 1e-4f) << resistance;
    }
}

TEST(SolveCirculation, DamageAt200mmHgTakesTheKnownFractions) {
    // Output and venous pressures do not depend on the arterial resistance: find the resistance
    // that puts the pressure at 200 mm Hg.
    ModelState probe = hypertensive(1.0f);
    solveCirculation(probe);
    const float output = probe.V(54);
    // Solves V48 = V54 x V69 + V52 + V13 for V69. The probe's resistance of 1 keeps its pressure
    // far below 160, so its output is uncut.
    ModelState s = hypertensive((200.0f - probe.V(52) - probe.V(13)) / output);
    solveCirculation(s);
    ASSERT_NEAR(s.V(48), 200.0f, 1e-3f);
    // h = (0.0386 - 0.024) x 200 - 2.11 = 0.81.
    EXPECT_NEAR(s.V(66) / kSteadyReference.V(66), 0.9981f, 1e-5f);
    // The output fraction is (0.81 + 0.1) / 1.1 = 0.8273, and V66 keeps (0.81 + 99) / 100 =
    // 0.9981.
    EXPECT_NEAR(s.V(54) / output, 0.8273f, 1e-4f);
}

// At the cap h counts as 0, although the formula would still give 0.04 at 250. V66 keeps 99 % and
// the output 0.1 / 1.1, about 9 %.
TEST(SolveCirculation, PressureIsCappedAt250) {
    ModelState s = hypertensive(200.0f);
    const float output = [] {
        ModelState t = hypertensive(200.0f);
        t.V(69) = 1.0f;  // same output, without damage
        solveCirculation(t);
        return t.V(54);
    }();
    solveCirculation(s);
    EXPECT_EQ(s.V(48), 250.0f);
    EXPECT_FLOAT_EQ(s.V(66), 99.0f * kSteadyReference.V(66) * 0.01f);
    EXPECT_FLOAT_EQ(s.V(54), 0.1f * output / 1.1f);
}

// All other variables are zero, so V48 alone is the table input. The drive falls from 40 to 4
// between inputs 40 and 140 and stays at those values outside; a drive of 18 gives a V64 of about
// 1.
TEST(Baroreflex, DriveFollowsTheTableAndHoldsItsEnds) {
    struct Case {
        float x;
        float drive;
    };
    for (const Case& c : {Case{-100.0f, 40.0f}, Case{40.0f, 40.0f}, Case{45.0f, 39.6f},
                          Case{85.0f, 24.0f}, Case{90.0f, 19.0f}, Case{95.0f, 15.0f},
                          Case{139.0f, 4.1f}, Case{140.0f, 4.0f}, Case{500.0f, 4.0f}}) {
        ModelState s{};
        s.V(48) = c.x;
        baroreflex(s);
        EXPECT_FLOAT_EQ(s.V(64), 0.0555556f * c.drive) << c.x;
    }
    ModelState s{};
    s.V(48) = 90.0f;  // a table point gives its own value, exactly
    baroreflex(s);
    EXPECT_EQ(s.V(64), 1.0555564f);
}

// V4 is set before the step constants are computed, as they are derived from the state. Zero
// contractility must reach V63 and take the stopped heart path within the passes.
TEST(Circulation, NoContractilityStopsTheHeartInTheFirstPass) {
    ModelState s = steadySubject();
    s.V(4) = 0.0f;
    const StepConstants k = computeStepConstants(s);
    updateVenousResistance(s, k);
    runCirculationPasses(s, k);
    EXPECT_EQ(s.V(63), 0.0f);
    EXPECT_EQ(s.V(66), 0.0f);
    EXPECT_EQ(s.V(54), 0.0f);
    EXPECT_EQ(s.V(48), s.V(53));
    EXPECT_EQ(s.V(52), s.V(53));
    // V68 and V29 are read after the passes, so the check uses the values the steps left behind.
    EXPECT_EQ(s.V(53), 0.5f * (s.V(68) - 2400.0f) / s.V(29));
    finalCirculationPass(s, k, 1.0f);
    EXPECT_EQ(s.V(56), 0.0f);  // limited to 1.7 x V4
}

TEST(Circulation, HeartRateIsLimitedByContractility) {
    ModelState s = steadySubject();
    s.V(4) = 20.0f;
    const StepConstants k = computeStepConstants(s);
    updateVenousResistance(s, k);
    runCirculationPasses(s, k);
    finalCirculationPass(s, k, 1.0f);
    // The limit is 34, well under the steady rate of about 75, so it is the limit that decides the
    // result.
    EXPECT_EQ(s.V(56), 1.7f * 20.0f);
}

TEST(Circulation, DailyActivityRaisesOutputAndRate) {
    ModelState rest = steadySubject();
    ModelState busy = steadySubject();
    // One set of constants serves both subjects because they start out identical; activity is the
    // sole difference between them.
    const StepConstants k = computeStepConstants(rest);
    for (auto [state, activity] : {std::pair{&rest, 0.7f}, std::pair{&busy, 1.15f}}) {
        updateVenousResistance(*state, k);
        runCirculationPasses(*state, k);
        finalCirculationPass(*state, k, activity);
    }
    EXPECT_GT(busy.V(56), rest.V(56));
    EXPECT_GT(busy.V(54), rest.V(54));
}

// The constants depend on the interval V81, so it has to be set before they are computed.
StepConstants constantsForInterval(float days) {
    ModelState s = kSteadyReference;
    s.V(81) = days;
    return computeStepConstants(s);
}

// The set point moves 0.4 of the way towards pressure - 93: from 0 at 103 it goes to 0.4 x 10 = 4.
// It is held between -15 and 38, and at 79 with set point -14 it is already on target and stays.
TEST(BaroreceptorResetting, SetPointFollowsPressureWithinItsRange) {
    const StepConstants k = constantsForInterval(1.0f);  // setPointRate 0.4
    struct Case {
        float setPoint;
        float pressure;
        float expected;
    };
    for (const Case& c : {Case{0.0f, 103.0f, 4.0f}, Case{0.0f, 0.0f, -15.0f},
                          Case{30.0f, 200.0f, 38.0f}, Case{-14.0f, 79.0f, -14.0f}}) {
        ModelState s = kSteadyReference;
        s.V(23) = c.setPoint;
        s.V(48) = c.pressure;
        resetBaroreceptorsAndAutoregulation(s, k);
        EXPECT_FLOAT_EQ(s.V(23), c.expected) << c.setPoint << " " << c.pressure;
    }
}

TEST(Autoregulation, OutputOfExactlyFourUsesTheFlowFormula) {
    const StepConstants k = constantsForInterval(1.0f);
    // Starts from a new copy at each call, so a result never carries over into the next one.
    auto autoregulated = [&](float output) {
        ModelState s = kSteadyReference;
        s.V(54) = output;
        resetBaroreceptorsAndAutoregulation(s, k);
        return s.V(86);
    };
    // Below 4 l/min q is 0.25; at 4 it is 0.001^1.5 - 4 x 0.25 + 1.25, slightly more.
    const float below = autoregulated(3.999f);
    EXPECT_EQ(autoregulated(1.0f), below);
    const float at4 = autoregulated(4.0f);
    const float q = std::pow(0.001f, 1.5f) + 0.25f;
    const float factor = 1.05f - 2.0f / (kSteadyReference.V(55) - 5.0f);
    // The step at 4 is tiny: 0.001^1.5 is about 3.2e-5, and 0.5 x 0.2 / 1.2 scales it to about
    // 2.6e-6. The tolerance of 1e-7 still tells the two branches apart.
    EXPECT_NEAR(at4 - below, factor * (q - 0.25f) * 0.5f * 0.2f / 1.2f, 1e-7f);
    EXPECT_GT(at4, below);
}

// A haematocrit of 5 makes the divisor V55 - 5 zero, so V86 must keep its old value and V23 must
// stay finite.
TEST(Autoregulation, HaematocritOfExactlyFiveHoldsTheValue) {
    const StepConstants k = constantsForInterval(0.041666668f);
    ModelState s = kSteadyReference;
    s.V(55) = 5.0f;
    resetBaroreceptorsAndAutoregulation(s, k);
    EXPECT_EQ(s.V(86), kSteadyReference.V(86));
    EXPECT_TRUE(std::isfinite(s.V(23)));
}

}  // namespace
}  // namespace hydral
