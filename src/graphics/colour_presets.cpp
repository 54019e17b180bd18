#include "graphics/colour_presets.h"

#include <array>
#include <string>
#include <utility>

namespace hydral {

namespace {

struct PresetColour {
    std::string_view variable;
    int colour;
};

// White on black, every text role and every plot colour at least 7:1 against black by the WCAG
// contrast ratio of the PC palette (white 21, yellow 19.7, light cyan 17.1, light green 15.8,
// light grey 9.0, light magenta 8.0). Light red (6.7) and light blue (4.1) fall short, so the
// warning is light magenta and the third plot colour light grey.
constexpr std::array<PresetColour, 10> kHighContrast{{{"HYDBACK", 0},
                                                      {"HYDFORE", 15},
                                                      {"HYDPROMPT", 10},
                                                      {"HYDHELP", 14},
                                                      {"HYDWARN", 13},
                                                      {"HYDPLT1", 10},
                                                      {"HYDPLT2", 11},
                                                      {"HYDPLT3", 7},
                                                      {"HYDPLT4", 13},
                                                      {"HYDPLT5", 14}}};

// The dialogue keeps white on blue; only the plot colours change. They were chosen by simulating
// protanopia, deuteranopia and tritanopia on the palette (the full-severity matrices of Machado,
// Oliveira and Fernandes 2009, applied to linear sRGB and clipped), converting to CIELAB (D65) and
// taking CIEDE2000 differences. Of the palette colours other than the background (1) and the
// foreground that draws the axes (15), and with at least the 3:1 contrast against the background
// that a graphical object needs, the five chosen maximise the smallest difference between any two
// of them and the background under the worst of the three simulations: about 18 (deuteranopia),
// where the default plot colours come to under 4 (protanopia: light green against yellow). Plot 1
// and 2 (the pressure bars and the heart rate of the run chart) are the most distinct pair: light
// magenta and green.
constexpr std::array<PresetColour, 5> kColourBlind{
    {{"HYDPLT1", 13}, {"HYDPLT2", 2}, {"HYDPLT3", 14}, {"HYDPLT4", 11}, {"HYDPLT5", 7}}};

template <std::size_t N>
std::optional<int> lookUp(const std::array<PresetColour, N>& table, std::string_view variable) {
    for (const PresetColour& entry : table) {
        if (entry.variable == variable) return entry.colour;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ColourPreset> colourPresetNamed(std::string_view name) {
    if (name == "default") return ColourPreset::Default;
    if (name == "high-contrast") return ColourPreset::HighContrast;
    if (name == "colour-blind") return ColourPreset::ColourBlind;
    return std::nullopt;
}

std::optional<int> presetColour(ColourPreset preset, std::string_view variable) {
    switch (preset) {
        case ColourPreset::HighContrast:
            return lookUp(kHighContrast, variable);
        case ColourPreset::ColourBlind:
            return lookUp(kColourBlind, variable);
        case ColourPreset::Default:
            break;
    }
    return std::nullopt;
}

EnvironmentLookup withColourPreset(EnvironmentLookup environment, ColourPreset preset) {
    if (preset == ColourPreset::Default) return environment;
    return [environment = std::move(environment),
            preset](const std::string& name) -> std::optional<std::string> {
        if (std::optional<std::string> value = environment(name)) return value;
        if (const std::optional<int> colour = presetColour(preset, name))
            return std::to_string(*colour);
        return std::nullopt;
    };
}

std::optional<ColourPreset> chosenColourPreset(std::optional<ColourPreset> fromCommandLine,
                                               const EnvironmentLookup& environment,
                                               std::string& error) {
    if (fromCommandLine) return fromCommandLine;
    const std::optional<std::string> named = environment("HYDCOLOURS");
    // An empty value asks for nothing, as a page passes on a query that names no preset.
    if (!named || named->empty()) return ColourPreset::Default;
    if (const std::optional<ColourPreset> preset = colourPresetNamed(*named)) return preset;
    error = std::string("hydral: HYDCOLOURS must be ") + kColourPresetChoices + ", not '" + *named +
            "'";
    return std::nullopt;
}

}  // namespace hydral
