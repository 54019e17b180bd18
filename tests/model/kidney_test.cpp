#include "model/kidney.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "physiology_steps.h"

namespace hydral {
namespace {

using testing::steadyAfterOneIteration;

TEST(InterpolateTable, HoldsTheEndsAndInterpolatesBetweenPoints) {
    constexpr std::array<TablePoint, 3> potassium{{{0, 0.01f}, {3.5f, 0.4f}, {8, 8}}};
    constexpr std::array<TablePoint, 1> single{{{5, 7}}};
    constexpr std::array<TablePoint, 2> falling{{{20, 1}, {100, 0.001f}}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::span<const TablePoint> table;
        float x;
        float expected;
    };
    const Case cases[] = {
        {"below the first point", potassium, -3.0f, 0.01f},
        {"at the first point", potassium, 0.0f, 0.01f},
        {"at an inner point", potassium, 3.5f, 0.4f},
        {"at the last point", potassium, 8.0f, 8.0f},
        {"above the last point", potassium, 100.0f, 8.0f},
        {"between points", potassium, 5.75f, 0.4f + (5.75f - 3.5f) / 4.5f * 7.6f},
        {"single point, below", single, 1.0f, 7.0f},
        {"single point, above", single, 9.0f, 7.0f},
        {"not a number takes the last point", potassium, nan, 8.0f},
        // At a point's x the formula gives lo.y + (hi.y - lo.y), one bit off 0.001 here.
        {"at a point, by the formula", falling, 100.0f, 1.0f + (0.001f - 1.0f)},
        {"falling, between", falling, 60.0f, 1.0f + 40.0f / 80.0f * (0.001f - 1.0f)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(interpolateTable(c.x, c.table), c.expected) << c.what;
    }
}

TEST(Kidney, SteadySubjectKeepsItsFiltrationAndUrine) {
    const ModelState s = steadyAfterOneIteration();
    EXPECT_NEAR(s.V(47), 111.8f, 0.05f);
    EXPECT_NEAR(s.V(60), 55.4f, 0.05f);
    EXPECT_NEAR(s.V(59), 105.3f, 0.05f);
    EXPECT_NEAR(s.V(62), 47.8f, 0.05f);
    EXPECT_NEAR(s.V(88), 622.0f, 0.5f);
    for (int code : {33, 40, 41, 50, 51, 57, 58, 61, 67, 83, 92, 98}) {
        EXPECT_NEAR(s.V(code), kSteadyReference.V(code),
                    1e-3f * std::fabs(kSteadyReference.V(code)))
            << "V" << code;
    }
}

// The steady subject with the kidney's inputs as the circulation leaves them.
struct KidneyFixture : ::testing::Test {
    ModelState s = testing::steadySubject();
    StepConstants k = computeStepConstants(s);
};

TEST_F(KidneyFixture, FailedGlomeruliMakeAlmostNoUrine) {
    s.V(8) = 0.00001f;  // the acute renal failure patient
    k = computeStepConstants(s);
    ASSERT_EQ(s.V(8), 0.0001f);
    kidneyStep(s, k);
    EXPECT_LT(s.V(47), 2e-4f);
    // The flow floor of 0.001 ml/min (times 0.8) is above the concentrating limit 3 x V47 / 1440.
    EXPECT_FLOAT_EQ(s.V(60), 1440.0f * s.V(81) * 0.0008f);
    // So little urine carries no urea against the gradient: urine urea is plasma urea.
    EXPECT_EQ(s.V(57), 0.001f * s.V(35));
    EXPECT_EQ(s.V(58), 0.01f * s.V(60) * s.V(57));
}

TEST_F(KidneyFixture, LowPressureLeavesTheConcentratingLimitAndCapsTheUrine) {
    s.V(48) = 70.0f;  // glomerular pressure near 37 mm Hg: little flow, full filtration load
    s.V(35) = 40.0f;  // and a raised blood urea
    kidneyStep(s, k);
    // The urine cannot be more concentrated than 3 ml a day per ml/min of filtration.
    EXPECT_NEAR(s.V(60), 3.0f * s.V(81) * s.V(47), 1e-5f * s.V(60));
    // Very concentrated urine: potassium and urea are cut and the amounts follow the cut.
    EXPECT_EQ(s.V(62), 300.0f);
    EXPECT_EQ(s.V(61), 0.001f * 300.0f * s.V(60));
    EXPECT_EQ(s.V(57), 5.8f);
    EXPECT_EQ(s.V(58), 0.01f * 5.8f * s.V(60));
    EXPECT_LE(s.V(59), s.V(32));
    EXPECT_EQ(s.V(88), 1.95f * (s.V(59) + s.V(62)) + 180.0f * s.V(57));
}

TEST_F(KidneyFixture, UrineSodiumNeverExceedsPlasmaSodium) {
    for (float diuretic : {0.0f, 40.0f, 200.0f, 1000.0f}) {
        for (float pressure : {70.0f, 93.0f, 140.0f, 250.0f}) {
            ModelState t = s;
            t.V(9) = diuretic;
            t.V(48) = pressure;
            kidneyStep(t, k);
            EXPECT_LE(t.V(59), t.V(32)) << diuretic << " " << pressure;
            if (t.V(59) == t.V(32)) {
                EXPECT_EQ(t.V(67), 0.001f * t.V(59) * t.V(60));
            }
        }
    }
}

TEST_F(KidneyFixture, UreaOutputIsCappedByTheBodyUrea) {
    s.V(17) = 100.0f;  // almost no urea left in the body
    kidneyStep(s, k);
    EXPECT_EQ(s.V(58), k.ureaExcretionCap * 100.0f);
    EXPECT_EQ(s.V(57), 100.0f * s.V(58) / s.V(60));
}

TEST_F(KidneyFixture, RenalArteryDropRaisesRenin) {
    s.V(6) = 30.0f;  // the renal artery table gives 11 here
    kidneyStep(s, k);
    const float sympathetic = std::max(std::min(std::pow(s.V(31), 1.5f), 2.0f), 0.8f);
    EXPECT_FLOAT_EQ(s.V(92),
                    (11.0f + (55.0f - s.V(50)) * 0.15f) * s.V(8) * sympathetic * 0.01f + 2.15f);
    EXPECT_GT(s.V(92), kSteadyReference.V(92) + 0.1f);
}

TEST_F(KidneyFixture, DriveIsLimitedToZeroToSix) {
    struct Case {
        float drive;
        float expected;
    };
    for (const Case& c : {Case{7.5f, 6.0f}, Case{-1.0f, 0.0f}, Case{1.25f, 1.25f}}) {
        ModelState t = s;
        t.V(40) = c.drive;
        kidneyStep(t, k);
        EXPECT_EQ(t.V(40), c.expected) << c.drive;
    }
}

TEST_F(KidneyFixture, VasopressinFollowsSodiumAndIsFloored) {
    vasopressinStep(s, k);
    EXPECT_NEAR(s.V(40), kSteadyReference.V(40), 1e-3f);
    EXPECT_NEAR(s.V(41), kSteadyReference.V(41), 2e-3f);

    // Low sodium counts as at most 5 below 135.8; a negative volume drive as 0.001.
    ModelState low = s;
    low.V(32) = 100.0f;
    low.V(48) = low.V(23) - 10.0f;
    vasopressinStep(low, k);
    const float floor = (9.0f * 0.001f * 0.001f * 0.001f + 0.1f * -5.0f + 0.72f) * 0.7f;
    EXPECT_EQ(low.V(40), floor);
    const float scaled = floor * k.vasopressinScale;
    EXPECT_EQ(low.V(41), 0.8f * (scaled * scaled * scaled));
}

}  // namespace
}  // namespace hydral
