/*
 * Exercises the operations that replace or rescale a whole patient: building a subject from a
 * reference table, switching units, and starting or ending a preset history. V101 in the patient's
 * state picks the reference table that both buildSubject and convertUnits work with. convertUnits
 * rescales that table together with the state, so a subject built while SI is shown is already in
 * SI. The tests compare whole states where they can, so an unintended change to another variable
 * also fails.
 */
#include "model/subject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "model/clock.h"
#include "model/reference_tables.h"

namespace hydral {
namespace {

TEST(BuildSubject, CopiesTheTableInUseButKeepsIntervalUnitsAndRhythm) {
    struct Case {
        float diurnal;
        const ModelState* table;
    };
    // Any value other than 2 selects the diurnal table.
    for (const Case& c : {Case{1.0f, &kDiurnalReference}, Case{2.0f, &kSteadyReference},
                          Case{3.0f, &kDiurnalReference}}) {
        Patient patient;
        // A filler value in every variable makes one that the build forgets to copy stand out
        // against the expected table.
        patient.state.values.fill(777.0f);
        patient.state.V(81) = 30.0f / 1440.0f;
        patient.state.V(100) = 1.0f;
        patient.state.V(101) = c.diurnal;
        std::int16_t lines = 0;
        std::int16_t iterations = 0;
        buildSubject(patient, lines, iterations);
        ModelState expected = *c.table;
        expected.V(81) = 30.0f / 1440.0f;
        expected.V(100) = 1.0f;
        expected.V(101) = c.diurnal;
        // V95 is the one variable that comes neither from the table nor from the user's state: a
        // new subject is marked as still having to settle.
        expected.V(95) = kSettlingPending;
        EXPECT_EQ(patient.state, expected) << c.diurnal;
        EXPECT_EQ(lines, 23);
        EXPECT_EQ(iterations, 1);
    }
}

TEST(BuildSubject, ResetsClockComplaintsAndOnlyTheFirstSelectedCode) {
    Patient patient;
    RunSettings& s = patient.settings;
    s.day = 5;
    s.hour = 13;
    s.minute = 20;
    s.lastSevere = true;
    s.lastMild = true;
    s.newDay = -1;
    s.printCode = kPrintEvery24th;
    s.iterationsPerRun = 48;
    // The first code is deliberately 48, so that its replacement by 78 shows; the other seven must
    // come through in place.
    s.selectedCodes = {48, 56, 32, 34, 74, 71, 35, 17};
    patient.control.silentRun = true;
    std::int16_t lines = 0;
    std::int16_t iterations = 0;
    buildSubject(patient, lines, iterations);
    EXPECT_EQ(s.day, 1);
    EXPECT_EQ(s.hour, 6);
    EXPECT_EQ(s.minute, 0);
    EXPECT_FALSE(s.lastSevere);
    EXPECT_FALSE(s.lastMild);
    EXPECT_EQ(s.newDay, 0);
    EXPECT_FALSE(patient.control.silentRun);
    EXPECT_EQ(s.selectedCodes, (std::array<std::int16_t, 8>{78, 56, 32, 34, 74, 71, 35, 17}));
    // The user's run settings stay.
    EXPECT_EQ(s.printCode, kPrintEvery24th);
    EXPECT_EQ(s.iterationsPerRun, 48);
}

TEST(ConvertUnits, ConvertsThePatientAndTheReferenceColumnAndBack) {
    for (const float diurnal : {1.0f, 2.0f}) {
        Patient patient;
        patient.state = kDiurnalReference;
        patient.state.V(101) = diurnal;
        // The full state and both tables are kept from before the conversion, because convertUnits
        // changes the patient in place.
        const ModelState before = patient.state;
        const ReferenceTables tablesBefore = patient.references;
        convertUnits(patient, UnitDirection::ToSi);
        // Units are changed by a single float multiplication, so the result can be compared
        // exactly: a urine urea of 5.8 g/dl becomes about 966.69 mmol/l.
        EXPECT_EQ(patient.state.V(57), before.V(57) * 166.67f);
        EXPECT_EQ(patient.state.V(17), before.V(17) * 0.016667f);
        EXPECT_EQ(patient.state.V(48), before.V(48));  // not in the unit table
        const ModelState& inUse = referenceTableInUse(patient.references, diurnal);
        // 3 - V101 swaps 1 and 2 and so names the table that is not in use. It must stay as it
        // was, or a later change of rhythm would meet a column in the wrong units.
        const ModelState& other = referenceTableInUse(patient.references, 3.0f - diurnal);
        const ModelState& otherBefore = referenceTableInUse(tablesBefore, 3.0f - diurnal);
        EXPECT_EQ(inUse.V(45), referenceTableInUse(tablesBefore, diurnal).V(45) * 10.0f);
        EXPECT_EQ(other, otherBefore);

        convertUnits(patient, UnitDirection::ToGramsAndMilligrams);
        for (int code = 1; code <= kVariableCount; ++code) {
            // Multiplying by a factor and then by its rounded reciprocal can miss the starting
            // value in the last bits, so the tolerance is relative. A variable that was 0 gets a
            // tolerance of 0 and must return to exactly 0.
            EXPECT_NEAR(patient.state.V(code), before.V(code), std::fabs(before.V(code)) * 3e-7f)
                << "V" << code;
        }
        // The way back multiplies by the reciprocal and does not divide by 166.67; the two can
        // differ in the last bit, and this line fixes which one is used.
        EXPECT_EQ(patient.state.V(57), before.V(57) * 166.67f * (1.0f / 166.67f));
    }
}

// The reference column shows the table a new subject would copy, and that is the one that must
// follow the unit set, whatever value V101 has been given.
TEST(ConvertUnits, FollowsTheTableInUseForAnyRhythmValue) {
    Patient patient;
    patient.state = kDiurnalReference;
    patient.state.V(101) = 3.0f;
    convertUnits(patient, UnitDirection::ToSi);
    EXPECT_EQ(patient.references.diurnal.V(35), kDiurnalReference.V(35) * 0.16667f);
    EXPECT_EQ(patient.references.steady, kSteadyReference);

    // A subject built while SI is shown and converted back is the g/mg subject.
    std::int16_t lines = 0;
    std::int16_t iterations = 0;
    // The build copies the diurnal table as it stands, already multiplied by 0.16667 for V35. The
    // conversion that follows brings both the state and the table back, so both are checked
    // against the original constant.
    buildSubject(patient, lines, iterations);
    convertUnits(patient, UnitDirection::ToGramsAndMilligrams);
    EXPECT_NEAR(patient.state.V(35), kDiurnalReference.V(35), 1e-5f);
    EXPECT_NEAR(patient.references.diurnal.V(35), kDiurnalReference.V(35), 1e-5f);
}

TEST(PresetHistory, ArmsFactorsRunLengthIntervalAndPrintCode) {
    struct Case {
        int preset;
        std::vector<std::pair<int, float>> factors;
        std::int16_t iterations;
    };
    // With the one-hour interval set below, 72 iterations are 3 days and 240 are 10 days. Preset 1
    // stores 0.00001 in V8 as given; computeStepConstants is what raises such a value to 0.0001.
    for (const Case& c : {Case{1, {{8, 0.00001f}}, 72}, Case{2, {{8, 25.0f}, {11, 9.0f}}, 240},
                          Case{3, {{4, 60.0f}}, 240}, Case{4, {{11, 40.0f}}, 240}}) {
        Patient patient;
        patient.state = kDiurnalReference;
        patient.state.V(81) = 30.0f / 1440.0f;
        ModelState expected = patient.state;
        // Only the preset's factors and the interval may differ from the patient's earlier state,
        // because a preset history continues from the current subject and does not build a new
        // one.
        for (const auto& [code, value] : c.factors) expected.V(code) = value;
        expected.V(81) = kOneHourInDays;
        // Presets are numbered from 1 while the array starts at 0.
        startPresetHistory(patient, kPresetPatients[static_cast<std::size_t>(c.preset - 1)]);
        EXPECT_EQ(patient.state, expected) << c.preset;
        EXPECT_EQ(patient.settings.iterationsPerRun, c.iterations);
        EXPECT_EQ(patient.settings.presetHistory, kPresetHistoryRunning);
        EXPECT_EQ(patient.settings.printCode, kPrintEvery6th);
    }
}

TEST(PresetHistory, CompletionPutsTheClockAtDayOneMorning) {
    RunSettings settings;
    settings.presetHistory = kPresetHistoryRunning;
    settings.day = 4;
    settings.hour = 9;
    settings.minute = 30;
    // Completion receives only the settings, so the state reached by the history cannot be altered
    // by this call.
    completePresetHistory(settings);
    EXPECT_EQ(settings.presetHistory, kNoPresetHistory);
    EXPECT_EQ(settings.day, 1);
    EXPECT_EQ(settings.hour, 6);
    EXPECT_EQ(settings.minute, 0);
}

}  // namespace
}  // namespace hydral
