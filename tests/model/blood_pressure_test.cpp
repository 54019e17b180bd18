/*
 * Checks bloodPressures, which takes the mean pressure, the flow in l/min and the heart rate per
 * minute and returns whole systolic and diastolic values, or nothing. Flow over rate gives the
 * stroke volume, which with the mean sets P; systolic is the mean plus 2P and diastolic the mean
 * minus P. The tests cover the reference states, truncation, inputs without a result and the
 * 16-bit limits.
 */
#include "model/blood_pressure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/reference_tables.h"

namespace hydral {
namespace {

TEST(BloodPressures, ReferenceStatesGiveTheirKnownPressures) {
    struct Case {
        const ModelState* table;
        int systolic;
        int diastolic;
    };
    for (const Case& c : {Case{&kSteadyReference, 123, 77}, Case{&kDiurnalReference, 104, 63}}) {
        const auto bp = bloodPressures(c.table->V(48), c.table->V(54), c.table->V(56));
        // An empty optional has to stop the test here, as dereferencing it below is undefined.
        ASSERT_TRUE(bp.has_value());
        EXPECT_EQ(bp->systolic, c.systolic);
        EXPECT_EQ(bp->diastolic, c.diastolic);
    }
}

// Stroke volume 20 ml (1 l/min at 50/min) leaves P = 0.09 x V48 + 2, so the pressures follow
// directly from the mean and show how the fraction is dropped.
TEST(BloodPressures, TruncatesTowardZero) {
    struct Case {
        float mean;
        int systolic;
        int diastolic;
    };
    // mean 100: P = 11, 122 / 89 exactly. mean 99.99: P = 10.9991, systolic 121.988 -> 121,
    // diastolic 88.9909 -> 88. mean -30: P = -0.7, systolic -31.4 -> -31, diastolic -29.3 -> -29.
    for (const Case& c : {Case{100.0f, 122, 89}, Case{99.99f, 121, 88}, Case{-30.0f, -31, -29}}) {
        const auto bp = bloodPressures(c.mean, 1.0f, 50.0f);
        ASSERT_TRUE(bp.has_value()) << c.mean;
        EXPECT_EQ(bp->systolic, c.systolic) << c.mean;
        EXPECT_EQ(bp->diastolic, c.diastolic) << c.mean;
    }
}

TEST(BloodPressures, NoHeartRateOrNonFiniteInputGivesNoPressure) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // In float arithmetic 0 / 0 is NaN and 4 / 0 is infinity; both have to end as an empty result.
    EXPECT_FALSE(bloodPressures(20.0f, 0.0f, 0.0f).has_value());
    EXPECT_FALSE(bloodPressures(20.0f, 4.0f, 0.0f).has_value());
    EXPECT_FALSE(bloodPressures(nan, 5.0f, 70.0f).has_value());
    EXPECT_FALSE(bloodPressures(90.0f, inf, 70.0f).has_value());
}

TEST(BloodPressures, HugeValuesSaturateInsteadOfWrapping) {
    // Results beyond 16 bits stick at 32767 or -32768; a wrapped value could pass for a plausible
    // pressure.
    const auto high = bloodPressures(1.0e6f, 5.0f, 70.0f);
    ASSERT_TRUE(high.has_value());
    EXPECT_EQ(high->systolic, 32767);
    EXPECT_EQ(high->diastolic, 32767);
    const auto low = bloodPressures(-1.0e6f, 5.0f, 70.0f);
    ASSERT_TRUE(low.has_value());
    EXPECT_EQ(low->systolic, -32768);
    EXPECT_EQ(low->diastolic, -32768);
}

}  // namespace
}  // namespace hydral
