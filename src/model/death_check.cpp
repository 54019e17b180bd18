#include "model/death_check.h"

#include <algorithm>

namespace hydral {

namespace {

// Limits of life, each tested in 32-bit floats against the value as it stands after the
// iteration (the haematocrit freshly recomputed from the blood volume).
bool crossesALimit(const ModelState& s, float pulmonary) {
    const float pressure = s.V(48);
    const float urea = s.V(35);
    const float output = s.V(54);
    const float potassium = s.V(34);
    const float sodium = s.V(32);
    const float haematocrit = s.V(55);
    return pulmonary >= 27.0f || pressure < 40.0f || urea > 520.0f || output < 1.5f ||
           pressure > 200.0f || potassium < 1.3f || potassium > 9.3f || sodium < 103.0f ||
           sodium > 190.0f || haematocrit > 73.0f || haematocrit <= 7.0f;
}

DeathFindings findCauses(const ModelState& s, float pulmonary) {
    DeathFindings findings;
    auto add = [&findings](bool applies, DeathCause cause) {
        if (applies) findings.causes[findings.count++] = cause;
    };
    add(s.V(68) <= 3200.0f, DeathCause::Shock);
    add(pulmonary >= 27.0f, DeathCause::PulmonaryOedema);
    add(s.V(63) < 0.3f, DeathCause::HeartDisease);
    add(s.V(48) > 200.0f, DeathCause::CerebralHaemorrhage);
    add(s.V(32) < 103.0f, DeathCause::CerebralOedema);
    add(s.V(32) > 190.0f, DeathCause::Dehydration);
    add(s.V(55) > 73.0f, DeathCause::CerebralInfarct);
    // Anaemia is named up to 9 % although only a haematocrit of 7 % or less kills by itself.
    add(s.V(55) <= 9.0f, DeathCause::ExtremeAnaemia);
    add(s.V(34) < 1.3f, DeathCause::LowPotassium);
    add(s.V(34) > 9.3f, DeathCause::HighPotassium);
    add(s.V(35) > 520.0f, DeathCause::Uraemia);
    return findings;
}

}  // namespace

bool DeathFindings::has(DeathCause cause) const {
    return std::find(begin(), end(), cause) != end();
}

float pulmonaryIndex(const ModelState& s) {
    return ((s.V(48) - s.V(53)) * 0.1f + s.V(53)) - (s.V(54) - 5.0f) * 2.0f - s.V(13) + s.V(80);
}

DeathFindings deathCheck(ModelState& s, PatientStatus& status) {
    status = PatientStatus::Alive;
    const float pulmonary = pulmonaryIndex(s);
    s.V(55) = s.V(19) * 100.0f / s.V(68);
    if (!crossesALimit(s, pulmonary)) return {};

    status = PatientStatus::Died;
    const DeathFindings findings = findCauses(s, pulmonary);
    // What the reports after a death show as the extracellular potassium; the next iteration of a
    // patient continued after death recomputes both from the total and cellular potassium.
    s.V(27) = 6.0f;
    s.V(34) = 0.5f;
    return findings;
}

}  // namespace hydral
