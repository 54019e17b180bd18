#pragma once
// A new subject in place, and the four preset patients with their history runs.
#include <cstdint>

#include "dialogue/session.h"

namespace hydral {

inline constexpr char kPresetHeading[] = " The following preset patients are available";
inline constexpr const char* kPresetMenuLines[4] = {
    " 1.Acute renal failure, 3 day's duration, no therapy, normal diet",
    " 2.Chronic renal failure, normal diet",
    " 3.Congestive heart failure",
    " 4.Nephrotic syndrome",
};
inline constexpr char kPresetQuestion[] = " Type number of your choice and press <ENTER>";

// The normal subject of the reference table in use at day 1, 06:00, the presentation store
// emptied and the timescale automatic. The first subject also takes the silent snapshot. Returns
// what the next subject is: always a later one.
[[nodiscard]] SubjectStart startSubject(Session& session, SubjectStart mode);

// True when a preset was chosen (its factors, run length and history armed), false when the user
// escaped.
bool choosePreset(Session& session);

// The change menu's option 5: a fresh settled subject, then the preset menu. True when a preset
// was chosen and its history run should start at once (iterationsThisRun set); false on escape,
// when the option menu follows with a fresh chart page.
bool presetPatients(Session& session);

}  // namespace hydral
