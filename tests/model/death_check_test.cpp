/*
 * Checks which states deathCheck calls fatal, which causes it names and what it changes in the
 * state. Each test starts from the living reference patient, overwrites a few variables by code
 * and runs the check once. The first table walks the limits one by one, the second compares the
 * list of causes, and the single tests cover the recomputed haematocrit and the potassium written
 * back after a death. Dying and having a named cause are separate results: a patient can die with
 * an empty list.
 */
#include "model/death_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/reference_tables.h"

namespace hydral {
namespace {

// A living patient: the steady reference state, whose haematocrit 100 x V19 / V68 is 45.6 %.
ModelState livingPatient() {
    return kSteadyReference;
}

// Copies the findings into a vector so that one comparison covers content, number and order.
std::vector<DeathCause> causesOf(const DeathFindings& findings) {
    return {findings.begin(), findings.end()};
}

struct Limit {
    const char* what;
    std::vector<std::pair<int, float>> set;
    bool dies;
};

class DeathLimits : public ::testing::TestWithParam<Limit> {};

TEST_P(DeathLimits, KillOnlyBeyondTheBoundary) {
    ModelState s = livingPatient();
    for (const auto& [code, value] : GetParam().set) s.V(code) = value;
    PatientStatus status = PatientStatus::Died;  // judged afresh at every call
    deathCheck(s, status);
    // Since status starts as Died, the surviving cases also prove that the check sets it back to
    // Alive.
    EXPECT_EQ(status, GetParam().dies ? PatientStatus::Died : PatientStatus::Alive);
}

// The pulmonary index ((V48 - V53) x 0.1 + V53) - (V54 - 5) x 2 - V13 + V80 is exactly 27 with
// V48 90, V53 0, V54 5, V13 0 and V80 18.
const std::vector<std::pair<int, float>> kIndex27{
    {48, 90.0f}, {53, 0.0f}, {54, 5.0f}, {13, 0.0f}, {80, 18.0f}};
// Replaces the last pair, so V80 must stay last in kIndex27. With 17.99 the index is 9 + 17.99 =
// 26.99, just under the limit.
std::vector<std::pair<int, float>> withInterstitial(float v80) {
    auto set = kIndex27;
    set.back().second = v80;
    return set;
}

// Most limits are survivable at the exact value, such as pressure 40 or sodium 190. Haematocrit 7
// and pulmonary index 27 are the exceptions and kill at the value itself. With V68 at 100, V19
// reads directly as the haematocrit in percent, and the V55 given beside it is a decoy that must
// be overwritten.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, DeathLimits,
    ::testing::Values(
        Limit{"pressure 40", {{48, 40.0f}}, false}, Limit{"pressure 39.9", {{48, 39.9f}}, true},
        Limit{"pressure 200", {{48, 200.0f}}, false}, Limit{"pressure 200.1", {{48, 200.1f}}, true},
        Limit{"urea 520", {{35, 520.0f}}, false}, Limit{"urea 520.1", {{35, 520.1f}}, true},
        Limit{"output 1.5", {{54, 1.5f}}, false}, Limit{"output 1.49", {{54, 1.49f}}, true},
        Limit{"potassium 1.3", {{34, 1.3f}}, false}, Limit{"potassium 1.29", {{34, 1.29f}}, true},
        Limit{"potassium 9.3", {{34, 9.3f}}, false}, Limit{"potassium 9.31", {{34, 9.31f}}, true},
        Limit{"sodium 103", {{32, 103.0f}}, false}, Limit{"sodium 102.9", {{32, 102.9f}}, true},
        Limit{"sodium 190", {{32, 190.0f}}, false}, Limit{"sodium 190.1", {{32, 190.1f}}, true},
        // The haematocrit is recomputed from red cell and blood volume first.
        Limit{"haematocrit 7", {{19, 7.0f}, {68, 100.0f}, {55, 45.0f}}, true},
        Limit{"haematocrit 7.1", {{19, 7.1f}, {68, 100.0f}, {55, 1.0f}}, false},
        Limit{"haematocrit 73", {{19, 73.0f}, {68, 100.0f}}, false},
        Limit{"haematocrit 73.1", {{19, 73.1f}, {68, 100.0f}}, true},
        Limit{"pulmonary 27", kIndex27, true},
        Limit{"pulmonary 26.99", withInterstitial(17.99f), false}),
    [](const ::testing::TestParamInfo<Limit>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique: "pressure 39.9" becomes pressure_39_9.
        std::string name = info.param.what;
        for (char& ch : name) {
            if (ch == ' ' || ch == '.') ch = '_';
        }
        return name;
    });

TEST(DeathCheck, RecomputesTheHaematocritFromTheBloodVolume) {
    ModelState s = livingPatient();
    s.V(19) = 2000.0f;
    s.V(68) = 5000.0f;
    // 99 % would be fatal if it were used; the recomputed 40 % is not, so the patient lives only
    // if V55 is refreshed before it is judged.
    s.V(55) = 99.0f;
    PatientStatus status = PatientStatus::Alive;
    deathCheck(s, status);
    EXPECT_EQ(s.V(55), 2000.0f * 100.0f / 5000.0f);
    EXPECT_EQ(status, PatientStatus::Alive);
}

// Without a death the potassium variables V27 and V34 must come through unchanged.
TEST(DeathCheck, ALivingPatientHasNoFindingsAndKeepsThePotassium) {
    ModelState s = livingPatient();
    PatientStatus status = PatientStatus::Died;
    const DeathFindings findings = deathCheck(s, status);
    EXPECT_EQ(status, PatientStatus::Alive);
    EXPECT_EQ(findings.count, 0u);
    EXPECT_EQ(s.V(27), kSteadyReference.V(27));
    EXPECT_EQ(s.V(34), kSteadyReference.V(34));
}

// An empty causes list is a valid expectation; the patient must still be reported as dead.
struct CauseCase {
    const char* what;
    std::vector<std::pair<int, float>> set;
    std::vector<DeathCause> causes;
};

class DeathCauses : public ::testing::TestWithParam<CauseCase> {};

TEST_P(DeathCauses, AreListedInNecropsyOrder) {
    ModelState s = livingPatient();
    for (const auto& [code, value] : GetParam().set) s.V(code) = value;
    PatientStatus status = PatientStatus::Alive;
    const DeathFindings findings = deathCheck(s, status);
    EXPECT_EQ(status, PatientStatus::Died);
    // Compares the order as well, so the causes in each case have to be written in the order
    // deathCheck lists them.
    EXPECT_EQ(causesOf(findings), GetParam().causes);
    for (const DeathCause cause : GetParam().causes) EXPECT_TRUE(findings.has(cause));
}

using enum DeathCause;
// Two groups are needed because one state cannot have both low and high sodium, potassium or
// haematocrit. The first has a haematocrit of 80 x 100 / 1000 = 8 %, which is named as anaemia but
// is not fatal by itself; the second has 4000 x 100 / 5000 = 80 %.
INSTANTIATE_TEST_SUITE_P(
    Findings, DeathCauses,
    ::testing::Values(
        // Oedema in a patient whose blood volume has fallen to 3000 ml (haematocrit kept).
        CauseCase{"oedema and shock",
                  {{68, 3000.0f}, {19, 1350.0f}, {80, 20.0f}},
                  {Shock, PulmonaryOedema}},
        CauseCase{"high potassium", {{34, 9.5f}}, {HighPotassium}},
        // Low output alone: a death with no cause to name.
        CauseCase{"output only", {{54, 1.4f}}, {}},
        // Anaemia is named up to 9 %, although 9 % alone does not kill.
        CauseCase{"anaemia named", {{19, 9.0f}, {68, 100.0f}, {54, 1.0f}}, {Shock, ExtremeAnaemia}},
        CauseCase{"first group",
                  {{68, 1000.0f},
                   {19, 80.0f},
                   {63, 0.1f},
                   {48, 250.0f},
                   {80, 10.0f},
                   {32, 100.0f},
                   {34, 1.0f},
                   {35, 600.0f}},
                  {Shock, PulmonaryOedema, HeartDisease, CerebralHaemorrhage, CerebralOedema,
                   ExtremeAnaemia, LowPotassium, Uraemia}},
        CauseCase{"second group",
                  {{32, 200.0f}, {19, 4000.0f}, {68, 5000.0f}, {34, 10.0f}},
                  {Dehydration, CerebralInfarct, HighPotassium}}),
    [](const ::testing::TestParamInfo<CauseCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

// A fatal potassium is overwritten after the causes are found. The 0.5 left in V34 lies below the
// lower limit of 1.3, so judging it after the write would name LowPotassium, and a second check of
// the same state would read 0.5 instead of 9.5.
TEST(DeathCheck, SetsTheReportedPotassiumAfterJudgingIt) {
    ModelState s = livingPatient();
    s.V(34) = 9.5f;
    PatientStatus status = PatientStatus::Alive;
    const DeathFindings findings = deathCheck(s, status);
    EXPECT_TRUE(findings.has(DeathCause::HighPotassium));
    EXPECT_FALSE(findings.has(DeathCause::LowPotassium));  // judged on 9.5, not on the 0.5 left
    EXPECT_EQ(s.V(34), 0.5f);
    EXPECT_EQ(s.V(27), 6.0f);
}

}  // namespace
}  // namespace hydral
