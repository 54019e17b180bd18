// The kinds, change limits, unit conversions and reference states are all read from the one
// variable catalogue. These tests hold each view to the values it had as a separate table, bit for
// bit, so a slip in a catalogue row shows as the view that changed.
#include "model/variable_catalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "model/limits.h"
#include "model/reference_tables.h"
#include "model/subject.h"

namespace hydral {
namespace {

// Compares floats by their stored pattern. Unlike ==, this tells 0.0 from -0.0, and a value that
// differs only in its last bit shows up as a plain integer mismatch.
std::uint32_t bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// Translates the short codes of the table below into kinds, so that the table stays readable as a
// grid of ten columns.
VariableKind kindOfLetter(std::string_view letter) {
    struct Letter {
        std::string_view letter;
        VariableKind kind;
    };
    constexpr std::array<Letter, 10> kLetters{{
        {"F", VariableKind::Factor},
        {"F*", VariableKind::ClampedFactor},
        {"FS", VariableKind::FactorState},
        {"S", VariableKind::State},
        {"D", VariableKind::Derived},
        {"T", VariableKind::DailyTotal},
        {"P", VariableKind::ParenteralOrder},
        {"C", VariableKind::Setting},
        {"K", VariableKind::FixedParameter},
        {"X", VariableKind::Spare},
    }};
    // The whole text is compared, so "F*" and "FS" are not taken for "F" and the order of the
    // entries does not matter.
    for (const Letter& l : kLetters)
        if (l.letter == letter) return l.kind;
    // The failure is recorded without stopping the test. Spare is only a value to return: the test
    // still fails even where the catalogue says Spare too.
    ADD_FAILURE() << "no kind " << letter;
    return VariableKind::Spare;
}

TEST(VariableCatalogue, KindsAreTheOnesListedBefore) {
    // The array has kVariableCount elements: a surplus entry does not compile, and a forgotten one
    // leaves an empty text at the end, which kindOfLetter reports as unknown.
    constexpr std::array<std::string_view, kVariableCount> kKinds{
        "F",  "F",  "F",  "F", "F",  "F",  "F",  "F*", "F",  "F",   // 1..10
        "F",  "F*", "F*", "F", "FS", "FS", "FS", "FS", "FS", "FS",  // 11..20
        "FS", "F",  "FS", "F", "F",  "S",  "D",  "D",  "D",  "D",   // 21..30
        "S",  "D",  "D",  "D", "D",  "D",  "D",  "D",  "D",  "D",   // 31..40
        "D",  "P",  "P",  "P", "D",  "D",  "D",  "D",  "D",  "D",   // 41..50
        "D",  "D",  "D",  "D", "D",  "D",  "D",  "D",  "D",  "D",   // 51..60
        "D",  "D",  "D",  "D", "D",  "S",  "D",  "D",  "D",  "T",   // 61..70
        "T",  "T",  "T",  "T", "T",  "T",  "T",  "T",  "D",  "D",   // 71..80
        "C",  "X",  "D",  "D", "K",  "S",  "D",  "D",  "S",  "D",   // 81..90
        "S",  "D",  "D",  "D", "C",  "S",  "D",  "D",  "X",  "C",   // 91..100
        "C",  "X",  "X",  "X", "X",  "X",  "X",  "X",  "S",  "X",   // 101..110
        "X",  "K",  "P",  "P", "P",  "P",  "P",  "P",  "X",  "X",   // 111..120
    };
    // Codes start at 1 and the array at 0, so V81 is read at index 80, the "C" that opens the
    // ninth row, and must be a Setting.
    for (int code = 1; code <= kVariableCount; ++code) {
        EXPECT_EQ(variableInfo(code).kind, kindOfLetter(kKinds[static_cast<std::size_t>(code - 1)]))
            << "V" << code;
    }
}

TEST(VariableCatalogue, LimitsAreTheOnesListedBefore) {
    // Three factors accept negative input: V3 down to -300, V13 and V23 down to -50. V23 needs
    // this, as its diurnal reference value is -12.483.
    constexpr std::array<FactorLimit, kFactorCount> kFactors{{
        {0, 2000},  {0, 1000},  {-300, 1000}, {0, 1000},  {0, 1000},  {0, 30},    {0, 1000},
        {0, 1000},  {0, 1000},  {0, 10000},   {0, 100},   {0, 10000}, {-50, 300}, {0, 50},
        {0, 16000}, {0, 16000}, {0, 16000},   {0, 16000}, {0, 16000}, {0, 16000}, {0, 16000},
        {0, 16000}, {-50, 200}, {0, 16000},   {0, 16000},
    }};
    for (int code = 1; code <= kVariableCount; ++code) {
        // Codes above kFactorCount share one wide range, -100 to 16000. The condition also keeps
        // the index inside kFactors, since only the chosen branch is evaluated.
        const FactorLimit expected = code <= kFactorCount
                                         ? kFactors[static_cast<std::size_t>(code - 1)]
                                         : FactorLimit{-100, 16000};
        EXPECT_EQ(factorLimits(code).lowest, expected.lowest) << "V" << code;
        EXPECT_EQ(factorLimits(code).highest, expected.highest) << "V" << code;
    }
}

TEST(VariableCatalogue, UnitConversionsAreTheNineListedBefore) {
    // The order counts as well as the content, because the loop below compares the two tables
    // position by position. The factors are rounded constants: V17 uses 0.016667 and not 1/60, so
    // 12111.669 mg becomes about 201.87 mmol.
    const std::array<UnitConversion, 9> expected{{
        {17, 0.016667f},
        {35, 0.16667f},
        {45, 10.0f},
        {57, 166.67f},
        {58, 16.667f},
        {70, 16.667f},
        {76, 16.667f},
        {84, 16.667f},
        {97, 0.088f},
    }};
    // A difference in size has to end the test here, since the loop would otherwise index past the
    // end of a shorter conversion table.
    ASSERT_EQ(kUnitConversionTable.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(kUnitConversionTable[i].code, expected[i].code) << i;
        EXPECT_EQ(bits(kUnitConversionTable[i].factor), bits(expected[i].factor))
            << "V" << expected[i].code;
    }
}

// A few rows whole: the code behind each name, the texts a listing of the catalogue shows, and the
// reference states a subject is built from.
TEST(VariableCatalogue, RowsHoldTheirNamesUnitsAndReferenceValues) {
    // One expected catalogue row together with its value in each of the two reference states, so
    // that a row shifted by one place is noticed in its texts as well as its numbers.
    struct Row {
        int code;
        int named;  // the name constant the code computes with
        std::string_view name;
        std::string_view unit;
        std::string_view siUnit;
        VariableKind kind;
        float diurnal;
        float steady;
    };
    // The selection covers rows whose SI unit differs (V17, V57) and rows where it is the same,
    // negative values (V23, V91), and rows whose two reference values differ or agree. V101 is 1
    // in the diurnal state and 2 in the steady one, so each table carries the selector that leads
    // back to it.
    const Row rows[] = {
        {4, kContractilityFactor, "Cardiac 'contractility'", "% normal", "% normal",
         VariableKind::Factor, 100.0f, 100.0f},
        {17, kTotalUreaMass, "Total urea mass", "mg", "mmol", VariableKind::FactorState, 12111.669f,
         8022.6763f},
        {23, kBaroreceptorSetPoint, "Set point for baroreceptor sensitivity", "mm Hg (+/-)",
         "mm Hg (+/-)", VariableKind::FactorState, -12.483f, 0.053f},
        {48, kMeanArterialPressure, "Systemic arterial blood pressure (mean)", "mm Hg", "mm Hg",
         VariableKind::Derived, 77.0436f, 93.0459f},
        {56, kHeartRate, "Heart rate", "per minute", "per minute", VariableKind::Derived, 70.5254f,
         74.7118f},
        {57, kUrineUrea, "Urine urea concentration", "g/dl", "mmol/l", VariableKind::Derived, 5.8f,
         1.7957f},
        {79, kOralIntake, "Oral fluid intake in the last iteration", "ml", "ml",
         VariableKind::Derived, 0.0f, 72.8497f},
        {81, kIterationInterval, "Iteration interval", "days", "days", VariableKind::Setting,
         0.0417f, 0.0417f},
        {91, kInterstitialVolumeOffset, "Interstitial volume offset", "ml", "ml",
         VariableKind::State, -648.0418f, -480.8174f},
        {101, kDiurnalRhythm, "Diurnal rhythm: 1 = normal, 2 = suppressed", "-", "-",
         VariableKind::Setting, 1.0f, 2.0f},
        {104, kSpare104, "Spare", "-", "-", VariableKind::Spare, 0.0f, 1.0f},
        {120, kSpecifiedBodyWeight, "Body weight as specified (carried, not used by the model)",
         "kg", "kg", VariableKind::Spare, 70.0f, 70.0f},
    };
    for (const Row& r : rows) {
        const VariableInfo& v = variableInfo(r.code);
        // Ties the symbolic constant to its number: a renumbered constant would make the model
        // compute with another variable while the catalogue row itself still looked right.
        EXPECT_EQ(r.named, r.code) << r.name;
        EXPECT_EQ(v.name, r.name) << "V" << r.code;
        EXPECT_EQ(v.units.unit, r.unit) << "V" << r.code;
        EXPECT_EQ(v.units.siUnit, r.siUnit) << "V" << r.code;
        EXPECT_EQ(v.kind, r.kind) << "V" << r.code;
        // The reference states are addressed by the same code as the catalogue, so this also
        // checks that a row's values land under its own number. Both literals must round to the
        // same float.
        EXPECT_EQ(bits(kDiurnalReference.V(r.code)), bits(r.diurnal)) << "V" << r.code;
        EXPECT_EQ(bits(kSteadyReference.V(r.code)), bits(r.steady)) << "V" << r.code;
    }
}

}  // namespace
}  // namespace hydral
