// The two reference states are fixed points of the model: the steady state of one iteration, the
// diurnal state of a whole day. These tests hold the iteration and all its sub-models to them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/reference_tables.h"
#include "model_fixture.h"

namespace hydral {
namespace {

using testing::FreshSubject;
using testing::kDiurnal;
using testing::kSteady;

bool advancedByTheModel(int code) {
    const VariableKind kind = variableInfo(code).kind;
    return kind == VariableKind::State || kind == VariableKind::FactorState ||
           kind == VariableKind::Derived;
}

// Relative to the reference value; a reference of 0 (no oral intake in the hour before 06:00)
// counts the change itself.
double relativeChange(float now, float reference) {
    if (reference == 0.0f) return std::fabs(static_cast<double>(now));
    return std::fabs(static_cast<double>(now) - reference) /
           std::fabs(static_cast<double>(reference));
}

TEST(SteadyReference, OneIterationGivesTheKnownCirculationAndKidney) {
    FreshSubject subject(kSteady);
    subject.settle();
    subject.run(1);
    const ModelState& s = subject.state();
    ASSERT_EQ(subject.status, PatientStatus::Alive);
    struct Expected {
        int code;
        float value;
        float within;  // half a unit of the last digit given
    };
    for (const Expected& e :
         {Expected{48, 93.04f, 0.005f}, Expected{54, 4.994f, 0.0005f}, Expected{56, 74.71f, 0.005f},
          Expected{53, 1.643f, 0.0005f}, Expected{47, 111.8f, 0.05f}, Expected{60, 55.4f, 0.05f},
          Expected{59, 105.3f, 0.05f}, Expected{62, 47.8f, 0.05f}, Expected{88, 622.0f, 0.5f}}) {
        EXPECT_NEAR(s.V(e.code), e.value, e.within) << "V" << e.code;
    }
}

TEST(SteadyReference, SettlingAndOneIterationMoveNoModelVariableByHalfAPercent) {
    FreshSubject subject(kSteady);
    subject.settle();
    subject.run(1);
    for (int code = 1; code <= kVariableCount; ++code) {
        // V23 is a set point close to 0: its relative change means nothing.
        if (!advancedByTheModel(code) || code == 23) continue;
        EXPECT_LE(relativeChange(subject.state().V(code), kSteadyReference.V(code)), 0.005)
            << "V" << code << " = " << subject.state().V(code);
    }
    // The body's water and electrolyte stores barely move at all.
    for (const int code : {15, 16, 21, 30, 46, 89}) {
        EXPECT_LE(relativeChange(subject.state().V(code), kSteadyReference.V(code)), 0.0001)
            << "V" << code;
    }
}

// V88 (urine osmolality) is left out: the table holds 611.6 mosm/l, but at that state its own
// formula 1.95 x (V59 + V62) + 180 x V57 gives about 1620 (V57 sits at its 5.8 g/dl cap).
TEST(DiurnalReference, ADayReturnsToTheTableAndItsTotals) {
    FreshSubject subject(kDiurnal);
    subject.settle();
    subject.run(24);
    const ModelState& s = subject.state();
    ASSERT_EQ(subject.status, PatientStatus::Alive);
    EXPECT_EQ(subject.settings().day, 2);
    EXPECT_EQ(subject.settings().hour, 6);
    EXPECT_EQ(subject.settings().minute, 0);
    for (int code = 1; code <= kVariableCount; ++code) {
        const bool total = variableInfo(code).kind == VariableKind::DailyTotal;
        if (!(advancedByTheModel(code) || total) || code == 88) continue;
        EXPECT_LE(relativeChange(s.V(code), kDiurnalReference.V(code)), 0.02)
            << "V" << code << " = " << s.V(code);
    }
    EXPECT_NEAR(s.V(88), 1620.0f, 20.0f);
}

}  // namespace
}  // namespace hydral
