#pragma once
// Putting a subject in place: the normal subject, the unit sets and the preset patients.
#include <array>
#include <cstddef>
#include <cstdint>

#include "model/run_model.h"

namespace hydral {

// Model side of a subject start: the first selected code back to 78, silentRun off, the clock at
// day 1, 06:00, complaint memory and newDay cleared, linesSinceOutput = 23 (so the settling
// iteration is always shown) and iterationsThisRun = 1; V1..V120 copied from the reference table
// in use with V81, V100 and V101 kept; V95 = -1 (the next iteration settles the subject). The
// presentation store and the snapshot belong to the callers.
void buildSubject(Patient& patient, std::int16_t& linesSinceOutput,
                  std::int16_t& iterationsThisRun);

// The settling iteration of a fresh subject with nothing shown (silentRun for the one run), as a
// preset's history begins from the settled subject unseen.
void settleSilently(Patient& patient, PatientStatus& status, std::int16_t& linesSinceOutput,
                    std::int16_t& iterationsThisRun, ModelObserver* observer);

// One variable whose unit differs between the g/mg set (the model's) and the SI set: the SI value
// is the g/mg value times the factor.
struct UnitConversion {
    int code;
    float factor;
};

constexpr std::size_t convertedVariableCount() {
    std::size_t count = 0;
    for (const VariableInfo& variable : kVariableCatalogue)
        if (variable.units.differsInSi()) ++count;
    return count;
}

// The variables whose unit differs between the sets, in code order, from the catalogue.
inline constexpr std::array<UnitConversion, convertedVariableCount()> kUnitConversionTable = [] {
    std::array<UnitConversion, convertedVariableCount()> table{};
    std::size_t next = 0;
    for (const VariableInfo& variable : kVariableCatalogue)
        if (variable.units.differsInSi())
            table[next++] = UnitConversion{variable.code, variable.units.siFactor};
    return table;
}();

enum class UnitDirection : std::int16_t { ToSi = 1, ToGramsAndMilligrams = 2 };

// Converts the nine variables of the patient and of the reference table in use (by V101), so the
// reference column stays in the shown unit set. Back to g/mg multiplies by the factor's reciprocal
// computed as a 32-bit float, so a round trip may change the last bits.
void convertUnits(Patient& patient, UnitDirection direction);

struct FactorSetting {
    int code;
    float value;
};

struct PresetPatient {
    std::array<FactorSetting, 2> factors;
    int factorCount;
    std::int16_t iterationsPerRun;  // length of the history run at 60-minute iterations
};

// Presets 1..4: acute renal failure (3 days), chronic renal failure, congestive heart failure,
// nephrotic syndrome (10 days each). Entry n-1 is preset n.
inline constexpr std::array<PresetPatient, 4> kPresetPatients{{
    {{{{kGlomerularFunction, 0.00001f}, {0, 0.0f}}}, 1, 72},
    {{{{kGlomerularFunction, 25.0f}, {kKidneyProteinLoss, 9.0f}}}, 2, 240},
    {{{{kContractilityFactor, 60.0f}, {0, 0.0f}}}, 1, 240},
    {{{{kKidneyProteinLoss, 40.0f}, {0, 0.0f}}}, 1, 240},
}};
inline constexpr int kPresetCount = static_cast<int>(kPresetPatients.size());

// Arms a preset's history on a freshly settled subject: its factors, its run length,
// presetHistory = 2, the 60-minute interval and print code 2.
void startPresetHistory(Patient& patient, const PresetPatient& preset);

// After a history run the patient lived through: presetHistory = 0 and the clock at day 1, 06:00.
void completePresetHistory(RunSettings& settings);

}  // namespace hydral
