#include "model/run_model.h"

#include <cstddef>
#include <limits>

#include "model/body_fluids.h"
#include "model/circulation.h"
#include "model/clock.h"
#include "model/kidney.h"
#include "model/step_constants.h"

namespace hydral {

namespace {

// The hour the iteration starts in picks the entry of the daily pattern. The clock keeps the hour
// within 0..23; a record restored from elsewhere is folded into that range rather than read past
// the table.
std::size_t hourIndex(std::int16_t hour) {
    const int folded = ((hour % 24) + 24) % 24;
    return static_cast<std::size_t>(folded);
}

bool displayIsDue(const RunSettings& settings, std::int16_t linesSinceOutput, bool lastIteration) {
    if (settings.presetHistory == kPresetHistoryRunning) return lastIteration;
    if (settings.printCode < kPrintEvery6th) return true;
    if (settings.printCode == kPrintEvery6th) {
        // A count left above 6 by print code 3 waits for 24 before anything is shown.
        return linesSinceOutput == 6 || (linesSinceOutput > 6 && linesSinceOutput >= 24);
    }
    return linesSinceOutput >= 24;
}

void takeDisplayPath(Patient& patient, std::int16_t& linesSinceOutput, ModelObserver* observer) {
    ModelState& s = patient.state;
    linesSinceOutput = 0;
    if (patient.control.messageLevel != 0 && !patient.control.silentRun && observer != nullptr) {
        observer->displayIteration();
        // The order ran out since the last display: say so once, then retire it.
        if (s.V(kOrderToGive) == 0.0f && s.V(kOrderRate) != 0.0f)
            observer->parenteralCompleted(s.V(kOrderVolume) >= 0.0f);
    }
    if (s.V(kOrderToGive) == 0.0f) s.V(kOrderRate) = 0.0f;
}

// Steps 1 to 19 of one iteration. Returns false when the patient died in it.
bool iterate(Patient& patient, const StepConstants& k, PatientStatus& status,
             std::int16_t& linesSinceOutput, ModelObserver* observer) {
    ModelState& s = patient.state;
    RunSettings& settings = patient.settings;

    if (linesSinceOutput < std::numeric_limits<std::int16_t>::max()) ++linesSinceOutput;

    if (settings.newDay == 1) {
        // 06:00 was reached at the end of the previous iteration: new 24-hour totals.
        for (int code = kDailyProteinIntake; code <= kDailyFluidIntake; ++code) s.V(code) = 0.0f;
        settings.newDay = 0;
    }

    updateVenousResistance(s, k);
    if (s.V(kOrderRate) != 0.0f) giveParenteralFluid(s);
    const float leanMassBefore = updateLeanTissue(s, k);

    const HourPattern& hour = patient.hourly.hours[hourIndex(settings.hour)];
    runCirculationPasses(s, k);
    finalCirculationPass(s, k, hour.activity);

    vasopressinStep(s, k);
    kidneyStep(s, k);

    const float albuminLoss = updateAlbumin(s, k);
    const float intakeWeight = hour.intake;
    updateOralIntake(s, k, intakeWeight);
    // A freshly built subject settles without gaining or losing anything and without counting
    // towards the daily totals.
    if (s.V(kClockMinutes) != kSettlingPending) integrateBalances(s, k, intakeWeight, albuminLoss);

    const CellPartition cells = updateCellWater(s);
    distributeElectrolytes(s, k, cells);
    updateUreaAndCreatinine(s, k, leanMassBefore);
    updateInterstitialFluidAndPlasma(s, k);
    resetBaroreceptorsAndAutoregulation(s, k);

    advanceClock(s, settings, k.minutesPerIteration);

    const DeathFindings findings = deathCheck(s, status);
    if (status == PatientStatus::Alive) return true;
    if (observer != nullptr) observer->patientDied(findings);
    return false;
}

}  // namespace

void runModel(Patient& patient, PatientStatus& status, std::int16_t& linesSinceOutput,
              std::int16_t iterationsThisRun, ModelObserver* observer) {
    ModelState& s = patient.state;
    // Once a run has been made without the diurnal rhythm the daily pattern stays flat.
    if (s.V(kDiurnalRhythm) == kRhythmSuppressed) patient.hourly.flatten();
    const StepConstants k = computeStepConstants(s);

    for (int iteration = 1; iteration <= iterationsThisRun; ++iteration) {
        if (!iterate(patient, k, status, linesSinceOutput, observer)) return;

        const bool last = iteration == iterationsThisRun;
        if (!displayIsDue(patient.settings, linesSinceOutput, last)) continue;
        if (patient.settings.presetHistory == kPresetHistoryRunning) {
            // The history is over: the preset patient starts from day 1, 06:00.
            setClockToDayOneMorning(patient.settings);
            s.V(kClockMinutes) = 0.0f;
        }
        takeDisplayPath(patient, linesSinceOutput, observer);
    }
}

}  // namespace hydral
