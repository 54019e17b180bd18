#pragma once
// Named sets of colours for the colour environment variables: one word on the command line (or in
// HYDCOLOURS, which the page fills from its address) instead of ten numbers. A preset only
// supplies values: a colour variable that is set explicitly still wins, and the default preset
// supplies nothing, so the program looks as it always did.
#include <optional>
#include <string_view>

#include "graphics/startup.h"

namespace hydral {

enum class ColourPreset { Default, HighContrast, ColourBlind };

// The names as the user types them, in the order the usage lists them.
inline constexpr char kColourPresetChoices[] = "default, high-contrast or colour-blind";

std::optional<ColourPreset> colourPresetNamed(std::string_view name);

// The palette number a preset gives a colour variable (HYDBACK, HYDFORE, HYDPROMPT, HYDHELP,
// HYDWARN, HYDPLT1..HYDPLT5); nullopt where the preset leaves the program's default.
std::optional<int> presetColour(ColourPreset preset, std::string_view variable);

// The environment as start-up reads it under a preset: a variable that exists answers for itself;
// a colour variable that does not exists with the preset's number.
EnvironmentLookup withColourPreset(EnvironmentLookup environment, ColourPreset preset);

// The preset asked for: the command line's (when given) before HYDCOLOURS, else the default. An
// HYDCOLOURS value that names no preset leaves error set to one line naming the choices.
std::optional<ColourPreset> chosenColourPreset(std::optional<ColourPreset> fromCommandLine,
                                               const EnvironmentLookup& environment,
                                               std::string& error);

}  // namespace hydral
