#include "model/subject.h"

#include "model/clock.h"

namespace hydral {

void buildSubject(Patient& patient, std::int16_t& linesSinceOutput,
                  std::int16_t& iterationsThisRun) {
    RunSettings& settings = patient.settings;
    settings.selectedCodes[0] = kDailyFluidIntake;
    patient.control.silentRun = false;
    setClockToDayOneMorning(settings);
    settings.lastSevere = false;
    settings.lastMild = false;
    settings.newDay = 0;
    // 23 so that the settling iteration takes the display path under every print code.
    linesSinceOutput = 23;
    iterationsThisRun = 1;

    // The interval, the unit set and the diurnal choice belong to the user, not to the subject.
    ModelState& state = patient.state;
    const float interval = state.V(kIterationInterval);
    const float unitSet = state.V(kUnitSet);
    const float diurnal = state.V(kDiurnalRhythm);
    state = referenceTableInUse(patient.references, diurnal);
    state.V(kIterationInterval) = interval;
    state.V(kUnitSet) = unitSet;
    state.V(kDiurnalRhythm) = diurnal;
    state.V(kClockMinutes) = kSettlingPending;
}

void settleSilently(Patient& patient, PatientStatus& status, std::int16_t& linesSinceOutput,
                    std::int16_t& iterationsThisRun, ModelObserver* observer) {
    patient.control.silentRun = true;
    runModel(patient, status, linesSinceOutput, iterationsThisRun, observer);
    patient.control.silentRun = false;
}

void convertUnits(Patient& patient, UnitDirection direction) {
    // The reference table that the inspection column shows (and a new subject copies) follows
    // the patient into the shown unit set. That is the table in use (SteadyReference only for
    // V101 = 2), also when the user has typed some other value into V101: converting
    // SteadyReference then, while the subject is built from and compared with DiurnalReference,
    // would build a preset's subject from g/mg values and divide them as if they were SI.
    ModelState& reference =
        referenceTableInUse(patient.references, patient.state.V(kDiurnalRhythm));
    for (const UnitConversion& unit : kUnitConversionTable) {
        const float factor = direction == UnitDirection::ToSi ? unit.factor : 1.0f / unit.factor;
        patient.state.V(unit.code) *= factor;
        reference.V(unit.code) *= factor;
    }
}

void startPresetHistory(Patient& patient, const PresetPatient& preset) {
    for (int i = 0; i < preset.factorCount; ++i) {
        const FactorSetting& factor = preset.factors[static_cast<std::size_t>(i)];
        patient.state.V(factor.code) = factor.value;
    }
    RunSettings& settings = patient.settings;
    settings.iterationsPerRun = preset.iterationsPerRun;
    settings.presetHistory = kPresetHistoryRunning;
    patient.state.V(kIterationInterval) = kOneHourInDays;
    settings.printCode = kPrintEvery6th;
}

void completePresetHistory(RunSettings& settings) {
    settings.presetHistory = kNoPresetHistory;
    setClockToDayOneMorning(settings);
}

}  // namespace hydral
