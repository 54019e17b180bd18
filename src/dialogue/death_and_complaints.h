#pragma once
// How the patient reacts to the state of the model: the necropsy findings drawn below the chart
// when the death check finds the patient dead, and, after a run the patient survived, the
// patient's own complaints, graded mild or severe, with a word of thanks when things improve.
#include <array>
#include <cstdint>
#include <string_view>

#include "graphics/colour_roles.h"
#include "model/death_check.h"
#include "model/model_state.h"
#include "model/run_records.h"
#include "screen/message_lines.h"
#include "screen/text_screen.h"

namespace hydral {

// The headline, one line per cause in necropsy order, and " Just before death, the" (which the
// report's heading completes); returns the number of records written.
int writeDeathLines(MessageLines& lines, const DeathFindings& findings);

// From row 18 in the current colour: the death lines. Called at the moment of death, with the
// state as the death check left it.
void showDeath(TextRows& rows, const DeathFindings& findings);

// What the patient says after a run; each line already carries its indentation.
struct ComplaintLines {
    // At most one line from each group, two for the two-line texts, and two for the improvement.
    static constexpr int kMostLines = 16;
    std::array<std::string_view, kMostLines> lines{};
    int count = 0;
    bool severe = false;
    bool mild = false;
};

// Judges the patient: the complaint lines and the improvement over the last run, and the new
// complaint memory in settings (lastSevere, lastMild). Recomputes the haematocrit V55 into the
// state, unless the patient has passed out. The plasma urea is compared in mg per 100 ml, so a
// value shown in SI units (V100 = 1) counts six times.
ComplaintLines judgeComplaints(ModelState& state, RunSettings& settings);

// The complaints from row 18 in the warning colour; after more than three lines the pause on row
// 23, which clears rows 23 to 25 (a sixth line and later fall there and are not seen). Ends in the
// foreground colour.
void complaints(TextRows& rows, const ColourRoles& colours, ModelState& state,
                RunSettings& settings);

}  // namespace hydral
