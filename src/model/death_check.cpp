#include "model/death_check.h"

#include <algorithm>

namespace hydral {

namespace {

// Limits of life, each tested in 32-bit floats against the value as it stands after the
// iteration (the haematocrit freshly recomputed from the blood volume).
bool crossesALimit(const ModelState& s, float pulmonary) {
    const float pressure = s.V(kMeanArterialPressure);
    const float urea = s.V(kBloodUrea);
    const float output = s.V(kCardiacOutput);
    const float potassium = s.V(kPlasmaPotassium);
    const float sodium = s.V(kPlasmaSodium);
    const float haematocrit = s.V(kHaematocrit);
    return pulmonary >= 27.0f || pressure < 40.0f || urea > 520.0f || output < 1.5f ||
           pressure > 200.0f || potassium < 1.3f || potassium > 9.3f || sodium < 103.0f ||
           sodium > 190.0f || haematocrit > 73.0f || haematocrit <= 7.0f;
}

DeathFindings findCauses(const ModelState& s, float pulmonary) {
    DeathFindings findings;
    auto add = [&findings](bool applies, DeathCause cause) {
        if (applies) findings.causes[findings.count++] = cause;
    };
    add(s.V(kBloodVolume) <= 3200.0f, DeathCause::Shock);
    add(pulmonary >= 27.0f, DeathCause::PulmonaryOedema);
    add(s.V(kCardiacContractility) < 0.3f, DeathCause::HeartDisease);
    add(s.V(kMeanArterialPressure) > 200.0f, DeathCause::CerebralHaemorrhage);
    add(s.V(kPlasmaSodium) < 103.0f, DeathCause::CerebralOedema);
    add(s.V(kPlasmaSodium) > 190.0f, DeathCause::Dehydration);
    add(s.V(kHaematocrit) > 73.0f, DeathCause::CerebralInfarct);
    // Anaemia is named up to 9 % although only a haematocrit of 7 % or less kills by itself.
    add(s.V(kHaematocrit) <= 9.0f, DeathCause::ExtremeAnaemia);
    add(s.V(kPlasmaPotassium) < 1.3f, DeathCause::LowPotassium);
    add(s.V(kPlasmaPotassium) > 9.3f, DeathCause::HighPotassium);
    add(s.V(kBloodUrea) > 520.0f, DeathCause::Uraemia);
    return findings;
}

}  // namespace

bool DeathFindings::has(DeathCause cause) const {
    return std::find(begin(), end(), cause) != end();
}

float pulmonaryIndex(const ModelState& s) {
    return ((s.V(kMeanArterialPressure) - s.V(kRightAtrialPressure)) * 0.1f +
            s.V(kRightAtrialPressure)) -
           (s.V(kCardiacOutput) - 5.0f) * 2.0f - s.V(kIntrathoracicPressure) +
           s.V(kInterstitialPressure);
}

DeathFindings deathCheck(ModelState& s, PatientStatus& status) {
    status = PatientStatus::Alive;
    const float pulmonary = pulmonaryIndex(s);
    s.V(kHaematocrit) = s.V(kRedCellVolume) * 100.0f / s.V(kBloodVolume);
    if (!crossesALimit(s, pulmonary)) return {};

    status = PatientStatus::Died;
    const DeathFindings findings = findCauses(s, pulmonary);
    // What the reports after a death show as the extracellular potassium; the next iteration of a
    // patient continued after death recomputes both from the total and cellular potassium.
    s.V(kExtracellularPotassium) = 6.0f;
    s.V(kPlasmaPotassium) = 0.5f;
    return findings;
}

}  // namespace hydral
