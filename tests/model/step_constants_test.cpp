/*
 * Runs computeStepConstants on copies of the steady reference state and then looks at both its
 * result and the state, since the call also changes its argument. The last test checks the hourly
 * activity and drinking weights. Floats are compared exactly, so the expected values repeat the
 * same single-precision products that the model must form.
 */
#include "model/step_constants.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/hourly_tables.h"
#include "model/reference_tables.h"

namespace hydral {
namespace {

TEST(StepConstants, DivisorsAreRaisedAndWrittenBack) {
    struct Case {
        float typed;
        float kept;
    };
    // Zero, a negative and 0.00001 all lie below the floor and become 0.0001; 0.0001 itself and 50
    // stay as typed. For the raised cases the rate is then 60 / 0.0001, about 600000, instead of
    // infinity.
    for (const Case& c : {Case{0.0f, 0.0001f}, Case{-5.0f, 0.0001f}, Case{0.00001f, 0.0001f},
                          Case{0.0001f, 0.0001f}, Case{50.0f, 50.0f}}) {
        ModelState s = kSteadyReference;
        s.V(8) = c.typed;
        s.V(12) = c.typed;
        s.V(81) = c.typed;
        const StepConstants k = computeStepConstants(s);
        EXPECT_EQ(s.V(8), c.kept) << c.typed;
        EXPECT_EQ(s.V(12), c.kept) << c.typed;
        EXPECT_EQ(s.V(81), c.kept) << c.typed;
        EXPECT_TRUE(std::isfinite(k.interstitialRate)) << c.typed;
        EXPECT_EQ(k.interstitialRate, 60.0f / c.kept) << c.typed;
    }
}

TEST(StepConstants, SixtyMinuteIntervalIsExactlySixtyMinutes) {
    ModelState s = kSteadyReference;
    // The reference column holds 0.0417, which would be 60.048 minutes, so the interval is set
    // here.
    s.V(81) = 0.041666668f;  // 1/24 as a float
    const StepConstants k = computeStepConstants(s);
    EXPECT_EQ(k.minutesPerIteration, 60.0f);
    EXPECT_EQ(k.sodiumIntake, 140.0f * 0.041666668f);
    EXPECT_EQ(k.potassiumIntake, 0.79f * 80.0f * 0.041666668f);  // V3 = 0
    EXPECT_EQ(k.flowDriveSlope, 0.25f * (0.01f * 100.0f));
    EXPECT_EQ(k.vasopressinScale, 1.0f);
}

TEST(StepConstants, VasopressinFunctionCountsAsAtLeastSevenPercent) {
    for (float typed : {0.0f, 3.0f, 7.0f}) {
        ModelState s = kSteadyReference;
        s.V(10) = typed;
        EXPECT_EQ(computeStepConstants(s).vasopressinScale, 0.01f * 7.0f) << typed;
    }
}

TEST(HourlyTables, DrinkingWeightsAverageOneAndFlattenToOne) {
    HourlyTables tables;
    float intake = 0.0f;
    // A sum of 24 over 24 hours means a day's intake is redistributed, not changed.
    for (const HourPattern& hour : tables.hours) intake += hour.intake;
    EXPECT_EQ(intake, 24.0f);
    EXPECT_EQ(tables.hours[0].activity, 0.75f);
    EXPECT_EQ(tables.hours[11].activity, 1.15f);
    EXPECT_EQ(tables.hours[7].intake, 3.0f);
    tables.flatten();
    for (std::size_t hour = 0; hour < 24; ++hour) {
        EXPECT_EQ(tables.hours[hour].activity, 1.0f) << hour;
        EXPECT_EQ(tables.hours[hour].intake, 1.0f) << hour;
    }
}

}  // namespace
}  // namespace hydral
