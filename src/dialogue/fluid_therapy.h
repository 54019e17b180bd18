#pragma once
// The fluids dialogue of the change menu: the oral-fluid rules (push fluids to an obligatory
// minimum, restrict to a daily maximum, ad lib) and parenteral orders of one or more of eleven
// standard fluids, each with a volume to give or withdraw, all over one period. The dialogue only
// fills the order fields of the model state; the model gives the order iteration by iteration.
// A water load is an order of 5 % dextrose. The fluids and the arithmetic of an order are the
// model's (model/parenteral_fluids.h), shared with the scenario engine.
#include <cstdint>

#include "dialogue/change_options.h"
#include "model/parenteral_fluids.h"

namespace hydral {

inline constexpr char kInfused[] = " INFUSED";
inline constexpr char kRemoved[] = " REMOVED";

// The fixed texts of the dialogue.
inline constexpr char kFluidsQuestion1[] =
    " 1.Give instructions about parenteral fluids,  2.Push fluids, 3.Restrict fluids,";
inline constexpr char kFluidsQuestion2[] = " 4.Give fluids ad lib,  5. Give a water load";
inline constexpr char kPushQuestion[] = " Type obligatory oral fluid intake, in ml/day";
inline constexpr char kPushConfirmation[] =
    " *** The nurses will persuade your patient to drink at least ";
inline constexpr char kRestrictQuestion[] =
    " Type maximum oral fluid intake during each day, in ml";
inline constexpr char kRestrictConfirmation[] = " *** Oral fluids will be restricted to";
inline constexpr char kPerDay[] = " ml/day";
inline constexpr char kAdLibConfirmation[] = " *** Oral fluids allowed ad lib";
inline constexpr char kParenteralQuestion[] =
    " Do you want to   1.Give new instructions,  2.Repeat last,  3.Cancel all?";
inline constexpr char kRepeatConfirmation[] = " *** Repeat last instructions";
inline constexpr char kCancelConfirmation[] = " *** Current therapy cancelled";
inline constexpr char kWaterLoadNote1[] =
    " To simplify things, this will be taken to be equivalent to IV glucose.";
inline constexpr char kWaterLoadNote2[] =
    " In practice, absorption from the gut would introduce some delay.";
inline constexpr char kTherapyCodesQuestion[] =
    " Type code numbers for therapy ( Q for details, <ENTER> alone if none required )";
inline constexpr char kVolumeQuestionEnd[] = " do you want to give, or,";
inline constexpr char kVolumeQuestion2[] = " (if preceded by a negative sign) withdraw, in ml?";
inline constexpr char kPeriodQuestion[] =
    " Type period (in hours) over which fluid is to be given or withdrawn";

// How the dialogue ended, for the change menu.
struct FluidOutcome {
    bool escaped = false;                  // "*": back to the option menu
    bool listShown = false;                // the fluid list was drawn over the chart
    std::int16_t logCode = kTherapyGiven;  // what the change log records of the instruction
};

// The dialogue itself: writes V24, V25 and the order fields V42..V44, V113..V118.
FluidOutcome fluidTherapy(AnswerReader& input, InfoPages& pages, ModelState& state);

// Change menu option 2: the dialogue, then a fresh chart page when the fluid list was shown over
// the chart, and the change-log entry of a completed instruction.
void changeFluids(ChangeRecords& records, RunChoice& choice);

}  // namespace hydral
