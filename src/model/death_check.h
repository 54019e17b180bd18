#pragma once
// The limits of life, tested after every iteration. The model only judges; the dialogue and the
// batch mode show the findings with the texts below (whole lines, leading blanks included).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/model_state.h"
#include "model/run_records.h"

namespace hydral {

// Causes in the order in which the necropsy lists them.
enum class DeathCause : std::uint8_t {
    Shock,                // V68 <= 3200
    PulmonaryOedema,      // pulmonary index >= 27
    HeartDisease,         // V63 < 0.3
    CerebralHaemorrhage,  // V48 > 200
    CerebralOedema,       // V32 < 103
    Dehydration,          // V32 > 190
    CerebralInfarct,      // V55 > 73
    ExtremeAnaemia,       // V55 <= 9
    LowPotassium,         // V34 < 1.3
    HighPotassium,        // V34 > 9.3
    Uraemia,              // V35 > 520
};
inline constexpr std::size_t kDeathCauseCount = 11;

inline constexpr std::string_view kDeathHeadline = " Your patient has died";
inline constexpr std::string_view kJustBeforeDeath = " Just before death, the";

// The necropsy line of each cause, indexed by DeathCause.
inline constexpr std::array<std::string_view, kDeathCauseCount> kDeathCauseLines{
    "  apparently of shock",
    " Necropsy showed gross pulmonary oedema",
    " Necropsy showed severe heart disease",
    " Necropsy showed massive  cerebral haemorrhage",
    " Necropsy showed  cerebral oedema",
    " The cause of death was dehydration or hyperosmolality",
    " Necropsy showed a massive cerebral infarct",
    " The cause of death was extreme anaemia",
    " The cause of death was cardiac arrest from low plasma potassium",
    " The cause of death was cardiac arrest from high plasma potassium",
    " The cause of death was uraemia..nitrogen retentiom",
};

constexpr std::string_view deathCauseLine(DeathCause cause) {
    return kDeathCauseLines[static_cast<std::size_t>(cause)];
}

// The causes that applied at death, in necropsy order. A death may list none of them (for
// example a cardiac output below 1.5 l/min with a blood volume above 3200 ml).
struct DeathFindings {
    std::array<DeathCause, kDeathCauseCount> causes{};
    std::size_t count = 0;

    bool has(DeathCause cause) const;
    const DeathCause* begin() const { return causes.data(); }
    const DeathCause* end() const { return causes.data() + count; }
};

// ((V48 - V53) x 0.1 + V53) - (V54 - 5) x 2 - V13 + V80: rises with arterial, atrial and
// interstitial pressure, falls with cardiac output and intrathoracic pressure.
float pulmonaryIndex(const ModelState& state);

// Sets status to Alive, recomputes the haematocrit V55 = V19 x 100 / V68 into the state and tests
// the eleven limits. On death: status Died, the findings, and V27 = 6, V34 = 0.5 (the values the
// reports after a death show; the next iteration recomputes both). Returns the findings (empty
// when the patient lives).
DeathFindings deathCheck(ModelState& state, PatientStatus& status);

}  // namespace hydral
